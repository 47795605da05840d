/*
 * Lays a location scheme out on a 2-D plot and then passes located events, picture items and
 * display commands on to it. The owner fills the public scheme members first; SetupScheme runs
 * them through CLocSchemeGeometry, stores the computed sizes back in the same members and prepares
 * the plot from them. Later events go to the plot as points or pixels, depending on the scheme
 * kind. Changing a scheme member has no effect on the plot until SetupScheme runs again.
 */
#include "2DLocalWnd.h"

#include "LocSchemeGeometry.h"
#include "WndStrings.h"

#include "common/MsgMan.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"
#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

C2DLocalWnd::C2DLocalWnd()
{
    m_bLocation = 1;
}

C2DLocalWnd::~C2DLocalWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void C2DLocalWnd::SetStartFlags(int a, int b)
{
    m_nStartA = a;
    m_nStartB = b;
    m_nScaleOptX = a;
    m_nScaleOptY = b;
}

// Without the plot and both axis strips this returns 0 with no message. The order matters: strip
// settings go to the plot first, then the graph type and bars, and PreparePixel comes last because
// it uses the sizes, origin and margin settled before it.
int C2DLocalWnd::SetupScheme(int resetScales, int role, int mode, const int32_t* filter, int equalScaling,
                             int variantCode)
{
    if (!m_pGraph || !m_pScaleX || !m_pScaleY)
        return 0;
    if (resetScales) {
        for (CScaleWnd* s : {m_pScaleX, m_pScaleY}) {
            s->SetAutoRange(1);
            s->SetAutoDivisions(1);
        }
    }
    m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
    m_pGraph->SetXAutoRange(m_pScaleX->m_State.bAuto, 0);
    m_pGraph->UndoSmoothing();

    CLocSchemeGeometry g;
    g.nKind = m_nKind;
    g.nH = m_nHorz;
    g.nV = m_nVert;
    g.nR1 = m_nRing1;
    g.nR2 = m_nRing2;
    g.nBars = m_nBars;
    g.nMargin = m_nMargin;
    g.nVariant = m_nVariant;
    g.nVariantCode = variantCode;
    g.nTimeScale = m_nTimeScale;
    // For a picture scheme the margin member carries the background colour. It is kept here
    // because the computed margin later replaces it.
    const int background = m_nMargin;
    g.Compute();
    const int firstY = m_Points.empty() ? 0 : m_Points[0].nY;
    // A division count from the geometry is applied only if it is positive and the strip chooses
    // its divisions automatically, so a manual setting survives.
    auto divisions = [](CScaleWnd* s, int n) {
        if (n > 0 && s->m_State.bAutoDivisions)
            s->SetDivisions(n);
    };
    // A negative graph type means the geometry gave no layout: the plot type, sizes and origin
    // then stay as they were.
    if (g.nGraphType >= 0) {
        m_pGraph->SetGraphType(g.nGraphType, g.nGraphVariant);
        m_nHorz = g.nH;
        m_nVert = g.nV;
        m_nOriginX = g.nOx;
        m_nOriginY = g.nOy;
        m_nBars = g.nBars;
        divisions(m_pScaleX, g.nDivX);
        divisions(m_pScaleY, g.nDivY);
        if (m_nKind == CLocSchemeGeometry::VELOCITY && m_nTimeScale) {
            m_pScaleX->m_dLabelFactor = 0.001;
            // Labels are in thousandths here, so bars narrower than 1000 units need a decimal:
            // 5000 units in 10 bars gives 10 > 5, and a bar is 0.5 wide on the axis.
            if (m_nBars > unsigned(m_nHorz / 1000))
                m_pScaleX->m_nDecimals = 1;
        }
        if (g.bBars && !m_pGraph->CreateLocalBars(m_nBars, m_nHorz, firstY, m_nShift[0])) {
            CMsgMan::ErrMsg(locwnd::IDS_NO_MEMORY);
            return 0;
        }
        if (g.bGreyOnReset && resetScales)
            m_pGraph->SetBkColor(0xE0E0E0, 1);
        if (g.bPicture) {
            m_pGraph->SetBkColor(uint32_t(background), 1);
            m_pGraph->SetGrid(0, 0, 1);
            for (CScaleWnd* s : {m_pScaleX, m_pScaleY})
                if (s->m_State.bVisible)
                    s->OnHideScale();
        }
    }
    m_pGraph->SetKeepAspect(equalScaling);
    if (filter)
        m_pGraph->SetLocationGeometry(filter);
    m_nMargin = g.nMargin;
    const int origin[2] = {m_nShift[0], m_nShift[1]};
    // The smaller of the count and the vector size is used, so a count that is too large cannot
    // read past the end.
    std::vector<TAGSchemeSensor> sensors(m_Points.begin(),
                                         m_Points.begin() + std::min<size_t>(m_nPoints, m_Points.size()));
    if (!m_pGraph->PreparePixel(m_nHorz, m_nVert, sensors, m_nSensorSize, origin, m_nOriginY, m_nOriginX, m_nRing1,
                                m_nRing2, m_nMargin, role, mode)) {
        CMsgMan::ErrMsg(locwnd::IDS_NO_MEMORY);
        return 0;
    }
    m_pGraph->Invalidate();
    return 1;
}

void C2DLocalWnd::AddLocatedEvent(int32_t x, int32_t y, int amplitude, unsigned hits, const int32_t* values,
                                  const int16_t* locAmps, const int16_t* attens)
{
    if (!m_pGraph)
        return;
    if (m_nKind == CLocSchemeGeometry::LINEAR || m_nKind == CLocSchemeGeometry::VELOCITY)
        m_pGraph->AddLocalPoint(x, amplitude, hits, values, locAmps, attens);
    else
        m_pGraph->AddLocalPixel(uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32), amplitude, hits, values,
                                locAmps, attens);
}

int C2DLocalWnd::AddPictureItem(void* item)
{
    if (!m_pGraph)
        return 0;
    m_pGraph->AddPictureItem(item);
    return 1;
}

void C2DLocalWnd::RemovePictureItem(void* item)
{
    if (m_pGraph)
        m_pGraph->RemovePictureItem(item);
}

void C2DLocalWnd::ViewCommand(int command)
{
    CKernel* kernel = GetViewKernel();
    switch (command) {
    case 1:
        if (m_pGraph && kernel)
            m_pGraph->SetBkColor(kwords::ClrGraph(*kernel), 1);
        break;
    case 2:
        for (CScaleWnd* s : {m_pScaleX, m_pScaleY})
            if (s)
                s->ResetColors();
        break;
    case 3:
        if (m_pGraph) {
            m_pGraph->UpdateSensorBrushes();
            m_pGraph->Invalidate();
        }
        break;
    case 4:
        if (m_pGraph)
            m_pGraph->ClearLocation();
        break;
    case 5:
        if (m_pGraph)
            m_pGraph->RestoreLocation();
        break;
    default:
        break;
    }
}
