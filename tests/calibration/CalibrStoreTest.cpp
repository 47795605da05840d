// The calibration window's storages: pulse-pack accumulation, recomputation, quality scores, the
// summary, the display state and the noise results, fed hand-made packs.
#include "CalibrFixture.h"

#include <cmath>

namespace
{

using CalibrStoreTest = CalibrFixture;

// A channel's number and its place in the run differ: channels 1, 3 and 4 of six get the indices
// 0, 1 and 2. ChannelOf turns an index into a number, and IndexOf goes back, giving NO_INDEX both
// for a channel left out (0) and for a number past the last channel (6).
TEST_F(CalibrStoreTest, PreparationBuildsTheChannelTablesAndWeights)
{
    Prepare(6, {1, 3, 4});
    EXPECT_EQ(store.ChannelCount(), 6u);
    EXPECT_EQ(store.CalibrCount(), 3u);
    EXPECT_EQ(store.ChannelOf(1), 3u);
    EXPECT_EQ(store.IndexOf(4), 2u);
    EXPECT_EQ(store.IndexOf(0), CCalibrStore::NO_INDEX);
    EXPECT_EQ(store.IndexOf(6), CCalibrStore::NO_INDEX);
    EXPECT_EQ(store.Participation(3), CCalibrStore::PART_IN);
    EXPECT_EQ(store.Participation(0), CCalibrStore::PART_OUT);
    EXPECT_EQ(store.RawPacks(), 7u);
    EXPECT_FLOAT_EQ(store.Weight(1), 1000.0f / 4150.0f);
    float* const* results = store.GetResultArrays();
    ASSERT_NE(results[0], nullptr);
    ASSERT_NE(results[8], nullptr);
    // Arrays 0 to 6 belong to the parameters, 7 holds the totals and 8 the parameter means. The
    // read at 5 needs an array as long as the six channels, not just the run of three.
    EXPECT_EQ(results[7][5], 0.0f);
}

TEST_F(CalibrStoreTest, SettingsWithoutTheirNormWeighTheParametersByTheWeights)
{
    // The defaults of a new calibration written to a file never passed the settings dialog that
    // sets the norm: the weights still share the total quality (1000 of 4150 for parameter 1).
    for (const float norm : {0.0f, -1.0f, NAN}) {
        // NaN needs its own case because every ordered comparison with it is false: a check
        // written as norm <= 0 would let it through.
        params.Q.Norm = norm;
        Prepare(6, {1, 3, 4});
        EXPECT_FLOAT_EQ(store.Weight(1), 1000.0f / 4150.0f) << norm;
    }
}

TEST_F(CalibrStoreTest, StoragesTooLargeAreRefusedWithTheirSize)
{
    // 1024 x 1024 pairs with 200 packs come to about 210 million raw cells for a single parameter.
    params.EmitCount = 200;
    std::vector<uint32_t> map(1024);
    std::iota(map.begin(), map.end(), 0u);
    EXPECT_FALSE(store.PrepareStorages(1024, map.data(), params, {}));
    ASSERT_EQ(env.memFailures.size(), 1u);
    EXPECT_EQ(env.memFailures[0].first, QStringLiteral("CCalibrWnd::PrepareStorages"));
    EXPECT_GT(env.memFailures[0].second, uint64_t(2) << 30);
    // A refused preparation leaves an empty store that can still be called: the run has no
    // channels, and AddPack returns false instead of writing to storage it does not have.
    EXPECT_EQ(store.CalibrCount(), 0u);
    TAG_EV_DATA_OUT hits[2] = {Hit(0, 1, 0), Hit(1, 1, 10)};
    EXPECT_FALSE(store.AddPack(hits, 2));
}

// The first hit of a pack is its emitter. A pack is refused before anything is stored when it has
// no receiver, when it names a channel past the last one, or when its emitter is not in the run.
TEST_F(CalibrStoreTest, RefusedPacksChangeNothing)
{
    Prepare(4, {0, 1, 2});
    TAG_EV_DATA_OUT one[1] = {Hit(0, 100, 0)};
    EXPECT_FALSE(store.AddPack(one, 1));
    // The bad channel is in the second hit, so the hits have to be checked before the times are
    // rewritten in place; an accepted pack would have its second 100 turned into 0.
    TAG_EV_DATA_OUT outside[2] = {Hit(0, 100, 0), Hit(4, 100, 10)};
    EXPECT_FALSE(store.AddPack(outside, 2));
    EXPECT_EQ(outside[0].Time.nSec, 100u); // not touched
    TAG_EV_DATA_OUT notCalibrated[2] = {Hit(3, 100, 0), Hit(1, 100, 10)};
    EXPECT_FALSE(store.AddPack(notCalibrated, 2));
    for (uint32_t e = 0; e < 3; ++e)
        for (uint32_t r = 0; r < 3; ++r)
            EXPECT_EQ(store.Count(1, e, r), 0u);
    EXPECT_EQ(store.m_nAcceptedPacks, 0);
}

TEST_F(CalibrStoreTest, PacksGoToTheStageOfTheModeAndStopAtItsLimit)
{
    // The trial limit of 3 differs from the 7 packs of EmitCount, so a stage that used the other's
    // limit would show.
    params.CT.TrialCount = 3;
    Prepare(3, {}, 0);
    // Mode 0 view 1: stage 0, at most CT.TrialCount packs per emitter.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Pack(0, {1, 2}));
    EXPECT_FALSE(Pack(0, {1, 2}));
    // Count takes the stage, the emitter and the receiver. With the same channel in both places it
    // counts the emitter's own pulses.
    EXPECT_EQ(store.Count(0, 0, 0), 3u);
    EXPECT_EQ(store.Count(1, 0, 0), 0u);
    EXPECT_EQ(store.m_nAcceptedPacks, 3);
    // Mode 0 view 0 (the noise table): every pack refused.
    store.SetCalibrState(-1, 0, 0, -1);
    EXPECT_FALSE(Pack(1, {0}));
    // Modes 1 and 3: stage 1, up to EmitCount.
    store.SetCalibrState(-1, 3, -1, -1);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(Pack(1, {0}));
    EXPECT_FALSE(Pack(1, {0}));
    EXPECT_EQ(store.Count(1, 1, 1), 7u);
    EXPECT_EQ(store.Count(1, 1, 0), 7u);
}

TEST_F(CalibrStoreTest, TrialCountBeyondTheRawBuffersIsBoundedByEmitCount)
{
    params.CT.TrialCount = 50; // the dialog lets a larger value through on OK
    Prepare(2, {}, 0);
    int accepted = 0;
    for (int i = 0; i < 60; ++i)
        accepted += Pack(0, {1}) ? 1 : 0;
    // The smaller limit wins, min(50, 7) = 7. Each accepted pack takes one raw cell per pair, so
    // an eighth would be written past the buffer.
    EXPECT_EQ(accepted, 7);
    EXPECT_EQ(store.Count(0, 0, 1), 7u);
}

// Channel 3 exists but is not in the run, and that is noticed only while the hits are being
// stored. The emitter is already counted by then, channel 1 comes after the stop and is not. So
// false from AddPack does not prove that the counts are unchanged.
TEST_F(CalibrStoreTest, AHitFromOutsideTheRunStopsThePackButKeepsWhatCame)
{
    Prepare(4, {0, 1, 2});
    TAG_EV_DATA_OUT hits[3] = {Hit(0, 100, 0), Hit(3, 100, 10), Hit(1, 100, 20)};
    EXPECT_FALSE(store.AddPack(hits, 3));
    EXPECT_EQ(store.Count(1, 0, 0), 1u);
    EXPECT_EQ(store.Count(1, 0, 1), 0u);
    EXPECT_EQ(store.m_nAcceptedPacks, 0);
}

// The emitter is at 100.5 s and the receivers at 100.501 s and 101.5 s, which gives 1 ms and 1000
// ms. AddPack also rewrites the caller's hits: the emitter's second is taken off, so 100 becomes 0
// and 101 becomes 1.
TEST_F(CalibrStoreTest, ArrivalTimesAreRelativeToTheEmitterInMilliseconds)
{
    Prepare(3);
    TAG_EV_DATA_OUT hits[3] = {Hit(0, 100, 500000), Hit(1, 100, 501000), Hit(2, 101, 500000)};
    ASSERT_TRUE(store.AddPack(hits, 3));
    EXPECT_EQ(hits[0].Time.nSec, 0u);
    EXPECT_EQ(hits[2].Time.nSec, 1u);
    // Raw is addressed by stage, emitter, receiver, parameter and pack; parameter 1 is the arrival
    // time.
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 0, 1, 0), 0.0f);
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 1, 1, 0), 1.0f);
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 2, 1, 0), 1000.0f);
    EXPECT_FLOAT_EQ(store.Stat(1, 1, CCalibrStore::PLANE_MEAN, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 1, 2, 0), 60.0f); // amplitude
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 1, 3, 0), 50.0f); // energy
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 1, 4, 0), 100.0f);
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 1, 5, 0), 20.0f);
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 1, 6, 0), 10.0f);
}

