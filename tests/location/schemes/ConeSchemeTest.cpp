// The unrolled cone: the sector's worked values, conversions, bounds, belt counts with their
// balancing, the layout and belt moves that keep angles.
#include "ConeScheme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(ConeGeometry, SectorOfWorkedCones)
{
    struct Case {
        int32_t L, D1, D2;
        bool vertical;
        int32_t rho1, rho2, dir, off, w, h, S;
        float alpha;
    };
    const Case cases[] = {
        {1000, 400, 800, false, 1000, 2000, 1, 0, 2351, 1191, 2351, 0.0f},
        {1000, 800, 400, false, 2000, 1000, -1, 0, 2351, 1191, 2351, 180.0f},
        {1000, 400, 800, true, 1000, 2000, 1, 0, 2351, 1191, 2351, 270.0f},
        {1000, 800, 400, true, 2000, 1000, -1, 0, 2351, 1191, 2351, 90.0f},
    };
    for (const Case& c : cases) {
        CConeScheme cone;
        ASSERT_TRUE(cone.Init(c.L, c.D1, c.D2, c.vertical));
        EXPECT_EQ(cone.m_rho1, c.rho1);
        EXPECT_EQ(cone.m_rho2, c.rho2);
        EXPECT_EQ(cone.m_dir, c.dir);
        EXPECT_EQ(cone.m_off, c.off);
        EXPECT_NEAR(cone.m_theta, 3.14159265358979 / 5, 1e-12);
        EXPECT_FLOAT_EQ(cone.m_thetaDeg, 36.0f);
        EXPECT_EQ(cone.m_w, c.w);
        EXPECT_EQ(cone.m_h, c.h);
        EXPECT_EQ(cone.m_S, c.S);
        EXPECT_FLOAT_EQ(cone.m_alpha, c.alpha);
    }
    // Equal radii make no cone: refused.
    CConeScheme cylinder;
    EXPECT_FALSE(cylinder.Init(1000, 600, 600, false));
}

TEST(ConeGeometry, ConversionsAndBounds)
{
    CConeScheme cone;
    ASSERT_TRUE(cone.Init(1000, 400, 800, false));
    double p = 500, q = 100;
    cone.ConvertPoint(p, q, true);
    EXPECT_NEAR(p, 496.668, 1e-3);
    EXPECT_NEAR(q, 99.926, 1e-3);
    cone.ConvertPoint(p, q, false);
    EXPECT_NEAR(p, 500, 1e-9);
    EXPECT_NEAR(q, 100, 1e-9);
    // Standing vessel: the shown pair is (a, -g), and it returns too.
    CConeScheme standing;
    ASSERT_TRUE(standing.Init(1000, 400, 800, true));
    double a = 100, g = -500;
    standing.ConvertPoint(a, g, true);
    EXPECT_NEAR(a, 99.926, 1e-3);
    EXPECT_NEAR(g, -496.668, 1e-3);
    standing.ConvertPoint(a, g, false);
    EXPECT_NEAR(a, 100, 1e-9);
    EXPECT_NEAR(g, -500, 1e-9);
    // Typed positions: g = L with a = e accepted; L + 1, or a beyond e, refused.
    const int32_t e = cone.HalfTurn(1000);
    EXPECT_EQ(e, 1257);
    struct Bound {
        int64_t g, a;
        bool ok;
    };
    for (const Bound& b : {Bound{1000, e, true}, Bound{1001, 0, false}, Bound{1000, e + 1, false}, Bound{0, -628, true},
                           Bound{0, -629, false}, Bound{-1, 0, false}})
        EXPECT_EQ(cone.InBounds(b.g, b.a), b.ok) << b.g << " " << b.a;
    EXPECT_EQ(cone.GetMaxDistance(), 1181); // sqrt(pi^2 200^2 + 1000^2)
}

TEST(ConeGeometry, BeltCountsAndBalancing)
{
    struct Case {
        uint32_t N;
        int32_t K, D1, D2;
        std::vector<int32_t> counts;
    };
    const Case cases[] = {
        {12, 3, 400, 800, {3, 4, 5}},
        {8, 4, 100, 700, {2, 2, 1, 3}},
        {16, 8, 50, 250, {2, 2, 2, 2, 2, 0, 3, 3}},
        {12, 3, 800, 400, {7, 3, 2}},
    };
    for (const Case& c : cases) {
        CConeScheme cone;
        ASSERT_TRUE(cone.Init(1000, c.D1, c.D2, false));
        EXPECT_EQ(cone.BeltCounts(c.N, c.K), c.counts) << c.N << " " << c.K;
    }
    // A cone closed at circle 1: its belt holds one sensor and never gets more.
    CConeScheme closed;
    ASSERT_TRUE(closed.Init(1000, 0, 800, false));
    EXPECT_EQ(closed.BeltCounts(9, 3)[0], 1);
}

TEST(ConeLayout, BeltsSeamCopiesZonesAndMoves)
{
    CConeScheme cone;
    ASSERT_TRUE(cone.Init(1000, 400, 800, false));
    CVesselScheme s;
    for (int32_t ch = 0; ch < 12; ++ch)
        s.m_arrPoints.push_back({ch, 0, 0, 0, 0});
    s.m_nSensors = 12;
    s.m_nZoneShape = 1;
    cone.PlaceSensors(s, 3);
    EXPECT_EQ(s.m_arrPoints.size(), 15u); // one seam copy per belt
    EXPECT_GT(s.m_nZoneCount, 0u);
    cone.OnSensorsMoved(s);
    ASSERT_EQ(s.m_arrBeltPos.size(), 3u);
    EXPECT_EQ(int32_t(s.m_arrBeltPos[0]), 0);
    EXPECT_EQ(int32_t(s.m_arrBeltPos[1]), 500);
    EXPECT_EQ(int32_t(s.m_arrBeltPos[2]), 1000);
    // The first sensor: on belt 0 at the arc round(pi Rmax) of the largest circle, scaled to its own.
    int32_t X = 0, Y = 0;
    cone.SurfaceOf(s, 0, X, Y);
    EXPECT_EQ(X, 0);
    // Moving belt 1 from 500 to 600 keeps every point's angle round the axis.
    std::vector<double> angles;
    for (size_t i = 0; i < s.m_arrPoints.size(); ++i) {
        cone.SurfaceOf(s, int32_t(i), X, Y);
        angles.push_back(Y / double(cone.m_rho1 + cone.m_dir * X));
    }
    cone.MoveBelt(s, 500, 600);
    int moved = 0;
    for (size_t i = 0; i < s.m_arrPoints.size(); ++i) {
        cone.SurfaceOf(s, int32_t(i), X, Y);
        EXPECT_NEAR(Y / double(cone.m_rho1 + cone.m_dir * X), angles[i], 2e-3) << i;
        moved += X == 600;
    }
    EXPECT_EQ(moved, 5); // four sensors and the seam copy of belt 1
    // New zones: stable, and the cut-off they need.
    cone.CreateZones(s);
    const auto zones = s.m_arrTriads;
    EXPECT_GT(zones.size(), 0u);
    cone.CreateZones(s);
    EXPECT_EQ(s.m_arrTriads.size(), zones.size());
    EXPECT_GT(cone.GetRequiredCutoff(s), 0u);
}

} // namespace
