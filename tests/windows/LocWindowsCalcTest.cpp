// The arithmetic behind the location windows: the Ef index and bearing-capacity lines, the
// cluster-rate values, the zone table's counts and texts, and how a location map lays out the
// scheme of each location type.
#include "windows/EfCalc.h"
#include "windows/EfSetupRules.h"
#include "windows/LocSchemeGeometry.h"
#include "windows/ZoneCounts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{

// ---- Ef clusters ---------------------------------------------------------------------------------

struct SEfCase {
    const char* what;
    std::array<int32_t, 4> counts; // clusters 1-3, total
    SEfBearing bearing;
    std::array<int, 3> lines;
};

SEfBearing Bearing(int wh, int whMax, int wc, int wcMin, int onWH = 1, int onWC = 1)
{
    SEfBearing b;
    b.nWH = wh;
    b.nWHMax = whMax;
    b.nWC = wc;
    b.nWCMin = wcMin;
    b.bWH = onWH;
    b.bWC = onWC;
    return b;
}

TEST(EfCalc, IndexAndBearingCapacityLines)
{
    const SEfBearing def = Bearing(32, 80, 65, 20);
    const SEfCase cases[] = {
        {"index: shares of the total, rounded", {1, 1, 1, 3}, {}, {33, 33, 33}},
        {"index: half away from zero", {1, 7, 0, 8}, {}, {13, 88, 0}},
        {"index: nothing located", {0, 0, 0, 0}, {}, {0, 0, 0}},
        {"nothing located: full capacity on switched-on indices", {0, 0, 0, 0}, def, {100, 100, 0}},
        {"nothing located, WC off", {0, 0, 0, 0}, Bearing(32, 80, 65, 20, 1, 0), {100, 0, 0}},
        {"share exactly at [WH] gives 0", {32, 0, 0, 100}, def, {0, 100, 0}},
        {"share above (WH) max stays 100", {90, 10, 0, 100}, def, {100, 100, 0}},
        {"share below [WH] is negative", {16, 50, 0, 100}, def, {-33, 33, 0}},
        {"middle share at (WC) min gives 100", {50, 20, 0, 100}, def, {38, 100, 0}},
        {"middle share above [WC] is negative", {50, 80, 0, 100}, def, {38, -33, 0}},
        {"switched off indices stay 0", {50, 80, 0, 100}, Bearing(32, 80, 65, 20, 0, 0), {0, 0, 0}},
    };
    for (const SEfCase& c : cases) {
        SCOPED_TRACE(c.what);
        int out[3] = {-7, -7, -7};
        CEfCalc::IndexLines(c.counts.data(), c.bearing, out);
        EXPECT_EQ((std::array<int, 3>{out[0], out[1], out[2]}), c.lines);
    }
}

TEST(EfCalc, EqualBoundsDoNotDivideByZero)
{
    int out[3];
    const int32_t counts[4] = {40, 40, 20, 100};
    CEfCalc::IndexLines(counts, Bearing(50, 50, 30, 30), out);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 100);
}

TEST(EfCalc, RatesAreStoredInHundredths)
{
    const int32_t counts[3] = {0, 3, 250};
    int out[3];
    CEfCalc::RateLines(counts, 0.01, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 300);
    EXPECT_EQ(out[2], 25000);
}

// ---- the zone table ------------------------------------------------------------------------------

TEST(ZoneCounts, TwoSensorsGiveOneChannelRowAndColumn)
{
    CZoneCounts z;
    const int32_t ch[2] = {4, 6};
    ASSERT_TRUE(z.Prepare(2, ch, 1));
    const int32_t ab[2] = {0, 1}, ba[2] = {1, 0};
    EXPECT_EQ(z.AddEvent(ab, 2), 1 + 1 * 2);
    z.AddEvent(ab, 2);
    z.AddEvent(ba, 2);
    EXPECT_EQ(z.CellText(0, 1, 1), QStringLiteral("2"));
    EXPECT_EQ(z.CellText(0, 2, 1), QStringLiteral("2")); // the column's total
    EXPECT_EQ(z.CellText(0, 2, 2), QStringLiteral("2")); // the grand total
    EXPECT_EQ(z.CellText(1, 1, 1), QStringLiteral("1"));
    EXPECT_EQ(z.Channel(1), 6);
}

