// Zone geometry (the candidate-zone record and its operations), the zone record's counting, level
// and text rules, and the set-up record's dimension check, type change and copies.
#include "location/Group.h"
#include "location/LocCritData.h"
#include "location/TRIAD.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The three inputs are squared side lengths, so 9, 16 and 25 stand for a 3-4-5 triangle with area
// 6. Angles come back in whole degrees, each opposite the side at the same index: 36.87 is cut to
// 36 and 53.13 to 53.
TEST(CalcTriangleAngles, RightTriangleThreeFourFive)
{
    int32_t angles[3];
    double minSide = 0, maxSide = 0;
    const double area = CalcTriangleAngles(9, 16, 25, angles, &minSide, &maxSide);
    EXPECT_DOUBLE_EQ(area, 6.0);
    EXPECT_DOUBLE_EQ(minSide, 3.0);
    EXPECT_DOUBLE_EQ(maxSide, 5.0);
    EXPECT_EQ(angles[0], 36);
    EXPECT_EQ(angles[1], 53);
    EXPECT_EQ(angles[2], 89); // truncated after dividing by 3.1416
}

// The area may come out as zero or as NaN, and area != area is true only for NaN. The shortest and
// longest sides must be right in both cases.
TEST(CalcTriangleAngles, CollinearSidesStillGiveTheSides)
{
    int32_t angles[3];
    double minSide = 0, maxSide = 0;
    const double area = CalcTriangleAngles(1, 4, 9, angles, &minSide, &maxSide); // 1 + 2 = 3
    EXPECT_DOUBLE_EQ(minSide, 1.0);
    EXPECT_DOUBLE_EQ(maxSide, 3.0);
    EXPECT_TRUE(area == 0.0 || area != area);
}

// Point numbers 10 to 13 follow the corner indices, so point[] shows which corner has moved. Inner
// corner -1 marks a zone whose four corners all belong to the outline.
CTRIAD Quad(ZPOINT a, ZPOINT b, ZPOINT c, ZPOINT d)
{
    CTRIAD t;
    t.corner[0] = a;
    t.corner[1] = b;
    t.corner[2] = c;
    t.corner[3] = d;
    for (int i = 0; i < 4; ++i)
        t.point[i] = 10 + i;
    t.SetInnerCorner(-1);
    return t;
}

// FindInnerCorner returns 1 when a corner lies in or on the triangle of the other three, and
// leaves its index in innerCorner. Corner 3 at (3, 3) qualifies because 3 + 3 is below 12. In
// these cases area serves as a flag: 0 when two corners coincide, otherwise 1.
TEST(CTRIAD, FindInnerCorner)
{
    const struct {
        const char* name;
        CTRIAD t;
        int found, inner;
        double flag;
    } cases[] = {
        {"convex square", Quad({0, 0}, {10, 0}, {10, 10}, {0, 10}), 0, -1, 1.0},
        {"corner 2 on the segment 0-1", Quad({0, 0}, {10, 0}, {5, 0}, {5, 8}), 1, 2, 1.0},
        {"corner 3 inside", Quad({0, 0}, {12, 0}, {0, 12}, {3, 3}), 1, 3, 1.0},
        {"corners 0 and 2 coincide", Quad({4, 4}, {10, 0}, {4, 4}, {0, 10}), 1, 0, 0.0},
    };
    // Taken by value: the table is const, while FindInnerCorner writes its result into the record.
    for (auto c : cases) {
        EXPECT_EQ(c.t.FindInnerCorner(), c.found) << c.name;
        EXPECT_EQ(c.t.innerCorner, c.inner) << c.name;
        EXPECT_EQ(c.t.area, c.flag) << c.name;
    }
}

