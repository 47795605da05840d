/*
 * Keeps the drawing objects in step with the kernel by rebuilding them when its messages arrive.
 * Create registers the handler and makes the fixed objects; after that WindowProc does the work:
 * QUERYSTART replaces the channel and service tables, and the two view messages recolour the
 * tables or the totals. The tables are first filled with greys by CreateLines and then coloured by
 * ApplyColors. User fonts live as pairs, a record that is saved and a QFont made from it for
 * drawing, and SetUserFont changes both together.
 */
#include "GDIContainer.h"

#include "ColorRef.h"
#include "FontMap.h"
#include "ViewMessages.h"
#include "ViewStrings.h"

#include "common/MsgMan.h"
#include "kernel/Kernel.h"

#include <QFontDialog>
#include <QWidget>

#include <cstring>
#include <new>

namespace
{

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kDefaultBrush = 0xE1FFFF;

// A width of 0 makes a cosmetic pen in Qt: one pixel wide whatever the painter's scale.
QPen SolidPen(uint32_t colour, int width)
{
    return QPen(QBrush(ColorFromRef(colour)), width, Qt::SolidLine);
}

QPen DotPen(uint32_t colour, int width)
{
    return QPen(QBrush(ColorFromRef(colour)), width, Qt::DotLine);
}

// The fonts a new container starts with.
TAGLogFont InitialFont(int index)
{
    // The records use each form of height that ToFont knows: 12 is a cell height (10 pixels), -11
    // and -60 are character heights in pixels, 0 falls back to 12 points, and 7.8 points become 10
    // pixels.
    switch (index) {
    case 0:
        return CFontMap::MakeRecord(QStringLiteral("Times New Roman Cyr"), 12, 400);
    case 1:
        return CFontMap::MakeRecord(QStringLiteral("MS Sans Serif"), -11, 400);
    case 2:
        return CFontMap::MakeRecord(QStringLiteral("MS Sans Serif"), -60, 400);
    case 3:
        return CFontMap::MakeRecord(QStringLiteral("Times New Roman Cyr"), 0, 400);
    default:
        return CFontMap::MakePointRecord(QStringLiteral("MS Sans Serif"), 7.8);
    }
}

} // namespace

// Gives the brush accessors and the font records usable values before Create; the QFonts
// themselves are made only there or in SetUserFont.
CGDIContainer::CGDIContainer()
{
    m_brDefault = QBrush(ColorFromRef(kDefaultBrush));
    for (int i = 0; i < kUserFonts; ++i)
        m_lfUser[i] = InitialFont(i);
}

CGDIContainer::~CGDIContainer()
{
    DestroyHandle();
}

int CGDIContainer::Create(QWidget* parent, CKernel& kernel)
{
    // Set before registering, because WindowProc drops messages while there is no kernel.
    m_pKernel = &kernel;
    m_pParent = parent;
    m_hHandler = kernel.D_RegisterHandler(HANDLER_LIST_GDI, GetSafeHwnd(), WM_GDI_DATA);
    if (m_hHandler == 0) {
        CMsgMan::ErrMsg(viewstr::IDS_CANNOT_REGISTER);
        return 0;
    }
    m_penTotal = SolidPen(kRed, 0);
    m_penTotalDot = DotPen(kRed, 0);
    m_brTotal = QBrush(ColorFromRef(kRed));
    m_brDefault = QBrush(ColorFromRef(kDefaultBrush));
    m_fontBold = CFontMap::ToFont(CFontMap::MakeRecord(QStringLiteral("MS Sans Serif"), -12, 700));
    // This resets the user fonts to the initial ones, so LoadFonts has to come after Create or its
    // fonts are lost.
    for (int i = 0; i < kUserFonts; ++i) {
        m_lfUser[i] = InitialFont(i);
        m_fontUser[i] = CFontMap::ToFont(m_lfUser[i]);
    }
    return 1;
}

LRESULT CGDIContainer::WindowProc(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_GDI_DATA || !m_pKernel)
        return 1;
    switch (wParam) {
    case QUERYSTART:
        // Clearing the vectors invalidates the pen pointers and brush references handed out
        // earlier, so callers must fetch them anew after a QUERYSTART.
        FreeLines();
        m_nChannels = m_pKernel->H_GetMaxChannel();
        m_nServices = int(m_pKernel->GetMaxServ());
        if (m_nChannels != 0 || m_nServices != 0) {
            if (CreateLines())
                ApplyColors();
            else
                CMsgMan::ErrMsg(viewstr::IDS_NO_MEMORY);
        }
        // Done whatever became of the tables, since the totals do not depend on the channel or
        // service count.
        RebuildTotals();
        break;
    case VIEW_SHOW_CHANGED:
        RebuildTotals();
        break;
    case VIEW_CHANNEL_COLORS:
        ApplyColors();
        break;
    default:
        break;
    }
    return 1;
}