// The rise time is added before the difference is taken: 1000 + 30 and 2000 + 530 give an arrival
// of 1.5 ms instead of 1 ms. Shifting the receiver alone would give 1.53 ms.
TEST_F(CalibrStoreTest, PeakTimeShiftsEveryHitByItsRiseTime)
{
    params.ByPeakTime = 1;
    Prepare(2);
    TAG_EV_DATA_OUT hits[2] = {Hit(0, 7, 1000, 60, 100, 30), Hit(1, 7, 2000, 60, 100, 530)};
    ASSERT_TRUE(store.AddPack(hits, 2));
    EXPECT_EQ(hits[0].Time.nMicroSec, 1030);
    EXPECT_EQ(hits[1].Time.nMicroSec, 2530);
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 1, 1, 0), 1.5f);
}

TEST_F(CalibrStoreTest, DurationCountsOnlyWithAnAmplitude)
{
    Prepare(2);
    TAG_EV_DATA_OUT hits[2] = {Hit(0, 1, 0, 60, 100), Hit(1, 1, 10, 0.0, 300)};
    ASSERT_TRUE(store.AddPack(hits, 2));
    EXPECT_FLOAT_EQ(store.Raw(1, 0, 1, 4, 0), 0.0f);
}

// The statistics are current after each pack, with no separate pass. Three amplitudes sort to 1,
// 2, 3 with the middle 2; with the fourth the count is even and the median is the mean of the
// middle two, (2 + 3) / 2 = 2.5.
TEST_F(CalibrStoreTest, MediansMeansAndDeviationsGrowWithEachPack)
{
    params.EmitCount = 10;
    Prepare(2);
    // The receiver's amplitudes 3, 1, 2 then 4.
    const double amps[4] = {3, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        TAG_EV_DATA_OUT hits[2] = {Hit(0, 1, 0, 60), Hit(1, 1, 10, amps[i])};
        ASSERT_TRUE(store.AddPack(hits, 2));
        if (i == 2) {
            EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEDIAN, 0, 1), 2.0f);
            EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEAN, 0, 1), 2.0f);
        }
    }
    EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEDIAN, 0, 1), 2.5f);
    EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEAN, 0, 1), 2.5f);
    // The deviation divides by n, not by n - 1: the mean square is (9 + 1 + 4 + 16) / 4 = 7.5, and
    // 7.5 - 2.5 x 2.5 leaves 1.25 under the root.
    EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEAN_SQ, 0, 1), 7.5f);
    EXPECT_NEAR(store.Stat(1, 2, CCalibrStore::PLANE_STD, 0, 1), std::sqrt(1.25), 1e-5);
    // The emitter's own cell holds its own values.
    EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEDIAN, 0, 0), 60.0f);
}

