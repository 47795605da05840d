/*
 * Finds the cells of a vessel's surface from which a wave could have reached the hit sensors at
 * the measured times, for wave speeds between two limits. Init must succeed first: it scales all
 * lengths by the shell radius, builds the heads and the grid and places the sensors. Locate then
 * tests the cells, either against travel times tabulated on its first use or, when the tables
 * cannot be made, by a plain scan that works out each distance afresh. Both ways fill the same
 * result record, whose summed positions Locate turns into a mean point and a distance for each
 * hit.
 */
#include "VesselModel.h"

#include "common/VectorState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <system_error>
#include <thread>

namespace
{

constexpr double kPi = std::numbers::pi;

// Inverse functions clamped to their domain (rounding may step just outside it).
double Acos(double v)
{
    if (v <= -1)
        return kPi;
    if (v >= 1)
        return 0;
    // NaN gets past both range tests because comparisons with it are false; turning it into 0
    // keeps it out of the distances.
    if (std::isnan(v))
        return 0;
    return std::acos(v);
}

double Asin(double v)
{
    if (v <= -1)
        return -kPi / 2;
    if (v >= 1)
        return kPi / 2;
    if (std::isnan(v))
        return 0;
    return std::asin(v);
}

// Distance on a sphere of radius rho with a cap of arc capArc around the pole, joined to a
// cylinder of radius 1 at the cap's rim, between points at meridian distances a and b from the
// pole and azimuth difference dphi; in radii.
double CapCylinderDistance(double a, double b, double dphi, double rho, double capArc)
{
    // From the pole every direction is a meridian, so the other point's meridian distance is the
    // answer and the azimuth does not matter.
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    if (dphi == 0 && a == b)
        return 0;
    // The working sphere is enlarged until neither point lies beyond its equator. With rho = 1 and
    // a = 3 it becomes 3 / 1.571 = 1.91, which puts that point at exactly a quarter turn from the
    // pole.
    const double rho2 = std::max({rho, a / (kPi / 2), b / (kPi / 2)});
    const double nearD = std::min(a, b), farD = std::max(a, b);
    const double an = nearD / rho2, af = farD / rho2;
    const double bn = nearD / rho, bf = farD / rho;
    const double theta = capArc / rho, u = std::sin(theta);
    // The polar angle at which the enlarged sphere has the rim's radius; an and af are compared
    // with it to tell whether a point lies on the cap or on the cylinder.
    const double w = Asin(u * rho / rho2);
    // The central angle between the points by the spherical law of cosines. When the farther one
    // is within the rim too, the great circle is the whole path.
    const double gamma = Acos(std::sin(af) * std::sin(an) * std::cos(dphi) + std::cos(an) * std::cos(af));
    if (af <= w)
        return gamma * rho2;
    const double den = std::sin(gamma) * std::sin(an);
    // The angle at the nearer point between the great circle and its meridian. From it M follows,
    // the smallest polar angle the great circle reaches, which tells whether the path enters the
    // cap at all.
    const double A = den != 0 ? Acos((std::cos(af) - std::cos(gamma) * std::cos(an)) / den) : 0;
    const double M = Asin(std::sin(A) * std::sin(an));
    // The straight line on the unrolled cylinder, in units of rho: u is the rim radius over rho,
    // so u * dphi is the arc around the cylinder.
    const double S = std::hypot(bn - bf, u * dphi);
    // The azimuth between the great circle's point closest to the pole and the place where it
    // reaches polar angle x, from cos V = tan M / tan x. M = 0 is a path through the pole itself,
    // along a meridian, with no azimuth to sweep.
    auto V = [M](double x) {
        if (M == 0)
            return 0.0;
        return Acos(std::sin(M) * std::cos(x) / (std::cos(M) * std::sin(x)));
    };
    if (an > w && M > w)
        return S * rho;
    // Both points lie on the cylinder but the path dips into the cap: two straight legs to the
    // rim, turning by Q and R, and a great circle across the cap for the azimuth left over. The
    // direct line S still wins when it is shorter.
    if (an > w) {
        const double P = V(w);
        const double Q = V(an) - P;
        const double R = V(af) - P;
        const double nearLeg = std::hypot(bn - theta, Q * u);
        const double farLeg = std::hypot(bf - theta, R * u);
        const double s2 = std::sin(theta) * std::sin(theta), c2 = std::cos(theta) * std::cos(theta);
        const double crossing = Acos(std::cos(dphi - (R + Q)) * s2 + c2);
        return std::min(S, nearLeg + crossing + farLeg) * rho;
    }
    // Here the nearer point is on the cap and the farther one on the cylinder, so there is one rim
    // crossing: P is the azimuth covered on the cylinder, and the rest is covered on the cap.
    const double P = V(af) - V(w);
    const double crossing =
        Acos(std::sin(theta) * std::sin(bn) * std::cos(dphi - P) + std::cos(theta) * std::cos(bn));
    const double farLeg = std::hypot(bf - theta, P * u);
    return std::min(S, crossing + farLeg) * rho;
}

// Distance over an elliptic head of depth d: the mean over the sphere through rim and pole and
// the osculating sphere at the pole.
double HeadDistance(double a, double b, double dphi, double d)
{
    // For d = 0.5 the radii are 1.25 and 2, with cap arcs of about 1.159 and 1.047; for d = 1 both
    // spheres coincide with the head. d must be above zero, which Init ensures by dropping heads
    // without depth.
    const double rhoA = (d * d + 1) / (2 * d);
    const double rhoB = 1 / d;
    const double capA = Asin(1 / rhoA) * rhoA;
    const double capB = Asin(d) * rhoB;
    return (CapCylinderDistance(a, b, dphi, rhoA, capA) + CapCylinderDistance(a, b, dphi, rhoB, capB)) / 2;
}

// Widens the estimate by error margins that depend on how far the points are from the pole. With
// distances 1.0 and 1.2 they are 0.02 and -0.01, so an estimate of 1 becomes 0.980 to 1.010; with
// 1.0 and 2.5 it becomes 0.962 to 1.
void HeadBounds(double a, double b, double dphi, double d, double* lower, double* upper)
{
    const double e = HeadDistance(a, b, dphi, d);
    const double mn = std::min(a, b), mx = std::max(a, b);
    const double f = mn >= 1.4 ? 0 : (mx <= 1.5 ? 0.02 : 0.04);
    const double g = (mn >= 1.4 || mx < 2) ? -0.01 : 0;
    *lower = e / (1 + f);
    *upper = e / (1 + g);
}

// Whether a path between two shell points may be shorter over the head: a and b their distances
// from the head's seam.
bool HeadPath(double a, double b, double dphi, double d)
{
    // The middle test is (a + b)^2 < (a - b)^2 + dphi^2 simplified: going straight to the seam and
    // back must be shorter than the direct line on the shell. As dphi is at most pi, a head of
    // depth 1 or more never qualifies.
    return a + b < 2 && 4 * a * b < dphi * dphi && dphi > kPi * d;
}

int32_t FloorRound(double v)
{
    // Halves go up for negative values too: -2.5 becomes -2. Cells thus have the same width on
    // both sides of zero.
    return int32_t(std::floor(v + 0.5));
}

} // namespace

