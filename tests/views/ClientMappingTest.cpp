// The client mapping and the arithmetic of the mouse work, without windows: data to logical to
// device and back, mirrored ranges, the rubber band in data units, the polygon that closes within
// 20 logical units, equal scales and the zoom history.
#include "views/ClientMapping.h"
#include "views/ZoomHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The data range runs left, top, right, bottom. It maps to logical x 0..2047 and logical y
// 0..-2047, with y negative downwards, whatever the size of the client area. Only the last step to
// device pixels uses the 400 x 300 area.
TEST(ClientMapping, DataRangeSpansTheLogicalSquareAndTheClientArea)
{
    CClientMapping m;
    ASSERT_TRUE(m.Apply({-200, 2048, 200, -2048}, 400, 300));
    EXPECT_EQ(m.XToLogical(-200, true), 0);
    EXPECT_EQ(m.XToLogical(200, true), 2047);
    EXPECT_EQ(m.YToLogical(2048, true), 0);
    EXPECT_EQ(m.YToLogical(-2048, true), -2047);
    // y top on the top row, y bottom on the bottom row of the area (299 of 0..299), not below it.
    EXPECT_DOUBLE_EQ(m.LogicalToDevice(QPointF(0, 0)).y(), 0);
    EXPECT_DOUBLE_EQ(m.LogicalToDevice(QPointF(2047, -2047)).x(), 399);
    EXPECT_DOUBLE_EQ(m.LogicalToDevice(QPointF(2047, -2047)).y(), 299);
    EXPECT_DOUBLE_EQ(m.LogicalToDeviceY(m.YToLogical(-2048, true)), 299);
    EXPECT_EQ(m.DeviceToLogical(QPoint(399, 299)), QPoint(2047, -2047));
    // With 2047 steps there is no exact middle: x is -200 + 1024 * 400 / 2047 = 0.1 and y is 2048
    // - 1024 * 4096 / 2047 = -1.0005. The whole-number result is therefore (0, -1), not (0, 0).
    EXPECT_EQ(m.LogicalToData(QPoint(1024, -1024)), QPoint(0, -1));
}

// A left value larger than the right one is a valid range and not an empty one. The logical and
// device axes keep their direction, so 100 lands on column 0 and 0 on column 199.
TEST(ClientMapping, AReversedXRangeIsDrawnMirrored)
{
    CClientMapping m;
    ASSERT_TRUE(m.Apply({100, 10, 0, 0}, 200, 100));
    // x from (100) at the left edge, x to (0) at the right edge.
    EXPECT_DOUBLE_EQ(m.LogicalToDeviceX(m.XToLogical(100, true)), 0);
    EXPECT_DOUBLE_EQ(m.LogicalToDeviceX(m.XToLogical(0, true)), 199);
}

// Apply refuses equal x ends, equal y ends and a zero width. A refusal returns false and keeps the
// last good range, so the mapping stays usable.
TEST(ClientMapping, EmptyRangesAndAreasChangeNothing)
{
    CClientMapping m;
    ASSERT_TRUE(m.Apply({0, 10, 10, 0}, 100, 100));
    EXPECT_FALSE(m.Apply({5, 10, 5, 0}, 100, 100));
    EXPECT_FALSE(m.Apply({0, 10, 10, 10}, 100, 100));
    EXPECT_FALSE(m.Apply({0, 10, 10, 0}, 0, 100));
    EXPECT_EQ(m.Range(), (SDataRange{0, 10, 10, 0}));
}

TEST(ClientMapping, TheBandBecomesADataRectangleClippedToTheAxes)
{
    CClientMapping m;
    ASSERT_TRUE(m.Apply({0, 100, 1000, 0}, 1000, 100));
    const SAxisRange x{0, 1000}, y{0, 100};
    // Device 100..300 across, 20..60 down (999 and 99 pixels span the range).
    const QPoint a = m.DeviceToLogical(QPoint(100, 20)), b = m.DeviceToLogical(QPoint(300, 60));
    // A row is worth 100 / 99 units, so row 20 is 100 - 20.2 = 79.8, giving 80, and row 60 is 100
    // - 60.6 = 39.4, giving 39. The second check swaps the corners: the result is ordered
    // whichever way the band was drawn.
    EXPECT_EQ(m.BandToData(a, b, x, y), (SDataRange{100, 80, 300, 39}));
    EXPECT_EQ(m.BandToData(b, a, x, y), (SDataRange{100, 80, 300, 39}));
    // Outside the range it is clipped.
    const QPoint c = m.DeviceToLogical(QPoint(-50, -10));
    // The corner lies left of and above the area, which would give a negative x and a y over 100.
    // The axis limits pull it back to 0 and 100.
    EXPECT_EQ(m.BandToData(c, b, x, y), (SDataRange{0, 100, 300, 39}));
}

struct PolyCase {
    const char* name;
    QPoint release;
    int points;
    bool closes;
};

