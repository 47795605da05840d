/*
 * Keeps a window's data range, its mapping and a painted picture in step, and turns mouse work
 * into zooming, panning and polygon drawing. A new range or size goes through ApplyMapping, which
 * renews the mapping, reports the units per pixel and marks the picture stale; the next paint
 * calls DrawContent and keeps the result. The band and the polygon are drawn over that picture
 * from logical points, so moving them only asks for a repaint. The polygon's points live in the
 * view frame, not here. Zooming and panning hand their new ranges to the view instead of storing
 * them in m_rcRange.
 */
#include "ClientWnd.h"

#include "2DView.h"
#include "ColorRef.h"
#include "GraphWnd.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"
#include "ViewStrings.h"

#include "common/MsgMan.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

CClientWnd::CClientWnd() : QWidget(nullptr)
{
    // Qt does not clear the window before a paint: paintEvent covers it with the backing image,
    // which is filled with the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CClientWnd::~CClientWnd() = default;

// The window becomes a child of the view, so Qt deletes it together with the view. The range is
// stored directly, not through SetDataRange, so the two centres are left as they were. The role
// does not follow from wndClass; it stays the plot area's until SetRole changes it.
int CClientWnd::Create(C2DView* parent, const QRect* rect, const SDataRange* range, uint32_t crBack,
                       uint32_t crText, int wndClass)
{
    if (!parent) {
        CMsgMan::ErrMsg(viewstr::IDS_CANNOT_CREATE_VIEW);
        return 0;
    }
    m_pView = parent;
    setParent(parent);
    setGeometry(rect ? *rect : QRect(10, 10, 190, 190));
    m_rcRange = range ? *range : SDataRange{};
    m_crText = crText;
    m_crBack = crBack ? crBack : 0x464646;
    // The plot area shows a cross, the strips the arrow.
    setCursor(wndClass == kClassPlot ? Qt::CrossCursor : Qt::ArrowCursor);
    // setParent hides a widget, so it has to be shown explicitly afterwards.
    show();
    ApplyMapping();
    return 1;
}

void CClientWnd::SetDataRange(int xFrom, int yTop, int xTo, int yBottom)
{
    m_rcRange = {xFrom, yTop, xTo, yBottom};
    // A stored range may hold any edges: the centres are taken in 64 bits and kept to an int.
    const auto centre = [](int a, int b) {
        // The sign of the sum is dropped: -3000 and 1000 give 1000. Two ends of -2147483648 would
        // give 2147483648, one more than an int holds, hence the upper limit.
        return int(std::min<int64_t>(std::llabs(int64_t(a) + b) / 2, std::numeric_limits<int>::max()));
    };
    m_nCenterY = centre(yTop, yBottom);
    m_nCenterX = centre(xFrom, xTo);
    ApplyMapping();
}

bool CClientWnd::ApplyMapping()
{
    m_rcClient = rect();
    // ApplyPrintMapping may have moved the origin to a print target, so it returns to the window's
    // corner. With an empty range or area the previous scales and picture stay and
    // SetUnitsPerPixel is not called.
    m_Map.SetDeviceOrigin(QPointF(0, 0));
    if (!m_Map.Apply(m_rcRange, width(), height()))
        return false;
    SetUnitsPerPixel(m_Map.UnitsPerPixelX(), m_Map.UnitsPerPixelY());
    Invalidate();
    return true;
}

// Overwrites the one mapping that painting and mouse work share but leaves m_rcRange alone, so
// ApplyMapping must run before the window is used on screen again. A target 3000 pixels wide
// reports 6000 / 3000 = 2 units per pixel when printing, and 2047 / 3000, about 0.68, otherwise.
bool CClientWnd::ApplyPrintMapping(const SDataRange& range, const QRect& target, int printing)
{
    if (!m_Map.Apply(range, target.width(), target.height()))
        return false;
    m_Map.SetDeviceOrigin(QPointF(target.topLeft()));
    const double units = printing ? 6000.0 : double(CClientMapping::kExtent);
    SetUnitsPerPixel(units / target.width(), units / target.height());
    return true;
}

QPoint CClientWnd::LogicalToData(QPoint logical) const
{
    if (!m_pView)
        return m_Map.LogicalToData(logical);
    const SAxisRange x = AxisOf(m_pView->m_pScaleX), y = AxisOf(m_pView->m_pScaleY);
    return m_Map.LogicalToData(logical, &x, &y);
}

// This and the setters below drop the picture even with redraw 0, so several settings can be
// changed in a row and the next paint shows them together. With redraw set, Invalidate drops it a
// second time, so PictureChanged must tolerate repeated calls.
void CClientWnd::SetBkColor(uint32_t colour, int redraw)
{
    m_crBack = colour;
    DropPicture();
    if (redraw)
        Invalidate();
}

void CClientWnd::SetTextColor(uint32_t colour, int redraw)
{
    m_crText = colour;
    DropPicture();
    if (redraw)
        Invalidate();
}

void CClientWnd::SetGrid(int x, int y, int redraw)
{
    m_bGridX = x;
    m_bGridY = y;
    DropPicture();
    if (redraw)
        Invalidate();
}

void CClientWnd::SetShapes(int shapes, int redraw)
{
    m_bShapes = shapes;
    DropPicture();
    if (redraw)
        Invalidate();
}

void CClientWnd::SetPointMode(int points, int redraw)
{
    m_bPoints = points;
    DropPicture();
    if (redraw)
        Invalidate();
}

void CClientWnd::Invalidate()
{
    DropPicture();
    update();
}

void CClientWnd::DropPicture()
{
    m_bBackingValid = false;
    PictureChanged();
}

// ---- painting ----------------------------------------------------------------------------------

void CClientWnd::DrawContent(QPainter&, int) {}

void CClientWnd::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    // The image is sized in physical pixels and rounded up so that no edge stays uncovered: a
    // width of 301 at a ratio of 1.25 is 376.25, so 377. Since the image carries the ratio,
    // DrawContent still works in widget coordinates.
    const QSize pixels(qMax(1, int(std::ceil(width() * dpr))), qMax(1, int(std::ceil(height() * dpr))));
    if (!m_bBackingValid || m_Backing.size() != pixels) {
        m_Backing = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_Backing.setDevicePixelRatio(dpr);
        m_Backing.fill(ColorFromRef(m_crBack));
        QPainter p(&m_Backing);
        DrawContent(p, 0);
        m_bBackingValid = true;
    }
    QPainter p(this);
    p.drawImage(0, 0, m_Backing);
    // The marks drawn by inverting what lies under them.
    if (m_bBand)
        DrawBand(p);
    if (m_bPolyDrawing || m_bPolyClosed)
        DrawPolygon(p);
    DrawOverlay(p);
}

