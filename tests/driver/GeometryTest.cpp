// The paths the simulated waves take on the new test objects, checked against what can be known
// without the driver's own method: on a vessel whose heads are hemispheres the distances over a
// head are great-circle arcs; from a pole every path is the meridian; on the shell a helix; on
// elliptic heads and across the seams a string pulled tight over the surface (a polyline whose
// points are moved to the midpoint of their neighbours and back onto the surface until it no longer
// shortens) may not be shorter than the distance the driver gives, and not much longer either.
// The unrolled cone: straight lines, and around the narrow rim where a line would leave the
// surface. The volume: straight lines.
#include "DriverHarness.h"

#include <cmath>
#include <random>
#include <string>

namespace
{

constexpr double kPi = M_PI;

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    double d = -1;
    EXPECT_EQ(ZKD_Sim_GetDistance(a.data(), b.data(), &d), 0);
    return d;
}

bool Object(const std::string& keys)
{
    const std::string text = "[object]\n" + keys + "\n[device]\nkind = 3\nchannels = 1\n";
    return ZKD_Sim_SetScenarioText(text.c_str()) == 0;
}

// ---- a vessel of radius 1 with its axis along z: head 1 below z = 0, the shell up to z = L ----

struct SVessel {
    double d1, d2, L;
};

// Meridian length of a quarter ellipse (semi-axes 1 across, d along the axis) up to angle t, by
// Simpson's rule on a fine grid.
double EllipseArc(double d, double t)
{
    const int n = 20000;
    const double h = t / n;
    double s = 0;
    for (int i = 0; i <= n; ++i) {
        const double x = i * h;
        const double f = std::sqrt(std::cos(x) * std::cos(x) + d * d * std::sin(x) * std::sin(x));
        s += f * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
    }
    return s * h / 3;
}

