/*
 * Paints zones of a sphere into a flat longitude-latitude picture held in m_texels. Build clears
 * the picture, turns each zone's point indices into corners on the sphere and hands them to
 * FillZone, which chooses between a polar cap and plain triangles; the current zone is then
 * repainted and outlined. The painting methods bring their points onto the sphere themselves and
 * write through Set, which wraps columns and drops rows outside. All scales come from the radius,
 * so a picture painted before SetRadius has to be built again.
 */
#include "ZoneTexture.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

int Wrap(int column)
{
    // The remainder keeps the sign of the column, hence the correction: -1 becomes 1535, and 1536
    // becomes 0.
    column %= CZoneTexture::kWidth;
    return column < 0 ? column + CZoneTexture::kWidth : column;
}

// The sign of the cross product (a - o) x (b - o); any 32-bit coordinates (the products are
// taken in 128 bits, the differences in 64).
int Cross(QPoint o, QPoint a, QPoint b)
{
    const __int128 v = __int128(int64_t(a.x()) - o.x()) * (int64_t(b.y()) - o.y()) -
                       __int128(int64_t(a.y()) - o.y()) * (int64_t(b.x()) - o.x());
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Point in triangle (either winding), edges included.
bool Inside(double px, double py, const double x[3], const double y[3])
{
    double s[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        s[i] = (x[j] - x[i]) * (py - y[i]) - (y[j] - y[i]) * (px - x[i]);
    }
    // A point inside lies on the same side of all three edges. A zero means it is on an edge's
    // line and counts for neither side, which keeps the edges in.
    const bool neg = s[0] < 0 || s[1] < 0 || s[2] < 0;
    const bool pos = s[0] > 0 || s[1] > 0 || s[2] > 0;
    return !(neg && pos);
}
} // namespace

CZoneTexture::CZoneTexture(int32_t radius) : m_texels(size_t(kWidth) * kHeight, kBackground)
{
    SetRadius(radius);
}

void CZoneTexture::SetRadius(int32_t radius)
{
    // The lower limit of 1 keeps PiR above zero, so the scales and the modulo by a full turn never
    // divide by zero.
    m_nRadius = std::clamp(radius, 1, kMaxRadius);
}

QPoint CZoneTexture::OnSphere(int64_t longitude, int64_t shiftedLatitude) const
{
    // With radius 1000 a turn is 6283, so longitude -100 becomes 6183 and 6283 becomes 0.
    // Latitudes are limited to 0 to 3141. A point already on the sphere comes back unchanged, so
    // repeated calls do no harm.
    const int64_t turn = int64_t(std::trunc(2 * PiR()));
    int64_t x = longitude % turn;
    if (x < 0)
        x += turn;
    const int64_t y = std::clamp<int64_t>(shiftedLatitude, 0, int64_t(std::trunc(PiR())));
    return QPoint(int(x), int(y));
}

double CZoneTexture::PiR() const
{
    return kPi * m_nRadius;
}

uint32_t CZoneTexture::TexelOf(int32_t colorref)
{
    // The colour's top byte is replaced by full opacity: 0x000000FF, red, becomes 0xFF0000FF.
    return 0xFF000000u | (uint32_t(colorref) & 0xFFFFFFu);
}

void CZoneTexture::Clear()
{
    std::fill(m_texels.begin(), m_texels.end(), kBackground);
}

void CZoneTexture::Set(int column, int row, uint32_t value)
{
    if (row < 0 || row >= kHeight)
        return;
    m_texels[size_t(row) * kWidth + size_t(Wrap(column))] = value;
}

// Expects corners already on the sphere. With radius 1000 the quarter meridian is 1570.8 and the
// allowed spread about 235.6, so latitudes 2800, 2900 and 3000 pass. A corner exactly on the
// equator counts as south.
bool CZoneTexture::PoleFlag(const std::vector<QPoint>& corners) const
{
    if (corners.empty())
        return false;
    const double half = PiR() / 2;
    const bool north = corners[0].y() > half;
    int lo = corners[0].y(), hi = corners[0].y();
    for (const QPoint& c : corners) {
        if ((c.y() > half) != north)
            return false;
        lo = std::min(lo, c.y());
        hi = std::max(hi, c.y());
    }
    return double(int64_t(hi) - lo) < double(0.15f) * half;
}

