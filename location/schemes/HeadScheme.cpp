/*
 * Keeps sensor positions on a circular surface, with an optional centre sensor, and groups the
 * sensors into zones of three or four corners. Positions are stored as flat X and Y, while offsets
 * and shifts are worked out in unrolled coordinates: arc length along the circle and height beyond
 * it. BuildZones clears the old zones, finds the centre sensor and runs one of three builders: a
 * regular layout, a nearest-neighbour walk or a ranking of possible combinations. Results go to
 * m_arrTriads when m_nZoneShape is nonzero and to m_arrQuads otherwise, and m_nCurZone indexes
 * that list. The walk reads the matrix from CalcDistance, which must be filled again after sensors
 * move.
 */
#include "HeadScheme.h"

#include "ZoneChoices.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kFar = 1e98; // every nearest-neighbour search starts above any real distance

// Zero when the largest and smallest angles agree, as in an equilateral triangle or a square;
// BuildCandidateZones ranks shapes by it.
int Spread(const CTRIAD& c)
{
    return c.maxAngle - c.minAngle;
}
} // namespace

void CHeadScheme::SetGeometry(int32_t diameter, int32_t bandHeight)
{
    // The radius is a whole number and arc lengths are derived from it, so Circumference can
    // differ slightly from pi times the diameter.
    m_nRadius = RoundToInt(diameter * 0.5);
    m_nBandHeight = bandHeight;
}

int32_t CHeadScheme::Circumference() const
{
    return RoundToInt(m_nRadius * 2 * kPi);
}

// The first sensor with a nonzero nImage becomes the centre, and -1 means there is none. The index
// is stored, so this has to run again after nImage or the sensor order changes.
int32_t CHeadScheme::FindCentreSensor()
{
    m_nCentreSensor = -1;
    for (size_t i = 0; i < m_arrPoints.size() && i < m_nSensors; ++i)
        if (m_arrPoints[i].nImage != 0) {
            m_nCentreSensor = int32_t(i);
            break;
        }
    return m_nCentreSensor;
}

// L divided by the radius is the angle, and H plus the radius is the distance from the origin.
// With radius 100, L = 157 and H = 20 give the angle 1.57 and the point (0, 120).
QPoint CHeadScheme::UnrolledToPoint(int32_t L, int32_t H, int32_t i) const
{
    // The centre sensor keeps plain X and Y in both systems; the radius test avoids a division by
    // zero.
    if (IsCentre(i) || m_nRadius == 0)
        return {L, H};
    const double a = double(L) / m_nRadius;
    return {RoundToInt(std::cos(a) * (double(H) + m_nRadius)), RoundToInt(std::sin(a) * (double(H) + m_nRadius))};
}

// Inverse of UnrolledToPoint up to rounding. The angle lies between -pi and pi, so a point just
// short of a full turn comes back with a small negative L. With radius 100, (0, -50) gives L =
// -157 and H = -50.
QPoint CHeadScheme::PointToUnrolled(int32_t X, int32_t Y, int32_t i) const
{
    if (IsCentre(i))
        return {X, Y};
    // On the Y axis the sign of Y picks a quarter turn either way; the origin itself takes the
    // negative one.
    double a;
    if (X != 0)
        a = std::atan2(double(Y), double(X));
    else
        a = Y > 0 ? kPi / 2 : -kPi / 2;
    return {RoundToInt(a * m_nRadius), RoundToInt(std::sqrt(double(X) * X + double(Y) * Y) - m_nRadius)};
}

QPoint CHeadScheme::GetReferencePoint(int32_t ref) const
{
    if (ref >= 0 && uint32_t(ref) < m_nSensors && size_t(ref) < m_arrPoints.size())
        return PointToUnrolled(m_arrPoints[size_t(ref)].nX, m_arrPoints[size_t(ref)].nY, ref);
    // A quarter of the way round, on the positive Y axis: 157 for radius 100.
    if (ref == Ref12())
        return {RoundToInt(m_nRadius * 2 * kPi * 0.25), 0};
    // Other reference values measure from angle 0 on the circle, the positive X axis.
    return {0, 0};
}

// Of d, d - C and d + C, returns the one with the smallest magnitude, so an offset is not measured
// the long way round. With C = 628, d = 500 becomes -128 and d = -500 becomes 128; at exactly half
// a turn, d = 314 stays as it is.
int32_t CHeadScheme::ShorterArc(int32_t d, int32_t C)
{
    // Computed in 64 bits so that neither adding C nor taking the magnitude can overflow.
    const int64_t m = std::llabs(int64_t(d) - C), p = std::llabs(int64_t(d) + C), z = std::llabs(int64_t(d));
    if (m < z)
        return p <= m ? d + C : d - C;
    return p < z ? d + C : d;
}

