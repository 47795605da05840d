// The plot area's mouse: the cursor read-out in the frame's status bar, the highlight of the
// item under the cursor with the hits it carries, the time-marker tip, and on an oscillogram the
// drag of a channel's threshold line (which sets the threshold in the hardware) and of its arrival
// marker; the equal scales of a location layout on a size change.
#include "GraphWnd.h"

#include "2DView.h"
#include "ColorRef.h"
#include "CursorReadout.h"
#include "GDIContainer.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"
#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>

// Mouse moves drive most of the work here: each one refreshes the status panes, then turns the
// cursor position into a small box in axis units and tests it against thresholds, markers and
// highlightable items. Hovering leaves an index in m_nHotBuffer or m_nHotItem, a press turns that
// index into a drag, further moves shift the value, and the release ends the drag. FindHighlight
// keeps the item found in m_rcReadout and its hits in m_arrRegion and m_arrRegionPix, with
// m_nRegionPoints as the valid count. DrawOverlay paints from that stored state, so the handlers
// change state and ask for a repaint instead of drawing.
const double CGraphWnd::kHitNone = double(std::bit_cast<float>(uint32_t(0xC46535FF)));

// Copies what CCursorReadout needs out of a scale strip, so the read-out works on plain values. A
// null strip yields a default SReadoutAxis.
SReadoutAxis CGraphWnd::ReadoutAxis(const CScaleWnd* s, bool xAxis) const
{
    SReadoutAxis a;
    if (!s)
        return a;
    a.nFrom = s->m_State.nFrom;
    a.nTo = s->m_State.nTo;
    a.nUnits = s->m_State.nUnits;
    a.bLog = s->m_State.bLog;
    a.nDecimals = s->m_nDecimals;
    a.dLabelFactor = s->m_dLabelFactor;
    a.dTimeFactor = s->m_dTimeFactor;
    a.dLogA = s->m_dLogA;
    a.dLogB = s->m_dLogB;
    a.bChannelLabels = s->m_bChannelLabels;
    // Both strips carry the view's length flags; they are read on the X strip.
    const CScaleWnd* x = m_pXScale ? m_pXScale : s;
    // The length flag for either direction comes from the X strip; s itself stands in when there
    // is no X strip.
    a.bLengths = xAxis ? x->m_bXLengths : x->m_bYLengths;
    a.bTimeView = xAxis ? s->IsTimeView() : 0;
    return a;
}

// Gate shared by OnMouseMove and DrawOverlay: true only for graph types with selectable items, and
// only while there is at least one row, point or bar to select.
bool CGraphWnd::HighlightsItems() const
{
    switch (m_nGraphType) {
    case 6:
        return m_Rows.Count() != 0;
    case 3:
    case 9:
    case 10:
    case 11:
    case 14:
        return m_Loc.m_nLocPoints != 0;
    case 4:
        return m_Loc.m_nBars != 0;
    default:
        return false;
    }
}

// Turns a level in the displayed amplitude unit back into ADC counts, the form in which nThreshold
// is stored. Without a kernel, or in unit 0, the value passes through unchanged.
int CGraphWnd::UnitToAdc(int value, int channel) const
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || m_nAmpUnit == 0)
        return value;
    if (m_nAmpUnit == 1) {
        // Inverse of the multiplication in HoverThreshold: with k = 0.5, a level of 100 becomes
        // 200 counts. A factor of 0 returns the value as it is, which avoids a division by zero.
        const float k = kernel->H_Get_K_mkV_sdo(UINT(channel));
        return k != 0 ? RoundToInt(float(value) / k) : value;
    }
    return int(kernel->H_Calc_Amp_ADC(float(value), UINT(channel)));
}

// ---- read-out -------------------------------------------------------------------------------------