// Both hits of channel 1 are counted and enter the running mean, (40 + 44) / 2 = 42, but a pack
// has one raw cell per pair, where 44 replaces 40. The count of 2 is then larger than the number
// of filled cells, and a median that trusted it would also read the cell of a pack that has not
// come yet.
TEST_F(CalibrStoreTest, AChannelTwiceInOnePackNeverReadsBeyondWhatWasReceived)
{
    Prepare(3); // a pack uses at most as many hits as there are channels in the run
    TAG_EV_DATA_OUT hits[3] = {Hit(0, 1, 0, 60), Hit(1, 1, 10, 40), Hit(1, 1, 20, 44)};
    ASSERT_TRUE(store.AddPack(hits, 3));
    EXPECT_EQ(store.Count(1, 0, 1), 2u);
    // One cell holds the last value; the median is taken over it alone.
    EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEDIAN, 0, 1), 44.0f);
    EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEAN, 0, 1), 42.0f);
}

// GetLastPackInfo joins two values in one word: the number of the emitter's packs from bit 8 up,
// and the loudness of the latest pack below it. Two packs, the second with one loud hit, give 2 x
// 256 + 1 = 513.
TEST_F(CalibrStoreTest, LoudHitsSetTheirStatusAndTheLastPackInfoTellsIt)
{
    Prepare(3);
    EXPECT_EQ(store.GetLastPackInfo(0), 0u);
    TAG_EV_DATA_OUT quiet[2] = {Hit(0, 1, 0, 60), Hit(1, 1, 10, 70)};
    ASSERT_TRUE(store.AddPack(quiet, 2));
    EXPECT_EQ(store.GetLastPackInfo(0), 1u << 8);
    TAG_EV_DATA_OUT loud[3] = {Hit(0, 2, 0, 60), Hit(1, 2, 10, 100.5), Hit(2, 2, 20, 50)};
    ASSERT_TRUE(store.AddPack(loud, 3));
    // The mark is written back into the caller's hit as bit 0 of wFlagsB, and it is also kept per
    // pair and pack for PackFlags.
    EXPECT_EQ(loud[1].wFlagsB & 1, 1);
    EXPECT_EQ(loud[2].wFlagsB & 1, 0);
    EXPECT_EQ(store.GetLastPackInfo(0), (2u << 8) | 1u);
    EXPECT_EQ(store.PackFlags(1, 0, 1, 1), CCalibrStore::PACK_RECEIVED | 1u);
    EXPECT_EQ(store.PackFlags(1, 0, 2, 1), CCalibrStore::PACK_RECEIVED);
    // Zero stands both for an emitter that has not sent yet and for a number outside the run, so a
    // caller cannot tell the two apart.
    EXPECT_EQ(store.GetLastPackInfo(1), 0u);
    EXPECT_EQ(store.GetLastPackInfo(7), 0u);
    // Mode 3 gives nothing.
    store.SetCalibrState(-1, 3, -1, -1);
    EXPECT_EQ(store.GetLastPackInfo(0), 0u);
}