bool CClientWnd::PaintOnBacking(const std::function<void(QPainter&)>& draw)
{
    // A hidden window keeps no picture (its size in pixels is not even asked).
    if (!m_bBackingValid || !isVisible())
        return false;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(qMax(1, int(std::ceil(width() * dpr))), qMax(1, int(std::ceil(height() * dpr))));
    if (!m_bBackingValid || m_Backing.size() != pixels || !isVisible())
        return false;
    {
        // The inner block ends this painter before the image is used again. Only update follows,
        // not Invalidate, which would mark the picture stale and have DrawContent replace what was
        // just added.
        QPainter p(&m_Backing);
        draw(p);
    }
    // What is added keeps the picture's mapping: the marks over it stay where they belong.
    update();
    return true;
}

void CClientWnd::resizeEvent(QResizeEvent*)
{
    ApplyMapping();
}

void CClientWnd::DrawBand(QPainter& p) const
{
    p.save();
    // Difference with white inverts each colour channel, so the line shows on light and dark
    // ground alike: a grey of 70 becomes 185. Pen width 0 keeps it one pixel wide.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setPen(QPen(Qt::white, 0));
    p.setBrush(Qt::NoBrush);
    const QPointF a = m_Map.LogicalToDevice(m_rcBandStart), b = m_Map.LogicalToDevice(m_rcBandEnd);
    // A band dragged up or to the left has its end before its start; normalizing turns the
    // negative width or height round.
    p.drawRect(QRectF(a, b).normalized());
    p.restore();
}