// Gives the offsets that PlaceAtOffsets accepts, apart from rounding. The index s must be valid.
// For the centre sensor the reference is ignored and its own X and Y are returned.
QPoint CHeadScheme::OffsetsOf(int32_t s, int32_t ref) const
{
    const CLocalPoint& p = m_arrPoints[size_t(s)];
    if (IsCentre(s))
        return {p.nX, p.nY};
    const QPoint r = GetReferencePoint(ref);
    const QPoint u = PointToUnrolled(p.nX, p.nY, s);
    return {ShorterArc(u.x() - r.x(), Circumference()), u.y() - r.y()};
}

// Adds the offsets to the reference in unrolled coordinates, then converts back to X and Y. The
// centre sensor and indices out of range are refused and nothing changes.
bool CHeadScheme::PlaceAtOffsets(int32_t s, int32_t ref, int32_t dL, int32_t dH)
{
    if (IsCentre(s) || s < 0 || size_t(s) >= m_arrPoints.size())
        return false;
    const QPoint r = GetReferencePoint(ref);
    const QPoint xy = UnrolledToPoint(dL + r.x(), dH + r.y(), s);
    m_arrPoints[size_t(s)].nX = xy.x();
    m_arrPoints[size_t(s)].nY = xy.y();
    return true;
}

// Turns the ring by an arc length, keeping each sensor's height and leaving the centre sensor in
// place. Positions are rounded to whole units on every call, so repeated shifts can accumulate
// small errors.
void CHeadScheme::ApplySensorShift(int32_t shift)
{
    if (shift == 0)
        return;
    for (size_t i = 0; i < m_nSensors && i < m_arrPoints.size(); ++i) {
        if (IsCentre(int32_t(i)))
            continue;
        CLocalPoint& p = m_arrPoints[i];
        const QPoint u = PointToUnrolled(p.nX, p.nY, int32_t(i));
        const QPoint xy = UnrolledToPoint(u.x() + shift, u.y(), int32_t(i));
        p.nX = xy.x();
        p.nY = xy.y();
    }
}

// Reverses the order of positions round the ring while sensor 0 stays put. With five sensors, 1
// trades places with 4 and 2 with 3. Channels are not swapped, so they stay with their sensor
// index.
void CHeadScheme::ChangeDirection()
{
    const uint32_t n = std::min<uint32_t>(m_nSensors, uint32_t(m_arrPoints.size()));
    for (uint32_t i = 1; i <= n / 2; ++i) {
        std::swap(m_arrPoints[i].nX, m_arrPoints[n - i].nX);
        std::swap(m_arrPoints[i].nY, m_arrPoints[n - i].nY);
    }
}

// ---- zones -------------------------------------------------------------------------------------------

void CHeadScheme::AddTriad(int32_t a, int32_t b, int32_t c)
{
    // The corners are sensor indices that must be valid in m_arrPoints; each channel is copied
    // beside its point so that the two can be sorted together.
    CTriad t{{a, b, c}, {m_arrPoints[size_t(a)].nChannel, m_arrPoints[size_t(b)].nChannel, m_arrPoints[size_t(c)].nChannel}};
    CTriad::SortByChannel(t);
    m_arrTriads.push_back(t);
}

void CHeadScheme::AddQuad(int32_t a, int32_t b, int32_t c, int32_t d, int32_t inner)
{
    CQuad q{{a, b, c, d},
            {m_arrPoints[size_t(a)].nChannel, m_arrPoints[size_t(b)].nChannel, m_arrPoints[size_t(c)].nChannel,
             m_arrPoints[size_t(d)].nChannel},
            inner};
    CQuad::SortByChannel(q);
    m_arrQuads.push_back(q);
}