// One lost pulse is free, but a second one costs both: 6 of 7 scores 1, while 5 of 7 scores 5/7
// and not 6/7.
TEST_F(CalibrStoreTest, ReceptionScoreForgivesOneLostPulse)
{
    Prepare(3);
    struct Case {
        int heard;
        float score;
    };
    for (const Case c : {Case{7, 1.0f}, Case{6, 1.0f}, Case{5, 5.0f / 7}, Case{1, 1.0f / 7}}) {
        // Each case uses up the emitter's 7 packs, so without a reset the next one would be
        // refused.
        store.ResetData();
        // Channel 2 hears every pulse because a pack with the emitter alone is refused, and the
        // lost pulse would then not count as sent.
        for (int p = 0; p < 7; ++p)
            ASSERT_TRUE(Pack(0, p < c.heard ? std::vector<uint16_t>{1, 2} : std::vector<uint16_t>{2}));
        // Channel 1 against emitter 0 only: emitter 2 never emitted, a missing pair scores 1.
        float q = -1;
        QString text;
        store.GetChannelQuality(1, 1, &text, &q, 1, 0);
        // The result is the mean over the two pairs of channel 1. For 5 of 7 it is (5/7 + 1) / 2 =
        // 0.857, which the text shows on a scale of five as 4.3.
        EXPECT_NEAR(q, (c.score + 1.0f) / 2, 1e-6) << c.heard;
        EXPECT_EQ(text, QString::asprintf("%.1f", double(q) * 5));
    }
}

// A missing pair scores 1 only beside a pair with receptions. Channel 1 has none here, as it
// missed all 7 pulses of emitter 0 and emitter 2 sent nothing, so the result is 0 and not a
// perfect score.
TEST_F(CalibrStoreTest, AllPairsMissingGiveDotsAndZero)
{
    Prepare(3);
    for (int p = 0; p < 7; ++p)
        ASSERT_TRUE(Pack(0, {2}));
    QString text = QStringLiteral("x");
    float q = -1;
    store.GetChannelQuality(1, 1, &text, &q, 1, 0);
    EXPECT_EQ(text, QStringLiteral("..."));
    EXPECT_EQ(q, 0.0f);
    // Nothing to score (no emitter has emitted enough for an amplitude pair): untouched.
    text = QStringLiteral("x");
    q = -1;
    // The call can leave both outputs as they were, so a caller has to set them beforehand.
    store.GetChannelQuality(1, 1, &text, &q, 1, 2);
    EXPECT_EQ(text, QStringLiteral("x"));
    EXPECT_EQ(q, -1.0f);
}

