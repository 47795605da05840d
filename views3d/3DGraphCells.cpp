// The location model of a 3-D location view: the geometry of each graph mode, the sensor markers,
// the location grid and its cells, the relative density levels, clearing with a kept copy and
// the lit zones.
#include "3DGraphModel.h"

#include "3DScale.h"

#include "common/TextField.h"
#include "location/LocCritData.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace
{

// The model extent that a vessel of the given length-to-diameter ratio gets.
float SizeRule(double q)
{
    // A ratio of 1 gives 1.7, a ratio of 2 gives 1.875, and long vessels approach 1.9. Below a
    // ratio of about 0.47 the difference turns negative, and the absolute value keeps the extent
    // positive.
    const double q3 = std::pow(q, -3.0);
    return std::fabs(10.0f - float(q3) - 0.5f) / 5.0f;
}

void ColorFloats(uint32_t colour, float& r, float& g, float& b)
{
    // Red is the lowest byte and blue the third: 0x0000FF gives 1, 0, 0.
    r = float(colour & 0xFF) / 255.0f;
    g = float((colour >> 8) & 0xFF) / 255.0f;
    b = float((colour >> 16) & 0xFF) / 255.0f;
}

// A lower grid end moved down onto a whole number of cells.
int32_t AlignDown(int32_t minimum, int32_t cell)
{
    if (cell <= 0 || minimum % cell == 0)
        return minimum;
    // Integer division truncates toward zero, hence the extra step down: -25 with a cell of 10
    // gives -2, then -3, and so -30.
    return cell * (minimum / cell - 1);
}

uint32_t Percent(uint32_t raw, uint32_t base)
{
    // The product is formed in double, as raw times 100 could overflow 32 bits. The base must not
    // be 0, which the callers check.
    const int p = RoundToInt(double(raw) * 100.0 / base);
    // A cell that has counted anything reads at least 1: 1 of 1000 is 0.1 percent and still shows.
    return uint32_t(std::max(p, raw ? 1 : 0));
}

} // namespace

