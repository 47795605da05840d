/*
 * Unrolls a conical frustum into a flat annular sector and keeps the sensors of a scheme on it.
 * Init derives the sector's constants, which the other calculations read, so it must succeed
 * first. ConvertPoint is the bridge between surface pairs (distance along a generatrix, arc round
 * the axis) and plane points; moves go surface to plane, and belt positions are read back the
 * other way. The members m_PlaneX and m_PlaneY hold unrounded plane coordinates, index for index
 * with the scheme's m_arrPoints. Points from m_nSensors on are copies of a belt's first sensor one
 * turn away, which close the belt across the cut.
 */
#include "ConeScheme.h"

#include "location/setup/PlanarZoneBuilder.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

// L is measured along the generatrix, not the axis: the two apex distances differ by L. For L =
// 1000, D1 = 1000, D2 = 2000 the radii are 500 and 1000, m_k is 2, m_rho1 is 1000, m_rho2 is 2000
// and the half-angle m_theta is pi/2. On false the derived members are not updated, though the
// length, radii and orientation already are.
bool CConeScheme::Init(int32_t L, int32_t D1, int32_t D2, bool vertical)
{
    m_bVertical = vertical;
    m_L = L;
    m_R1 = RoundToInt(D1 * 0.5);
    m_R2 = RoundToInt(D2 * 0.5);
    // Compared after rounding, because slightly different diameters can still give equal radii,
    // and the division for m_k needs a difference.
    if (m_R1 == m_R2 || L <= 0)
        return false;
    m_Rmax = std::max(m_R1, m_R2);
    m_Rmin = std::min(m_R1, m_R2);
    m_k = double(L) / std::abs(m_R1 - m_R2);
    m_rho1 = RoundToInt(m_R1 * m_k);
    m_rho2 = RoundToInt(m_R2 * m_k);
    m_rhoMax = std::max(m_rho1, m_rho2);
    m_rhoMin = std::min(m_rho1, m_rho2);
    // The direction is 1 when the distance from the apex grows with the generatrix coordinate and
    // -1 when it shrinks, so one formula, m_rho1 + m_dir * g, serves both cases.
    m_dir = m_rho1 == m_rhoMin ? 1 : -1;
    // Takes up the rounding of the two apex distances; it is 0 when they differ by exactly L.
    m_off = m_dir == 1 ? m_rhoMin - m_rhoMax + L : 0;
    m_theta = m_Rmax * kPi / m_rhoMax;
    m_thetaDeg = float(m_Rmax) * 180.0f / float(m_rhoMax);
    // Below a half-angle of 90 degrees the widest place is the chord between the outer corners;
    // from 90 degrees on the outer arc reaches its full diameter.
    if (m_theta < kPi / 2) {
        m_w = RoundToInt(std::sin(m_theta) * 2 * m_rhoMax);
        m_nWide = -1;
    } else {
        m_w = 2 * m_rhoMax;
        m_nWide = 1;
    }
    m_h = m_rhoMax - RoundToInt(std::cos(m_theta) * m_rhoMin);
    m_S = std::max(m_w, m_h);
    double along = 0;
    if (m_dir == 1) {
        // Puts the outer arc on the far edge of the square. With the example in Init the side is
        // 4000 and the origin lies at 1000 - 2000 + 4000 = 3000, so the far end, 1000 further,
        // lands on 4000.
        along = m_rhoMin - m_rhoMax + m_S;
        m_alpha = vertical ? 270.0f : 0.0f;
    } else {
        m_alpha = vertical ? 90.0f : 180.0f;
    }
    const double across = m_S * 0.5;
    m_X0 = vertical ? across : along;
    m_Y0 = vertical ? along : across;
    return true;
}