bool CGDIContainer::CreateLines()
{
    const int thickness = m_pKernel->H_GetLineThickness();
    try {
        m_pChannels.resize(m_nChannels);
    } catch (const std::bad_alloc&) {
        m_pChannels.clear();
        // The product is formed in 64 bits and capped, so a huge channel count cannot wrap round
        // to a small reported size.
        m_pKernel->MemFailed(QStringLiteral("CGDIContainer::CreateLines"),
                             UINT(std::min<uint64_t>(uint64_t(m_nChannels) * 72, UINT32_MAX)));
        return false;
    }
    for (UINT i = 0; i < m_nChannels; ++i) {
        // Sixteen steps of grey that repeat: channel 0 is black, channel 15 is 0xF0F0F0 and
        // channel 16 is black again. Equal colour bytes make the COLORREF byte order irrelevant.
        const uint32_t grey = (i % 16) * 0x101010;
        SChannelObjects& c = m_pChannels[i];
        c.pen = SolidPen(grey, thickness);
        c.penOsc = SolidPen(grey, thickness);
        c.penOscDot = DotPen(grey, thickness);
        c.crOsc = grey;
        c.brush = QBrush(ColorFromRef(grey));
    }
    // A negative count is taken as none; converted to size_t directly it would ask for an enormous
    // table.
    const size_t services = m_nServices > 0 ? size_t(m_nServices) : 0;
    try {
        m_pServices.resize(services);
    } catch (const std::bad_alloc&) {
        m_pServices.clear();
        m_pKernel->MemFailed(QStringLiteral("CGDIContainer::CreateLines"), UINT(services * 40));
        return false;
    }
    for (size_t i = 0; i < services; ++i) {
        const uint32_t grey = uint32_t(i % 16) * 0x101010;
        m_pServices[i].pen = SolidPen(grey, 0);
        m_pServices[i].brush = QBrush(ColorFromRef(grey));
    }
    return true;
}

void CGDIContainer::FreeLines()
{
    m_pChannels.clear();
    m_pServices.clear();
}

// Assigns into the existing records without resizing, so pointers to the pens stay valid through a
// colour change. It does nothing while both tables are empty, for example before the first
// QUERYSTART.
void CGDIContainer::ApplyColors()
{
    if (!m_pKernel || (m_pChannels.empty() && m_pServices.empty()))
        return;
    const int thickness = m_pKernel->H_GetLineThickness();
    for (UINT i = 0; i < m_pChannels.size(); ++i) {
        SChannelObjects& c = m_pChannels[i];
        const uint32_t colour = m_pKernel->H_GetChannelColor(i);
        c.pen = SolidPen(colour, thickness);
        // The kernel gives the oscillogram colour pair of the channel; the first is the pen's.
        DWORD osc[2] = {0, 0};
        m_pKernel->H_GetOSCColor(i, osc);
        c.penOsc = SolidPen(osc[0], thickness);
        c.penOscDot = DotPen(osc[0], thickness);
        c.crOsc = osc[0];
        c.brush = QBrush(ColorFromRef(colour));
    }
    for (UINT i = 0; i < m_pServices.size(); ++i) {
        const uint32_t colour = m_pKernel->H_GetServColor(i);
        m_pServices[i].pen = SolidPen(colour, 0);
        m_pServices[i].brush = QBrush(ColorFromRef(colour));
    }
}

// Relies on the kernel pointer being set; WindowProc, its caller, has tested that.
void CGDIContainer::RebuildTotals()
{
    const int thickness = m_pKernel->H_GetLineThickness();
    const uint32_t colour = m_pKernel->H_GetTotalColor();
    m_penTotal = SolidPen(colour, thickness);
    m_penTotalDot = DotPen(colour, thickness);
    m_brTotal = QBrush(ColorFromRef(colour));
}

// The pointer leads into the channel table and is good until the next QUERYSTART; keep the index
// rather than the pointer.
const QPen* CGDIContainer::GetChannelPen(UINT channel) const
{
    return channel < m_pChannels.size() ? &m_pChannels[channel].pen : nullptr;
}

const QBrush& CGDIContainer::GetChannelBrush(UINT channel) const
{
    return channel < m_pChannels.size() ? m_pChannels[channel].brush : m_brDefault;
}

const QPen* CGDIContainer::GetChannelOscPen(UINT channel) const
{
    return channel < m_pChannels.size() ? &m_pChannels[channel].penOsc : nullptr;
}

const QPen* CGDIContainer::GetChannelOscDotPen(UINT channel) const
{
    return channel < m_pChannels.size() ? &m_pChannels[channel].penOscDot : nullptr;
}

uint32_t CGDIContainer::GetChannelOscColor(UINT channel) const
{
    return channel < m_pChannels.size() ? m_pChannels[channel].crOsc : 0;
}

const QPen* CGDIContainer::GetServicePen(UINT service) const
{
    return service < m_pServices.size() ? &m_pServices[service].pen : nullptr;
}

const QBrush& CGDIContainer::GetServiceBrush(UINT service) const
{
    return service < m_pServices.size() ? m_pServices[service].brush : m_brDefault;
}

void CGDIContainer::LoadFonts()
{
    if (!m_pKernel)
        return;
    // Read into a local array first, so that a failed read leaves the current fonts untouched.
    TAGLogFont fonts[kUserFonts];
    if (!m_pKernel->GetConfigBlock(kFontBlock, fonts, kFontBlockSize))
        return;
    for (int i = 0; i < kUserFonts; ++i)
        SetUserFont(i, fonts[i]);
}

void CGDIContainer::SaveFonts()
{
    if (m_pKernel)
        m_pKernel->UpdateConfigBlock(kFontBlock, m_lfUser, kFontBlockSize);
}

void CGDIContainer::SetUserFont(int index, const TAGLogFont& rec)
{
    if (index < 0 || index >= kUserFonts)
        return;
    m_lfUser[index] = rec;
    m_fontUser[index] = CFontMap::ToFont(rec);
}

int CGDIContainer::ChooseUserFont(int index)
{
    if (index < 0 || index >= kUserFonts)
        return 0;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_fontUser[index], m_pParent);
    if (!ok)
        return 0;
    // The dialog starts from the font as shown on this machine, so accepting it stores the family
    // the dialog returns, which may be a substitute for the face named before.
    SetUserFont(index, CFontMap::FromFont(chosen));
    return 1;
}
