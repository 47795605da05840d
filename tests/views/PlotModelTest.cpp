// The plain models under the plot area, headless: range steps, lines with their X growth and
// smoothing, point rows (scatter growth, duplicates, histogram bins, hiding and showing again),
// oscillogram buffers, the legend's texts and colours, the additional line's tidy range and visible
// part, its file reader, the picture overlay's loaders and the marker spans.
#include "PlaceableMetafile.h"

#include "views/GraphLines.h"
#include "views/GraphRows.h"
#include "views/ImpLine.h"
#include "views/ImportLineFile.h"
#include "views/MarkerSpans.h"
#include "views/OscBuffers.h"
#include "views/OscLegend.h"
#include "views/PictureOverlay.h"
#include "views/RangeSteps.h"

#include "common/TextField.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// ---- range steps ----------------------------------------------------------------------------------

TEST(RangeSteps, LowerBoundsStepDownThroughMinusTheTable)
{
    struct Case {
        double value;
        int32_t bound;
        uint32_t index;
    };
    // -30 needs -31 (-31.5 truncated): -25 lies above it, so one step more to -50.
    for (const Case& c : {Case{-30, -50, 2}, Case{-20, -25, 1}, Case{5, 0, 0}, Case{-2e9, -1000000000, 25}}) {
        int32_t bound = 0;
        uint32_t index = 0;
        CRangeSteps::GrowDown(bound, index, c.value);
        EXPECT_EQ(bound, c.bound) << c.value;
        EXPECT_EQ(index, c.index) << c.value;
    }
}

// ---- lines ----------------------------------------------------------------------------------------

TEST(GraphLines, XMaximumDoublesOrScrollsByHalfAWindow)
{
    struct Case {
        const char* name;
        int xMax, step, window, scroll;
        unsigned n;
        bool repeat;
        int expected;
    };
    const Case cases[] = {
        // 55 x 1.1 truncates to 60: 60 < 60 is false.
        {"FiftyFiveKeepsSixty", 60, 1, 60, 0, 55, false, 60},
        {"FiftySixDoubles", 60, 1, 60, 0, 56, false, 120},
        {"OnceOnlyWithoutRepeat", 60, 1, 60, 0, 500, false, 120},
        {"RepeatUntilTheyFit", 60, 1, 60, 0, 200, true, 240},
        {"StepCountsInTheQuotient", 120, 2, 60, 0, 56, false, 240},
        {"ScrollKeepsTwoPlacesFree", 60, 1, 60, 1, 58, false, 60},
        {"ScrollGrowsByHalfAWindow", 60, 1, 60, 1, 59, false, 90},
        {"ScrollRepeat", 60, 1, 60, 1, 100, true, 120},
        {"NoStepNoGrowth", 60, 0, 60, 0, 1000, true, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGraphLines::GrowX(c.xMax, c.step, c.window, c.scroll, c.n, c.repeat), c.expected) << c.name;
}

TEST(GraphLines, ValuesAreStoredPerLineAndOverflowingLinesAreSkipped)
{
    CGraphLines lines;
    EXPECT_FALSE(lines.Create(0, 10, 0, 0, nullptr, 0, 0));
    EXPECT_FALSE(lines.Create(2, 0, 0, 0, nullptr, 0, 0));
    ASSERT_TRUE(lines.Create(2, 4, 1, 0, nullptr, 0, 0));
    EXPECT_EQ(lines[0].bAlwaysShown, 1);
    // Two positions of two lines: line i at position k is values[i + 2k].
    const int two[] = {1, 10, 2, 20};
    EXPECT_EQ(lines.Store(2, two), 0u);
    EXPECT_EQ(lines[0].pValues[1], 2);
    EXPECT_EQ(lines[1].pValues[1], 20);
    const int three[] = {3, 30, 4, 40, 5, 50};
    EXPECT_EQ(lines.Store(3, three), 2u);
    EXPECT_EQ(lines[0].nCount, 2u); // no room for three more: dropped
    const int one[] = {3, 30};
    lines.Store(1, one);
    EXPECT_EQ(lines[1].nCount, 3u);
    // Extending keeps what is stored.
    ASSERT_TRUE(lines.Create(2, 4, 0, 1, nullptr, 0, 0));
    EXPECT_EQ(lines.Capacity(), 8u);
    EXPECT_EQ(lines[1].pValues[2], 30);
    EXPECT_EQ(lines[1].pDrawn.size(), 8u);

    // The series for the additional line: (i * step, value i - 1) from (0, 0).
    int minMax[2] = {-1, -1};
    std::vector<TAGLinePoint> out;
    lines.GetLineSeries(minMax, out, 1, 5);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].y, 0);
    EXPECT_EQ(out[2].x, 10);
    EXPECT_EQ(out[2].y, 20);
    EXPECT_EQ(minMax[0], 0);
    EXPECT_EQ(minMax[1], 20);
}