TEST(CTRIAD, OrderCornersOfACrossedOutline)
{
    // Lower left, lower right, upper left, upper right: the outline crosses itself.
    CTRIAD t = Quad({0, 0}, {10, 0}, {0, 10}, {10, 10});
    // Each distance is a label made from its pair of corners, 13 for corners 1 and 3, in the field
    // order d01, d02, d12, d03, d13, d23. The checks can then tell where each one went.
    TAGCornerDist d{1, 2, 12, 3, 13, 23};
    t.OrderCorners(d);
    EXPECT_EQ(t.corner[2], (ZPOINT{10, 10}));
    EXPECT_EQ(t.corner[3], (ZPOINT{0, 10}));
    EXPECT_EQ(t.point[2], 13);
    EXPECT_EQ(t.point[3], 12);
    // Swapping corners 2 and 3 must carry the distances along: d02 trades with d03 and d12 with
    // d13, while d01 and d23 still join the same corners. A distance left behind would belong to
    // the wrong pair.
    EXPECT_EQ(d.d02, 3);
    EXPECT_EQ(d.d03, 2);
    EXPECT_EQ(d.d12, 13);
    EXPECT_EQ(d.d13, 12);
    EXPECT_EQ(d.d01, 1);
    EXPECT_EQ(d.d23, 23);

    // Already in order: nothing changes.
    CTRIAD ok = Quad({0, 0}, {10, 0}, {10, 10}, {0, 10});
    TAGCornerDist same{1, 2, 12, 3, 13, 23};
    ok.OrderCorners(same);
    EXPECT_EQ(ok.corner[2], (ZPOINT{10, 10}));
    EXPECT_EQ(same.d02, 2);

    // Neither order round the outline works after swapping 2 and 3: corners 1 and 2 swap.
    CTRIAD bow = Quad({0, 0}, {10, 10}, {10, 0}, {0, 10});
    TAGCornerDist e{1, 2, 12, 3, 13, 23};
    bow.OrderCorners(e);
    EXPECT_EQ(bow.corner[1], (ZPOINT{10, 0}));
    EXPECT_EQ(bow.corner[2], (ZPOINT{10, 10}));
    // With corners 1 and 2 exchanged, d01 trades with d02 and d13 with d23.
    EXPECT_EQ(e.d01, 2);
    EXPECT_EQ(e.d02, 1);
    EXPECT_EQ(e.d13, 23);
    EXPECT_EQ(e.d23, 13);
}

TEST(CTRIAD, CentreAndExtent)
{
    CTRIAD t;
    t.corner[0] = {0, 0};
    t.corner[1] = {3, 0};
    t.corner[2] = {0, 3};
    t.SetInnerCorner(3);
    t.CalcCentre();
    // With inner corner 3, corners 0 to 2 alone count: their mean (1, 1) is stored as (4, 4). The
    // factor of four makes a quadrilateral's centre the plain sum of its corners, so no fraction
    // is lost; code that reads centre has to allow for it.
    EXPECT_EQ(t.centre, (ZPOINT{4, 4}));
    t.CalcExtent();
    EXPECT_EQ(t.width, 3.0);
    EXPECT_EQ(t.height, 3.0);

    CTRIAD q = Quad({0, 0}, {10, 0}, {10, 6}, {0, 6});
    q.CalcCentre();
    EXPECT_EQ(q.centre, (ZPOINT{20, 12})); // four times (5, 3)
}

// The number after each outline is 3 for a triangle, whose fourth entry is unused, or -1 for a
// zone of four corners. A shared edge alone is no overlap; shared area is.
TEST(ZonesOverlap, Cases)
{
    const ZPOINT big[4] = {{0, 0}, {100, 0}, {0, 100}, {}};
    const ZPOINT small[4] = {{10, 10}, {20, 10}, {10, 20}, {}};
    const ZPOINT neighbour[4] = {{100, 0}, {0, 100}, {100, 100}, {}}; // shares the edge 1-2
    const ZPOINT same[4] = {{0, 100}, {0, 0}, {100, 0}, {}};
    const ZPOINT apart[4] = {{200, 0}, {300, 0}, {200, 100}, {}};
    const ZPOINT crossing[4] = {{50, -10}, {150, 50}, {50, 110}, {}};
    const ZPOINT square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const ZPOINT squareRight[4] = {{100, 0}, {200, 0}, {200, 100}, {100, 100}};
    EXPECT_EQ(ZonesOverlap(big, 3, small, 3), 1);
    EXPECT_EQ(ZonesOverlap(small, 3, big, 3), 1);
    EXPECT_EQ(ZonesOverlap(big, 3, neighbour, 3), 0);
    EXPECT_EQ(ZonesOverlap(big, 3, same, 3), 1); // three shared vertices
    EXPECT_EQ(ZonesOverlap(big, 3, apart, 3), 0);
    // Neither triangle has a corner inside the other, so only crossing edges reveal this overlap:
    // the side x = 50 cuts the big triangle at (50, 0) and (50, 50).
    EXPECT_EQ(ZonesOverlap(big, 3, crossing, 3), 1);
    EXPECT_EQ(ZonesOverlap(square, -1, squareRight, -1), 0);
    // The triangle is half of the square and its corners are all corners of the square, so no
    // corner lies strictly inside the other zone, yet they overlap.
    EXPECT_EQ(ZonesOverlap(square, -1, big, 3), 1);
}

