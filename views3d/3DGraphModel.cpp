/*
 * Keeps the plot's data current and derives the axis ranges and cell counts from it. AddPoint and
 * AddHistValue store into a row and widen that row's bounds along a shared step table;
 * UpdateAxisRanges then merges the bounds of the shown or summed rows into the axis minima and
 * scales. Located events take another path: AddLocatedPixel and AddVolumePoint turn a position
 * into a cell index, and CountPixel raises the count and the maximum. Changes of state request a
 * redraw at once, while located events set a pending flag that InvalidateIfPending later turns
 * into a single redraw.
 */
#include "3DGraphModel.h"

#include "3DScale.h"

#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "views/RangeSteps.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

// Highest valid index into the step table. The loops that widen bounds stop here, so larger values
// no longer move a bound.
constexpr int kLastStep = CRangeSteps::kSteps - 1;

// Red is in the low byte: 0x0000FF gives 1, 0, 0.
void ColorFloats(uint32_t colour, float out[3])
{
    out[0] = float(colour & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float((colour >> 16) & 0xFF) / 255.0f;
}

// The first step whose table value is at least bound (0 for bounds of 10 or less).
int32_t StepFor(int32_t bound)
{
    for (int i = 0; i < CRangeSteps::kSteps; ++i)
        if (CRangeSteps::kTable[i] >= bound)
            return i;
    return kLastStep;
}

} // namespace

C3DGraphModel::C3DGraphModel()
{
    // The angle under which a half height of 1.1 is seen from a distance of 20, doubled and
    // converted to degrees: about 6.3.
    m_dFieldOfView = 2.0 * std::atan(1.1 / 20.0) * 180.0 / M_PI;
    // The float copies have no initialisers of their own, so they are filled from the default
    // colours here.
    ColorFloats(m_crBack, m_fBack);
    ColorFloats(m_crFrame, m_fFrame);
}

C3DGraphModel::~C3DGraphModel() = default;

void C3DGraphModel::MemFailed(const char* place, uint64_t bytes)
{
    if (m_pKernel)
        m_pKernel->MemFailed(QString::fromLatin1(place), UINT(std::min<uint64_t>(bytes, UINT32_MAX)));
}

bool C3DGraphModel::ShownChannel(unsigned i) const
{
    return !m_pKernel || m_pKernel->H_IsShowedChannel(int(i)) != 0;
}

double C3DGraphModel::AxisValueScale(int axis) const
{
    const C3DScale* s = m_pScales[axis];
    // A missing or zero scale counts as 1, because InitRowBounds divides by the result.
    return (s && s->m_dValueScale != 0) ? s->m_dValueScale : 1.0;
}

void C3DGraphModel::InitRowBounds(C3DPointRow& row) const
{
    int32_t* upper[3] = {&row.nXMax, &row.nYMax, &row.nZMax};
    int32_t* step[3] = {&row.nXMaxStep, &row.nYMaxStep, &row.nZMaxStep};
    for (int a = 0; a < 3; ++a) {
        *upper[a] = RoundToInt(10.0 / AxisValueScale(a));
        *step[a] = *upper[a] <= 10 ? 0 : StepFor(*upper[a]);
    }
    row.nXMin = row.nYMin = row.nZMin = 0;
    row.nXMinStep = row.nYMinStep = row.nZMinStep = 0;
    row.nMaxZ = 0;
    row.dZScale = 0;
}

// ---- Rows -----------------------------------------------------------------------------------