const PolyCase kPoly[] = {
    {"TwentyUnitsAwayCloses", {120, 80}, 3, true},  {"TwentyOneUnitsAwayStaysOpen", {121, 80}, 3, false},
    {"TwentyOneInYStaysOpen", {100, 39}, 3, false}, {"NegativeTwentyCloses", {80, 40}, 3, true},
    {"TwoPointsNeverClose", {100, 60}, 2, false},
};

class PolygonClose : public ::testing::TestWithParam<PolyCase>
{
};

TEST_P(PolygonClose, AtTheFirstPoint)
{
    const PolyCase& c = GetParam();
    // The 20 units are measured per axis and not as a straight distance: (120, 80) is about 28
    // away from (100, 60) and still closes. With two points even a release on the first point
    // itself does not close.
    EXPECT_EQ(CClientMapping::ClosesPolygon(QPoint(100, 60), c.release, c.points), c.closes);
}

INSTANTIATE_TEST_SUITE_P(Table, PolygonClose, ::testing::ValuesIn(kPoly),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClientMapping, ABandSmallerThanTenUnitsZoomsNothing)
{
    // Both sides must reach 10 units, so a long side does not make up for a short one. Lengths
    // count without sign, as bands may run up or left.
    EXPECT_FALSE(CClientMapping::IsBandLarge(QPoint(0, 0), QPoint(9, 50)));
    EXPECT_FALSE(CClientMapping::IsBandLarge(QPoint(0, 0), QPoint(50, -9)));
    EXPECT_TRUE(CClientMapping::IsBandLarge(QPoint(0, 0), QPoint(10, -10)));
}

struct EqualCase {
    const char* name;
    int xMin, xMax, yMin, yMax, w, h;
    // The expected range is written left, top, right, bottom, so the y maximum comes before the
    // minimum.
    SDataRange expected;
};

const EqualCase kEqual[] = {
    {"TallerAxisWidensY", 0, 1000, 0, 500, 400, 400, {0, 1000, 1000, 0}},
    {"WiderAxisWidensX", 0, 500, 0, 1000, 400, 400, {0, 1000, 1000, 0}},
    {"EqualScalesStay", 0, 1000, 0, 500, 400, 200, {0, 500, 1000, 0}},
    {"NegativeEndsScaleToo", -100, 100, -100, 100, 400, 200, {-200, 100, 200, -100}},
    {"LargeAreasDoNotOverflow", 0, 2000000, 0, 2000000, 40000, 20000, {0, 2000000, 4000000, 0}},
};

class EqualScales : public ::testing::TestWithParam<EqualCase>
{
};

TEST_P(EqualScales, Range)
{
    const EqualCase& c = GetParam();
    // The axis with fewer units per pixel is widened to match the other. For -100..100 on 400 x
    // 200 pixels, x has 0.5 and y has 1 unit per pixel, so both x ends are doubled to -200..200.
    // In the large case 2000000 * 40000 does not fit a 32-bit int.
    EXPECT_EQ(CClientMapping::EqualScales(c.xMin, c.xMax, c.yMin, c.yMax, c.w, c.h), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EqualScales, ::testing::ValuesIn(kEqual),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomHistory, TwoZoomsBackTwiceReturnToTheStartAndAThirdDoesNothing)
{
    CZoomHistory h;
    const SDataRange start{0, 100, 1000, 0}, z1{100, 80, 500, 20}, z2{200, 60, 300, 40};
    // The first Push stores both the starting range and the zoomed one, the second only adds its
    // target, hence a count of 3. The two flags belong to the start and come back with it as
    // bAutoX and bAutoY.
    h.Push(start, true, false, z1);
    h.Push(z1, false, false, z2);
    EXPECT_EQ(h.Count(), 3);
    CZoomHistory::SBack b = h.Back();
    EXPECT_TRUE(b.bApply);
    EXPECT_FALSE(b.bFirst);
    EXPECT_EQ(b.range, z1);
    b = h.Back();
    EXPECT_TRUE(b.bFirst);
    EXPECT_EQ(b.range, start);
    EXPECT_TRUE(b.bAutoX);
    EXPECT_FALSE(b.bAutoY);
    // Reaching the start empties the history, so a further Back has nothing to apply.
    EXPECT_EQ(h.Count(), 0);
    EXPECT_FALSE(h.Back().bApply);
}

TEST(ZoomHistory, AZoomOfOneDirectionKeepsTheOther)
{
    const SDataRange current{0, 100, 1000, 0}, band{100, 80, 500, 20};
    // The flags choose x and y in that order. A direction not chosen keeps both of its current
    // ends.
    EXPECT_EQ(CZoomHistory::Zoomed(current, band, false, true), (SDataRange{0, 80, 1000, 20}));
    EXPECT_EQ(CZoomHistory::Zoomed(current, band, true, false), (SDataRange{100, 100, 500, 0}));
    EXPECT_EQ(CZoomHistory::Zoomed(current, band, true, true), band);
}

} // namespace
