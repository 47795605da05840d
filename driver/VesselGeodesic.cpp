#include "VesselGeodesic.h"

#include "common/VectorState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zkdrv
{

namespace
{

constexpr double kHalfPi = M_PI / 2.0;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gauss-Kronrod 7-15: the Kronrod nodes (the odd ones are Gauss nodes) and weights.
constexpr double kXgk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                            0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                            0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                            0.207784955007898467600689403773245, 0.0};
constexpr double kWgk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                            0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                            0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                            0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kWg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                           0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// Integrates a pair of functions over [a, b] to about tol, halving the interval where the 7- and
// 15-point rules disagree.
template <class F> std::array<double, 2> Integrate(const F& f, double a, double b, double tol, int depth = 0)
{
    const double c = (a + b) / 2.0, h = (b - a) / 2.0;
    std::array<double, 2> k{}, g{};
    const auto f0 = f(c);
    for (int j = 0; j < 2; ++j) {
        k[j] = f0[j] * kWgk[7];
        g[j] = f0[j] * kWg[3];
    }
    for (int i = 0; i < 7; ++i) {
        const auto lo = f(c - h * kXgk[i]);
        const auto hi = f(c + h * kXgk[i]);
        for (int j = 0; j < 2; ++j) {
            k[j] += kWgk[i] * (lo[j] + hi[j]);
            if (i % 2 == 1)
                g[j] += kWg[i / 2] * (lo[j] + hi[j]);
        }
    }
    const double err = h * (std::fabs(k[0] - g[0]) + std::fabs(k[1] - g[1]));
    if (err <= tol || depth >= 48 || !std::isfinite(err))
        return {k[0] * h, k[1] * h};
    const auto left = Integrate(f, a, c, tol / 2.0, depth + 1);
    const auto right = Integrate(f, c, b, tol / 2.0, depth + 1);
    return {left[0] + right[0], left[1] + right[1]};
}

// Meridian line element of an elliptic head (semi-axes 1 and depth) at parameter angle theta.
double LineElement(double depth, double theta)
{
    const double c = std::cos(theta), s = std::sin(theta);
    return std::sqrt(c * c + depth * depth * s * s);
}

constexpr double kTol = 1e-13;

} // namespace

double CVesselGeodesic::ArcTo(double depth, double theta)
{
    if (theta <= 0.0)
        return 0.0;
    const auto f = [depth](double t) { return std::array<double, 2>{LineElement(depth, t), 0.0}; };
    return Integrate(f, 0.0, theta, kTol)[0];
}

double CVesselGeodesic::AngleAt(double depth, double arc)
{
    const double total = ArcTo(depth, kHalfPi);
    if (arc <= 0.0)
        return 0.0;
    if (arc >= total)
        return kHalfPi;
    // Newton's steps on the arc length (its derivative, the line element, is at least min(1, depth)),
    // kept inside a shrinking bracket.
    double lo = 0.0, hi = kHalfPi, t = arc / total * kHalfPi;
    for (int i = 0; i < 60; ++i) {
        const double e = ArcTo(depth, t) - arc;
        if (e > 0.0)
            hi = t;
        else
            lo = t;
        if (std::fabs(e) < 1e-15)
            break;
        double next = t - e / LineElement(depth, t);
        if (!(next > lo && next < hi))
            next = (lo + hi) / 2.0;
        if (std::fabs(next - t) < 1e-16)
            break;
        t = next;
    }
    return t;
}

CVesselGeodesic::CVesselGeodesic(double radius, double shellLength, double depth1, double depth2)
    : m_R(radius > 0.0 ? radius : 1.0)
{
    m_Ls = std::max(0.0, shellLength) / m_R;
    m_d1 = depth1 > 0.0 ? depth1 / m_R : 0.0;
    m_d2 = depth2 > 0.0 ? depth2 / m_R : 0.0;
    m_L1 = m_d1 > 0.0 ? ArcTo(m_d1, kHalfPi) : 0.0;
    m_L2 = m_d2 > 0.0 ? ArcTo(m_d2, kHalfPi) : 0.0;
}