// Overwrites the sensor positions, then rebuilds the zones from index order rather than from
// measured distances. Without a centre sensor each combination becomes a zone, so six sensors give
// 20 triads or 15 quads; with one, the zones form a fan round the centre.
void CHeadScheme::PlaceSensorsRegularly()
{
    const uint32_t n = std::min<uint32_t>(m_nSensors, uint32_t(m_arrPoints.size()));
    FindCentreSensor();
    const int32_t c = m_nCentreSensor;
    // The centre takes no place on the ring. The zero check on the next line covers a lone centre
    // sensor and an empty list.
    const uint32_t ring = c >= 0 ? n - 1 : n;
    const double step = ring ? 2 * kPi / ring : 0;
    const double ro = Ro();
    for (uint32_t i = 0; i < n; ++i) {
        CLocalPoint& p = m_arrPoints[i];
        if (int32_t(i) == c) {
            p.nX = p.nY = 0;
            continue;
        }
        // Sensors after the centre move down one slot so that no gap is left: with the centre at
        // index 2, sensor 3 takes slot 2.
        const uint32_t j = (c >= 0 && c < int32_t(i)) ? i - 1 : i;
        p.nX = RoundToInt(std::cos(j * step) * ro);
        p.nY = RoundToInt(std::sin(j * step) * ro);
    }
    m_arrTriads.clear();
    m_arrQuads.clear();
    const bool triads = m_nZoneShape != 0;
    if (c < 0) {
        for (int32_t i = 0; i < int32_t(n); ++i)
            for (int32_t j = i + 1; j < int32_t(n); ++j)
                for (int32_t l = j + 1; l < int32_t(n); ++l) {
                    if (triads) {
                        AddTriad(i, j, l);
                        continue;
                    }
                    for (int32_t m = l + 1; m < int32_t(n); ++m)
                        AddQuad(i, j, l, m);
                }
        return;
    }
    // The ring sensors in index order, which after the placement above is also their order round
    // the circle.
    std::vector<int32_t> b;
    for (int32_t i = 0; i < int32_t(n); ++i)
        if (i != c)
            b.push_back(i);
    const size_t M = b.size();
    if (triads) {
        // Closes the fan between the last and first ring sensors. With two ring sensors this would
        // repeat the one triad the loop adds.
        if (n > 3)
            AddTriad(b[M - 1], c, b[0]);
        for (size_t i = 0; i + 1 < M; ++i)
            AddTriad(b[i], c, b[i + 1]);
    } else {
        // These two quads wrap past the end of the ring. With three ring sensors they would repeat
        // the loop's single quad; with four, two here and two from the loop make four zones.
        if (n > 4) {
            AddQuad(c, b[M - 2], b[M - 1], b[0]);
            AddQuad(c, b[M - 1], b[0], b[1]);
        }
        for (size_t i = 0; i + 2 < M; ++i)
            AddQuad(c, b[i], b[i + 1], b[i + 2]);
    }
}

// Fills a symmetric matrix of squared distances, which is enough for finding the nearest sensor.
// Returns false when memory runs out, after clearing the matrix and reporting the bytes wanted to
// m_fnMemFailed.
bool CHeadScheme::CalcDistance()
{
    const size_t n = m_nSensors;
    if (m_pDistances.size() != n * n) {
        try {
            // The fill value is above kFar, so the diagonal, which is not written later, cannot
            // win a search: a sensor is not its own nearest neighbour.
            m_pDistances.assign(n * n, 1e99);
        } catch (const std::exception&) { // too large to have, or more than a vector can hold
            m_pDistances.clear();
            if (m_fnMemFailed)
                m_fnMemFailed(uint64_t(n) * n * 8);
            return false;
        }
    }
    for (size_t i = 0; i < n && i < m_arrPoints.size(); ++i)
        for (size_t j = i + 1; j < n && j < m_arrPoints.size(); ++j) {
            if (IsCentre(int32_t(i)) || IsCentre(int32_t(j)))
                continue;
            const double d = PointDistance2(Pt(int32_t(i)), Pt(int32_t(j)));
            m_pDistances[i * n + j] = m_pDistances[j * n + i] = d;
        }
    return true;
}