void CGraphWnd::ShowReadout(QPoint pt)
{
    // The panes need the frame and both strips; without them the status bar keeps its old text.
    // The kernel may be null, and then channel names come out empty.
    CViewFrame* frame = GetViewFrame();
    if (!frame || !m_pXScale || !m_pYScale)
        return;
    CKernel* kernel = GetViewKernel();
    const SReadoutAxis ax = ReadoutAxis(m_pXScale, true), ay = ReadoutAxis(m_pYScale, false);
    const double x = CCursorReadout::CursorX(ax, pt.x(), width());
    const double y = CCursorReadout::CursorY(ay, pt.y(), height());
    const bool clock = (kernel && kernel->m_bFileLoaded) || frame->HaveDataHeader();
    auto channelName = [kernel](int ch) {
        return kernel ? kernel->H_GetChanString(UINT(ch), 0, 0, -1) : QString();
    };
    frame->SetStatusText(1, CCursorReadout::Pane1(ax, x, clock, frame->GetStartTime(), channelName,
                                                  &m_pXScale->m_LengthUnits));
    frame->SetStatusText(2, CCursorReadout::Pane2(ay, y, m_nAmpUnit, &m_pXScale->m_LengthUnits));

    QString pane3 = QStringLiteral(" ");
    switch (m_nGraphType) {
    case 3:
    case 9:
    case 10:
    case 11:
    case 14:
        pane3 = CCursorReadout::GridText(m_Loc, x, y, frame->ClusterSettings().nCountMode != 0,
                                         &m_pXScale->m_LengthUnits);
        break;
    case 4: {
        const QString names[4] = {zk::LoadString(viewstr::IDS_LOC_AMPLITUDE),
                                  zk::LoadString(viewstr::IDS_LOC_DISTANCE),
                                  zk::LoadString(viewstr::IDS_LOC_SPEED),
                                  zk::LoadString(viewstr::IDS_LOC_ATTEN)};
        // The bar lookup takes x divided by the label factor, with 0 counted as 1: a read-out of
        // 50 with factor 10 looks up 5. BarText still receives the raw factor separately.
        const double f = ax.dLabelFactor != 0 ? ax.dLabelFactor : 1.0;
        pane3 = CCursorReadout::BarText(m_Loc, x / f, m_nVariant, ax.dLabelFactor, names,
                                        &m_pXScale->m_LengthUnits);
        break;
    }
    case 0:
        // While a threshold is dragged, the pane shows the level in dB. The cursor level is used
        // from 1 upward; below that the last dragged level is used, and if that is not positive
        // either, m_dDragThreshold keeps its previous value. OnMouseMove calls this before
        // HoverThreshold, so nDragThreshold here is still that of the preceding move.
        if (m_bDragThreshold && m_nHotBuffer >= 0 && unsigned(m_nHotBuffer) < m_Buffers.Count() && kernel) {
            const TAGOscBuffer& b = m_Buffers[unsigned(m_nHotBuffer)];
            const int a = RoundToInt(y);
            if (a >= 1)
                m_dDragThreshold = kernel->H_Calc_sdo_dB(UINT(UnitToAdc(a, b.nChannel)), UINT(b.nChannel));
            else if (b.nDragThreshold > 0)
                m_dDragThreshold =
                    kernel->H_Calc_sdo_dB(UINT(UnitToAdc(b.nDragThreshold, b.nChannel)), UINT(b.nChannel));
            pane3 = zk::FormatString<viewstr::IDS_THRESHOLD_DB>(m_dDragThreshold);
        } else if (m_fnLocationText) {
            pane3 = m_fnLocationText();
        }
        break;
    default:
        // The second Y strip is read only if it exists and is still a live window; otherwise the
        // pane stays blank.
        if (m_pY2Scale && IsLiveWindow(m_pY2Scale))
            pane3 = CCursorReadout::SecondYText(ReadoutAxis(m_pY2Scale, false), pt.y(), height());
        break;
    }
    if (pane3.isEmpty())
        pane3 = QStringLiteral(" ");
    frame->SetStatusText(3, pane3);
}

// ---- mouse events --------------------------------------------------------------------------------

void CGraphWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(event);
    else
        CClientWnd::mousePressEvent(event);
}

void CGraphWnd::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event);
}

void CGraphWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event);
    else
        CClientWnd::mouseReleaseEvent(event);
}

