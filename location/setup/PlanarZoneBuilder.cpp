/*
 * Builds and ranks the possible zones over m_aPoints, then picks a set without overlaps.
 * GenerateCandidates measures a geometry record for each combination it accepts; AutoSelectZones
 * walks those records in order and turns the kept ones into entries of the list chosen by
 * m_nAntenna. Records and zones alike refer to points by index, so reordering m_aPoints
 * invalidates both. A zero area marks a degenerate combination: it stays among the candidates but
 * is not selected automatically.
 */
#include "PlanarZoneBuilder.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

namespace {

ZPOINT At(const CLocalPoint& p)
{
    return {p.nX, p.nY};
}

// Reports a percentage only when it grows.
class CPercent
{
public:
    // Keeps the caller's Progress by reference, so that function object must outlive this one.
    CPercent(const CPlanarZoneBuilder::Progress& report, int step, uint64_t total)
        : m_Report(report), m_nStep(step), m_nTotal(total)
    {
        if (m_Report)
            m_Report(m_nStep, 0, m_nTotal);
    }
    void At(uint64_t k)
    {
        if (!m_Report || m_nTotal == 0)
            return;
        // With a total of 200, k = 1 gives 0 and is not reported, k = 2 gives 1 and is.
        const int p = int(k * 100 / m_nTotal);
        if (p > m_nLast) {
            m_nLast = p;
            m_Report(m_nStep, p, m_nTotal);
        }
    }

private:
    const CPlanarZoneBuilder::Progress& m_Report;
    int m_nStep;
    uint64_t m_nTotal;
    int m_nLast = 0;
};

void MinMaxAngles(const int32_t* a, int n, CTRIAD& r)
{
    r.maxAngle = *std::max_element(a, a + n);
    r.minAngle = *std::min_element(a, a + n);
}

} // namespace

uint64_t CPlanarZoneBuilder::CombinationCount(uint64_t n, bool triangles)
{
    // Products of three or four consecutive integers divide evenly by 6 and 24; five points give
    // 10 triangles or 5 quadrilaterals.
    if (triangles)
        return n < 3 ? 0 : n * (n - 1) * (n - 2) / 6;
    return n < 4 ? 0 : n * (n - 1) * (n - 2) * (n - 3) / 24;
}

CTRIAD CPlanarZoneBuilder::TriangleRecord(int i, int j, int k) const
{
    CTRIAD r;
    r.point[0] = i;
    r.point[1] = j;
    r.point[2] = k;
    r.corner[0] = At(m_aPoints[i]);
    r.corner[1] = At(m_aPoints[j]);
    r.corner[2] = At(m_aPoints[k]);
    r.innerCorner = 3;
    r.listed = 0;
    int32_t angles[3] = {};
    // The sides go in as squared lengths. The call comes before the flatness test because minSide
    // and maxSide are wanted for flat triples too: they still take part in the ordering.
    r.area = CalcTriangleAngles(PointDistance2(r.corner[0], r.corner[1]), PointDistance2(r.corner[0], r.corner[2]),
                                PointDistance2(r.corner[1], r.corner[2]), angles, &r.minSide, &r.maxSide);
    if (OrientationSign(r.corner[0], r.corner[1], r.corner[2]) == 0) {
        r.area = 0;
        r.minAngle = r.maxAngle = 0;
    } else {
        MinMaxAngles(angles, 3, r);
    }
    // A NaN would pass AutoSelectZones' test for a non-zero area and break the strict ordering
    // that the sort needs.
    if (std::isnan(r.area))
        r.area = 0;
    r.CalcCentre();
    return r;
}