// The order of the two values does not matter. For 50 and 60 the difference is 10/60 = 16.7 % of
// the larger, and 10 % divided by it is the expected 0.6; for 60 and 66 it is 6/66 = 9.1 %, and
// the score stops at 1.
TEST_F(CalibrStoreTest, ReciprocalValuesScoreByTheirRelativeDifference)
{
    struct Case {
        double ab, ba; // amplitude of 0 heard by 1, of 1 heard by 0
        float score;
    };
    for (const Case c : {Case{60, 66, 1.0f}, Case{66, 60, 1.0f}, Case{50, 60, 0.6f}, Case{60, 50, 0.6f}}) {
        Prepare(2);
        for (int p = 0; p < 5; ++p) {
            ASSERT_TRUE(Pack(0, {1}, c.ab));
            ASSERT_TRUE(Pack(1, {0}, c.ba));
        }
        // Statistic 0 is the mean and 1 the median. The amplitudes of a direction are equal in all
        // packs, so both must give the same score.
        for (int s : {0, 1}) {
            float q = -1;
            store.GetChannelQuality(1, 1, nullptr, &q, s, 2);
            EXPECT_NEAR(q, c.score, 1e-5) << c.ab << " " << c.ba;
        }
    }
}

// Statistic 2 is the variation, the deviation in percent of the mean, and the score is the limit
// divided by it: 7 / 25 = 0.28. Only emitter 0 has sent, so a single pair decides the result.
TEST_F(CalibrStoreTest, VariationScoresAgainstItsLimit)
{
    params.EmitCount = 10;
    Prepare(2);
    // Duration of emitter 0 heard by 1: 75, 125, ... mean 100, deviation 25: 25 % against 7 %.
    for (int p = 0; p < 4; ++p)
        ASSERT_TRUE(Pack(0, {1}, 60, p % 2 ? 125 : 75));
    float q = -1;
    store.GetChannelQuality(1, 1, nullptr, &q, 2, 4);
    EXPECT_NEAR(q, 7.0f / 25.0f, 1e-5);
    // Amplitude, all equal: variation 0, score 1.
    store.GetChannelQuality(1, 1, nullptr, &q, 2, 2);
    // Dividing the limit by this variation would be a division by zero; the score is 1 instead.
    EXPECT_NEAR(q, 1.0f, 1e-6);
}

// Only parameter 0, the receptions, has a weight, so a channel's total equals its reception
// quality and can be checked by hand.
TEST_F(CalibrStoreTest, SummaryWeighsQualitiesOfTheJudgedChannels)
{
    params.EmitCount = 10;
    for (int k = 0; k < 7; ++k)
        params.Q.Par[k].Weight = k == 0 ? 1000 : 0;
    // The norm depends on the weights, so it is computed after they change and before Prepare
    // takes the settings.
    params.Q.Norm = CCalibrParams::ComputeNorm(params);
    Prepare(3);
    for (int p = 0; p < 10; ++p) {
        std::vector<uint16_t> from0{2}, from2{1};
        if (p < 2)
            from0.push_back(1);
        if (p < 6)
            from2.push_back(0);
        ASSERT_TRUE(Pack(0, from0));
        ASSERT_TRUE(Pack(1, {0, 2}));
        ASSERT_TRUE(Pack(2, from2));
    }
    // Channel 0: 10/10 from 1, 6/10 from 2; channel 1: 2/10 and 10/10; channel 2: 10/10 twice.
    EXPECT_NEAR(store.Quality(0, 0), 0.8f, 1e-6);
    EXPECT_NEAR(store.Quality(0, 1), 0.6f, 1e-6);
    EXPECT_NEAR(store.Quality(0, 2), 1.0f, 1e-6);
    // (0.8 + 0.6 + 1.0) / 3 = 0.8. The summary is already current after the packs, without a call
    // of UpdateSummary here.
    EXPECT_NEAR(store.ParamMean(0), 0.8f, 1e-6);
    EXPECT_NEAR(store.Total(0), 0.8f, 1e-6);
    float* const* results = store.GetResultArrays();
    EXPECT_EQ(results[0][1], store.Quality(0, 1));
    EXPECT_EQ(results[7][1], store.Total(1));
    EXPECT_EQ(results[8][0], store.ParamMean(0));

    // A failed or excluded channel is neither judged nor counted in the means.
    store.SetChannelFailed(2, true);
    store.SetChannelExcluded(1, 1);
    // Channel 0 alone is left in the mean. Its score keeps the pairs with channels 1 and 2, (1.0 +
    // 0.6) / 2 = 0.8, so a mark on a channel does not remove what others heard from it.
    store.UpdateSummary();
    EXPECT_EQ(store.Total(2), 0.0f);
    EXPECT_EQ(store.Total(1), 0.0f);
    EXPECT_NEAR(store.ParamMean(0), 0.8f, 1e-6);
}