// Finds the first k sensors of the walk: the lowest channel, then repeatedly the nearest sensor to
// the last one. Returns false if the matrix does not fit the current sensor count or fewer than k
// sensors were found; BuildNeighbourZones then adds no zones.
bool CHeadScheme::FindChainStart(int k)
{
    const int32_t n = int32_t(m_nSensors);
    if (m_pDistances.size() != size_t(n) * size_t(n) || n == 0 || k > n || k > 4)
        return false;
    const int32_t c = m_nCentreSensor;
    int32_t s0 = -1;
    for (int32_t i = 0; i < n; ++i)
        if (i != c && (s0 < 0 || uint32_t(m_arrPoints[size_t(i)].nChannel) < uint32_t(m_arrPoints[size_t(s0)].nChannel)))
            s0 = i;
    // The strict comparison lets the lower index win between equal distances, so the result is
    // repeatable.
    auto nearest = [&](auto dist, int32_t skip) {
        int32_t best = -1;
        double min = kFar;
        for (int32_t i = 0; i < n; ++i)
            if (i != c && i != skip && dist(i) < min) {
                min = dist(i);
                best = i;
            }
        return best;
    };
    if (s0 < 0)
        return false;
    // Nothing needs skipping here because the diagonal of the matrix already rules out s0.
    const int32_t s1 = nearest([&](int32_t i) { return Dist(s0, i); }, -1);
    int32_t s2 = -1, s3 = -1;
    if (s1 >= 0 && k >= 3)
        s2 = nearest([&](int32_t i) { return Dist(i, s1); }, s0);
    if (s2 >= 0 && k == 4)
        s3 = nearest([&](int32_t i) { return Dist(s2, i); }, s1);
    m_nChain[0] = s0;
    m_nChain[1] = s1;
    m_nChain[2] = s2;
    m_nChain[3] = s3;
    return s1 >= 0 && (k < 3 || s2 >= 0) && (k < 4 || s3 >= 0);
}

// Nearest sensor to cur that is neither the centre nor prev, or -1 if there is none. Leaving out
// prev keeps the walk from stepping straight back.
int32_t CHeadScheme::NextNeighbour(int32_t cur, int32_t prev) const
{
    int32_t best = -1;
    double min = kFar;
    for (int32_t i = 0; i < int32_t(m_nSensors); ++i)
        if (i != m_nCentreSensor && i != prev && Dist(cur, i) < min) {
            min = Dist(cur, i);
            best = i;
        }
    return best;
}

// Slides a window of k sensors along the chain and makes a zone at each stop. With a centre,
// triads and four evenly spaced ring sensors 0 to 3 in channel order, it builds the centre with
// 0-1, 1-2, 2-3 and 3-0, then stops on reaching sensor 1 again.
void CHeadScheme::BuildNeighbourZones()
{
    const int32_t c = m_nCentreSensor;
    const bool triads = m_nZoneShape != 0;
    // With a centre sensor the window is one shorter, as the centre fills the remaining corner.
    const int k = triads ? (c >= 0 ? 2 : 3) : (c >= 0 ? 3 : 4);
    if (!FindChainStart(k))
        return;
    // The window of the last sensors visited: w[0..k-1], the newest last.
    int32_t w[4] = {m_nChain[0], m_nChain[1], m_nChain[2], m_nChain[3]};
    const int32_t s1 = m_nChain[1];
    // The walk stops on coming back to its second start sensor; as it may fall into a cycle that
    // misses it, it also stops after n zones or at the first zone it built before.
    for (uint32_t steps = 0; steps < m_nSensors; ++steps) {
        if (triads) {
            if (c >= 0)
                AddTriad(c, w[0], w[1]);
            else
                AddTriad(w[0], w[1], w[2]);
            // The new zone is added first and then compared with the earlier ones, so a repeat has
            // to be taken off again before stopping.
            const CTriad& t = m_arrTriads.back();
            if (std::any_of(m_arrTriads.begin(), m_arrTriads.end() - 1,
                            [&](const CTriad& o) { return CTriad::HasSamePoints(o, t); })) {
                m_arrTriads.pop_back();
                break;
            }
        } else {
            if (c >= 0)
                AddQuad(c, w[0], w[1], w[2]);
            else
                AddQuad(w[0], w[1], w[2], w[3]);
            const CQuad& q = m_arrQuads.back();
            if (std::any_of(m_arrQuads.begin(), m_arrQuads.end() - 1,
                            [&](const CQuad& o) { return CQuad::HasSamePoints(o, q); })) {
                m_arrQuads.pop_back();
                break;
            }
        }
        const int last = k - 1;
        const int32_t next = NextNeighbour(w[last], w[last - 1]);
        if (next < 0)
            break;
        // Drops the oldest sensor so that the next zone shares the rest of the window with this
        // one.
        for (int i = 0; i < last; ++i)
            w[i] = w[i + 1];
        w[last] = next;
        // Back at the start: the second entry of the window (cur of (prev, cur), b of the others)
        // is the second start sensor again.
        if (w[1] == s1)
            break;
    }
}