TEST(GraphLines, SmoothingStoresTheMovingMeanHalfAWindowBack)
{
    CGraphLines lines;
    const TAGLineColour colours[5] = {{{}, 0x0000FF}, {{}, 0x00FF00}, {{}, 0xFF0000}, {{}, 1}, {{}, 2}};
    ASSERT_TRUE(lines.Create(5, 10, 1, 0, colours, 5, 4));
    // Only the first three lines take their colour and the smoothing.
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].bOwnPen, i < 3 ? 1 : 0) << i;
        EXPECT_EQ(lines[i].nSmooth, i < 3 ? 4 : 0) << i;
        EXPECT_EQ(lines[i].pRaw.empty(), i >= 3) << i;
    }
    EXPECT_EQ(lines[2].crOwn, 0xFF0000u);
    for (int v : {10, 20, 30, 40, 50}) {
        const int values[5] = {v, v, v, v, v};
        lines.Store(1, values);
    }
    // The first four values are stored as they come; the fifth writes the mean of values 2 to 5
    // (35) at position 2 and leaves position 4 empty.
    EXPECT_EQ(lines[0].pValues[0], 10);
    EXPECT_EQ(lines[0].pValues[1], 20);
    EXPECT_EQ(lines[0].pValues[2], 35);
    EXPECT_EQ(lines[0].pValues[3], 40);
    EXPECT_EQ(lines[0].pValues[4], 0);
    EXPECT_EQ(lines[4].pValues[4], 50); // unsmoothed line
    // Half-way means round away from zero.
    const int32_t raw[] = {1, 2, 3, 4, -1, -2, -3, -4};
    EXPECT_EQ(CGraphLines::SmoothedValue(raw, 3, 4), 3);   // 2.5
    EXPECT_EQ(CGraphLines::SmoothedValue(raw, 7, 4), -3);  // -2.5
}

TEST(GraphLines, LineRangesStepPerLineAndCoverEveryValueOfABatch)
{
    CGraphLines lines;
    ASSERT_TRUE(lines.Create(2, 10, 0, 0, nullptr, 0, 0));
    const int first[] = {95, 3};
    EXPECT_TRUE(lines.GrowY(first));
    EXPECT_EQ(lines[0].nYMax, 100);
    EXPECT_EQ(lines[1].nYMax, 10);
    EXPECT_EQ(lines.m_nYMax, 100);
    lines[0].bShown = 0;
    EXPECT_EQ(lines.GetLinesYMax(), 10);
    lines[1].bShown = 0;
    EXPECT_EQ(lines.GetLinesYMax(), 10);
    // Stored without growth (deferred drawing): the end of the batch fits every line to its
    // values, also one an earlier value stepped.
    const int big[] = {400, 400};
    lines.Store(1, big);
    lines.FitStoredY();
    EXPECT_EQ(lines[0].nYMax, 500);
    EXPECT_EQ(lines[1].nYMax, 500);
    // Several positions in one call (line 0: 5, 150, 490; line 1: 1, 2, 3): each line covers the
    // largest of its values, not only the first.
    CGraphLines batch;
    ASSERT_TRUE(batch.Create(2, 10, 0, 0, nullptr, 0, 0));
    const int values[] = {5, 1, 150, 2, 490, 3};
    EXPECT_TRUE(batch.GrowY(values, 3));
    EXPECT_GE(batch[0].nYMax, 490 * 105 / 100);
    EXPECT_EQ(batch[1].nYMax, 10);
}

// ---- point rows -----------------------------------------------------------------------------------

TEST(GraphRows, ARowsRangeFollowsItsPointsStepByStep)
{
    // Every bound steps through the table by v * 1.05 truncated, up or down, and the peak is the
    // largest rounded x: checked point by point against the step rules applied to each bound alone,
    // over values around the peak (halves), below it, negative, huge and NaN.
    CGraphRows rows;
    ASSERT_TRUE(rows.CreateLinesDiff(1, 0, 0, 1, 1.0, 1.0));
    TAGGraphRow expect = rows[0];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[][2] = {{0.4, 3},   {2.5, -7},   {2.49, 12},  {-2.5, 0},  {7.0, 260},   {6.5, -1e4},
                                {6.49, 9},  {7.5, 1},    {1e6, 1e9},  {-3e5, 5e9}, {nan, 1},   {3.0, nan},   {1e12, -1e12},
                                {1e6, 2.0}, {999999.5, 4}};
    for (const auto& v : values) {
        rows.GrowRowRange(0, v[0], v[1]);
        CRangeSteps::Grow(expect.nYMax, expect.nStepYMax, v[1]);
        CRangeSteps::GrowDown(expect.nYMin, expect.nStepYMin, v[1]);
        CRangeSteps::Grow(expect.nXMax, expect.nStepXMax, v[0]);
        CRangeSteps::GrowDown(expect.nXMin, expect.nStepXMin, v[0]);
        expect.nPeak = std::max(expect.nPeak, RoundToInt(v[0]));
        const TAGGraphRow& r = rows[0];
        EXPECT_EQ(r.nYMax, expect.nYMax) << v[0] << ' ' << v[1];
        EXPECT_EQ(r.nYMin, expect.nYMin) << v[0] << ' ' << v[1];
        EXPECT_EQ(r.nXMax, expect.nXMax) << v[0] << ' ' << v[1];
        EXPECT_EQ(r.nXMin, expect.nXMin) << v[0] << ' ' << v[1];
        EXPECT_EQ(r.nStepYMax, expect.nStepYMax) << v[0] << ' ' << v[1];
        EXPECT_EQ(r.nStepYMin, expect.nStepYMin) << v[0] << ' ' << v[1];
        EXPECT_EQ(r.nStepXMax, expect.nStepXMax) << v[0] << ' ' << v[1];
        EXPECT_EQ(r.nStepXMin, expect.nStepXMin) << v[0] << ' ' << v[1];
        EXPECT_EQ(r.nPeak, expect.nPeak) << v[0] << ' ' << v[1];
    }
    EXPECT_EQ(rows[0].nPeak, std::numeric_limits<int>::max()); // 1e12, at the int range's end
    EXPECT_EQ(rows[0].nYMax, 1000000000);
}