CVesselGeodesic::SPoint CVesselGeodesic::At(double y) const
{
    SPoint p;
    p.m = m_L1 + y;
    if (y < 0.0 && m_d1 > 0.0) {
        p.part = Head1;
        p.theta = AngleAt(m_d1, std::max(0.0, m_L1 + y));
        p.r = std::sin(p.theta);
    } else if (y > m_Ls && m_d2 > 0.0) {
        p.part = Head2;
        p.theta = AngleAt(m_d2, std::max(0.0, m_Ls + m_L2 - y));
        p.r = std::sin(p.theta);
    } else {
        p.part = Shell;
        p.z = std::clamp(y, 0.0, m_Ls);
        p.m = m_L1 + p.z;
    }
    return p;
}

void CVesselGeodesic::Place(double m, double* r, double* z) const
{
    const SPoint p = At(m / m_R);
    double axial = p.z;
    if (p.part == Head1)
        axial = -m_d1 * std::cos(p.theta);
    else if (p.part == Head2)
        axial = m_Ls + m_d2 * std::cos(p.theta);
    if (r)
        *r = p.r * m_R;
    if (z)
        *z = axial * m_R;
}

CVesselGeodesic::SweepLength CVesselGeodesic::ShellPiece(double c, double dz)
{
    if (dz <= 0.0)
        return {0.0, 0.0};
    if (c >= 1.0)
        return {kInf, kInf};
    const double q = std::sqrt((1.0 - c) * (1.0 + c));
    return {c * dz / q, dz / q};
}

CVesselGeodesic::SweepLength CVesselGeodesic::HeadPiece(double depth, double c, double thetaLow,
                                                        double thetaHigh) const
{
    if (thetaHigh <= thetaLow)
        return {0.0, 0.0};
    // r^2 - c^2 = sin(theta - t*) sin(theta + t*) with sin t* = c, and theta = low + tau^2 takes the
    // inverse square root where the path runs along a parallel (at a turning point) out of the
    // integrand.
    const double turn = std::asin(std::min(c, 1.0));
    const double gap = std::max(0.0, thetaLow - turn);
    const auto f = [&](double tau) {
        const double t2 = tau * tau;
        const double theta = thetaLow + t2;
        const double r = std::sin(theta);
        const double q2 = std::sin(gap + t2) * std::sin(theta + turn);
        if (!(q2 > 0.0) || !(r > 0.0))
            return std::array<double, 2>{0.0, 0.0};
        const double w = LineElement(depth, theta) * 2.0 * tau / std::sqrt(q2);
        return std::array<double, 2>{c * w / r, r * w};
    };
    return Integrate(f, 0.0, std::sqrt(thetaHigh - thetaLow), kTol);
}

CVesselGeodesic::SweepLength CVesselGeodesic::Segment(double c, const SPoint& p, const SPoint& q) const
{
    SweepLength sum{0.0, 0.0};
    auto add = [&sum](const SweepLength& s) {
        sum[0] += s[0];
        sum[1] += s[1];
    };
    if (p.part == Head1)
        add(HeadPiece(m_d1, c, p.theta, q.part == Head1 ? q.theta : kHalfPi));
    if (p.part != Head2 && q.part != Head1)
        add(ShellPiece(c, (q.part == Shell ? q.z : m_Ls) - (p.part == Shell ? p.z : 0.0)));
    if (q.part == Head2)
        add(HeadPiece(m_d2, c, q.theta, p.part == Head2 ? p.theta : kHalfPi));
    return sum;
}