// Lays out the whole model for the current graph mode. The order matters: the extents and offsets
// come first, the grid ranges use the offsets, the markers are projected with the finished model
// sizes, and the cells need the aligned grid. m_bReady is set only when every step has succeeded;
// a failure to allocate the cells returns false with the sizes and markers already replaced.
bool C3DGraphModel::PreparePixel(int32_t a, int32_t b, int32_t c, uint32_t n, const TAGSurfaceSensor* surface,
                                 size_t surfaceCount, const TAGVolumeSensor* volume, size_t volumeCount,
                                 double e, int32_t x0, int32_t y0, int32_t f, int32_t g, int32_t h1,
                                 int32_t h2, int32_t m)
{
    // Both a and c are divisors below.
    if (n == 0 || c == 0 || a == 0)
        return false;
    const bool surfaceMode = m_nGraphMode != GRAPH3D_VOLUME;
    // A count of 0 means that no records are given and is allowed. A count between 1 and n - 1
    // would let the marker loop read past the end of the records.
    if ((surfaceMode && surfaceCount && surfaceCount < n) || (!surfaceMode && volumeCount && volumeCount < n))
        throw std::invalid_argument("C3DGraphWnd::PreparePixel: fewer sensor records than sensors");
    // Allocated before any member is written, so a shortage here does not leave a half-changed
    // layout.
    std::vector<TAGSensorMarker> markers;
    try {
        markers.assign(n, TAGSensorMarker{});
    } catch (const std::bad_alloc&) {
        MemFailed("C3DGraphWnd::PreparePixel", uint64_t(n) * 32);
        return false;
    }
    m_dEX = a;
    m_dEY = b;
    // In the surface modes c acts as the vessel's radius, so this is half the circumference.
    m_dEZ = surfaceMode ? c * M_PI : c;
    m_nX0 = x0;
    m_nY0 = y0;
    m_dH1 = h1;
    m_dH2 = h2;
    // Length to diameter of the straight part (S) and of the whole length (T). With a 5000, c 500
    // and both h1 and h2 500, S is 3000 / 1000 = 3 and T is 5.
    const double S = (double(a) - 2.0 * h1 - 2.0 * h2) / c / 2;
    const double T = double(a) / c / 2;
    const bool points = m_nPointStyle == POINT3D_POINTS;
    switch (m_nGraphMode) {
    case GRAPH3D_CYLINDER: {
        m_fExtent = SizeRule(S);
        // The radius follows from the extent so that the model keeps the vessel's proportions: S
        // of 3 gives an extent of about 1.893 and a radius of about 0.315.
        m_dR = m_fExtent / S / 2;
        const double R = m_dR;
        auto head = [&](int32_t hh, int32_t& offset, float& depth, float& radius) {
            // An end bulges only when hh is greater than c; otherwise it is flat, with depth and
            // radius 0.
            if (uint32_t(hh) > uint32_t(c)) {
                if (points) {
                    // In points style the offset passed in is the depth of the head. It is used up
                    // here, so that it does not shift the grid range as well.
                    depth = float(offset * R / c);
                    offset = 0;
                } else {
                    // Here hh is the slant from the rim to the tip of the head, so the depth is
                    // the other leg of a right triangle: hh 625 and c 500 give 375, which is 0.75
                    // R.
                    depth = float(std::sqrt(double(hh) * hh - double(c) * c) * R / c);
                }
                // The radius of the sphere through the rim and the tip, equal to (R * R + depth *
                // depth) / (2 * depth): a depth of 0.75 R gives about 1.04 R.
                radius = float(R / std::sin(2 * std::atan2(R, double(depth))));
            } else {
                depth = radius = 0;
            }
        };
        head(h1, m_nX0, m_fD1, m_fS1);
        head(h2, m_nY0, m_fD2, m_fS2);
        // The view has to hold the longer half with its head and a margin, or the full diameter if
        // that is larger.
        m_fViewExtent = float(std::max({m_fExtent / 2 + m_fD1 + 0.3, m_fExtent / 2 + m_fD2 + 0.3, 2 * R}));
        break;
    }
    case GRAPH3D_SPHERE:
        m_dR = c;
        m_dK = c * M_PI / 2;
        m_dK2 = m_dK / 2;
        // With h1 of 0 there is nothing to divide by, and m_dG keeps its former value.
        if (h1 != 0)
            m_dG = c * 2 * M_PI / h1;
        m_fExtent = 4;
        break;
    case GRAPH3D_VOLUME:
        // The box stays in its own units, with its space diagonal as the extent: 300 by 400 by
        // 1200 gives 1300.
        m_fExtent = float(std::sqrt(m_dEX * m_dEX + m_dEY * m_dEY + m_dEZ * m_dEZ));
        m_fLabelPos[0] = float((m_fExtent + m_dEX) / 2.1);
        m_fLabelPos[1] = float((m_fExtent + m_dEY) / 2.1);
        m_fLabelPos[2] = float((m_fExtent + m_dEZ) / 2.1);
        break;
    case GRAPH3D_BOTTOM:
        m_fExtent = SizeRule(T);
        m_dR = m_fExtent / T / 2;
        m_fD1 = 0;
        m_fD2 = m_fS2 = 0;
        m_fViewExtent = float(1.8 * m_dR);
        // As m_dEZ is c times pi, this equals m_dR / c, the factor from millimetres to model units
        // that the cell corners below are scaled with.
        m_dK = m_dR * M_PI / m_dEZ;
        m_fS1 = float(0.002 * m_dR);
        break;
    case GRAPH3D_CONE: {
        // Here a is the slant length and h1 and h2 are the end radii; the root turns the slant
        // into the axial length. With a 1000, h1 1000 and h2 400 the ratio is 0.6, the factor 0.8
        // and the length 800.
        const double ratio = double(h1 - h2) / a;
        m_fD1 = float(std::sqrt(std::max(0.0, 1 - ratio * ratio)));
        m_dEX = m_fD1 * double(a);
        const double q = m_dEX / c / 2;
        m_fExtent = SizeRule(q);
        m_dR = m_fExtent / q / 2;
        m_fS1 = float(h1 * m_dR / c);
        m_fS2 = float(h2 * m_dR / c);
        m_fViewExtent = float(std::max(2 * m_dR, m_fExtent / 2 + 0.3));
        break;
    }
    default:
        break;
    }

    // Developed ranges of the location grid.
    const int32_t N = int32_t(std::ceil(c * M_PI));
    // The bounds are added up in 64 bits and narrowed only when they are stored. N is half the
    // circumference rounded up, so -N to N covers the full turn.
    int64_t xl = 0, xh = 0, yl = 0, yh = 0;
    const int32_t pointsLow = -h1, pointsHigh = a - 2 * h1 - h2;
    switch (m_nGraphMode) {
    case GRAPH3D_CYLINDER:
    case GRAPH3D_CONE: {
        const bool p2 = points && m_nGraphMode == GRAPH3D_CYLINDER;
        // Orientation 0 lays the length along x and the circumference along y; any other value
        // swaps them, and the length then runs from -a up to 0. A cylinder in points style runs
        // from -h1 instead: a 5000 with h1 and h2 500 gives -500 to 3500.
        if (m_nOrientation == 0) {
            xl = p2 ? pointsLow : 0;
            xh = p2 ? pointsHigh : a;
            yl = -N;
            yh = N;
        } else {
            xl = -N;
            xh = N;
            yl = p2 ? pointsLow : -a;
            yh = p2 ? pointsHigh : 0;
        }
        break;
    }
    case GRAPH3D_SPHERE:
        xl = g;
        xh = int64_t(g) + a;
        yl = f;
        yh = int64_t(f) + RoundToInt(c * M_PI);
        break;
    case GRAPH3D_BOTTOM:
        // A square around the centre that reaches a + c each way.
        xl = yl = -(int64_t(a) + c);
        xh = yh = int64_t(a) + c;
        break;
    default:
        break;
    }
    if (m_nGraphMode == GRAPH3D_VOLUME) {
        // The grid goes one box length past the box on each side: an a of 1000 gives -1000 to
        // 2000.
        m_nXMin = -a;
        m_nXMax = 2 * a;
        m_nYMin = -b;
        m_nYMax = 2 * b;
        m_nZMin = -c;
        m_nZMax = 2 * c;
        if (m_nOrientation == 1)
            SetBackColor(uint32_t(m));
    } else {
        // Grid coordinates leave out the offsets, so code that goes from a grid place back to the
        // model has to add m_nX0 and m_nY0 again, as the cell corners and LitZoneShape do.
        m_nXMin = int32_t(xl - m_nX0);
        m_nXMax = int32_t(xh - m_nX0);
        m_nYMin = int32_t(yl - m_nY0);
        m_nYMax = int32_t(yh - m_nY0);
        m_nZMin = m_nZMax = 0;
    }

    // Sensor markers, each with the place its sensor was given at (mm).
    std::vector<std::array<int32_t, 3>> places(n, std::array<int32_t, 3>{0, 0, 0});
    for (uint32_t i = 0; i < n; ++i) {
        TAGSensorMarker& mk = markers[i];
        // Each marker starts as a copy of the one before, so a field that its record does not set
        // carries over. Without records all markers keep their defaults.
        if (i > 0) {
            mk = markers[i - 1];
            places[i] = places[i - 1];
        }
        if (surfaceMode) {
            if (surfaceCount) {
                const TAGSurfaceSensor& src = surface[i];
                TAGPoint3D p{0, 0, 0};
                if (m_nGraphMode == GRAPH3D_BOTTOM)
                    ProjectBottom(p, src.x, src.y, 0);
                else
                    ProjectSurface(p, src.x, src.y);
                mk.x = p.x;
                mk.y = p.y;
                mk.z = p.z;
                mk.nChannel = src.nChannel + 1;
                mk.nExtra = 0;
                ColorFloats(src.crColor, mk.r, mk.g, mk.b);
                places[i] = {src.x, src.y, 0};
            }
        } else if (volumeCount) {
            const TAGVolumeSensor& src = volume[i];
            mk.x = float(src.x);
            mk.y = float(src.y);
            mk.z = float(src.z);
            mk.nChannel = src.nChannel + 1;
            mk.nExtra = src.nSecond;
            ColorFloats(src.crColor, mk.r, mk.g, mk.b);
            places[i] = {src.x, src.y, src.z};
        }
    }
    // Both lists are replaced together, since one index stands for the same sensor in each.
    m_arrMarkers = std::move(markers);
    m_arrMarkerPlaces = std::move(places);
    // The volume and bottom models vary in size, so their markers scale with the diagonal or the
    // radius: e of 1 with a diagonal of 1300 gives 3.9.
    if (m_nGraphMode == GRAPH3D_VOLUME)
        m_dMarkerSize = e * 0.003 * m_fExtent;
    else if (m_nGraphMode == GRAPH3D_BOTTOM)
        m_dMarkerSize = e * 0.003 * m_dR;
    else
        m_dMarkerSize = e / 250;

    // The grid, aligned on whole cells.
    const int32_t wx = std::max(1, m_Cells.nCellX), wy = std::max(1, m_Cells.nCellY);
    if (m_Cells.nCellZ == 0)
        m_Cells.nCellZ = m_Cells.nCellY;
    const int32_t wz = std::max(1, m_Cells.nCellZ);
    // The lower ends have to be aligned before the counts are taken, as the counts and the upper
    // ends are measured from them.
    m_nXMin = AlignDown(m_nXMin, wx);
    m_nYMin = AlignDown(m_nYMin, wy);
    m_nZMin = AlignDown(m_nZMin, wz);
    // The added cell takes up the remainder: -30 to 25 with a cell of 10 gives 5 + 1 = 6 cells and
    // a new upper end of 30. A range that divides exactly gains a cell too.
    m_nCellsX = int32_t((int64_t(m_nXMax) - m_nXMin) / wx + 1);
    m_nXMax = m_nXMin + m_nCellsX * wx;
    m_nCellsY = int32_t((int64_t(m_nYMax) - m_nYMin) / wy + 1);
    m_nYMax = m_nYMin + m_nCellsY * wy;
    // The surface modes have a z range of 0 to 0, which leaves Sz at 0, one layer of cells and
    // m_nZMax unchanged.
    const int32_t Sz = int32_t((int64_t(m_nZMax) - m_nZMin) / wz);
    m_nCellsZ = Sz + 1;
    if (Sz != 0 && Sz != -1)
        m_nZMax = m_nZMin + (Sz + 1) * wz;

    // In points style m_nZMax stops being a grid bound and takes another value: m of 10 gives 10 *
    // 10 / 2 + 1 = 51.
    if (points) {
        // The squared-distance limit of the read-out. A mesh view gives its background colour here,
        // whose square the 32 bits do not hold: the limit then stops at the largest value.
        m_nZMax = int32_t(std::min<int64_t>(int64_t(m) * m / 2 + 1, INT32_MAX));
        m_arrPixels.clear();
    } else {
        const uint64_t total = uint64_t(std::max(0, m_nCellsX)) * uint64_t(std::max(0, m_nCellsY)) *
                               uint64_t(std::max(1, m_nCellsZ));
        try {
            // A size beyond what a vector can hold throws length_error, not bad_alloc, so the
            // catch takes the common base of both.
            m_arrPixels.assign(size_t(total), TAGLocal3DPixel{});
        } catch (const std::exception&) {
            m_arrPixels.clear();
            MemFailed("C3DGraphWnd::PreparePixel", total * sizeof(TAGLocal3DPixel));
            return false;
        }
        const double k = m_dK, R = m_dR;
        const int nZ = std::max(1, m_nCellsZ);
        for (int i = 0; i < nZ; ++i)
            for (int j = 0; j < m_nCellsX; ++j)
                for (int l = 0; l < m_nCellsY; ++l) {
                    // Within a layer y runs fastest: in a single layer with 4 cells along y, j of
                    // 2 and l of 1 give index 9, the place GetSurfaceCellColor computes.
                    TAGLocal3DPixel& px = m_arrPixels[(size_t(j) + size_t(m_nCellsX) * i) * m_nCellsY + l];
                    const double X0 = double(j) * wx + m_nXMin + m_nX0, Y0 = double(l) * wy + m_nYMin + m_nY0;
                    const double X1 = X0 + wx, Y1 = Y0 + wy;
                    // The angle is taken with x negated, so the polar form comes out as -X0 * k
                    // and Y0 * k: the cells are mirrored in x and scaled to the model.
                    const double t0 = std::atan2(Y0, -X0), q0 = std::hypot(X0, Y0) * k;
                    const double t1 = std::atan2(Y1, -X1), q1 = std::hypot(X1, Y1) * k;
                    px.x1 = float(std::cos(t0) * q0);
                    px.y1 = float(std::sin(t0) * q0);
                    px.x2 = float(std::cos(t1) * q1);
                    px.y2 = float(std::sin(t1) * q1);
                    const double corners[4][2] = {{X0, Y0}, {X1, Y1}, {X0, Y1}, {X1, Y0}};
                    px.bVisible = 0;
                    // One corner within the radius is enough, so cells that straddle the rim stay
                    // visible.
                    for (const auto& cr : corners)
                        if (std::hypot(cr[0], cr[1]) * k <= R)
                            px.bVisible = 1;
                }
    }
    m_bReady = 1;
    UpdateLayout();
    return true;
}