TEST(ZoneCounts, EventsCountByTheirSecondAndThirdSensor)
{
    CZoneCounts z;
    const int32_t ch[4] = {0, 1, 2, 3};
    ASSERT_TRUE(z.Prepare(4, ch, 1));
    // Table of sensor 2: the other sensors 0, 1, 3 stand at display positions 1, 2, 3.
    const int32_t three[4] = {2, 3, 0, 1}; // the fourth hit does not count
    const int32_t two[2] = {2, 1};
    const int idx = z.AddEvent(three, 4);
    EXPECT_EQ(idx, 1 + 3 * 4); // row 1 (sensor 0), column 3 (sensor 3)
    z.AddEvent(two, 2);        // the diagonal of sensor 1's column
    EXPECT_EQ(z.Counter(2, 1, 3), 1u);
    EXPECT_EQ(z.Counter(2, 2, 2), 1u);
    EXPECT_EQ(z.Total(2), 2u);
    EXPECT_EQ(z.CellText(2, 3, 3), QString()); // a count of 0 is empty
    EXPECT_EQ(z.CellText(2, 4, 1), QString()); // a total of 0 too
    EXPECT_EQ(z.SensorAt(2, 1), 0u);
    EXPECT_EQ(z.SensorAt(2, 3), 3u);
    EXPECT_EQ(z.SensorAt(0, 1), 1u); // the selected sensor drops out of the labels
    // Out of range or too short: not counted.
    const int32_t bad[3] = {2, 9, 0}, same[2] = {1, 1};
    EXPECT_EQ(z.AddEvent(bad, 3), -1);
    EXPECT_EQ(z.AddEvent(same, 2), -1);
    EXPECT_EQ(z.AddEvent(two, 1), -1);
    z.Reset();
    EXPECT_EQ(z.Total(2), 0u);
}

TEST(ZoneCounts, ThreeHitModeShowsTheBarMarkOnTheDiagonal)
{
    CZoneCounts z;
    const int32_t ch[3] = {0, 1, 2};
    ASSERT_TRUE(z.Prepare(3, ch, 0));
    const int32_t two[2] = {0, 1};
    z.AddEvent(two, 2);
    EXPECT_EQ(z.CellText(0, 1, 1), QStringLiteral("|||||||||"));
    EXPECT_EQ(z.CellText(0, 2, 2), QStringLiteral("|||||||||"));
    EXPECT_EQ(z.CellText(0, 3, 1), QStringLiteral("1"));
}

// ---- the scheme of a location map ------------------------------------------------------------------

CLocSchemeGeometry Scheme(int kind, int h, int v, int r1 = 0, int r2 = 0, int variant = 0, int code = 0)
{
    CLocSchemeGeometry g;
    g.nKind = kind;
    g.nH = h;
    g.nV = v;
    g.nR1 = r1;
    g.nR2 = r2;
    g.nVariant = variant;
    g.nVariantCode = code;
    g.nMargin = 150;
    g.Compute();
    return g;
}

TEST(LocSchemeGeometry, EachKindLaysOutItsScheme)
{
    // A head of 300 and 500: the plot spans -800 to 800 on both axes.
    const auto head = Scheme(4, 300, 500);
    EXPECT_EQ(head.nGraphType, 11);
    EXPECT_EQ(head.nOx, -800);
    EXPECT_EQ(head.nOy, -800);
    EXPECT_EQ(head.nOx + head.nH, 800);
    EXPECT_EQ(head.nOy + head.nV, 800);
    EXPECT_EQ(head.nMargin, 0);

    // A linear scheme with more bars than millimetres has one bar per millimetre.
    CLocSchemeGeometry lin;
    lin.nKind = 0;
    lin.nH = 40;
    lin.nBars = 100;
    lin.nVariant = 0;
    lin.nMargin = 150;
    lin.Compute();
    EXPECT_EQ(lin.nBars, 40u);
    EXPECT_TRUE(lin.bBars);
    EXPECT_EQ(lin.nGraphType, 4);
    EXPECT_EQ(lin.nMargin, 0);

    // The plane keeps its margin and turns grey on a reset; the tank wall loses the margin.
    const auto plane = Scheme(1, 2000, 1000);
    EXPECT_EQ(plane.nGraphType, 3);
    EXPECT_TRUE(plane.bGreyOnReset);
    EXPECT_EQ(plane.nMargin, 150);
    EXPECT_EQ(Scheme(9, 2000, 1000).nMargin, 0);

    // A standing cylinder of radius 1000 and length 3000 with heads of 200 and 300 (sensor
    // arrangement 1): the circumference unrolled around 0, the heads at both ends.
    const auto cyl = Scheme(2, 1000, 3000, 200, 300, 1, 1);
    EXPECT_EQ(cyl.nGraphType, 9);
    EXPECT_EQ(cyl.nGraphVariant, 65536 + 1);
    EXPECT_EQ(cyl.nOx, -3142);
    EXPECT_EQ(cyl.nH, 6284);
    EXPECT_EQ(cyl.nV, 3000 + 1000);
    EXPECT_EQ(cyl.nOy, -4000);
    // Lying (variant 0), arrangement 2: one head's length on the left.
    const auto lying = Scheme(2, 3000, 1000, 200, 300, 0, 2);
    EXPECT_EQ(lying.nH, 3500);
    EXPECT_EQ(lying.nOx, -200);
    EXPECT_EQ(lying.nOy, -3142);
    EXPECT_EQ(lying.nV, 6284);

    // A sphere of radius 1000: the whole circumference across, the meridian from pole to pole.
    const auto sphere = Scheme(3, 0, 1000, 6, 0, 0);
    EXPECT_EQ(sphere.nH, 6283);
    EXPECT_EQ(sphere.nOy, -1571);
    EXPECT_EQ(sphere.nV, 3142);
    EXPECT_EQ(sphere.nDivX, 6);
    EXPECT_EQ(Scheme(3, 0, 1000, 6, 0, 1).nDivX, 8);

    // The picture draws on its background colour, without grids or strips.
    const auto picture = Scheme(7, 450, 300);
    EXPECT_EQ(picture.nGraphType, 13);
    EXPECT_TRUE(picture.bPicture);

    // Kinds 5 and 6 change no geometry.
    for (int kind : {5, 6}) {
        const auto g = Scheme(kind, 123, 456);
        EXPECT_EQ(g.nGraphType, -1);
        EXPECT_EQ(g.nH, 123);
        EXPECT_EQ(g.nV, 456);
        EXPECT_EQ(g.nMargin, 150);
    }
}