// Order matters: the read-out comes first because the method can return early while a highlight is
// kept. After that come the tip, the drag and hover tests of an oscillogram, and last the search
// for a new highlight.
void CGraphWnd::OnMouseMove(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    CViewFrame* frame = GetViewFrame();
    ShowReadout(pt);
    if (!m_pXScale || !m_pYScale) {
        CClientWnd::mouseMoveEvent(event);
        return;
    }
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    const int xFrom = m_pXScale->m_State.nFrom, xTo = m_pXScale->m_State.nTo;
    const int yFrom = m_pYScale->m_State.nFrom, yTo = m_pYScale->m_State.nTo;
    // Axis units per pixel; the size is held to at least 1 so a collapsed window does not divide
    // by zero. An axis of 0 to 1000 over 500 pixels gives kx = 2, so px = 100 yields a box from
    // 196 to 204.
    const double kx = (double(xTo) - xFrom) / w, ky = (double(yTo) - yFrom) / h;
    const int px = pt.x(), py = pt.y();
    // The hover box of +/- 2 pixels in axis units (through the logarithm on a log axis).
    int x1 = RoundToInt((px - 2) * kx + xFrom), x2 = RoundToInt((px + 2) * kx + xFrom);
    // Pixel rows grow downward while the axis grows upward, so the lower bound y1 comes from the
    // pixel below the cursor and y2 from the one above.
    int y1 = RoundToInt(yTo - (py + 2) * ky), y2 = RoundToInt(yTo - (py - 2) * ky);
    // Undoes position = A * log10(value) + B. With A = 100 and B = 0, position 200 becomes 100. If
    // A is 0 the position is returned unchanged, as there is nothing to divide by.
    auto unlog = [](int b, const CScaleWnd* s) {
        return s->m_dLogA != 0 ? RoundToInt(std::pow(10.0, (b - s->m_dLogB) / s->m_dLogA)) : b;
    };
    if (m_pXScale->m_State.bLog) {
        x1 = unlog(x1, m_pXScale);
        x2 = unlog(x2, m_pXScale);
    }
    if (m_pYScale->m_State.bLog) {
        y1 = unlog(y1, m_pYScale);
        y2 = unlog(y2, m_pYScale);
    }
    const bool regionTool = frame && frame->RegionMode();

    // Keeping or erasing the highlight.
    if (HighlightsItems() && m_nRegionPoints && !m_bBand && !regionTool && !m_bRegionFixed) {
        const SAxisRect& r = m_rcReadout;
        // The highlight stays while the item still meets the hover box, and the rest of the move
        // is skipped. For a bar, top is its value and bottom its base: with 80 and 0, a box from
        // 38 to 42 passes because 80 >= 38 and 0 <= 42. For a point both are equal, so it must lie
        // inside the box.
        if (r.right >= x1 && r.left <= x2 && r.top >= y1 && r.bottom <= y2)
            return;
        m_nRegionPoints = 0;
        update();
    }
    // The tip of the last move goes.
    DropTip();
    // The tip is rebuilt on each move that gets this far, because its box depends on the cursor's
    // height.
    if (frame && frame->ShowMarkers())
        ShowMarkerTip(pt, kx, xFrom);

    if (m_nGraphType == 0) {
        if (m_bPanning) {
            setCursor(Qt::SizeAllCursor);
        } else {
            const double x = CCursorReadout::CursorX(ReadoutAxis(m_pXScale, true), px, w);
            const double y = CCursorReadout::CursorY(ReadoutAxis(m_pYScale, false), py, h);
            // The threshold is tested first; the arrival marker gets its turn only when
            // HoverThreshold returns false, so a level under the cursor wins where both coincide.
            if (!HoverThreshold(pt, y, ky, yTo))
                HoverArrivalMarker(pt, x, kx, xFrom);
        }
    }
    if (m_nHotBuffer == -1 && m_nHotItem == -1)
        CClientWnd::mouseMoveEvent(event);

    // Band selection, the region tool and a fixed region all keep the hover search off, since it
    // would overwrite the hits held in m_arrRegion.
    if (HighlightsItems() && !m_bSmoothed && !m_bBand && !regionTool && !m_bRegionFixed)
        FindHighlight(x1, x2, y1, y2);
}