bool CVesselModel::Init(const CVesselParams& p)
{
    zk::ClearUpperVectorState();
    Free();
    // The tests are written as negations so that NaN fails them as well. Free has already run, so
    // a refused Init leaves an empty model, for which Locate returns 0.
    if (!(p.m_dRadius > 0) || !(p.m_dShellLength >= 0) || !(p.m_dCellSize >= 1) || !(p.m_dVelLow > 0) ||
        !(p.m_dVelHigh > 0))
        return false;
    // A head of no depth has no surface of its own: the shell simply ends there.
    m_bHead1 = p.m_bHead1 == 1 && p.m_dDepth1 > 0 ? 1 : 0;
    m_bHead2 = p.m_bHead2 == 1 && p.m_dDepth2 > 0 ? 1 : 0;
    m_dRadius = p.m_dRadius;
    m_dInvRadius = 1 / m_dRadius;
    m_dShell = p.m_dShellLength * m_dInvRadius;
    m_dDepth1 = m_bHead1 ? p.m_dDepth1 * m_dInvRadius : 0;
    m_dDepth2 = m_bHead2 ? p.m_dDepth2 * m_dInvRadius : 0;
    // Velocities become shell radii per unit of hit time: 5000 with a radius of 1000 gives 0.005.
    // The distances can then be divided by them directly.
    m_dVelLow = p.m_dVelLow * 0.001 * m_dInvRadius;
    m_dVelHigh = p.m_dVelHigh * 0.001 * m_dInvRadius;
    m_dStep = p.m_dCellSize * m_dInvRadius;
    m_dMaxArea = p.m_dMaxArea * 1000000 * m_dInvRadius * m_dInvRadius;
    m_nMaxSilent = p.m_nMaxSilent;
    // Slightly more than half the diagonal of a square cell (0.707 steps), so the distance bounds
    // taken at a cell's centre cover its corners as well.
    m_dCellTol = 0.75 * m_dStep;
    if (m_bHead1)
        m_Head1.Build(m_dDepth1, m_dStep);
    if (m_bHead2)
        m_Head2.Build(m_dDepth2, m_dStep);
    // Rows lie on both seams, hence the extra one, while columns close around the shell and need
    // none. A shell of 2 with a step of 0.3 gets 8 rows 0.286 apart and 21 columns; rounding up
    // keeps the spacing within the step.
    m_nRows = int32_t(std::ceil(m_dShell / m_dStep)) + 1;
    m_nCols = std::max(1, int32_t(std::ceil(2 * kPi / m_dStep)));
    m_dRowStep = m_nRows > 1 ? m_dShell / (m_nRows - 1) : 0;
    m_dColStep = 2 * kPi / m_nCols;
    m_dTotal = m_dShell + L1() + L2();
    m_dHeight = m_dShell + (m_bHead1 ? m_Head1.m_dHeight : 0) + (m_bHead2 ? m_Head2.m_dHeight : 0);
    // The table of accepted cells never needs more room than the grid has cells.
    const double wanted = std::ceil(m_dMaxArea / m_dStep / m_dStep);
    const int64_t cells = GridCells();
    // At least one cell is allowed even for a zero area. GridCells needs the heads, rows and
    // columns, so all of them must be set before this.
    m_nMaxCells = int32_t(std::clamp<double>(wanted, 1.0, double(cells)));
    m_nSensors = int32_t(p.m_pSensors.size());
    m_pSensors.resize(p.m_pSensors.size());
    for (size_t i = 0; i < p.m_pSensors.size(); ++i)
        m_pSensors[i] = PlaceSensor(p.m_pSensors[i]);
    m_pHitMarks.assign(p.m_pSensors.size(), 0);
    m_Result = CVesselLocResult();
    // Sized once for the largest count, because cells are later stored by index and not appended.
    m_Result.m_pCells.resize(size_t(m_nMaxCells));
    return true;
}

