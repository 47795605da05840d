// The location layouts of the plot area: feeding the location bars and the density grid from the
// location windows, clearing, restoring, smoothing, the criteria counters, and painting the
// scheme's shapes, mesh, points or cells, bars, sensors, limit lines and class texts.
#include "GraphWnd.h"

#include "2DView.h"
#include "ColorRef.h"
#include "GDIContainer.h"
#include "MyWnd.h"
#include "PictureItem.h"
#include "RangeSteps.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"
#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

namespace
{

// Connects the location data's report of a failed allocation to the kernel. It has to run before
// the data allocates its bars or grid, so both feeding methods call it first.
void WireLocData(CLocData& loc)
{
    if (loc.m_fnMemFailed)
        return;
    // The kernel is looked up when a failure happens rather than captured now, so the hook holds
    // no pointer that could go stale.
    loc.m_fnMemFailed = [](const char* place, uint64_t bytes) {
        // The kernel takes a 32-bit size, so a larger request is reported as the maximum instead
        // of wrapping around to a small number.
        if (CKernel* kernel = GetViewKernel())
            kernel->MemFailed(QString::fromLatin1(place), UINT(std::min<uint64_t>(bytes, UINT32_MAX)));
    };
}

} // namespace

int CGraphWnd::IsLocationType() const
{
    switch (m_nGraphType) {
    case 3:
    case 4:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
        return 1;
    default:
        return 0;
    }
}

// ---- feeding ---------------------------------------------------------------------------------------

int CGraphWnd::CreateLocalBars(unsigned count, int length, int base, int offset)
{
    WireLocData(m_Loc);
    if (!m_Loc.CreateLocalBars(count, length, base, offset))
        return 0;
    // The selection refers to bars that have just been replaced, so it is dropped along with the
    // smoothed state. All this happens only after the new bars exist; on failure the window's own
    // state is left alone.
    m_nRegionPoints = 0;
    m_bRegionFixed = 0;
    m_bSmoothed = 0;
    m_nYMax = m_Loc.m_nYMax;
    // LoadJbtCrit loads limits but does not touch the counter, so it is cleared here. The
    // amplitude counters are cleared inside LoadAmpCrit.
    m_nJbtCount = 0;
    LoadAmpCrit();
    LoadJbtCrit();
    Invalidate();
    return 1;
}

// Lays out the location data for a scheme and then fits the view to it. If the data cannot be
// prepared, it returns 0 before the window's maximum or ranges change.
int CGraphWnd::PreparePixel(int width, int height, const std::vector<TAGSchemeSensor>& sensors,
                            int sensorSize, const int origin[2], int yFrom, int xFrom, int sides, int param,
                            int margin, int valueMode, int combine)
{
    WireLocData(m_Loc);
    // The defaults need a name of their own, because cp may refer to them until the method ends
    // when there is no frame.
    const TAGClusterParams defaults = CClusterParams::Defaults();
    CViewFrame* frame = GetViewFrame();
    const TAGClusterParams& cp = frame ? frame->ClusterSettings() : defaults;
    if (!m_Loc.PreparePixel(m_nGraphType, width, height, sensors, sensorSize, origin, yFrom, xFrom, sides,
                            param, margin, valueMode, combine, cp.nLengthX, cp.nWidthY, cp.nCountMode))
        return 0;
    m_nYMax = m_Loc.m_nYMax;
    m_bSmoothed = m_Loc.m_bSmoothed;
    m_nJbtCount = 0;
    // The view shows the scheme unless the strips keep their own ranges.
    if (m_pView) {
        // A missing strip counts as automatic. The axes are decided separately, so a hand-set X
        // range survives while Y follows the scheme, and the other way round.
        const bool autoX = !m_pXScale || m_pXScale->m_State.bAuto;
        const bool autoY = !m_pYScale || m_pYScale->m_State.bAuto;
        const int xLow = autoX ? m_Loc.m_nLocXMin : m_pXScale->m_State.nFrom;
        const int xHigh = autoX ? m_Loc.m_nLocXMax : m_pXScale->m_State.nTo;
        const int yLow = autoY ? m_Loc.m_nLocYMin : m_pYScale->m_State.nFrom;
        const int yHigh = autoY ? m_Loc.m_nYMax : m_pYScale->m_State.nTo;
        // A range of zero width or height is not passed on. The arguments go in the order left,
        // top, right, bottom, which is why yHigh precedes yLow.
        if (xHigh != xLow && yHigh != yLow)
            m_pView->SetRanges(xLow, yHigh, xHigh, yLow, 0);
    }
    // The scheme's new extent keeps its shape at once.
    ApplyEqualScales();
    Invalidate();
    return 1;
}

void CGraphWnd::ApplyEqualScales()
{
    // Only the maps, whose two axes are lengths: the linear layout's Y axis counts events.
    const int t = m_nGraphType;
    const bool map = t == 3 || t == 9 || t == 10 || t == 11 || t == 13 || t == 14;
    if (!m_bKeepAspect || !map || !m_pView || !m_pXScale || !m_pYScale)
        return;
    // Equal scales need freedom on both axes. A range set by hand on either one is respected and
    // the whole adjustment is dropped.
    if (!m_pXScale->m_State.bAuto || !m_pYScale->m_State.bAuto)
        return;
    const int xMin = m_Loc.m_nLocXMin, xMax = m_Loc.m_nLocXMax, yMin = m_Loc.m_nLocYMin;
    // Without an extent in both directions, or without a plot size, there is no ratio to work out.
    if (xMax == xMin || m_nYMax == yMin || width() <= 0 || height() <= 0)
        return;
    // New ranges can change the strips' widths and so the plot's size, which asks again from
    // inside: the outer call then runs once more on the size reached.
    if (m_nEqualScalesDepth > 0) {
        // A nested call only leaves this note; the pass that is already running picks it up after
        // SetRanges returns.
        m_nEqualScalesDepth = 2;
        return;
    }
    // The number of passes is limited, so that strips whose widths keep changing back and forth
    // with the ranges cannot keep the loop going.
    for (int pass = 0; pass < 4; ++pass) {
        // The marker is 0 when idle, 1 during a pass and 2 once a nested call has asked for
        // another one. It goes back to 1 at the start of each pass, so that only requests made
        // during that pass count.
        m_nEqualScalesDepth = 1;
        const SDataRange r = CClientMapping::EqualScales(xMin, xMax, yMin, m_nYMax, width(), height());
        const SDataRange cur = GetDataRange();
        // Ranges that already fit are not set again, which also avoids triggering another resize.
        if (!(r == cur))
            m_pView->SetRanges(r.nXFrom, r.nYTop, r.nXTo, r.nYBottom, 0);
        const bool again = m_nEqualScalesDepth == 2;
        m_nEqualScalesDepth = 0;
        if (!again)
            break;
    }
}