// Works in place. A vertical vessel shows the arc as p and the negated generatrix coordinate as q,
// so both are first turned into u (generatrix) and v (arc) and turned back at the end.
void CConeScheme::ConvertPoint(double& p, double& q, bool toPlane) const
{
    const double u = m_bVertical ? -q : p, v = m_bVertical ? p : q;
    double u2 = 0, v2 = 0;
    if (toPlane) {
        // The arc is measured at the point's own distance from the apex. With m_rho1 = 1000 and
        // m_dir = 1, u = 500 and v = 2356 give r = 1500 and phi of about pi/2, hence the plane
        // point (-1000, 1500). At the apex itself r is 0 and the angle is taken as 0.
        const double r = m_dir * u + m_rho1;
        const double phi = r != 0 ? v / r : 0;
        u2 = u - (1 - std::cos(phi)) * m_dir * r + m_off;
        v2 = r * std::sin(phi);
    } else {
        const double a0 = m_dir * m_rho1 + (u - m_off);
        const double r = std::sqrt(a0 * a0 + v * v);
        // The clamp keeps a rounding excess over 1 from turning the arcsine into NaN.
        double phi = r != 0 ? std::asin(std::clamp(v / r, -1.0, 1.0)) : 0;
        // The arcsine covers only 90 degrees either way, so points level with the apex or beyond
        // it need the supplementary angle; sectors with a half-angle over 90 degrees depend on
        // this.
        if ((m_off - u) * m_dir >= m_rho1)
            phi = v > 0 ? kPi - phi : -kPi - phi;
        v2 = phi * r;
        u2 = u + (1 - std::cos(phi)) * m_dir * r;
    }
    if (m_bVertical) {
        p = v2;
        q = -u2;
    } else {
        p = u2;
        q = v2;
    }
}

// Half the circumference at generatrix coordinate g, which is the largest arc either way from the
// middle line.
int32_t CConeScheme::HalfTurn(double g) const
{
    return RoundToInt((m_dir * g + m_rho1) * m_theta);
}

// Takes the generatrix coordinate first and the arc second, without the sign change of a vertical
// vessel. Both edges count as inside, although they are the same line on the vessel.
bool CConeScheme::InBounds(int64_t g, int64_t a) const
{
    if (g < 0 || g > m_L)
        return false;
    const int64_t e = HalfTurn(double(g));
    return -e <= a && a <= e;
}

// Shares N sensors among K belts in proportion to their radii, then corrects the sum one sensor at
// a time until it is N. For N = 12, K = 3 and radii 500 and 1000 the first shares are 2, 3, 4; the
// three missing sensors go to belts 0, 1 and 2 in turn, giving 3, 4, 5.
std::vector<int32_t> CConeScheme::BeltCounts(uint32_t N, int32_t K) const
{
    K = std::max(K, 2);
    std::vector<int32_t> n(size_t(K), 0);
    const int64_t divisor = int64_t(m_R1 + m_R2) * ((K + 1) / 2);
    const double c = divisor != 0 ? double(N) / double(divisor) : 0;
    // A belt starts with at least two sensors, except an end of radius 0, a single point, where
    // one is enough.
    auto atLeast = [](int32_t v, int32_t radius, bool end) {
        if (end && radius == 0)
            return std::max(v, 0) < 1 ? 1 : v;
        return v < 2 ? 2 : v;
    };
    n[0] = atLeast(RoundToInt(m_R1 * c), m_R1, true);
    n[size_t(K - 1)] = atLeast(RoundToInt(m_R2 * c), m_R2, true);
    for (int32_t i = 1; i + 1 < K; ++i) {
        const int32_t Ri = m_R1 + int32_t(int64_t(m_R2 - m_R1) * i / (K - 1));
        n[size_t(i)] = std::max(RoundToInt(Ri * c), 2);
    }
    int64_t total = 0;
    for (int32_t v : n)
        total += v;
    const int64_t d = std::llabs(total - int64_t(N));
    const int32_t step = total > int64_t(N) ? -1 : 1;
    int32_t start = step < 0 ? K - 1 : 0;
    const bool largerLast = uint32_t(n[0]) < uint32_t(n[size_t(K - 1)]);
    for (int64_t round = 0; round < d; ++round) {
        int32_t pick = start;
        if (largerLast && step > 0) {
            int32_t best = n[size_t(K - 1)];
            // The scan resumes at the last pick and, on equal counts, takes the later belt, so
            // additions move towards the larger end. A first belt of radius 0 is left out.
            for (int32_t i = std::max(start, m_R1 == 0 ? 1 : 0); i < K; ++i)
                if (n[size_t(i)] <= best) {
                    best = n[size_t(i)];
                    pick = i;
                }
        } else if (largerLast) {
            int32_t best = n[size_t(K - 1)];
            for (int32_t i = std::min(start, K - 1); i >= 0; --i)
                if (n[size_t(i)] >= best) {
                    best = n[size_t(i)];
                    pick = i;
                }
        } else if (step > 0) {
            int32_t best = n[0];
            for (int32_t i = std::min(start, m_R2 == 0 ? K - 2 : K - 1); i >= 0; --i)
                if (n[size_t(i)] <= best) {
                    best = n[size_t(i)];
                    pick = i;
                }
        } else {
            int32_t best = n[0];
            for (int32_t i = 0; i < K; ++i)
                if (n[size_t(i)] >= best) {
                    best = n[size_t(i)];
                    pick = i;
                }
        }
        // A belt never holds fewer than no sensors: the removal then takes the fullest belt.
        if (step < 0 && n[size_t(pick)] <= 0)
            pick = int32_t(std::max_element(n.begin(), n.end()) - n.begin());
        n[size_t(pick)] += step;
        start = pick;
    }
    return n;
}

