// The zones of a planar sensor set: the candidates' order, the choice of non-overlapping zones,
// their order by centre, and a group with the chosen zones locating a source.
#include "PlanarZoneBuilder.h"

#include "../LocTestEnv.h"

#include "location/Group.h"
#include "location/LGroup3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

// Each triple is x, y, channel, while CLocalPoint takes the channel first and the coordinates
// third and fourth, hence the reordering. A point's index is its place in the list and may differ
// from its channel.
std::vector<CLocalPoint> Points(std::initializer_list<std::array<int32_t, 3>> xyc)
{
    std::vector<CLocalPoint> out;
    for (const auto& p : xyc)
        out.push_back({p[2], 0, p[0], p[1], 0});
    return out;
}

// Reduces each triad to its three point indexes, so that one comparison checks the number of
// zones, their order and the corner order within each.
std::vector<std::array<int32_t, 3>> TriadPoints(const std::vector<CTriad>& t)
{
    std::vector<std::array<int32_t, 3>> out;
    for (const CTriad& z : t)
        out.push_back({z.nPoint[0], z.nPoint[1], z.nPoint[2]});
    return out;
}

TEST(PlanarZones, SquareTrianglesOrderedAndChosen)
{
    CPlanarZoneBuilder b;
    b.m_aPoints = Points({{0, 0, 0}, {10, 0, 1}, {10, 10, 2}, {0, 10, 3}});
    b.m_nAntenna = ANTENNA_TRIADS;
    b.GenerateCandidates();
    ASSERT_EQ(b.m_Candidates.size(), 4u);
    // The candidates run in reverse lexicographic order, so the point left out goes 0, 1, 2, 3.
    // Each triple is half of the 10 x 10 square, so all four areas tie at 50 and area alone can't
    // decide the choice.
    const int expected[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.m_Candidates[size_t(i)].point[0], expected[i][0]) << i;
        EXPECT_EQ(b.m_Candidates[size_t(i)].point[1], expected[i][1]) << i;
        EXPECT_EQ(b.m_Candidates[size_t(i)].point[2], expected[i][2]) << i;
        EXPECT_DOUBLE_EQ(b.m_Candidates[size_t(i)].area, 50.0);
    }
    b.RebuildZones();
    EXPECT_EQ(b.m_nZones, 2u);
    // The two zones share the diagonal 1-3. {1, 2, 3} comes first among the candidates but last
    // here, because zones are ordered by centre: about (3.3, 3.3) for {0, 1, 3} against (6.7,
    // 6.7).
    EXPECT_EQ(TriadPoints(b.m_aTriads), (std::vector<std::array<int32_t, 3>>{{0, 1, 3}, {1, 2, 3}}));
    EXPECT_TRUE(b.m_aQuads.empty());
    EXPECT_EQ(b.GetMaxZoneSize(), 14u); // the diagonal, floor(sqrt(200))
    // Rebuilding gives the same zones, and the other shape keeps none of them.
    b.RebuildZones();
    EXPECT_EQ(TriadPoints(b.m_aTriads), (std::vector<std::array<int32_t, 3>>{{0, 1, 3}, {1, 2, 3}}));
    b.m_nAntenna = ANTENNA_QUADS;
    b.RebuildZones();
    EXPECT_TRUE(b.m_aTriads.empty());
    ASSERT_EQ(b.m_aQuads.size(), 1u);
    // The square is convex, so no corner lies inside the triangle of the others and nInner is -1.
    EXPECT_EQ(b.m_aQuads[0].nInner, -1);
    EXPECT_EQ(b.GetMaxZoneSize(), 14u);
}

TEST(PlanarZones, DegenerateAndRepeatedChannels)
{
    struct Case {
        const char* name;
        std::vector<CLocalPoint> points;
        int32_t antenna;
        size_t candidates;
        uint32_t zones;
    };
    // A collinear triple still counts as a candidate but gives no zone. With channel 0 on points 0
    // and 2, the two triples holding both drop out of the four, leaving {0, 1, 3} and {1, 2, 3}.
    const Case cases[] = {
        {"three on a line", Points({{0, 0, 0}, {5, 0, 1}, {10, 0, 2}}), ANTENNA_TRIADS, 1, 0},
        {"too few for a quad", Points({{0, 0, 0}, {5, 0, 1}, {10, 7, 2}}), ANTENNA_QUADS, 0, 0},
        {"two points of one channel", Points({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 3}}), ANTENNA_TRIADS, 2,
         2},
        {"no points", {}, ANTENNA_TRIADS, 0, 0},
        {"a point inside a triangle", Points({{0, 0, 0}, {20, 0, 1}, {10, 20, 2}, {10, 5, 3}}), ANTENNA_QUADS, 1, 1},
    };
    for (const Case& c : cases) {
        CPlanarZoneBuilder b;
        b.m_aPoints = c.points;
        b.m_nAntenna = c.antenna;
        b.RebuildZones();
        EXPECT_EQ(b.m_Candidates.size(), c.candidates) << c.name;
        EXPECT_EQ(b.m_nZones, c.zones) << c.name;
        for (const CTriad& t : b.m_aTriads)
            EXPECT_TRUE(t.nChannel[0] != t.nChannel[1] && t.nChannel[1] != t.nChannel[2]) << c.name;
    }
    // The inner corner of a quad is the point inside the others' triangle.
    CPlanarZoneBuilder b;
    b.m_aPoints = Points({{0, 0, 0}, {20, 0, 1}, {10, 20, 2}, {10, 5, 3}});
    b.m_nAntenna = ANTENNA_QUADS;
    b.RebuildZones();
    ASSERT_EQ(b.m_aQuads.size(), 1u);
    EXPECT_EQ(b.m_aQuads[0].nInner, 3);
}

