/*
 * Draws the plot area of a graph window and keeps its axis ranges in step with its data. New
 * values enter through methods such as AddLineValues, AddPointXY and AddHistValue, which store
 * them in the line, bar, row or buffer containers, ask the view for new ranges where automatic
 * ranging is on, and then draw only the new piece on the kept picture or ask for a repaint.
 * DrawGraph rebuilds the whole picture from the same containers. m_nGraphType picks the branch in
 * both the fitting and the painting, so a type handled in one usually needs its counterpart in the
 * other.
 */
#include "GraphWnd.h"
#include "PictureItem.h"

#include "2DView.h"
#include "ColorRef.h"
#include "GDIContainer.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"
#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <QCursor>
#include <QMdiSubWindow>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Guards the layout of any plot area against re-entry (moving it sends size events to views).
bool g_bLayoutRunning = false;

// Fill of the wide bar for the unit level in graph type 5; the next one fills the narrower
// threshold bar on top of it.
constexpr uint32_t kNoiseBrush1 = 0xA0A0A0;
constexpr uint32_t kNoiseBrush2 = 0x808080;
constexpr uint32_t kOscPen = 0x408000;
// Offset of the label column and the count texts from the top right corner, logical units.
constexpr int kCorner = 20;

// The kernel's deferred-drawing word, read where the kernel has it.
template <class K> int DeferredDrawOf(const K& k)
{
    // The test is made at compile time, so a kernel type without the member still builds and
    // counts as not deferred. This works only inside a template, where K is not yet known.
    if constexpr (requires { k.m_bDeferredDraw; })
        return k.m_bDeferredDraw;
    else
        return 0;
}

// A printf format of a number with d decimals: "%.df".
QByteArray DecimalFormat(int decimals)
{
    // The clamp keeps the format valid for any input: -1 gives "%.0f" and 25 gives "%.20f".
    return QByteArray("%.") + QByteArray::number(std::clamp(decimals, 0, 20)) + "f";
}

} // namespace

CGraphWnd::CGraphWnd()
{
    // The right button opens the plot area's own menu (on the button press).
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Without tracking, Qt reports mouse moves only while a button is held.
    setMouseTracking(true);
    // Four empty slots, the ones SetInfoText accepts as 0 to 3; it assigns by index and so needs
    // them to exist.
    m_arrInfo = QStringList{QString(), QString(), QString(), QString()};
    m_Picture.nTop = 10;
    m_Picture.nRight = 10;
    m_ImportLine.nThickness = 1;
}

CGraphWnd::~CGraphWnd() = default;

// The view must be set before this call: the place of the plot area comes from it, and without one
// creation is reported as failed.
int CGraphWnd::OnCreate()
{
    if (!m_pView)
        return -1;
    SetRole(kRolePlot);
    RecalcLayout();
    return 0;
}

// Each strip may be null. The factor look-ups then use 1, and DrawGraph stops after the location
// background when the X or Y strip is missing.
void CGraphWnd::SetScales(CScaleWnd* x, CScaleWnd* y, CScaleWnd* y2)
{
    m_pXScale = x;
    m_pYScale = y;
    m_pY2Scale = y2;
}

bool CGraphWnd::IsLiveWindow(const QWidget* w)
{
    return w != nullptr;
}

void CGraphWnd::RecalcLayout()
{
    if (!m_pView)
        return;
    const QRect place = m_pView->PlotRect();
    // Setting an unchanged geometry is skipped, but the area is repainted either way.
    if (place != geometry())
        setGeometry(place);
    Invalidate();
}

// Moving the area can lead back here through size events; the inner call then returns at once. The
// flag is shared, so the layout of one plot area also holds off that of another.
void CGraphWnd::RecalcLayoutOnce()
{
    if (g_bLayoutRunning)
        return;
    g_bLayoutRunning = true;
    RecalcLayout();
    g_bLayoutRunning = false;
}

// ---- graph type and settings --------------------------------------------------------------------

void CGraphWnd::SetGraphType(int type, int variant)
{
    m_nGraphType = type;
    m_nVariant = variant;
    m_Legend.SetMode(type);
    // The mask belongs to the marker graphs only; setting a type again replaces it, never keeps a
    // second one.
    m_pPixelMask.reset();
    switch (type) {
    case 1:
    case 6:
        // The brackets at the end zero the mask. If memory fails the pointer stays null, and
        // MarkPosition then lets every marker through, which costs time but loses nothing.
        m_pPixelMask.reset(new (std::nothrow) uint8_t[kPixelMaskBytes]());
        break;
    case 3:
    case 9:
    case 10:
    case 11:
    case 14:
        // A location map set up anew (a measurement or a file starts) shows none of the events
        // located before.
        m_nRegionPoints = 0;
        // With the fixed flag left set, ResetSelection would refuse to drop a later selection.
        m_bRegionFixed = 0;
        m_Loc.ResetPoints();
        break;
    case 13:
        m_nPictureItems = 0;
        m_arrPictureItems.clear();
        break;
    default:
        break;
    }
    if (IsLocationType()) {
        LoadAmpCrit();
        LoadJbtCrit();
    }
    Invalidate();
}

// Turning scrolling on takes the window width from the strip at once; turning it off leaves the
// last width stored but unused by the fitting.
void CGraphWnd::SetXAutoRange(int autoX, int scroll)
{
    m_bXAutoRange = autoX;
    m_bXScroll = scroll;
    if (scroll && m_pXScale)
        m_nXWindow = m_pXScale->m_State.nScrollWidth;
}

// A non-zero second argument means the main Y axis, 0 the second one.
void CGraphWnd::SetYAutoRange(int value, int which)
{
    if (which)
        m_bYAutoRange = value;
    else
        m_bY2AutoRange = value;
}

void CGraphWnd::SetXWindow(int step, unsigned width)
{
    m_nXStep = step;
    // Capped because the range is kept as a signed int, while the width comes in unsigned.
    m_nXMax = int(std::min<unsigned>(width, INT32_MAX));
    if (m_bXScroll) {
        m_nXWindow = m_nXMax;
        if (m_pXScale) {
            // The strip keeps its scroll width divided by the time factor: a width of 1000 with
            // factor 10 is stored there as 100, while m_nXWindow keeps 1000. A factor of 0 counts
            // as 1.
            const double f = m_pXScale->m_dTimeFactor != 0 ? m_pXScale->m_dTimeFactor : 1.0;
            m_pXScale->m_State.nScrollWidth = RoundToInt(double(width) / f);
        }
    }
}

// A non-zero mode makes AutoScale and FitRowsRange leave the X limits of the scatter alone. Equal
// ends would give an axis without length, so 5 and 5 become 5 to 15.
void CGraphWnd::SetXLimits(int mode, int min, int max)
{
    m_nXLimitMode = mode;
    m_nXMin = min;
    m_nRowsXMax = max == min ? min + 10 : max;
}

// Works as SetXLimits does, for the Y axis: the mode guards the limits against refitting, and
// equal ends are spread by 10.
void CGraphWnd::SetYLimits(int mode, int min, int max)
{
    m_nYLimitMode = mode;
    m_nYMin = min;
    m_nYMax = max == min ? min + 10 : max;
}

void CGraphWnd::SetKeepAspect(int keep)
{
    m_bKeepAspect = keep;
    if (keep)
        ApplyEqualScales();
}

// The caller's block must hold at least sizeof(m_LocGeometry) bytes, as its length is not passed.
// Null keeps the geometry already there.
void CGraphWnd::SetLocationGeometry(const void* g)
{
    if (g)
        std::memcpy(m_LocGeometry, g, sizeof(m_LocGeometry));
}

void CGraphWnd::GetGraphState(TAGGraphState* out) const
{
    if (!out)
        return;
    // Clears the fields this method does not set as well as the padding, so two equal states also
    // compare equal byte by byte.
    std::memset(out, 0, sizeof(*out));
    out->crBack = m_crBack;
    out->bPoints = m_bPoints;
    out->bGridX = m_bGridX;
    out->bGridY = m_bGridY;
    out->bShapes = m_bShapes;
}

// Only the settings that differ are applied, and a single repaint at the end covers them all. A
// state that matches the current one causes no repaint.
void CGraphWnd::ApplyGraphState(const TAGGraphState* in)
{
    if (!in)
        return;
    bool changed = false;
    if (in->crBack != m_crBack) {
        SetBkColor(in->crBack, 0);
        changed = true;
    }
    if (in->bPoints != m_bPoints) {
        SetPointMode(in->bPoints, 0);
        changed = true;
    }
    if (in->bGridX != m_bGridX || in->bGridY != m_bGridY) {
        SetGrid(in->bGridX, in->bGridY, 0);
        changed = true;
    }
    if (in->bShapes != m_bShapes) {
        SetShapes(in->bShapes, 0);
        changed = true;
    }
    if (changed)
        Invalidate();
}

// The record goes out as raw bytes: the buffer must be at least as large as m_Picture, and
// m_Picture must remain a type that can be copied this way.
void CGraphWnd::GetPictureSettings(void* out) const
{
    if (out)
        std::memcpy(out, &m_Picture, sizeof(m_Picture));
}

void CGraphWnd::SetPictureSettings(const void* in)
{
    if (!in)
        return;
    std::memcpy(&m_Picture, in, sizeof(m_Picture));
    // The new record may name another file, so the image is loaded again to match it.
    LoadPicture();
}

// A slot outside 0 to 3 is ignored. An empty text frees its slot, since DrawInfoTexts leaves no
// gap for it.
void CGraphWnd::SetInfoText(const QString& text, int slot)
{
    if (slot >= 0 && slot < 4) {
        m_arrInfo[slot] = text;
        Invalidate();
    }
}

int CGraphWnd::IsLocationView() const
{
    return m_pView ? m_pView->m_bLocation : 0;
}

// ---- shared services ----------------------------------------------------------------------------

void CGraphWnd::SetUnitsPerPixel(double x, double y)
{
    CKernel* kernel = GetViewKernel();
    // Markers grow with the line thickness: a thickness of 4 gives 4 * 0.125 + 1 = 1.5. With 10
    // units per pixel, the half size of a marker is then 10 * 2 * 1.5 = 30 units; FillMarkers
    // doubles it to the full width.
    const double f = (kernel ? kernel->H_GetLineThickness() : 0) * 0.125 + 1;
    m_nUnitsPerPixelX = RoundToInt(x);
    m_nMarkX = RoundToInt(x * 2 * f);
    m_nMarkY = RoundToInt(y * 2 * f);
    m_nBigMarkX = 2 * m_nMarkX;
    m_nBigMarkY = 2 * m_nMarkY;
}

// Drops only a free selection. One set by SetRegion is fixed and stays until RecalcRegion, a new
// SetRegion or new rows remove it.
void CGraphWnd::ResetSelection()
{
    if (!m_bRegionFixed)
        m_nRegionPoints = 0;
}

void CGraphWnd::SetRegion(int n, const std::vector<int32_t>& hits)
{
    // A refused call leaves the earlier selection as it was.
    if (m_bSmoothed || n < 0)
        return;
    // The caller hands two values per hit; a shorter list selects only the hits it holds.
    const size_t count = std::min<size_t>(size_t(n), hits.size() / 2);
    // The list only ever gets longer here. m_nRegionPoints says how many pairs are valid, and what
    // lies behind them is left over from earlier selections.
    m_arrRegion.resize(std::max(m_arrRegion.size(), 2 * count));
    for (size_t i = 0; i < 2 * count; ++i)
        m_arrRegion[i] = int64_t(uint32_t(hits[i]));
    m_nRegionPoints = int(count);
    m_bRegionFixed = 1;
    Invalidate();
}

void CGraphWnd::RecalcRegion()
{
    // Remembered before the reset, since a repaint is needed only if a fixed, non-empty selection
    // was on screen.
    const bool had = m_bRegionFixed && m_nRegionPoints;
    m_nRegionPoints = 0;
    m_bRegionFixed = 0;
    if (had)
        Invalidate();
}

// Times are stored already divided by the time factor, so the drawing uses them as axis values.
// The positions and the numbers are two lists joined by index; whatever changes one has to change
// the other.
void CGraphWnd::AddTimeMarker(int time, int number)
{
    const double f = m_pXScale && m_pXScale->m_dTimeFactor != 0 ? m_pXScale->m_dTimeFactor : 1.0;
    m_arrTimeMarkers.push_back(RoundToInt(time / f));
    m_arrMarkerNumbers.push_back(number);
    Invalidate();
}

void CGraphWnd::ClearTimeMarkers()
{
    m_arrTimeMarkers.clear();
    m_arrMarkerNumbers.clear();
    Invalidate();
}

// An index past the end or a missing frame gives an empty text instead of an error.
QString CGraphWnd::TimeMarkerText(size_t i) const
{
    CViewFrame* frame = GetViewFrame();
    return frame && i < m_arrMarkerNumbers.size() ? frame->GetMarkerText(m_arrMarkerNumbers[i]) : QString();
}

// Only the pointer is kept, and nothing here deletes the item. It has to be taken out before it is
// destroyed, because ClearPictureHighlight passes every non-null pointer on.
void CGraphWnd::AddPictureItem(void* item)
{
    m_arrPictureItems.push_back(item);
    ++m_nPictureItems;
    Invalidate();
}

// Null empties the list. Any other pointer is removed wherever it occurs, and one that is not in
// the list causes no repaint.
void CGraphWnd::RemovePictureItem(void* item)
{
    if (!item) {
        m_arrPictureItems.clear();
        m_nPictureItems = 0;
        Invalidate();
        return;
    }
    bool removed = false;
    // Walking from the end keeps the remaining indexes valid after an erase, so an item added
    // twice is removed twice.
    for (size_t i = m_arrPictureItems.size(); i-- > 0;)
        if (m_arrPictureItems[i] == item) {
            m_arrPictureItems.erase(m_arrPictureItems.begin() + qsizetype(i));
            --m_nPictureItems;
            removed = true;
        }
    if (removed)
        Invalidate();
}

void CGraphWnd::ClearPictureHighlight()
{
    if (m_nGraphType != 13 || !CPictureItem::s_fnClearHighlight)
        return;
    // The loop does not stop at the first hit, because every item must have its highlight cleared;
    // the flag only saves a needless repaint.
    bool any = false;
    for (void* item : m_arrPictureItems)
        if (item && CPictureItem::s_fnClearHighlight(item))
            any = true;
    if (any)
        Invalidate();
}

void CGraphWnd::RedrawNow()
{
    Invalidate();
    // repaint() paints before it returns, so the caller can rely on the picture being up to date.
    repaint();
}