// Tries the combinations of sensors on different channels and keeps them in m_arrCandidates sorted
// from worst to best, because SelectOptimalZones reads from the end.
void CHeadScheme::BuildCandidateZones()
{
    const uint64_t n = m_nSensors;
    const bool triads = m_nZoneShape != 0;
    // Number of ways to choose three or four sensors, used for the progress percentage.
    const uint64_t total = triads ? n * (n - 1) * (n - 2) / 6 : n * (n - 1) * (n - 2) * (n - 3) / 24;
    m_arrCandidates.clear();
    uint64_t count = 0;
    int shown = 0;
    // Reports only when the whole percentage rises. A skipped pair or triple counts as one step
    // however many combinations it stood for, so progress may end below 100.
    auto tick = [&] {
        ++count;
        const int percent = total ? int(double(count) / double(total) * 100) : 100;
        if (percent > shown) {
            shown = percent;
            if (m_fnProgress)
                m_fnProgress(percent);
        }
    };
    auto ch = [&](uint64_t i) { return m_arrPoints[size_t(i)].nChannel; };
    // Triads are ranked by smaller angle spread, then larger area; quads by larger area, then
    // smaller spread. An exact tie goes in front of its equals, so the combination found first is
    // chosen first.
    auto insert = [&](const CTRIAD& z) {
        size_t p = 0;
        if (triads) {
            while (p < m_arrCandidates.size() && Spread(m_arrCandidates[p]) > Spread(z))
                ++p;
            while (p < m_arrCandidates.size() && Spread(m_arrCandidates[p]) == Spread(z) &&
                   m_arrCandidates[p].area < z.area)
                ++p;
        } else {
            while (p < m_arrCandidates.size() && m_arrCandidates[p].area < z.area)
                ++p;
            while (p < m_arrCandidates.size() && m_arrCandidates[p].area == z.area &&
                   Spread(m_arrCandidates[p]) > Spread(z))
                ++p;
        }
        m_arrCandidates.insert(m_arrCandidates.begin() + std::ptrdiff_t(p), z);
    };
    const uint64_t k = triads ? 3 : 4;
    if (n < k)
        return;
    for (uint64_t i = 0; i + k <= n; ++i)
        for (uint64_t j = i + 1; j + k - 1 <= n; ++j) {
            // Two corners on one channel rule out each zone containing both, so the inner loops
            // are skipped.
            if (ch(i) == ch(j)) {
                tick();
                continue;
            }
            for (uint64_t l = j + 1; l + k - 2 <= n; ++l) {
                if (ch(l) == ch(i) || ch(l) == ch(j)) {
                    tick();
                    continue;
                }
                if (triads) {
                    tick();
                    CTRIAD z;
                    z.point[0] = int32_t(i), z.point[1] = int32_t(j), z.point[2] = int32_t(l);
                    z.corner[0] = Pt(int32_t(i)), z.corner[1] = Pt(int32_t(j)), z.corner[2] = Pt(int32_t(l));
                    z.innerCorner = 3;
                    const double s01 = PointDistance2(z.corner[0], z.corner[1]);
                    const double s20 = PointDistance2(z.corner[2], z.corner[0]);
                    const double s21 = PointDistance2(z.corner[2], z.corner[1]);
                    int32_t ang[3];
                    const double area = CalcTriangleAngles(s01, s20, s21, ang, &z.minSide, &z.maxSide);
                    // Sensors on one line enclose no area. The zone stays in the list with area 0,
                    // which SelectOptimalZones passes over.
                    if (OrientationSign(z.corner[0], z.corner[1], z.corner[2]) != 0) {
                        z.area = area;
                        z.minAngle = std::min({ang[0], ang[1], ang[2]});
                        z.maxAngle = std::max({ang[0], ang[1], ang[2]});
                    } else {
                        z.area = 0;
                        z.minAngle = z.maxAngle = 0;
                    }
                    z.CalcCentre();
                    insert(z);
                    continue;
                }
                for (uint64_t m = l + 1; m < n; ++m) {
                    tick();
                    if (ch(m) == ch(i) || ch(m) == ch(j) || ch(m) == ch(l))
                        continue;
                    CTRIAD z;
                    const uint64_t idx[4] = {i, j, l, m};
                    for (int q = 0; q < 4; ++q) {
                        z.point[q] = int32_t(idx[q]);
                        z.corner[q] = Pt(int32_t(idx[q]));
                    }
                    z.innerCorner = -1;
                    TAGCornerDist d{PointDistance2(z.corner[0], z.corner[1]), PointDistance2(z.corner[2], z.corner[0]),
                                    PointDistance2(z.corner[2], z.corner[1]), PointDistance2(z.corner[3], z.corner[0]),
                                    PointDistance2(z.corner[3], z.corner[1]), PointDistance2(z.corner[3], z.corner[2])};
                    auto zero = [&] {
                        z.area = z.minSide = z.maxSide = 0;
                        z.minAngle = z.maxAngle = 0;
                    };
                    // When one corner is an inner one, the zone is measured by the triangle of the
                    // other three.
                    if (z.FindInnerCorner()) {
                        const int ic = z.innerCorner;
                        ZPOINT tri[3];
                        for (int q = 0, t = 0; q < 4; ++q)
                            if (q != ic)
                                tri[t++] = z.corner[q];
                        if (z.area == 0.0 || OrientationSign(tri[0], tri[1], tri[2]) == 0) {
                            zero();
                        } else {
                            double s[3];
                            // Picks the three squared sides that do not touch the inner corner;
                            // for inner corner 0 these are 1-2, 2-3 and 1-3.
                            switch (ic) {
                            case 0: s[0] = d.d12, s[1] = d.d23, s[2] = d.d13; break;
                            case 1: s[0] = d.d03, s[1] = d.d23, s[2] = d.d02; break;
                            case 2: s[0] = d.d01, s[1] = d.d03, s[2] = d.d13; break;
                            default: s[0] = d.d01, s[1] = d.d12, s[2] = d.d02; break;
                            }
                            int32_t ang[3];
                            z.area = CalcTriangleAngles(s[0], s[1], s[2], ang, &z.minSide, &z.maxSide);
                            z.minAngle = std::min({ang[0], ang[1], ang[2]});
                            z.maxAngle = std::max({ang[0], ang[1], ang[2]});
                        }
                    } else {
                        // After ordering, the diagonal 0-2 splits the shape into triangles 0-1-2
                        // and 0-2-3, whose areas add up. Both must be flat for the zone to count
                        // as flat.
                        z.OrderCorners(d);
                        const bool flatA = OrientationSign(z.corner[0], z.corner[1], z.corner[2]) == 0;
                        const bool flatB = OrientationSign(z.corner[0], z.corner[2], z.corner[3]) == 0;
                        if (flatA && flatB) {
                            zero();
                        } else {
                            int32_t a[3], b[3];
                            const double areaA = CalcTriangleAngles(d.d01, d.d12, d.d02, a, nullptr, nullptr);
                            const double areaB = CalcTriangleAngles(d.d03, d.d23, d.d02, b, nullptr, nullptr);
                            z.area = areaA + areaB;
                            // Diagonals count as well: a square of side 10 has a shortest side of
                            // 10 and a longest of about 14.1.
                            const double sides[6] = {d.d01, d.d02, d.d12, d.d03, d.d13, d.d23};
                            z.minSide = std::sqrt(*std::min_element(sides, sides + 6));
                            z.maxSide = std::sqrt(*std::max_element(sides, sides + 6));
                            // Each angle lies opposite the side passed at the same position.
                            // Corners 0 and 2 are on the diagonal and add an angle from both
                            // triangles, while 1 and 3 take one each, so a square gives four right
                            // angles and spread 0.
                            const int32_t at[4] = {a[1] + b[1], a[2], a[0] + b[0], b[2]};
                            z.minAngle = *std::min_element(at, at + 4);
                            z.maxAngle = *std::max_element(at, at + 4);
                        }
                    }
                    z.CalcCentre();
                    z.CalcExtent();
                    insert(z);
                }
            }
        }
}