// Returns true only when the cursor rests on a threshold line that is not being dragged. With a
// kernel that is offline or configured from a file, the lines cannot be picked up at all.
bool CGraphWnd::HoverThreshold(QPoint pt, double y, double ky, int yTo)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || kernel->m_bFileConfig || kernel->IsOffline() || !m_pYScale->m_State.bShowThreshold ||
        m_Buffers.Count() == 0 || m_bBand)
        return false;
    const int py = pt.y();
    const int yv = RoundToInt(y);
    if (m_bDragThreshold && m_nHotBuffer >= 0 && unsigned(m_nHotBuffer) < m_Buffers.Count()) {
        TAGOscBuffer& b = m_Buffers[unsigned(m_nHotBuffer)];
        // A level of 0 or below leaves the dragged level where it was.
        if (yv > 0) {
            b.nDragThreshold = yv;
            // Pixel row of the dragged level, the inverse of the cursor conversion: with yTo = 100
            // and ky = 0.5, level 40 lies at row 120. A zero ky falls back to the cursor's own
            // row.
            m_nDragAnchor = ky != 0 ? RoundToInt((yTo - b.nDragThreshold) / ky) : py;
            Invalidate();
        }
        setCursor(m_hMoveCursor);
        return false;
    }
    const int b1 = RoundToInt(yTo - (py + 2) * ky), b2 = RoundToInt(yTo - (py - 2) * ky);
    // Buffers are tried from last to first. A buffer that does not match clears an earlier hot
    // index and puts the old cursor back, so leaving a line undoes the hover without a separate
    // step.
    for (unsigned i = m_Buffers.Count(); i-- > 0;) {
        const TAGOscBuffer& b = m_Buffers[i];
        if (b.bShown) {
            // nThreshold is in ADC counts, but the box is in the displayed unit, so the level is
            // converted before comparing: 200 counts with k = 0.5 are compared as 100. The dB path
            // clamps negatives to 0 because the cast to UINT would turn them into huge values.
            int level = b.nThreshold;
            if (m_nAmpUnit == 1)
                level = RoundToInt(kernel->H_Get_K_mkV_sdo(UINT(b.nChannel)) * float(b.nThreshold));
            else if (m_nAmpUnit == 2)
                level = RoundToInt(kernel->H_Calc_sdo_dB(UINT(std::max(b.nThreshold, 0)), UINT(b.nChannel)));
            if (b1 <= level && level <= b2) {
                // The old cursor is saved only on entering a line. Saving it on later moves would
                // store the resize cursor itself, and the normal one could not be restored.
                if (m_nHotBuffer < 0) {
                    m_hOldCursor = cursor();
                    m_hMoveCursor = QCursor(Qt::SizeVerCursor);
                    m_nHotBuffer = int(i);
                }
                setCursor(m_hMoveCursor);
                return true;
            }
        }
        if (m_nHotBuffer >= 0) {
            m_nHotBuffer = -1;
            setCursor(m_hOldCursor);
        }
    }
    return false;
}