TEST(GraphRows, PlainRowsGrowByHalfAndRefuseRecentDuplicatesWhileRunning)
{
    CGraphRows rows;
    ASSERT_TRUE(rows.CreateLinesDiff(1, 10, 0, 0, 1.0, 1.0));
    for (int i = 0; i < 11; ++i)
        ASSERT_EQ(rows.AddPoint(0, i, i, 0, nullptr, nullptr, nullptr, 0, false), CGraphRows::ADD_PLAIN);
    EXPECT_EQ(rows[0].nCapacity, 15u);
    for (int i = 11; i < 16; ++i)
        rows.AddPoint(0, i, i, 0, nullptr, nullptr, nullptr, 0, false);
    EXPECT_EQ(rows[0].nCapacity, 23u); // 22.5 rounded half away from zero
    EXPECT_EQ(rows[0].pPointValues.size(), 23u);

    CGraphRows many;
    ASSERT_TRUE(many.CreateLinesDiff(1, 0, 0, 0, 1.0, 1.0));
    for (int i = 0; i < 1001; ++i)
        many.AddPoint(0, i, 2 * i, 0, nullptr, nullptr, nullptr, 0, false);
    EXPECT_EQ(many.AddPoint(0, 500, 1000, 0, nullptr, nullptr, nullptr, 0, true), CGraphRows::ADD_REFUSED);
    // Older than the last 1000 points: accepted while running.
    EXPECT_EQ(many.AddPoint(0, 0, 0, 0, nullptr, nullptr, nullptr, 0, true), CGraphRows::ADD_PLAIN);
    EXPECT_EQ(many.AddPoint(0, 500, 1000, 0, nullptr, nullptr, nullptr, 0, false), CGraphRows::ADD_PLAIN);
    EXPECT_EQ(many[0].nCount, 1003u);
}

TEST(GraphRows, HitBlocksKeepEveryHitWithItsPackedNumbers)
{
    CGraphRows rows;
    ASSERT_TRUE(rows.CreateLinesDiff(2, 4, 0, 0, 1.0, 1.0));
    const int64_t values[] = {1234, 5678};
    const uint16_t first[] = {1, 0xFFFF};
    const uint16_t second[] = {2, 0x8000};
    rows.AddPoint(0, 1, 1, 2, values, first, second, 1, false);
    rows.AddPoint(1, 1, 1, 2, values, first, second, 0, false); // variant 0 keeps no hits
    rows.AddPoint(1, 2, 2, 0, values, first, second, 1, false); // no hits handed
    ASSERT_EQ(rows.m_arrPointHits.size(), 1u);
    const std::vector<int64_t>& block = rows.m_arrPointHits[0];
    ASSERT_EQ(block.size(), 5u);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[1], 1234);
    EXPECT_EQ(block[2], (2 << 16) | 1);
    EXPECT_EQ(block[3], 5678);
    EXPECT_EQ(block[4], int64_t(int32_t(0x8000FFFFu))); // sign-extended from 32 bits
    EXPECT_LT(block[4], 0);
    EXPECT_EQ(rows[0].pPointValues[0], 1234);
}