// Loading the criterion restarts the classification, because counts gathered under the old limits
// mean nothing under new ones.
void CGraphWnd::LoadAmpCrit(int show, int rule, const int32_t limits[4])
{
    m_nAmpClass = m_nAmpCountLow = m_nAmpCountHigh = 0;
    m_bAmpCritShow = show;
    m_nAmpCritRule = rule;
    // The array parameter is really a pointer, so the size is taken from the member. The caller
    // must supply four limits.
    std::memcpy(m_nAmpLimit, limits, sizeof(m_nAmpLimit));
}

void CGraphWnd::LoadJbtCrit(int show, int mode, const float limits[3])
{
    // The bit pattern of all ones is a NaN, for which every "greater than 0" test fails.
    // CountAmpClass and UpdateClassTexts use exactly that test, so a NaN switches the count
    // criterion off. Mode 1 belongs to the zones drawn by JbtZones.
    for (int i = 0; i < 3; ++i)
        m_fJbtLimit[i] = show && mode == 0 ? limits[i] : std::bit_cast<float>(0xFFFFFFFFu);
}

void CGraphWnd::LoadAmpCrit()
{
    int show = 0, rule = 0;
    int32_t limits[4] = {};
    CViewFrame* frame = GetViewFrame();
    // Without a frame or stored settings the criterion is loaded as switched off, but the counters
    // are still restarted by the call below.
    if (!frame || !frame->AmpCritSettings(&show, &rule, limits))
        show = rule = 0;
    LoadAmpCrit(show, rule, limits);
}

void CGraphWnd::LoadJbtCrit()
{
    int show = 0, mode = 0;
    float limits[3] = {};
    CViewFrame* frame = GetViewFrame();
    if (!frame || !frame->JbtCritSettings(&show, &mode, limits))
        show = 0;
    LoadJbtCrit(show, mode, limits);
}

void CGraphWnd::CountAmpClass(int v)
{
    const int32_t* l = m_nAmpLimit;
    // The first rule compares values with l[0] and l[1], and the counts with l[2] and l[3]. Take
    // the limits 40, 60, 10, 2: a value of 65 adds to both counters, the third value above 60
    // gives class 2, and the eleventh above 40 gives class 3.
    if (m_nAmpCritRule != 0) {
        m_nAmpClass = 1;
        if (v > l[1])
            ++m_nAmpCountHigh;
        if (v > l[0])
            ++m_nAmpCountLow;
        if (m_nAmpCountHigh > l[3])
            m_nAmpClass = 2;
        // This test comes last on purpose: if both counts are exceeded, class 3 replaces class 2.
        if (m_nAmpCountLow > l[2])
            m_nAmpClass = 3;
    } else {
        // The other rule splits the values at l[1] and does not use l[0]. A value equal to l[1]
        // counts as high.
        if (v < l[1])
            ++m_nAmpCountLow;
        else
            ++m_nAmpCountHigh;
        // One high value is enough for class 3, and l[2] of them give class 4. Without a high
        // value, l[3] low ones make class 2. With l[1] = 60, l[2] = 5 and l[3] = 10, nine values
        // of 50 give class 1, the tenth gives 2 and a following 60 gives 3.
        if (m_nAmpCountHigh > 0)
            m_nAmpClass = m_nAmpCountHigh >= l[2] ? 4 : 3;
        else
            m_nAmpClass = m_nAmpCountLow >= l[3] ? 2 : 1;
    }
    // Limits that are switched off are NaN and fail these tests, so the count runs only while all
    // three are set.
    if (m_fJbtLimit[0] > 0 && m_fJbtLimit[1] > 0 && m_fJbtLimit[2] > 0)
        ++m_nJbtCount;
}

void CGraphWnd::GrowLocRange(double v)
{
    if (!m_Loc.GrowLocRange(v))
        return;
    m_nYMax = m_Loc.m_nYMax;
    // The lower bound comes from the table entry for the step just reached, so both ends of the
    // axis grow together. A layout that starts at 0 keeps 0.
    const int yMin = m_Loc.m_nLocYMin != 0 ? CRangeSteps::kLowerTable[m_Loc.m_nLocStep] : 0;
    // The stored maximum follows the data in either case, but the visible range moves only while
    // the Y axis is automatic. The X range is passed through unchanged.
    if (m_bYAutoRange && m_pView) {
        const SDataRange r = GetDataRange();
        m_pView->SetRanges(r.nXFrom, m_nYMax, r.nXTo, yMin, 0);
    }
}

void CGraphWnd::AddLocalPoint(int position, int value, unsigned hits, const int32_t* refs,
                              const int16_t* first, const int16_t* second)
{
    if (m_Loc.m_pLocBars.empty())
        return;
    // In value mode the amplitude classes are not counted here, and a zero value is not counted in
    // either mode.
    if (!m_Loc.m_bValueMode && value != 0)
        CountAmpClass(value);
    if (!m_Loc.AddLocalPoint(position, value, hits, refs, first, second))
        return;
    const int i = m_Loc.BarAt(position);
    // The axis is grown from the bar's resulting height, not from the value just added, because
    // one bar gathers many points. A negative index means that no bar covers the position.
    if (i >= 0)
        GrowLocRange(m_Loc.m_pLocBars[size_t(i)].nValue);
    Invalidate();
}

void CGraphWnd::AddLocalPixel(uint64_t point, int value, unsigned hits, const int32_t* refs,
                              const int16_t* first, const int16_t* second)
{
    if (value != 0)
        CountAmpClass(value);
    // The point packs two signed 32-bit coordinates, x in the low half and y in the high half:
    // 0x0000000500000003 is x = 3, y = 5. Going through uint32_t drops the upper bits first, so a
    // low half of 0xFFFFFFFF becomes x = -1.
    const int x = int(uint32_t(point)), y = int(uint32_t(point >> 32));
    if (m_Loc.AddLocalPixel(x, y, value, hits, refs, first, second))
        Invalidate();
}

int CGraphWnd::ClearLocation()
{
    // A smoothed layout has to be taken back with UndoSmoothing before it can be cleared.
    if (!IsLocationView() || m_Loc.m_bSmoothed)
        return 0;
    if (!m_Loc.ClearLocation(m_nGraphType))
        return 0;
    // Only the bar layout has a Y axis that counts events, so only there does clearing change the
    // range. On the maps both axes are lengths and stay as they are.
    if (m_nGraphType == 4) {
        m_nYMax = m_Loc.m_nYMax;
        if (m_bYAutoRange && m_pView) {
            const SDataRange r = GetDataRange();
            // An emptied bar view goes back to a small range with 10 at the top. Its bottom is -2
            // if the layout has a lower bound other than 0, and 0 if not.
            m_pView->SetRanges(r.nXFrom, 10, r.nXTo, m_Loc.m_nLocYMin != 0 ? -2 : 0, 0);
        }
    }
    Invalidate();
    return 1;
}