TEST(ZoneHelpers, PointInZoneCommonPointAndQuadInnerPoint)
{
    const ZPOINT tri[4] = {{0, 0}, {10, 0}, {0, 10}, {99, 99}};
    // The result grades the position: 0 inside, 1 on an edge, 2 on a corner, 3 outside. Inside is
    // the zero value, so the result must not be read as a plain yes or no.
    EXPECT_EQ(PointInZone({2, 2}, tri, 3), 0);
    EXPECT_EQ(PointInZone({5, 0}, tri, 3), 1);
    EXPECT_EQ(PointInZone({10, 0}, tri, 3), 2);
    EXPECT_EQ(PointInZone({99, 99}, tri, 3), 3); // the unused fourth corner is not part of it

    const int32_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 4};
    EXPECT_EQ(HaveCommonPoint(a, 3, b, 3), 0); // only the fourth indices agree
    // With -1 all four indices take part, so the 4 in both arrays is found.
    EXPECT_EQ(HaveCommonPoint(a, -1, b, -1), 1);

    const CLocalPoint pts[] = {{0, 0, 0, 0, 0}, {1, 0, 100, 0, 0}, {2, 0, 0, 100, 0}, {3, 0, 20, 20, 0}};
    // The 7 is no valid corner index, so a changed nInner shows that the function wrote it. Point
    // 3 at (20, 20) lies inside the other three, as 20 + 20 is below 100.
    CQuad q{{0, 1, 2, 3}, {0, 1, 2, 3}, 7};
    CTRIAD work;
    ASSERT_TRUE(SetQuadInnerPoint(work, q, pts, 4));
    EXPECT_EQ(q.nInner, 3);
    CQuad convex{{0, 1, 3, 2}, {0, 1, 3, 2}, 7};
    const CLocalPoint sq[] = {{0, 0, 0, 0, 0}, {1, 0, 10, 0, 0}, {2, 0, 0, 10, 0}, {3, 0, 10, 10, 0}};
    ASSERT_TRUE(SetQuadInnerPoint(work, convex, sq, 4));
    EXPECT_EQ(convex.nInner, -1);
    // Index 9 is past the four points: the call must refuse and leave nInner untouched.
    CQuad bad{{0, 1, 2, 9}, {}, 7};
    EXPECT_FALSE(SetQuadInnerPoint(work, bad, pts, 4));
    EXPECT_EQ(bad.nInner, 7);
}

TEST(ZoneRecord, AxisBoundsAndPlaneOrSpace)
{
    TAGLocCritData z;
    zk::zones::InitDefaults(z, 0);
    EXPECT_TRUE(zk::zones::TakesPlanePoint(z, 123, -456, false)); // all bounds 0: the whole plane
    // With both Z bounds at 0 the zone belongs to the plane and takes no point in space. Setting
    // nZMax to 10 further down reverses this.
    EXPECT_FALSE(zk::zones::TakesSpacePoint(z, 1, 2, 3));
    z.nXMin = 100;
    z.nXMax = 200;
    // Both bounds are inclusive: 100 and 200 match, 201 does not. The last argument is true for a
    // linear group, which a zone with Y bounds never matches.
    EXPECT_TRUE(zk::zones::TakesPlanePoint(z, 100, 0, true));
    EXPECT_TRUE(zk::zones::TakesPlanePoint(z, 200, 0, true));
    EXPECT_FALSE(zk::zones::TakesPlanePoint(z, 201, 0, true));
    z.nYMin = -5;
    z.nYMax = 5;
    EXPECT_TRUE(zk::zones::TakesPlanePoint(z, 150, 0, false));
    EXPECT_FALSE(zk::zones::TakesPlanePoint(z, 150, 0, true)); // never in a linear group
    z.nZMax = 10;
    EXPECT_FALSE(zk::zones::TakesPlanePoint(z, 150, 0, false));
    EXPECT_TRUE(zk::zones::TakesSpacePoint(z, 150, 0, 7));
    z.nXMin = 300; // a lower bound above the upper bound matches nothing
    EXPECT_FALSE(zk::zones::TakesSpacePoint(z, 150, 0, 7));
}