// On a logarithmic axis, values below 1 are placed at axis position 0, since their logarithm would
// be negative or undefined. From 1 upwards the position is log10(v) * A + B with the strip's two
// constants, so 100 lands at 2A + B.
int CGraphWnd::LogToX(double v) const
{
    if (m_pXScale && m_pXScale->m_State.bLog) {
        if (v < 1)
            return m_Map.XToLogicalD(0);
        return m_Map.XToLogicalD(std::log10(v) * m_pXScale->m_dLogA + m_pXScale->m_dLogB);
    }
    return m_Map.XToLogicalD(v);
}

int CGraphWnd::LogToY(double v) const
{
    // The conversion cuts the fraction off towards zero.
    return int(ValueToLogicalY(v));
}

// Follows the rule of LogToX for the Y axis but returns a double, so callers decide themselves
// when to drop the fraction.
double CGraphWnd::ValueToLogicalY(double value) const
{
    if (m_pYScale && m_pYScale->m_State.bLog) {
        if (value < 1)
            return m_Map.YToLogicalD(0);
        return m_Map.YToLogicalD(std::log10(value) * m_pYScale->m_dLogA + m_pYScale->m_dLogB);
    }
    return m_Map.YToLogicalD(value);
}

void CGraphWnd::resizeEvent(QResizeEvent* event)
{
    CClientWnd::resizeEvent(event);
    // Runs after the base class has dealt with the event, because equal scales depend on the new
    // size.
    ApplyEqualScales();
}

// ---- small helpers -----------------------------------------------------------------------------

bool CGraphWnd::IsDeferred() const
{
    CKernel* kernel = GetViewKernel();
    // Without a kernel, drawing is never deferred. While it is deferred, new values are stored but
    // not drawn one by one, and AddLineValues does not grow the line ranges either.
    return kernel && DeferredDrawOf(*kernel) != 0;
}

bool CGraphWnd::IsFrameMinimised() const
{
    // Without a view or a frame the window counts as not minimised, so drawing goes on.
    const QMdiSubWindow* frame = m_pView ? m_pView->Frame() : nullptr;
    return frame && frame->isMinimized();
}

// Never returns 0, because the callers divide by it.
double CGraphWnd::LabelFactorX() const
{
    return m_pXScale && m_pXScale->m_dLabelFactor != 0 ? m_pXScale->m_dLabelFactor : 1.0;
}

double CGraphWnd::LabelFactorY() const
{
    return m_pYScale && m_pYScale->m_dLabelFactor != 0 ? m_pYScale->m_dLabelFactor : 1.0;
}

// The frame's shared pen comes first; otherwise a pen is made from the kernel's colour. Width 0 is
// Qt's cosmetic pen, one pixel wide at any scale. A negative channel gets colour 0 instead of
// being used as an index.
QPen CGraphWnd::ChannelPen(int channel) const
{
    CViewFrame* frame = GetViewFrame();
    if (frame && channel >= 0)
        if (const QPen* pen = frame->GDIContainer().GetChannelPen(UINT(channel)))
            return *pen;
    CKernel* kernel = GetViewKernel();
    return QPen(ColorFromRef(kernel && channel >= 0 ? kernel->H_GetChannelColor(UINT(channel)) : 0), 0);
}

QBrush CGraphWnd::ChannelBrush(int channel) const
{
    CViewFrame* frame = GetViewFrame();
    // GetChannelBrush gives no null to test for, unlike GetChannelPen, so the index is checked
    // against the channel count first.
    if (frame && channel >= 0 && UINT(channel) < frame->GDIContainer().m_nChannels)
        return frame->GDIContainer().GetChannelBrush(UINT(channel));
    CKernel* kernel = GetViewKernel();
    return QBrush(ColorFromRef(kernel && channel >= 0 ? kernel->H_GetChannelColor(UINT(channel)) : 0));
}

QPen CGraphWnd::TotalPen() const
{
    CViewFrame* frame = GetViewFrame();
    // NoPen marks a shared pen that has not been set up; the kernel's total colour is used then.
    if (frame && frame->GDIContainer().m_penTotal.style() != Qt::NoPen)
        return frame->GDIContainer().m_penTotal;
    CKernel* kernel = GetViewKernel();
    return QPen(ColorFromRef(kernel ? kernel->H_GetTotalColor() : 0), 0);
}

QBrush CGraphWnd::TotalBrush() const
{
    CViewFrame* frame = GetViewFrame();
    if (frame && frame->GDIContainer().m_brTotal.style() != Qt::NoBrush)
        return frame->GDIContainer().m_brTotal;
    CKernel* kernel = GetViewKernel();
    return QBrush(ColorFromRef(kernel ? kernel->H_GetTotalColor() : 0));
}

// The variant decides what a line stands for: 0 a channel, 3 a service parameter, 4 a line that
// may bring its own colour, and anything else a total. LineBrush must make the same choices, or
// the markers and lines of one series would differ in colour.
QPen CGraphWnd::LinePen(unsigned line) const
{
    switch (m_nVariant) {
    case 0:
        return ChannelPen(int(line));
    case 3: {
        CViewFrame* frame = GetViewFrame();
        if (frame)
            if (const QPen* pen = frame->GDIContainer().GetServicePen(line))
                return *pen;
        CKernel* kernel = GetViewKernel();
        return QPen(ColorFromRef(kernel ? kernel->H_GetServColor(line) : 0), 0);
    }
    case 4:
        if (line < m_Lines.Count() && m_Lines[line].bOwnPen) {
            CKernel* kernel = GetViewKernel();
            // A thickness below 1 is raised to 1, since width 0 would mean the cosmetic pen.
            const int t = kernel ? std::max(kernel->H_GetLineThickness(), 1) : 1;
            return QPen(ColorFromRef(m_Lines[line].crOwn), t);
        }
        return TotalPen();
    default:
        return TotalPen();
    }
}

QBrush CGraphWnd::LineBrush(unsigned line) const
{
    switch (m_nVariant) {
    case 0:
        return ChannelBrush(int(line));
    case 3: {
        CViewFrame* frame = GetViewFrame();
        // The brush is not handed out as a pointer, so the line number is checked here where
        // LinePen tests for null.
        if (frame && int(line) < frame->GDIContainer().m_nServices)
            return frame->GDIContainer().GetServiceBrush(line);
        CKernel* kernel = GetViewKernel();
        return QBrush(ColorFromRef(kernel ? kernel->H_GetServColor(line) : 0));
    }
    case 4:
        if (line < m_Lines.Count() && m_Lines[line].bOwnPen)
            return QBrush(ColorFromRef(m_Lines[line].crOwn));
        return TotalBrush();
    default:
        return TotalBrush();
    }
}

// Pulls values outside the range to its edge to keep the coordinates small. Values above go one
// unit past the top: with a range of 0 to 100, 250 is drawn at 101 and -5 at 0. The ends may come
// in either order, so they are sorted first.
int CGraphWnd::ClampY(double v) const
{
    const SDataRange& r = GetDataRange();
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    if (v < yMin)
        return int(ValueToLogicalY(yMin));
    if (v > yMax)
        return int(ValueToLogicalY(double(yMax) + 1));
    return int(ValueToLogicalY(v));
}

// Tells whether a marker position is still free and takes it. The mask must be cleared before each
// painting, otherwise positions taken by the last one would stay blocked. Without a mask every
// position is free.
bool CGraphWnd::MarkPosition(int lx, int ly)
{
    if (!m_pPixelMask)
        return true;
    // The mask has no negative positions, so the sign is dropped and 5 and -5 share a bit.
    const unsigned x = unsigned(std::abs(lx)), y = unsigned(std::abs(ly));
    // Positions beyond the mask count as free: the marker is drawn, perhaps more than once, rather
    // than lost.
    if (x >= 2048 || y >= 16384)
        return true;
    // One bit per position, 2048 bits or 256 bytes to a row. x = 10 and y = 3 use byte 3 * 256 + 1
    // = 769, bit 2. kPixelMaskBytes has to cover 16384 such rows.
    uint8_t& byte = m_pPixelMask[size_t(y) * 256 + x / 8];
    const uint8_t bit = uint8_t(1u << (x % 8));
    if (byte & bit)
        return false;
    byte |= bit;
    return true;
}

// The corner comes in logical units and the box goes out in device pixels. The corner is the top
// right one, so the text extends to the left of it.
QRect CGraphWnd::TextRect(QPainter& p, const QString& text, int logicalRight, int logicalTop) const
{
    const QFontMetrics fm = p.fontMetrics();
    const QPointF corner = m_Map.LogicalToDevice(QPointF(logicalRight, logicalTop));
    const int w = fm.horizontalAdvance(text), h = fm.height();
    return QRect(int(std::lround(corner.x())) - w, int(std::lround(corner.y())), w, h);
}

// Takes x and y in turn, so the list must have an even length. All markers share one brush;
// callers make one call per colour.
void CGraphWnd::FillMarkers(QPainter& p, const std::vector<int32_t>& logicalXY, const QBrush& brush)
{
    if (logicalXY.empty())
        return;
    // Full marker width in pixels, from twice the half size: 30 units at 0.1 pixel per unit give 6
    // pixels. At least 1, so markers do not vanish at small scales.
    const int w = std::max(1, int(std::lround(2.0 * m_nMarkX * std::abs(m_Map.LogicalToDeviceX(1) -
                                                                          m_Map.LogicalToDeviceX(0)))));
    const int h = std::max(1, int(std::lround(2.0 * m_nMarkY * std::abs(m_Map.LogicalToDeviceY(1) -
                                                                          m_Map.LogicalToDeviceY(0)))));
    // Device centres, then the union of the markers as runs: one fill for all of them.
    const QRect device = p.viewport();
    // The mapping is reduced to an offset and a factor per axis, so the loop needs no call per
    // point. This relies on the mapping being linear.
    const double ox = m_Map.LogicalToDeviceX(0), oy = m_Map.LogicalToDeviceY(0);
    const double kx = m_Map.LogicalToDeviceX(1) - ox, ky = m_Map.LogicalToDeviceY(1) - oy;
    // A viewport may begin at negative coordinates; shifting by this amount makes the span buffer
    // start at 0, and the runs are moved back afterwards.
    const int left = std::min(device.left(), 0), top = std::min(device.top(), 0);
    // The work list is a member, so its memory is used again from call to call.
    m_arrWork.resize(logicalXY.size());
    for (size_t i = 0; i < logicalXY.size(); i += 2) {
        m_arrWork[i] = int32_t(std::lround(ox + logicalXY[i] * kx)) - left;
        m_arrWork[i + 1] = int32_t(std::lround(oy + logicalXY[i + 1] * ky)) - top;
    }
    m_Spans.Begin(device.right() + 1 - left, device.bottom() + 1 - top);
    m_Spans.AddMarkers(m_arrWork.data(), m_arrWork.size() / 2, w, h);
    QVector<QRect> runs;
    m_Spans.Runs(runs);
    if (left || top)
        for (QRect& r : runs)
            r.translate(left, top);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    // The runs are whole pixels; smoothing would only blur their edges and cost time.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRects(runs);
    p.restore();
}

void CGraphWnd::DrawPolyline(QPainter& p, const std::vector<QPointF>& logical)
{
    // A single point makes no line, so nothing is drawn for it.
    if (logical.size() < 2)
        return;
    QPolygonF batch;
    batch.reserve(std::min<size_t>(logical.size(), kPolyBatch));
    for (const QPointF& l : logical) {
        batch.append(m_Map.LogicalToDevice(l));
        if (batch.size() == kPolyBatch) {
            p.drawPolyline(batch);
            // The last point of a batch also starts the next one, otherwise a segment would be
            // missing between them. It is copied before the batch is cleared.
            const QPointF last = batch.back();
            batch.clear();
            batch.append(last);
        }
    }
    // A batch holding only the carried-over point has nothing left to draw.
    if (batch.size() > 1)
        p.drawPolyline(batch);
}

// ---- ranges -----------------------------------------------------------------------------------------

void CGraphWnd::UpdateBarsShown()
{
    CKernel* kernel = GetViewKernel();
    // Without a kernel to ask, every bar counts as shown.
    m_Bars.SetShown([kernel](unsigned i) { return !kernel || kernel->H_IsShowedChannel(int(i)) != 0; });
}

// Asks the kernel for the first of its two levels only, as UnitLevelDb does for the second. No
// kernel, an unknown channel and a failed query all give 0.
double CGraphWnd::ThresholdDb(unsigned channel) const
{
    CKernel* kernel = GetViewKernel();
    double value = 0.0;
    if (!kernel || channel >= kernel->H_GetMaxChannel() || !kernel->ChannelLevelsDb(channel, &value, nullptr))
        return 0.0;
    return value;
}

double CGraphWnd::UnitLevelDb(unsigned channel) const
{
    CKernel* kernel = GetViewKernel();
    double value = 0.0;
    if (!kernel || channel >= kernel->H_GetMaxChannel() || !kernel->ChannelLevelsDb(channel, nullptr, &value))
        return 0.0;
    return value;
}

// The factors matter only when no row is visible, as they then set the default range. A missing
// strip or a factor of 0 counts as 1.
void CGraphWnd::GetRowsMax(int out[2]) const
{
    const double fx = m_pXScale && m_pXScale->m_dTimeFactor != 0 ? m_pXScale->m_dTimeFactor : 1.0;
    const double fy = m_pYScale && m_pYScale->m_dTimeFactor != 0 ? m_pYScale->m_dTimeFactor : 1.0;
    m_Rows.GetRowsMax(out, fx, fy);
}