void CGraphWnd::RestoreLocation()
{
    if (!IsLocationView() || m_Loc.m_bSmoothed || !m_Loc.m_bCleared)
        return;
    m_Loc.RestoreLocation(m_nGraphType);
    if (m_nGraphType == 4) {
        int largest = 0;
        for (const TAGLocBar& b : m_Loc.m_pLocBars)
            largest = std::max(largest, b.nValue);
        // The range starts from the smaller of the two maxima and is then grown to the tallest
        // restored bar, so an auto-scaled view fits the bars that came back.
        m_Loc.m_nYMax = std::min(m_Loc.m_nYMax, m_nYMax);
        GrowLocRange(largest);
    }
    Invalidate();
}

int CGraphWnd::FitClastMap()
{
    // Cleared data cannot be smoothed; RestoreLocation has to come first.
    if (!IsLocationView() || m_Loc.m_bCleared)
        return 0;
    // Bars also need a smoothing radius, and without one the method stops before a progress window
    // appears.
    if (m_nGraphType == 4 && m_Loc.m_nSmoothRadius == 0)
        return 0;
    std::unique_ptr<CProgressDlg> progress(new CProgressDlg);
    // Passes are counted from 0 inside, so the first one is announced as 1.
    const QString caption =
        zk::LoadString(viewstr::IDS_SMOOTHING) + QString::asprintf(" %i ", m_Loc.m_nSmoothPass + 1) + "...";
    progress->Create(this);
    progress->setWindowTitle(caption);
    progress->SetRange(0, 100);
    progress->SetPos(0);
    // The callback refers to the local dialog pointer. It must be removed before the dialog is
    // released and before this method returns, or a later smoothing would call into a dead
    // variable.
    m_Loc.m_fnProgress = [&progress](int pos) { progress->SetPos(pos); };
    const int r = m_Loc.FitClastMap(m_nGraphType);
    m_Loc.m_fnProgress = nullptr;
    progress.reset();
    if (!r)
        return 0;
    // Once this is set, DrawLocPoints paints cells instead of points and a right click no longer
    // collects hits. The old selection is dropped for the same reason.
    m_bSmoothed = 1;
    m_nRegionPoints = 0;
    m_bRegionFixed = 0;
    Invalidate();
    return 1;
}

void CGraphWnd::UndoSmoothing()
{
    if (!IsLocationView() || m_Loc.m_bCleared || !m_Loc.m_bSmoothed)
        return;
    m_Loc.UndoSmoothing(m_nGraphType);
    m_bSmoothed = 0;
    Invalidate();
}

void CGraphWnd::MarkNewEvents()
{
    m_Loc.MarkNewEvents(m_nGraphType);
    Invalidate();
}

void CGraphWnd::UpdateSensorBrushes()
{
    CKernel* kernel = GetViewKernel();
    // Without a kernel every sensor gets colour 0, which is black.
    m_Loc.UpdateSensorColours(
        [kernel](int ch) { return kernel ? uint32_t(kernel->H_GetChannelColor(UINT(ch))) : 0u; });
    Invalidate();
}

// ---- painting --------------------------------------------------------------------------------------

void CGraphWnd::DrawLocShape(QPainter& p)
{
    const CLocData& l = m_Loc;
    // These short names copy the scheme's geometry. R1 and R2 are the scheme's sides and
    // parameter, and their meaning depends on the layout: a radius or half-width in one, a number
    // of sectors in another.
    const int OX = l.m_nOriginX, OY = l.m_nOriginY, XL = l.m_nLocXMin, XR = l.m_nLocXMax, YB = l.m_nLocYMin,
              YT = l.m_nYMax, R1 = l.m_nSchemeSides, R2 = l.m_nSchemeParam;
    // Axis values go to logical units and from there to device units, both as doubles, so outlines
    // are not rounded to whole logical steps.
    auto dev = [this](double x, double y) {
        return m_Map.LogicalToDevice(QPointF(m_Map.XToLogicalD(x), m_Map.YToLogicalD(y)));
    };
    // Normalizing lets the callers name two opposite corners in either order, whichever way the
    // device axis runs.
    auto rect = [&](double x0, double y0, double x1, double y1) {
        return QRectF(dev(x0, y0), dev(x1, y1)).normalized();
    };
    p.save();
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(ColorFromRef(0xE0E0E0));
    switch (m_nGraphType) {
    case 11:
        // The shapes are filled, so the larger circle has to be drawn first or it would hide the
        // inner one.
        p.drawEllipse(rect(-XR, -XR, XR, XR));
        p.drawEllipse(rect(-R2, -R2, R2, R2));
        break;
    case 14: {
        QPolygonF q;
        // A trapezoid whose half-width goes from R1 at the origin's end to R2 at the far end. With
        // a zero origin, R1 = 50, R2 = 30 and XR = 200, its corners are (0, 50), (0, -50), (200,
        // -30) and (200, 30). The other variant runs along Y.
        if (m_nVariant == 0)
            q << dev(-OX, R1 - OY) << dev(-OX, -R1 - OY) << dev(XR, -R2 - OY) << dev(XR, R2 - OY);
        else
            q << dev(R1 - OX, -OY) << dev(-R1 - OX, -OY) << dev(-R2 - OX, YB) << dev(R2 - OX, YB);
        p.drawPolygon(q);
        break;
    }
    case 9: {
        // The variant packs two choices: the low 16 bits give the direction and the high 16 bits
        // the form. 0x00020000 is horizontal and flat, 0x00020001 is vertical and flat.
        const bool horizontal = (m_nVariant & 0xFFFF) == 0;
        const bool flat = (uint32_t(m_nVariant) >> 16) == 2;
        const double D = std::abs(horizontal ? OY + YB : OX + XL);
        // The half-height is rounded to a whole multiple of pi. For D = 100, 100 / pi = 31.83
        // becomes 32, and the band is 100.53.
        const double band = RoundToInt(D / std::numbers::pi) * std::numbers::pi;
        if (flat) {
            // The flat form is a body with a separate rectangle for each end. An end of size 0 is
            // left out.
            if (horizontal) {
                if (R1)
                    p.drawRect(rect(XL, -band - OY, 0, band - OY));
                p.drawRect(rect(0, -band - OY, XR - R2, band - OY));
                if (R2)
                    p.drawRect(rect(XR - R2, -band - OY, XR, band - OY));
            } else {
                if (R1)
                    p.drawRect(rect(-band - OX, YT - R1, band - OX, YT));
                p.drawRect(rect(-band - OX, YT - R1, band - OX, 0));
                if (R2)
                    p.drawRect(rect(-band - OX, 0, band - OX, YB));
            }
        } else if (horizontal) {
            // Here the ends are circles and the body lies between them. With a zero origin and R1
            // = 20, the first circle covers x from 0 to 40 and the body starts at 40.
            if (R1)
                p.drawEllipse(rect(-OX, -R1 - OY, 2 * R1 - OX, R1 - OY));
            p.drawRect(rect(2 * R1 - OX, -band, XR - 2 * R2, band));
            if (R2)
                p.drawEllipse(rect(XR - 2 * R2, -R2 - OY, XR, R2 - OY));
        } else {
            if (R1)
                p.drawEllipse(rect(R1 - OX, -OY, -R1 - OX, -OY - 2 * R1));
            p.drawRect(rect(-band, -OY - 2 * R1, band, YB + 2 * R2));
            if (R2)
                p.drawEllipse(rect(R2 - OX, YB, -OX - R2, YB + 2 * R2));
        }
        break;
    }
    case 10: {
        const double H = l.m_dSchemeHalfHeight, W = l.m_dSchemeStep, A = l.m_dSchemeRadius;
        // In the other variant the sectors are replaced by one rectangle of the full length and
        // twice the half-height.
        if (m_nVariant != 0) {
            p.drawRect(rect(0, -H, XR, H));
            break;
        }
        // Each sector is two chords: the part of a circle beyond the sector's middle line, from the
        // left circle and from the right one.
        auto chord = [&](double left, double right, double mid, bool leftSide) {
            QPainterPath circle;
            circle.addEllipse(rect(left - OX, -A - OY, right - OX, A - OY));
            const QRectF box = rect(left - OX, -A - OY, right - OX, A - OY);
            // The circle is cut at the device x of the sector's middle line, so the clip matches
            // the pixels the path is drawn on.
            const double cut = dev(mid - OX, 0).x();
            QPainterPath half;
            // The clip reaches one pixel beyond the circle on its outer sides, so that it trims
            // the path at the middle line and nowhere else.
            half.addRect(
                leftSide ? QRectF(QPointF(box.left() - 1, box.top() - 1), QPointF(cut, box.bottom() + 1))
                         : QRectF(QPointF(cut, box.top() - 1), QPointF(box.right() + 1, box.bottom() + 1)));
            p.drawPath(circle.intersected(half));
        };
        // Sector i spans i * W to (i + 1) * W. With W = 10, A = 50 and i = 1, the left circle
        // covers 10 to 110 and is kept up to 15. The right circle of the next loop covers -80 to
        // 20 and is kept from 15 on.
        for (int i = 0; i < R1; ++i)
            chord(i * W, i * W + 2 * A, i * W + W / 2, true);
        for (int i = 0; i < R1; ++i)
            chord((i + 1) * W - 2 * A, (i + 1) * W, i * W + W / 2, false);
        break;
    }
    default:
        break;
    }
    p.restore();
}