// Works in the same two phases as HoverThreshold, but along X: a running drag moves the marker,
// otherwise the shown buffers are searched for a marker within two pixels. It needs wMarker set on
// the Y strip and no band selection in progress.
void CGraphWnd::HoverArrivalMarker(QPoint pt, double x, double kx, int xFrom)
{
    if (m_Buffers.Count() == 0 || !m_pYScale->m_State.wMarker || m_bBand)
        return;
    const int px = pt.x();
    const double f = m_pXScale->m_dLabelFactor != 0 ? m_pXScale->m_dLabelFactor : 1.0;
    // The read-out value is divided by the label factor before it goes into nMarkerX; a factor of
    // 0 counts as 1.
    const int xv = RoundToInt(x / f);
    if (m_bDragItem && m_nHotItem >= 0 && unsigned(m_nHotItem) < m_Buffers.Count()) {
        TAGOscBuffer& b = m_Buffers[unsigned(m_nHotItem)];
        if (xv > 0) {
            // The callback receives the shift since the preceding move, not the new position, so
            // the old value must be kept before it is overwritten: going from 100 to 104 reports
            // 4. Positions of 0 or below leave the marker where it is.
            const int old = b.nMarkerX;
            b.nMarkerX = xv;
            Invalidate();
            if (m_fnMoveArrivalMarker)
                m_fnMoveArrivalMarker(b.nChannel, xv - old);
            m_nDragAnchor = px;
        }
        setCursor(m_hMoveCursor);
        return;
    }
    const int a1 = RoundToInt((px - 2) * kx + xFrom), a2 = RoundToInt((px + 2) * kx + xFrom);
    for (unsigned i = m_Buffers.Count(); i-- > 0;) {
        const TAGOscBuffer& b = m_Buffers[i];
        if (b.bShown && a1 <= b.nMarkerX && b.nMarkerX <= a2) {
            if (m_nHotItem < 0) {
                m_hOldCursor = cursor();
                m_hMoveCursor = QCursor(Qt::SizeHorCursor);
                m_nHotItem = int(i);
            }
            setCursor(m_hMoveCursor);
            return;
        }
        if (m_nHotItem >= 0) {
            m_nHotItem = -1;
            setCursor(m_hOldCursor);
        }
    }
}

// Shows a tip for the first marker in array order within two pixels of the cursor, then stops. If
// none is near, nothing changes, which is why OnMouseMove drops the old tip beforehand.
void CGraphWnd::ShowMarkerTip(QPoint pt, double kx, int xFrom)
{
    CViewFrame* frame = GetViewFrame();
    CKernel* kernel = GetViewKernel();
    const int px = pt.x();
    const int a1 = RoundToInt((px - 2) * kx + xFrom), a2 = RoundToInt((px + 2) * kx + xFrom);
    for (size_t index = 0; index < m_arrTimeMarkers.size(); ++index) {
        const int32_t m = m_arrTimeMarkers[index];
        if (m < a1 || m > a2)
            continue;
        const double f = m_pXScale->m_dTimeFactor;
        const int s = RoundToInt(m * f);
        // Whole seconds for the bracketed time. With m * f = 3725, the minutes form reads 62' 05"
        // and the hours form 01:02:05.
        const int64_t t = int64_t(m * f);
        const QByteArray v = QString::asprintf("x = %u", unsigned(s)).toUtf8();
        QString text =
            m_pXScale->m_State.nUnits == SCALE_UNITS_MIN
                ? QString::asprintf("%s   ( %01d' %02d\" )", v.constData(), int(t / 60), int(t % 60))
                : QString::asprintf("%s   ( %02d:%02d:%02d )", v.constData(), int(t / 3600),
                                    int((t % 3600) / 60), int(t % 60));
        if ((kernel && kernel->m_bFileLoaded) || (frame && frame->HaveDataHeader()))
            text += CCursorReadout::ClockSuffix(frame ? frame->GetStartTime() + s : s);
        text += QLatin1Char('\n') + TimeMarkerText(index);
        m_bReadout = 1;
        m_strTip = text;
        // The box: at the marker, from the cursor's height down, turned left or up at the edges.
        const QFontMetrics fm(font());
        const QStringList lines = text.split(QLatin1Char('\n'));
        int wide = 0;
        for (const QString& l : lines)
            wide = std::max(wide, fm.horizontalAdvance(l));
        // The widest line plus two blanks sets the width. The first line takes 1.2 font heights
        // and each further one a full height: a height of 15 and two lines give 18 + 15 = 33.
        const int bw = wide + fm.horizontalAdvance(QStringLiteral("  "));
        const int bh = RoundToInt(fm.height() * 1.2) + fm.height() * int(lines.size() - 1);
        int left = int(std::lround(m_Map.LogicalToDeviceX(LogToX(m))));
        int top = pt.y();
        // A box that would cross the right edge is moved left by its own width: in a window 400
        // wide, left = 350 and bw = 80 become 270. The bottom edge is handled the same way.
        if (left + bw >= width() - 1)
            left -= bw;
        if (top + bh >= height() - 1)
            top -= bh;
        m_rcHit = QRect(left, top, bw + 1, bh + 1);
        update();
        return;
    }
}

