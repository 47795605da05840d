// The developed cone (apex distances, the transform to cone coordinates in both orientations and
// from either rim, the wrap) and the volumetric simplex search (start, simplex, penalty box,
// sources located back in ordinary, flat and large objects).
#include "location/ConeDevelop.h"
#include "location/SimplexLocator.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

constexpr double kPi = std::numbers::pi;

// The developed-plane point of a cone point (distance c from rim 1 along the generatrix, arc a).
ZPOINT Develop(const CConeDevelop& k, double c, double a, int orientation)
{
    const double rho = k.m_nE > 0 ? k.m_nS1 + c : k.m_nS1 - c;
    const double phi = a / rho;
    const double x = k.m_nE > 0 ? rho * std::cos(phi) - k.m_nS1 + k.m_nG : k.m_nS1 - rho * std::cos(phi);
    const double y = rho * std::sin(phi);
    return orientation ? ZPOINT{RoundToInt(y), -RoundToInt(x)} : ZPOINT{RoundToInt(x), RoundToInt(y)};
}

TEST(ConeDevelop, ApexAndSector)
{
    CConeDevelop k;
    ASSERT_TRUE(k.Setup(1000, 1000, 2000)); // rim 1 narrow
    EXPECT_EQ(k.m_nS1, 1000);
    EXPECT_EQ(k.m_nS2, 2000);
    EXPECT_EQ(k.m_nE, 1);
    EXPECT_EQ(k.m_nG, 0);
    EXPECT_NEAR(k.m_dHalfAngle, kPi / 2, 1e-12);
    ASSERT_TRUE(k.Setup(1000, 2000, 1000)); // rim 1 wide
    EXPECT_EQ(k.m_nE, -1);
    EXPECT_EQ(k.m_nG, 0);
    ASSERT_TRUE(k.Setup(999, 1001, 3000)); // s1, s2 rounded: g takes up the difference
    EXPECT_EQ(k.m_nG, 999 + k.m_nS1 - k.m_nS2);
    EXPECT_FALSE(k.Setup(1000, 1500, 1500)); // a cylinder has no apex
    EXPECT_FALSE(k.Setup(0, 1000, 1500));
}

// Cone points developed and taken back: narrow and wide first rims, both orientations, a sector
// wider than a half plane (points beyond the apex line), within 1 mm (the rounding of the plane).
TEST(ConeDevelop, PointsTakenBack)
{
    const struct {
        double L, d1, d2;
        double c, a;
    } cases[] = {
        {1000, 1000, 2000, 0, 0},
        {1000, 1000, 2000, 300, 700},
        {1000, 1000, 2000, 900, -2500},
        {1000, 2000, 1000, 100, 1500},
        {1000, 2000, 1000, 800, -900},
        {200, 1600, 2000, 100, 0.8 * kPi * 900},
        {200, 1600, 2000, 150, -0.95 * kPi * 950},
    };
    for (int orientation : {0, 1})
        for (const auto& c : cases) {
            CConeDevelop k;
            ASSERT_TRUE(k.Setup(c.L, c.d1, c.d2));
            ZPOINT p = Develop(k, c.c, c.a, orientation);
            k.ToConeCoords(p, orientation);
            const double axial = orientation ? -p.y : p.x, arc = orientation ? p.x : p.y;
            EXPECT_NEAR(axial, c.c, 1.5) << c.d1 << " " << c.c << " " << c.a << " o" << orientation;
            EXPECT_NEAR(arc, c.a, 1.5) << c.d1 << " " << c.c << " " << c.a << " o" << orientation;
        }
}

TEST(ConeDevelop, WrapAroundTheCircumference)
{
    CConeDevelop k;
    ASSERT_TRUE(k.Setup(1000, 1000, 2000));
    const int32_t v = RoundToInt(kPi / 2 * (1000 + 400)); // half circumference 400 mm from rim 1
    const struct {
        int32_t arc, wrapped;
    } cases[] = {{-v - 1, v - 1}, {-v, -v}, {0, 0}, {v, v}};
    for (const auto& c : cases) {
        ZPOINT p{400, c.arc};
        k.Wrap(p, 0);
        EXPECT_EQ(p.y, c.wrapped);
        ZPOINT q{c.arc, -400};
        k.Wrap(q, 1);
        EXPECT_EQ(q.x, c.wrapped);
    }
}