// Greedy choice of up to K zones from the best candidate down. It does not go back on a choice, so
// fewer than K may result.
void CHeadScheme::SelectOptimalZones(uint32_t K)
{
    BuildCandidateZones();
    // How many zones fit without sharing a sensor: 12 sensors with three to a zone give 4.
    const uint32_t minimum = m_nSensors / uint32_t(PerZone());
    uint32_t taken = 0;
    const size_t total = m_arrCandidates.size();
    int shown = 0;
    for (size_t v = total; v-- > 0;) {
        if (m_fnProgress && total) {
            const int percent = int(double(total - v) / double(total) * 100);
            if (percent > shown)
                m_fnProgress(shown = percent);
        }
        CTRIAD& z = m_arrCandidates[v];
        // Skipped rather than ending the loop: a flat triad has spread 0 and so sits among the
        // best shapes, with usable ones still below it.
        if (z.area == 0)
            continue;
        if (taken >= K)
            break;
        bool refuse = false;
        // Asking for exactly the minimum means separate zones, so a candidate sharing a sensor
        // with one already taken is refused. Other values of K allow overlaps.
        if (K == minimum)
            for (size_t w = v + 1; w < total && !refuse; ++w)
                refuse = m_arrCandidates[w].listed &&
                         HaveCommonPoint(z.point, z.innerCorner, m_arrCandidates[w].point, m_arrCandidates[w].innerCorner);
        z.listed = refuse ? 0 : 1;
        if (!refuse)
            ++taken;
    }
    // Holds the centre of each stored zone at the same index as the zone itself, so p serves both
    // lists. Zones end up ordered by centre x, then y.
    std::vector<ZPOINT> keys;
    m_arrTriads.clear();
    m_arrQuads.clear();
    for (const CTRIAD& z : m_arrCandidates) {
        if (!z.listed)
            continue;
        size_t p = 0;
        while (p < keys.size() && keys[p].x < z.centre.x)
            ++p;
        while (p < keys.size() && keys[p].x == z.centre.x && keys[p].y < z.centre.y)
            ++p;
        keys.insert(keys.begin() + std::ptrdiff_t(p), z.centre);
        if (m_nZoneShape != 0) {
            CTriad t{{z.point[0], z.point[1], z.point[2]},
                     {m_arrPoints[size_t(z.point[0])].nChannel, m_arrPoints[size_t(z.point[1])].nChannel,
                      m_arrPoints[size_t(z.point[2])].nChannel}};
            CTriad::SortByChannel(t);
            m_arrTriads.insert(m_arrTriads.begin() + std::ptrdiff_t(p), t);
        } else {
            CQuad q{};
            for (int i = 0; i < 4; ++i) {
                q.nPoint[i] = z.point[i];
                q.nChannel[i] = m_arrPoints[size_t(z.point[i])].nChannel;
            }
            // Stored as a sensor index, not a corner position, so it stays valid when the corners
            // are sorted below.
            q.nInner = z.innerCorner >= 0 && z.innerCorner < 4 ? z.point[z.innerCorner] : -1;
            CQuad::SortByChannel(q);
            m_arrQuads.insert(m_arrQuads.begin() + std::ptrdiff_t(p), q);
        }
    }
}