// The statistics grown pack by pack must agree with those built from the raw cells in one go.
// Sorted, 50, 51, 52, 54, 58 has the middle 52, and the mean is 265 / 5 = 53.
TEST_F(CalibrStoreTest, RecomputationRebuildsThePairsFromTheRawValues)
{
    params.EmitCount = 10;
    Prepare(3);
    const double amps[5] = {50, 54, 52, 58, 51};
    for (double a : amps) {
        ASSERT_TRUE(Pack(0, {1}, a));
        ASSERT_TRUE(Pack(1, {0}, a + 1));
    }
    const float median = store.Stat(1, 2, CCalibrStore::PLANE_MEDIAN, 0, 1);
    const float mean = store.Stat(1, 2, CCalibrStore::PLANE_MEAN, 0, 1);
    // Tab 0 is the summary and the parameters follow from tab 1, so tab 3 shows parameter 2, the
    // amplitude.
    store.SelectTab(3);
    store.RecomputeStatistics();
    EXPECT_FLOAT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEDIAN, 0, 1), median);
    EXPECT_NEAR(store.Stat(1, 2, CCalibrStore::PLANE_MEAN, 0, 1), mean, 1e-4);
    EXPECT_FLOAT_EQ(median, 52.0f);
    // A pair without receptions holds zeros, never a division.
    EXPECT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEAN, 0, 2), 0.0f);
    EXPECT_EQ(store.Stat(1, 2, CCalibrStore::PLANE_MEDIAN, 2, 0), 0.0f);
    // The counts stay.
    EXPECT_EQ(store.Count(1, 0, 1), 5u);
}

TEST_F(CalibrStoreTest, RecomputationActsOnlyWhereTheTableShowsAStage)
{
    // A pack that names its receiver twice: the running mean takes both values, the raw buffer
    // keeps the last, so a recomputation is seen.
    Prepare(3);
    TAG_EV_DATA_OUT hits[3] = {Hit(0, 1, 0, 60), Hit(1, 1, 10, 40), Hit(1, 1, 20, 44)};
    ASSERT_TRUE(store.AddPack(hits, 3));
    // The returned mean tells whether anything was recomputed: 42 comes from 40 and 44 as they
    // arrived, 44 from the raw cell alone.
    auto recompute = [&](uint32_t mode, int view, int tab) {
        store.SetCalibrState(-1, mode, view, -1);
        store.SelectTab(tab);
        store.RecomputeStatistics();
        return store.Stat(1, 2, CCalibrStore::PLANE_MEAN, 0, 1);
    };
    store.SetChannelExcluded(1, 1); // an excluded receiver keeps its pairs
    EXPECT_FLOAT_EQ(recompute(1, 0, 3), 42.0f);
    store.SetChannelExcluded(99, 0); // every channel
    EXPECT_EQ(store.Excluded(1), 0);
    EXPECT_FLOAT_EQ(recompute(3, 0, 3), 42.0f); // mode 3: nothing
    EXPECT_FLOAT_EQ(recompute(1, 0, 0), 42.0f); // the summary tab: nothing
    // The case that does recompute has to come last: once the mean is 44, work done wrongly by
    // another case could no longer be seen.
    EXPECT_FLOAT_EQ(recompute(1, 0, 3), 44.0f);
}