// The angle of the ellipse parametrisation at a meridian distance from the pole.
double EllipseAngle(double d, double s)
{
    double lo = 0, hi = kPi / 2;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (EllipseArc(d, mid) < s ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

using P3 = std::array<double, 3>;

// A point of the vessel from its driver coordinates (arc around = azimuth, meridian position).
P3 Place(const SVessel& v, double arc, double m)
{
    const double L1 = EllipseArc(v.d1, kPi / 2), L2 = EllipseArc(v.d2, kPi / 2);
    double r = 1, z = m;
    if (m < 0) {
        const double t = EllipseAngle(v.d1, L1 + m);
        r = std::sin(t);
        z = -v.d1 * std::cos(t);
    } else if (m > v.L) {
        const double t = EllipseAngle(v.d2, v.L + L2 - m);
        r = std::sin(t);
        z = v.L + v.d2 * std::cos(t);
    }
    return {r * std::cos(arc), r * std::sin(arc), z};
}

// The nearest point of the half ellipse (sin t, -d cos t), t in [0, pi/2], to (rho, z): Newton's
// steps on the derivative of the squared distance.
double NearestOnEllipse(double d, double rho, double z)
{
    double t = std::atan2(rho, -z / d);
    for (int i = 0; i < 50; ++i) {
        const double s = std::sin(t), c = std::cos(t);
        const double f = (s - rho) * c + (-d * c - z) * d * s;
        const double df = c * c - (s - rho) * s + d * d * s * s + (-d * c - z) * d * c;
        const double next = std::clamp(t - f / df, 0.0, kPi / 2);
        if (std::fabs(next - t) < 1e-15)
            break;
        t = next;
    }
    return t;
}

// Back onto the surface at the nearest point: onto a head's ellipsoid, or onto the shell (towards
// the axis).
P3 Project(const SVessel& v, P3 p)
{
    const double rho = std::hypot(p[0], p[1]);
    const double ux = rho > 0 ? p[0] / rho : 1, uy = rho > 0 ? p[1] / rho : 0;
    if (p[2] < 0) {
        const double t = NearestOnEllipse(v.d1, rho, p[2]);
        return {std::sin(t) * ux, std::sin(t) * uy, -v.d1 * std::cos(t)};
    }
    if (p[2] > v.L) {
        const double t = NearestOnEllipse(v.d2, rho, -(p[2] - v.L));
        return {std::sin(t) * ux, std::sin(t) * uy, v.L + v.d2 * std::cos(t)};
    }
    return {ux, uy, p[2]};
}

double Len(const std::vector<P3>& path)
{
    double s = 0;
    for (size_t i = 1; i < path.size(); ++i)
        s +=
            std::hypot(path[i][0] - path[i - 1][0], path[i][1] - path[i - 1][1], path[i][2] - path[i - 1][2]);
    return s;
}

// A string from a to b through the given way point, pulled tight over the surface: each point in
// turn moves to the midpoint of its neighbours and back onto the surface, until the string no
// longer shortens; then twice as many points (each new one halfway between two) and again, up to
// 128 segments. Its chords fall short of the curve by a part proportional to the square of their
// length: the lengths with 64 and 128 segments extrapolate to the curve's.
double PulledString(const SVessel& v, const P3& a, const P3& via, const P3& b)
{
    std::vector<P3> path = {a, via, b};
    auto mid = [&](const P3& p, const P3& q) {
        return Project(v, {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
    };
    double coarse = 0, fine = 0;
    while (path.size() < 129) {
        std::vector<P3> finer;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            finer.push_back(path[i]);
            finer.push_back(mid(path[i], path[i + 1]));
        }
        finer.push_back(path.back());
        path.swap(finer);
        double before = Len(path);
        for (size_t sweep = 1; sweep <= 40 * path.size(); ++sweep) {
            for (size_t i = 1; i + 1 < path.size(); ++i)
                path[i] = mid(path[i - 1], path[i + 1]);
            if (sweep % 20 == 0) {
                const double l = Len(path);
                if (before - l < 1e-13)
                    break;
                before = l;
            }
        }
        coarse = fine;
        fine = Len(path);
    }
    return fine + (fine - coarse) / 3;
}

std::string VesselKeys(const SVessel& v)
{
    return "shape = vessel\nradius = 1\nlength = " + std::to_string(v.L) +
           "\nhead1 = " + std::to_string(v.d1) + "\nhead2 = " + std::to_string(v.d2);
}

} // namespace

using GeometryTest = DriverTest;

// Hemispherical heads: over a head the distance is the great circle's arc, from a pole the
// meridian's length, on the shell the helix's, across the shell from head to head the sum.
TEST_F(GeometryTest, VesselWithHemisphericalHeads)
{
    const SVessel v{1, 1, 3};
    ASSERT_TRUE(Object(VesselKeys(v)));
    const double q = kPi / 2; // meridian length of a head
    auto unit = [](double colat, double lon) {
        return P3{std::sin(colat) * std::cos(lon), std::sin(colat) * std::sin(lon), -std::cos(colat)};
    };
    // Points of head 1 as (colatitude from its pole, longitude).
    const double pts[][4] = {{0.3, 0.0, 1.2, 2.0},
                             {1.0, 0.5, 1.0, 3.6},
                             {1.5, 0.0, 1.4, 3.1},
                             {0.2, 1.0, 1.5, 1.1},
                             {1.2, 0.0, 1.2, kPi}};
    for (const auto& p : pts) {
        const P3 a = unit(p[0], p[1]), b = unit(p[2], p[3]);
        const double arc = std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0));
        EXPECT_NEAR(Distance({p[1], p[0] - q, 0}, {p[3], p[2] - q, 0}), arc, 1e-7) << p[0] << " " << p[2];
    }
    // From the pole of head 1 and of head 2: the meridian.
    EXPECT_NEAR(Distance({0.7, -q, 0}, {2.0, 1.3, 0}), q + 1.3, 1e-9);
    EXPECT_NEAR(Distance({2.0, 1.3, 0}, {0, 3 + q, 0}), q + 1.7, 1e-9);
    // On the shell, away from the heads: the helix of the unrolled shell.
    EXPECT_NEAR(Distance({0.0, 1.0, 0}, {2.0, 2.5, 0}), std::hypot(2.0, 1.5), 1e-12);
    // Opposite points 0.3 onto the head: over the pole (pi - 0.6) rather than along the parallel.
    EXPECT_NEAR(Distance({0.0, -0.3, 0}, {kPi, -0.3, 0}), kPi - 0.6, 1e-7);
    // Pole to pole.
    EXPECT_NEAR(Distance({0, -q, 0}, {0, 3 + q, 0}), 3 + 2 * q, 1e-9);
}