// The points are logical units, so the outline follows a resize of the window but not a change of
// the data range. It is an open polyline: a closing side appears only if the list itself ends on
// the first point, as EndPolygon arranges.
void CClientWnd::DrawPolygon(QPainter& p) const
{
    CViewFrame* frame = GetViewFrame();
    if (!frame || frame->Polygon().empty())
        return;
    QPolygonF outline;
    for (const QPoint& pt : frame->Polygon())
        outline << m_Map.LogicalToDevice(pt);
    // While drawing, the rubber segment runs on to the mouse.
    if (m_bPolyDrawing && frame->RegionMode())
        outline << m_Map.LogicalToDevice(m_ptLast);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setPen(QPen(Qt::white, 0));
    p.drawPolyline(outline);
    p.restore();
}

void CClientWnd::FillPolygon(QPainter& p)
{
    CViewFrame* frame = GetViewFrame();
    if (!frame || frame->Polygon().size() <= 2)
        return;
    QPolygonF poly;
    for (const QPoint& pt : frame->Polygon())
        poly << m_Map.LogicalToDevice(pt);
    p.save();
    p.setPen(Qt::NoPen);
    // The complement is masked to the three colour bytes: a background of 0x464646 gives 0xB9B9B9.
    // With the odd-even rule, parts that a self-crossing outline encloses twice stay unfilled.
    p.setBrush(ColorFromRef(~m_crBack & 0xFFFFFF));
    p.drawPolygon(poly, Qt::OddEvenFill);
    p.restore();
}

// ---- mouse -------------------------------------------------------------------------------------

void CClientWnd::EraseBand()
{
    if (m_bBand) {
        m_bBand = 0;
        update();
    }
}

// The left button is noted before anything else, because a press without region or shift mode goes
// on to QWidget and yet may start a band in mouseMoveEvent. Region mode takes precedence over
// shift mode, which starts panning.
void CClientWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bLeftDown = true;
    CViewFrame* frame = GetViewFrame();
    if (event->button() != Qt::LeftButton || m_nRole != kRolePlot || !frame ||
        !(frame->RegionMode() || frame->ShiftMode())) {
        QWidget::mousePressEvent(event);
        return;
    }
    EraseBand();
    const QPoint pt = m_Map.DeviceToLogical(event->position().toPoint());
    m_ptLast = pt;
    if (frame->RegionMode()) {
        // Drawing continues over several clicks: only the first press empties the frame's list,
        // later ones add a corner. A polygon closed earlier is dropped here before the new one
        // begins.
        if (!m_bPolyDrawing) {
            if (m_bPolyClosed) {
                m_bPolyClosed = 0;
                Invalidate();
            }
            frame->Polygon().clear();
            m_bPolyDrawing = 1;
        }
        frame->Polygon().push_back(pt);
        update();
    } else {
        m_bPanning = 1;
    }
}

void CClientWnd::mouseMoveEvent(QMouseEvent* event)
{
    CViewFrame* frame = GetViewFrame();
    const QPoint device = event->position().toPoint();
    const QPoint pt = m_Map.DeviceToLogical(device);
    if (frame && frame->RegionMode()) {
        if (m_bPolyDrawing) {
            // The last point follows the mouse even with no button held, since DrawPolygon runs
            // the rubber segment to it.
            m_ptLast = pt;
            // Free-hand drawing while the button is held.
            if (event->buttons() == Qt::LeftButton)
                frame->Polygon().push_back(pt);
            update();
        }
        return;
    }
    // A move with the button held whose press this window never received (it went to another
    // window, or was refused while the program waited) draws no band.
    if (!(event->buttons() & Qt::LeftButton) || !m_bLeftDown || m_nRole != kRolePlot || !m_pView)
        return;
    if (m_bPanning) {
        // Both points are converted with the mapping in force before the ranges move. A drag from
        // 100 to 150 gives dx = -50, so a range of 0 to 1000 becomes -50 to 950 and the value 100
        // lies under the mouse again.
        const QPoint last = LogicalToData(m_ptLast), now = LogicalToData(pt);
        const int dx = last.x() - now.x(), dy = last.y() - now.y();
        SDataRange r = m_rcRange;
        r.nXFrom += dx;
        r.nXTo += dx;
        r.nYTop += dy;
        r.nYBottom += dy;
        m_pView->SetRanges(r.nXFrom, r.nYTop, r.nXTo, r.nYBottom, 0);
        CScaleWnd* sy = m_pView->m_pScaleY;
        // In these units the strip also holds displayed limits, which must follow the range,
        // multiplied by the label factor.
        if (sy && sy->m_State.nUnits == SCALE_UNITS_MKV) {
            sy->SetDisplayMin(r.nYBottom * sy->m_dLabelFactor);
            sy->SetDisplayMax(r.nYTop * sy->m_dLabelFactor);
        }
        if (m_pView->m_pScaleX)
            m_pView->m_pScaleX->SetAutoRange(0);
        if (sy)
            sy->SetAutoRange(0);
        // A logical point depends on the client area and the direction of the range, not on its
        // origin, so this one stays valid for the next step although the ranges have just moved.
        m_ptLast = pt;
        return;
    }
    if (m_bBand) {
        m_rcBandEnd = pt;
    } else {
        // The band begins at the first move, not at the press, so a plain click leaves none. Its
        // end is set one pixel further in both directions, which keeps it from starting empty.
        m_rcBandStart = pt;
        m_rcBandEnd = m_Map.DeviceToLogical(device + QPoint(1, 1));
        m_bBand = 1;
    }
    update();
}

void CClientWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bLeftDown = false;
    CViewFrame* frame = GetViewFrame();
    if (m_bPanning) {
        m_bPanning = 0;
        return;
    }
    // A release too far from the first point still returns here: the polygon stays open and the
    // next press adds a corner. On a client area 1000 pixels wide the closing distance of 20 units
    // is about 10 pixels.
    if (m_bPolyDrawing && frame) {
        const QPoint pt = m_Map.DeviceToLogical(event->position().toPoint());
        const std::vector<QPoint>& poly = frame->Polygon();
        if (!poly.empty() && CClientMapping::ClosesPolygon(poly.front(), pt, int(poly.size()))) {
            m_bPolyDrawing = 0;
            m_bPolyClosed = 1;
            StorePolygonMapping();
            Invalidate();
        }
        return;
    }
    if (!m_bBand)
        return;
    if (!CClientMapping::IsBandLarge(m_rcBandStart, m_rcBandEnd)) {
        EraseBand();
        return;
    }
    if (frame && frame->ZoomMode()) {
        // Ctrl zooms X alone, Shift zooms Y alone, and both or neither zoom both axes. Outside
        // zoom mode a large enough band stays on show.
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        if (!ctrl && !shift)
            ZoomIn(1, 1);
        else
            ZoomIn(ctrl, shift);
    }
}

// ---- band, zoom and polygon ---------------------------------------------------------------------

SAxisRange CClientWnd::AxisOf(const CScaleWnd* scale) const
{
    // A missing strip yields an empty linear axis from 0 to 0.
    SAxisRange a;
    if (!scale)
        return a;
    a.nFrom = scale->m_State.nFrom;
    a.nTo = scale->m_State.nTo;
    a.bLog = scale->m_State.bLog != 0;
    a.dLogA = scale->m_dLogA;
    a.dLogB = scale->m_dLogB;
    return a;
}

SDataRange CClientWnd::GetBandRect() const
{
    if (!m_pView)
        return {};
    return m_Map.BandToData(m_rcBandStart, m_rcBandEnd, AxisOf(m_pView->m_pScaleX),
                            AxisOf(m_pView->m_pScaleY));
}

// Needs a shown band and both strips, otherwise nothing happens. The old ranges and automatic
// flags are pushed before anything changes, because ZoomBack restores from them.
void CClientWnd::ZoomIn(int applyX, int applyY)
{
    if (!m_bBand || !m_pView || !m_pView->m_pScaleX || !m_pView->m_pScaleY)
        return;
    // This clears only the flag; the two corners remain, so GetBandRect can still read them on the
    // next line.
    EraseBand();
    const SDataRange r = GetBandRect();
    ResetSelection();
    CScaleWnd* sx = m_pView->m_pScaleX;
    CScaleWnd* sy = m_pView->m_pScaleY;
    // The ranges come from the strips. On the Y axis the upper end, nTo, is the top, so it takes
    // the second place.
    const SDataRange current{sx->m_State.nFrom, sy->m_State.nTo, sx->m_State.nTo, sy->m_State.nFrom};
    m_arrZoom.Push(current, sx->m_State.bAuto != 0, sy->m_State.bAuto != 0, r);
    if (applyX) {
        sx->SetAutoRange(0);
        sx->SetScrolling(0);
    }
    if (applyY)
        sy->SetAutoRange(0);
    const SDataRange z = CZoomHistory::Zoomed(current, r, applyX != 0, applyY != 0);
    m_pView->SetRanges(z.nXFrom, z.nYTop, z.nXTo, z.nYBottom, 0);
    if (applyY && sy->m_State.nUnits == SCALE_UNITS_MKV) {
        sy->SetDisplayMin(r.nYBottom * sy->m_dLabelFactor);
        sy->SetDisplayMax(r.nYTop * sy->m_dLabelFactor);
    }
}