void CVesselModel::Free()
{
    m_nSensors = 0;
    m_pSensors.clear();
    m_pHitMarks.clear();
    m_Head1.Clear();
    m_Head2.Clear();
    m_Result = CVesselLocResult();
    m_nRows = m_nCols = 0;
    m_nMaxCells = 0;
    // Zero means not tried yet, so the next Locate builds the tables anew. They hold times for
    // particular sensors, velocities and cells and must not outlive those.
    m_nTables = 0;
    m_TabCell.clear();
    m_TabXYZ.clear();
    m_TabTimes.clear();
    m_Tiles.clear();
    m_TileCells.clear();
    m_TileTimes.clear();
}

int64_t CVesselModel::GridCells() const
{
    int64_t n = int64_t(m_nRows) * m_nCols;
    for (const CVesselHead* h : {&m_Head1, &m_Head2})
        for (const CVesselRing& r : h->m_pRings)
            n += r.m_nCells;
    // An absent head has no rings and adds nothing. The minimum of 1 keeps the bounds of the clamp
    // in Init in order.
    return std::max<int64_t>(n, 1);
}

CVesselPoint CVesselModel::PlaceSensor(const CVesselSensor& s) const
{
    CVesselPoint q;
    double phi = s.m_dArc * m_dInvRadius;
    // Brings the azimuth into one turn from 0: -0.5 has a floor of -1 and becomes 5.783.
    phi -= std::floor(phi / (2 * kPi)) * 2 * kPi;
    q.m_dPhi = phi;
    q.m_dTol = s.m_dTol * m_dInvRadius;
    const double p = s.m_dPos * m_dInvRadius;
    bool findPart = false;
    // m_dS1 runs from the head 1 end and m_dS2 from the head 2 end. Each case sets one from the
    // given position and takes the other as the rest of m_dTotal, so that either head can be
    // measured from its own pole.
    switch (s.m_nPlace) {
    case VESSEL_FROM_HEAD2_END:
        q.m_dS2 = p;
        q.m_dS1 = m_dTotal - p;
        findPart = true;
        break;
    case VESSEL_FROM_SEAM1:
        // A negative position at an end without a head lies on the seam.
        if (p < 0 && m_bHead1) {
            q.m_nPart = VESSEL_HEAD1;
            q.m_dS1 = p + L1();
        } else {
            q.m_dS1 = std::max(0.0, p) + L1();
        }
        q.m_dS2 = m_dTotal - q.m_dS1;
        break;
    case VESSEL_FROM_SEAM2:
        if (p < 0 && m_bHead2) {
            q.m_nPart = VESSEL_HEAD2;
            q.m_dS2 = p + L2();
        } else {
            q.m_dS2 = std::max(0.0, p) + L2();
        }
        q.m_dS1 = m_dTotal - q.m_dS2;
        break;
    default:
        q.m_dS1 = p;
        q.m_dS2 = m_dTotal - p;
        findPart = true;
        break;
    }
    if (findPart) {
        // The comparisons are strict, so a sensor exactly on a seam belongs to the shell.
        q.m_nPart = VESSEL_SHELL;
        if (m_bHead1 && q.m_dS1 < L1())
            q.m_nPart = VESSEL_HEAD1;
        if (m_bHead2 && q.m_dS2 < L2())
            q.m_nPart = VESSEL_HEAD2;
    }
    if (q.m_nPart == VESSEL_HEAD1) {
        // A position before the pole is moved onto the pole, which keeps the polar angle from
        // going negative.
        q.m_dS1 = std::max(0.0, q.m_dS1);
        q.m_dPolar = q.m_dS1 / m_Head1.m_dSphere;
        q.m_dRingRadius = std::sin(q.m_dPolar) * m_Head1.m_dSphere;
    } else if (q.m_nPart == VESSEL_HEAD2) {
        q.m_dS2 = std::max(0.0, q.m_dS2);
        q.m_dPolar = q.m_dS2 / m_Head2.m_dSphere;
        q.m_dRingRadius = std::sin(q.m_dPolar) * m_Head2.m_dSphere;
    }
    return q;
}