void CGraphWnd::DrawLocMesh(QPainter& p)
{
    const CLocData& l = m_Loc;
    // The bars and the picture scheme have no mesh. For the maps it also needs the shapes option,
    // sensors and a grid with cells in both directions.
    if (!m_bShapes || m_nGraphType == 4 || m_nGraphType == 13 || l.m_pSensors.empty() || !l.m_nCellsX ||
        !l.m_nCellsY)
        return;
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    QVector<QLineF> lines;
    auto dev = [this](double x, double y) {
        return m_Map.LogicalToDevice(QPointF(m_Map.XToLogicalD(x), m_Map.YToLogicalD(y)));
    };
    // The grid's lines lie within its int bounds; the products on the way there may not.
    for (int k = 0; k <= l.m_nCellsY; ++k) {
        const int64_t y = l.m_nGridYMin + int64_t(k) * l.m_nCellHeight;
        // Lines outside the visible range are left out, and the ends of the others are cut to
        // whichever is tighter, the grid or the view. Ten cells have eleven lines, hence the
        // inclusive loop.
        if (y >= yMin && y <= yMax)
            lines.append(QLineF(dev(std::max(xMin, l.m_nGridXMin), double(y)),
                                dev(std::min(l.m_nGridXMax, xMax), double(y))));
    }
    for (int k = 0; k <= l.m_nCellsX; ++k) {
        const int64_t x = l.m_nGridXMin + int64_t(k) * l.m_nCellWidth;
        if (x >= xMin && x <= xMax)
            lines.append(QLineF(dev(double(x), std::max(yMin, l.m_nGridYMin)),
                                dev(double(x), std::min(l.m_nGridYMax, yMax))));
    }
    p.setPen(QPen(ColorFromRef(0x808000), 0));
    p.drawLines(lines);
}

void CGraphWnd::DrawSensors(QPainter& p)
{
    const CLocData& l = m_Loc;
    if (l.m_pSensors.empty())
        return;
    CKernel* kernel = GetViewKernel();
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    auto dev = [this](double x, double y) {
        return m_Map.LogicalToDevice(QPointF(m_Map.XToLogicalD(x), m_Map.YToLogicalD(y)));
    };
    p.save();
    // In the bar layout the sensors are joined by a line. Their x is clamped rather than filtered,
    // so that the line still reaches the plot's edge when a sensor lies outside the range.
    if (m_nGraphType == 4) {
        QPolygonF line;
        for (const TAGSensorImage& s : l.m_pSensors)
            line << dev(std::clamp(s.nX, xMin, xMax), s.nY);
        p.setPen(QPen(ColorFromRef(m_crText), 0));
        p.drawPolyline(line);
    }
    // The sensor size is converted from axis units to pixels as a distance from the origin. The
    // radius never drops below 3 pixels, so sensors stay visible when zoomed out.
    const double hx = std::max(3.0, std::abs(m_Map.LogicalToDeviceX(m_Map.XToLogical(l.m_nSensorSize, 0))) -
                                        std::abs(m_Map.LogicalToDeviceX(0)));
    const double hy = std::max(3.0, hx);
    const QFontMetrics fm(p.font());
    for (const TAGSensorImage& s : l.m_pSensors) {
        if (s.nX < xMin || s.nX > xMax || s.nY < yMin || s.nY > yMax)
            continue;
        const QPointF c = dev(s.nX, s.nY);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(ColorFromRef(s.crBrush));
        p.drawEllipse(c, hx, hy);
        // On the maps, and for a sensor without an id, the label is requested with id 0 instead of
        // the sensor's own. Without a kernel it is the channel number counted from 1.
        const bool plain = s.nId == 0 || m_nGraphType == 9 || m_nGraphType == 10 || m_nGraphType == 11 ||
                           m_nGraphType == 13 || m_nGraphType == 14;
        const QString label = kernel
                                  ? kernel->H_GetChanString(UINT(s.nChannel), plain ? 0 : UINT(s.nId), 1, -1)
                                  : QString::number(s.nChannel + 1);
        const int tw = fm.horizontalAdvance(label);
        double tx = c.x() + 2 * hx;
        // The label normally stands to the right of the mark and moves to the left if it would
        // cross the plot's right edge. The test below lifts it in the same way at the bottom edge.
        if (tx + tw > m_Map.LogicalToDeviceX(m_Map.XToLogicalD(xMax)))
            tx = c.x() - tw - 2 * hx;
        double ty = c.y();
        if (ty + fm.height() > m_Map.LogicalToDeviceY(m_Map.YToLogicalD(yMin)))
            ty -= fm.height();
        p.setPen(ColorFromRef(m_crText));
        // The text is placed by its baseline, so the ascent is added to make ty its top edge.
        p.drawText(QPointF(tx, ty + fm.ascent()), label);
    }
    // Limit lines of the scheme.
    int32_t g[9];
    std::memcpy(g, m_LocGeometry, sizeof(g));
    QPen dot(Qt::white, 0, Qt::DotLine);
    // The frame's pen replaces the white dotted default only if it has a visible style.
    if (CViewFrame* frame = GetViewFrame(); frame && frame->GDIContainer().m_penTotalDot.style() != Qt::NoPen)
        dot = frame->GDIContainer().m_penTotalDot;
    p.setPen(dot);
    // The first flag turns on two vertical lines at g[3] and g[4], and the second two horizontal
    // ones at g[5] and g[6]. Each line spans the whole visible range.
    if (g[0]) {
        p.drawLine(dev(g[3], yMin), dev(g[3], yMax));
        p.drawLine(dev(g[4], yMin), dev(g[4], yMax));
    }
    if (g[1]) {
        p.drawLine(dev(xMin, g[5]), dev(xMax, g[5]));
        p.drawLine(dev(xMin, g[6]), dev(xMax, g[6]));
    }
    p.restore();
}