// Replaces the zones and makes the first one current. When the sensors suffice for exactly one
// zone, the method is ignored. Otherwise method 0 also moves the sensors, method 1 needs
// CalcDistance beforehand, and other values use K.
void CHeadScheme::BuildZones(int32_t method, uint32_t K)
{
    m_arrTriads.clear();
    m_arrQuads.clear();
    m_nCurZone = 0;
    // Has to come before the builders, as BuildNeighbourZones reads m_nCentreSensor without
    // looking it up again.
    FindCentreSensor();
    if (m_nZoneShape != 0 && m_nSensors == 3)
        AddTriad(0, 1, 2);
    else if (m_nZoneShape == 0 && m_nSensors == 4)
        AddQuad(0, 1, 2, 3);
    else if (method == 0)
        PlaceSensorsRegularly();
    else if (method == 1)
        BuildNeighbourZones();
    else
        SelectOptimalZones(K);
    MarkZonesMade();
}

bool CHeadScheme::ZonesLeftBehind() const
{
    return m_ZoneBasis.LeftBehind(m_arrPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this));
}

// The largest zone size, but at least Ro(). No zones give Ro() and a single zone gives twice that.
// With Ro() = 100 and several equilateral triads on that circle, the longest side of 173.2 is cut
// to 173.
uint32_t CHeadScheme::GetMinCutoff() const
{
    // A negative value is raised to zero first, as it would turn into a huge unsigned number.
    const uint32_t ro = uint32_t(std::max(Ro(), 0));
    const uint32_t count = ZoneCount();
    if (count == 1)
        return 2 * ro;
    if (count == 0)
        return ro;
    uint32_t best = ro;
    for (uint32_t z = 0; z < count; ++z) {
        const std::vector<int32_t> pts = ZonePoints(z);
        if (pts.size() < 3)
            continue;
        uint32_t d;
        if (pts.size() == 3) {
            // The squared sides are compared, so one square root is enough.
            const double m = std::max({PointDistance2(Pt(pts[0]), Pt(pts[1])), PointDistance2(Pt(pts[1]), Pt(pts[2])),
                                       PointDistance2(Pt(pts[2]), Pt(pts[0]))});
            d = uint32_t(std::sqrt(m));
        } else {
            const ZPOINT s = Pt(pts[3]);
            d = uint32_t(GetZoneDiameter(Pt(pts[0]), Pt(pts[1]), Pt(pts[2]), &s));
        }
        best = std::max(best, d);
    }
    return best;
}