void CVesselModel::PointToXYZ(const CVesselPoint& p, double* x, double* y, double* z) const
{
    // z is 0 at the pole of head 2, or at the shell's end without one, and m_dHeight at the
    // opposite end. Heads are drawn as their spherical caps, so z grows by the cap's height there
    // and not by its arc length.
    if (p.m_nPart == VESSEL_HEAD1) {
        *x = std::cos(p.m_dPhi) * p.m_dRingRadius;
        *y = std::sin(p.m_dPhi) * p.m_dRingRadius;
        *z = m_dHeight - (1 - std::cos(p.m_dPolar)) * m_Head1.m_dSphere;
    } else if (p.m_nPart == VESSEL_HEAD2) {
        *x = std::cos(p.m_dPhi) * p.m_dRingRadius;
        *y = std::sin(p.m_dPhi) * p.m_dRingRadius;
        *z = (1 - std::cos(p.m_dPolar)) * m_Head2.m_dSphere;
    } else {
        *x = std::cos(p.m_dPhi);
        *y = std::sin(p.m_dPhi);
        *z = m_bHead2 ? p.m_dS2 - m_Head2.m_dArc + m_Head2.m_dHeight : p.m_dS2;
    }
}

CVesselPoint CVesselModel::XYZToPoint(double x, double y, double z) const
{
    // The reverse of PointToXYZ, but the input may lie inside the vessel, as a mean of cells does.
    // A shell point is then carried outwards at the same height, a head point along the ray from
    // the sphere's centre; m_dRingRadius keeps the input's own distance from the axis.
    CVesselPoint p;
    p.m_dPhi = std::atan2(y, x);
    if (m_bHead1 && z > m_dHeight - m_Head1.m_dHeight) {
        p.m_nPart = VESSEL_HEAD1;
        p.m_dRingRadius = std::hypot(x, y);
        p.m_dPolar = std::atan2(p.m_dRingRadius, z - (m_dHeight - m_Head1.m_dSphere));
        p.m_dS1 = p.m_dPolar * m_Head1.m_dSphere;
        p.m_dS2 = m_dTotal - p.m_dS1;
    } else if (m_bHead2 && z < m_Head2.m_dHeight) {
        p.m_nPart = VESSEL_HEAD2;
        p.m_dRingRadius = std::hypot(x, y);
        p.m_dPolar = std::atan2(p.m_dRingRadius, m_Head2.m_dSphere - z);
        p.m_dS2 = p.m_dPolar * m_Head2.m_dSphere;
        p.m_dS1 = m_dTotal - p.m_dS2;
    } else {
        p.m_dS2 = m_bHead2 ? m_Head2.m_dArc - m_Head2.m_dHeight + z : z;
        p.m_dS1 = m_dTotal - p.m_dS2;
    }
    return p;
}

CVesselCell CVesselModel::PointToCell(const CVesselPoint& p) const
{
    const int32_t m = FloorRound(p.m_dS1 * m_dRadius);
    // At a pole all azimuths name the same place, so the second coordinate is fixed at 0. The next
    // test does this for the other pole.
    if (m_bHead1 && m == 0)
        return {0, 0};
    if (m_bHead2 && m >= int32_t(std::floor(m_dTotal * m_dRadius)))
        return {FloorRound(m_dTotal * m_dRadius), 0};
    // Azimuths above half a turn become negative, giving a signed arc: 3 pi / 2 at a radius of
    // 1000 is stored as -1571.
    const double phi = p.m_dPhi > kPi ? p.m_dPhi - 2 * kPi : p.m_dPhi;
    return {m, FloorRound(phi * m_dRadius)};
}

void CVesselModel::DistanceBounds(const CVesselPoint& a, const CVesselPoint& b, double* lower,
                                  double* upper) const
{
    // Taking the cosine and back gives the shorter way round whatever turn each azimuth is in: 0.1
    // and 6.2 are 0.183 apart. Points on opposite heads have no case below, so callers sort those
    // out with Opposite first.
    const double dphi = Acos(std::cos(a.m_dPhi - b.m_dPhi));
    double lo, hi;
    if (a.m_nPart == VESSEL_HEAD1 || b.m_nPart == VESSEL_HEAD1) {
        HeadBounds(a.m_dS1, b.m_dS1, dphi, m_dDepth1, &lo, &hi);
    } else if (a.m_nPart == VESSEL_HEAD2 || b.m_nPart == VESSEL_HEAD2) {
        HeadBounds(a.m_dS2, b.m_dS2, dphi, m_dDepth2, &lo, &hi);
    } else {
        // On the unrolled shell of radius 1 the azimuth is itself an arc length, so the distance
        // is exact and both bounds start equal. A shorter way over a head can then only lower
        // them.
        lo = hi = std::hypot(a.m_dS1 - b.m_dS1, dphi);
        double l, u;
        if (m_bHead1 && HeadPath(a.m_dS1 - L1(), b.m_dS1 - L1(), dphi, m_dDepth1)) {
            HeadBounds(a.m_dS1, b.m_dS1, dphi, m_dDepth1, &l, &u);
            lo = std::min(lo, l);
            hi = std::min(hi, u);
        }
        if (m_bHead2 && HeadPath(a.m_dS2 - L2(), b.m_dS2 - L2(), dphi, m_dDepth2)) {
            HeadBounds(a.m_dS2, b.m_dS2, dphi, m_dDepth2, &l, &u);
            lo = std::min(lo, l);
            hi = std::min(hi, u);
        }
    }
    const double t = a.m_dTol + b.m_dTol;
    *lower = std::max(0.0, lo - t);
    *upper = hi + t;
}