TEST(GraphRows, GrowableRowsCountTheirPointsAndScrollToTheNextHalfWindow)
{
    CGraphRows rows;
    ASSERT_TRUE(rows.CreateLinesDiff(2, 0, 0, 1, 1.0, 1.0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows.AddPoint(0, 10 * i, i, 0, nullptr, nullptr, nullptr, 0, true), CGraphRows::ADD_ARRAY);
    rows[1].bShown = 0;
    rows.AddPoint(1, 5, 5, 0, nullptr, nullptr, nullptr, 0, true); // hidden: stored, not counted
    EXPECT_EQ(rows.m_nPointsTotal, 3u);
    EXPECT_EQ(rows.m_nPointsNew, 3u);
    rows.GrowRowRange(0, 70, 1);
    EXPECT_EQ(rows[0].nPeak, 70);
    // The next multiple of half a window strictly above the peak, at least a window.
    EXPECT_EQ(rows.GetRowsScrollXMax(60), 90);
    rows.GrowRowRange(0, 90, 1);
    EXPECT_EQ(rows.GetRowsScrollXMax(60), 120);
    CGraphRows empty;
    EXPECT_EQ(empty.GetRowsScrollXMax(60), 60);

    // Hiding the points so far restarts the new count; showing all counts them as new again.
    rows.RedrawPoints(1, 6, 1.0, 1.0);
    EXPECT_EQ(rows[0].nMark, 3u);
    EXPECT_EQ(rows.m_nPointsNew, 0u);
    rows.AddPoint(0, 1, 1, 0, nullptr, nullptr, nullptr, 0, true);
    rows.CountPoints();
    EXPECT_EQ(rows.m_nPointsTotal, 4u);
    EXPECT_EQ(rows.m_nPointsNew, 1u);
    rows.RedrawPoints(0, 6, 1.0, 1.0);
    EXPECT_EQ(rows[0].nMark, 0u);
    EXPECT_EQ(rows.m_nPointsNew, rows.m_nPointsTotal);
}

TEST(GraphRows, RowsGivenRoomAtOnceStoreWhatGrowingRowsStore)
{
    // The same points into growable rows, one set given room first (more than the points for one
    // row, fewer for another, none for the hidden third): the same points, counts, bounds and totals.
    CGraphRows grown, reserved;
    ASSERT_TRUE(grown.CreateLinesDiff(3, 0, 0, 1, 1.0, 1.0));
    ASSERT_TRUE(reserved.CreateLinesDiff(3, 0, 0, 1, 1.0, 1.0));
    grown[2].bShown = reserved[2].bShown = 0;
    reserved.ReservePoints(0, 5000);
    reserved.ReservePoints(1, 10);
    EXPECT_GE(reserved[0].pPoints.capacity(), 5000u);
    reserved.ReservePoints(0, 3); // never less room than there is
    EXPECT_GE(reserved[0].pPoints.capacity(), 5000u);
    reserved.ReservePoints(3, 100); // no such row
    reserved.ReservePoints(1, SIZE_MAX); // no memory for it: the row grows as before
    for (int i = 0; i < 3000; ++i) {
        const unsigned row = unsigned(i % 3);
        const double x = i * 0.5, y = (i % 17) - 8.0 + (i == 2000 ? 1e6 : 0);
        for (CGraphRows* rows : {&grown, &reserved}) {
            rows->GrowRowRange(row, x, y);
            EXPECT_EQ(rows->AddPoint(row, x, y, 0, nullptr, nullptr, nullptr, 0, false), CGraphRows::ADD_ARRAY);
        }
    }
    for (unsigned row = 0; row < 3; ++row) {
        const TAGGraphRow &a = grown[row], &b = reserved[row];
        EXPECT_EQ(a.nCount, b.nCount) << row;
        ASSERT_EQ(a.pPoints.size(), b.pPoints.size()) << row;
        EXPECT_EQ(std::memcmp(a.pPoints.data(), b.pPoints.data(), a.pPoints.size() * sizeof(TAGDPOINT)), 0) << row;
        EXPECT_EQ(a.nCapacity, b.nCapacity) << row;
        EXPECT_EQ(std::make_tuple(a.nXMax, a.nXMin, a.nYMax, a.nYMin, a.nPeak),
                  std::make_tuple(b.nXMax, b.nXMin, b.nYMax, b.nYMin, b.nPeak))
            << row;
    }
    EXPECT_EQ(grown.m_nPointsTotal, reserved.m_nPointsTotal);
    EXPECT_EQ(grown.m_nPointsNew, reserved.m_nPointsNew);

    // A plain row keeps its own storage.
    CGraphRows plain;
    ASSERT_TRUE(plain.CreateLinesDiff(1, 10, 0, 0, 1.0, 1.0));
    plain.ReservePoints(0, 5000);
    EXPECT_EQ(plain[0].pPoints.size(), 10u);
    EXPECT_LT(plain[0].pPoints.capacity(), 5000u);
}

TEST(GraphRows, RowBoundsStartAtTenOverTheLabelFactorAndFollowBothSigns)
{
    CGraphRows rows;
    ASSERT_TRUE(rows.CreateLinesDiff(2, 4, 0, 0, 0.1, 4.0));
    EXPECT_EQ(rows[0].nXMax, 100);
    EXPECT_EQ(rows[0].nYMax, 3); // 2.5 rounded away from zero
    rows.GrowRowRange(0, -30, 120);
    EXPECT_EQ(rows[0].nXMin, -50);
    EXPECT_EQ(rows[0].nYMax, 150);
    EXPECT_EQ(rows[0].nYMin, 0);
    int mx[2], mn[2];
    rows.GetRowsMax(mx, 1.0, 1.0);
    rows.GetRowsMin(mn);
    EXPECT_EQ(mx[0], 100);
    EXPECT_EQ(mx[1], 150);
    EXPECT_EQ(mn[0], -50);
    // The one-walk form gives the same four bounds: both rows shown, one hidden, one always shown
    // while hidden, none shown.
    const auto sameRange = [&rows](const char* what) {
        SCOPED_TRACE(what);
        int mx1[2], mn1[2], mx2[2], mn2[2];
        rows.GetRowsMax(mx1, 0.5, 2.0);
        rows.GetRowsMin(mn1);
        rows.GetRowsRange(mx2, mn2, 0.5, 2.0);
        EXPECT_EQ(std::vector<int>({mx1[0], mx1[1], mn1[0], mn1[1]}), std::vector<int>({mx2[0], mx2[1], mn2[0], mn2[1]}));
    };
    rows.GrowRowRange(1, 400, -7);
    sameRange("both shown");
    rows[0].bShown = 0;
    sameRange("the first hidden");
    rows[0].bAlwaysShown = 1;
    sameRange("the first always shown");
    rows[0].bAlwaysShown = 0;
    rows[0].bShown = rows[1].bShown = 0;
    sameRange("none shown");
    rows.GetRowsMax(mx, 0.5, 2.0); // none shown: 10 divided by the time factors
    EXPECT_EQ(mx[0], 20);
    EXPECT_EQ(mx[1], 5);
}

struct HistCase {
    const char* name;
    int variant;
    std::vector<double> values;
    std::vector<TAGDPOINT> bins;
};

const HistCase kHist[] = {
    {"PlainInsertsBetween", 0, {3, 7, 7, 5}, {{3, 1}, {5, 1}, {7, 2}}},
    // A cumulative bin counts the values at or above it: 3 is raised, the new bin 5 takes bin 7
    // plus one.
    {"CumulativeInsertsBetween", 1, {3, 7, 7, 5}, {{3, 4}, {5, 3}, {7, 2}}},
    {"CumulativeAppendsAtTheEnd", 1, {3, 9}, {{3, 2}, {9, 1}}},
    {"NegativeValuesAreIgnored", 0, {-1, 2}, {{2, 1}}},
};

class HistBins : public ::testing::TestWithParam<HistCase>
{
};

TEST_P(HistBins, Count)
{
    const HistCase& c = GetParam();
    CGraphRows rows;
    ASSERT_TRUE(rows.CreateFullLines(1, 5, 0, 1.0, 1.0));
    for (double v : c.values)
        rows.AddHistValue(0, v, c.variant);
    ASSERT_EQ(rows[0].nCount, c.bins.size());
    for (size_t i = 0; i < c.bins.size(); ++i) {
        EXPECT_EQ(rows[0].pPoints[i].x, c.bins[i].x) << i;
        EXPECT_EQ(rows[0].pPoints[i].y, c.bins[i].y) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HistBins, ::testing::ValuesIn(kHist),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphRows, HidingAHistogramAndShowingItAgainGivesTheCountsBack)
{
    CGraphRows rows;
    ASSERT_TRUE(rows.CreateFullLines(1, 5, 0, 1.0, 1.0));
    EXPECT_FALSE(rows.CreateFullLines(1, 0, 0, 1.0, 1.0));
    ASSERT_TRUE(rows.CreateFullLines(1, 5, 0, 1.0, 1.0));
    for (double v : {10.0, 10.0, 10.0, 20.0, 40.0, 40.0})
        rows.AddHistValue(0, v, 0);
    EXPECT_EQ(rows[0].nPeak, 3);
    EXPECT_DOUBLE_EQ(rows[0].dPeakScale, 1000.0 / 3);
    EXPECT_EQ(rows[0].nXMax, 42); // 40 x 1.05, no step table for X
    rows.RedrawPoints(1, 7, 1.0, 1.0);
    for (uint32_t i = 0; i < rows[0].nCount; ++i)
        EXPECT_EQ(rows[0].pPoints[i].y, 0) << i;
    rows.AddHistValue(0, 20, 0);
    rows.RedrawPoints(0, 7, 1.0, 1.0);
    const double expected[] = {3, 2, 2};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(rows[0].pPoints[i].y, expected[i]) << i;
    EXPECT_EQ(rows[0].nPeak, 3);
}

TEST(GraphRows, SinglePointAndCountText)
{
    CGraphRows rows;
    ASSERT_TRUE(rows.CreateLinesDiff(1, 0, 0, 1, 1.0, 1.0));
    EXPECT_TRUE(rows.SetSinglePoint(0, 12, 34));
    EXPECT_TRUE(rows.SetSinglePoint(0, 56, 78));
    EXPECT_EQ(rows[0].nCount, 1u);
    EXPECT_EQ(rows[0].pPoints[0].x, 56);
    EXPECT_EQ(rows[0].nXMax, 1000);
    EXPECT_EQ(rows[0].nYMax, 150);
    EXPECT_FALSE(rows.SetSinglePoint(3, 1, 1));

    struct Case {
        uint32_t total, fresh;
        const char* text;
    };
    for (const Case& c : {Case{40, 12, "12(40)"}, Case{40, 0, "(40)"}, Case{40, 40, "40"}, Case{0, 0, ""}})
        EXPECT_EQ(CGraphRows::CountText(c.total, c.fresh).toStdString(), c.text) << c.total << " " << c.fresh;
}

// ---- oscillogram buffers ------------------------------------------------------------------------------

TEST(OscBuffers, ThresholdsClearingAndPeaks)
{
    COscBuffers b;
    EXPECT_FALSE(b.Create(0));
    ASSERT_TRUE(b.Create(2));
    EXPECT_EQ(b.Fill(0, 0, 1, 1, 50, 7, 0), 0);
    EXPECT_EQ(b.Fill(5, 4, 1, 1, 50, 7, 0), 0);
    ASSERT_EQ(b.Fill(0, 4, 3, 1, 50, 7, 0), 1);
    ASSERT_EQ(b.Fill(1, 4, 4, 1, 60, 7, 2), 1);
    EXPECT_EQ(b[0].nXPerSample, 1);
    EXPECT_EQ(b[1].nXPerSample, 2);
    auto wave = [&](unsigned i) {
        TAGOscSample* s = b.Samples(i);
        for (int k = 0; k < 4; ++k)
            s[k] = {k, 100 + k};
    };
    wave(0);
    // The same threshold changes nothing; another one clears the waveform unless thresholds are
    // automatic.
    EXPECT_FALSE(b.SetThreshold(0, 50, false));
    EXPECT_EQ(b.Samples(0)[2].y, 102);
    EXPECT_TRUE(b.SetThreshold(0, 70, true));
    EXPECT_EQ(b.Samples(0)[2].y, 102);
    EXPECT_TRUE(b.SetThreshold(0, 80, false));
    EXPECT_EQ(b.Samples(0)[2].y, 0);

    b[0].nMarkerX = 99;
    b.SetInfo(0, 300, 48, 12.5);
    b.SetInfo(1, 500, 52, 20.0);
    EXPECT_EQ(b[0].nMarkerX, 7); // back where the window set it
    EXPECT_EQ(b.MaxAmpADC(), 500);
    b[1].bShown = 0;
    EXPECT_EQ(b.MaxAmpADC(), 300);
    EXPECT_EQ(b.MaxAmp([](int peak, int) { return peak / 100; }), 10); // at least 10
    b[0].bShown = 0;
    EXPECT_EQ(b.MaxAmpADC(), 10);

    wave(1);
    b.ClearAll(1);
    EXPECT_EQ(b[1].nThreshold, 60);
    EXPECT_EQ(b[1].nPeak, 0);
    EXPECT_EQ(b.Samples(1)[3].y, 0);
    b.ClearAll(0);
    EXPECT_EQ(b[1].nThreshold, 0);
    // Filling again replaces the samples.
    ASSERT_EQ(b.Fill(1, 2, 4, 1, 60, 7, 2), 1);
    EXPECT_EQ(b[1].pSamples.size(), 2u);
    EXPECT_EQ(b.Samples(9), nullptr);
}

// ---- legend ---------------------------------------------------------------------------------------

TEST(OscLegend, ContrastColourTakesTheOppositeOfEachComponent)
{
    struct Case {
        uint32_t channel, text;
    };
    // COLORREF is 0x00BBGGRR: pure yellow gets blue text.
    for (const Case& c : {Case{0x0000FFFF, 0x00FF0000}, Case{0x00000000, 0x00FFFFFF}, Case{0x007F807F, 0x00FF00FF},
                          Case{0x00FFFFFF, 0x00000000}})
        EXPECT_EQ(COscLegend::ContrastColour(c.channel), c.text) << std::hex << c.channel;
}

TEST(OscLegend, EntryTextsByMode)
{
    COscLegend legend;
    legend.AddEntry(3, 1);
    legend.AddEntry(4, 1);
    EXPECT_EQ(legend.Count(), 2u);
    // Both values 0: only the name, left-aligned in four characters.
    EXPECT_EQ(legend.EntryText(0, QStringLiteral("1")).toStdString(), "1   ");
    legend.SetValues(0, 48, 12.34, 0);
    EXPECT_EQ(legend.EntryText(0, QStringLiteral("1")).toStdString(), " 1     48 дБ:12.3 мкВ");
    legend.SetMode(12);
    legend.SetValues(1, 150, 0, 0);
    EXPECT_EQ(legend.EntryText(1, QStringLiteral("2")).toStdString(), " 2     150 кГц");
    legend.SetValues(1, 150, 42, 0.5);
    EXPECT_EQ(legend.EntryText(1, QStringLiteral("2")).toStdString(), " 2     150 кГц 42% (0.500)");
    // Indices out of range change nothing.
    legend.SetValues(7, 1, 1, 1);
    legend.SetShown(7, 0);
    legend.Clear();
    EXPECT_EQ(legend.Count(), 0u);
    EXPECT_TRUE(legend.m_arrChannels.empty());
}

// A window without channels (an oscillogram window of a configuration with none) paints an empty
// legend, or one whose entries are all hidden: nothing is drawn, and nothing is read of entries that
// do not exist.
TEST(OscLegend, NoShownEntryDrawsNothing)
{
    COscLegend::SEnv env;
    env.name = [](int channel) { return QString::number(channel + 1); };
    env.colour = [](int) -> uint32_t { return 0x0000C0; };
    for (int entries : {0, 2}) {
        COscLegend legend;
        for (int i = 0; i < entries; ++i)
            legend.AddEntry(i, 0);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        legend.Draw(painter, image.rect(), 0, env, {});
        legend.Draw(painter, image.rect(), 1, env, {});
        painter.end();
        EXPECT_EQ(image.pixel(190, 6), QColor(Qt::white).rgb()) << entries;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y), QColor(Qt::white).rgb()) << entries << " at " << x << "," << y;
    }
}