// Does one of three jobs. With fitY set it refits Y and keeps X; otherwise with fitX set it refits
// X and keeps Y; with both 0 it reads the channels' visibility again, recomputes the maxima and
// moves the ranges only if they changed. fitY wins when both are set. Type 8 is left alone.
void CGraphWnd::AutoScale(int fitY, int fitX)
{
    if (!m_pView || m_nGraphType == 8)
        return;
    CKernel* kernel = GetViewKernel();
    // A copy, because the ends not being fitted have to be passed back unchanged to SetRanges.
    const SDataRange cur = GetDataRange();
    const bool logY = m_pYScale && m_pYScale->m_State.bLog;
    const bool logX = m_pXScale && m_pXScale->m_State.bLog;
    const int b = cur.nXFrom, c = cur.nXTo, d = cur.nYTop, e = cur.nYBottom;
    const int t = m_nGraphType;
    const bool buffers = t == 0 || t == 12;
    const bool bars = t == 2 || t == 5;
    const bool location = t == 3 || t == 4 || t == 9 || t == 10 || t == 11 || t == 13 || t == 14;
    auto keepX = [&](int yMax, int yMin) {
        m_pView->SetRanges(b, yMax, c, yMin, 1);
        Invalidate();
    };
    auto fitYBranch = [&] {
        if (buffers) {
            if (!m_bYAutoRange) {
                Invalidate();
                return;
            }
            if (t == 0) {
                // Oscillograms are drawn around zero, so the range runs from -m to m. m is the
                // largest amplitude when the kernel scales automatically, otherwise the kernel's
                // fixed value, or 10 without a kernel.
                const int m = kernel && kernel->H_IsOSCAutoScale() ? GetMaxBufferAmp()
                                                                    : int(kernel ? kernel->H_GetSdoMaxADCBit() : 10);
                keepX(m, -m);
            } else {
                keepX(GetMaxBufferAmpADC(), 0);
            }
        } else if (t == 1 || bars || t == 7) {
            // A logarithmic axis has no place for 0, so it starts at 1.
            keepX(m_nYMax, logY ? 1 : 0);
        } else if (t == 6) {
            keepX(m_nYMax, logY ? std::max(m_nYMin, 1) : m_nYMin);
        } else if (t == 4) {
            keepX(m_nYMax, m_nYMin);
        } else if (location) {
            keepX(m_nYMax, m_Loc.m_nLocYMin);
            ApplyEqualScales();
        }
    };
    if (fitY) {
        fitYBranch();
        return;
    }
    if (fitX) {
        if (buffers) {
            if (m_bXAutoRange)
                m_pView->SetRanges(0, d, m_nBufferXRange, e, 0);
        } else if (t == 1) {
            if (!m_bXScroll) {
                if (m_bXAutoRange)
                    m_pView->SetRanges(0, d, m_nXMax, e, 0);
            } else if (m_Lines.Count()) {
                // Moves the right end in half windows so it does not shift with every value. With
                // a step of 10, 37 values and a window of 200, the span of 370 gives (370 / 100 +
                // 1) * 100 = 400, so 200 to 400 is shown. The half is at least 1 because it
                // divides, and the product is 64-bit.
                const int half = std::max(m_nXWindow / 2, 1);
                const int64_t span = int64_t(m_nXStep) * m_Lines[0].nCount;
                m_nXMax = int(std::max<int64_t>((span / half + 1) * half, m_nXWindow));
                const int stripMin = m_pXScale ? m_pXScale->m_State.nFrom : 0;
                // A strip that starts at 0 follows the newest data. Any other start is kept as the
                // left edge, and only the scroll bar is told about the new end.
                if (stripMin == 0) {
                    const int from = m_nXMax - m_nXWindow;
                    if (m_pXScale)
                        m_pXScale->SetScrollBar(from, from, from);
                    m_pView->SetRanges(from, d, m_nXMax, e, 0);
                } else {
                    if (m_pXScale)
                        m_pXScale->SetScrollBar(m_nXMax - m_nXWindow, stripMin, m_nXMax - m_nXWindow);
                    m_pView->SetRanges(stripMin, d, stripMin + m_nXWindow, e, 0);
                }
            } else {
                m_pView->SetRanges(0, d, m_nXWindow, e, 0);
            }
        } else if (bars) {
            // Each bar takes one unit starting at 1, so four bars need the range 1 to 5.
            m_pView->SetRanges(1, d, 1 + int(m_Bars.Count()), e, 0);
        } else if (t == 6) {
            if (!m_bXScroll) {
                if (m_bXAutoRange)
                    m_pView->SetRanges(logX ? 1 : m_nXMin, d, m_nRowsXMax, e, 0);
            } else if (m_Rows.Count()) {
                // Scrolling works as for the lines, except that the right end comes from the
                // largest X in the rows, since points have no fixed step.
                const int cmax = GetRowsScrollXMax();
                const int stripMin = m_pXScale ? m_pXScale->m_State.nFrom : 0;
                if (stripMin != 0) {
                    if (m_pXScale)
                        m_pXScale->SetScrollBar(cmax - m_nXWindow, stripMin, cmax - m_nXWindow);
                    m_pView->SetRanges(stripMin, d, stripMin + m_nXWindow, e, 0);
                } else {
                    if (m_pXScale)
                        m_pXScale->SetScrollBar(cmax - m_nXWindow, cmax - m_nXWindow, cmax - m_nXWindow);
                    m_pView->SetRanges(cmax - m_nXWindow, d, cmax, e, 0);
                }
            } else {
                m_pView->SetRanges(m_nXMin, d, m_nXMin + m_nXWindow, e, 0);
            }
        } else if (t == 7) {
            m_pView->SetRanges(logX ? 1 : 0, d, m_nXMax, e, 0);
        } else if (location) {
            // The scheme's own X ends (none before its layout was prepared).
            if (m_Loc.m_nLocXMax != m_Loc.m_nLocXMin)
                m_pView->SetRanges(m_Loc.m_nLocXMin, d, m_Loc.m_nLocXMax, e, 0);
            else
                m_pView->SetRanges(b, d, c, e, 0);
            ApplyEqualScales();
        }
        Invalidate();
        return;
    }
    // Unlike UpdateBarsShown, this counts a channel as hidden when there is no kernel.
    auto shown = [kernel](int channel) { return kernel && kernel->H_IsShowedChannel(channel) != 0; };
    if (buffers) {
        for (unsigned i = 0; i < m_Buffers.Count(); ++i) {
            m_Buffers[i].bShown = shown(m_Buffers[i].nChannel) ? 1 : 0;
            // The legend is addressed by buffer index, so its entries must stand in the same order
            // as the buffers.
            m_Legend.SetShown(i, m_Buffers[i].bShown);
        }
        fitYBranch();
        return;
    }
    if (t == 1) {
        for (unsigned i = 0; i < m_Lines.Count(); ++i) {
            // In variant 3 the lines are service parameters, so their visibility comes from
            // another setting than that of the channels.
            const bool visible = m_nVariant == 3 ? (kernel && kernel->H_IsShowedServText(i)) : shown(int(i));
            m_Lines[i].bShown = (visible || m_Lines[i].bAlwaysShown) ? 1 : 0;
        }
        const int old = m_nYMax;
        m_nYMax = m_Lines.GetLinesYMax();
        // The container's own maximum has to follow, because GrowLineRanges goes on from it when
        // the next values come.
        m_Lines.m_nYMax = m_nYMax;
        // With the same maximum only the set of visible lines has changed, and a repaint is
        // enough.
        if (m_nYMax == old || !m_bYAutoRange) {
            Invalidate();
            return;
        }
        fitYBranch();
        return;
    }
    if (bars) {
        UpdateBarsShown();
        const int old = m_nYMax;
        m_nYMax = m_Bars.GetBarsYMax();
        m_Bars.m_nYMax = m_nYMax;
        if (m_nYMax == old || !m_bYAutoRange) {
            Invalidate();
            return;
        }
        fitYBranch();
        return;
    }
    if (t == 6) {
        for (unsigned i = 0; i < m_Rows.Count(); ++i)
            m_Rows[i].bShown = (shown(int(i)) || m_Rows[i].bAlwaysShown) ? 1 : 0;
        // Has to follow the loop above, because only rows flagged as shown are counted.
        m_Rows.CountPoints();
        int mx[2];
        GetRowsMax(mx);
        const int oldY = m_nYMax, oldX = m_nRowsXMax;
        // Fixed limits are not touched; in scrolling mode X also stays, as its right end does not
        // come from the row maxima.
        if (!m_nYLimitMode)
            m_nYMax = mx[1];
        if (!m_nXLimitMode && !m_bXScroll)
            m_nRowsXMax = mx[0];
        m_nXMax = m_nRowsXMax;
        const bool yChanged = m_bYAutoRange && m_nYMax != oldY;
        const bool xChanged = m_bXAutoRange && m_nRowsXMax != oldX;
        if (!yChanged && !xChanged) {
            Invalidate();
            return;
        }
        // One call sets both axes, and an axis without automatic ranging passes its present end
        // back.
        m_pView->SetRanges(b, m_bYAutoRange ? m_nYMax : d, m_bXAutoRange ? m_nRowsXMax : c, e, 0);
        Invalidate();
        return;
    }
    if (t == 7) {
        for (unsigned i = 0; i < m_Rows.Count(); ++i)
            m_Rows[i].bShown = shown(int(i)) ? 1 : 0;
        int mx[2];
        GetRowsMax(mx);
        const int oldY = m_nYMax, oldX = m_nRowsXMax;
        // Normalised histograms have their highest bin at 1000, whatever the counts are.
        m_nYMax = m_pYScale && m_pYScale->m_State.wNormalise ? 1000 : mx[1];
        m_nXMax = m_nRowsXMax = mx[0];
        if (m_nYMax == oldY && m_nRowsXMax == oldX) {
            Invalidate();
            return;
        }
        m_pView->SetRanges(b, m_bYAutoRange ? m_nYMax : d, m_bXAutoRange ? m_nRowsXMax : c, e, 0);
        Invalidate();
        return;
    }
    Invalidate();
}

// Does nothing unless an automatic axis has grown. Once one has, both automatic axes are set, so
// their ends stay consistent.
void CGraphWnd::SetLineRanges(bool yGrew, bool xGrew)
{
    if (!m_pView || !((m_bYAutoRange && yGrew) || (m_bXAutoRange && xGrew)))
        return;
    const SDataRange cur = GetDataRange();
    int xFrom = cur.nXFrom, xTo = cur.nXTo, yMax = cur.nYTop, yMin = cur.nYBottom;
    if (m_bXAutoRange) {
        xTo = m_nXMax;
        xFrom = 0;
        if (m_bXScroll) {
            // In scrolling mode the window ends at the new maximum, and the scroll bar goes with
            // it.
            xFrom = m_nXMax - m_nXWindow;
            if (m_pXScale)
                m_pXScale->SetScrollBar(xFrom, xFrom, xFrom);
        }
    }
    if (m_bYAutoRange) {
        yMax = m_nYMax;
        yMin = 0;
    }
    // Applies to a fixed range too, where the lower end may still be 0 from a linear axis.
    if (m_pYScale && m_pYScale->m_State.bLog && yMin < 1)
        yMin = 1;
    m_pView->SetRanges(xFrom, yMax, xTo, yMin, 0);
}

// Runs before the values are stored: countBefore is the number of values each line holds without
// the new ones. The container's Y maximum is copied back, since m_nYMax is what the fitting reads.
void CGraphWnd::GrowLineRanges(const int* values, uint32_t countBefore, unsigned perLine)
{
    const bool yGrew = m_Lines.GrowY(values, perLine);
    m_nYMax = m_Lines.m_nYMax;
    const int oldX = m_nXMax;
    // Several values in one call (a file read without replay): the X range holds them all.
    const unsigned more = perLine > 1 ? perLine - 1 : 0;
    m_nXMax = CGraphLines::GrowX(m_nXMax, m_nXStep, m_nXWindow, m_bXScroll, countBefore + more, more != 0);
    SetLineRanges(yGrew, m_nXMax > oldX);
}

// Fits the ranges to what is stored rather than to new values. This catches up on values that
// AddLineValues stored without growing the ranges while drawing was deferred. The last line's
// count stands for all lines, and with none stored nothing is done.
void CGraphWnd::UpdateLineRanges()
{
    if (m_nGraphType != 1 || m_Lines.Count() == 0 || m_Lines[m_Lines.Count() - 1].nCount == 0)
        return;
    const int oldX = m_nXMax, oldY = m_nYMax;
    m_nXMax = CGraphLines::GrowX(m_nXMax, m_nXStep, m_nXWindow, m_bXScroll,
                                 m_Lines[m_Lines.Count() - 1].nCount, true);
    m_Lines.FitStoredY();
    m_nYMax = m_Lines.GetLinesYMax();
    m_Lines.m_nYMax = m_nYMax;
    SetLineRanges(m_nYMax > oldY, m_nXMax > oldX);
    if (m_pImpLine && m_ImportLine.bShow)
        ApplyImpLineRange();
    Invalidate();
}

// Takes the merged row bounds over into the window's limits and moves the view only if an
// automatic axis has grown. Smaller bounds update the limits but do not shrink the view.
void CGraphWnd::FitRowsRange()
{
    // Cleared first, so every way out except the one below leaves the next point to be fitted
    // again.
    m_bFitSettled = false;
    if (!m_pView)
        return;
    const int oldY = m_nYMax, oldX = m_nRowsXMax;
    const double fx = m_pXScale && m_pXScale->m_dTimeFactor != 0 ? m_pXScale->m_dTimeFactor : 1.0;
    const double fy = m_pYScale && m_pYScale->m_dTimeFactor != 0 ? m_pYScale->m_dTimeFactor : 1.0;
    int mx[2], mn[2];
    m_Rows.GetRowsRange(mx, mn, fx, fy);
    if (!m_nYLimitMode) {
        m_nYMax = mx[1];
        m_nYMin = mn[1];
    }
    if (!m_nXLimitMode) {
        if (m_bXScroll) {
            // The scrolling end is a multiple of half a window above the largest X; the rows'
            // lower bound is not used in this mode.
            m_nRowsXMax = GetRowsScrollXMax();
        } else {
            m_nRowsXMax = mx[0];
            m_nXMin = mn[0];
        }
    }
    m_nXMax = m_nRowsXMax;
    if (!((m_bYAutoRange && m_nYMax > oldY) || (m_bXAutoRange && m_nRowsXMax > oldX))) {
        // Only within a batch may AddPointXY skip the fit for points that move no bound. Outside
        // one the flag stays false and every point is fitted.
        m_bFitSettled = m_nPointBatch > 0;
        return;
    }
    const SDataRange cur = GetDataRange();
    int xFrom = cur.nXFrom, xTo = cur.nXTo, yMax = cur.nYTop, yMin = cur.nYBottom;
    if (m_bYAutoRange) {
        yMax = m_nYMax;
        yMin = m_nYMin;
    }
    if (m_bXAutoRange) {
        xTo = m_nRowsXMax;
        if (m_bXScroll) {
            xFrom = m_nRowsXMax - m_nXWindow;
            if (m_pXScale)
                m_pXScale->SetScrollBar(xFrom, xFrom, xFrom);
        } else {
            xFrom = m_nXMin;
        }
    }
    // Either end may come from a linear or negative bound, and the logarithm needs at least 1.
    if (m_pXScale && m_pXScale->m_State.bLog && xFrom < 1)
        xFrom = 1;
    if (m_pYScale && m_pYScale->m_State.bLog && yMin < 1)
        yMin = 1;
    m_pView->SetRanges(xFrom, yMax, xTo, yMin, 0);
}

// Unlike the scatter fit, Y follows a smaller maximum too, for instance after counts were set
// aside by RedrawPoints. X moves the view only when it grows.
void CGraphWnd::FitHistRange()
{
    if (!m_pView)
        return;
    const int oldY = m_nYMax, oldX = m_nRowsXMax;
    int mx[2];
    GetRowsMax(mx);
    // With normalising, the fitted height is constant, so new counts do not move the Y axis.
    m_nYMax = m_pYScale && m_pYScale->m_State.wNormalise ? 1000 : mx[1];
    m_nXMax = m_nRowsXMax = mx[0];
    if (!((m_bYAutoRange && m_nYMax != oldY) || (m_bXAutoRange && m_nRowsXMax > oldX)))
        return;
    const SDataRange cur = GetDataRange();
    int xFrom = cur.nXFrom, xTo = cur.nXTo, yMax = cur.nYTop, yMin = cur.nYBottom;
    if (m_bYAutoRange) {
        yMax = m_nYMax;
        yMin = m_pYScale && m_pYScale->m_State.bLog ? 1 : 0;
    }
    if (m_bXAutoRange) {
        xTo = m_nRowsXMax;
        xFrom = m_pXScale && m_pXScale->m_State.bLog ? 1 : 0;
    }
    m_pView->SetRanges(xFrom, yMax, xTo, yMin, 0);
}