// Turns the raw counts into percentages, of the total in density mode 1 and of the fullest cell
// otherwise: a raw count of 20 with a total of 200 and a maximum of 40 reads 10 or 50. The result
// tells whether a change of value crossed a threshold.
bool C3DGraphModel::UpdateCellPercents()
{
    if (m_arrPixels.empty())
        return false;
    const int mode = m_Cells.nDensityMode;
    bool result = false, found = false;
    for (size_t i = 0; i < m_arrPixels.size(); ++i) {
        if (m_bKept && i < m_arrKeptPixels.size() && m_arrKeptPixels[i].nRaw) {
            // The kept copy counts on through a clear, so its share is taken of the full total or
            // of its own maximum.
            const uint32_t base = mode == 1 ? m_nTotal : m_nKeptMax;
            if (base)
                m_arrKeptPixels[i].nValue = Percent(m_arrKeptPixels[i].nRaw, base);
        }
        TAGLocal3DPixel& px = m_arrPixels[i];
        if (!px.nRaw)
            continue;
        // The live cells restarted at the last clear, so what was counted before it is taken off:
        // a total of 200 with 150 kept leaves a base of 50.
        const uint32_t base = mode == 1 ? m_nTotal - m_nKeptTotal : m_nMaxCell;
        if (!base)
            continue;
        const uint32_t old = px.nValue;
        px.nValue = Percent(px.nRaw, base);
        // Once a first changed value has been found, later cells still get their new percentage
        // but are not tested.
        if (px.nValue != old && !found) {
            found = true;
            // A threshold belongs to the level below it, as in CellLevel: with a threshold of 25,
            // going from 25 to 26 crosses it and going from 24 to 25 does not. Falling values are
            // tested the same way.
            for (uint32_t t : m_Cells.nPercentThresholds)
                if ((old <= t && t < px.nValue) || (px.nValue <= t && t < old))
                    result = true;
        }
    }
    // The count is unsigned and is capped to fit the signed argument.
    if (result && m_pScales[2])
        m_pScales[2]->SetMax(int32_t(std::min<uint32_t>(m_nMaxCell, INT32_MAX)));
    return result;
}