CTRIAD CPlanarZoneBuilder::QuadRecord(int i, int j, int k, int l) const
{
    CTRIAD r;
    const int idx[4] = {i, j, k, l};
    for (int c = 0; c < 4; ++c) {
        r.point[c] = idx[c];
        r.corner[c] = At(m_aPoints[idx[c]]);
    }
    r.innerCorner = -1;
    r.listed = 0;
    TAGCornerDist d{PointDistance2(r.corner[0], r.corner[1]), PointDistance2(r.corner[0], r.corner[2]),
                    PointDistance2(r.corner[1], r.corner[2]), PointDistance2(r.corner[0], r.corner[3]),
                    PointDistance2(r.corner[1], r.corner[3]), PointDistance2(r.corner[2], r.corner[3])};
    auto clear = [&] {
        r.area = r.minSide = r.maxSide = 0;
        r.minAngle = r.maxAngle = 0;
    };
    if (r.FindInnerCorner()) {
        static const int outer[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
        const int* o = outer[r.innerCorner];
        double s[3];
        // s collects the squared sides of the outer triangle. Their order differs from case to
        // case, which makes no difference, as the area and the smallest and largest angle do not
        // depend on it.
        switch (r.innerCorner) {
        case 0: s[0] = d.d12, s[1] = d.d23, s[2] = d.d13; break;
        case 1: s[0] = d.d03, s[1] = d.d23, s[2] = d.d02; break;
        case 2: s[0] = d.d01, s[1] = d.d03, s[2] = d.d13; break;
        default: s[0] = d.d01, s[1] = d.d12, s[2] = d.d02; break;
        }
        // Three outer corners on one line, or an area not left at 1.0 before this point, make the
        // record degenerate. With its sides zeroed it sorts to the front and is passed over by the
        // selection.
        if (r.area == 1.0 && OrientationSign(r.corner[o[0]], r.corner[o[1]], r.corner[o[2]]) != 0) {
            int32_t angles[3] = {};
            r.area = CalcTriangleAngles(s[0], s[1], s[2], angles, &r.minSide, &r.maxSide);
            MinMaxAngles(angles, 3, r);
        } else {
            clear();
        }
    } else {
        // The sums below need the corners in order round the figure, with d matching them, so that
        // the diagonal from 0 to 2 splits it into two triangles.
        r.OrderCorners(d);
        const bool flat1 = OrientationSign(r.corner[0], r.corner[1], r.corner[2]) == 0;
        const bool flat2 = OrientationSign(r.corner[0], r.corner[2], r.corner[3]) == 0;
        if (flat1 && flat2) {
            clear();
        } else {
            int32_t a1[3] = {}, a2[3] = {};
            double lo1, hi1, lo2, hi2;
            // Triangle (0, 1, 2): sides opposite corners 0, 1, 2 are |12|, |02|, |01|.
            const double area1 = CalcTriangleAngles(d.d12, d.d02, d.d01, a1, &lo1, &hi1);
            // Triangle (0, 2, 3): sides opposite corners 0, 2, 3 are |23|, |03|, |02|.
            const double area2 = CalcTriangleAngles(d.d23, d.d03, d.d02, a2, &lo2, &hi2);
            // A flat half adds no area (Heron's formula may give NaN for it).
            r.area = (flat1 ? 0.0 : area1) + (flat2 ? 0.0 : area2);
            // The diagonals count as sides here: a 300 by 400 rectangle has minSide 300 and
            // maxSide 500.
            const double all[6] = {d.d01, d.d02, d.d12, d.d03, d.d13, d.d23};
            r.minSide = std::sqrt(*std::min_element(all, all + 6));
            r.maxSide = std::sqrt(*std::max_element(all, all + 6));
            const int32_t inner[4] = {a1[0] + a2[0], a1[2], a1[1] + a2[1], a2[2]};
            MinMaxAngles(inner, 4, r);
        }
    }
    if (std::isnan(r.area))
        r.area = 0;
    r.CalcCentre();
    r.CalcExtent();
    return r;
}

void CPlanarZoneBuilder::GenerateCandidates()
{
    const int n = int(m_aPoints.size());
    const bool tri = m_nAntenna != ANTENNA_QUADS;
    // total counts combinations of positions, while k below advances just for those with distinct
    // channels.
    const uint64_t total = CombinationCount(uint64_t(n), tri);
    CPercent progress(m_Progress, 0, total);
    m_Candidates.clear();
    uint64_t k = 0;
    auto ch = [&](int i) { return m_aPoints[i].nChannel; };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (ch(j) == ch(i))
                continue;
            for (int l = j + 1; l < n; ++l) {
                if (ch(l) == ch(i) || ch(l) == ch(j))
                    continue;
                if (tri) {
                    m_Candidates.push_back(TriangleRecord(i, j, l));
                    progress.At(++k);
                    continue;
                }
                // The fourth loop makes the cost grow steeply: forty points with distinct channels
                // already give 91390 quadruples.
                for (int m = l + 1; m < n; ++m) {
                    if (ch(m) == ch(i) || ch(m) == ch(j) || ch(m) == ch(l))
                        continue;
                    m_Candidates.push_back(QuadRecord(i, j, l, m));
                    progress.At(++k);
                }
            }
        }
    // Ascending by longest side, then by area; a candidate goes before the equal ones found
    // earlier (each one inserted before its equals), so among equals the later comes first.
    std::vector<size_t> order(m_Candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted instead of records because the tie-break needs the order of generation,
    // which also gives std::sort a complete, repeatable order.
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const CTRIAD& x = m_Candidates[a];
        const CTRIAD& y = m_Candidates[b];
        if (x.maxSide != y.maxSide)
            return x.maxSide < y.maxSide;
        if (x.area != y.area)
            return x.area < y.area;
        return a > b;
    });
    std::vector<CTRIAD> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(m_Candidates[i]);
    m_Candidates.swap(sorted);
}