// Elliptic heads, flat and deep: the pulled string over the surface is never shorter than the
// driver's distance (to 10^-5, what is left of the chords' shortening) and ends close
// to it.
TEST_F(GeometryTest, VesselWithEllipticHeadsAgainstAPulledString)
{
    for (const SVessel v : {SVessel{0.5, 0.5, 2.0}, SVessel{0.8, 0.3, 1.5}}) {
        ASSERT_TRUE(Object(VesselKeys(v)));
        const double L1 = EllipseArc(v.d1, kPi / 2);
        const struct {
            double arcA, mA, arcB, mB;
        } cases[] = {
            {0.0, -0.3 * L1, 1.5, -0.6 * L1}, // on head 1
            {0.2, -0.8 * L1, 2.6, -0.7 * L1}, // on head 1, across it
            {0.0, -0.4 * L1, 2.0, 0.6},       // head 1 to the shell
            {0.3, 0.2, 3.3, 0.3},             // opposite on the shell near head 1: over it or around
            {0.0, -0.5 * L1, 1.0, v.L + 0.4}, // head 1 to head 2
            {1.0, v.L - 0.1, 4.0, v.L + 0.2}, // shell to head 2, far round
        };
        for (const auto& c : cases) {
            const P3 a = Place(v, c.arcA, c.mA), b = Place(v, c.arcB, c.mB);
            const double d = Distance({c.arcA, c.mA, 0}, {c.arcB, c.mB, 0});
            // The string starts through the shell halfway round the shorter way, and through a
            // point beside the pole of either head on that side; the shortest it ends at is the
            // estimate.
            const double half = c.arcA + std::remainder(c.arcB - c.arcA, 2 * kPi) / 2;
            const double zm = std::clamp((a[2] + b[2]) / 2, 0.0, v.L);
            const P3 side{std::cos(half), std::sin(half), zm};
            const P3 pole1 = Project(v, {0.05 * side[0], 0.05 * side[1], -v.d1});
            const P3 pole2 = Project(v, {0.05 * side[0], 0.05 * side[1], v.L + v.d2});
            double pulled = PulledString(v, a, side, b);
            pulled = std::min(pulled, PulledString(v, a, pole1, b));
            pulled = std::min(pulled, PulledString(v, a, pole2, b));
            EXPECT_GE(pulled, d * (1 - 1e-5)) << c.arcA << " " << c.mA << " / " << c.arcB << " " << c.mB;
            EXPECT_LE(pulled, d * (1 + 1e-4)) << c.arcA << " " << c.mA << " / " << c.arcB << " " << c.mB;
            // Never shorter than the straight line through the vessel.
            EXPECT_GE(d, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) - 1e-12);
        }
    }
}

// Any three points: the distance is symmetric and keeps the triangle inequality.
TEST_F(GeometryTest, VesselDistancesAreAMetric)
{
    const SVessel v{0.6, 0.4, 2.5};
    ASSERT_TRUE(Object(VesselKeys(v)));
    const double L1 = EllipseArc(v.d1, kPi / 2), L2 = EllipseArc(v.d2, kPi / 2);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> arc(0, 2 * kPi), m(-L1, v.L + L2);
    for (int i = 0; i < 12; ++i) {
        const P3 a{arc(rng), m(rng), 0}, b{arc(rng), m(rng), 0}, c{arc(rng), m(rng), 0};
        const double ab = Distance(a, b), bc = Distance(b, c), ac = Distance(a, c);
        EXPECT_NEAR(ab, Distance(b, a), 1e-9);
        EXPECT_LE(ac, ab + bc + 1e-9);
        EXPECT_LE(ab, ac + bc + 1e-9);
    }
}