// Every box is as wide as the sample text made with the name of channel number 0, not with the name
// of the first entry's channel.
TEST(OscLegend, BoxWidthComesFromChannelZero)
{
    COscLegend::SEnv env;
    env.name = [](int channel) { return channel == 0 ? QStringLiteral("1") : QStringLiteral("Длинное имя канала 6"); };
    env.colour = [](int) -> uint32_t { return 0x0000C0; };
    auto boxWidth = [&](int channel) {
        COscLegend legend;
        legend.AddEntry(channel, 1);
        QImage image(600, 100, QImage::Format_RGB32);
        QPainter painter(&image);
        legend.Draw(painter, image.rect(), 0, env, {});
        return legend.m_rcBox.width();
    };
    const int w0 = boxWidth(0);
    EXPECT_GT(w0, 0);
    EXPECT_EQ(boxWidth(5), w0);
}

// ---- additional line ------------------------------------------------------------------------------

TEST(ImpLine, NiceRangesOfTheSecondAxis)
{
    struct Case {
        int32_t min, max;
        double decimals;
        int32_t low, high;
    };
    const Case cases[] = {
        {0, 87, 0, 0, 100},
        {0, 100, 0, 0, 120}, // 100 is below 102: only the multiples of 120 qualify
        {-37, 250, 0, -40, 300},
        {0, 5, 0, 0, 6}, // the candidate 5 equals the maximum: raised by 1
        {0, 0, 0, 0, 10},
        {-5, 0, 0, -6, 0},
        {0, 87, 1, 0, 100}, // with one decimal 87 first rounds up to 90
    };
    for (const Case& c : cases) {
        int32_t low = 1, high = 1;
        CImpLine::NiceRange(c.min, c.max, c.decimals, &low, &high);
        EXPECT_EQ(low, c.low) << c.min << ".." << c.max;
        EXPECT_EQ(high, c.high) << c.min << ".." << c.max;
    }
}