CTriad CPlanarZoneBuilder::TriadOf(const CTRIAD& c) const
{
    CTriad t{};
    for (int i = 0; i < 3; ++i) {
        t.nPoint[i] = c.point[i];
        t.nChannel[i] = m_aPoints[c.point[i]].nChannel;
    }
    CTriad::SortByChannel(t);
    return t;
}

CQuad CPlanarZoneBuilder::QuadOf(const CTRIAD& c) const
{
    CQuad q{};
    for (int i = 0; i < 4; ++i) {
        q.nPoint[i] = c.point[i];
        q.nChannel[i] = m_aPoints[c.point[i]].nChannel;
    }
    // Stored as a point index rather than a corner number, so it stays right when the sort below
    // rearranges the corners.
    q.nInner = c.innerCorner >= 0 && c.innerCorner < 4 ? c.point[c.innerCorner] : -1;
    CQuad::SortByChannel(q);
    return q;
}

void CPlanarZoneBuilder::AutoSelectZones()
{
    GenerateCandidates();
    CPercent progress(m_Progress, 1, m_Candidates.size());
    std::vector<size_t> kept;
    for (size_t c = 0; c < m_Candidates.size(); ++c) {
        CTRIAD& cand = m_Candidates[c];
        cand.listed = 0;
        if (cand.area != 0) {
            cand.listed = 1;
            // The work grows with candidates times kept zones, so the search stops at the first
            // overlap.
            for (size_t e : kept) {
                const CTRIAD& earlier = m_Candidates[e];
                if (ZonesOverlap(cand.corner, cand.innerCorner, earlier.corner, earlier.innerCorner)) {
                    cand.listed = 0;
                    break;
                }
            }
            if (cand.listed)
                kept.push_back(c);
        }
        progress.At(c + 1);
    }
    // Zones listed by their centres: x ascending, then y.
    std::vector<ZPOINT> centres;
    // The insertion index counts from the start of the zone list, so the order by centres holds
    // when that list is empty on entry, as RebuildZones arranges.
    for (size_t c : kept) {
        const CTRIAD& cand = m_Candidates[c];
        size_t at = 0;
        while (at < centres.size() && centres[at].x < cand.centre.x)
            ++at;
        while (at < centres.size() && centres[at].x == cand.centre.x && centres[at].y < cand.centre.y)
            ++at;
        centres.insert(centres.begin() + long(at), cand.centre);
        if (m_nAntenna != ANTENNA_QUADS)
            m_aTriads.insert(m_aTriads.begin() + long(at), TriadOf(cand));
        else
            m_aQuads.insert(m_aQuads.begin() + long(at), QuadOf(cand));
    }
    m_nZones = uint32_t(m_nAntenna != ANTENNA_QUADS ? m_aTriads.size() : m_aQuads.size());
}

void CPlanarZoneBuilder::RebuildZones()
{
    m_aTriads.clear();
    m_aQuads.clear();
    m_nZones = 0;
    AutoSelectZones();
}

uint32_t CPlanarZoneBuilder::GetMaxZoneSize() const
{
    uint32_t best = 0;
    // An index outside m_aPoints is measured as the point (0, 0).
    auto pt = [&](int32_t i) -> ZPOINT {
        return i >= 0 && size_t(i) < m_aPoints.size() ? At(m_aPoints[size_t(i)]) : ZPOINT{0, 0};
    };
    if (m_nAntenna != ANTENNA_QUADS) {
        for (const CTriad& t : m_aTriads) {
            const ZPOINT a = pt(t.nPoint[0]), b = pt(t.nPoint[1]), c = pt(t.nPoint[2]);
            // The root is taken once, of the largest squared side; sides of 300, 400 and 500 give
            // 500.
            const double m = std::max({PointDistance2(a, b), PointDistance2(a, c), PointDistance2(b, c)});
            best = std::max(best, uint32_t(std::floor(std::sqrt(m))));
        }
    } else {
        for (const CQuad& q : m_aQuads) {
            const ZPOINT d = pt(q.nPoint[3]);
            best = std::max(best, uint32_t(GetZoneDiameter(pt(q.nPoint[0]), pt(q.nPoint[1]), pt(q.nPoint[2]), &d)));
        }
    }
    return best;
}

void CPlanarZoneBuilder::SortSensorsByDistance()
{
    // Zones and candidates keep point indices, so call this before zones are made, or they will
    // refer to other sensors. The squares are computed in double because 50000 squared already
    // exceeds int32.
    std::stable_sort(m_aPoints.begin(), m_aPoints.end(), [](const CLocalPoint& a, const CLocalPoint& b) {
        return double(a.nX) * a.nX + double(a.nY) * a.nY < double(b.nX) * b.nX + double(b.nY) * b.nY;
    });
}