// Clears flag and text together and repaints only if a tip was showing, so it is cheap to call on
// each move.
void CGraphWnd::DropTip()
{
    if (!m_bReadout)
        return;
    m_bReadout = 0;
    m_strTip.clear();
    update();
}

void CGraphWnd::PictureChanged()
{
    // The tip's box was computed in pixels for the old picture and would no longer sit at its
    // marker.
    DropTip();
}

void CGraphWnd::leaveEvent(QEvent* event)
{
    DropTip();
    CClientWnd::leaveEvent(event);
}

// Adds n hits behind those already collected: two words each in m_arrRegion and one position each
// in m_arrRegionPix, where all n share the item's position. With one hit present and n = 2, words
// go to 2..5 and positions to 1..2. The arrays grow but never shrink here, so m_nRegionPoints, not
// their size, tells how much is valid. The words must not point into m_arrRegion, since the resize
// may move it.
void CGraphWnd::AppendRegionHits(const int64_t* words, size_t n, QPointF item)
{
    const size_t at = size_t(m_nRegionPoints);
    m_arrRegion.resize(std::max(m_arrRegion.size(), 2 * (at + n)));
    m_arrRegionPix.resize(std::max(m_arrRegionPix.size(), at + n));
    for (size_t k = 0; k < 2 * n; ++k)
        m_arrRegion[2 * at + k] = words[k];
    for (size_t k = 0; k < n; ++k)
        m_arrRegionPix[at + k] = item;
    m_nRegionPoints += int(n);
}

void CGraphWnd::AppendLocHits(size_t index, QPointF item)
{
    const std::vector<int32_t>* block = m_Loc.HitBlock(index);
    if (!block)
        return;
    // The first entry is the hit count n, followed by 2n words, so the block must hold 1 + 2n
    // entries.
    const size_t n = size_t(uint32_t((*block)[0]));
    std::vector<int64_t> words(2 * n);
    // Going through uint32_t widens without sign extension: a stored -1 becomes 4294967295 and not
    // a negative 64-bit value.
    for (size_t k = 0; k < 2 * n; ++k)
        words[k] = int64_t(uint32_t((*block)[1 + k]));
    AppendRegionHits(words.data(), n, item);
}

// Appends the hits of one point, looked up by point index alone. Returns false when the point has
// no block or the block is shorter than its count demands; a count of 3 needs 7 entries. A
// negative count is treated as 0, which appends nothing but still returns true.
bool CGraphWnd::AppendRowHits(unsigned row, uint32_t point, QPointF item)
{
    (void)row;
    const auto& hits = m_Rows.m_arrPointHits;
    if (point >= hits.size() || hits[point].empty())
        return false;
    const std::vector<int64_t>& block = hits[point];
    const size_t n = size_t(std::max<int64_t>(block[0], 0));
    if (block.size() < 1 + 2 * n)
        return false;
    AppendRegionHits(block.data() + 1, n, item);
    return true;
}