TEST(ImpLine, TheVisiblePartStartsAndEndsAtTheViewWithInterpolatedValues)
{
    CImpLine line;
    ASSERT_FALSE(line.Create(0));
    ASSERT_TRUE(line.Create(4));
    const TAGImpPoint pts[] = {{10, 100}, {20, 200}, {30, 100}, {40, 0}};
    line.SetPoints(pts, 4);
    auto part = [&](int32_t xs, int32_t xe) {
        std::vector<std::pair<int, int>> out;
        for (const TAGImpPoint& p : line.VisiblePart(xs, xe))
            out.emplace_back(p.x, p.y);
        return out;
    };
    using V = std::vector<std::pair<int, int>>;
    // The data begin inside the view: the line starts at the left edge at value 0.
    EXPECT_EQ(part(0, 100), (V{{0, 0}, {10, 100}, {20, 200}, {30, 100}, {40, 0}}));
    EXPECT_EQ(part(5, 100), (V{{5, 0}, {10, 100}, {20, 200}, {30, 100}, {40, 0}}));
    // Both ends interpolated (integer arithmetic, truncating).
    EXPECT_EQ(part(15, 33), (V{{15, 150}, {20, 200}, {30, 100}, {33, 70}}));
    EXPECT_EQ(part(13, 17), (V{{13, 130}, {17, 170}}));
    // Every point before the view: nothing to draw.
    EXPECT_TRUE(part(50, 60).empty());
    EXPECT_EQ(CImpLine::Interpolate({0, 0}, {3, 10}, 1), 3);
    EXPECT_EQ(CImpLine::Interpolate({0, 0}, {3, -10}, 1), -3);
    line.SetPoints(pts, 1);
    EXPECT_TRUE(part(0, 100).empty());
}