int CVesselModel::TestCell(const CVesselPoint& cell, const CVesselHit* hits, int32_t count) const
{
    double earliest = 0, latest = 0;
    int used = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CVesselPoint& s = m_pSensors[size_t(hits[i].m_nSensor)];
        if (Opposite(cell, s))
            continue;
        double lo, hi;
        DistanceBounds(cell, s, &lo, &hi);
        // The emission must fall between e (longest path, lowest speed) and l (shortest path,
        // highest speed). A hit at 100 with bounds 0.2 to 0.3 and speeds 0.004 to 0.005 gives 25
        // to 60; the cell survives while the windows of all its hits overlap.
        const double e = hits[i].m_dTime - hi / m_dVelLow;
        const double l = hits[i].m_dTime - lo / m_dVelHigh;
        if (used == 0) {
            earliest = e;
            latest = l;
        } else {
            earliest = std::max(earliest, e);
            latest = std::min(latest, l);
            if (earliest > latest)
                return 0;
        }
        ++used;
    }
    if (used < 3)
        return 0;
    if (m_nMaxSilent >= 0 && count > 0) {
        // The least time from emission to the last hit. A silent sensor that even the slowest wave
        // would have reached within it speaks against the cell. This takes the final hit as the
        // latest, so hits must come in time order; a negative m_nMaxSilent turns the test off.
        const double g = hits[count - 1].m_dTime - latest;
        int silent = 0;
        for (int32_t k = 0; k < m_nSensors; ++k) {
            const CVesselPoint& s = m_pSensors[size_t(k)];
            if (m_pHitMarks[size_t(k)] || Opposite(cell, s))
                continue;
            double lo, hi;
            DistanceBounds(cell, s, &lo, &hi);
            if (g > hi / m_dVelLow && ++silent > m_nMaxSilent)
                return 0;
        }
    }
    return used;
}

void CVesselModel::AddCell(const CVesselPoint& p)
{
    CVesselLocResult& r = m_Result;
    // There is room because m_bStop is raised as soon as the table is full, and Scan ends on it.
    // The coordinates are only summed here; Locate divides them.
    r.m_pCells[size_t(r.m_nCells)] = PointToCell(p);
    double x, y, z;
    PointToXYZ(p, &x, &y, &z);
    r.m_dX += x;
    r.m_dY += y;
    r.m_dZ += z;
    if (++r.m_nCells >= m_nMaxCells)
        r.m_bStop = 1;
}

void CVesselModel::ForEachCell(const CellVisitor& visit) const
{
    // Visits one ring, and passes on a false from the visitor so that the whole walk ends.
    auto headCells = [&](const CVesselHead& h, int part, int32_t ring) {
        const CVesselRing& g = h.m_pRings[size_t(ring)];
        CVesselPoint p;
        p.m_nPart = part;
        p.m_dTol = m_dCellTol;
        p.m_dPolar = g.m_dAngle;
        p.m_dRingRadius = g.m_dRadius;
        if (part == VESSEL_HEAD1) {
            p.m_dS1 = g.m_dArc;
            p.m_dS2 = m_dTotal - p.m_dS1;
        } else {
            p.m_dS2 = g.m_dArc;
            p.m_dS1 = m_dTotal - p.m_dS2;
        }
        for (int32_t k = 0; k < g.m_nCells; ++k) {
            p.m_dPhi = k * g.m_dCellAngle;
            if (!visit(p, ring, k))
                return false;
        }
        return true;
    };
    if (m_bHead1)
        for (int32_t j = 0; j < m_Head1.m_nRings; ++j)
            if (!headCells(m_Head1, VESSEL_HEAD1, j))
                return;
    CVesselPoint p;
    p.m_nPart = VESSEL_SHELL;
    p.m_dTol = m_dCellTol;
    for (int32_t i = 0; i < m_nRows; ++i) {
        p.m_dS1 = i * m_dRowStep + L1();
        p.m_dS2 = m_dTotal - p.m_dS1;
        for (int32_t j = 0; j < m_nCols; ++j) {
            p.m_dPhi = j * m_dColStep;
            if (!visit(p, i, j))
                return;
        }
    }
    // Head 2 is walked from rim to pole, so m_dS1 keeps growing over the whole walk. This order
    // also numbers the cells in the tables.
    if (m_bHead2)
        for (int32_t j = m_Head2.m_nRings - 1; j >= 0; --j)
            if (!headCells(m_Head2, VESSEL_HEAD2, j))
                return;
}