TEST(ZoneRecord, CountingLevelsAndLight)
{
    TAGLocCritData z;
    zk::zones::InitDefaults(z, 0);
    z.abAccumOn[0] = 1;
    z.anAccumLevel[0] = 5;
    int handed = 0;
    // Sums the numbers of the events for which CountEvent returns true. The count has to exceed
    // the level of 5, and the crossing is reported once, so the seventh event adds nothing.
    for (int i = 1; i <= 7; ++i)
        handed += zk::zones::CountEvent(z) ? i : 0;
    EXPECT_EQ(handed, 6); // only the sixth event
    EXPECT_EQ(z.byLit, 255);

    TAGLocCritData l;
    zk::zones::InitDefaults(l, 0);
    l.abAccumOn[0] = 1;
    l.abAccumOn[2] = 1;
    l.anAccumLevel[0] = 1;
    l.anAccumLevel[2] = 10;
    l.nAccumCount = 12;
    // The count of 12 is past both levels that are on, 1 and 10, and the higher one wins. The
    // result is an index, so 2 means the third level.
    EXPECT_EQ(zk::zones::CurrentLevel(l), 2);
    EXPECT_EQ(zk::zones::DisplayThreshold(l), 10u);
    l.nAccumCount = 0;
    l.abAccumOn[0] = 0;
    EXPECT_EQ(zk::zones::CurrentLevel(l), -1);
    // Painting needs a level even when none is reached, so display falls back to index 0 and its
    // threshold of 1, although that level is now off.
    EXPECT_EQ(zk::zones::DisplayLevel(l), 0);
    EXPECT_EQ(zk::zones::DisplayThreshold(l), 1u);

    zk::zones::Restart(z);
    EXPECT_EQ(z.nAccumCount, 0u);
    EXPECT_EQ(z.byLit, 0);
}

TEST(ZoneRecord, NameFormatsAreFilledSafely)
{
    const uint32_t v[2] = {7, 10};
    EXPECT_EQ(zk::zones::FormatName(QStringLiteral("Зона %u из %u"), v, 2), QStringLiteral("Зона 7 из 10"));
    EXPECT_EQ(zk::zones::FormatName(QStringLiteral("%03u%%"), v, 1), QStringLiteral("007%"));
    // Conversions the values do not cover, or of another kind, stay as written.
    EXPECT_EQ(zk::zones::FormatName(QStringLiteral("%s %n %u %u %u"), v, 2), QStringLiteral("%s %n 7 10 %u"));
    EXPECT_EQ(zk::zones::FormatName(QStringLiteral("100%"), v, 2), QStringLiteral("100%"));

    TAGLocCritData z;
    zk::zones::InitDefaults(z, 0);
    CopyWideToAnsi(QStringLiteral("Шов\r\nА"), z.szName, 100);
    z.nAccumCount = 3;
    EXPECT_EQ(zk::zones::ListName(z), QStringLiteral("Шов А"));
    // byShow works as bits: 1 shows the name, 2 the count, 4 the threshold. The default 7 gives "(
    // 3 / 1 )", 3 drops the threshold and 5 drops the count. Unlike ListName, Label keeps the line
    // break.
    EXPECT_EQ(zk::zones::Label(z), QStringLiteral("Шов\r\nА( 3 / 1 )"));
    z.byShow = 3;
    EXPECT_EQ(zk::zones::Label(z), QStringLiteral("Шов\r\nА 3"));
    z.byShow = 5;
    EXPECT_EQ(zk::zones::Label(z), QStringLiteral("Шов\r\nА[ 1 ]"));
    z.byShow = 0;
    EXPECT_TRUE(zk::zones::Label(z).isEmpty());
}

