/*
 * Solves one event on a flat or unrolled surface for its source point and hands the accepted point
 * on to be recorded. LocateEvent drives the work: SolveTriad or SolveQuad leaves the solution in
 * the members, relative to the antenna's entry 0, then the amplitude tests read it and
 * AbsolutePoint and PlacePoint turn it into a scheme point. The solvers take sensor positions from
 * the current-antenna block and write the K factors back into it, so the block must hold this
 * antenna before LocateEvent runs. Recording comes last, so a refused event leaves no record.
 */
#include "LGroup3.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

namespace
{

double Det3(double a1, double b1, double c1, double a2, double b2, double c2, double a3, double b3, double c3)
{
    return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
}

} // namespace

CLGroup3::CLGroup3(CLocEnv& env, const QString& name, int number, int type) : CLGroup2D(env, name, number)
{
    m_nType = type;
}

int CLGroup3::SetupLocWindow(int reset, int role, int option)
{
    if (!m_pViews)
        return 1;
    SLocSchemeSetup s;
    s.nType = m_nType;
    s.nLength = int32_t(m_nLength);
    // The map's vertical extent is the plate's width for the planar type and the wall height
    // otherwise.
    s.nWidth = int32_t(m_nType == LOC_TYPE_PLANAR ? m_nWidth : m_nHeight);
    s.nSensorSize = int32_t(m_nSensorSize);
    s.nShiftX = m_nShiftX;
    s.nShiftY = m_nShiftY;
    s.nCutoff = int32_t(m_nCutoff);
    s.bKeepAspect = m_bKeepAspect;
    s.pPoints = m_aPoints.data();
    // The setup points into m_aPoints, so the count must not exceed the vector even when more
    // sensors are configured.
    s.nPoints = uint32_t(std::min<size_t>(m_aPoints.size(), m_nSensors));
    s.pCoordFilter = m_aCoordFilter;
    return m_pViews->SetupScheme(role, s, reset, option) ? 1 : 0;
}

// Rounds the offset before adding the sensor's whole coordinate: x = 1500.4 from a sensor at 1000
// gives 2500. The limit is tested first because the sum is made in 32 bits; on false, *p is
// untouched.
bool CLGroup3::AbsolutePoint(double x, double y, const ZPOINT& origin, ZPOINT* p)
{
    // NaN fails both tests.
    if (!(std::fabs(x) <= kMaxSolution && std::fabs(y) <= kMaxSolution))
        return false;
    *p = {RoundToInt(x) + origin.x, RoundToInt(y) + origin.y};
    return true;
}

int CLGroup3::SolveTriad(double alpha, double beta)
{
    const double v2 = m_dV2;
    const double x1 = m_dAnt[X1], y1 = m_dAnt[Y1], x2 = m_dAnt[X2], y2 = m_dAnt[Y2];
    // Subtracting entry 0's circle from those of entries 1 and 2 leaves two linear equations, xi*X
    // + yi*Y + ki*tau = oi. They give X = t + v*tau and Y = r + u*tau, and entry 0's circle then
    // makes a quadratic in tau. Sensors at (1000, 0) and (0, 1000) with alpha = beta = 0 give r =
    // t = 500, u = v = 0, hence the point (500, 500).
    const double k1 = -v2 * alpha, k2 = -v2 * beta;
    m_dAnt[K1] = k1;
    m_dAnt[K2] = k2;
    const double det = x1 * y2 - x2 * y1;
    // Zero means the three sensors lie on one line; the negated test also stops NaN.
    if (!(std::fabs(det) > 0))
        return 0;
    const double o1 = (x1 * x1 + y1 * y1 - v2 * alpha * alpha) / 2;
    const double o2 = (x2 * x2 + y2 * y2 - v2 * beta * beta) / 2;
    const double r = (x1 * o2 - x2 * o1) / det;
    const double t = (y2 * o1 - y1 * o2) / det;
    const double u = (k1 * x2 - x1 * k2) / det;
    const double v = (y1 * k2 - k1 * y2) / det;
    const double disc = v2 * (r * r + t * t) - (t * u - r * v) * (t * u - r * v);
    if (disc < 0)
        return 0;
    const double a = u * u + v * v - v2;
    if (!(std::fabs(a) > 0))
        return 0;
    const double s = std::sqrt(disc), b = r * u + t * v;
    const double tau1 = (s - b) / a, tau2 = (-b - s) / a;
    // All three travel times, -tau, alpha - tau and beta - tau, must be positive. If both roots
    // qualify, the larger tau wins, which is the source nearer to entry 0.
    auto admissible = [&](double tau) { return tau < 0 && tau - alpha < 0 && tau - beta < 0; };
    const bool ok1 = admissible(tau1), ok2 = admissible(tau2);
    double tau;
    if (ok1 && ok2)
        tau = tau1 > tau2 ? tau1 : tau2;
    else if (ok1)
        tau = tau1;
    else if (ok2)
        tau = tau2;
    else
        return 0;
    m_dTau = tau;
    if (!CheckFlightTimes(tau, alpha, beta, 0))
        return 0;
    m_dX = tau * v + t;
    m_dY = tau * u + r;
    return 1;
}