bool C3DGraphModel::AddPoint(unsigned rowIndex, double x, double y, double z)
{
    if (rowIndex >= m_arrRows.size())
        return false;
    C3DPointRow& row = m_arrRows[rowIndex];
    // The ranges are widened before the point is stored, so a row with no capacity still moves the
    // axes although it keeps no points.
    const bool moved = UpdateCloudRanges(row, x, y, z);
    UpdateAxisRanges();
    if (row.nCapacity == 0)
        return moved;
    // Repeats are looked for among the latest 1000 points, which bounds the cost per point. A row
    // of up to 1000 points is not searched.
    if (row.nCount > 1000) {
        for (uint32_t j = row.nCount - 1000; j < row.nCount; ++j) {
            const TAGPoint3D& p = row.pPoints[j];
            if (double(p.x) == x && double(p.y) == y && double(p.z) == z)
                return moved;
        }
    }
    if (row.nCount >= row.nCapacity) {
        const int grown = RoundToInt(row.nCapacity * 1.5);
        try {
            row.pPoints.resize(size_t(grown));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The capacity is raised after the resize has succeeded, so a failed allocation leaves it
        // matching the storage that exists.
        row.nCapacity = uint32_t(grown);
    }
    row.pPoints[row.nCount++] = TAGPoint3D{float(x), float(y), float(z)};
    return moved;
}

// Bins are kept sorted by x, then y, with the count in z. One pass raises an exact match or finds
// where a new bin belongs. In a cumulative row each bin counts the values at or after it in this
// order, so the smaller bins passed on the way are raised too.
void C3DGraphModel::AddHistValue(unsigned rowIndex, int32_t x, int32_t y)
{
    if (rowIndex >= m_arrRows.size() || x < 0 || y < 0)
        return;
    C3DPointRow& row = m_arrRows[rowIndex];
    const float fx = float(x), fy = float(y);
    uint32_t insert = 0;
    int64_t touched = -1;
    for (uint32_t j = 0; j < row.nCount; ++j) {
        TAGPoint3D& p = row.pPoints[j];
        if (p.x == fx && p.y == fy) {
            p.z += 1;
            touched = j;
            break;
        }
        if (p.x < fx || (p.x == fx && p.y < fy)) {
            insert = j + 1;
            if (row.bCumulative)
                p.z += 1;
        }
    }
    if (touched < 0) {
        try {
            row.pPoints.resize(row.nCount + 1);
            // The hidden counts run parallel to the points and must grow, shift and shrink with
            // them.
            row.pHiddenZ.resize(row.nCount + 1);
        } catch (const std::bad_alloc&) {
            // The cumulative counts already raised stay: the value is dropped as a bin only.
            row.pPoints.resize(row.nCount);
            row.pHiddenZ.resize(row.nCount);
            return;
        }
        // Shifting starts at the end so that no bin is overwritten before it has been moved.
        for (uint32_t j = row.nCount; j > insert; --j) {
            row.pPoints[j] = row.pPoints[j - 1];
            row.pHiddenZ[j] = row.pHiddenZ[j - 1];
        }
        float z = 1;
        // nCount is still the old count here, so insert < nCount means a following bin exists, now
        // at insert + 1. With cumulative bins 3 at x = 1 and 2 at x = 5, adding x = 3 raises the
        // first to 4 and gives the new bin 1 + 2 = 3.
        if (row.bCumulative && insert < row.nCount)
            z = 1 + row.pPoints[insert + 1].z;
        row.pPoints[insert] = TAGPoint3D{fx, fy, z};
        row.pHiddenZ[insert] = 0;
        ++row.nCount;
        row.nCapacity = row.nCount;
        touched = insert;
    }
    // In a cumulative row the first bin holds the largest count, so it decides the Z range;
    // otherwise the bin just raised does.
    const double zr = row.bCumulative ? row.pPoints[0].z : row.pPoints[size_t(touched)].z;
    UpdateHistRanges(row, x, y, zr);
    UpdateAxisRanges();
}

void C3DGraphModel::UpdateHistRanges(C3DPointRow& row, double x, double y, double z)
{
    // A loop, since one value may lie several steps beyond the bound. The upper bound is
    // exclusive, so a value equal to it moves on as well.
    while (y >= row.nYMax && z > 0 && row.nYMaxStep < kLastStep)
        row.nYMax = CRangeSteps::kTable[++row.nYMaxStep];
    while (x >= row.nXMax && z > 0 && row.nXMaxStep < kLastStep)
        row.nXMax = CRangeSteps::kTable[++row.nXMaxStep];
    while (z >= row.nZMax && row.nZMaxStep < kLastStep)
        row.nZMax = CRangeSteps::kTable[++row.nZMaxStep];
    if (RoundToInt(z) > row.nMaxZ) {
        row.nMaxZ = RoundToInt(z);
        // The highest bin is mapped to 1000: a peak of 40 gives a factor of 25.
        row.dZScale = 1000.0 / z;
    }
}

// Bounds only widen here. Lower bounds use the same table with the sign reversed and have their
// own step. A value equal to the lower bound fits, while one equal to the upper bound moves it:
// with bounds 0 and 100, 0 stays inside and 100 does not.
bool C3DGraphModel::UpdateCloudRanges(C3DPointRow& row, double x, double y, double z)
{
    bool moved = false;
    auto up = [&](double v, int32_t& bound, int32_t& step) {
        while (v >= bound && step < kLastStep) {
            bound = CRangeSteps::kTable[++step];
            moved = true;
        }
    };
    auto down = [&](double v, int32_t& bound, int32_t& step) {
        while (v < bound && step < kLastStep) {
            bound = -CRangeSteps::kTable[++step];
            moved = true;
        }
    };
    up(z, row.nZMax, row.nZMaxStep);
    up(y, row.nYMax, row.nYMaxStep);
    up(x, row.nXMax, row.nXMaxStep);
    down(z, row.nZMin, row.nZMinStep);
    down(y, row.nYMin, row.nYMinStep);
    down(x, row.nXMin, row.nXMinStep);
    return moved;
}

// Works in three passes over the automatic axes: reset to a default range, lower the minima, then
// raise the maxima. The minima must be settled first because the scale of the last pass is
// computed from them.
void C3DGraphModel::UpdateAxisRanges()
{
    if (m_nGraphMode == GRAPH3D_BOTTOM)
        return;
    auto isAuto = [this](int a) { return !m_pScales[a] || m_pScales[a]->m_Data.bAuto; };
    for (int a = 0; a < 3; ++a) {
        if (!isAuto(a))
            continue;
        // A logarithmic axis starts at 1, since zero has no logarithm. The scale is model units
        // per raw unit: an extent of 319 gives 31.9 from 0 to 10.
        m_nAxisMin[a] = (m_pScales[a] && m_pScales[a]->IsLog()) ? 1 : 0;
        m_fScale[a] = float(Extent(a) / (10 - m_nAxisMin[a]));
        if (m_pScales[a]) {
            m_pScales[a]->SetMin(0);
            m_pScales[a]->SetMax(10);
        }
    }
    for (const C3DPointRow& row : m_arrRows) {
        if (!row.bShown && !row.bSummed)
            continue;
        const int32_t lower[3] = {row.nXMin, row.nYMin, row.nZMin};
        const int32_t upper[3] = {row.nXMax, row.nYMax, row.nZMax};
        for (int a = 0; a < 3; ++a) {
            if (!isAuto(a) || lower[a] == 0 || lower[a] >= m_nAxisMin[a])
                continue;
            m_nAxisMin[a] = lower[a];
            m_fScale[a] = float(Extent(a) / (double(upper[a]) - m_nAxisMin[a]));
            if (m_pScales[a])
                m_pScales[a]->SetMin(lower[a]);
        }
    }
    const bool relativeZ = m_pScales[2] && m_pScales[2]->IsNormalised();
    for (C3DPointRow& row : m_arrRows) {
        if (!row.bShown && !row.bSummed)
            continue;
        // Under normalisation the rows share the bound 1000. Otherwise the bound is taken again
        // from the row's step, which brings it back after normalisation is switched off.
        row.nZMax = relativeZ ? 1000 : CRangeSteps::kTable[row.nZMaxStep];
        const int32_t upper[3] = {row.nXMax, row.nYMax, row.nZMax};
        for (int a = 0; a < 3; ++a) {
            if (!isAuto(a))
                continue;
            // Extent / scale + minimum recovers the axis maximum in force, 319 / 3.19 + 0 = 100,
            // so a row replaces it when its own bound is at least that large.
            if (upper[a] >= RoundToInt(Extent(a) / m_fScale[a] + m_nAxisMin[a])) {
                m_fScale[a] = float(Extent(a) / (double(upper[a]) - m_nAxisMin[a]));
                if (m_pScales[a])
                    m_pScales[a]->SetMax(upper[a]);
            }
        }
    }
}

void C3DGraphModel::SetAxisRange(int axis, int recompute, int32_t minimum, int32_t maximum)
{
    // An empty or reversed range is refused, which also keeps the divisor below above zero.
    if (m_arrRows.empty() || axis < 0 || axis > 2 || maximum <= minimum)
        return;
    m_nAxisMin[axis] = minimum;
    m_fScale[axis] = float(Extent(axis) / (double(maximum) - minimum));
    // The recomputation resets axes that are still automatic, so the range set above lasts through
    // it on an axis whose scale is not automatic.
    if (recompute)
        UpdateAxisRanges();
}

// ---- Located events -----------------------------------------------------------------------

void C3DGraphModel::AddLocatedPixel(int32_t x, int32_t y, int redraw)
{
    int64_t cell = -1;
    // In point style each distinct position is its own cell, numbered like its event, so a
    // repeated position raises an existing count instead of adding a point.
    if (m_nPointStyle == POINT3D_POINTS) {
        for (uint32_t i = 0; i < m_nLocated; ++i) {
            if (m_arrSurface[2 * i] == x && m_arrSurface[2 * i + 1] == y) {
                cell = i;
                break;
            }
        }
    }
    if (cell < 0) {
        if (m_nPointStyle != POINT3D_POINTS) {
            if (x < m_nXMin || x > m_nXMax || y < m_nYMin || y > m_nYMax || m_Cells.nCellX <= 0 ||
                m_Cells.nCellY <= 0)
                return;
            // X selects the column and Y the place in it. Offsets of 250 and 130 with cells of 100
            // by 50 and four cells in Y give 2 * 4 + 2 = 10.
            cell = int64_t((x - m_nXMin) / m_Cells.nCellX) * m_nCellsY + (y - m_nYMin) / m_Cells.nCellY;
        }
        TAGPoint3D p{0, 0, 0};
        // The origin offsets enter the projection alone; m_arrSurface keeps the position as it was
        // given.
        ProjectSurface(p, x + m_nX0, y + m_nY0);
        try {
            m_arrPoints.push_back(p);
            m_arrSurface.push_back(x);
            m_arrSurface.push_back(y);
            if (m_nPointStyle == POINT3D_POINTS) {
                m_arrPixels.resize(size_t(m_nLocated) + 1, TAGLocal3DPixel{});
                // The array may already have been longer, in which case resize adds nothing and an
                // old count would remain without this reset.
                m_arrPixels[m_nLocated] = TAGLocal3DPixel{};
                if (m_bKept) {
                    m_arrKeptPixels.resize(std::max<size_t>(m_arrKeptPixels.size(), size_t(m_nLocated) + 1),
                                           TAGLocal3DPixel{});
                    m_arrKeptPixels[m_nLocated] = TAGLocal3DPixel{};
                }
                cell = m_nLocated;
            }
        } catch (const std::bad_alloc&) {
            // The points and the coordinate pairs are cut back to m_nLocated, so both stay
            // parallel after a partly completed insertion.
            m_arrPoints.resize(m_nLocated);
            m_arrSurface.resize(size_t(m_nLocated) * 2);
            return;
        }
        ++m_nLocated;
        // A point that does not count its event (a further cell of a located region) keeps a redraw
        // the region's counted point asked for.
        if (redraw)
            m_bRedrawPending = 1;
    }
    CountPixel(uint32_t(cell));
    if (redraw) {
        ++m_nTotal;
        if (m_Cells.nDensityMode) {
            m_bRedrawPending = UpdateCellPercents();
        } else if (size_t(cell) < m_arrPixels.size()) {
            const uint32_t v = m_arrPixels[size_t(cell)].nValue;
            // A redraw is requested at the event that first exceeds a threshold: with a threshold
            // of 10, the 11th event asks for it and the 12th does not.
            for (uint32_t t : m_Cells.nCountThresholds)
                if (v == t + 1)
                    m_bRedrawPending = 1;
        }
    }
}

void C3DGraphModel::AddVolumePoint(int32_t x, int32_t y, int32_t z)
{
    if (x < m_nXMin || x > m_nXMax || y < m_nYMin || y > m_nYMax)
        return;
    try {
        m_arrPoints.push_back(TAGPoint3D{float(x), float(y), float(z)});
    } catch (const std::bad_alloc&) {
        return;
    }
    ++m_nLocated;
    ++m_nTotal;
    // Cell widths below 1 are raised to 1 to keep the divisions defined. A Z width of 0 takes the
    // Y width.
    const uint32_t wx = uint32_t(std::max(1, m_Cells.nCellX)), wy = uint32_t(std::max(1, m_Cells.nCellY));
    const uint32_t wz = uint32_t(std::max(1, m_Cells.nCellZ ? m_Cells.nCellZ : m_Cells.nCellY));
    // Offsets of 2 cells in X, 2 in Z and 1 in Y, with 3 cells in Z and 4 in Y, give (2 * 3 + 2) *
    // 4 + 1 = 33.
    const uint32_t cell = (uint32_t(x - m_nXMin) / wx * uint32_t(m_nCellsZ) + uint32_t(z - m_nZMin) / wz) *
                              uint32_t(m_nCellsY) +
                          uint32_t(y - m_nYMin) / wy;
    CountPixel(cell);
    if (m_Cells.nDensityMode)
        UpdateCellPercents();
    m_bRedrawPending = 1;
}

void C3DGraphModel::AddLitZone(const TAGLocCritData* zone)
{
    // Stores the bare pointer without taking ownership, so the zone must stay alive while it is
    // listed.
    m_arrLitZones.push_back(zone);
}

void C3DGraphModel::CountPixel(uint32_t index)
{
    if (index >= m_arrPixels.size())
        return;
    const bool relative = m_Cells.nDensityMode != 0;
    TAGLocal3DPixel& px = m_arrPixels[index];
    // In density mode events are counted in nRaw, and nValue is left alone here.
    uint32_t& v = relative ? px.nRaw : px.nValue;
    ++v;
    m_nMaxCell = std::max(m_nMaxCell, v);
    // While a kept copy exists it is counted alongside, so RestoreLocation also brings back the
    // events that arrived in the meantime.
    if (m_bKept && index < m_arrKeptPixels.size()) {
        TAGLocal3DPixel& kp = m_arrKeptPixels[index];
        uint32_t& kv = relative ? kp.nRaw : kp.nValue;
        ++kv;
        m_nKeptMax = std::max(m_nKeptMax, kv);
    }
    if (m_pScales[2])
        m_pScales[2]->SetMax(int32_t(std::min<uint32_t>(m_nMaxCell, INT32_MAX)));
}

void C3DGraphModel::RestoreLocation()
{
    if (!m_bLocationWnd || !m_bKept)
        return;
    // Grown first so that the copy has room; pixels beyond the kept ones stay unchanged.
    if (m_arrPixels.size() < m_arrKeptPixels.size())
        m_arrPixels.resize(m_arrKeptPixels.size(), TAGLocal3DPixel{});
    std::copy(m_arrKeptPixels.begin(), m_arrKeptPixels.end(), m_arrPixels.begin());
    m_nKeptLocated = 0;
    m_nKeptTotal = 0;
    m_nMaxCell = m_nKeptMax;
    m_nKeptMax = 0;
    m_bKept = 0;
    Invalidate();
}

// ---- Colours, state, channels ------------------------------------------------------------------

void C3DGraphModel::SetBackColor(uint32_t colour)
{
    m_crBack = colour;
    ColorFloats(colour, m_fBack);
    Invalidate();
}

// Unlike SetBackColor this requests no redraw, so a caller that needs one must ask for it.
void C3DGraphModel::SetFrameColor(uint32_t colour)
{
    m_crFrame = colour;
    ColorFloats(colour, m_fFrame);
}

void C3DGraphModel::ApplyGraphState(const TAG3DGraphState& state)
{
    bool changed = false;
    if (state.crBack != m_crBack || state.crFrame != m_crFrame) {
        // Set directly rather than through SetBackColor, so that several changed settings lead to
        // the single redraw at the end.
        m_crBack = state.crBack;
        ColorFloats(m_crBack, m_fBack);
        SetFrameColor(state.crFrame);
        changed = true;
    }
    if (state.nFrameX != m_nAxisFrame[0] || state.nFrameY != m_nAxisFrame[1] ||
        state.nFrameZ != m_nAxisFrame[2]) {
        m_nAxisFrame[0] = state.nFrameX;
        m_nAxisFrame[1] = state.nFrameY;
        m_nAxisFrame[2] = state.nFrameZ;
        changed = true;
    }
    if (state.bCellGrid != m_bCellGrid) {
        m_bCellGrid = state.bCellGrid;
        changed = true;
    }
    if (changed)
        Invalidate();
}

void C3DGraphModel::GetGraphState(TAG3DGraphState& state) const
{
    state = TAG3DGraphState{};
    state.crBack = m_crBack;
    state.nFrameX = m_nAxisFrame[0];
    state.nFrameY = m_nAxisFrame[1];
    state.bCellGrid = m_bCellGrid;
    state.crFrame = m_crFrame;
    state.nFrameZ = m_nAxisFrame[2];
}

void C3DGraphModel::UpdateChannelColors()
{
    if (m_pKernel) {
        for (TAGSensorMarker& m : m_arrMarkers) {
            // Channels count from 1. A marker whose channel is below 1 or above the number of
            // markers keeps its colour.
            if (m.nChannel - 1 < 0 || size_t(m.nChannel - 1) >= m_arrMarkers.size())
                continue;
            float f[3];
            ColorFloats(m_pKernel->H_GetChannelColor(UINT(m.nChannel - 1)), f);
            m.r = f[0];
            m.g = f[1];
            m.b = f[2];
        }
    }
    Invalidate();
}

void C3DGraphModel::UpdateShownChannels()
{
    // The row index serves as the channel number. The axes are recomputed afterwards because a
    // hidden row, unless summed, no longer contributes its bounds.
    for (size_t i = 0; i < m_arrRows.size(); ++i)
        m_arrRows[i].bShown = ShownChannel(unsigned(i)) ? 1 : 0;
    UpdateAxisRanges();
    Invalidate();
}

void C3DGraphModel::InvalidateIfPending()
{
    if (m_bRedrawPending) {
        Invalidate();
        m_bRedrawPending = 0;
    }
}

// ---- Angles and layout ------------------------------------------------------------------------

void C3DGraphModel::SetGraphMode(int mode, int orientation)
{
    m_nGraphMode = mode;
    m_nOrientation = orientation;
    // The references name the current and default halves of each pair in m_a. A mode assigns just
    // some of the defaults; the others keep their earlier values and are copied to the current
    // angles too.
    float& curY = m_a[0];
    float& defY = m_a[1];
    float& curX = m_a[2];
    float& defX = m_a[3];
    float& curZ = m_a[4];
    float& defZ = m_a[5];
    switch (mode) {
    case GRAPH3D_CYLINDER:
    case GRAPH3D_CONE:
    case GRAPH3D_BOTTOM:
        if (orientation == 0) {
            defY = 90;
            defZ = -90;
        } else {
            defX = 90;
            defZ = 180;
        }
        break;
    case GRAPH3D_SPHERE:
        defX = -90;
        defZ = -90;
        break;
    case GRAPH3D_VOLUME:
        if (orientation == 0) {
            defX = -75;
            defZ = 225;
        } else {
            SetFrameColor(0x242424);
        }
        break;
    default:
        return;
    }
    curY = defY;
    curX = defX;
    curZ = defZ;
    // The bottom view starts turned away from its defaults, which remain stored as set above.
    if (mode == GRAPH3D_BOTTOM) {
        curX = -245;
        curZ = 135;
    }
}

// A volume gets a centred square, other modes the whole area left by the bars. A client of 517 x
// 317 with 17-pixel bars leaves 500 x 300: the square is (100, 17, 300, 300), the full area (0,
// 17, 500, 300).
bool C3DGraphModel::ViewportFor(int width, int height, int vp[4]) const
{
    const int t = RoundToInt(width - m_dScrollWidth);
    const int r = RoundToInt(height - m_dScrollWidth);
    if (r < 1 || t < 1)
        return false;
    const int w = int(m_dScrollWidth);
    if (m_nGraphMode == GRAPH3D_VOLUME) {
        const int s = std::min(t, r);
        vp[0] = (t - s) / 2;
        vp[1] = w + (r - s) / 2;
        vp[2] = vp[3] = s;
    } else {
        vp[0] = 0;
        vp[1] = w;
        vp[2] = t;
        vp[3] = r;
    }
    return true;
}