void CZoneTexture::DrawLine(uint32_t value, QPoint a, QPoint b)
{
    a = OnSphere(a.x(), a.y());
    b = OnSphere(b.x(), b.y());
    const double piR = PiR();
    double ax = a.x(), bx = b.x();
    // Takes the shorter way round. With radius 1000, longitudes 6200 and 100 become 6200 and 6383;
    // columns past the right edge are wrapped by Set.
    if (std::fabs(ax - bx) > piR) {
        const double full = std::trunc(2 * piR);
        (ax < bx ? ax : bx) += full;
    }
    const double ay = a.y(), by = b.y();
    const double colScale = kWidth / (2 * piR), rowScale = kHeight / piR;
    // Steps along the axis with the larger change so that the line has no gaps. The strict
    // comparison means the latitudes differ here, so dividing by by - ay is sound.
    if (std::fabs(ax - bx) < std::fabs(ay - by)) {
        const int r0 = RoundToInt(ay * rowScale), r1 = RoundToInt(by * rowScale);
        const int step = r1 > r0 ? 1 : -1;
        for (int r = r0; r != r1; r += step) {
            // Rounding can reach row 768: with radius 1000, latitude 3141 scales to 767.86.
            // Skipping rather than stopping lets a line that starts there go on into the picture.
            if (r < 0 || r >= kHeight) // rows beyond the poles are left out
                continue;
            const double lat = r / rowScale;
            const double lon = ax + (bx - ax) * (lat - ay) / (by - ay);
            const int c = RoundToInt(lon * colScale);
            for (int k = -1; k <= 1; ++k)
                Set(c + k, r, value);
        }
    } else {
        const int c0 = RoundToInt(ax * colScale), c1 = RoundToInt(bx * colScale);
        const int step = c1 > c0 ? 1 : -1;
        for (int c = c0; c != c1; c += step) {
            const double lon = c / colScale;
            const double lat = bx == ax ? ay : ay + (by - ay) * (lon - ax) / (bx - ax);
            const int r = RoundToInt(lat * rowScale);
            for (int k = -1; k <= 1; ++k)
                Set(c, r + k, value);
        }
    }
}

void CZoneTexture::FillTriangle(uint32_t value, QPoint a, QPoint b, QPoint c, bool pole)
{
    a = OnSphere(a.x(), a.y());
    b = OnSphere(b.x(), b.y());
    c = OnSphere(c.x(), c.y());
    const double piR = PiR();
    const double scale = kHeight / piR; // texels per mm, both ways
    if (pole) {
        // In a projection centred on the nearer pole: distance from the pole along the meridian,
        // direction = longitude. Every texel between the farthest corner and the pole is tested.
        const bool north = a.y() > piR / 2;
        double x[3], y[3];
        // Starts beyond the opposite end, so the first corner always replaces it.
        int farRow = north ? kHeight : -1;
        const QPoint v[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            const double rho = north ? piR - v[i].y() : double(v[i].y());
            const double th = v[i].x() / double(m_nRadius);
            x[i] = rho * std::cos(th);
            y[i] = rho * std::sin(th);
            // Rounded away from the pole so that the corner's own row is tested too. With radius
            // 1000 in the north, latitude 2900 scales to 708.9, and rows 708 to 767 are tested.
            const int row = north ? int(std::floor(v[i].y() * scale)) : int(std::ceil(v[i].y() * scale));
            farRow = north ? std::min(farRow, row) : std::max(farRow, row);
        }
        const int from = std::clamp(north ? farRow : 0, 0, kHeight - 1);
        const int to = std::clamp(north ? kHeight - 1 : farRow, 0, kHeight - 1);
        for (int r = from; r <= to; ++r) {
            const double lat = (r + 0.5) / scale;
            const double rho = north ? piR - lat : lat;
            for (int col = 0; col < kWidth; ++col) {
                // The same scale serves for columns, as 1536 / (2 pi R) equals 768 / (pi R). The
                // half addresses the texel's centre.
                const double th = (col + 0.5) / scale / m_nRadius;
                if (Inside(rho * std::cos(th), rho * std::sin(th), x, y))
                    Set(col, r, value);
            }
        }
        return;
    }
    // Longitudes brought together across the seam, then a scan-line fill in texel units.
    double x[3] = {double(a.x()), double(b.x()), double(c.x())};
    const double y[3] = {a.y() * scale, b.y() * scale, c.y() * scale};
    // Corners more than half a turn behind the largest longitude are moved on by a full turn. With
    // radius 1000, longitudes 6200, 6250 and 50 become 6200, 6250 and about 6333.
    const double maxX = std::max({x[0], x[1], x[2]});
    for (double& v : x)
        if (maxX - v > piR)
            v += 2 * piR;
    for (double& v : x)
        v *= scale;
    const double ylo = std::min({y[0], y[1], y[2]}), yhi = std::max({y[0], y[1], y[2]});
    const int r0 = std::max(int(std::ceil(ylo)), 0), r1 = std::min(int(std::ceil(yhi)), kHeight - 1);
    for (int r = r0; r <= r1; ++r) {
        // The last row may lie past the topmost corner, so it is sampled at that corner: with yhi
        // = 100.3, row 101 uses 100.3 and the tip is still painted.
        const double yr = std::min(double(r), yhi);
        double lo = 1e300, hi = -1e300;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const double ya = y[i], yb = y[j];
            if (yr < std::min(ya, yb) || yr > std::max(ya, yb))
                continue;
            // A level edge gives both its ends, which also avoids dividing by zero below.
            if (ya == yb) {
                lo = std::min({lo, x[i], x[j]});
                hi = std::max({hi, x[i], x[j]});
                continue;
            }
            const double xr = x[i] + (x[j] - x[i]) * (yr - ya) / (yb - ya);
            lo = std::min(lo, xr);
            hi = std::max(hi, xr);
        }
        // No edge met this row, so the starting values are still in place.
        if (lo > hi)
            continue;
        const int c0 = RoundToInt(lo), c1 = RoundToInt(hi);
        for (int col = c0; col <= c1 && col - c0 < kWidth; ++col)
            Set(col, r, value);
    }
}