// Starts from an empty hit list and takes the first item that matches the box. An item without
// hits leaves m_nRegionPoints at 0, and DrawOverlay then draws no highlight even though
// m_rcReadout was set.
void CGraphWnd::FindHighlight(int x1, int x2, int y1, int y2)
{
    const int before = m_nRegionPoints;
    m_nRegionPoints = 0;
    if (m_nGraphType == 6) {
        for (unsigned r = m_Rows.Count(); r-- > 0;) {
            const TAGGraphRow& row = m_Rows[r];
            if (!row.bShown || row.nCount == 0)
                continue;
            // Points before nMark are not searched, and the second bound keeps the index inside
            // pPoints should nCount be larger than the vector.
            for (uint32_t i = row.nMark; i < row.nCount && i < row.pPoints.size(); ++i) {
                const double x = row.pPoints[i].x, y = row.pPoints[i].y;
                if (x < x1 || x > x2 || y < y1 || y > y2)
                    continue;
                // In a non-zero variant a point can bring a whole block of hits. In variant 0 it
                // brings one value at most, stored as a single hit with kHitNone for both
                // coordinates; a value of 0 counts as no hit.
                if (m_nVariant != 0) {
                    AppendRowHits(r, i, QPointF(RoundToInt(y), kHitNone));
                } else if (i < row.pPointValues.size() && row.pPointValues[i] != 0) {
                    m_arrRegion.resize(std::max<size_t>(m_arrRegion.size(), 2));
                    m_arrRegionPix.resize(std::max<size_t>(m_arrRegionPix.size(), 1));
                    m_arrRegion[0] = row.pPointValues[i];
                    m_arrRegion[1] = 0;
                    m_arrRegionPix[0] = QPointF(kHitNone, kHitNone);
                    m_nRegionPoints = 1;
                }
                m_rcReadout = {RoundToInt(x), RoundToInt(y), RoundToInt(x), RoundToInt(y)};
                // Ends the outer loop as well: its test r-- > 0 fails at once when r is 0.
                r = 0;
                break;
            }
        }
    } else if (m_nGraphType == 4) {
        const int xFrom = m_pXScale->m_State.nFrom, xTo = m_pXScale->m_State.nTo;
        for (unsigned i = 0; i < m_Loc.m_nBars && i < m_Loc.m_pLocBars.size(); ++i) {
            const TAGLocBar& b = m_Loc.m_pLocBars[i];
            // A bar is matched by X alone. Bars without height are skipped, as are those that
            // begin before the axis or end at or beyond its upper limit.
            if (b.nTo < x1 || b.nFrom > x2 || b.nValue == b.nBase || b.nFrom < xFrom || b.nTo >= xTo)
                continue;
            m_rcReadout = {b.nFrom, b.nValue, b.nTo, b.nBase};
            AppendLocHits(i, QPointF((b.nFrom + b.nTo) / 2, kHitNone));
            break;
        }
    } else {
        // Searched from the end, so where points overlap the one with the highest index is taken.
        for (int i = m_Loc.m_nLocPoints; i-- > 0;) {
            const int x = m_Loc.m_arrLocPoints[2 * size_t(i)], y = m_Loc.m_arrLocPoints[2 * size_t(i) + 1];
            if (x < x1 || x > x2 || y < y1 || y > y2)
                continue;
            m_rcReadout = {x, y, x, y};
            AppendLocHits(size_t(i), QPointF(x, y));
            break;
        }
    }
    // A repaint is also needed when the list has just become empty, to erase the old highlight.
    if (m_nRegionPoints || before)
        update();
}

void CGraphWnd::OnLButtonDown(QMouseEvent* event)
{
    if (m_nHotBuffer >= 0 && unsigned(m_nHotBuffer) < m_Buffers.Count()) {
        TAGOscBuffer& b = m_Buffers[unsigned(m_nHotBuffer)];
        m_bDragThreshold = 1;
        // During the drag the level is held in the displayed unit, so it is converted here, and
        // OnLButtonUp converts it back with UnitToAdc.
        b.nDragThreshold = ThresholdInUnit(b.nThreshold, b.nChannel);
        m_nDragAnchor = 0;
    }
    if (m_nHotItem >= 0) {
        m_bDragItem = 1;
        m_nDragAnchor = event->position().toPoint().x();
    }
    // A press that picks up a line or marker is kept from the base class, so it cannot start
    // panning there as well.
    if (m_bDragThreshold || m_bDragItem)
        return;
    CClientWnd::mousePressEvent(event);
    if (m_bPanning) {
        m_hOldCursor = cursor();
        m_hMoveCursor = QCursor(Qt::SizeAllCursor);
        setCursor(m_hMoveCursor);
    } else if (CViewFrame* frame = GetViewFrame()) {
        frame->ClearSelections();
    }
}

