// The hits no interval record has counted yet: which hits a channel keeps, what a report takes from
// it, and how its sums complete an interval row.
#include "kernel/IntervalTail.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr int64_t kStart = 1000 * 1000000ll; // the measurement's start, us
constexpr int64_t kInterval = 1000000;      // 1 s

// A hit as the kernel builds it (no extension word: 1 us quanta, 16-bit fields).
TAG_EV_DATA_OUT Hit(uint16_t amp, uint16_t duration = 100, uint16_t rise = 10, uint16_t counts = 5)
{
    TAG_EV_DATA_OUT h{};
    h.wAmp = amp;
    h.wDuration = duration;
    h.wRiseTime = rise;
    h.wCounts = counts;
    h.wEnergy[0] = 50; // energy 2 x 50 without the duration/counts weighting
    return h;
}

// One step on channel 0: a hit at a time after the start, or a report of an interval end.
struct SStep {
    enum Kind { HitAt, ReportAt, ForgetAll, ContinueAll } kind;
    int64_t us; // after the start
    uint16_t amp;
};

struct SCase {
    const char* name;
    std::vector<SStep> steps;
    uint32_t hits; // kept at the end
    uint32_t ampSum;
};

const SCase kCases[] = {
    {"HitsOfTheOpenIntervalAreKept", {{SStep::HitAt, 100, 10}, {SStep::HitAt, 900000, 20}}, 2, 30},
    {"AReportTakesTheHitsBeforeItsEnd",
     {{SStep::HitAt, 100, 10}, {SStep::ReportAt, 1000000, 0}, {SStep::HitAt, 1000001, 20}},
     1,
     20},
    // A hit whose record comes after the report of the interval it crossed the threshold in.
    {"AHitOfAReportedIntervalIsNotCountedAgain",
     {{SStep::ReportAt, 1000000, 0}, {SStep::HitAt, 999999, 10}, {SStep::HitAt, 1200000, 20}},
     1,
     20},
    // A hit of the next interval that arrives before the report of its own: kept over the report.
    {"AHitBeyondTheOpenIntervalOutlivesItsReport",
     {{SStep::HitAt, 500000, 10}, {SStep::HitAt, 1100000, 20}, {SStep::ReportAt, 1000000, 0}},
     1,
     20},
    {"ALateOrRepeatedReportChangesNothing",
     {{SStep::ReportAt, 1000000, 0}, {SStep::HitAt, 1500000, 10}, {SStep::ReportAt, 1000000, 0},
      {SStep::ReportAt, 400000, 0}},
     1,
     10},
    {"ASwitchedChannelForgetsItsHits",
     {{SStep::HitAt, 100, 10}, {SStep::HitAt, 1500000, 20}, {SStep::ForgetAll, 0, 0}, {SStep::HitAt, 200, 40}},
     1,
     40},
    {"HitsBeforeTheStartAreNotKept", {{SStep::HitAt, -1, 10}}, 0, 0},
    // Paused from 1.3 s to 2.6 s: the first report after the continue, at 3 s, counts the hits since
    // the report at 1 s, those measured beyond 2 s among them; a hit after 3 s outlives it.
    {"AReportAfterAPauseTakesEveryHitSinceTheReportBeforeIt",
     {{SStep::ReportAt, 1000000, 0},
      {SStep::HitAt, 1100000, 10},
      {SStep::HitAt, 2100000, 20},
      {SStep::ContinueAll, 0, 0},
      {SStep::HitAt, 2700000, 40},
      {SStep::HitAt, 3100000, 80},
      {SStep::ReportAt, 3000000, 0}},
     1,
     80},
    // Paused from 1.3 s to 7.5 s: the report at 8 s takes all but the hit after 8 s.
    {"AReportAfterALongPauseTakesEveryHitSinceTheReportBeforeIt",
     {{SStep::ReportAt, 1000000, 0},
      {SStep::HitAt, 1100000, 10},
      {SStep::ContinueAll, 0, 0},
      {SStep::HitAt, 7600000, 20},
      {SStep::HitAt, 8100000, 40},
      {SStep::ReportAt, 8000000, 0}},
     1,
     40},
    // Before the first report after the continue every hit is kept.
    {"AfterAContinueEveryHitIsKeptUntilAReport",
     {{SStep::ReportAt, 1000000, 0},
      {SStep::HitAt, 1100000, 10},
      {SStep::HitAt, 2100000, 20},
      {SStep::ContinueAll, 0, 0},
      {SStep::HitAt, 5600000, 40}},
     3,
     70},
};

class IntervalTailSteps : public ::testing::TestWithParam<SCase>
{
};

TEST_P(IntervalTailSteps, KeepWhatNoReportCounted)
{
    CIntervalTail tail;
    tail.Start({false, false}, kStart, kInterval);
    for (const SStep& s : GetParam().steps) {
        if (s.kind == SStep::HitAt)
            tail.AddHit(0, kStart + s.us, Hit(s.amp));
        else if (s.kind == SStep::ReportAt)
            tail.Reported(0, kStart + s.us);
        else if (s.kind == SStep::ContinueAll)
            tail.Continued();
        else
            tail.Forget(0);
    }
    const CIntervalTail::SSums sums = tail.Of(0);
    EXPECT_EQ(sums.nHits, GetParam().hits);
    EXPECT_EQ(sums.nAmp, GetParam().ampSum);
    // The other channel saw none of it.
    EXPECT_EQ(tail.Of(1).nHits, 0u);
}