// ---- bars ---------------------------------------------------------------------------------------

int CGraphWnd::CreateBars(unsigned count, int firstSetup)
{
    if (count == 0)
        return 0;
    try {
        m_Bars.Create(count);
    } catch (const std::bad_alloc&) {
        // Creation may have stopped halfway; clearing leaves a container that holds no bars.
        m_Bars.Clear();
        if (CKernel* kernel = GetViewKernel())
            kernel->MemFailed(QStringLiteral("CGraphWnd::CreateBars"),
                              UINT(std::min<uint64_t>(count * 28ull, UINT32_MAX)));
        return 0;
    }
    m_nYMax = 10;
    if (firstSetup) {
        if (m_pXScale)
            m_pXScale->SetChannelLabels();
    } else {
        AutoScale(0, 0);
    }
    // The start range gives each bar one unit from 1 upwards and Y from 0 to 10. A strip that is
    // not automatic keeps its own ends instead, axis by axis.
    SDataRange r{1, 10, int(count) + 1, 0};
    if (m_pXScale && !m_pXScale->m_State.bAuto) {
        r.nXFrom = m_pXScale->m_State.nFrom;
        r.nXTo = m_pXScale->m_State.nTo;
    }
    if (m_pYScale && !m_pYScale->m_State.bAuto) {
        r.nYBottom = m_pYScale->m_State.nFrom;
        r.nYTop = m_pYScale->m_State.nTo;
    }
    if (m_pView)
        m_pView->SetRanges(r.nXFrom, r.nYTop, r.nXTo, r.nYBottom, 0);
    Invalidate();
    return 1;
}

// ---- lines --------------------------------------------------------------------------------------

int CGraphWnd::CreateLines(unsigned count, unsigned capacity, int alwaysShown, int extend,
                           const TAGLineColour* colours, unsigned colourCount, unsigned short smooth)
{
    if (count == 0 || capacity == 0)
        return 0;
    if (!m_Lines.Create(count, capacity, alwaysShown, extend, colours, colourCount, smooth)) {
        // Only a failed new creation is reported as a lack of memory; a failed extension just
        // returns 0.
        if (!extend)
            if (CKernel* kernel = GetViewKernel())
                kernel->MemFailed(QStringLiteral("CGraphWnd::CreateLines"),
                                  UINT(std::min<uint64_t>(uint64_t(count) * 360, UINT32_MAX)));
        return 0;
    }
    // The additional line may take its size from a line window, so it is made anew before the
    // drawing uses it.
    RenewImpLine();
    AutoScale(0, 0);
    // AutoScale has just set the maximum from the lines. Both copies go back to 10, so the range
    // grows from its start value when data comes.
    m_nYMax = 10;
    m_Lines.m_nYMax = 10;
    return 1;
}

void CGraphWnd::GetLineSeries(int minMax[2], std::vector<TAGLinePoint>& out, unsigned* n, int line) const
{
    m_Lines.GetLineSeries(minMax, out, unsigned(std::max(line, 0)), m_nXStep);
    if (n)
        *n = unsigned(out.size());
}

// Serves the line graph (type 1) and the bars (types 2 and 5); other types ignore the call. Lines
// have their ranges grown first, are then stored, and then only the new piece is drawn. Bars have
// no history to extend and are repainted.
void CGraphWnd::AddLineValues(unsigned perLine, const int* values)
{
    if (!values || (m_nGraphType != 1 && m_nGraphType != 2 && m_nGraphType != 5))
        return;
    if (m_nGraphType == 1) {
        if (m_Lines.Count() == 0)
            return;
        const uint32_t before = m_Lines[m_Lines.Count() - 1].nCount;
        // Growing comes before storing and drawing, so the new piece is drawn in the range that
        // already has room for it.
        if (!IsDeferred())
            GrowLineRanges(values, before, perLine);
        // The counts are noted per line before storing, because DrawNewLinePiece compares them
        // with the counts afterwards to find the lines that took the values.
        std::vector<uint32_t> counts(m_Lines.Count());
        for (unsigned i = 0; i < m_Lines.Count(); ++i)
            counts[i] = m_Lines[i].nCount;
        m_Lines.Store(perLine, values);
        if (!IsFrameMinimised() && !IsDeferred())
            DrawNewLinePiece(counts, perLine);
        // The additional line may be copied from the lines of a window, so it is rebuilt once the
        // new values are in.
        if (m_ImportLine.bShow && m_ImportLine.nSource == 1)
            RefreshImportLine();
        return;
    }
    if (m_Bars.Count() == 0)
        return;
    const SDataRange cur = GetDataRange();
    // The maximum is passed in and read back below, so the bars grow from the height the window
    // shows now.
    m_Bars.m_nYMax = m_nYMax;
    const bool grew =
        m_Bars.AddValues(m_nGraphType, perLine, values, [this](unsigned i) { return ThresholdDb(i); });
    m_nYMax = m_Bars.m_nYMax;
    if (m_bYAutoRange && grew && m_pView) {
        // Type 5 is always drawn from 0; the other bars start at 1 on a logarithmic axis.
        const int yMin = m_nGraphType == 5 ? 0 : (m_pYScale && m_pYScale->m_State.bLog ? 1 : 0);
        m_pView->SetRanges(cur.nXFrom, m_nYMax, cur.nXTo, yMin, 0);
        return;
    }
    if (!IsFrameMinimised())
        Invalidate();
}

// Adds the step that the new value makes to the kept picture without repainting the rest. It must
// run after the values are stored and after the ranges have grown.
void CGraphWnd::DrawNewLinePiece(const std::vector<uint32_t>& before, unsigned perLine)
{
    if (!m_pXScale || !m_pYScale)
        return;
    // Value texts are rewritten in place by the full painting: a line that shows one repaints.
    CKernel* kernel = GetViewKernel();
    for (unsigned i = 0; i < m_Lines.Count(); ++i) {
        const TAGGraphLine& l = m_Lines[i];
        const bool text = m_nVariant == 3 ? (kernel && kernel->H_IsShowedServText(i))
                                          : (l.bShowValue && l.nParamInput != -1 && kernel &&
                                             kernel->IsEnableParamChan(i, UINT(l.nParamInput)));
        if (l.bShown && text) {
            Invalidate();
            return;
        }
    }
    const int xMinStrip = m_pXScale->m_State.nFrom, xMaxStrip = m_pXScale->m_State.nTo;
    PaintOnBacking([&](QPainter& p) {
        for (unsigned i = 0; i < m_Lines.Count(); ++i) {
            const TAGGraphLine& line = m_Lines[i];
            const uint32_t l = before[i];
            // A line is skipped when it is hidden or did not grow by exactly perLine, which means
            // it did not take the values.
            if (!line.bShown || line.nCount != l + perLine || l >= line.pValues.size())
                continue;
            const int64_t step = m_nXStep;
            // A value fills one step as a level. With a step of 10, value number 3 runs from x =
            // 30 to 40; the piece starts at the level of value 2 and jumps at 30. The first value
            // starts from 0.
            const QPointF start(m_Map.XToLogicalD(l == 0 ? 0 : double(l * step)),
                                l == 0 ? ValueToLogicalY(0) : ValueToLogicalY(line.pValues[l - 1]));
            const double endX = double(l * step + (m_bPoints ? 0 : step));
            const QPointF end(m_Map.XToLogicalD(endX), ValueToLogicalY(line.pValues[l]));
            if (!m_bPoints) {
                if (endX < xMinStrip || double(l * step) >= xMaxStrip)
                    continue;
                p.setPen(LinePen(i));
                std::vector<QPointF> pts{start};
                // The corner is added only when the level changes, and the end only when it lies
                // elsewhere, so the polyline has no points twice.
                if (end.y() != start.y())
                    pts.push_back(QPointF(start.x(), end.y()));
                if (end.x() != start.x())
                    pts.push_back(end);
                DrawPolyline(p, pts);
            } else if (line.pValues[l] != 0 && endX >= xMinStrip && endX <= xMaxStrip) {
                FillMarkers(p, {int32_t(end.x()), int32_t(end.y())}, LineBrush(i));
            }
        }
    });
}

// ---- point rows ----------------------------------------------------------------------------------

int CGraphWnd::CreateFullLines(unsigned count, unsigned capacity, int alwaysShown)
{
    if (count == 0 || capacity == 0)
        return 0;
    if (!m_Rows.CreateFullLines(count, capacity, alwaysShown, LabelFactorX(), LabelFactorY())) {
        if (CKernel* kernel = GetViewKernel())
            kernel->MemFailed(QStringLiteral("CGraphWnd::CreateFullLines"),
                              UINT(std::min<uint64_t>(uint64_t(count) * 112, UINT32_MAX)));
        return 0;
    }
    // The fit may have changed the Y maximum; it goes back to 10, the height an empty graph starts
    // with.
    AutoScale(0, 0);
    m_nYMax = 10;
    return 1;
}

int CGraphWnd::CreateLinesDiff(unsigned count, unsigned capacity, int alwaysShown, int useArray)
{
    if (count == 0)
        return 0;
    // The selection goes before the rows are replaced, and stays empty even if the new ones cannot
    // be made.
    m_nRegionPoints = 0;
    if (!m_Rows.CreateLinesDiff(count, capacity, alwaysShown, useArray, LabelFactorX(), LabelFactorY())) {
        if (useArray)
            CMsgMan::ErrMsg(QStringLiteral("Memory allocation failed in CGraphWnd::CreateLinesDiff."));
        else if (CKernel* kernel = GetViewKernel())
            kernel->MemFailed(QStringLiteral("CGraphWnd::CreateLinesDiff"),
                              UINT(std::min<uint64_t>(uint64_t(count) * 112, UINT32_MAX)));
        return 0;
    }
    // The memory of the old additional line is replaced together with the rows, as in CreateLines.
    RenewImpLine();
    AutoScale(0, 0);
    m_nYMax = 10;
    return 1;
}

// Takes one scatter point through all its stages: the row's bounds grow, the view is fitted if
// need be, the point is stored, and a point of a growable row is drawn at once. Points for plain
// rows wait for DrawNewPoints or a full painting.
void CGraphWnd::AddPointXY(unsigned row, double x, double y, unsigned hits, const int64_t* values,
                           const uint16_t* first, const uint16_t* second)
{
    if (row >= m_Rows.Count())
        return;
    // The ranges follow every point, even one that is then refused. The fit reads only the rows'
    // bounds and peaks, their shown flags and the window's own settings: in a batch after a fit that
    // moved nothing, a point that moved no bound of its row would be fitted to the same ranges.
    const TAGGraphRow& r = m_Rows[row];
    // Copies are needed, as r refers to the row itself and shows the new bounds after the call
    // below.
    const int32_t before[5] = {r.nXMax, r.nYMax, r.nXMin, r.nYMin, r.nPeak};
    m_Rows.GrowRowRange(row, x, y);
    const bool moved = before[0] != r.nXMax || before[1] != r.nYMax || before[2] != r.nXMin ||
                       before[3] != r.nYMin || before[4] != r.nPeak;
    if (moved || !m_bFitSettled)
        FitRowsRange();
    CKernel* kernel = GetViewKernel();
    const bool running = kernel && kernel->GetSystemState() == SYS_RUNNING;
    switch (m_Rows.AddPoint(row, x, y, hits, values, first, second, m_nVariant, running)) {
    case CGraphRows::ADD_NO_MEMORY:
        m_bFitSettled = false; // the message box lets anything happen
        CMsgMan::ErrMsg(QStringLiteral("Memory allocation failed in CGraphWnd::AddPointXY."));
        break;
    case CGraphRows::ADD_ARRAY:
        // Points of hidden rows are stored but not drawn; the full painting shows them once the
        // row is visible.
        if (!IsFrameMinimised() && m_Rows[row].bShown && !IsDeferred())
            DrawNewRowPoint(row);
        break;
    default:
        break;
    }
}

// Batches may be nested. Each start makes the next point fit the ranges again, since settings may
// have changed in between.
void CGraphWnd::BeginPointBatch()
{
    ++m_nPointBatch;
    m_bFitSettled = false;
}

void CGraphWnd::EndPointBatch()
{
    m_bFitSettled = false;
    // Only the end of the outermost batch draws the points, and an end without a start is ignored.
    if (m_nPointBatch > 0 && --m_nPointBatch == 0)
        FlushPointBatch();
}

void CGraphWnd::FlushPointBatch()
{
    if (m_arrBatchPoints.empty())
        return;
    // The points in the order they came, as DrawNewRowPoint paints them one by one: markers of
    // consecutive points of one row are filled together (one opaque brush: the same pixels), and
    // the count text, which each point writes over the last, once at the end.
    PaintOnBacking([&](QPainter& p) {
        std::vector<int32_t> marks;
        unsigned markRow = 0;
        auto fill = [&] {
            if (!marks.empty())
                FillMarkers(p, marks, ChannelBrush(int(markRow)));
            marks.clear();
        };
        for (const auto& [row, index] : m_arrBatchPoints) {
            if (row >= m_Rows.Count())
                continue;
            const TAGGraphRow& r = m_Rows[row];
            // Rows can be made anew or emptied while a batch runs, so a noted point may no longer
            // exist.
            if (index >= r.nCount || index >= r.pPoints.size())
                continue;
            const TAGDPOINT& pt = r.pPoints[index];
            const QPointF now(LogToX(pt.x), LogToY(pt.y));
            if (!m_bPoints) {
                // The line comes from the point before, or for the first point of a row straight
                // up from Y value 0.
                const QPointF from = index > 0 ? QPointF(LogToX(r.pPoints[index - 1].x), LogToY(r.pPoints[index - 1].y))
                                               : QPointF(now.x(), LogToY(0));
                p.setPen(ChannelPen(int(row)));
                DrawPolyline(p, {from, now});
            } else {
                // The markers gathered so far belong to another row and need its brush, so they
                // are filled before markRow moves on. For the first point the list is still empty
                // and nothing is filled.
                if (row != markRow)
                    fill();
                markRow = row;
                marks.push_back(int32_t(now.x()));
                marks.push_back(int32_t(now.y()));
            }
        }
        // The markers of the last row are still waiting, as no change of row followed them.
        fill();
        DrawCountText(p, CGraphRows::CountText(m_Rows.m_nPointsTotal, m_Rows.m_nPointsNew), true);
    });
    // Emptied even if nothing could be painted: the next full painting takes the points from the
    // rows.
    m_arrBatchPoints.clear();
}