// The unrounded values go into the plane arrays and only the scheme's points are rounded, so
// repeated moves do not pile up rounding errors.
void CConeScheme::Store(CVesselScheme& s, size_t i, double x, double y)
{
    if (m_PlaneX.size() < s.m_arrPoints.size()) {
        m_PlaneX.resize(s.m_arrPoints.size());
        m_PlaneY.resize(s.m_arrPoints.size());
    }
    m_PlaneX[i] = x;
    m_PlaneY[i] = y;
    s.m_arrPoints[i].nX = RoundToInt(x);
    s.m_arrPoints[i].nY = RoundToInt(y);
}

void CConeScheme::PlaceSensors(CVesselScheme& s, int32_t K)
{
    K = std::max(K, 2);
    // Drops the closing copies of an earlier layout, which would otherwise be counted as sensors.
    if (s.m_arrPoints.size() > s.m_nSensors)
        s.m_arrPoints.resize(s.m_nSensors);
    const size_t N = s.m_arrPoints.size();
    const std::vector<int32_t> n = BeltCounts(uint32_t(N), K);
    std::vector<std::vector<CLocalPoint>> rows(static_cast<size_t>(K));
    size_t belt = 0;
    for (size_t i = 0; i < N; ++i) {
        // Points fill the belts in their stored order: the first n[0] go to belt 0, the next n[1]
        // to belt 1, and so on.
        while (belt < rows.size() && int32_t(rows[belt].size()) >= n[belt])
            ++belt;
        if (belt >= rows.size()) {
            s.m_arrPoints[i].nX = s.m_arrPoints[i].nY = 0;
            continue;
        }
        rows[belt].push_back(s.m_arrPoints[i]);
    }
    const bool tri = s.m_nZoneShape != 0;
    for (size_t b = 0; b < rows.size(); ++b) {
        const int32_t g = RoundToInt(double(b) * (double(m_L) / (K - 1)));
        // Arcs are measured here on the widest circle for every belt, so equal values mean equal
        // angles. With m_Rmax = 1000 and four sensors the step is about 1571 and the arcs are
        // 3142, 1571, 0 and -1571. For triads the odd belts are shifted by half a step.
        const double step = n[b] > 0 ? 2 * kPi * m_Rmax / n[b] : 0;
        const double h = (b % 2 == 1 && tri) ? step / 2 : 0;
        for (size_t j = 0; j < rows[b].size(); ++j) {
            rows[b][j].nX = g;
            rows[b][j].nY = RoundToInt(kPi * m_Rmax - double(j) * step - h);
            // Carries the place back by channel and stops at the first match, so the sensors'
            // channels must be distinct.
            for (size_t i = 0; i < N; ++i)
                if (s.m_arrPoints[i].nChannel == rows[b][j].nChannel) {
                    s.m_arrPoints[i].nX = rows[b][j].nX;
                    s.m_arrPoints[i].nY = rows[b][j].nY;
                    break;
                }
        }
    }
    const int32_t turn = RoundToInt(2 * kPi * m_Rmax);
    for (auto& row : rows)
        if (row.size() > 1) {
            // The copy keeps its sensor's channel, which is how MoveSensor finds it later. It goes
            // into the row too, so that zones can be built across the cut; a belt with one sensor
            // gets none.
            CLocalPoint copy = row.front();
            copy.nY -= turn;
            row.push_back(copy);
            s.m_arrPoints.push_back(copy);
        }
    s.m_nPointCount = uint32_t(s.m_arrPoints.size());
    s.m_nZoneCount = 0;
    s.m_arrTriads.clear();
    s.m_arrQuads.clear();
    const int32_t vertical = s.m_bVertical;
    // The rows are still laid out with the generatrix along X whatever the orientation, so the
    // flag is cleared while zones are built between them and restored afterwards.
    s.m_bVertical = 0;
    for (size_t b = 1; b < rows.size(); ++b) {
        if (tri)
            s.BuildTriadsBetweenRows(rows[b - 1], rows[b]);
        else
            s.BuildQuadsBetweenRows(rows[b - 1], rows[b]);
    }
    s.m_bVertical = vertical;
    m_PlaneX.assign(s.m_arrPoints.size(), 0);
    m_PlaneY.assign(s.m_arrPoints.size(), 0);
    for (size_t i = 0; i < s.m_arrPoints.size(); ++i) {
        const double g = s.m_arrPoints[i].nX, y = s.m_arrPoints[i].nY;
        const double r = m_dir == 1 ? m_rhoMin + g : m_rhoMax - g;
        // ConvertPoint does not fit here, since it expects the arc at the point's own radius;
        // these arcs belong to the widest circle and are divided by m_rhoMax.
        const double phi = y / m_rhoMax;
        double x = g - m_dir * r * (1 - std::cos(phi)) + m_off, yy = r * std::sin(phi);
        if (m_bVertical) {
            const double t = x;
            x = yy;
            yy = -t;
        }
        Store(s, i, x, yy);
    }
    s.MarkZonesMade();
}