bool C3DGraphModel::ClearLocation()
{
    if (!m_bLocationWnd)
        return false;
    // The first clear makes the kept copy and its maximum; the kept copy goes on counting (and
    // keeps its own maximum) until it is restored, so later clears leave both alone.
    if (!m_bKept) {
        m_arrKeptPixels = m_arrPixels;
        m_nKeptMax = m_nMaxCell;
    }
    // Only the counts are reset; the corners and visibility of the cells stay valid, so the grid
    // need not be prepared again.
    for (TAGLocal3DPixel& px : m_arrPixels)
        px.nValue = px.nRaw = 0;
    m_bKept = 1;
    // Taken at every clear, unlike the kept cells, because UpdateCellPercents needs the total as
    // it stood at the latest one.
    m_nKeptLocated = m_nLocated;
    m_nKeptTotal = m_nTotal;
    m_nMaxCell = 0;
    Invalidate();
    return true;
}

void C3DGraphModel::RemoveLitZone(const TAGLocCritData* zone)
{
    if (!zone) {
        m_arrLitZones.clear();
        return;
    }
    // Zones are matched by address, not by content, and every entry with that address goes.
    m_arrLitZones.erase(std::remove(m_arrLitZones.begin(), m_arrLitZones.end(), zone), m_arrLitZones.end());
}