class ImportLineFiles : public ::testing::Test
{
protected:
    // A file of the given name holding text in UTF-16 (with its byte-order mark) or Windows-1251.
    QString Write(const QString& name, const QString& text, bool utf16)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        if (utf16) {
            f.write("\xFF\xFE", 2);
            f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        } else {
            QByteArray ansi(text.size() * 2 + 2, '\0');
            CopyWideToAnsi(text, ansi.data(), int(ansi.size()));
            f.write(ansi.constData(), qstrlen(ansi.constData()));
        }
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ImportLineFiles, CsvAndTextFormsInAnsiAndUtf16ReadAlike)
{
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"load.csv", "!Давление\n12;3.5\n0;0\nВремя;Значение\n20;4\n"},
        {"load.CSV", "!Давление\r\n12;3.5\r\n20;4\r\n"},
        {"load.txt", "!Давление\n12 3.5\n20\t4\n"},
        {"load.nag", "!Давление\n12,3.5\n\n20 4\n"},
    };
    for (bool utf16 : {false, true})
        for (const Case& c : cases) {
            const QString path = Write(QString::fromLatin1(c.name), QString::fromUtf8(c.text), utf16);
            CImportLineFile::SResult r;
            ASSERT_TRUE(CImportLineFile::Read(path, &r)) << c.name;
            EXPECT_EQ(r.name.toStdString(), "Давление") << c.name;
            ASSERT_EQ(r.points.size(), 2u) << c.name << utf16;
            // A carriage return ending the value is counted as a decimal, as the stored scale says.
            const double s = std::pow(10.0, r.dDecimals);
            EXPECT_EQ(r.points[0].x, 12) << c.name;
            EXPECT_DOUBLE_EQ(r.points[0].y / s, 3.5) << c.name << utf16;
            EXPECT_EQ(r.points[1].x, 20) << c.name;
            EXPECT_DOUBLE_EQ(r.points[1].y / s, 4.0) << c.name << utf16;
        }
}

TEST_F(ImportLineFiles, ValuesScaleToTheMostDecimalsAndDamagedLinesAreSkipped)
{
    const QString path =
        Write(QStringLiteral("a.txt"), QStringLiteral("30 1.5\n10 2.25\nмусор\n0 0\n0 5\n20 0.29\n\n"), false);
    CImportLineFile::SResult r;
    ASSERT_TRUE(CImportLineFile::Read(path, &r));
    EXPECT_EQ(r.dDecimals, 2);
    EXPECT_EQ(r.nSkipped, 3u); // the word, "0 0" and the blank line
    ASSERT_EQ(r.points.size(), 4u);
    // Sorted by time: (0, 5), (10, 2.25), (20, 0.29), (30, 1.5).
    const TAGImpPoint expected[] = {{0, 500}, {10, 225}, {20, 29}, {30, 150}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.points[i].x, expected[i].x) << i;
        EXPECT_EQ(r.points[i].y, expected[i].y) << i;
    }
    // All values positive: the minimum reported is 0.
    EXPECT_EQ(r.nMin, 0);
    EXPECT_EQ(r.nMax, 500);
    EXPECT_EQ(CImportLineFile::Summary(r).toStdString(),
              "Название: \n4 строк данных считано из файла.\nМинимальное значение = 0.00,\n"
              "максимальное значение = 5.00.");
    EXPECT_FALSE(CImportLineFile::Read(dir.filePath(QStringLiteral("missing.csv")), &r));

    struct Dec {
        const char* text;
        int n;
    };
    for (const Dec& d : {Dec{"3.5", 1}, Dec{".25", 2}, Dec{"12", 0}, Dec{"1.50\r", 3}})
        EXPECT_EQ(CImportLineFile::CountDecimals(QString::fromLatin1(d.text)), d.n) << d.text;
    std::vector<TAGImpPoint> pts{{5, -3}, {1, 7}, {5, 2}};
    int32_t lo = 1, hi = 1;
    CImportLineFile::SortPoints(pts, &lo, &hi);
    EXPECT_EQ(pts[1].y, -3); // equal times keep their order
    EXPECT_EQ(pts[2].y, 2);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 7);
}

// ---- picture overlay -------------------------------------------------------------------------------