// Must run when the scheme's points were filled from elsewhere, or the plane arrays would still
// describe the previous points. The fractions restart from the whole stored values.
void CConeScheme::TakeStoredPoints(const CVesselScheme& s)
{
    m_PlaneX.clear();
    m_PlaneY.clear();
    for (const CLocalPoint& p : s.m_arrPoints) {
        m_PlaneX.push_back(p.nX);
        m_PlaneY.push_back(p.nY);
    }
}

// The position must be a valid index into m_arrPoints; the rounded point serves only where the
// plane arrays are shorter.
void CConeScheme::SurfaceOf(const CVesselScheme& s, int32_t pos, int32_t& X, int32_t& Y) const
{
    double p = pos >= 0 && size_t(pos) < m_PlaneX.size() ? m_PlaneX[size_t(pos)] : s.m_arrPoints[size_t(pos)].nX;
    double q = pos >= 0 && size_t(pos) < m_PlaneY.size() ? m_PlaneY[size_t(pos)] : s.m_arrPoints[size_t(pos)].nY;
    ConvertPoint(p, q, false);
    X = RoundToInt(p);
    Y = RoundToInt(q);
}

// Reads one position from each closing copy, so a belt without a copy adds none. On a vertical
// vessel the value is a negated coordinate and wraps in uint32_t; it has to be taken as signed
// again.
void CConeScheme::OnSensorsMoved(CVesselScheme& s) const
{
    s.m_arrBeltPos.clear();
    for (size_t i = s.m_nSensors; i < s.m_arrPoints.size() && i < s.m_nPointCount; ++i) {
        int32_t X = 0, Y = 0;
        SurfaceOf(s, int32_t(i), X, Y);
        s.m_arrBeltPos.push_back(uint32_t(m_bVertical ? Y : X));
    }
}

// Both positions are in shown coordinates, hence negated on a vertical vessel. Closing copies move
// along with their belt because the loop covers all points.
void CConeScheme::MoveBelt(CVesselScheme& s, int32_t a, int32_t b)
{
    for (size_t i = 0; i < s.m_arrPoints.size(); ++i) {
        double p = i < m_PlaneX.size() ? m_PlaneX[i] : s.m_arrPoints[i].nX;
        double q = i < m_PlaneY.size() ? m_PlaneY[i] : s.m_arrPoints[i].nY;
        ConvertPoint(p, q, false);
        double& gen = m_bVertical ? q : p;
        double& arc = m_bVertical ? p : q;
        // The tolerance of 1 absorbs the rounding of the belt position.
        if (std::fabs(gen - a) > 1)
            continue;
        gen = b;
        const int64_t num = m_bVertical ? int64_t(m_rho1) - int64_t(m_dir) * b : int64_t(m_rho1) + int64_t(m_dir) * b;
        const int64_t den = m_bVertical ? int64_t(m_rho1) - int64_t(m_dir) * a : int64_t(m_rho1) + int64_t(m_dir) * a;
        // Scaling the arc by the ratio of apex distances keeps each sensor's angle. With m_rho1 =
        // 1000 and m_dir = 1, a move from 0 to 500 turns an arc of 785 into about 1178. A belt at
        // the apex has no ratio and keeps its arc.
        if (den != 0)
            arc *= double(num) / double(den);
        ConvertPoint(p, q, true);
        Store(s, i, p, q);
    }
}

