// The unrolled cylinder: derived lengths, head images and the largest surface distance, with the
// worked values as oracles; a vertical vessel's images are the horizontal ones turned a quarter.
#include "CylinderGeometry.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(CylinderGeometry, DerivedLengthsAndDistances)
{
    struct Case {
        int32_t D, L;
        uint32_t h1;
        bool head1;
        uint32_t h2;
        bool head2;
        int32_t R, s1, s2, T, E, maxDistance;
    };
    const Case cases[] = {
        {1000, 3000, 250, true, 250, true, 500, 559, 559, 5236, 5250, 4118},
        {1000, 3000, 250, false, 250, false, 500, 0, 0, 3000, 5250, RoundToInt(std::sqrt(3000.0 * 3000 + std::pow(3.14159265358979 * 500, 2)))},
        {1000, 3000, 250, true, 0, false, 500, 559, 0, 4118, 5250, 3559},
    };
    for (const Case& c : cases) {
        CCylinderGeometry g;
        g.Init(c.D, c.L, c.h1, c.head1, c.h2, c.head2, false);
        EXPECT_EQ(g.R(), c.R);
        EXPECT_EQ(g.S1(), c.s1);
        EXPECT_EQ(g.S2(), c.s2);
        EXPECT_EQ(g.T(), c.T);
        EXPECT_EQ(g.E(), c.E);
        EXPECT_EQ(g.GetMaxDistance(), c.maxDistance) << c.head1 << c.head2;
    }
    CCylinderGeometry g;
    g.Init(1000, 3000, 250, true, 250, true, false);
    EXPECT_DOUBLE_EQ(g.Y0(), 1750.0);
    EXPECT_DOUBLE_EQ(g.X0(), 0.0);
    g.Init(1000, 3000, 250, true, 250, true, true);
    EXPECT_DOUBLE_EQ(g.X0(), 3500.0);
    EXPECT_DOUBLE_EQ(g.Y0(), 0.0);
}

TEST(CylinderGeometry, HeadImagesAndTheVerticalFrame)
{
    CCylinderGeometry g;
    g.Init(1000, 3000, 250, true, 250, true, false);
    // A point at arc 0: head-1 rim image on the seam, head-2 rim image on the other seam.
    const ZPOINT p{3000, 0};
    const ZPOINT r1 = g.Head1RimImage(p, false), r2 = g.Head2RimImage(p, false);
    EXPECT_EQ(r1.x, 2 * g.S1());
    EXPECT_EQ(r1.y, 0);
    EXPECT_EQ(r2.x, g.T() - 2 * g.S2());
    EXPECT_EQ(r2.y, 0);
    // A quarter round: the rim images lie on the discs' edges above the poles.
    const ZPOINT q{2000, RoundToInt(3.14159265358979 * 500 / 2)};
    EXPECT_NEAR(g.Head1RimImage(q, false).x, g.S1(), 1);
    EXPECT_NEAR(g.Head1RimImage(q, false).y, g.S1(), 1);
    EXPECT_NEAR(g.Head2RimImage(q, false).x, g.T() - g.S2(), 1);
    EXPECT_NEAR(g.Head2RimImage(q, false).y, g.S2(), 1);
    // Polar images keep the distance from the pole.
    const ZPOINT pol = g.Head1PolarImage(ZPOINT{g.S1() + 700, 0}, false);
    EXPECT_EQ(pol.x, g.S1() + 700);
    EXPECT_EQ(pol.y, 0);
    const ZPOINT pol2 = g.Head2PolarImage(ZPOINT{g.T() - g.S2() - 700, 0}, false);
    EXPECT_EQ(pol2.x, g.T() - g.S2() - 700);

    // The same physical points of a vertical vessel: stored and imaged turned a quarter.
    CCylinderGeometry v;
    v.Init(1000, 3000, 250, true, 250, true, true);
    for (const ZPOINT& h : {p, q, ZPOINT{1500, -700}}) {
        const ZPOINT stored = RotateQuarter(h, 1);
        const ZPOINT expect[4] = {g.Head1RimImage(h, false), g.Head2RimImage(h, false), g.Head1PolarImage(h, false),
                                  g.Head2PolarImage(h, false)};
        const ZPOINT got[4] = {v.Head1RimImage(stored, true), v.Head2RimImage(stored, true),
                               v.Head1PolarImage(stored, true), v.Head2PolarImage(stored, true)};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(got[k], RotateQuarter(expect[k], 1)) << k;
    }
}

TEST(CylinderGeometry, RegionsOfSensorsAndBelts)
{
    CCylinderGeometry g;
    g.Init(1000, 3000, 250, true, 250, true, false);
    const int32_t half = g.HalfRound(); // round(pi R) = 1571
    ASSERT_EQ(half, 1571);
    struct Case {
        int32_t code, x, y;
        bool inside;
    };
    const Case cases[] = {
        {0, 2000, half, true},         {0, 2000, half + 1, false},     {0, 2000, -half, true},
        {1, 2 * g.S1(), 0, true},      {1, 2 * g.S1() - 1, 0, false},  {2, g.T() - 2 * g.S2(), 0, true},
        {2, g.T() - 2 * g.S2() + 1, 0, false}, {3, g.S1(), g.S1(), true}, {3, g.S1(), g.S1() + 1, false},
        {3, 2000, 0, false},           {4, g.T() - g.S2(), 0, true},   {4, g.T() - g.S2(), -g.S2() - 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.IsInRegion(c.code, ZPOINT{c.x, c.y}), c.inside) << c.code << " " << c.x << " " << c.y;
}

TEST(CylinderGeometry, ScaleAndPixels)
{
    CCylinderGeometry g;
    g.Init(1000, 3000, 250, true, 250, true, false);
    g.RecalcScale(5236 / 4 + 55, 5250 / 5 + 55);
    EXPECT_NEAR(g.Sx(), 0.25, 1e-3);
    EXPECT_NEAR(g.Sy(), 0.2, 1e-3);
    for (int32_t x : {0, 1000, 5236})
        for (int32_t y : {-3000, 0, 1500}) {
            const QPoint px = g.ToPixel(x, y);
            const QPoint back = g.FromPixel(px.x(), px.y());
            EXPECT_LE(std::abs(back.x() - x), 3);
            EXPECT_LE(std::abs(back.y() - y), 3);
        }
    CCylinderGeometry empty;
    empty.Init(0, 0, 0, false, 0, false, false);
    empty.RecalcScale(600, 400); // nothing to draw: no division by zero
    EXPECT_DOUBLE_EQ(empty.Sx(), 1.0);
    EXPECT_EQ(empty.GetMaxDistance(), 0);
}

} // namespace