int CLGroup3::SolveQuad(double alpha, double beta, double gamma)
{
    enum { CENTRE, LOWER, UPPER };
    double q = m_dV2, g = 0.001, hi = m_dVelHigh2, lo = m_dVelLow2, q0 = q, rc = 0, rb = 0;
    int cycles = 0, probe = CENTRE;
    const double x1 = m_dAnt[X1], y1 = m_dAnt[Y1], x2 = m_dAnt[X2], y2 = m_dAnt[Y2], x3 = m_dAnt[X3],
                 y3 = m_dAnt[Y3];
    m_nSolves = 0;
    for (;;) {
        ++m_nSolves;
        const double k1 = -q * alpha, k2 = -q * beta, k3 = -q * gamma;
        m_dAnt[K1] = k1;
        m_dAnt[K2] = k2;
        m_dAnt[K3] = k3;
        const double o1 = (x1 * x1 + y1 * y1 - q * alpha * alpha) / 2;
        const double o2 = (x2 * x2 + y2 * y2 - q * beta * beta) / 2;
        const double o3 = (x3 * x3 + y3 * y3 - q * gamma * gamma) / 2;
        const double delta = Det3(x1, y1, k1, x2, y2, k2, x3, y3, k3);
        // The linear system is singular, for example when all differences are 0 and the K column
        // vanishes; the first three entries then decide alone, at the nominal velocity.
        if (!(delta > 0) && !(delta < 0))
            return SolveTriad(alpha, beta);
        const double tau = Det3(x1, y1, o1, x2, y2, o2, x3, y3, o3) / delta;
        m_dTau = tau;
        // While the velocity is being fitted, a trial value may fail this test without ending the
        // search; the check then waits until the residual is accepted.
        if (!m_bVelocityFit && !CheckFlightTimes(tau, alpha, beta, gamma))
            return 0;
        m_dX = Det3(o1, y1, k1, o2, y2, k2, o3, y3, k3) / delta;
        m_dY = Det3(x1, o1, k1, x2, o2, k2, x3, o3, k3) / delta;
        // The three linear equations do not force the point onto entry 0's own circle, so the
        // mismatch there, in squared distance, measures how well the four hits agree at q.
        const double res = std::fabs(m_dX * m_dX + m_dY * m_dY - tau * tau * q);
        m_dResidual = res;
        m_dFitV2 = q;
        if (!m_bQuadCheck)
            return 1;
        if (res <= m_dResidual2)
            return CheckFlightTimes(tau, alpha, beta, gamma);
        if (!m_bVelocityFit || cycles > 100)
            return 0;
        // Each cycle solves at q0, q0 - g and q0 + g, and any of these may end the search by
        // meeting the limit. A residual falling steadily to one side moves the opposite bound to
        // q0 and bisects: with bounds 4 and 16 and q0 = 9, a fall towards smaller values gives hi
        // = 9 and q = 6.5.
        switch (probe) {
        case CENTRE:
            rc = res;
            q0 = q;
            q = q0 - g;
            probe = LOWER;
            break;
        case LOWER:
            rb = res;
            q = q + 2 * g;
            probe = UPPER;
            break;
        default: {
            const double ra = res;
            q = q0;
            const bool falls = ra > rc && rc > rb; // towards smaller velocities
            const bool rises = rc > ra && rb > rc; // towards larger velocities
            if (falls)
                hi = q0;
            else if (rises)
                lo = q0;
            if (falls || rises) {
                q = (lo + hi) / 2;
                // The step shrinks to the room left so that the next probes stay between lo and
                // hi.
                const double room = std::min(q - lo, hi - q);
                if (!(room > g))
                    g = room;
            } else {
                // No clear slope: q0 stays the centre and is probed again more closely.
                g /= 2;
            }
            ++cycles;
            probe = CENTRE;
            break;
        }
        }
    }
}

int CLGroup3::LocateEvent(double d1, double d2, double d3, TAG_EV_DATA_OUT* h0, TAG_EV_DATA_OUT* h1,
                          TAG_EV_DATA_OUT* h2, TAG_EV_DATA_OUT* h3, uint32_t i0, uint32_t i1, uint32_t i2,
                          uint32_t i3, const int32_t* antenna, uint32_t antennaNumber)
{
    const bool triads = m_nAntenna != ANTENNA_QUADS;
    // The arguments are entry 0 minus the others, while the solvers expect the opposite sign.
    if (!(triads ? SolveTriad(-d1, -d2) : SolveQuad(-d1, -d2, -d3)))
        return 0;
    if (triads)
        h3 = nullptr;
    if (m_bAmpCriterion && !CheckAmplitudeCriterion(h0, h1, h2, h3, m_dX, m_dY, m_dAnt))
        return 0;
    uint16_t locAmp[4];
    int16_t atten10[4];
    ComputeLocAmplitudes(h0, h1, h2, h3, m_dX, m_dY, m_dAnt, locAmp, atten10);
    if (m_bAmpDifference) {
        // With no attenuation at all the location amplitudes cannot be compared, so the event is
        // refused.
        const bool attenuated = std::any_of(atten10, atten10 + 4, [](int16_t a) { return a != 0; });
        if (!attenuated || !CheckLocAmpSpread(locAmp, m_nA))
            return 0;
    }
    const int32_t ref = antenna ? antenna[0] : -1;
    // Guards the index into m_AbsXY; a null antenna also ends here.
    if (ref < 0 || size_t(ref) >= m_AbsXY.size())
        return 0;
    ZPOINT p;
    if (!AbsolutePoint(m_dX, m_dY, m_AbsXY[size_t(ref)], &p) || !PlacePoint(&p, antennaNumber))
        return 0;
    const int32_t offsets[4] = {0, int32_t(-d1), int32_t(-d2), int32_t(-d3)};
    AddGbtEvent(h0, h1, h2, h3, m_dX, m_dY, m_dAnt, atten10);
    AddLocatedPoint(i0, i1, i2, i3, p, antenna, locAmp, offsets, atten10, m_dResidual, m_dFitV2);
    if (m_bDeadTime && !zk::loc::FreeForming(m_LocParams))
        StartDeadTime(h0, h1, h2, h3);
    return 1;
}