void CGraphWnd::UpdateClassTexts()
{
    static const char* const kClass[4] = {"I class", "II class", "III class", "IV class"};
    // The class runs from 1 to 4 and indexes the table less one. Class 0 means that nothing has
    // been counted yet and leaves the text empty, as does a criterion that is not shown.
    m_arrInfo[0] = m_bAmpCritShow && m_nAmpClass >= 1 && m_nAmpClass <= 4
                       ? QString::fromLatin1(kClass[m_nAmpClass - 1])
                       : QString();
    const float* f = m_fJbtLimit;
    QString jbt;
    if (f[0] > 0 && f[1] > 0 && f[2] > 0 && m_nJbtCount != 0) {
        const double n = m_nJbtCount;
        // The limits are tested from the highest down, so the first one exceeded decides. With
        // limits 10, 20 and 30, a count of 25 gives III, and a count of exactly 10 is still I.
        const char* cls = n > f[2] ? "IV" : n > f[1] ? "III" : n > f[0] ? "II" : "I";
        jbt = QStringLiteral("JB/T(E): ") + QString::fromLatin1(cls);
    }
    m_arrInfo[2] = jbt;
}

void CGraphWnd::DrawLocPoints(QPainter& p)
{
    const CLocData& l = m_Loc;
    CViewFrame* frame = GetViewFrame();
    CKernel* kernel = GetViewKernel();
    const TAGClusterParams defaults = CClusterParams::Defaults();
    const TAGClusterParams& cp = frame ? frame->ClusterSettings() : defaults;
    DrawSensors(p);
    // A smoothed picture cannot follow a system that is no longer in state 0, so painting falls
    // back to points. Both flags are cleared together, because the window and its data each keep
    // one.
    if (m_bSmoothed && kernel && kernel->GetSystemState() != 0)
        m_bSmoothed = m_Loc.m_bSmoothed = 0;
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    const int32_t* bounds = l.m_bValueMode ? cp.nAmpBounds : cp.nCountBounds;
    const int32_t* colours = l.m_bValueMode ? cp.nAmpColors : cp.nCountColors;
    // Sorts a value into five levels by the first upper bound it does not exceed. With bounds 5,
    // 10, 20 and 50, a 10 is level 1 and a 51 is level 4. The scan expects ascending bounds.
    auto level = [bounds](int v) {
        for (int t = 0; t < 4; ++t)
            if (v <= bounds[t])
                return t;
        return 4;
    };
    if (!m_bSmoothed) {
        // One marker array per level, filled at once.
        std::vector<int32_t> byLevel[5];
        // Points before m_nPercentBase are not drawn, though they are included in the total shown
        // in the corner text.
        for (int i = l.m_nPercentBase; i < l.m_nLocPoints; ++i) {
            const int x = l.m_arrLocPoints[2 * size_t(i)], y = l.m_arrLocPoints[2 * size_t(i) + 1];
            if (x < xMin || x >= xMax || y < yMin || y >= yMax)
                continue;
            const int cell = l.CellIndex(x, y);
            const int v = l.m_pGrid.empty() ? 0 : l.m_pGrid[size_t(cell < 0 ? 0 : cell)].nShown;
            int t = 0;
            // Counts are coloured by the point's cell. In value mode, combine mode 2 uses the
            // point's own value, modes 0 and 1 use the cell's, and another mode leaves level 0.
            if (!l.m_bValueMode)
                t = level(v);
            else if (l.m_nValueCombine == 2)
                t = level(size_t(i) < l.m_arrPointValues.size() ? l.m_arrPointValues[size_t(i)] : 0);
            else if (l.m_nValueCombine == 0 || l.m_nValueCombine == 1)
                t = level(v);
            byLevel[t].push_back(m_Map.XToLogicalD(x));
            byLevel[t].push_back(m_Map.YToLogicalD(y));
        }
        // Levels are painted in ascending order, so where markers overlap the higher one stays on
        // top.
        for (int t = 0; t < 5; ++t)
            if (!byLevel[t].empty())
                FillMarkers(p, byLevel[t], QBrush(ColorFromRef(uint32_t(colours[t]))));
        // The newest points of a live measurement, inverted.
        if (kernel && !kernel->m_bFileLoaded && l.m_nFirstNew >= 0) {
            std::vector<int32_t> fresh;
            // The new points are limited to those actually drawn above, because a mark without a
            // point beneath it would invert the bare background.
            for (int i = std::max(l.m_nFirstNew, l.m_nPercentBase); i < l.m_nLocPoints; ++i) {
                const int x = l.m_arrLocPoints[2 * size_t(i)], y = l.m_arrLocPoints[2 * size_t(i) + 1];
                if (x >= xMin && x < xMax && y >= yMin && y < yMax) {
                    fresh.push_back(m_Map.XToLogicalD(x));
                    fresh.push_back(m_Map.YToLogicalD(y));
                }
            }
            if (!fresh.empty()) {
                p.save();
                // Drawing white in difference mode inverts what is already there, so this has to
                // follow the normal markers.
                p.setCompositionMode(QPainter::CompositionMode_Difference);
                FillMarkers(p, fresh, QBrush(Qt::white));
                p.restore();
            }
        }
    } else if (l.m_nCellsX) {
        for (int ix = 0; ix < l.m_nCellsX; ++ix)
            for (int iy = 0; iy < l.m_nCellsY; ++iy) {
                const int v = l.m_pGrid[size_t(ix) * size_t(l.m_nCellsY) + size_t(iy)].nShown;
                // An empty cell is not painted, so the scheme behind it stays visible.
                if (v == 0)
                    continue;
                const double x0 = l.m_nGridXMin + double(ix) * l.m_nCellWidth;
                const double y0 = l.m_nGridYMin + double(iy) * l.m_nCellHeight;
                const QPointF a =
                    m_Map.LogicalToDevice(QPointF(m_Map.XToLogicalD(x0), m_Map.YToLogicalD(y0)));
                const QPointF b = m_Map.LogicalToDevice(
                    QPointF(m_Map.XToLogicalD(x0 + l.m_nCellWidth), m_Map.YToLogicalD(y0 + l.m_nCellHeight)));
                p.fillRect(QRectF(a, b).normalized(), ColorFromRef(uint32_t(colours[level(v)])));
            }
    }
    int top = m_Map.YToLogicalD(yMax) - 20;
    if (!m_bSmoothed && l.m_nLocPoints != 0) {
        const unsigned P = unsigned(l.m_nLocPoints), Q = unsigned(l.m_nPercentBase);
        // With 120 points of which 20 lie before the base, the text is "100(120)". With none
        // before it the text is "120", and with all of them before it "(120)".
        const QString text = Q == P   ? QString::asprintf("(%u)", P)
                             : Q != 0 ? QString::asprintf("%u(%u)", P - Q, P)
                                      : QString::asprintf("%u", P);
        const QRect box = TextRect(p, text, m_Map.XToLogicalD(xMax) - 20, top);
        p.setPen(ColorFromRef(m_crText));
        p.drawText(box, Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip, text);
        // The class texts start below the count: its height plus 5 pixels is converted to logical
        // units and subtracted, since logical y grows upwards here.
        top = m_Map.YToLogicalD(yMax) - 20 - RoundToInt((box.height() + 5) * m_Map.UnitsPerPixelY());
    }
    // The texts must be brought up to date before DrawInfoTexts, because the counters have been
    // moving since the last painting.
    UpdateClassTexts();
    DrawInfoTexts(&p, top);
    // The marks invert finished pixels, so they come after the points and texts.
    HighlightLocPoints(p);
}