void CVesselModel::Scan(const CVesselHit* hits, int32_t count)
{
    ForEachCell([&](const CVesselPoint& p, int32_t, int32_t) {
        if (TestCell(p, hits, count))
            AddCell(p);
        return !m_Result.m_bStop;
    });
}

namespace
{

// Tiles of about kTileEdge x kTileEdge cells.
constexpr int32_t kTileEdge = 8;
// The tables are made only up to this size; a finer grid is searched by the plain scan.
constexpr uint64_t kMaxTableBytes = uint64_t(192) << 20;
// Threads that make the tables of a fine grid.
constexpr size_t kMaxBuildThreads = 8;

} // namespace

bool CVesselModel::BuildTables()
{
    const int64_t cells = GridCells();
    const uint64_t sensors = uint64_t(std::max(m_nSensors, 1));
    // Reckoned in 64 bits before anything is allocated. With 8-byte doubles, ten sensors take 160
    // bytes of times per cell, so the number of sensors largely decides whether a grid fits.
    const uint64_t bytes = uint64_t(cells) * (sizeof(CVesselCell) + 3 * sizeof(double) + sensors * 2 * sizeof(double));
    if (bytes > kMaxTableBytes)
        return false;
    const size_t n = size_t(cells);
    const size_t S = size_t(m_nSensors);
    try {
        m_TabCell.assign(n, {});
        m_TabXYZ.assign(3 * n, 0.0);
        m_TabTimes.assign(2 * S * n, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }

    // The tiles: on the shell blocks of rows and columns; on a head bands of rings cut into
    // sectors of about the tile edge along the band's longest ring.
    struct SHeadTiling {
        std::vector<int32_t> firstTile; // per band
        std::vector<int32_t> sectors;   // per band
    };
    int32_t tiles = 0;
    auto tileHead = [&](const CVesselHead& h, bool present) {
        SHeadTiling t;
        if (!present)
            return t;
        // Rounded up, so a last band may be thinner: 20 rings make 3 bands. Each band's sector
        // count comes from its widest ring, where 30 cells give 4 sectors.
        const int32_t bands = (h.m_nRings + kTileEdge - 1) / kTileEdge;
        for (int32_t b = 0; b < bands; ++b) {
            int32_t widest = 1;
            for (int32_t j = b * kTileEdge; j < std::min(h.m_nRings, (b + 1) * kTileEdge); ++j)
                widest = std::max(widest, h.m_pRings[size_t(j)].m_nCells);
            t.firstTile.push_back(tiles);
            t.sectors.push_back((widest + kTileEdge - 1) / kTileEdge);
            tiles += t.sectors.back();
        }
        return t;
    };
    const SHeadTiling head1 = tileHead(m_Head1, m_bHead1 != 0);
    const int32_t shellFirst = tiles;
    const int32_t tileCols = (m_nCols + kTileEdge - 1) / kTileEdge;
    tiles += ((m_nRows + kTileEdge - 1) / kTileEdge) * tileCols;
    const SHeadTiling head2 = tileHead(m_Head2, m_bHead2 != 0);
    auto headTile = [](const SHeadTiling& t, const CVesselHead& h, int32_t ring, int32_t k) {
        const size_t band = size_t(ring / kTileEdge);
        const int64_t ringCells = h.m_pRings[size_t(ring)].m_nCells;
        // Spreads a ring's cells evenly over the band's sectors, so shorter rings line up with
        // longer ones: in a ring of 10 cells with 4 sectors, cell 9 goes to sector 36 / 10 = 3.
        return t.firstTile[band] + int32_t(int64_t(k) * t.sectors[band] / ringCells);
    };

    std::vector<int32_t> tileOf(n);
    std::vector<CVesselPoint> points;
    try {
        points.reserve(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_Tiles.assign(size_t(tiles), STile{});
    ForEachCell([&](const CVesselPoint& p, int32_t line, int32_t index) {
        if (points.size() >= n)
            return false;
        int32_t tile;
        if (p.m_nPart == VESSEL_HEAD1)
            tile = headTile(head1, m_Head1, line, index);
        else if (p.m_nPart == VESSEL_HEAD2)
            tile = headTile(head2, m_Head2, line, index);
        else
            tile = shellFirst + (line / kTileEdge) * tileCols + index / kTileEdge;
        tileOf[points.size()] = tile;
        m_Tiles[size_t(tile)].nPart = p.m_nPart;
        ++m_Tiles[size_t(tile)].nCount;
        points.push_back(p);
        return true;
    });
    // The walk must yield exactly the cells that GridCells counted, since all tables are indexed
    // by the position in the walk.
    if (points.size() != n)
        return false;

    // Every cell's position and times, on several threads for a fine grid (each its own range of
    // cells; the results are the same however the cells are shared).
    auto fill = [&](size_t from, size_t to) {
        for (size_t c = from; c < to; ++c) {
            const CVesselPoint& p = points[c];
            m_TabCell[c] = PointToCell(p);
            PointToXYZ(p, &m_TabXYZ[3 * c], &m_TabXYZ[3 * c + 1], &m_TabXYZ[3 * c + 2]);
            double* t = &m_TabTimes[2 * S * c];
            for (size_t k = 0; k < S; ++k) {
                const CVesselPoint& s = m_pSensors[k];
                if (Opposite(p, s))
                    continue; // never asked
                double lo, hi;
                DistanceBounds(p, s, &lo, &hi);
                // Two times per sensor, slowest first and fastest second; the tile extremes use
                // the same layout.
                t[2 * k] = hi / m_dVelLow;
                t[2 * k + 1] = lo / m_dVelHigh;
            }
        }
    };
    const size_t work = n * std::max<size_t>(S, 1);
    // Small grids are filled without extra threads. hardware_concurrency may return 0, which the
    // clamp turns into 1.
    const size_t threads =
        work < 200000 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxBuildThreads);
    if (threads <= 1) {
        fill(0, n);
    } else {
        std::vector<std::thread> pool;
        try {
            for (size_t i = 1; i < threads; ++i)
                pool.emplace_back(fill, n * i / threads, n * (i + 1) / threads);
        } catch (const std::system_error&) {
            // fewer threads: this one takes what the others did not start on
        }
        // Shares whose thread could not be started are done here, so no cell is left out. The
        // joins must follow before the times are read.
        const size_t started = pool.size() + 1;
        fill(0, n / threads);
        for (size_t i = started; i < threads; ++i)
            fill(n * i / threads, n * (i + 1) / threads);
        for (std::thread& t : pool)
            t.join();
    }

    // The tiles' cells (in scan order within a tile) and their extremes.
    int32_t first = 0;
    // Turns the counts into start offsets, then resets each count to serve as the write position
    // while the cells are handed out below.
    for (STile& t : m_Tiles) {
        t.nFirst = first;
        first += t.nCount;
        t.nCount = 0;
        t.bBounded = true;
    }
    m_TileCells.assign(n, 0);
    m_TileTimes.assign(2 * S * m_Tiles.size(), 0.0);
    for (size_t tile = 0; tile < m_Tiles.size(); ++tile) {
        double* e = &m_TileTimes[2 * S * tile];
        for (size_t k = 0; k < S; ++k) {
            e[2 * k] = -std::numeric_limits<double>::infinity();
            e[2 * k + 1] = std::numeric_limits<double>::infinity();
        }
    }
    for (size_t i = 0; i < n; ++i) {
        STile& t = m_Tiles[size_t(tileOf[i])];
        m_TileCells[size_t(t.nFirst + t.nCount++)] = int32_t(i);
        double* e = &m_TileTimes[2 * S * size_t(tileOf[i])];
        const double* v = &m_TabTimes[2 * S * i];
        for (size_t k = 0; k < S; ++k) {
            // std::max and std::min would pass over a NaN here, so the extremes would not speak
            // for that cell. Such a tile is marked and its cells are always tested one by one.
            if (!std::isfinite(v[2 * k]) || !std::isfinite(v[2 * k + 1]))
                t.bBounded = false;
            e[2 * k] = std::max(e[2 * k], v[2 * k]);
            e[2 * k + 1] = std::min(e[2 * k + 1], v[2 * k + 1]);
        }
    }
    return true;
}

int CVesselModel::TestTableCell(int32_t cell, int32_t part, const CVesselHit* hits, int32_t count,
                                const int32_t* used, int32_t nUsed) const
{
    // Makes the same decision as TestCell, with times read from the table. The used list already
    // leaves out hits on the opposite head, so a cell needs only its part and not its position.
    const size_t S = size_t(m_nSensors);
    const double* v = &m_TabTimes[2 * S * size_t(cell)];
    double earliest = 0, latest = 0;
    for (int32_t u = 0; u < nUsed; ++u) {
        const CVesselHit& h = hits[used[u]];
        const size_t s = size_t(h.m_nSensor);
        const double e = h.m_dTime - v[2 * s];
        const double l = h.m_dTime - v[2 * s + 1];
        if (u == 0) {
            earliest = e;
            latest = l;
        } else {
            earliest = std::max(earliest, e);
            latest = std::min(latest, l);
            if (earliest > latest)
                return 0;
        }
    }
    if (nUsed < 3)
        return 0;
    if (m_nMaxSilent >= 0 && count > 0) {
        const double g = hits[count - 1].m_dTime - latest;
        CVesselPoint at;
        at.m_nPart = part;
        int silent = 0;
        for (size_t k = 0; k < S; ++k) {
            if (m_pHitMarks[k] || Opposite(at, m_pSensors[k]))
                continue;
            if (g > v[2 * k] && ++silent > m_nMaxSilent)
                return 0;
        }
    }
    return nUsed;
}

void CVesselModel::LocateOnTables(const CVesselHit* hits, int32_t count)
{
    // The hits each part hears, in hit order.
    std::vector<int32_t> used[3];
    for (int32_t part : {VESSEL_SHELL, VESSEL_HEAD1, VESSEL_HEAD2}) {
        CVesselPoint at;
        at.m_nPart = part;
        for (int32_t i = 0; i < count; ++i)
            if (!Opposite(at, m_pSensors[size_t(hits[i].m_nSensor)]))
                used[part].push_back(i);
    }
    const size_t S = size_t(m_nSensors);
    m_Accepted.clear();
    for (size_t tile = 0; tile < m_Tiles.size(); ++tile) {
        const STile& t = m_Tiles[tile];
        const std::vector<int32_t>& u = used[t.nPart];
        const int32_t nUsed = int32_t(u.size());
        if (nUsed < 3)
            continue; // no cell of the part hears enough hits
        // The extremes span the times of all cells in the tile, so its windows contain each cell's
        // own. If they do not overlap, no cell can pass: 20 to 70 from one hit and 110 to 160 from
        // another rule out the tile.
        if (t.bBounded) {
            const double* e = &m_TileTimes[2 * S * tile];
            double earliest = 0, latest = 0;
            bool empty = false;
            for (int32_t k = 0; k < nUsed; ++k) {
                const CVesselHit& h = hits[u[size_t(k)]];
                const size_t s = size_t(h.m_nSensor);
                const double a = h.m_dTime - e[2 * s];
                const double b = h.m_dTime - e[2 * s + 1];
                if (k == 0) {
                    earliest = a;
                    latest = b;
                } else {
                    earliest = std::max(earliest, a);
                    latest = std::min(latest, b);
                    if (earliest > latest) {
                        empty = true;
                        break;
                    }
                }
            }
            if (empty)
                continue;
        }
        for (int32_t i = 0; i < t.nCount; ++i) {
            const int32_t cell = m_TileCells[size_t(t.nFirst + i)];
            if (TestTableCell(cell, t.nPart, hits, count, u.data(), nUsed))
                m_Accepted.push_back(cell);
        }
    }
    // The scan's order, up to the table's room.
    std::sort(m_Accepted.begin(), m_Accepted.end());
    CVesselLocResult& r = m_Result;
    for (const int32_t cell : m_Accepted) {
        r.m_pCells[size_t(r.m_nCells)] = m_TabCell[size_t(cell)];
        r.m_dX += m_TabXYZ[3 * size_t(cell)];
        r.m_dY += m_TabXYZ[3 * size_t(cell) + 1];
        r.m_dZ += m_TabXYZ[3 * size_t(cell) + 2];
        if (++r.m_nCells >= m_nMaxCells) {
            r.m_bStop = 1;
            break;
        }
    }
}

int32_t CVesselModel::Locate(CVesselHit* hits, int32_t count)
{
    zk::ClearUpperVectorState();
    if (m_nRows <= 0 || !hits || count <= 0) {
        m_Result.m_nCells = 0;
        return 0;
    }
    // All sensor indices are checked before any is used. On a refusal only the cell count is
    // reset, so the other result fields still hold the previous call's values.
    for (int32_t i = 0; i < count; ++i)
        if (hits[i].m_nSensor < 0 || hits[i].m_nSensor >= m_nSensors) {
            m_Result.m_nCells = 0;
            return 0;
        }
    CVesselLocResult& r = m_Result;
    r.m_Cell = {};
    r.m_dX = r.m_dY = r.m_dZ = 0;
    r.m_Point = {};
    r.m_nCells = 0;
    r.m_bStop = 0;
    // The marks must be set before any cell is tested, because the silent-sensor check reads them.
    std::fill(m_pHitMarks.begin(), m_pHitMarks.end(), 0);
    for (int32_t i = 0; i < count; ++i)
        m_pHitMarks[size_t(hits[i].m_nSensor)] = 1;
    // The tables are tried once per Init; -1 records a failure, so later calls go straight to the
    // scan.
    if (m_nTables == 0)
        m_nTables = BuildTables() ? 1 : -1;
    if (m_nTables > 0)
        LocateOnTables(hits, count);
    else
        Scan(hits, count);
    // Without an accepted cell there is nothing to average, and the hits keep their old distances.
    if (r.m_nCells == 0)
        return 0;
    r.m_dX /= r.m_nCells;
    r.m_dY /= r.m_nCells;
    r.m_dZ /= r.m_nCells;
    r.m_Point = XYZToPoint(r.m_dX, r.m_dY, r.m_dZ);
    r.m_Cell = PointToCell(r.m_Point);
    for (int32_t i = 0; i < count; ++i) {
        CVesselPoint s = m_pSensors[size_t(hits[i].m_nSensor)];
        // The sensor's own tolerance is dropped because a single distance is wanted here, the
        // middle of the bounds.
        s.m_dTol = 0;
        double d;
        if (Opposite(s, r.m_Point)) {
            // For opposite heads the distance is only estimated, from the meridian difference and
            // the azimuth arc at the smaller of the two ring radii.
            d = std::hypot(std::fabs(s.m_dS1 - r.m_Point.m_dS1),
                           Acos(std::cos(s.m_dPhi - r.m_Point.m_dPhi)) *
                               std::min(s.m_dRingRadius, r.m_Point.m_dRingRadius));
        } else {
            double lo, hi;
            DistanceBounds(s, r.m_Point, &lo, &hi);
            d = (lo + hi) / 2;
        }
        hits[i].m_dDist = d * m_dRadius;
    }
    return r.m_nCells;
}