// Draws the newest point of a row, so it must be called after the point is stored and before
// another is added. Within a batch it only notes the row and the index.
void CGraphWnd::DrawNewRowPoint(unsigned row)
{
    const TAGGraphRow& r = m_Rows[row];
    if (r.nCount == 0)
        return;
    if (m_nPointBatch > 0) {
        // Without a kept picture the next full painting draws this point: nothing to keep for the
        // batch's end (a file read that rescales the window as it grows keeps none for most blocks).
        if (BackingValid())
            m_arrBatchPoints.emplace_back(row, r.nCount - 1);
        return;
    }
    PaintOnBacking([&](QPainter& p) {
        const TAGDPOINT& pt = r.pPoints[r.nCount - 1];
        const QPointF now(LogToX(pt.x), LogToY(pt.y));
        if (!m_bPoints) {
            const QPointF from = r.nCount > 1 ? QPointF(LogToX(r.pPoints[r.nCount - 2].x),
                                                        LogToY(r.pPoints[r.nCount - 2].y))
                                              : QPointF(now.x(), LogToY(0));
            p.setPen(ChannelPen(int(row)));
            DrawPolyline(p, {from, now});
        } else {
            FillMarkers(p, {int32_t(now.x()), int32_t(now.y())}, ChannelBrush(int(row)));
        }
        // The counts have changed with the point, so the old text is painted over and written
        // again.
        DrawCountText(p, CGraphRows::CountText(m_Rows.m_nPointsTotal, m_Rows.m_nPointsNew), true);
    });
}

void CGraphWnd::AddHistValue(unsigned row, double x)
{
    if (row >= m_Rows.Count())
        return;
    // A value that was not counted, such as a negative one, leaves the ranges as they are.
    if (m_Rows.AddHistValue(row, x, m_nVariant))
        FitHistRange();
}

void CGraphWnd::SetSinglePoint(unsigned row, double x, double y)
{
    if (row >= m_Rows.Count())
        return;
    if (m_Rows.SetSinglePoint(row, x, y) && !IsFrameMinimised() && m_Rows[row].bShown && !IsDeferred())
        Invalidate();
    // The same bounds the container gives the row in its SetSinglePoint, so the view and the row
    // agree. The range is fixed and does not depend on the point.
    m_nRowsXMax = 1000;
    m_nYMax = 150;
    if (m_pView)
        m_pView->SetRanges(0, 150, 1000, 0, 0);
}

// Draws the points that have come since the last painting and moves nDrawn up to the count. It
// serves plain rows, whose points are not drawn as they arrive.
void CGraphWnd::DrawNewPoints()
{
    if (m_Rows.Count() == 0)
        return;
    // Cleared, so positions are compared only among the points of this call; a new marker may
    // cover one already in the picture.
    if (m_pPixelMask)
        std::memset(m_pPixelMask.get(), 0, kPixelMaskBytes);
    const SDataRange& rg = GetDataRange();
    const int xMin = std::min(rg.nXFrom, rg.nXTo), xMax = std::max(rg.nXFrom, rg.nXTo);
    const int yMin = std::min(rg.nYTop, rg.nYBottom), yMax = std::max(rg.nYTop, rg.nYBottom);
    const bool painted = PaintOnBacking([&](QPainter& p) {
        // Rows go from last to first, as in DrawScatter, so the same row gets a position that two
        // rows share.
        for (unsigned i = m_Rows.Count(); i-- > 0;) {
            TAGGraphRow& r = m_Rows[i];
            if (!r.bShown || r.nCount == 0 || r.nDrawn >= r.nCount)
                continue;
            // Goes back to the last point drawn, so the new line joins the old one. With nothing
            // drawn yet it starts at the first point.
            const uint32_t from = r.nDrawn ? r.nDrawn - 1 : 0;
            std::vector<QPointF> line;
            std::vector<int32_t> marks;
            QPointF last(-1e9, -1e9);
            for (uint32_t k = from; k < r.nCount && k < r.pPoints.size(); ++k) {
                const TAGDPOINT& pt = r.pPoints[k];
                const int rx = RoundToInt(pt.x), ry = RoundToInt(pt.y);
                const bool inside = rx >= xMin && rx <= xMax && ry >= yMin && ry <= yMax;
                // Markers outside the range are left out, but lines keep such points, because the
                // segment leading to them may cross the plot.
                if (m_bPoints && !inside)
                    continue;
                const QPointF l(LogToX(pt.x), LogToY(pt.y));
                if (l == last && inside)
                    continue;
                last = l;
                if (!m_bPoints)
                    line.push_back(l);
                else if (MarkPosition(int(l.x()), int(l.y()))) {
                    marks.push_back(int32_t(l.x()));
                    marks.push_back(int32_t(l.y()));
                }
            }
            if (!m_bPoints) {
                p.setPen(m_nVariant ? TotalPen() : ChannelPen(int(i)));
                DrawPolyline(p, line);
            } else {
                FillMarkers(p, marks, m_nVariant ? TotalBrush() : ChannelBrush(int(i)));
            }
            r.nDrawn = r.nCount;
        }
        DrawCountText(p, CGraphRows::CountText(m_Rows.m_nPointsTotal, m_Rows.m_nPointsNew), true);
    });
    // With no kept picture, the next full painting draws every point anyway, so these count as
    // drawn.
    if (!painted)
        for (unsigned i = 0; i < m_Rows.Count(); ++i)
            m_Rows[i].nDrawn = m_Rows[i].nCount;
}

void CGraphWnd::RedrawPoints(int keepOld)
{
    if (m_Rows.Count() == 0)
        return;
    // This resets the bounds and grows them again from the visible points; the fit has to come
    // after it to carry them to the view.
    m_Rows.RedrawPoints(keepOld, m_nGraphType, LabelFactorX(), LabelFactorY());
    if (m_nGraphType == 6)
        FitRowsRange();
    else if (m_nGraphType == 7)
        FitHistRange();
    Invalidate();
}

// ---- oscillogram and spectrum buffers ------------------------------------------------------------

int CGraphWnd::CreateBuffers(unsigned count)
{
    // Old buffers and their legend go first, so a count of 0 is the way to empty the graph,
    // although it returns 0.
    if (m_Buffers.Count()) {
        m_Buffers.Clear();
        m_Legend.Clear();
        Invalidate();
    }
    if (count == 0)
        return 0;
    if (!m_Buffers.Create(count)) {
        if (CKernel* kernel = GetViewKernel())
            kernel->MemFailed(QStringLiteral("CGraphWnd::CreateBuffers"),
                              UINT(std::min<uint64_t>(uint64_t(count) * 64, UINT32_MAX)));
        return 0;
    }
    return 1;
}

int CGraphWnd::FillBuffer(unsigned i, unsigned samples, int channel, int, int threshold, int marker,
                          int xPerSample)
{
    CKernel* kernel = GetViewKernel();
    const int shown = kernel && kernel->H_IsShowedChannel(channel) ? 1 : 0;
    const int r = m_Buffers.Fill(i, samples, channel, shown, threshold, marker, xPerSample);
    // A negative result means there was no memory and is reported; 0 means the buffer was not
    // filled and is passed on silently.
    if (r < 0) {
        if (kernel)
            kernel->MemFailed(QStringLiteral("CGraphWnd::FillBuffer"),
                              UINT(std::min<uint64_t>(uint64_t(samples) * 8, UINT32_MAX)));
        return 0;
    }
    if (r == 0)
        return 0;
    // The entry is added without an index, while SetBufferInfo addresses the legend by buffer
    // number. So the buffers have to be filled in order, each of them once.
    m_Legend.AddEntry(channel, shown);
    return 1;
}

void CGraphWnd::SetBufferInfo(unsigned i, int peak, int peakDb, double rms, int extra)
{
    // The legend follows only if the container accepted the values.
    if (m_Buffers.SetInfo(i, peak, peakDb, rms))
        m_Legend.SetValues(i, peakDb, rms, extra);
}

void CGraphWnd::SetBufferThreshold(unsigned i, int threshold)
{
    // Thresholds are drawn for oscillograms only; spectra ignore the call.
    if (m_nGraphType != 0 || m_Buffers.Count() == 0)
        return;
    CKernel* kernel = GetViewKernel();
    if (m_Buffers.SetThreshold(i, threshold, kernel && kernel->H_IsAutoThreshold()))
        Invalidate();
}

void CGraphWnd::ClearBuffers(int keepThreshold)
{
    if (m_nGraphType == 0 || m_nGraphType == 12)
        m_Buffers.ClearAll(keepThreshold);
}

// Each peak is converted to the display unit before the comparison, because the factor depends on
// the channel and the largest raw peak need not be the largest amplitude.
int CGraphWnd::GetMaxBufferAmp() const
{
    CKernel* kernel = GetViewKernel();
    return m_Buffers.MaxAmp([this, kernel](int peak, int channel) {
        if (!kernel || m_nAmpUnit == 0)
            return peak;
        if (m_nAmpUnit == 1)
            return RoundToInt(kernel->H_Get_K_mkV_sdo(UINT(channel)) * double(peak));
        return RoundToInt(kernel->H_Calc_sdo_dB(UINT(std::max(peak, 0)), UINT(channel)));
    });
}

// Unit 0 leaves the raw value, unit 1 multiplies by the channel's factor, and any other unit gives
// dB. Negative thresholds count as 0 for dB, as that conversion takes an unsigned value.
int CGraphWnd::ThresholdInUnit(int threshold, int channel) const
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || m_nAmpUnit == 0)
        return threshold;
    if (m_nAmpUnit == 1)
        return RoundToInt(threshold * double(kernel->H_Get_K_mkV_sdo(UINT(channel))));
    return RoundToInt(kernel->H_Calc_sdo_dB(UINT(std::max(threshold, 0)), UINT(channel)));
}

int CGraphWnd::SampleAmplitude(int y, int channel) const
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || m_nAmpUnit == 0)
        return y;
    if (m_nAmpUnit == 1)
        return RoundToInt(y * double(kernel->H_Get_K_mkV_sdo(UINT(channel))));
    // dB: a negative sample is drawn at minus the dB of its size.
    if (y >= 1)
        return RoundToInt(kernel->H_Calc_sdo_dB(UINT(y), UINT(channel)));
    // Widening to 64 bits first keeps the absolute value defined even for the smallest int. A
    // sample of -100 is drawn at minus the dB of 100.
    return -RoundToInt(kernel->H_Calc_sdo_dB(UINT(std::abs(int64_t(y))), UINT(channel)));
}

// ---- additional line -----------------------------------------------------------------------------

void CGraphWnd::NiceRange(int32_t min, int32_t max, int32_t* low, int32_t* high) const
{
    CImpLine::NiceRange(min, max, m_ImportLine.dDecimals, low, high);
}

int CGraphWnd::CreateImpLine(unsigned capacity)
{
    if (capacity == 0)
        return 0;
    // The new line is built aside and replaces the old one only when it is complete, so a failure
    // leaves the old line in place.
    auto line = std::make_unique<CImpLine>();
    if (!line->Create(capacity)) {
        if (CKernel* kernel = GetViewKernel())
            kernel->MemFailed(QStringLiteral("CGraphWnd::CreateImpLine"), 328);
        return 0;
    }
    // A new line starts without the style of the settings record, so thickness and colour are
    // copied to it.
    line->nThickness = m_ImportLine.nThickness;
    line->crColor = m_ImportLine.crColor;
    m_pImpLine = std::move(line);
    return 1;
}

// Sets up, replaces or removes the additional line with its second Y axis. The points come from
// the caller, or with source 1 from a line window. A null record hides the line and removes the
// axis. bShow is raised only by the record and falls back to 0 when a step fails.
void CGraphWnd::SetImportLine(const TAGImportLineData* r, unsigned count, const TAGImpPoint* pts, int32_t min,
                              int32_t max)
{
    m_pImpLine.reset();
    m_ImportLine.bShow = 0;
    if (r)
        m_ImportLine = *r;
    const bool fromWindow = m_ImportLine.nSource == 1;
    if (m_ImportLine.bShow && (count || fromWindow) && m_pView) {
        // The old axis goes first, since its name and decimals belong to the previous line.
        m_pView->RemoveSecondY();
        const double dec = m_ImportLine.dDecimals;
        // More than one decimal is cut to 1, while the label factor keeps the full power: 2
        // decimals give 1 and a factor of 0.01.
        const int decimals = RoundToInt(dec) > 0 ? 1 : RoundToInt(dec);
        const QString name = CopyAnsiToWide(m_ImportLine.szName, int(sizeof(m_ImportLine.szName)));
        if (!m_pView->AddSecondY(decimals, std::pow(10.0, -dec), name)) {
            m_ImportLine.bShow = 0;
            Invalidate();
            return;
        }
        if (fromWindow) {
            m_ImportLine.bShow = RebuildImpLine();
        } else {
            m_ImportLine.bShow = CreateImpLine(count);
            if (m_ImportLine.bShow) {
                m_pImpLine->SetPoints(pts, count);
                if (m_pXScale && count && pts) {
                    const double f = m_pXScale->m_dTimeFactor != 0 ? m_pXScale->m_dTimeFactor : 1.0;
                    const int lastX = RoundToInt(pts[count - 1].x / f);
                    // Widens X when the line reaches beyond the data and the axis is automatic,
                    // with 5 % to spare: a last point at 1000 with factor 1 gives 1050. This
                    // relies on the last point having the largest X.
                    if (lastX > m_nXMax && m_pXScale->m_State.bAuto) {
                        m_nXMax = RoundToInt(pts[count - 1].x * 1.05 / f);
                        m_pView->SetRanges(m_pXScale->m_State.nFrom, m_pYScale ? m_pYScale->m_State.nTo : 10,
                                           m_nXMax, m_pYScale ? m_pYScale->m_State.nFrom : 0, 0);
                    }
                }
                // The round limits have to be in the line before ApplyImpLineRange hands them to
                // the axis.
                NiceRange(min, max, &m_pImpLine->nYMin, &m_pImpLine->nYMax);
                if (m_pY2Scale)
                    m_pY2Scale->SetAutoRange(1);
                ApplyImpLineRange();
            }
        }
    } else if (m_pView) {
        m_pView->RemoveSecondY();
    }
    Invalidate();
}