void CGraphWnd::DrawLocBars(QPainter& p, int printing)
{
    const CLocData& l = m_Loc;
    CKernel* kernel = GetViewKernel();
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMax = std::max(r.nYTop, r.nYBottom);
    const QBrush brush(ColorFromRef(0xFF));
    for (unsigned i = 0; i < l.m_nBars && i < l.m_pLocBars.size(); ++i) {
        const TAGLocBar& b = l.m_pLocBars[i];
        // A bar is drawn only if it lies wholly inside the X range, with the right edge excluded.
        // FixedSelectionItems uses the same test, and the two have to stay alike.
        if (b.nFrom < xMin || b.nTo >= xMax || b.nValue == b.nBase)
            continue;
        double right = m_Map.XToLogicalD(b.nTo);
        const double left = m_Map.XToLogicalD(b.nFrom);
        // A bar narrower than a pixel is widened to one on screen.
        if (!printing && right - left < m_nUnitsPerPixelX + 1)
            right = left + m_nUnitsPerPixelX + 1;
        const QPointF a = m_Map.LogicalToDevice(QPointF(left, ValueToLogicalY(b.nBase)));
        // A bar taller than the visible range is cut off at its top, so it does not run out over
        // the plot's upper edge.
        const QPointF c = m_Map.LogicalToDevice(QPointF(right, ValueToLogicalY(std::min(b.nValue, yMax))));
        const QRectF rect = QRectF(a, c).normalized();
        p.fillRect(rect, brush);
        // In this layout m_nFirstNew names a single bar, whereas for points it is the start of a
        // run. That bar is inverted during a live measurement.
        if (int(i) == l.m_nFirstNew && kernel && !kernel->m_bFileLoaded) {
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_Difference);
            p.fillRect(rect, Qt::white);
            p.restore();
        }
    }
    int top = m_Map.YToLogicalD(yMax) - 20;
    if (!m_bSmoothed && l.m_nLocEvents != 0) {
        const unsigned T = unsigned(l.m_nLocEvents), S = unsigned(l.m_nLocEventsMark);
        const QString text = S == T   ? QString::asprintf("(%u)", T)
                             : S != 0 ? QString::asprintf("%u(%u)", T - S, T)
                                      : QString::asprintf("%u", T);
        const QRect box = TextRect(p, text, m_Map.XToLogicalD(xMax) - 20, top);
        p.setPen(ColorFromRef(m_crText));
        p.drawText(box, Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip, text);
        top = m_Map.YToLogicalD(yMax) - 20 - RoundToInt((box.height() + 5) * m_Map.UnitsPerPixelY());
    }
    UpdateClassTexts();
    DrawInfoTexts(&p, top);
    HighlightLocBars(p, printing);
    DrawPicture(p);
    // The sensors come last, so the picture drawn just before cannot cover them.
    DrawSensors(p);
}

void CGraphWnd::DrawLocation(QPainter& p, int printing)
{
    switch (m_nGraphType) {
    case 3:
    case 9:
    case 10:
    case 11:
    case 14:
        DrawLocPoints(p);
        break;
    case 4:
        DrawLocBars(p, printing);
        break;
    case 13:
        DrawPictureItems(p, printing);
        break;
    default:
        break;
    }
}

// ---- picture-scheme items ------------------------------------------------------------------------

void CGraphWnd::DrawPictureItems(QPainter& p, int printing)
{
    CViewFrame* frame = GetViewFrame();
    const QFont previous = p.font();
    auto userFont = [&](int index) {
        if (frame)
            p.setFont(frame->GDIContainer().m_fontUser[index]);
    };
    // In print, font 3 serves every text. On screen, counts use font 1 and names font 2, so the
    // font is switched again before each of them.
    userFont(printing ? 3 : 1);
    // The items are opaque pointers, and only the registered reader can decode them. Without it
    // the shapes are skipped and just the sensors are drawn.
    if (m_nPictureItems && CPictureItem::s_fnRead) {
        auto dev = [this](double x, double y) {
            return m_Map.LogicalToDevice(QPointF(m_Map.XToLogicalD(x), m_Map.YToLogicalD(y)));
        };
        SPictureItem item;
        for (const void* raw : m_arrPictureItems) {
            if (!raw || !CPictureItem::s_fnRead(raw, item))
                continue;
            const uint32_t colour = item.crColor;
            QPolygonF shape;
            for (int k = 0; k < 4; ++k)
                shape << dev(item.nX[k], item.nY[k]);
            p.setPen(Qt::NoPen);
            p.setBrush(ColorFromRef(colour));
            p.drawPolygon(shape, Qt::OddEvenFill);
            const auto [xLow, xHigh] = std::minmax({item.nX[0], item.nX[1], item.nX[2], item.nX[3]});
            const auto [yLow, yHigh] = std::minmax({item.nY[0], item.nY[1], item.nY[2], item.nY[3]});
            if (item.bCountShown) {
                if (!printing)
                    userFont(1);
                const QString count = QString::number(item.nCount);
                // A count without a name stands at the item's third corner. If a name is shown
                // too, the high four bits of byNamePos decide: non-zero puts the count at the
                // upper Y end, zero at the lower.
                if (!item.bNameShown)
                    DrawLabel(p, count, colour, item.nX[2], item.nY[2], 0, 0);
                else if (item.byNamePos >> 4)
                    DrawLabel(p, count, colour, xHigh, yHigh, 0, 8);
                else
                    DrawLabel(p, count, colour, xHigh, yLow, 0, 0);
            }
            if (item.bNameShown) {
                if (!printing)
                    userFont(2);
                const double middle = (double(xLow) + xHigh) / 2;
                // The low four bits place the name: 9 puts it at the upper Y end, another value at
                // the lower. A byte of 0x19 therefore has both texts at the upper end, the count
                // at the right and the name in the middle.
                if ((item.byNamePos & 0x0F) == 9)
                    DrawLabel(p, item.strLabel, colour, middle, yHigh, 0, 9);
                else
                    DrawLabel(p, item.strLabel, colour, middle, yLow, 0, 1);
            }
        }
    }
    p.setFont(previous);
    DrawSensors(p);
}