// Returns an empty list if the zone does not exist or a corner lies outside m_arrPoints, so
// callers can use the indices returned directly.
std::vector<int32_t> CHeadScheme::ZonePoints(uint32_t i) const
{
    std::vector<int32_t> out;
    auto valid = [&](int32_t p) { return p >= 0 && size_t(p) < m_arrPoints.size(); };
    if (m_nZoneShape == 0) {
        if (i < m_arrQuads.size())
            out.assign(m_arrQuads[i].nPoint, m_arrQuads[i].nPoint + 4);
    } else if (i < m_arrTriads.size()) {
        out.assign(m_arrTriads[i].nPoint, m_arrTriads[i].nPoint + 3);
    }
    if (!std::all_of(out.begin(), out.end(), valid))
        out.clear();
    return out;
}

// Positions count from 1, leaving 0 to mean that the sensor is not a corner of the current zone.
int CHeadScheme::GetPositionInCurrentZone(int32_t i) const
{
    const std::vector<int32_t> pts = ZonePoints(m_nCurZone);
    for (size_t k = 0; k < pts.size(); ++k)
        if (pts[k] == i)
            return int(k) + 1;
    return 0;
}

std::vector<CTriad> CHeadScheme::AvailableTriads() const
{
    return CZoneChoices::Triads(m_arrPoints, m_nSensors, m_arrTriads);
}

std::vector<CQuad> CHeadScheme::AvailableQuads() const
{
    return CZoneChoices::Quads(m_arrPoints, m_nSensors, m_arrQuads);
}

// Replaces corner p, counted from 1 as in GetPositionInCurrentZone, with sensor j. A sensor
// already in the zone is refused, which prevents double corners. Sorting by channel may move the
// new corner, so ask for its position again afterwards.
bool CHeadScheme::MoveCurrentCorner(int p, int32_t j)
{
    if (p < 1 || j < 0 || size_t(j) >= m_arrPoints.size() || GetPositionInCurrentZone(j) != 0 ||
        m_nCurZone >= ZoneCount())
        return false;
    const int32_t ch = m_arrPoints[size_t(j)].nChannel;
    if (m_nZoneShape == 0) {
        CQuad& q = m_arrQuads[m_nCurZone];
        q.nPoint[p - 1] = j;
        q.nChannel[p - 1] = ch;
        CQuad::SortByChannel(q);
        CTRIAD work;
        // The corners have changed, so the inner point is worked out again; the old one could be
        // the sensor just replaced.
        SetQuadInnerPoint(work, q, m_arrPoints.data(), int(m_arrPoints.size()));
    } else {
        CTriad& t = m_arrTriads[m_nCurZone];
        t.nPoint[p - 1] = j;
        t.nChannel[p - 1] = ch;
        CTriad::SortByChannel(t);
    }
    return true;
}

void CHeadScheme::TakeChosenZones(const std::vector<CTriad>& triads, const std::vector<CQuad>& quads)
{
    CZoneChoices::Take(m_nZoneShape, triads, quads, m_arrTriads, m_arrQuads);
    // Comes after the zones are taken over, because the count and corners passed here are read
    // from the new lists.
    m_ZoneBasis.TakeChosen(m_arrPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this));
}

// Removes the current zone and makes the one before it current, going round to the last when the
// first was removed.
void CHeadScheme::DeleteCurrentZone()
{
    const uint32_t count = ZoneCount();
    if (m_nCurZone >= count)
        return;
    if (m_nZoneShape == 0)
        m_arrQuads.erase(m_arrQuads.begin() + m_nCurZone);
    else
        m_arrTriads.erase(m_arrTriads.begin() + m_nCurZone);
    // The count is from before the removal, so the last remaining index is count - 2: deleting
    // zone 0 of 5 selects 3, and deleting zone 3 selects 2.
    if (count > 1)
        m_nCurZone = m_nCurZone == 0 ? count - 2 : m_nCurZone - 1;
    else
        m_nCurZone = 0;
}