void CClientWnd::ZoomBack()
{
    if (!m_pView || !m_pView->m_pScaleX || !m_pView->m_pScaleY)
        return;
    const CZoomHistory::SBack back = m_arrZoom.Back();
    if (!back.bApply)
        return;
    CScaleWnd* sx = m_pView->m_pScaleX;
    CScaleWnd* sy = m_pView->m_pScaleY;
    // At the first entry of the history the default divisions return as well, both in the strip's
    // state and in its own copy, before the ranges are set.
    if (back.bFirst) {
        for (CScaleWnd* s : {sx, sy}) {
            s->m_State.nDivisions = s->m_nDefDivisions;
            s->m_nDivisions = s->m_nDefDivisions;
        }
    }
    m_pView->SetRanges(back.range.nXFrom, back.range.nYTop, back.range.nXTo, back.range.nYBottom, 0);
    if (back.bFirst) {
        CGraphWnd* graph = m_pView->m_pGraph;
        // Axes that were automatic before the first zoom become so again after the stored range is
        // set; each is then scaled by the graph, if there is one, and recalculated.
        if (back.bAutoX) {
            sx->SetAutoRange(1);
            if (graph)
                graph->AutoScale(0, 1);
            sx->Recalc();
        }
        if (back.bAutoY) {
            sy->SetAutoRange(1);
            if (graph)
                graph->AutoScale(1, 0);
            sy->Recalc();
        }
    }
    Invalidate();
}

// The count is tested before the first point is repeated, so a triangle ends up with four entries.
// Too few points have the same effect as cancel.
void CClientWnd::EndPolygon(int cancel)
{
    CViewFrame* frame = GetViewFrame();
    if (!frame)
        return;
    std::vector<QPoint>& poly = frame->Polygon();
    if (poly.size() > 2 && !cancel) {
        m_ptLast = poly.front();
        // Appending an element of the vector to itself is allowed: push_back copes with a
        // reallocation that moves the source.
        poly.push_back(poly.front());
        m_bPolyDrawing = 0;
        m_bPolyClosed = 1;
        StorePolygonMapping();
        Invalidate();
        return;
    }
    m_bPolyDrawing = 0;
    m_bPolyClosed = 0;
    // Invalidate calls PictureChanged at once, while the list still holds its points; the repaint
    // comes later and finds it empty.
    Invalidate();
    poly.clear();
}

// The polygon's logical points say nothing about data once the ranges change, so the scales,
// origins and axis data in force at closing are recorded beside them. Without both strips the
// record stays unchanged.
void CClientWnd::StorePolygonMapping()
{
    CViewFrame* frame = GetViewFrame();
    if (!frame || !m_pView || !m_pView->m_pScaleX || !m_pView->m_pScaleY)
        return;
    const CScaleWnd* sx = m_pView->m_pScaleX;
    const CScaleWnd* sy = m_pView->m_pScaleY;
    TAGPolyMapping& m = frame->PolyMapping();
    m.dLabelFactorX = sx->m_dLabelFactor;
    m.dLabelFactorY = sy->m_dLabelFactor;
    m.dScaleX = m_Map.ScaleX();
    m.dScaleY = m_Map.ScaleY();
    m.nOrgX = m_Map.OrgX();
    m.nOrgY = m_Map.OrgY();
    m.nXFrom = sx->m_State.nFrom;
    m.nXTo = sx->m_State.nTo;
    m.nYFrom = sy->m_State.nFrom;
    m.nYTo = sy->m_State.nTo;
    m.bLogX = sx->m_State.bLog;
    m.bLogY = sy->m_State.bLog;
    m.dLogAX = sx->m_dLogA;
    m.dLogBX = sx->m_dLogB;
    m.dLogAY = sy->m_dLogA;
    m.dLogBY = sy->m_dLogB;
}