// ---- JB/T(H) zones -----------------------------------------------------------------------------------

std::vector<CGraphWnd::SJbtZone> CGraphWnd::JbtZones() const
{
    std::vector<SJbtZone> zones;
    CViewFrame* frame = GetViewFrame();
    float limits[3];
    int show = 0, mode = 0;
    // The zones belong to bar windows of one kind and to mode 1. LoadJbtCrit takes mode 0, so the
    // two forms of the criterion are never active together. The limits are read only after the
    // frame has filled them in.
    if (m_nGraphType != 2 || !m_pView || m_pView->m_nWndType != 7 || !frame ||
        !frame->JbtCritSettings(&show, &mode, limits) || !show || mode != 1)
        return zones;
    const SDataRange& r = GetDataRange();
    const double yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    static const char* const kNames[4] = {"JB/T(H): I", "JB/T(H): II", "JB/T(H): III", "JB/T(H): IV"};
    // NaN marks a missing part, so a zone can have a line without a label or a label without a
    // line.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double previous = 0;
    for (int i = 0; i < 3; ++i) {
        const double limit = limits[i];
        SJbtZone zone{nan, QString(), nan};
        if (limit < yMax)
            zone.dLine = limit;
        // The label goes to the middle of the zone's part below the axis top. With limits 10, 20
        // and 40 on an axis from 0 to 30, the labels are at 5, 15 and 25, and lines are drawn at
        // 10 and 20 only.
        const double middle = (previous + std::min(limit, yMax)) / 2;
        if (previous < yMax && middle >= yMin && middle <= yMax) {
            zone.strLabel = QString::fromLatin1(kNames[i]);
            zone.dLabelY = middle;
        }
        if (!std::isnan(zone.dLine) || !zone.strLabel.isEmpty())
            zones.push_back(zone);
        previous = limit;
    }
    // The fourth zone has no upper limit and ends at the axis top. In the example above it is left
    // out, because its lower limit of 40 lies beyond 30.
    if (previous < yMax) {
        const double middle = (previous + yMax) / 2;
        if (middle >= yMin && middle <= yMax)
            zones.push_back({nan, QString::fromLatin1(kNames[3]), middle});
    }
    return zones;
}

void CGraphWnd::DrawJbtZones(QPainter& p)
{
    const std::vector<SJbtZone> zones = JbtZones();
    if (zones.empty())
        return;
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const QFontMetrics fm(p.font());
    const double right = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(xMax)) - 5;
    // One label width is reserved for every zone, so all the lines end at the same x, just left of
    // the texts.
    const double left = right - fm.horizontalAdvance(QStringLiteral("JB/T(H): III"));
    const double plotLeft = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(xMin));
    p.save();
    // The text colour is the pen the caller set, so it must be read before the line pen replaces
    // it.
    const QColor text = p.pen().color();
    for (const SJbtZone& z : zones) {
        if (!std::isnan(z.dLine)) {
            const double y = m_Map.LogicalToDeviceY(ValueToLogicalY(z.dLine));
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(QPointF(left - 1, y), QPointF(plotLeft, y));
        }
        if (!z.strLabel.isEmpty()) {
            const double y = m_Map.LogicalToDeviceY(ValueToLogicalY(z.dLabelY));
            p.setPen(text);
            p.drawText(QRectF(left, y - fm.height() / 2.0, right - left, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, z.strLabel);
        }
    }
    p.restore();
}

// ---- marks of the fixed selection ---------------------------------------------------------------------

std::vector<unsigned> CGraphWnd::FixedSelectionItems() const
{
    std::vector<unsigned> items;
    // Marks appear only after OnShowPulses has fixed the selection; hits that are merely collected
    // leave no trace in the plot.
    if (!m_bRegionFixed || m_nRegionPoints <= 0)
        return items;
    std::vector<int64_t> refs;
    refs.reserve(size_t(m_nRegionPoints));
    // The references are the even elements of the region array. The second condition stops the
    // loop if the array is shorter than the count claims.
    for (size_t i = 0; i < size_t(m_nRegionPoints) && 2 * i < m_arrRegion.size(); ++i)
        refs.push_back(m_arrRegion[2 * i]);
    // The binary search below needs the references in order.
    std::sort(refs.begin(), refs.end());
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    // Every hit of the item's block is among the collected ones (an item without hits is not).
    auto allCollected = [&](size_t index) {
        const std::vector<int32_t>* block = m_Loc.HitBlock(index);
        if (!block || block->empty())
            return false;
        // A block begins with its hit count, followed by two words per hit with the reference
        // first. For 2 hits the references are at 1 and 3, and the block needs at least 5 words. A
        // negative count turns into a huge one here and fails the size test.
        const size_t n = size_t(uint32_t((*block)[0]));
        if (n == 0 || block->size() < 1 + 2 * n)
            return false;
        // One hit outside the selection is enough to leave the item unmarked. The conversion
        // through uint32_t widens a reference without its sign.
        for (size_t k = 0; k < n; ++k)
            if (!std::binary_search(refs.begin(), refs.end(), int64_t(uint32_t((*block)[1 + 2 * k]))))
                return false;
        return true;
    };
    if (m_nGraphType == 4) {
        for (unsigned i = 0; i < m_Loc.m_nBars && i < m_Loc.m_pLocBars.size(); ++i) {
            const TAGLocBar& b = m_Loc.m_pLocBars[i];
            if (b.nFrom >= xMin && b.nTo < xMax && b.nValue != b.nBase && allCollected(i))
                items.push_back(i);
        }
    } else {
        for (int i = 0; i < m_Loc.m_nLocPoints; ++i) {
            const int x = m_Loc.m_arrLocPoints[2 * size_t(i)], y = m_Loc.m_arrLocPoints[2 * size_t(i) + 1];
            if (x >= xMin && x <= xMax && y >= yMin && y <= yMax && allCollected(size_t(i)))
                items.push_back(unsigned(i));
        }
    }
    return items;
}