// Copies a series of another line window into a new additional line. Returns 0 when there is no
// such window or no memory, and callers store that result as the show flag.
int CGraphWnd::RebuildImpLine()
{
    CViewFrame* frame = GetViewFrame();
    // Line windows of parameters are looked up under the number 200 plus the parameter index.
    CGraphWnd* source = frame ? frame->FindGraphByType(200 + m_ImportLine.nParamIndex) : nullptr;
    if (!source)
        return 0;
    // Made as large as the source's lines, so the series taken from them fits.
    if (!CreateImpLine(source->m_Lines.Capacity()))
        return 0;
    int minMax[2];
    std::vector<TAGLinePoint> series;
    unsigned n = 0;
    source->GetLineSeries(minMax, series, &n, m_ImportLine.nParamChannel);
    std::vector<TAGImpPoint> pts(series.size());
    // The points are copied one by one, so the line does not depend on the source afterwards.
    for (size_t i = 0; i < series.size(); ++i)
        pts[i] = {series[i].x, series[i].y};
    m_pImpLine->SetPoints(pts.data(), unsigned(pts.size()));
    NiceRange(minMax[0], minMax[1], &m_pImpLine->nYMin, &m_pImpLine->nYMax);
    if (m_pY2Scale)
        m_pY2Scale->SetAutoRange(1);
    ApplyImpLineRange();
    return 1;
}

void CGraphWnd::RefreshImportLine()
{
    if (!m_ImportLine.bShow || m_ImportLine.nSource != 1)
        return;
    // Noted first, because the rebuild replaces the line object and its limits.
    const int32_t oldMin = m_pImpLine ? m_pImpLine->nYMin : 0, oldMax = m_pImpLine ? m_pImpLine->nYMax : 0;
    // If the source window has gone, this turns the line off, and later calls return at the top.
    m_ImportLine.bShow = RebuildImpLine();
    if (m_pImpLine && (m_pImpLine->nYMin != oldMin || m_pImpLine->nYMax != oldMax) && !IsDeferred() &&
        m_pY2Scale && m_pY2Scale->m_State.bAuto)
        ApplyImpLineRange();
    if (!IsFrameMinimised() && !IsDeferred())
        Invalidate();
}

// Makes an empty line of the source's present size. Its points come with the next
// RefreshImportLine.
void CGraphWnd::RenewImpLine()
{
    if (!m_ImportLine.bShow || m_ImportLine.nSource != 1)
        return;
    m_pImpLine.reset();
    CViewFrame* frame = GetViewFrame();
    CGraphWnd* source = frame ? frame->FindGraphByType(200 + m_ImportLine.nParamIndex) : nullptr;
    if (source)
        CreateImpLine(source->m_Lines.Capacity());
}

void CGraphWnd::ApplyImpLineRange()
{
    // The upper limit is passed first, then the lower one.
    if (m_pImpLine && m_pView)
        m_pView->SetSecondAxisRange(m_pImpLine->nYMax, m_pImpLine->nYMin);
}

// ---- picture overlay -------------------------------------------------------------------------------

void CGraphWnd::LoadPicture()
{
    CViewFrame* frame = GetViewFrame();
    // Without a frame to name the folders, the current directory is searched.
    const QStringList folders = frame ? frame->PictureFolders() : QStringList{QDir::currentPath()};
    m_PictureImage.Load(m_Picture, folders);
    Invalidate();
}

// Fills the picture record for a file the user chose and loads it at the end, when every field is
// set.
void CGraphWnd::LoadBackgroundFile(const QString& path)
{
    // The picture spans the scheme's X extent from the left edge the record keeps; under location
    // bars its height follows its width and the Y range stays where it is.
    m_Picture.bShow = 1;
    m_Picture.nRight = m_Loc.m_nLocXMax;
    if (m_pYScale)
        m_Picture.nTop = m_pYScale->m_State.nTo;
    if (m_nGraphType == 4) {
        // Automatic ranging is switched off, so the Y range stays where it is under the picture.
        if (m_pYScale)
            m_pYScale->SetAutoRange(0);
        m_Picture.bKeepAspect = 1;
    } else {
        if (m_pYScale)
            m_Picture.nBottom = m_pYScale->m_State.nFrom;
        m_Picture.bKeepAspect = 0;
    }
    // Clears the whole field, so nothing of a longer earlier path remains behind the new one.
    std::memset(m_Picture.szPath, 0, sizeof(m_Picture.szPath));
    CopyWideToAnsi(path, m_Picture.szPath, int(sizeof(m_Picture.szPath)));
    // The kind is found by trying: a file that does not load as an enhanced metafile is taken for
    // the older format.
    m_Picture.nKind = CPictureOverlay::LoadEnhancedMetafile(path).isEmpty() ? PICTURE_WMF : PICTURE_EMF;
    LoadPicture();
}

// ---- painting ------------------------------------------------------------------------------------

void CGraphWnd::DrawContent(QPainter& painter, int printing)
{
    DrawGraph(painter, printing);
}

// Paints in layers, each over the one before: background, grid, mesh, polygon, time markers,
// picture, additional line, and then the data. The painter's state is restored on both ways out.
void CGraphWnd::DrawGraph(QPainter& painter, int printing)
{
    painter.save();
    painter.setFont(font());
    // 1. The background shape of a location layout.
    if (m_nGraphType == 9 || m_nGraphType == 10 || m_nGraphType == 11 || m_nGraphType == 14)
        DrawLocShape(painter);
    // Without the ticks of both axis strips nothing more is drawn.
    if (!m_pXScale || !m_pYScale || m_pXScale->m_pTicks.empty() || m_pYScale->m_pTicks.empty()) {
        painter.restore();
        return;
    }
    // From here on both strips exist and have ticks. DrawGrid, DrawBuffers and others use them
    // without a test, so they must not be called before this check.
    DrawGrid(painter);
    DrawLocMesh(painter);
    if (m_bPolyClosed)
        FillPolygon(painter);
    DrawTimeMarkers(painter);
    // Under type 4 the picture is not part of these common layers.
    if (m_nGraphType != 4)
        DrawPicture(painter);
    if (m_pImpLine)
        DrawAddLine(painter);
    switch (m_nGraphType) {
    case 0:
        DrawBuffers(painter);
        DrawOscLegend(painter, printing);
        break;
    case 12:
        DrawSpectra(painter);
        DrawOscLegend(painter, printing);
        break;
    case 1:
        DrawLines(painter);
        break;
    case 2:
    case 5:
        DrawBars(painter);
        // The zones go over the bars and belong to type 2 only.
        if (m_nGraphType == 2)
            DrawJbtZones(painter);
        break;
    case 6:
        DrawScatter(painter);
        break;
    case 7:
        DrawHistograms(painter);
        break;
    default:
        DrawLocation(painter, printing);
        break;
    }
    painter.restore();
}

// The lines span the visible range, whichever way round its ends are stored, and are collected
// first so that one call draws them all. Tick positions are already logical, unlike the range
// ends.
void CGraphWnd::DrawGrid(QPainter& p)
{
    const SDataRange& r = GetDataRange();
    const double x0 = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(std::min(r.nXFrom, r.nXTo)));
    const double x1 = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(std::max(r.nXFrom, r.nXTo)));
    const double y0 = m_Map.LogicalToDeviceY(m_Map.YToLogicalD(std::min(r.nYTop, r.nYBottom)));
    const double y1 = m_Map.LogicalToDeviceY(m_Map.YToLogicalD(std::max(r.nYTop, r.nYBottom)));
    p.setPen(QPen(ColorFromRef(m_crGrid), 0));
    QVector<QLineF> lines;
    if (m_bGridY)
        for (const TAGTick& t : m_pYScale->m_pTicks) {
            const double y = m_Map.LogicalToDeviceY(t.nPos);
            lines.append(QLineF(x0, y, x1, y));
        }
    if (m_bGridX)
        for (const TAGTick& t : m_pXScale->m_pTicks) {
            const double x = m_Map.LogicalToDeviceX(t.nPos);
            lines.append(QLineF(x, y0, x, y1));
        }
    p.drawLines(lines);
}

void CGraphWnd::DrawTimeMarkers(QPainter& p)
{
    CViewFrame* frame = GetViewFrame();
    if (!frame || !frame->ShowMarkers() || m_arrTimeMarkers.empty())
        return;
    const SDataRange& r = GetDataRange();
    const double y0 = m_Map.LogicalToDeviceY(ValueToLogicalY(std::min(r.nYTop, r.nYBottom)));
    const double y1 = m_Map.LogicalToDeviceY(ValueToLogicalY(std::max(r.nYTop, r.nYBottom)));
    // A pen that was not set up is replaced by a white dotted one, so the markers are still seen.
    QPen pen = frame->GDIContainer().m_penTotalDot;
    if (pen.style() == Qt::NoPen)
        pen = QPen(Qt::white, 0, Qt::DotLine);
    p.setPen(pen);
    QVector<QLineF> lines;
    for (int32_t t : m_arrTimeMarkers) {
        const double x = m_Map.LogicalToDeviceX(LogToX(t));
        lines.append(QLineF(x, y0, x, y1));
    }
    p.drawLines(lines);
}

// Places the picture by its data coordinates. When the proportion is kept, nTop is not used: a
// width of 200 and an aspect of 0.5 give a height of 100, measured in the scale of X.
void CGraphWnd::DrawPicture(QPainter& p)
{
    if (!m_PictureImage.IsLoaded())
        return;
    const double left = m_Map.XToLogicalD(m_Picture.nLeft);
    const double right = m_Map.XToLogicalD(m_Picture.nRight);
    const double bottom = ValueToLogicalY(m_Picture.nBottom);
    // With the proportion kept the height follows the width (a length, in the X axis' scale).
    const double top = m_Picture.bKeepAspect
                           ? bottom + (double(m_Picture.nRight) - m_Picture.nLeft) * m_PictureImage.Aspect() *
                                          m_Map.ScaleX()
                           : ValueToLogicalY(m_Picture.nTop);
    const QPointF a = m_Map.LogicalToDevice(QPointF(left, top));
    const QPointF b = m_Map.LogicalToDevice(QPointF(right, bottom));
    m_PictureImage.Draw(p, QRectF(a, b));
}

// Draws the imported series against its own second axis, stretched to the height of the plot, and
// writes its last value in the label column.
void CGraphWnd::DrawAddLine(QPainter& p)
{
    if (!m_pImpLine || m_pImpLine->nCount < 2 || !m_pXScale)
        return;
    const CImpLine& line = *m_pImpLine;
    const SDataRange& r = GetDataRange();
    const double a = m_pXScale->m_dTimeFactor != 0 ? m_pXScale->m_dTimeFactor : 1.0;
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    // The points keep their own X units, so the visible range is multiplied back by the time
    // factor before the part is cut out.
    const int xs = RoundToInt(xMin * a), xe = RoundToInt(xMax * a);
    double y2Min = line.nYMin, y2Max = line.nYMax;
    if (m_pY2Scale) {
        y2Min = m_pY2Scale->m_State.nFrom;
        y2Max = m_pY2Scale->m_State.nTo;
    }
    // A range without height counts as 1 to avoid dividing by zero.
    const double span2 = y2Max != y2Min ? y2Max - y2Min : 1.0;
    const std::vector<TAGImpPoint> part = line.VisiblePart(xs, xe);
    std::vector<QPointF> logical;
    logical.reserve(part.size());
    for (const TAGImpPoint& pt : part) {
        const double lx = (pt.x / a - m_Map.OrgX()) * m_Map.ScaleX();
        // Maps the second axis linearly onto the main one: with 0 to 50 on the second and 0 to 200
        // on the main axis, a value of 25 is drawn at 100.
        const double v = (pt.y - y2Min) * (double(yMax) - yMin) / span2 + yMin;
        logical.emplace_back(lx, (v - m_Map.OrgY()) * m_Map.ScaleY());
    }
    const double pixelsPerUnit =
        0.5 * (std::abs(m_Map.LogicalToDeviceX(1) - m_Map.LogicalToDeviceX(0)) +
               std::abs(m_Map.LogicalToDeviceY(1) - m_Map.LogicalToDeviceY(0)));
    p.save();
    // Four logical units per step of thickness, turned into pixels so that prints and the screen
    // look alike, and at least one pixel.
    QPen pen(ColorFromRef(m_ImportLine.crColor), std::max(1.0, 4.0 * std::max(line.nThickness, 1) * pixelsPerUnit));
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    DrawPolyline(p, logical);
    // The last value in the label column.
    const TAGImpPoint last = line.pPoints[line.nCount - 1];
    // Without a second strip the factor follows from the decimals, as it does when the axis is
    // made.
    const double factor = m_pY2Scale ? m_pY2Scale->m_dLabelFactor : std::pow(10.0, -m_ImportLine.dDecimals);
    const int decimals = m_pY2Scale ? m_pY2Scale->m_nDecimals : 0;
    const QString text = QString::asprintf(DecimalFormat(decimals).constData(), last.y * factor);
    const int right = m_Map.XToLogicalD(xMax) - kCorner;
    const int top = int(ValueToLogicalY(yMax)) - kCorner;
    QRect rect = TextRect(p, text, right, top);
    // Moves the text down by one text height for each slot in the label column.
    rect.translate(0, rect.height() * m_nNameSlot);
    m_szText = rect.size();
    p.setPen(ColorFromRef(m_ImportLine.crColor));
    p.drawText(rect, Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip, text);
    // Kept with the line, so the text can be used without formatting it again.
    m_pImpLine->szText = text;
    p.restore();
}

void CGraphWnd::DrawBars(QPainter& p)
{
    const unsigned n = m_Bars.Count();
    if (n == 0)
        return;
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    // Few bars are made thinner, in whole steps: one bar gives 0.25 / 8, four give 0.25 / 2, and
    // from eight on the divisor is 1.
    const double narrow = 0.25 / double(7 / n + 1);
    const double wide = 0.5 / double(7 / n + 1);
    auto barRect = [&](const TAGGraphBar& bar, double half, double bottom, double top) {
        // Bars sit in the middle of their unit: a bar at 1 with a half width of 0.25 runs from
        // 1.25 to 1.75.
        const double left = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(bar.nFrom + 0.5 - half));
        const double right = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(bar.nTo + 0.5 + half));
        const double b = m_Map.LogicalToDeviceY(ValueToLogicalY(bottom));
        const double t = m_Map.LogicalToDeviceY(ValueToLogicalY(top));
        return QRectF(QPointF(left, t), QPointF(right, b)).normalized();
    };
    p.setPen(Qt::NoPen);
    for (unsigned i = 0; i < n; ++i) {
        const TAGGraphBar& bar = m_Bars[i];
        if (bar.nTo < xMin || bar.nFrom > xMax || !bar.bShown || bar.nValue < yMin)
            continue;
        const QBrush brush = ChannelBrush(int(i));
        if (m_nGraphType == 2) {
            // A bar that stands at its base value has nothing to show.
            if (bar.nValue == bar.nBase)
                continue;
            double top = std::min<double>(bar.nValue, yMax);
            // A tiny count stays visible: at least a two-hundredth of the range.
            if (yMin == 0 && bar.nValue != 0 && bar.nValue < yMax / 200)
                top = yMax / 200.0;
            p.fillRect(barRect(bar, narrow, yMin, top), brush);
            continue;
        }
        // Noise levels: the level of one ADC unit and the detection threshold behind the bar.
        auto capped = [yMax](double level) { return std::trunc(level) >= yMax ? double(yMax) : level; };
        // Drawn from back to front: the wide unit level, then the threshold, then the value.
        // Another order would hide the narrower bars.
        p.fillRect(barRect(bar, wide, 0, capped(UnitLevelDb(i))), ColorFromRef(kNoiseBrush1));
        p.fillRect(barRect(bar, narrow, 0, capped(ThresholdDb(i))), ColorFromRef(kNoiseBrush2));
        p.fillRect(barRect(bar, narrow, yMin, std::min<double>(bar.nValue, yMax)), brush);
    }
}