struct Box {
    double l, w, h;
};

int LocateFrom(CSimplexLocator& s, const std::vector<std::array<double, 3>>& sensors, const double src[3],
               double velocity)
{
    std::vector<double> times;
    for (const auto& p : sensors)
        times.push_back(1234567 +
                        std::hypot(p[0] - src[0], p[1] - src[1], p[2] - src[2]) / (velocity / 1000));
    return s.Locate(reinterpret_cast<const double(*)[3]>(sensors.data()), times.data(),
                    uint32_t(sensors.size()));
}

TEST(SimplexLocator, StartSimplexAndPenalty)
{
    CSimplexLocator s;
    s.Setup(2000, 1000, 1000, 5000);
    const double start[3] = {100, 200, 300};
    s.BuildSimplex(start, 400);
    const auto* v = s.Vertices();
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NEAR(std::hypot(v[i][0] - v[j][0], v[i][1] - v[j][1], v[i][2] - v[j][2]), 400, 1e-9);
    // Outside the box widened by 5 mm the objective is at least the penalty, inside it is the
    // residual; outside, the penalty grows with the distance out and comes on top of the residual at
    // the nearest point inside, so an outside point always scores worse than that point however
    // large the residuals are.
    const std::vector<std::array<double, 3>> sensors = {
        {0, 0, 0}, {2000, 0, 0}, {0, 1000, 0}, {0, 0, 1000}, {2000, 1000, 1000}};
    const double src[3] = {500, 500, 500};
    LocateFrom(s, sensors, src, 5000);
    const struct {
        double p[3];
        bool penalty;
    } cases[] = {
        {{-5, 0, 0}, false}, {{-5.01, 0, 0}, true}, {{2005, 1005, 1005}, false}, {{0, 0, 1005.5}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(s.Evaluate(c.p) >= CSimplexLocator::kPenalty, c.penalty) << c.p[0] << " " << c.p[2];
    EXPECT_NEAR(s.Evaluate(src), 0, 1e-9);
    const double out1[3] = {2100, 500, 500}, out2[3] = {2200, 500, 500}, nearest[3] = {2005, 500, 500};
    EXPECT_GT(s.Evaluate(out2), s.Evaluate(out1));
    EXPECT_DOUBLE_EQ(s.Evaluate(out1), CSimplexLocator::kPenalty * 96 + s.Residual(nearest));

    // Sensors reaching 2 m beyond the object's end and a source out there: the grid point that fits
    // the times exactly lies outside the object and is never the start; the best inside one is.
    const std::vector<std::array<double, 3>> beyond = {{0, 0, 0},     {0, 900, 0},  {0, 0, 900},
                                                       {0, 900, 900}, {3000, 0, 0}, {3000, 900, 900}};
    const double outside[3] = {2000, 300, 300};
    s.Setup(1000, 1000, 1000, 5000);
    LocateFrom(s, beyond, outside, 5000);
    double from[3];
    s.StartPoint(from);
    EXPECT_NEAR(s.Residual(outside), 0, 1e-9);
    EXPECT_EQ(from[0], 1000);
    for (double y : {300, 600})
        for (double z : {300, 600}) {
            const double inside[3] = {1000, y, z};
            EXPECT_LE(s.Residual(from), s.Residual(inside)) << y << " " << z;
        }
}

// Sources inside a box of sensors at its corners, inside a flat object whose sensors all share one
// height or nearly do (one sensor 40 mm higher), in a 30 m long object and in a slim column. The
// first edge is a quarter of the sensors' largest extent whatever the object's smallest side (the
// column's first simplex reaches far out of it and is brought back by the penalty); taken from the
// sensors' heights alone it is 0 or 10 mm in the flat object, whose sources are then found up to a
// metre off. In the 30 m object the residuals at most inside points exceed 10^6 us^2: a fixed
// penalty of that size outside would score below them and lead the search out of the object; and
// its sources lie beyond 10 m from the origin, where a search bounded there would give up. Exact
// arrival times: the search converges when the objective's values agree within 1e-4 us^2, which
// leaves the point within a fraction of a millimetre; 1 mm is asked.
TEST(SimplexLocator, SourcesLocatedBack)
{
    const struct {
        Box box;
        double edge; // the first edge, mm
        std::vector<std::array<double, 3>> sensors;
        std::vector<std::array<double, 3>> sources;
    } cases[] = {
        {{2000, 1500, 1000},
         500,
         {{0, 0, 0},
          {2000, 0, 0},
          {0, 1500, 0},
          {2000, 1500, 0},
          {0, 0, 1000},
          {2000, 0, 1000},
          {0, 1500, 1000},
          {2000, 1500, 1000}},
         {{1000, 750, 500}, {200, 1300, 100}, {1900, 100, 950}, {600, 400, 800}}},
        {{3000, 2000, 1000},
         750,
         {{0, 0, 0}, {3000, 0, 0}, {0, 2000, 0}, {3000, 2000, 0}, {1500, 1000, 0}, {1500, 0, 0}},
         {{1000, 800, 400}, {2500, 1500, 900}}},
        {{3000, 2000, 1000},
         750,
         {{0, 0, 0}, {3000, 0, 0}, {0, 2000, 0}, {3000, 2000, 40}, {1500, 1000, 0}, {1500, 0, 0}},
         {{2500, 1500, 900}}},
        {{30000, 3000, 3000},
         7500,
         {{0, 0, 0},
          {10000, 3000, 0},
          {20000, 0, 3000},
          {30000, 3000, 3000},
          {15000, 0, 0},
          {25000, 3000, 0},
          {5000, 0, 3000},
          {30000, 0, 0}},
         {{25000, 1500, 1500}, {12000, 1000, 2500}, {2000, 2500, 500}}},
        {{400, 400, 4000},
         1000,
         {{0, 0, 0},
          {400, 0, 1000},
          {400, 400, 2000},
          {0, 400, 3000},
          {0, 0, 4000},
          {400, 400, 0},
          {0, 400, 1500},
          {400, 0, 3500}},
         {{200, 200, 2000}, {350, 50, 3900}, {300, 100, 300}}},
    };
    for (const auto& c : cases) {
        CSimplexLocator s;
        s.Setup(c.box.l, c.box.w, c.box.h, 5000);
        for (const auto& src : c.sources) {
            ASSERT_EQ(LocateFrom(s, c.sensors, src.data(), 5000), 1)
                << c.box.l << ": " << src[0] << " " << src[1];
            EXPECT_DOUBLE_EQ(s.StartEdge(), c.edge) << c.box.l;
            const double* p = s.Solution();
            EXPECT_NEAR(std::hypot(p[0] - src[0], p[1] - src[1], p[2] - src[2]), 0, 1.0)
                << c.box.l << ": " << src[0] << " " << src[1] << " " << src[2];
        }
    }
}

TEST(SimplexLocator, RefusedEvents)
{
    CSimplexLocator s;
    s.Setup(2000, 1500, 1000, 5000);
    const std::vector<std::array<double, 3>> sensors = {
        {0, 0, 0}, {2000, 0, 0}, {0, 1500, 0}, {0, 0, 1000}, {2000, 1500, 1000}};
    // Arrival times no point explains (one sensor 10 ms late): the residual stays far above 1 ms.
    std::vector<double> times = {0, 100, 100, 100, 10000};
    EXPECT_EQ(s.Locate(reinterpret_cast<const double(*)[3]>(sensors.data()), times.data(), 5), 0);
}

} // namespace