// Touching ends and collinear segments give a zero sign and don't count as crossing.
bool CZoneTexture::SegmentsCross(QPoint a, QPoint b, QPoint c, QPoint d)
{
    const int d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

void CZoneTexture::DrawOutline(uint32_t value, std::vector<QPoint> corners)
{
    const int n = int(corners.size());
    if (n < 2)
        return;
    for (QPoint& c : corners)
        c = OnSphere(c.x(), c.y());
    // Read after the corners are on the sphere, since PoleFlag takes latitudes as they are.
    const bool pole = PoleFlag(corners);
    // Uncross: a pair of crossing non-adjacent edges has the run of corners between them reversed.
    for (int i = 0; i < n; ++i)
        for (int k = i + 2; k < n; ++k) {
            if (i == 0 && k == n - 1)
                continue; // the closing edge touches the first
            if (SegmentsCross(corners[size_t(i)], corners[size_t(i + 1)], corners[size_t(k)],
                              corners[size_t((k + 1) % n)]))
                std::reverse(corners.begin() + i + 1, corners.begin() + k + 1);
        }
    const double piR = PiR();
    // Measures across the seam the same way DrawLine draws, so the longest edge is the longest one
    // as drawn. Squares are enough for comparing.
    auto len2 = [&](QPoint p, QPoint q) {
        double px = p.x(), qx = q.x();
        if (std::fabs(px - qx) > piR)
            (px < qx ? px : qx) += std::trunc(2 * piR);
        const double dx = px - qx, dy = double(p.y()) - q.y();
        return dx * dx + dy * dy;
    };
    int longest = 0;
    double best = -1;
    for (int i = 0; i < n; ++i) {
        const double l = len2(corners[size_t(i)], corners[size_t((i + 1) % n)]);
        if (l > best) {
            best = l;
            longest = i;
        }
    }
    // Truncated like the upper limit in OnSphere, so the pole's latitude survives the call in
    // DrawLine.
    const int poleY = corners[0].y() > piR / 2 ? int(std::trunc(piR)) : 0;
    for (int i = 0; i < n; ++i) {
        const QPoint p = corners[size_t(i)], q = corners[size_t((i + 1) % n)];
        if (pole && i == longest) {
            DrawLine(value, p, QPoint(p.x(), poleY));
            DrawLine(value, q, QPoint(q.x(), poleY));
            continue;
        }
        // Each line leaves out its end point, where the next edge begins.
        DrawLine(value, p, q);
    }
}

void CZoneTexture::FillZone(uint32_t value, const std::vector<QPoint>& given)
{
    if (given.size() < 3)
        return;
    std::vector<QPoint> corners;
    for (const QPoint& c : given)
        corners.push_back(OnSphere(c.x(), c.y()));
    // Latitudes must be on the sphere before this test, or a stored value far outside would
    // distort the spread.
    if (PoleFlag(corners)) {
        FillCap(value, corners);
        return;
    }
    FillTriangle(value, corners[0], corners[1], corners[2], false);
    // The second triangle shares the edge between corners 1 and 2 with the first.
    if (corners.size() == 4)
        FillTriangle(value, corners[3], corners[1], corners[2], false);
}

void CZoneTexture::FillCap(uint32_t value, const std::vector<QPoint>& given)
{
    if (given.empty())
        return;
    std::vector<QPoint> corners;
    for (const QPoint& c : given)
        corners.push_back(OnSphere(c.x(), c.y()));
    // In the projection centred on the nearer pole the zone is the polygon of its corners taken
    // round their centre; every texel between the farthest corner and the pole is tested.
    const double piR = PiR(), scale = kHeight / piR;
    const bool north = corners[0].y() > piR / 2;
    std::vector<std::pair<double, double>> v;
    int farRow = north ? kHeight : -1;
    for (const QPoint& c : corners) {
        const double rho = north ? piR - c.y() : double(c.y());
        const double th = c.x() / double(m_nRadius);
        v.emplace_back(rho * std::cos(th), rho * std::sin(th));
        const int row = north ? int(std::floor(c.y() * scale)) : int(std::ceil(c.y() * scale));
        farRow = north ? std::min(farRow, row) : std::max(farRow, row);
    }
    double cx = 0, cy = 0;
    for (const auto& [x, y] : v)
        cx += x, cy += y;
    cx /= double(v.size());
    cy /= double(v.size());
    // Sorting by angle round the mean point makes the result independent of the corners' given
    // order and keeps the polygon from crossing itself.
    std::sort(v.begin(), v.end(), [&](const auto& a, const auto& b) {
        return std::atan2(a.second - cy, a.first - cx) < std::atan2(b.second - cy, b.first - cx);
    });
    auto inside = [&](double px, double py) {
        bool in = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const auto& [xi, yi] = v[i];
            const auto& [xj, yj] = v[j];
            // Counts the edges a ray from the point crosses; an odd number means inside. The first
            // condition holds only when yi and yj differ, so the division is never by zero.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    const int from = std::clamp(north ? farRow : 0, 0, kHeight - 1);
    const int to = std::clamp(north ? kHeight - 1 : farRow, 0, kHeight - 1);
    for (int r = from; r <= to; ++r) {
        const double lat = (r + 0.5) / scale;
        const double rho = north ? piR - lat : lat;
        for (int col = 0; col < kWidth; ++col) {
            const double th = (col + 0.5) / scale / m_nRadius;
            if (inside(rho * std::cos(th), rho * std::sin(th)))
                Set(col, r, value);
        }
    }
}

void CZoneTexture::Build(const std::vector<CLocalPoint>& points, const std::vector<CTriad>& triads,
                         const std::vector<CQuad>& quads, int32_t zoneShape, uint32_t zoneCount, bool editor,
                         uint32_t current)
{
    // Comes before the early return, so outside editing the picture is plain background.
    Clear();
    if (!editor || zoneCount == 0)
        return;
    const int32_t shift = int32_t(std::trunc(PiR() / 2));
    // Collects a zone's corners and colour. It returns false for a zone past the end of its list
    // or one with an invalid point index; corners may then be half filled and must not be used.
    auto zone = [&](uint32_t z, std::vector<QPoint>& corners, int32_t& colour) {
        corners.clear();
        const int32_t* idx = nullptr;
        int k = 0;
        if (zoneShape == 0 && z < quads.size())
            idx = quads[z].nPoint, k = 4;
        else if (zoneShape != 0 && z < triads.size())
            idx = triads[z].nPoint, k = 3;
        for (int i = 0; i < k; ++i) {
            if (idx[i] < 0 || size_t(idx[i]) >= points.size())
                return false;
            const CLocalPoint& p = points[size_t(idx[i])];
            // Stored latitudes are centred on the equator; the shift, 1570 for radius 1000, moves
            // them to start at the south pole. The sum is taken in 64 bits so that it can't
            // overflow.
            corners.push_back(OnSphere(p.nX, int64_t(p.nY) + shift));
        }
        if (k)
            colour = points[size_t(idx[0])].nColor;
        return k != 0;
    };
    std::vector<QPoint> corners;
    int32_t colour = 0;
    for (uint32_t z = 0; z < zoneCount; ++z)
        if (zone(z, corners, colour))
            FillZone(TexelOf(colour), corners);
    // Later zones paint over earlier ones, so the current zone is painted again last to lie on
    // top. An invalid index leaves nothing highlighted.
    if (zone(current, corners, colour)) {
        FillZone(TexelOf(colour), corners);
        DrawOutline(kOutline, corners);
    }
}