void CGraphWnd::DrawBuffers(QPainter& p)
{
    CViewFrame* frame = GetViewFrame();
    CKernel* kernel = GetViewKernel();
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    // The caller has made sure that there are ticks, so front() is valid.
    const double firstTickX = m_pXScale->m_pTicks.front().nPos;
    const double xEnd = m_Map.XToLogicalD(xMax);
    for (unsigned i = 0; i < m_Buffers.Count(); ++i) {
        const TAGOscBuffer& b = m_Buffers[i];
        if (b.pSamples.empty() || !b.nSamples || !b.bShown)
            continue;
        const QPen* oscPen = frame ? frame->GDIContainer().GetChannelOscPen(UINT(b.nChannel)) : nullptr;
        const QPen pen = oscPen ? *oscPen : ChannelPen(b.nChannel);
        p.setPen(pen);
        QVector<QLineF> levels;
        auto level = [&](double v) {
            const double y = m_Map.LogicalToDeviceY(ValueToLogicalY(v));
            levels.append(QLineF(m_Map.LogicalToDeviceX(firstTickX), y, m_Map.LogicalToDeviceX(xEnd), y));
        };
        if (m_pYScale->m_State.bShowThreshold) {
            // The threshold is compared with samples of either sign, so it is drawn at both
            // levels, each only if it lies in the range. 0 means there is none to draw.
            const int thr = ThresholdInUnit(b.nThreshold, b.nChannel);
            if (thr != 0) {
                if (thr >= yMin && thr <= yMax)
                    level(thr);
                if (-thr >= yMin && -thr <= yMax)
                    level(-thr);
            }
        }
        // The level being dragged is in display units already and is not converted.
        if (b.nDragThreshold > 0 && b.nDragThreshold >= yMin && b.nDragThreshold <= yMax)
            level(b.nDragThreshold);
        p.drawLines(levels);
        // The status text follows the drag only while the pointer is over the view.
        if (m_dDragThreshold != 0 && frame && m_pView &&
            m_pView->rect().contains(m_pView->mapFromGlobal(QCursor::pos()))) {
            frame->SetStatusText(3, zk::FormatString<viewstr::IDS_THRESHOLD_DB>(m_dDragThreshold));
        }
        // The waveform as a staircase, repeated positions dropped.
        const int per = std::max(b.nXPerSample, 1);
        // Only the samples in view are walked: with 4 units per sample and a range of 100 to 200,
        // these are numbers 25 to 50. end is one past the last and never exceeds the sample count.
        const unsigned start = unsigned(std::max(xMin < 1 ? 0 : xMin, 0) / per);
        const unsigned end = std::min<unsigned>(b.nSamples, unsigned(std::max(xMax, 0) / per) + 1);
        std::vector<QPointF> pts;
        if (start < end && start < b.pSamples.size()) {
            pts.reserve(size_t(end - start) * 2);
            const TAGOscSample& s0 = b.pSamples[start];
            QPointF prev(m_Map.XToLogicalD(s0.x), ClampY(SampleAmplitude(s0.y, b.nChannel)));
            pts.push_back(prev);
            for (unsigned k = start + 1; k < end && k < b.pSamples.size(); ++k) {
                const TAGOscSample& s = b.pSamples[k];
                if (s.x <= 0)
                    continue;
                const double x = m_Map.XToLogicalD(s.x);
                const double y = ClampY(SampleAmplitude(s.y, b.nChannel));
                // First across at the old level, then up or down at the new x. Points that do not
                // move are left out, which thins a dense waveform a great deal.
                if (x != prev.x())
                    pts.emplace_back(x, prev.y());
                if (y != prev.y())
                    pts.emplace_back(x, y);
                prev = QPointF(x, y);
            }
            // Repeats the last position, so even a single sample gives the two points that
            // DrawPolyline needs.
            pts.push_back(prev);
        }
        DrawPolyline(p, pts);
        if (m_pYScale->m_State.wMarker) {
            const QPen* dot = frame ? frame->GDIContainer().GetChannelOscDotPen(UINT(b.nChannel)) : nullptr;
            p.setPen(dot ? *dot : QPen(pen.color(), 0, Qt::DotLine));
            const double x = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(b.nMarkerX));
            p.drawLine(QPointF(x, m_Map.LogicalToDeviceY(m_pYScale->m_pTicks.front().nPos)),
                       QPointF(x, m_Map.LogicalToDeviceY(ValueToLogicalY(yMax))));
        }
    }
    (void)kernel;
}

// Each sample in view becomes one vertical line from the bottom of the range. Heights are clamped
// to the range, and unlike oscillogram samples they are not converted to another unit.
void CGraphWnd::DrawSpectra(QPainter& p)
{
    CViewFrame* frame = GetViewFrame();
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom);
    const double base = m_Map.LogicalToDeviceY(ValueToLogicalY(yMin));
    for (unsigned i = 0; i < m_Buffers.Count(); ++i) {
        const TAGOscBuffer& b = m_Buffers[i];
        if (b.pSamples.empty() || !b.nSamples || !b.bShown)
            continue;
        const QPen* oscPen = frame ? frame->GDIContainer().GetChannelOscPen(UINT(b.nChannel)) : nullptr;
        p.setPen(oscPen ? *oscPen : ChannelPen(b.nChannel));
        const int per = std::max(b.nXPerSample, 1);
        const unsigned start = unsigned(std::max(xMin, 0) / per);
        // The same choice of visible samples as in DrawBuffers, with the last one included.
        const unsigned end = std::min<unsigned>(b.nSamples, unsigned(std::max(xMax, 0) / per) + 1);
        QVector<QLineF> lines;
        lines.reserve(int(end > start ? end - start : 0));
        for (unsigned k = start; k < end && k < b.pSamples.size(); ++k) {
            const TAGOscSample& s = b.pSamples[k];
            const double x = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(s.x));
            lines.append(QLineF(x, base, x, m_Map.LogicalToDeviceY(ClampY(s.y))));
        }
        p.drawLines(lines);
    }
}

// Gives the legend its names, colours and fonts through callbacks, so the legend itself needs
// neither kernel nor frame. Nothing is drawn when the kernel has switched the RMS values off.
void CGraphWnd::DrawOscLegend(QPainter& p, int printing)
{
    CKernel* kernel = GetViewKernel();
    if (kernel && kernel->H_IsRMSOff())
        return;
    CViewFrame* frame = GetViewFrame();
    COscLegend::SEnv env;
    env.name = [kernel](int channel) {
        return kernel ? kernel->H_GetChanString(UINT(channel), 0, 1, -1) : QString::number(channel);
    };
    env.colour = [frame, kernel](int channel) -> uint32_t {
        // The brush colour is used first, so the legend matches what the frame draws with; the
        // kernel's colour stands in for channels without a brush.
        if (frame && UINT(channel) < frame->GDIContainer().m_nChannels)
            return RefFromColor(frame->GDIContainer().GetChannelBrush(UINT(channel)).color());
        return kernel ? kernel->H_GetChannelColor(UINT(channel)) : 0;
    };
    if (frame) {
        env.screenFont = &frame->GDIContainer().m_fontUser[0];
        env.printFont = &frame->GDIContainer().m_fontUser[3];
    }
    if (printing) {
        // On paper the legend is placed in logical units and needs the mapping to reach the page.
        m_Legend.Draw(p, rect(), 1, env, [this](QPointF l) { return m_Map.LogicalToDevice(l); });
    } else {
        // On screen the legend is laid out in pixels of the client area.
        m_Legend.Draw(p, QRect(QPoint(0, 0), size()), 0, env, {});
    }
}

void CGraphWnd::DrawLocalDynamicClasses(QPainter& p)
{
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    const double factor = LabelFactorY();
    const double x0 = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(xMin));
    const double x1 = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(xMax));
    // The levels n = 1 and n = 6 of the criterion, in display units.
    auto levelY = [&](double n) { return m_Map.LogicalToDeviceY(ValueToLogicalY(n / factor)); };
    p.setPen(QPen(Qt::black, 0));
    if (yMin <= 1 && yMax > 0)
        p.drawLine(QPointF(x0, levelY(1)), QPointF(x1, levelY(1)));
    if (yMin <= 6 && yMax > 5)
        p.drawLine(QPointF(x0, levelY(6)), QPointF(x1, levelY(6)));
    const double lo = yMin * factor, hi = yMax * factor;
    const QFontMetrics fm = p.fontMetrics();
    const int width = fm.horizontalAdvance(QStringLiteral("I class"));
    const double right = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(xMax) - kCorner);
    auto label = [&](const char* text, double at) {
        // A text whose place falls outside the visible range is left out.
        if (at < lo || at > hi)
            return;
        const double y = levelY(at);
        p.drawText(QRectF(right - width, y - fm.height() / 2.0, width, fm.height()),
                   Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip, QString::fromLatin1(text));
    };
    // Each class name stands in the middle of the visible part of its band. With 0 to 10 in view
    // they are at 0.5, 1, 3.5 and 8. With 0 to 4, class III moves to 2.5 and class IV, at 5, is
    // dropped.
    label("I class", (lo + std::min(1.0, hi)) / 2);
    label("II class", 1);
    label("III class", (std::max(lo, 1.0) + std::min(hi, 6.0)) / 2);
    label("IV class", (std::max(lo, 6.0) + hi) / 2);
}

// Writes the latest value of a line in the column at the top right, one slot below the other.
// Lines without a text return early and take no slot, so the column has no gaps.
void CGraphWnd::DrawLineLabel(QPainter& p, unsigned line, int anchorRight, int anchorTop)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    const TAGGraphLine& l = m_Lines[line];
    const double factor = LabelFactorY();
    const int decimals = m_pYScale ? m_pYScale->m_nDecimals : 0;
    // A line without values shows 0.
    const double value = l.nCount ? l.pValues[l.nCount - 1] * factor : 0.0;
    const QString plain = QString::asprintf(DecimalFormat(decimals).constData(), value);
    const QFontMetrics fm = p.fontMetrics();
    const QPointF corner = m_Map.LogicalToDevice(QPointF(anchorRight, anchorTop));
    const double top = corner.y() + fm.height() * m_nNameSlot;
    if (m_nVariant == 3) {
        if (!kernel->H_IsShowedServText(line))
            return;
        const char* fmt = (line / 12) % 2 ? "%02dT%02d " : "%02dE%02d ";
        const QString name = QString::asprintf(fmt, int(kernel->H_GetServName(line)), int(line % 12 + 1));
        // The value is measured with zeros to eight characters, so 3.5 with two decimals takes the
        // room of 00003.50. The box keeps its width while the number changes.
        const QByteArray padded = "%0" + QByteArray::number(8) + "." + QByteArray::number(decimals) + "f";
        const QString sized = name + QString::asprintf(padded.constData(), value);
        const int w = fm.horizontalAdvance(sized);
        const QRectF box(corner.x() - w, top, w, fm.height());
        // Clears what the text stands on, since grid and lines are already drawn there.
        p.fillRect(box, ColorFromRef(m_crBack));
        p.setPen(ColorFromRef(kernel->H_GetServColor(line)));
        p.drawText(box, Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, name);
        p.drawText(box, Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip, plain);
    } else {
        if (l.nParamInput == -1 || !l.bShowValue || !kernel->IsEnableParamChan(line, UINT(l.nParamInput)))
            return;
        const int w = fm.horizontalAdvance(plain);
        const QRectF box(corner.x() - w, top, w, fm.height());
        p.fillRect(box, ColorFromRef(m_crBack));
        p.setPen(ColorFromRef(kernel->H_GetChannelColor(line)));
        p.drawText(box, Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip, plain);
    }
    // Lines are visited backwards in point mode, so the slots count down there; the first line is
    // on top either way.
    m_nNameSlot += m_bPoints ? -1 : 1;
}

// Draws the lines as staircases, or as markers in two passes: the first finds out which values
// need a marker, the second fills them line by line.
void CGraphWnd::DrawLines(QPainter& p)
{
    const unsigned n = m_Lines.Count();
    if (n == 0)
        return;
    if (m_pPixelMask)
        std::memset(m_pPixelMask.get(), 0, kPixelMaskBytes);
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    const int anchorRight = m_Map.XToLogicalD(xMax) - kCorner;
    const int anchorTop = int(ValueToLogicalY(yMax)) - kCorner;
    if (m_nVariant == 2)
        DrawLocalDynamicClasses(p);
    CKernel* kernel = GetViewKernel();
    m_nNameSlot = 0;
    // Counts the labels beforehand, because point mode fills the column from below: three labels
    // start at slot 2 and end at 0. The test has to match that of DrawLineLabel.
    if (m_bPoints && kernel) {
        int labelled = 0;
        for (unsigned i = 0; i < n; ++i) {
            const TAGGraphLine& l = m_Lines[i];
            if (m_nVariant != 0)
                labelled += kernel->H_IsShowedServText(i) != 0;
            else
                labelled += l.nParamInput != -1 && kernel->IsEnableParamChan(i, UINT(l.nParamInput)) &&
                            l.bShowValue && l.bShown;
        }
        m_nNameSlot = labelled - 1;
    }
    const int64_t step = std::max(m_nXStep, 1);
    // Value m fills the step from m * step to (m + 1) * step. With a step of 10 and a range from
    // 50, q is 5 and the loop starts at value 4, whose level ends exactly at 50.
    const int64_t q = xMin / step;
    const uint32_t m0 = q >= 1 ? uint32_t(q - 1) : 0;
    const int64_t lastM = xMax / step;
    for (unsigned k = 0; k < n; ++k) {
        // In point mode the last line goes first and so takes the positions that several lines
        // share. The fill below ends with the last line, which is then on top as well.
        const unsigned i = m_bPoints ? n - 1 - k : k;
        TAGGraphLine& l = m_Lines[i];
        // Marks from an earlier painting would otherwise show up again for values no longer in
        // view.
        if (m_bPoints)
            std::fill(l.pDrawn.begin(), l.pDrawn.end(), 0);
        if (l.pValues.empty() || !l.nCount || !l.bShown)
            continue;
        if (!m_bPoints) {
            std::vector<QPointF> pts;
            QPointF prev = q >= 1 ? QPointF(m_Map.XToLogicalD(double(q * step)), ClampY(l.pValues[m0]))
                                  : QPointF(m_Map.XToLogicalD(0), ClampY(0));
            pts.push_back(prev);
            for (int64_t m = m0; m < int64_t(l.nCount) && m <= lastM; ++m) {
                const double y = ClampY(l.pValues[size_t(m)]);
                const double x = m_Map.XToLogicalD(double((m + 1) * step));
                // The jump comes before the level, so each value gives at most two points and
                // equal neighbours only lengthen the line.
                if (y != prev.y())
                    pts.emplace_back(prev.x(), y);
                if (x != prev.x())
                    pts.emplace_back(x, y);
                prev = QPointF(x, y);
            }
            p.setPen(LinePen(i));
            DrawPolyline(p, pts);
        } else {
            QPoint prev(INT_MIN, INT_MIN);
            for (int64_t m = m0; m < int64_t(l.nCount) && m <= lastM; ++m) {
                const int32_t v = l.pValues[size_t(m)];
                // Zero values are not marked, nor are values outside the range.
                if (v == 0 || v < yMin || v > yMax)
                    continue;
                const QPoint pt(m_Map.XToLogicalD(double(m * step)), int(ValueToLogicalY(v)));
                // Comparing with the position before saves a look into the mask for runs of equal
                // positions.
                if (pt != prev && MarkPosition(pt.x(), pt.y()))
                    l.pDrawn[size_t(m)] = 1;
                prev = pt;
            }
        }
        DrawLineLabel(p, i, anchorRight, anchorTop);
    }
    if (!m_bPoints)
        return;
    std::vector<int32_t> marks;
    // A pass of its own, so each line is filled with one call and one brush.
    for (unsigned i = 0; i < n; ++i) {
        const TAGGraphLine& l = m_Lines[i];
        if (l.pValues.empty() || !l.nCount || !l.bShown)
            continue;
        marks.clear();
        for (uint32_t m = 0; m < l.nCount && m < l.pDrawn.size(); ++m)
            if (l.pDrawn[m]) {
                marks.push_back(m_Map.XToLogicalD(double(m * step)));
                marks.push_back(int32_t(ValueToLogicalY(l.pValues[m])));
            }
        FillMarkers(p, marks, LineBrush(i));
    }
}