void CGraphWnd::OnLButtonUp(QMouseEvent* event)
{
    if (m_bDragThreshold) {
        m_bDragThreshold = 0;
        if (m_nHotBuffer >= 0 && unsigned(m_nHotBuffer) < m_Buffers.Count()) {
            TAGOscBuffer& b = m_Buffers[unsigned(m_nHotBuffer)];
            const int adc = UnitToAdc(b.nDragThreshold, b.nChannel);
            // The hardware is updated only if the level really changed in ADC counts; a click
            // without movement that converts back to the same count leaves the recorded frames
            // alone.
            if (adc != b.nThreshold) {
                b.nThreshold = adc;
                if (CKernel* kernel = GetViewKernel())
                    kernel->H_UpdateOSCThres(UINT(b.nChannel), UINT(b.nReserved), UINT(b.nThreshold));
                // The frames taken with the old threshold go.
                if (m_nGraphType == 0 || m_nGraphType == 12)
                    for (unsigned i = 0; i < m_Buffers.Count(); ++i) {
                        TAGOscBuffer& o = m_Buffers[i];
                        if (o.pSamples.empty())
                            continue;
                        // Samples are zeroed in place, so each buffer keeps its length; the peaks
                        // go too because they were derived from the erased samples.
                        std::fill(o.pSamples.begin(), o.pSamples.end(), TAGOscSample{0, 0});
                        o.nPeakDb = 0;
                        o.nPeak = 0;
                    }
            }
            b.nDragThreshold = 0;
        }
        Invalidate();
    }
    // The marker and its callback were already served during the moves, so the release only has to
    // end the drag.
    if (m_bDragItem)
        m_bDragItem = 0;
    if (m_bPanning)
        setCursor(m_hOldCursor);
    CClientWnd::mouseReleaseEvent(event);
}

// ---- the marks over the picture -------------------------------------------------------------------

void CGraphWnd::DrawOverlay(QPainter& p)
{
    // The item under the cursor, inverted.
    if (m_nRegionPoints && !m_bRegionFixed && !m_bBand && HighlightsItems()) {
        p.save();
        // Difference with white inverts each colour channel, so black turns white and the item
        // stays visible on light and dark backgrounds. The save and restore around it keep this
        // mode from affecting later drawing.
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        if (m_nGraphType == 4) {
            // A bar taller than the axis is cut at the upper limit, so the inversion does not run
            // past the plot's value range.
            const int yTop = m_pYScale ? m_pYScale->m_State.nTo : m_rcReadout.top;
            const QPointF a = m_Map.LogicalToDevice(QPointF(
                m_Map.XToLogicalD(m_rcReadout.left), ValueToLogicalY(std::min(m_rcReadout.top, yTop))));
            const QPointF b = m_Map.LogicalToDevice(
                QPointF(m_Map.XToLogicalD(m_rcReadout.right), ValueToLogicalY(m_rcReadout.bottom)));
            p.fillRect(QRectF(a, b).normalized(), Qt::white);
        } else {
            const QPointF c =
                m_Map.LogicalToDevice(QPointF(LogToX(m_rcReadout.left), LogToY(m_rcReadout.top)));
            // The mark's half size is converted from logical units to pixels: 30 units at 10 per
            // pixel give 3, hence a rectangle 7 pixels wide centred on the point. The tiny lower
            // limit prevents a division by zero.
            const double bx = m_nBigMarkX / std::max(m_Map.UnitsPerPixelX(), 1e-9);
            const double by = m_nBigMarkY / std::max(m_Map.UnitsPerPixelY(), 1e-9);
            p.fillRect(QRectF(c.x() - bx, c.y() - by, 2 * bx + 1, 2 * by + 1), Qt::white);
        }
        p.restore();
    }
    // The time-marker tip.
    if (m_bReadout && !m_strTip.isEmpty()) {
        p.save();
        CViewFrame* frame = GetViewFrame();
        QBrush brush = frame ? frame->GDIContainer().m_brDefault : QBrush();
        if (brush.style() == Qt::NoBrush)
            brush = QBrush(Qt::white);
        p.setBrush(brush);
        p.setPen(QPen(Qt::black, 0));
        // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's size,
        // so the rectangle is reduced by one to keep the frame inside m_rcHit.
        p.drawRect(m_rcHit.adjusted(0, 0, -1, -1));
        p.drawText(m_rcHit, Qt::AlignCenter | Qt::TextDontClip, m_strTip);
        p.restore();
    }
}