// X and Y are surface coordinates as shown, and the position must be that of a real sensor: for a
// copy the search below would find the copy itself and shift it by another turn.
void CConeScheme::MoveSensor(CVesselScheme& s, int32_t pos, int32_t X, int32_t Y)
{
    double p = X, q = Y;
    ConvertPoint(p, q, true);
    Store(s, size_t(pos), p, q);
    const double g = m_bVertical ? -double(Y) : double(X);
    const double a = m_bVertical ? double(X) : double(Y);
    const int32_t channel = s.m_arrPoints[size_t(pos)].nChannel;
    for (size_t i = s.m_nSensors; i < s.m_arrPoints.size(); ++i)
        if (s.m_arrPoints[i].nChannel == channel) {
            // Subtracts the full circumference at the new generatrix coordinate, so the copy stays
            // on the same spot of the vessel, one turn away.
            const double a2 = a - (m_rho1 + m_dir * g) * 2 * m_theta;
            double cp = m_bVertical ? a2 : g, cq = m_bVertical ? -g : a2;
            ConvertPoint(cp, cq, true);
            Store(s, i, cp, cq);
            break;
        }
}

// Rebuilds the zones from the current plane points, closing copies included, and then filters the
// builder's result. The current zone is reset because its index referred to the old lists.
void CConeScheme::CreateZones(CVesselScheme& s, const CPlanarZoneBuilder::Progress& progress) const
{
    s.m_arrTriads.clear();
    s.m_arrQuads.clear();
    s.m_nZoneCount = 0;
    s.m_nCurZone = 0;
    const bool tri = s.m_nZoneShape != 0;
    const size_t count = std::min<size_t>(s.m_nPointCount, s.m_arrPoints.size());
    CPlanarZoneBuilder b;
    b.m_aPoints.assign(s.m_arrPoints.begin(), s.m_arrPoints.begin() + long(count));
    b.m_nAntenna = tri ? ANTENNA_TRIADS : ANTENNA_QUADS;
    b.m_Progress = progress;
    b.RebuildZones();
    // Becomes the highest across-coordinate among the closing copies. Without copies it stays far
    // below, and no zone made up wholly of added channels passes.
    int32_t seam = -1073741824;
    for (size_t i = s.m_nSensors; i < count; ++i)
        seam = std::max(seam, m_bVertical ? s.m_arrPoints[i].nX : s.m_arrPoints[i].nY);
    // Sensors and their copies share channels, so the same zone can appear at both edges of the
    // sector. A zone of added channels alone stays only if it lies no higher than the copies and
    // has a twin with matching channels; any other zone stays if its class is 0.
    auto keep = [&](const int32_t* points, const int32_t* channels, int n, auto matchesAnother, int cls) {
        bool added = true, low = true;
        for (int k = 0; k < n; ++k) {
            const CLocalPoint& p = s.m_arrPoints[size_t(points[k])];
            added = added && s.IsAddedChannel(channels[k]);
            low = low && (m_bVertical ? p.nX : p.nY) <= seam;
        }
        if (added)
            return low && matchesAnother();
        return cls == 0;
    };
    if (tri) {
        for (size_t z = 0; z < b.m_aTriads.size(); ++z) {
            const CTriad& t = b.m_aTriads[z];
            auto another = [&] {
                // Twins are sought in the builder's full list, not among the zones already kept,
                // so the outcome does not depend on their order.
                for (size_t o = 0; o < b.m_aTriads.size(); ++o)
                    if (o != z && CTriad::MatchesChannels(t, b.m_aTriads[o]))
                        return true;
                return false;
            };
            if (keep(t.nPoint, t.nChannel, 3, another, s.ClassifyTriad(t)))
                s.m_arrTriads.push_back(t);
        }
    } else {
        for (size_t z = 0; z < b.m_aQuads.size(); ++z) {
            const CQuad& q = b.m_aQuads[z];
            auto another = [&] {
                for (size_t o = 0; o < b.m_aQuads.size(); ++o)
                    if (o != z && CQuad::MatchesChannels(q, b.m_aQuads[o]))
                        return true;
                return false;
            };
            if (keep(q.nPoint, q.nChannel, 4, another, s.ClassifyQuad(q)))
                s.m_arrQuads.push_back(q);
        }
    }
    s.m_nZoneCount = uint32_t(tri ? s.m_arrTriads.size() : s.m_arrQuads.size());
    s.MarkZonesMade();
}

uint32_t CConeScheme::GetRequiredCutoff(const CVesselScheme& s) const
{
    return s.MaxZoneDiameter();
}

// Diagonal of half the smaller circumference and the generatrix length: for m_Rmin = 500 and m_L =
// 1000 it is the root of 1571 squared plus 1000 squared, about 1862.
int32_t CConeScheme::GetMaxDistance() const
{
    return RoundToInt(std::sqrt(kPi * kPi * double(m_Rmin) * m_Rmin + double(m_L) * m_L));
}