INSTANTIATE_TEST_SUITE_P(IntervalTail, IntervalTailSteps, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IntervalTail, SumsEveryValueOfAHitInItsChannelsConversion)
{
    CIntervalTail tail;
    // Channel 1 weights the raw energy by duration / counts / 2 (100 / 5 / 2 = 10).
    tail.Start({false, true}, kStart, kInterval);
    tail.AddHit(0, kStart + 10, Hit(100, 200, 20, 4));
    tail.AddHit(0, kStart + 20, Hit(300, 101, 31, 6));
    tail.AddHit(1, kStart + 30, Hit(50, 100, 10, 5));
    const CIntervalTail::SSums a = tail.Of(0);
    EXPECT_EQ(a.nHits, 2u);
    EXPECT_EQ(a.nAmp, 400u);
    EXPECT_EQ(a.nDuration, 301u);
    EXPECT_EQ(a.nRise, 51u);
    EXPECT_EQ(a.nCounts, 10u);
    EXPECT_EQ(a.nMaxAmp, 300u);
    EXPECT_DOUBLE_EQ(a.dEnergy, 200.0);
    EXPECT_DOUBLE_EQ(tail.Of(1).dEnergy, 500.0);
}

TEST(IntervalTail, ChannelsBeyondTheCountAndAClearedTailKeepNothing)
{
    CIntervalTail tail;
    tail.AddHit(0, kStart, Hit(10)); // not started
    EXPECT_EQ(tail.Of(0).nHits, 0u);
    tail.Start({false}, kStart, kInterval);
    tail.AddHit(1, kStart + 10, Hit(10));
    tail.Reported(1, kStart + kInterval);
    tail.Forget(1);
    EXPECT_EQ(tail.Of(1).nHits, 0u);
    tail.AddHit(0, kStart + 10, Hit(10));
    EXPECT_EQ(tail.Of(0).nHits, 1u);
    tail.Clear();
    EXPECT_EQ(tail.Channels(), 0u);
    EXPECT_EQ(tail.Of(0).nHits, 0u);
}

TEST(IntervalTail, JoinWeighsTheRowsAveragesByItsHitsAndAddsTheSums)
{
    CIntervalTail::SInterval row;
    row.dEvents = 2;
    row.dAmp = 150;
    row.dEnergy = 40;
    row.dDuration = 500;
    row.dRise = 30;
    row.dCounts = 7;
    row.dMaxAmp = 180;
    row.dEnergySum = 80;
    row.nCountsSum = 14;
    row.nFreq = 1000;
    row.nRunLength = 3;
    CIntervalTail::SSums tail;
    tail.nHits = 2;
    tail.nAmp = 1000;
    tail.nDuration = 1000;
    tail.nRise = 40;
    tail.nCounts = 10;
    tail.nMaxAmp = 600;
    tail.dEnergy = 120;

    const CIntervalTail::SInterval j = CIntervalTail::Join(row, tail, true, 9);
    EXPECT_EQ(j.dEvents, 4.0);
    EXPECT_DOUBLE_EQ(j.dAmp, (300.0 + 1000.0) / 4);
    EXPECT_DOUBLE_EQ(j.dDuration, (1000.0 + 1000.0) / 4);
    EXPECT_DOUBLE_EQ(j.dRise, (60.0 + 40.0) / 4);
    EXPECT_DOUBLE_EQ(j.dCounts, (14.0 + 10.0) / 4);
    EXPECT_DOUBLE_EQ(j.dEnergySum, 200.0);
    EXPECT_DOUBLE_EQ(j.dEnergy, 50.0);
    EXPECT_EQ(j.nCountsSum, 24u);
    EXPECT_EQ(j.nFreq, 500); // 1000000 / 2000 us
    EXPECT_EQ(j.dMaxAmp, 600.0);
    EXPECT_EQ(j.nRunLength, 3u); // the row had hits: its run already counts the interval

    // Without a maximum window the maximum stays; without tail hits the row stays.
    EXPECT_EQ(CIntervalTail::Join(row, tail, false, 9).dMaxAmp, 180.0);
    const CIntervalTail::SInterval same = CIntervalTail::Join(row, CIntervalTail::SSums{}, true, 9);
    EXPECT_EQ(same.dEvents, 2.0);
    EXPECT_EQ(same.dAmp, 150.0);
    EXPECT_EQ(same.nRunLength, 3u);
}

TEST(IntervalTail, JoinOfARowWithoutHitsTakesTheTailsMeansAndContinuesTheRun)
{
    // A row without hits: what the interval step leaves for it.
    CIntervalTail::SInterval row;
    row.dMaxAmp = 0;
    CIntervalTail::SSums tail;
    tail.nHits = 4;
    tail.nAmp = 400;
    tail.nDuration = 800;
    tail.nRise = 80;
    tail.nCounts = 20;
    tail.dEnergy = 40;
    const CIntervalTail::SInterval j = CIntervalTail::Join(row, tail, false, 5);
    EXPECT_EQ(j.dEvents, 4.0);
    EXPECT_EQ(j.dAmp, 100.0);
    EXPECT_EQ(j.dDuration, 200.0);
    EXPECT_EQ(j.dRise, 20.0);
    EXPECT_EQ(j.dCounts, 5.0);
    EXPECT_EQ(j.dEnergy, 10.0);
    EXPECT_EQ(j.nCountsSum, 20u);
    EXPECT_EQ(j.nFreq, 1250);
    EXPECT_EQ(j.nRunLength, 6u);
}

} // namespace