// The cone unrolled: between rims of radius 0.5 and 1.0, 1 m apart along the side, the sector's
// radii are 1 and 2 m and its angle is half the azimuth. Straight lines where they stay on the
// sector, around the narrow rim where they would cross it; a cone widening the other way round
// gives the same distances from the other end.
TEST_F(GeometryTest, ConeUnrolled)
{
    ASSERT_TRUE(Object("shape = cone\nradius = 0.5\nradius2 = 1.0\nlength = 1.0"));
    auto polar = [](double rho, double angle) {
        return std::array<double, 2>{rho * std::cos(angle), rho * std::sin(angle)};
    };
    auto chord = [&](double ra, double aa, double rb, double ab) {
        const auto p = polar(ra, aa), q = polar(rb, ab);
        return std::hypot(p[0] - q[0], p[1] - q[1]);
    };
    // Azimuth 0 and 90 degrees, both on the wide rim: angle 45 degrees in the sector.
    EXPECT_NEAR(Distance({0, 1.0, 0}, {90, 1.0, 0}), chord(2, 0, 2, kPi / 4), 1e-12);
    EXPECT_NEAR(Distance({10, 0.3, 0}, {-60, 0.8, 0}), chord(1.3, 5 * kPi / 180, 1.8, -30 * kPi / 180),
                1e-12);
    // Opposite on the wide rim: the straight line (angle 90 degrees, nearest point sqrt(2) from the
    // apex) stays clear of the narrow rim.
    EXPECT_NEAR(Distance({0, 1.0, 0}, {180, 1.0, 0}), 2 * std::sqrt(2.0), 1e-12);
    // Opposite just off the narrow rim: the line would pass 1.05 cos 45 from the apex, inside the
    // rim; the path runs along the rim instead.
    const double r = 1.05, t = std::sqrt(r * r - 1), wrap = kPi / 2 - 2 * std::acos(1 / r);
    EXPECT_NEAR(Distance({0, 0.05, 0}, {180, 0.05, 0}), 2 * t + wrap, 1e-12);
    EXPECT_LT(2 * t + wrap, r * kPi / 2); // shorter than along the parallel
    ASSERT_TRUE(Object("shape = cone\nradius = 1.0\nradius2 = 0.5\nlength = 1.0"));
    EXPECT_NEAR(Distance({0, 0.95, 0}, {180, 0.95, 0}), 2 * t + wrap, 1e-12);
    // Equal rims: a cylinder.
    ASSERT_TRUE(Object("shape = cone\nradius = 1.0\nradius2 = 1.0\nlength = 2.0"));
    EXPECT_NEAR(Distance({0, 0.0, 0}, {90, 1.0, 0}), std::hypot(kPi / 2, 1.0), 1e-12);
}

TEST_F(GeometryTest, VolumeAndItsSettings)
{
    ASSERT_TRUE(Object("shape = volume\nwidth = 2\nheight = 1"));
    EXPECT_NEAR(Distance({0, 0, 0}, {1, 2, 2}), 3.0, 1e-12);
    const char* refused[] = {
        "[object]\nshape = plate\n[source]\nz = 1\n",                                   // z off a volume
        "[object]\nshape = vessel\nlength = 2\n[device]\nchannels = 1\nch1 = 0, 3.5\n", // past head 2
        "[object]\nshape = vessel\nhead1 = 0\n[source]\ny = -0.1\n",                    // no head 1
        "[object]\nshape = cone\nradius = 1\nradius2 = 3\nlength = 1\n",                // no such cone
        "[object]\nshape = cone\nlength = 1\n[source]\ny = 1.5\n",                      // past its rim
        "[device]\nchannels = 1\nch1 = 1, 2, 3\n",                                      // z on a plate
    };
    for (const char* text : refused)
        EXPECT_NE(ZKD_Sim_SetScenarioText(text), 0) << text;
    EXPECT_EQ(ZKD_Sim_SetScenarioText("[object]\nshape = volume\n[device]\nchannels = 1\nch1 = 0, 0, 0\n"
                                      "[source]\nx = 0.1\ny = 0.2\nz = 0.3\n"),
              0);
    ZKD_SIM_SENSOR s{};
    ASSERT_EQ(ZKD_Sim_GetSensor(0, &s), 0);
    EXPECT_EQ(s.x, 0.0); // a sensor placed at the origin stays there
    EXPECT_EQ(s.channel, 1u);
    ZKD_SIM_SOURCE src{};
    ASSERT_EQ(ZKD_Sim_GetSource(0, &src), 0);
    EXPECT_EQ(src.z, 0.3);
}