class PictureFiles : public ::testing::Test
{
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(PictureFiles, APlaceableMetafileIsCheckedBeforeItsHeadIsSkipped)
{
    const QByteArray good = PlaceableMetafile();
    double aspect = 0;
    const QByteArray svg = CPictureOverlay::LoadPlaceableMetafile(Write(QStringLiteral("a.wmf"), good), &aspect);
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_DOUBLE_EQ(aspect, 0.5);
    // The picture it gives is red over its middle.
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        renderer.render(&p, QRectF(0, 0, 100, 50));
    }
    EXPECT_EQ(image.pixelColor(50, 25), QColor(Qt::red));

    // Shorter than its head, without the key, or a plain metafile without the head: no picture.
    EXPECT_TRUE(CPictureOverlay::LoadPlaceableMetafile(Write(QStringLiteral("b.wmf"), good.left(21))).isEmpty());
    EXPECT_TRUE(CPictureOverlay::LoadPlaceableMetafile(Write(QStringLiteral("c.wmf"), good.left(30))).isEmpty());
    QByteArray noKey = good;
    noKey[0] = 0;
    EXPECT_TRUE(CPictureOverlay::LoadPlaceableMetafile(Write(QStringLiteral("d.wmf"), noKey)).isEmpty());
    EXPECT_TRUE(CPictureOverlay::LoadPlaceableMetafile(Write(QStringLiteral("e.wmf"), good.mid(22))).isEmpty());
    EXPECT_EQ(CPictureOverlay::DetectKind(dir.filePath(QStringLiteral("e.wmf"))), -1);
    EXPECT_EQ(CPictureOverlay::DetectKind(dir.filePath(QStringLiteral("a.wmf"))), PICTURE_WMF);
    EXPECT_TRUE(CPictureOverlay::LoadEnhancedMetafile(dir.filePath(QStringLiteral("a.wmf"))).isEmpty());
}

TEST_F(PictureFiles, AMovedPictureIsFoundAgainAndTheRecordTakesItsNewPath)
{
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(dir.isValid());
    QTemporaryDir other;
    const QString moved = other.filePath(QStringLiteral("scheme.png"));
    ASSERT_TRUE(image.save(moved));
    EXPECT_EQ(CPictureOverlay::DetectKind(moved), PICTURE_RASTER);

    TAGPictureData rec{};
    rec.bShow = 1;
    rec.nKind = PICTURE_RASTER;
    CopyWideToAnsi(dir.filePath(QStringLiteral("gone/scheme.png")), rec.szPath, int(sizeof(rec.szPath)));
    CPictureOverlay overlay;
    ASSERT_TRUE(overlay.Load(rec, {dir.path(), QString(), other.path()}));
    EXPECT_TRUE(overlay.IsRaster());
    EXPECT_DOUBLE_EQ(overlay.Aspect(), 0.25);
    EXPECT_EQ(CopyAnsiToWide(rec.szPath, int(sizeof(rec.szPath))), moved);

    // Not shown: nothing loaded. Not found anywhere: nothing loaded and the path is kept.
    rec.bShow = 0;
    EXPECT_FALSE(overlay.Load(rec, {other.path()}));
    EXPECT_FALSE(overlay.IsLoaded());
    rec.bShow = 1;
    CopyWideToAnsi(dir.filePath(QStringLiteral("nowhere.png")), rec.szPath, int(sizeof(rec.szPath)));
    EXPECT_FALSE(overlay.Load(rec, {other.path()}));
    EXPECT_EQ(CopyAnsiToWide(rec.szPath, int(sizeof(rec.szPath))), dir.filePath(QStringLiteral("nowhere.png")));
}

// ---- marker spans -----------------------------------------------------------------------------------

TEST(MarkerSpans, RunsCoverExactlyThePixelsOfTheMarkers)
{
    struct Case {
        int w, h, markers, mw, mh;
    };
    // Markers partly outside the grid are clipped; widths around the 64-bit word edges.
    for (const Case& c : {Case{130, 40, 60, 3, 3}, Case{64, 64, 500, 4, 2}, Case{200, 30, 2000, 1, 1},
                          Case{129, 17, 5, 70, 5}}) {
        QRandomGenerator rng(uint32_t(c.w * 1000 + c.markers));
        std::vector<int32_t> xy;
        for (int i = 0; i < c.markers; ++i) {
            xy.push_back(int32_t(rng.bounded(-5, c.w + 5)));
            xy.push_back(int32_t(rng.bounded(-5, c.h + 5)));
        }
        QImage direct(c.w, c.h, QImage::Format_RGB32), runs(c.w, c.h, QImage::Format_RGB32);
        direct.fill(Qt::black);
        runs.fill(Qt::black);
        {
            QPainter p(&direct);
            for (size_t i = 0; i < xy.size(); i += 2)
                p.fillRect(QRect(xy[i] - c.mw / 2, xy[i + 1] - c.mh / 2, c.mw, c.mh), Qt::white);
        }
        CMarkerSpans spans;
        spans.Begin(c.w, c.h);
        spans.AddMarkers(xy.data(), xy.size() / 2, c.mw, c.mh);
        QVector<QRect> out;
        spans.Runs(out);
        {
            QPainter p(&runs);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRects(out);
        }
        EXPECT_EQ(direct, runs) << c.w << "x" << c.h;
        // Reused for another call, the grid starts empty.
        spans.Begin(c.w, c.h);
        EXPECT_TRUE(spans.IsEmpty());
        spans.Runs(out);
        EXPECT_TRUE(out.isEmpty());
    }
}

} // namespace