TEST_F(CalibrStoreTest, TabsAreRememberedPerModeAndView)
{
    Prepare(2);
    ASSERT_TRUE(store.SelectTab(3));
    // The arguments are the substate, the mode word, the view and the flag; -1 keeps a value as it
    // is.
    EXPECT_TRUE(store.SetCalibrState(-1, 0, 0, -1));
    EXPECT_EQ(store.CurTab(), 0);
    EXPECT_EQ(store.TabTexts(), std::vector<QString>{QStringLiteral("Статистика")});
    EXPECT_TRUE(store.SetCalibrState(-1, 1, -1, -1));
    EXPECT_EQ(store.CurTab(), 3);
    ASSERT_EQ(store.TabTexts().size(), 8u);
    EXPECT_EQ(store.TabTexts()[0], QStringLiteral("Общ. сводка"));
    EXPECT_EQ(store.TabTexts()[3], QStringLiteral("Ампл. (дБ)"));
    EXPECT_FALSE(store.SelectTab(8));
    // Mode 3 keeps a tab of its own.
    EXPECT_TRUE(store.SetCalibrState(-1, 3, -1, -1));
    EXPECT_EQ(store.CurTab(), 0);
    store.SelectTab(5);
    store.SetCalibrState(-1, 1, -1, -1);
    EXPECT_EQ(store.CurTab(), 3);
    store.SetCalibrState(-1, 3, -1, -1);
    EXPECT_EQ(store.CurTab(), 5);
    // Mode 2 has no tabs and keeps the current one.
    store.SetCalibrState(-1, 2, -1, -1);
    EXPECT_TRUE(store.TabTexts().empty());
    EXPECT_EQ(store.CurTab(), 5);
}

// The running bit counts as a change of the word although Mode() leaves it out, while a new
// substate or flag is stored without asking for a rebuild.
TEST_F(CalibrStoreTest, OnlyAChangedModeWordOrViewRebuilds)
{
    Prepare(2);
    EXPECT_FALSE(store.SetCalibrState(-1, 1, -1, -1));
    EXPECT_TRUE(store.SetCalibrState(-1, 1 | CCalibrStore::STAGE_RUNNING, -1, -1));
    EXPECT_EQ(store.Mode(), 1u);
    // View 5 is out of range and is dropped alone; the substate and the flag of the same call are
    // still taken.
    EXPECT_FALSE(store.SetCalibrState(2, 1 | CCalibrStore::STAGE_RUNNING, 5, 1));
    EXPECT_EQ(store.SubState(), 2);
    EXPECT_EQ(store.Flag(), 1);
    EXPECT_FALSE(store.SetCalibrState(7, 4, 2, 9)); // each out of range
    EXPECT_EQ(store.SubState(), 2);
    EXPECT_EQ(store.Mode(), 1u);
    EXPECT_TRUE(store.SetCalibrState(-1, 1, 1, -1));
    EXPECT_EQ(store.View(), 1);
}

// SelectStatistic returns true only for a change, so the invalid 7 gives true because it moves the
// choice from 0 to 1. EnforceStatistic keeps the choice on the amplitude tab and puts the median
// back on the reception tab.
TEST_F(CalibrStoreTest, StatisticIsChosenOnlyInParameterMatrices)
{
    Prepare(2);
    store.SelectTab(3);
    EXPECT_TRUE(store.SelectStatistic(0));
    EXPECT_FALSE(store.SelectStatistic(0));
    store.EnforceStatistic();
    EXPECT_EQ(store.Statistic(), 0);
    EXPECT_TRUE(store.SelectStatistic(7)); // out of range: median
    EXPECT_EQ(store.Statistic(), 1);
    store.SelectStatistic(2);
    store.SelectTab(1); // receptions
    store.EnforceStatistic();
    EXPECT_EQ(store.Statistic(), 1);
}