// Builds the zone's surface as a flat list of points, four to a quadrilateral, with a label and
// its position. It returns false for a mode that has no shape here, or when neither a piece nor
// the label corner could be projected.
bool C3DGraphModel::LitZoneShape(const TAGLocCritData& zone, SLitZone& out) const
{
    out = SLitZone{};
    // A lit zone whose count has passed no level yet keeps the colour of its first level, as the
    // 2-D location window shows it.
    out.crColour = zone.acrAccumColor[zk::zones::DisplayLevel(zone)];
    const uint32_t count = zone.nAccumCount;
    out.strLabel = zk::zones::FormatName(zk::zones::ListName(zone), &count, 1);
    using P = std::array<double, 3>;
    switch (m_nGraphMode) {
    case GRAPH3D_VOLUME: {
        // The slab of the zone: its lower and upper corners in the box's millimetres.
        P b[4], t[4];
        for (int i = 0; i < 4; ++i) {
            b[i] = {double(zone.anBottomX[i]), double(zone.anBottomY[i]), double(zone.anBottomZ[i])};
            t[i] = {double(zone.anTopX[i]), double(zone.anTopY[i]), double(zone.anTopZ[i])};
        }
        // The display points run round the zone (as the 2-D window fills them), so the slab is
        // closed by its lower and upper faces and one side face on each edge.
        out.quads = {b[0], b[1], b[2], b[3], t[0], t[1], t[2], t[3]};
        // Corner 3 joins up with corner 0 again. The four sides and the two faces make 6
        // quadrilaterals, 24 points in all.
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            out.quads.insert(out.quads.end(), {b[i], b[j], t[j], t[i]});
        }
        // The label stands 40 outside the zone, left of its smallest top x and beyond its largest
        // display y.
        const int32_t left = *std::min_element(zone.anTopX, zone.anTopX + 4);
        const int32_t top = *std::max_element(zone.anDispY, zone.anDispY + 4);
        out.label = {double(left) - 40, double(top) + 40, double(zone.anDispZ[0])};
        return true;
    }
    case GRAPH3D_CYLINDER:
    case GRAPH3D_BOTTOM:
    case GRAPH3D_CONE: {
        // The display points are developed coordinates (mm), as for the 2-D location window: the
        // quadrilateral 1, 0, 3, 2 is laid onto the curved model in small pieces, each corner
        // taken where a located event at that place is drawn.
        const double cx[4] = {double(zone.anDispX[1]), double(zone.anDispX[0]), double(zone.anDispX[3]),
                              double(zone.anDispX[2])};
        const double cy[4] = {double(zone.anDispY[1]), double(zone.anDispY[0]), double(zone.anDispY[3]),
                              double(zone.anDispY[2])};
        // Blends the four corners: u runs from corner 0 to corner 1 and v from corner 0 to corner
        // 3, so u 0.5 with v 0 is midway between display points 1 and 0.
        auto at = [&](double u, double v, P& p) {
            const double x =
                (1 - u) * (1 - v) * cx[0] + u * (1 - v) * cx[1] + u * v * cx[2] + (1 - u) * v * cx[3];
            const double y =
                (1 - u) * (1 - v) * cy[0] + u * (1 - v) * cy[1] + u * v * cy[2] + (1 - u) * v * cy[3];
            TAGPoint3D q{0, 0, 0};
            if (!ProjectSurface(q, RoundToInt(x) + m_nX0, RoundToInt(y) + m_nY0))
                return false;
            p = {q.x, q.y, q.z};
            return true;
        };
        constexpr int kPieces = 16;
        for (int i = 0; i < kPieces; ++i)
            for (int j = 0; j < kPieces; ++j) {
                const double u0 = double(i) / kPieces, u1 = double(i + 1) / kPieces;
                const double v0 = double(j) / kPieces, v1 = double(j + 1) / kPieces;
                P q[4];
                // A piece counts only when all four of its corners project, which keeps the list
                // in whole groups of four. A zone that lies partly off the model shows its
                // remaining pieces.
                if (at(u0, v0, q[0]) && at(u1, v0, q[1]) && at(u1, v1, q[2]) && at(u0, v1, q[3]))
                    out.quads.insert(out.quads.end(), q, q + 4);
            }
        P corner2; // display point 2 stands at (0, 1) of the quadrilateral 1, 0, 3, 2
        // Without this corner the label stays at its default position, and the pieces alone decide
        // the result.
        if (!at(0, 1, corner2))
            return !out.quads.empty();
        out.label = corner2;
        return true;
    }
    default:
        return false;
    }
}