TEST(ZoneRecord, DefaultsAndSlab)
{
    TAGLocCritData z;
    zk::zones::InitDefaults(z, 2);
    EXPECT_EQ(z.nThickness, 10);
    EXPECT_EQ(z.anAccumLevel[2], 100u);
    EXPECT_EQ(z.acrAccumColor[1], 0x00FFFFu);
    EXPECT_EQ(z.byShow, 7);
    EXPECT_EQ(z.byShow2, 0x11);
    EXPECT_EQ(z.byNamePos, 9);
    EXPECT_EQ(z.nGroup, 2);
    // A square in the plane z = 0: the slab reaches 5 mm above and below it.
    const int32_t xs[4] = {0, 100, 100, 0}, ys[4] = {0, 0, 100, 100};
    std::memcpy(z.anDispX, xs, sizeof xs);
    std::memcpy(z.anDispY, ys, sizeof ys);
    // The thickness of 10 is split evenly about the outline's plane; X stays the same because the
    // shift is along Z.
    zk::zones::ComputeSlab(z);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(z.anTopZ[i], 5);
        EXPECT_EQ(z.anBottomZ[i], -5);
        EXPECT_EQ(z.anTopX[i], xs[i]);
    }
}

TEST(CGroupRecord, DimensionsTypeChangeAndCopies)
{
    CGroup g;
    EXPECT_EQ(g.CheckDimensions(), 0); // linear without a length
    g.m_nLength = 500;
    EXPECT_EQ(g.CheckDimensions(), 1);

    CGroup cone;
    cone.m_nType = LOC_TYPE_CONE;
    cone.m_nLength = 100;
    cone.m_nWidth = 300;
    cone.m_nHeight = 500;
    EXPECT_EQ(cone.CheckDimensions(), 1);
    // With the same width and height, length 100 passes and 99 fails. Equal width and height are
    // refused even at length 100.
    cone.m_nLength = 99;
    EXPECT_EQ(cone.CheckDimensions(), 0);
    cone.m_nLength = 100;
    cone.m_nHeight = 300;
    EXPECT_EQ(cone.CheckDimensions(), 0);

    CGroup planar;
    planar.m_nType = LOC_TYPE_PLANAR;
    planar.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1, 1, 0}, {2, 0, 2, 2, 0}};
    planar.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    planar.m_nZones = 1;
    planar.m_nChannels = 3;
    planar.m_nType = LOC_TYPE_CYLINDER;
    // The new type is set before both calls. The reset drops the points, triangles and zone count,
    // which described the old shape, and ApplyTypeValue then sets the cutoff, replacing even a
    // value of 7 entered by hand.
    planar.ResetForTypeChange();
    planar.ApplyTypeValue();
    EXPECT_TRUE(planar.m_aPoints.empty());
    EXPECT_TRUE(planar.m_aTriads.empty());
    EXPECT_EQ(planar.m_nZones, 0);
    EXPECT_EQ(planar.m_nCutoffZone, 10000);
    planar.m_nCutoffZone = 7;
    planar.m_nType = LOC_TYPE_PLANAR;
    planar.ApplyTypeValue();
    EXPECT_EQ(planar.m_nCutoffZone, 10000);

    CGroup src;
    src.m_Blocks[0] = {1, 2, 3};
    src.m_pAttenTable = {{1.0f, 80.0f}};
    src.m_pZoneRecs.resize(1);
    // A copy must own its blocks, attenuation table and zone records, so that editing or clearing
    // them leaves the source as it was.
    CGroup copy(src);
    copy.m_Blocks[0][0] = 9;
    copy.m_pAttenTable[0].fAmp = 1;
    copy.m_pZoneRecs.clear();
    EXPECT_EQ(src.m_Blocks[0][0], 1);
    EXPECT_EQ(src.m_pAttenTable[0].fAmp, 80.0f);
    EXPECT_EQ(src.m_pZoneRecs.size(), 1u);
}

} // namespace