void CGraphWnd::HighlightLocBars(QPainter& p, int printing)
{
    const std::vector<unsigned> items = FixedSelectionItems();
    if (items.empty() || m_nGraphType != 4)
        return;
    const SDataRange& r = GetDataRange();
    const int yMax = std::max(r.nYTop, r.nYBottom);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    for (unsigned i : items) {
        const TAGLocBar& b = m_Loc.m_pLocBars[i];
        // The geometry repeats that of DrawLocBars, including the widening on screen. If the two
        // differed, part of a bar would stay uninverted or a strip of background would be
        // inverted.
        const double left = m_Map.XToLogicalD(b.nFrom);
        double right = m_Map.XToLogicalD(b.nTo);
        if (!printing && right - left < m_nUnitsPerPixelX + 1)
            right = left + m_nUnitsPerPixelX + 1;
        const QPointF a = m_Map.LogicalToDevice(QPointF(left, ValueToLogicalY(b.nBase)));
        const QPointF c = m_Map.LogicalToDevice(QPointF(right, ValueToLogicalY(std::min(b.nValue, yMax))));
        p.fillRect(QRectF(a, c).normalized(), Qt::white);
    }
    p.restore();
}

std::vector<std::pair<unsigned, uint32_t>> CGraphWnd::FixedSelectionXYPoints() const
{
    std::vector<std::pair<unsigned, uint32_t>> found;
    if (m_nGraphType != 6 || !m_bRegionFixed || m_nRegionPoints <= 0)
        return found;
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    // The hit blocks are indexed by the point's position alone, whichever row it belongs to.
    const auto& blocks = m_Rows.m_arrPointHits;
    // The point carries the reference: its own value, or one of its block's hits.
    auto carries = [&](const TAGGraphRow& row, uint32_t i, int64_t ref) {
        // This mirrors CollectSelectedHits: in variant 0 a point holds one reference itself,
        // otherwise its block holds several.
        if (m_nVariant == 0)
            return i < row.pPointValues.size() && row.pPointValues[i] == ref;
        if (i >= blocks.size() || blocks[i].empty())
            return false;
        const std::vector<int64_t>& block = blocks[i];
        // A negative hit count is treated as none, and the loop also stops at the block's real
        // end.
        const size_t n = size_t(std::max<int64_t>(block[0], 0));
        for (size_t k = 0; k < n && 1 + 2 * k < block.size(); ++k)
            if (int64_t(uint32_t(block[1 + 2 * k])) == ref)
                return true;
        return false;
    };
    for (size_t h = 0; h < size_t(m_nRegionPoints) && 2 * h < m_arrRegion.size(); ++h) {
        const int64_t ref = m_arrRegion[2 * h];
        // Each reference marks at most one point. The search ends at the first match that can be
        // shown and goes on past matches outside the visible range.
        bool done = false;
        for (unsigned k = 0; k < m_Rows.Count() && !done; ++k) {
            const TAGGraphRow& row = m_Rows[k];
            const uint32_t count = std::min<uint32_t>(row.nCount, uint32_t(row.pPoints.size()));
            for (uint32_t i = row.nMark; i < count; ++i) {
                if (!carries(row, i, ref))
                    continue;
                if (!row.bShown) {
                    done = true; // a hidden channel's hit stays unmarked
                    break;
                }
                const double x = row.pPoints[i].x, y = row.pPoints[i].y;
                if (x < xMin || x > xMax || y < yMin || y > yMax)
                    continue;
                // Two references may lead to the same point when its block holds both, so the
                // result can contain duplicates. InvertMarks filters them out.
                found.emplace_back(k, i);
                done = true;
                break;
            }
        }
    }
    return found;
}

void CGraphWnd::HighlightXYPoints(QPainter& p)
{
    const std::vector<std::pair<unsigned, uint32_t>> points = FixedSelectionXYPoints();
    if (points.empty())
        return;
    std::vector<QPoint> at;
    at.reserve(points.size());
    for (const auto& [row, i] : points) {
        const TAGDPOINT& pt = m_Rows[row].pPoints[i];
        at.emplace_back(LogToX(pt.x), LogToY(pt.y));
    }
    InvertMarks(p, at);
}

void CGraphWnd::HighlightLocPoints(QPainter& p)
{
    const std::vector<unsigned> items = FixedSelectionItems();
    if (items.empty() || m_nGraphType == 4)
        return;
    std::vector<QPoint> at;
    at.reserve(items.size());
    for (unsigned i : items)
        at.emplace_back(m_Map.XToLogicalD(m_Loc.m_arrLocPoints[2 * size_t(i)]),
                        m_Map.YToLogicalD(m_Loc.m_arrLocPoints[2 * size_t(i) + 1]));
    InvertMarks(p, at);
}

void CGraphWnd::InvertMarks(QPainter& p, const std::vector<QPoint>& positions)
{
    // These are device pixels per logical unit, needed because the mark sizes are kept in logical
    // units. The absolute value removes the direction of the axis.
    const double kx = std::abs(m_Map.LogicalToDeviceX(1) - m_Map.LogicalToDeviceX(0));
    const double ky = std::abs(m_Map.LogicalToDeviceY(1) - m_Map.LogicalToDeviceY(0));
    auto box = [&](QPointF c, int hx, int hy) {
        return QRectF(c.x() - hx * kx, c.y() - hy * ky, 2 * hx * kx + 1, 2 * hy * ky + 1);
    };
    std::vector<QPoint> done; // logical positions already highlighted
    std::vector<QRectF> overlaps;
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    for (const QPoint& at : positions) {
        bool close = false;
        // A mark closer than one marker size to an earlier one is dropped. Without this test a
        // point given twice would be inverted twice and look unmarked.
        for (const QPoint& d : done)
            if (std::abs(d.x() - at.x()) < m_nMarkX && std::abs(d.y() - at.y()) < m_nMarkY) {
                close = true;
                break;
            }
        if (close)
            continue;
        const QPointF c = m_Map.LogicalToDevice(QPointF(at));
        const QRectF big = box(c, m_nBigMarkX, m_nBigMarkY);
        // Larger marks may overlap even when the points are distinct. Only neighbours within three
        // marker sizes are looked at, and the shared rectangle is kept for the last step.
        for (const QPoint& d : done)
            if (std::abs(d.x() - at.x()) < 3 * m_nMarkX && std::abs(d.y() - at.y()) < 3 * m_nMarkY) {
                const QRectF other = box(m_Map.LogicalToDevice(QPointF(d)), m_nBigMarkX, m_nBigMarkY);
                overlaps.push_back(big.intersected(other));
            }
        // The large box is inverted first and the marker-sized one inside it inverted back, so the
        // marker keeps its colour within an inverted frame.
        p.fillRect(big, Qt::white);
        p.fillRect(box(c, m_nMarkX, m_nMarkY), Qt::white);
        done.push_back(at);
    }
    // An area covered by two large boxes has been inverted twice and looks untouched, so one more
    // inversion restores the mark there. This has to wait until all the boxes are drawn.
    for (const QRectF& o : overlaps)
        if (!o.isEmpty())
            p.fillRect(o, Qt::white);
    p.restore();
}