int C3DGraphModel::CellLevel(uint32_t value) const
{
    // Thresholds are inclusive upper bounds and must ascend, since the first match wins: with 10,
    // 25, 50 and 75 a value of 25 is level 1 and 80 is level 4.
    const uint32_t* thr = m_Cells.nDensityMode ? m_Cells.nPercentThresholds : m_Cells.nCountThresholds;
    for (int i = 0; i < 4; ++i)
        if (value <= thr[i])
            return i;
    return 4;
}

uint32_t C3DGraphModel::GetVolumeCellColor(uint32_t index) const
{
    // An index past the points, or a point outside the grid, leaves the cell at 0.
    size_t cell = 0;
    if (index < m_arrPoints.size()) {
        const TAGPoint3D& p = m_arrPoints[index];
        if (p.x >= m_nXMin && p.x <= m_nXMax && p.y >= m_nYMin && p.y <= m_nYMax && p.z >= m_nZMin &&
            p.z <= m_nZMax) {
            const uint32_t wx = uint32_t(std::max(1, m_Cells.nCellX)),
                           wy = uint32_t(std::max(1, m_Cells.nCellY));
            const uint32_t wz = uint32_t(std::max(1, m_Cells.nCellZ));
            cell = (uint32_t(int32_t(p.x - m_nXMin)) / wx * uint32_t(m_nCellsZ) +
                    uint32_t(int32_t(p.z - m_nZMin)) / wz) *
                       uint32_t(m_nCellsY) +
                   uint32_t(int32_t(p.y - m_nYMin)) / wy;
        }
    }
    // The cell list may be empty, as PreparePixel leaves it in points style; the colour is then
    // that of a count of 0.
    return LevelColor(cell < m_arrPixels.size() ? m_arrPixels[cell].nValue : 0);
}

uint32_t C3DGraphModel::GetSurfaceCellColor(uint32_t index) const
{
    size_t cell = 0;
    // In points style the index itself names the cell; otherwise it names a located point whose
    // cell has to be worked out.
    if (m_nPointStyle == POINT3D_POINTS) {
        cell = index;
    } else if (size_t(index) * 2 + 1 < m_arrSurface.size()) {
        // The list holds x and y in turn, so index 3 reads elements 6 and 7.
        const int32_t x = m_arrSurface[size_t(index) * 2], y = m_arrSurface[size_t(index) * 2 + 1];
        if (x >= m_nXMin && x <= m_nXMax && y >= m_nYMin && y <= m_nYMax) {
            const uint32_t wx = uint32_t(std::max(1, m_Cells.nCellX)),
                           wy = uint32_t(std::max(1, m_Cells.nCellY));
            // With lower ends -30 and 0, cells of 10 and 4 cells along y, the place -5, 12 gives 2
            // * 4 + 1 = 9.
            cell = uint32_t(x - m_nXMin) / wx * uint32_t(m_nCellsY) + uint32_t(y - m_nYMin) / wy;
        }
    }
    return LevelColor(cell < m_arrPixels.size() ? m_arrPixels[cell].nValue : 0);
}