CVesselGeodesic::SweepLength CVesselGeodesic::Family(int family, double c, const SPoint& a,
                                                     const SPoint& b) const
{
    const SPoint& lo = a.m <= b.m ? a : b;
    const SPoint& hi = a.m <= b.m ? b : a;
    if (family == 0)
        return Segment(c, lo, hi);
    SPoint turn;
    turn.part = family == 1 ? Head1 : Head2;
    turn.theta = std::asin(std::min(c, 1.0));
    turn.r = c;
    const SweepLength s1 = family == 1 ? Segment(c, turn, a) : Segment(c, a, turn);
    const SweepLength s2 = family == 1 ? Segment(c, turn, b) : Segment(c, b, turn);
    return {s1[0] + s2[0], s1[1] + s2[1]};
}

double CVesselGeodesic::Distance(double phiA, double mA, double phiB, double mB) const
{
    zk::ClearUpperVectorState();
    const SPoint a = At(mA / m_R), b = At(mB / m_R);
    double dphi = std::fabs(std::remainder(phiA - phiB, 2.0 * M_PI));
    const double total = m_L1 + m_Ls + m_L2;
    // From a pole every path is at least as long as the meridian distance, which the meridian has.
    // A point within 10^-7 radii of a pole is taken as on it (the paths differ by less than that).
    const double pole = 1e-7;
    if (a.part == Head1 && a.r < pole)
        return b.m * m_R;
    if (b.part == Head1 && b.r < pole)
        return a.m * m_R;
    if (a.part == Head2 && a.r < pole)
        return (total - b.m) * m_R;
    if (b.part == Head2 && b.r < pole)
        return (total - a.m) * m_R;

    double best = kInf;
    const bool bothShell = a.part == Shell && b.part == Shell;
    if (bothShell) // the shell unrolls into a plane: a helix
        best = std::hypot(dphi, a.z - b.z);
    if (dphi < 1e-15)
        best = std::min(best, std::fabs(a.m - b.m));
    if (std::fabs(dphi - M_PI) < 1e-15) {
        if (m_d1 > 0.0)
            best = std::min(best, a.m + b.m);
        if (m_d2 > 0.0)
            best = std::min(best, 2.0 * total - a.m - b.m);
    }
    const double rmin = std::min(a.r, b.r);
    const double targets[2] = {dphi, 2.0 * M_PI - dphi};
    constexpr int kSamples = 48;
    for (int family = 0; family < 3; ++family) {
        if ((family == 0 && bothShell) || (family == 1 && m_d1 <= 0.0) || (family == 2 && m_d2 <= 0.0))
            continue;
        // The sweep over c from 0 (where a straight path sweeps nothing and a turning one half a
        // turn, over the pole) to the smaller radius, sampled more densely at both ends.
        double cs[kSamples + 1], sweep[kSamples + 1];
        cs[0] = 0.0;
        sweep[0] = family == 0 ? 0.0 : M_PI;
        for (int k = 1; k <= kSamples; ++k) {
            cs[k] = rmin * (1.0 - std::cos(M_PI * k / kSamples)) / 2.0;
            sweep[k] = Family(family, cs[k], a, b)[0];
        }
        for (double target : targets)
            for (int k = 0; k < kSamples; ++k) {
                const double e0 = sweep[k] - target, e1 = sweep[k + 1] - target;
                if (!(e0 <= 0.0 && e1 >= 0.0) && !(e0 >= 0.0 && e1 <= 0.0))
                    continue;
                double lo = cs[k], hi = cs[k + 1];
                const bool rising = e1 >= e0;
                for (int i = 0; i < 60 && hi - lo > 1e-16; ++i) {
                    const double mid = (lo + hi) / 2.0;
                    const double e = Family(family, mid, a, b)[0] - target;
                    if ((e < 0.0) == rising)
                        lo = mid;
                    else
                        hi = mid;
                }
                const double c = (lo + hi) / 2.0;
                const SweepLength s = Family(family, c, a, b);
                if (std::isfinite(s[1]) && std::fabs(s[0] - target) < 1e-9)
                    best = std::min(best, s[1]);
            }
    }
    if (!std::isfinite(best)) {
        // No geodesic found (should not happen): the meridian to the nearer parallel and along it.
        best = std::fabs(a.m - b.m) + rmin * dphi;
    }
    return best * m_R;
}

} // namespace zkdrv