// With erase set, the text's box is painted over first. This is needed when drawing on a kept
// picture that still shows the old count, but not in a full painting.
void CGraphWnd::DrawCountText(QPainter& p, const QString& text, bool erase)
{
    if (text.isEmpty())
        return;
    const SDataRange& r = GetDataRange();
    const int right = m_Map.XToLogicalD(std::max(r.nXFrom, r.nXTo)) - kCorner;
    const int top = int(ValueToLogicalY(std::max(r.nYTop, r.nYBottom))) - kCorner;
    const QRect box = TextRect(p, text, right, top);
    if (erase)
        p.fillRect(box, ColorFromRef(m_crBack));
    p.setPen(ColorFromRef(m_crText));
    p.drawText(box, Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void CGraphWnd::DrawScatter(QPainter& p)
{
    const unsigned n = m_Rows.Count();
    // A full painting starts with all positions free.
    if (m_pPixelMask)
        std::memset(m_pPixelMask.get(), 0, kPixelMaskBytes);
    const SDataRange& rg = GetDataRange();
    const int xMin = std::min(rg.nXFrom, rg.nXTo), xMax = std::max(rg.nXFrom, rg.nXTo);
    const int yMin = std::min(rg.nYTop, rg.nYBottom), yMax = std::max(rg.nYTop, rg.nYBottom);
    const bool logX = m_pXScale->m_State.bLog, logY = m_pYScale->m_State.bLog;
    // The linear conversion inline: logical = (v - origin) * scale, halves away from zero.
    const double ox = m_Map.OrgX(), oy = m_Map.OrgY(), sx = m_Map.ScaleX(), sy = m_Map.ScaleY();
    auto round = [](double v) { return v >= 0 ? int(v + 0.5) : -int(-v + 0.5); };
    std::vector<std::vector<int32_t>> marks(m_bPoints ? n : 0);
    for (unsigned k = 0; k < n; ++k) {
        // Markers take the rows backwards, so the last row gets the shared positions; lines go
        // forwards.
        const unsigned i = m_bPoints ? n - 1 - k : k;
        TAGGraphRow& r = m_Rows[i];
        const uint32_t count = std::min<uint32_t>(r.nCount, uint32_t(r.pPoints.size()));
        if (m_bPoints && !r.pPointFlags.empty())
            std::fill(r.pPointFlags.begin(), r.pPointFlags.end(), 0);
        // Rows with nothing to show also count as drawn, so DrawNewPoints does not take up their
        // old points later.
        if (r.pPoints.empty() || !count || !(r.bShown || r.bAlwaysShown) || r.nMark >= count) {
            r.nDrawn = r.nCount;
            continue;
        }
        const TAGDPOINT* pts = r.pPoints.data();
        if (!m_bPoints) {
            std::vector<QPointF> line;
            line.reserve(count - r.nMark + 1);
            const TAGDPOINT& f = pts[r.nMark];
            // The line rises from Y value 0 under the first visible point, as for a first point
            // drawn on its own.
            line.emplace_back(LogToX(f.x), LogToY(0));
            QPointF lastAdded = line.back();
            const TAGDPOINT* prev = nullptr;
            for (uint32_t m = r.nMark; m < count; ++m) {
                const TAGDPOINT& pt = pts[m];
                const QPointF l(LogToX(pt.x), LogToY(pt.y));
                const bool force = pt.x < xMin || (prev && prev->x > xMax) ||
                                   (prev && prev->y < yMin && pt.y < yMin) || (prev && prev->y > yMax && pt.y > yMax);
                // Points on the same spot as the last are dropped, except where the conditions
                // above find them outside the range.
                if (force || l != lastAdded) {
                    line.push_back(l);
                    lastAdded = l;
                }
                prev = &pt;
            }
            p.setPen(m_nVariant ? TotalPen() : ChannelPen(int(i)));
            DrawPolyline(p, line);
        } else {
            std::vector<int32_t>& out = marks[i];
            out.reserve(size_t(count - r.nMark) * 2);
            const bool flags = r.pPointFlags.size() >= count;
            int px = INT_MIN, py = INT_MIN;
            for (uint32_t m = r.nMark; m < count; ++m) {
                const double x = pts[m].x, y = pts[m].y;
                // The range is tested on rounded values, as in DrawNewPoints, so a point near the
                // edge is treated alike in both.
                const int rx = round(x), ry = round(y);
                if (rx < xMin || rx > xMax || ry < yMin || ry > yMax)
                    continue;
                // Only logarithmic axes pay for a call per point; linear ones are worked out on
                // the spot.
                const int lx = logX ? LogToX(x) : round((x - ox) * sx);
                const int ly = logY ? LogToY(y) : round((y - oy) * sy);
                if (lx == px && ly == py)
                    continue;
                px = lx;
                py = ly;
                // One marker per logical position: the rest would fill the same pixels.
                if (!MarkPosition(lx, ly))
                    continue;
                // Notes which points really have a marker, so hidden duplicates can be told apart.
                // Rows with growable arrays have no flags and skip this.
                if (flags)
                    r.pPointFlags[m] = 1;
                out.push_back(lx);
                out.push_back(ly);
            }
        }
        r.nDrawn = r.nCount;
    }
    // Filled only after every row has claimed its positions, going forwards so that the last row
    // ends on top.
    if (m_bPoints)
        for (unsigned i = 0; i < n; ++i)
            if (!marks[i].empty())
                FillMarkers(p, marks[i], m_nVariant ? TotalBrush() : ChannelBrush(int(i)));
    HighlightXYPoints(p);
    // The highlighted item and the picked hits join here with the read-out.
    DrawCountText(p, CGraphRows::CountText(m_Rows.m_nPointsTotal, m_Rows.m_nPointsNew), false);
}

// Draws each row of bins as one outline. The steps differ with the variant: a plain histogram
// falls to 0 in a gap between bins, while a cumulative one holds the level of the next bin.
void CGraphWnd::DrawHistograms(QPainter& p)
{
    const SDataRange& rg = GetDataRange();
    const int xMin = std::min(rg.nXFrom, rg.nXTo), xMax = std::max(rg.nXFrom, rg.nXTo);
    const bool normalise = m_pYScale->m_State.wNormalise != 0;
    // The row capacity serves as the width of a bin here, so it must be the value the bins were
    // made with.
    const double width = m_Rows.Capacity();
    for (unsigned i = 0; i < m_Rows.Count(); ++i) {
        const TAGGraphRow& r = m_Rows[i];
        const uint32_t count = std::min<uint32_t>(r.nCount, uint32_t(r.pPoints.size()));
        if (r.pPoints.empty() || !count || !(r.bShown || r.bAlwaysShown))
            continue;
        p.setPen(r.bAlwaysShown ? TotalPen() : ChannelPen(int(i)));
        const TAGDPOINT* bins = r.pPoints.data();
        auto level = [&](double c) {
            // Counts are brought to a peak of 1000 when normalised: with a largest count of 4 the
            // scale is 250, and a count of 2 is drawn at 500.
            double v = RoundToInt(c);
            if (normalise)
                v = RoundToInt(v * r.dPeakScale);
            return double(ClampY(v));
        };
        auto X = [&](double x) { return double(LogToX(x)); };
        std::vector<QPointF> pts;
        uint32_t h = 0;
        // The view starts inside the histogram: h becomes the first bin at or right of its left
        // edge. It is at least 1, so there is always a bin before it, and at most the last bin.
        if (xMin > 0 && bins[0].x < xMin) {
            h = 1;
            while (h < count && bins[h].x < xMin)
                ++h;
            if (h >= count)
                h = count - 1;
            const TAGDPOINT& before = bins[h - 1];
            QPointF first;
            // If the bin before touches this one, the outline comes in at its level. Across a gap
            // it comes in at 0, or for a cumulative histogram at the level of the next bin.
            if (bins[h].x - before.x <= width)
                first = QPointF(X(before.x), level(before.y));
            else if (m_nVariant == 0)
                first = QPointF(X(before.x), level(0));
            else
                first = QPointF(X(xMin), level(bins[h].y));
            pts.push_back(first);
            pts.emplace_back(X(bins[h].x), first.y());
        } else if (xMin > 0) {
            pts.emplace_back(X(bins[0].x), level(0));
            pts.emplace_back(X(bins[0].x), level(0));
        } else {
            pts.emplace_back(X(0), level(0));
            // A cumulative outline starts at its first level, since all values lie at or above the
            // first bin.
            pts.emplace_back(X(bins[0].x), m_nVariant ? level(bins[0].y) : level(0));
        }
        for (uint32_t k = h; k < count; ++k) {
            const double start = bins[k].x, end = start + width;
            const double c = level(bins[k].y);
            pts.emplace_back(X(start), c);
            pts.emplace_back(X(end), c);
            if (k + 1 == count) {
                pts.emplace_back(X(end), level(0));
            } else if (bins[k + 1].x - start > width) {
                // With a width of 10 and bins at 20 and 50, the outline leaves the first bin at 30
                // and runs to 50 at this level.
                const double l = m_nVariant ? level(bins[k + 1].y) : level(0);
                pts.emplace_back(X(end), l);
                pts.emplace_back(X(bins[k + 1].x), l);
            }
            // Tested after drawing, so one bin beyond the right edge is included and the outline
            // does not stop short of it.
            if (start > xMax)
                break;
        }
        DrawPolyline(p, pts);
    }
}

// ---- texts and labels ------------------------------------------------------------------------------

int CGraphWnd::DrawInfoTexts(QPainter* p, int top)
{
    // Without a painter there is nothing to draw, and 0 is returned in place of top.
    if (!p)
        return 0;
    const SDataRange& r = GetDataRange();
    const int right = m_Map.XToLogicalD(std::max(r.nXFrom, r.nXTo)) - kCorner;
    const QPointF corner = m_Map.LogicalToDevice(QPointF(right, top));
    double y = corner.y();
    const QFontMetrics fm = p->fontMetrics();
    p->save();
    p->setPen(ColorFromRef(m_crText));
    for (const QString& t : m_arrInfo) {
        if (t.isEmpty())
            continue;
        const int w = fm.horizontalAdvance(t);
        p->drawText(QRectF(corner.x() - w, y, w, fm.height()), Qt::AlignRight | Qt::TextSingleLine, t);
        // Each text moves the next one down by its height and five pixels; empty slots take no
        // room.
        y += fm.height() + 5;
    }
    p->restore();
    return top;
}

// Places a text of one or more lines at a data position and returns the device area it covers.
// Alignment bit 1 centres the box on x, and bit 8 puts its lower edge at y instead of the upper
// one.
QRect CGraphWnd::DrawLabel(QPainter& p, const QString& text, uint32_t colour, double x, double y, int frame,
                           int alignment)
{
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QFontMetrics fm = p.fontMetrics();
    int widest = 0;
    for (const QString& l : lines)
        widest = std::max(widest, fm.horizontalAdvance(l));
    // The first line gets a fifth more height: with a font height of 10, three lines take 12 + 20
    // = 32 pixels. Empty lines were dropped in the split and do not count.
    const int height = lines.isEmpty() ? 0 : RoundToInt(fm.height() * 1.2) + fm.height() * int(lines.size() - 1);
    const int width = widest + 2 * fm.horizontalAdvance(QLatin1Char(' '));
    const QPointF at = m_Map.LogicalToDevice(QPointF(LogToX(x), LogToY(y)));
    QRectF box(at.x(), at.y(), width, height);
    if (alignment & 8)
        box.moveBottom(at.y());
    if (alignment & 1)
        box.translate(-(widest / 2.0 + 1), 0);
    p.save();
    // Drawn before the text colour is set, so the frame keeps the pen the caller chose.
    if (frame)
        p.drawRect(box);
    p.setPen(ColorFromRef(colour));
    Qt::Alignment align = (alignment & 1) ? Qt::AlignHCenter : Qt::AlignLeft;
    align |= (alignment & 8) ? Qt::AlignBottom : Qt::AlignTop;
    p.drawText(box, int(align) | Qt::TextDontClip, lines.join(QLatin1Char('\n')));
    p.restore();
    // One pixel more to the right and below, because the outline of a rectangle extends past its
    // size.
    return box.adjusted(0, 0, 1, 1).toAlignedRect();
}

// Printing uses the normal drawing with another mapping. The mapping is a member, so ApplyMapping
// has to put the window's own back afterwards; otherwise the screen would go on with the scale of
// the page.
void CGraphWnd::PrintGraph(QPainter* dc, const QRect& target, int)
{
    if (!dc || !ApplyPrintMapping(GetDataRange(), target, 1))
        return;
    DrawGraph(*dc, 1);
    ApplyMapping();
}