// From zero up the first argument is a channel number. Below zero it is a sum of targets: 1 for
// the mean, 2 for Nsigma and 4 for the channels of the run, so -7 sets all three. Results are read
// by index: channel 2 is index 1 and channel 4 is index 2.
TEST_F(CalibrStoreTest, NoiseResultsBySettersCode)
{
    Prepare(5, {1, 2, 4});
    store.SetNoiseLevels(2, 25.5f, 1.5f, 100);
    EXPECT_FLOAT_EQ(store.NoiseAsl(1), 25.5f);
    store.SetNoiseLevels(2, -1.0f, 2.5f, 100); // -1 keeps the ASL
    EXPECT_FLOAT_EQ(store.NoiseAsl(1), 25.5f);
    EXPECT_FLOAT_EQ(store.NoiseStd(1), 2.5f);
    store.SetNoiseLevels(0, 9, 9, 1); // not calibrated: nothing
    store.SetNoiseLevels(-4, 20, 1, 1);
    EXPECT_FLOAT_EQ(store.NoiseAsl(0), 20.0f);
    EXPECT_FLOAT_EQ(store.NoiseAsl(2), 20.0f);
    EXPECT_EQ(store.MeanAsl(), 0.0f);
    store.SetNoiseLevels(-1, 21, 1.1f, 0);
    store.SetNoiseLevels(-2, 3, 0.3f, 0);
    EXPECT_FLOAT_EQ(store.MeanAsl(), 21.0f);
    EXPECT_FLOAT_EQ(store.NsigmaStd(), 0.3f);
    store.SetNoiseLevels(-7, 22, -1, 0);
    EXPECT_FLOAT_EQ(store.MeanAsl(), 22.0f);
    EXPECT_FLOAT_EQ(store.NsigmaAsl(), 22.0f);
    EXPECT_FLOAT_EQ(store.NsigmaStd(), 0.3f);
    EXPECT_FLOAT_EQ(store.NoiseAsl(2), 22.0f);
    store.SetNoiseLevels(-8, 1, 1, 0); // beyond the codes: nothing
    EXPECT_FLOAT_EQ(store.MeanAsl(), 22.0f);

    store.SetNoiseVerdict(2, 0x803, 0.5f, 0.25f);
    EXPECT_EQ(store.NoiseVerdict(1), 0x803);
    EXPECT_FLOAT_EQ(store.NoiseAslQuality(1), 0.5f);
    store.SetNoiseVerdict(4, 1, 0, 0);
    // Channel -1 addresses the whole run. Verdict -1 leaves 0x803 in place but takes the 1 set
    // just before back to 0, and index 2 still gets the new qualities.
    store.SetNoiseVerdict(-1, -1, 0.1f, 0.1f);
    EXPECT_EQ(store.NoiseVerdict(1), 0x803);
    EXPECT_EQ(store.NoiseVerdict(2), 0);
    EXPECT_FLOAT_EQ(store.NoiseStdQuality(2), 0.1f);
    store.SetNoiseVerdict(5, 1, 0, 0); // beyond the channels: ignored
    store.SetNoiseVerdict(-2, 1, 0, 0);
    EXPECT_EQ(store.NoiseVerdict(2), 0);

    store.ResetData();
    EXPECT_EQ(store.MeanAsl(), 0.0f);
    EXPECT_EQ(store.NsigmaStd(), 0.0f);
}

// Number 100 addresses all channels. The change has to look at each channel's present state, or
// clearing the marks would bring channel 3, which is out, into the run.
TEST_F(CalibrStoreTest, FailedMarksMoveOnlyBetweenTakingPartAndFailed)
{
    Prepare(4, {0, 1, 2});
    store.SetChannelFailed(1, true);
    store.SetChannelFailed(3, true); // not taking part: stays out
    EXPECT_EQ(store.Participation(1), CCalibrStore::PART_FAILED);
    EXPECT_EQ(store.Participation(3), CCalibrStore::PART_OUT);
    store.SetChannelFailed(100, true);
    EXPECT_EQ(store.Participation(0), CCalibrStore::PART_FAILED);
    store.SetChannelFailed(100, false);
    EXPECT_EQ(store.Participation(0), CCalibrStore::PART_IN);
    EXPECT_EQ(store.Participation(1), CCalibrStore::PART_IN);
    EXPECT_EQ(store.Participation(3), CCalibrStore::PART_OUT);
}

// Counts, raw values, pack flags and qualities have to go together, since a flag left behind could
// pass for a reception in the next series. The storages stay allocated, so a new pack is accepted
// at once.
TEST_F(CalibrStoreTest, ClearingAStageZeroesItAndTheResults)
{
    Prepare(2);
    for (int p = 0; p < 4; ++p)
        ASSERT_TRUE(Pack(0, {1}));
    ASSERT_GT(store.Count(1, 0, 1), 0u);
    store.ClearStage(1);
    EXPECT_EQ(store.Count(1, 0, 1), 0u);
    EXPECT_EQ(store.Raw(1, 0, 1, 2, 0), 0.0f);
    EXPECT_EQ(store.PackFlags(1, 0, 1, 0), 0u);
    EXPECT_EQ(store.Quality(0, 0), 0.0f);
    EXPECT_TRUE(Pack(0, {1}));
}

} // namespace