TEST(EfSetupRules, BoundsStayOrderedAndPercentagesInRange)
{
    CEfSetupRules r;
    const int32_t clusters[3][5] = {{20, 40, 50, 200, 0}, {40, 60, 100, 300, 0}, {60, 0, 150, 500, 0}};
    std::memcpy(r.m_Clusters, clusters, sizeof clusters);
    using R = CEfSetupRules;
    // The middle cluster's lower energy bound moves the lower cluster's upper bound with it ...
    EXPECT_TRUE(r.Step(R::MID_E_FROM, -5));
    EXPECT_EQ(r.m_Clusters[1][0], 35);
    EXPECT_EQ(r.m_Clusters[0][1], 35);
    // ... and never crosses the lower cluster's lower bound or the middle cluster's upper bound.
    EXPECT_FALSE(r.Step(R::MID_E_FROM, -15));
    EXPECT_FALSE(r.Step(R::MID_E_FROM, 25));
    EXPECT_EQ(r.m_Clusters[1][0], 35);
    EXPECT_EQ(r.m_Clusters[0][1], 35);
    // The upper cluster's lower bound carries the middle one's upper bound; it stays above the
    // middle one's lower bound.
    EXPECT_TRUE(r.Step(R::UP_E_FROM, 10));
    EXPECT_EQ(r.m_Clusters[1][1], 70);
    EXPECT_FALSE(r.Step(R::UP_E_FROM, -35));
    EXPECT_EQ(r.m_Clusters[2][0], 70);
    // The lower energy bound stays above 0 and below its upper bound.
    EXPECT_FALSE(r.Step(R::LOW_E_FROM, -20));
    EXPECT_FALSE(r.Step(R::LOW_E_FROM, 15));
    // Frequencies: from above 0 and below to; to above from and below 1000000.
    EXPECT_FALSE(r.Step(R::LOW_F_FROM, 150));
    EXPECT_TRUE(r.Step(R::LOW_F_TO, -100));
    EXPECT_FALSE(r.Step(R::LOW_F_TO, -50));
    EXPECT_FALSE(r.Step(R::UP_F_TO, 999500));
    // Percentages are clamped, never refused.
    r.m_nWH = 32;
    r.m_nWHMax = 80;
    EXPECT_TRUE(r.Step(R::WH, 100));
    EXPECT_EQ(r.m_nWH, 79);
    EXPECT_FALSE(r.Step(R::WH_MAX, -100)); // already at [WH] + 1
    EXPECT_EQ(r.m_nWHMax, 80);
    r.m_nWC = 65;
    r.m_nWCMin = 20;
    EXPECT_TRUE(r.Step(R::WC_MIN, 100));
    EXPECT_EQ(r.m_nWCMin, 64);
    r.m_nSmoothing = 5;
    EXPECT_TRUE(r.Step(R::SMOOTHING, -10));
    EXPECT_EQ(r.m_nSmoothing, 3);
}

} // namespace