TEST(PlanarZones, GridGivesNonOverlappingZonesCoveringThePlate)
{
    // A 3 x 3 grid of sensors 1000 mm apart: eight triangles or four quads, together the plate.
    std::vector<CLocalPoint> grid;
    // Column is i % 3 and row is i / 3. Every point has its own channel, so no combination is lost
    // to a repeated one.
    for (int32_t i = 0; i < 9; ++i)
        grid.push_back({i, 0, (i % 3) * 1000, (i / 3) * 1000, 0});
    for (int32_t antenna : {ANTENNA_TRIADS, ANTENNA_QUADS}) {
        CPlanarZoneBuilder b;
        b.m_aPoints = grid;
        b.m_nAntenna = antenna;
        // Starting at -1 lets a first report of 0 percent pass the strict comparison below.
        int lastPercent[2] = {-1, -1};
        b.m_Progress = [&](int step, int percent, uint64_t total) {
            // A failed assertion returns from the lambda only, which keeps a bad step from
            // indexing lastPercent while the rebuild goes on.
            ASSERT_TRUE(step == 0 || step == 1);
            if (step == 0) {
                EXPECT_EQ(total, antenna == ANTENNA_TRIADS ? 84u : 126u); // the combinations of 9 points
            }
            EXPECT_GT(percent, lastPercent[step]);
            lastPercent[step] = percent;
        };
        b.RebuildZones();
        EXPECT_EQ(b.m_nZones, antenna == ANTENNA_TRIADS ? 8u : 4u);
        EXPECT_EQ(lastPercent[0], 100);
        EXPECT_EQ(lastPercent[1], 100);
        // The listed candidates are the chosen zones: eight triangles of 500000 or four quads of
        // 1000000, either way the 2000 x 2000 plate.
        double area = 0;
        for (const CTRIAD& c : b.m_Candidates)
            if (c.listed)
                area += c.area;
        EXPECT_NEAR(area, 4e6, 1e-3);
        // The longest side or diagonal within a zone is that of one grid cell, 1000 * sqrt(2), cut
        // to 1414.
        EXPECT_EQ(b.GetMaxZoneSize(), 1414u);
    }
}

TEST(PlanarZones, GroupWithBuiltZonesLocates)
{
    // Channels equal indexes here, so the channel numbers returned by the group can index sensors
    // directly.
    const std::vector<CLocalPoint> sensors = Points({{100, 100, 0}, {1900, 200, 1}, {1800, 1400, 2}, {150, 1300, 3}});
    CPlanarZoneBuilder b;
    b.m_aPoints = sensors;
    b.m_nAntenna = ANTENNA_TRIADS;
    b.RebuildZones();
    ASSERT_EQ(b.m_nZones, 2u);

    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_nLength = 2000;
    r.m_nWidth = 1500;
    r.m_nChannels = 4;
    r.m_aPoints = sensors;
    r.m_nAntenna = ANTENNA_TRIADS;
    r.m_aTriads = b.m_aTriads;
    r.m_nZones = int32_t(b.m_nZones);
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 9000;

    loctest::CTestEnv env;
    CLGroup3 g(env, QStringLiteral("Плита"), 1, r.m_nType);
    g.TakeSettings(r);
    g.CalculateAll();
    // A source in each zone, from exact arrival-time differences.
    const double v = 3.0; // mm per microsecond
    for (int zone = 0; zone < 2; ++zone) {
        const CTriad& t = b.m_aTriads[size_t(zone)];
        // The mean of the three corners lies strictly inside the triangle, so the source belongs
        // to the zone under test.
        const double x = (sensors[size_t(t.nPoint[0])].nX + sensors[size_t(t.nPoint[1])].nX +
                          sensors[size_t(t.nPoint[2])].nX) / 3.0;
        const double y = (sensors[size_t(t.nPoint[0])].nY + sensors[size_t(t.nPoint[1])].nY +
                          sensors[size_t(t.nPoint[2])].nY) / 3.0;
        int32_t rec[3];
        // The group decides the order of the sensors, so rec has to be filled before at is called.
        g.GetTriadChannels(rec, zone, 1);
        auto at = [&](int k) { return std::hypot(x - sensors[size_t(rec[k])].nX, y - sensors[size_t(rec[k])].nY) / v; };
        // Both differences are taken against rec[0], in microseconds, so the unknown time of
        // emission cancels out.
        ASSERT_EQ(g.SolveTriad(at(1) - at(0), at(2) - at(0)), 1) << zone;
        // The solution is relative to sensor rec[0]; adding that sensor's position gives plate
        // coordinates.
        EXPECT_NEAR(g.SolutionX() + sensors[size_t(rec[0])].nX, x, 1e-6) << zone;
        EXPECT_NEAR(g.SolutionY() + sensors[size_t(rec[0])].nY, y, 1e-6) << zone;
    }
}

} // namespace
