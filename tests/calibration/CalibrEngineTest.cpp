// The calibration engine headless: the statistics accumulator, pack cutting on hand-made hits,
// the noise, quality and reception checks with scripted answers, and the stage machine through a
// whole run (noise test, calibration test, main calibration) with a weak and silent channel.
#include "CalibrFixture.h"
#include "FakeCalibrRun.h"

#include "CalibrGroup.h"
#include "ClbStrings.h"
#include "CalibrRunner.h"
#include "CalibrSurface.h"
#include "CalibrTableText.h"
#include "ClbGrpStats.h"

#include "common/ModuleStrings.h"
#include "platform/Win.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

// ---- statistics accumulator --------------------------------------------------------------------

TEST(ClbGrpStats, ResultsOfSmallSets)
{
    const float E = CClbGrpStats::EMPTY;
    struct Case {
        std::vector<float> values;
        float mean, std, nsigma;
        int32_t minIndex, maxIndex, devIndex;
    } cases[] = {
        {{}, E, E, E, -1, -1, -1},
        {{5, 5, 5}, 5, E, E, 0, 0, 0},
        {{1, 2, 3, 10}, 4, std::sqrt(12.5f), 6 / std::sqrt(12.5f), 0, 3, 3},
        {{2, 1, 1, 3}, 1.75f, std::sqrt(0.6875f), 1.25f / std::sqrt(0.6875f), 1, 3, 3},
    };
    for (const Case& c : cases) {
        CClbGrpStats s;
        for (float v : c.values)
            s.Add(v, -1, true);
        s.Compute();
        EXPECT_FLOAT_EQ(s.m_fMean, c.mean) << c.values.size();
        EXPECT_FLOAT_EQ(s.m_fStd, c.std) << c.values.size();
        EXPECT_FLOAT_EQ(s.m_fNsigma, c.nsigma) << c.values.size();
        EXPECT_EQ(s.m_nMinIndex, c.minIndex);
        EXPECT_EQ(s.m_nMaxIndex, c.maxIndex);
        EXPECT_EQ(s.m_nDevIndex, c.devIndex);
    }
}

TEST(ClbGrpStats, UnstoredValuesMoveOnlyExtremesAndSum)
{
    CClbGrpStats s;
    s.Add(4, 7, true);
    s.Add(9, 3, false);
    EXPECT_EQ(s.m_nCount, 1u);
    EXPECT_EQ(s.m_nMaxIndex, 3);
    EXPECT_FLOAT_EQ(s.m_fSum, 13);
    s.Reset();
    EXPECT_EQ(s.m_nCount, 0u);
    EXPECT_FLOAT_EQ(s.m_fSum, CClbGrpStats::EMPTY);
}

// ---- the engine over a bare store ---------------------------------------------------------------

class CalibrEngine : public ::testing::Test
{
protected:
    CalibrEngine() : store(env), surface(store)
    {
        params = CCalibrParams::Defaults();
        params.Q.Norm = CCalibrParams::ComputeNorm(params);
    }

    void Make(uint32_t channels)
    {
        env.maxChannel = channels;
        std::vector<uint32_t> all(channels);
        for (uint32_t c = 0; c < channels; ++c)
            all[c] = c;
        group = std::make_unique<CCalibrGroup>(env, run, surface);
        group->SetSettings(channels, params, all, all, {});
        group->CalculateAll();
        ASSERT_TRUE(group->InitRun(false));
    }
    // The window runs in mode (page) with view.
    void Window(uint32_t mode, int32_t view) { store.SetCalibrState(1, mode, view, 0); }
    void Feed(const std::vector<TAG_EV_DATA_OUT>& hits, bool final)
    {
        run.block.clear();
        for (const auto& h : hits)
            run.block[h.wChannel].push_back(h);
        group->ProcessNewData(0, final);
        run.block.clear();
    }
    void Noise(const std::vector<float>& asl, const std::vector<float>& stdv = {})
    {
        run.noise.clear();
        for (uint32_t c = 0; c < asl.size(); ++c)
            if (asl[c] >= 0)
                run.noise[c] = {asl[c], stdv.empty() ? 1.0f : stdv[c]};
        group->GetNoiseStatistics(0, nullptr, nullptr, nullptr, nullptr);
    }
    static QString S(uint32_t id) { return zk::LoadString(id); }

    FakeCalibrEnv env;
    FakeCalibrRun run;
    CCalibrStore store;
    CCalibrStoreSurface surface;
    TAGCalibrParams params;
    std::unique_ptr<CCalibrGroup> group;
};

TEST_F(CalibrEngine, GroupLeavesOutChannelsBeyondTheKernelAndWindowsFromSettings)
{
    env.maxChannel = 3;
    params.MaxSensorDist = 1000;
    params.MinVelocity = 2800;
    group = std::make_unique<CCalibrGroup>(env, run, surface);
    group->SetSettings(5, params, {4, 2, 0}, {4, 0}, {});
    group->CalculateAll();
    ASSERT_EQ(group->PointCount(), 2u);
    EXPECT_EQ(group->PointChannel(0), 2u);
    EXPECT_EQ(group->PointChannel(1), 0u);
    EXPECT_EQ(group->Emitters(), std::vector<uint32_t>({0}));
    EXPECT_EQ(group->PackWindow(), 357u);
}

TEST_F(CalibrEngine, CommonGainAndThresholdAverageOnceAndNeverDivideByNoChannels)
{
    Make(3);
    run.gains = {{0, 20}, {1, 31}, {2, 40}};
    group->SetGain(-1);
    EXPECT_EQ(run.gains[0], 30u); // (20 + 31 + 40) / 3 in whole numbers
    EXPECT_EQ(run.gains[2], 30u);
    run.thresh = {{0, 30}, {1, 40}, {2, 50}};
    group->SetThreshold(55);
    group->SetThreshold(-1);
    EXPECT_FLOAT_EQ(run.thresh[1], 40);
    run.state = 0; // stopped: nothing is touched
    group->SetThreshold(70);
    EXPECT_FLOAT_EQ(run.thresh[1], 40);

    env.maxChannel = 2;
    CCalibrGroup empty(env, run, surface);
    empty.SetSettings(4, params, {3}, {3}, {});
    empty.CalculateAll();
    run.state = 1;
    empty.SetGain(-1);
    empty.SetThreshold(-1);
    EXPECT_EQ(empty.AveragedGain(), 0u);
}

TEST_F(CalibrEngine, AutoThresholdParametersComeBackOnlyAfterTheNoiseTestSavedThem)
{
    Make(3);
    run.ath[0] = 99;
    group.reset(); // no noise test: the kernel's own parameters stay
    EXPECT_EQ(run.ath[0], 99);
    Make(3);
    group->StartNoiseStage();
    EXPECT_EQ(run.ath[0], int32_t(params.NT.AThExcess));
    group.reset();
    EXPECT_EQ(run.ath[0], 99);
}

// ---- pack cutting ----------------------------------------------------------------------------------

TEST_F(CalibrEngine, PacksTakeOneHitPerReceiverWithinTheWindow)
{
    Make(4);
    Window(1, 0);
    Feed({Hit(0, 1, 0), Hit(1, 1, 100), Hit(2, 1, 100), Hit(1, 1, 150), Hit(3, 1, 500)}, true);
    EXPECT_EQ(store.Count(1, 0, 1), 1u);
    EXPECT_EQ(store.Count(1, 0, 2), 1u);
    EXPECT_EQ(store.Count(1, 0, 3), 0u); // 500 us is beyond the 357 us window
    EXPECT_EQ(store.m_nAcceptedPacks, 1);
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(group->StoredHits(c), 0u); // a final pass leaves nothing behind
}

TEST_F(CalibrEngine, PackCuttingRules)
{
    struct Case {
        const char* what;
        std::function<void(TAGCalibrParams&)> setup;
        uint32_t dead;
        uint32_t mode;
        int32_t view;
        std::vector<TAG_EV_DATA_OUT> hits;
        uint32_t stage, e, r, count;
        double emitterRawCode; // the raw amplitude code of the emitter's hits
    } cases[] = {
        {"quiet emitter opens no pack",
         [](TAGCalibrParams& p) { p.PackStartAmp = 70; },
         0,
         1,
         0,
         {Hit(0, 1, 0, 60.0), Hit(1, 1, 100)},
         1,
         0,
         1,
         0,
         0},
        {"loud emitter opens a pack",
         [](TAGCalibrParams& p) { p.PackStartAmp = 50; },
         0,
         1,
         0,
         {Hit(0, 1, 0, 60.0), Hit(1, 1, 100)},
         1,
         0,
         1,
         1,
         0},
        {"dead time after an accepted pack",
         [](TAGCalibrParams&) {},
         1000,
         1,
         0,
         {Hit(0, 1, 0), Hit(1, 1, 100), Hit(1, 1, 800), Hit(2, 1, 850)},
         1,
         1,
         2,
         0,
         0},
        {"after the dead time packs open again",
         [](TAGCalibrParams&) {},
         1000,
         1,
         0,
         {Hit(0, 1, 0), Hit(1, 1, 100), Hit(1, 1, 2000), Hit(2, 1, 2050)},
         1,
         1,
         2,
         1,
         0},
        {"without dead time the next pack opens at once",
         [](TAGCalibrParams&) {},
         0,
         1,
         0,
         {Hit(0, 1, 0), Hit(1, 1, 100), Hit(1, 1, 800), Hit(2, 1, 850)},
         1,
         1,
         2,
         1,
         0},
        {"two hits make a test pack",
         [](TAGCalibrParams& p) { p.MinReceivers = 3; },
         0,
         0,
         1,
         {Hit(0, 1, 0), Hit(1, 1, 100)},
         0,
         0,
         1,
         1,
         0},
        {"but not a calibration pack",
         [](TAGCalibrParams& p) { p.MinReceivers = 3; },
         0,
         1,
         0,
         {Hit(0, 1, 0), Hit(1, 1, 100)},
         1,
         0,
         1,
         0,
         0},
        {"amplitude rising along the pack is refused",
         [](TAGCalibrParams& p) {
             p.LocAmpCritOn = 1;
             p.LocAmpCritResidual = 3;
         },
         0,
         1,
         0,
         {Hit(0, 1, 0, 60.0), Hit(1, 1, 100, 65.0)},
         1,
         0,
         1,
         0,
         0},
        {"a raw amplitude code keeps a module's emitter from opening",
         [](TAGCalibrParams& p) { p.EmitMode = 1; },
         0,
         1,
         0,
         {Hit(0, 1, 0), Hit(1, 1, 100)},
         1,
         0,
         1,
         0,
         512},
        {"a module's emitter without a raw amplitude code opens",
         [](TAGCalibrParams& p) { p.EmitMode = 1; },
         0,
         1,
         0,
         {Hit(0, 1, 0), Hit(1, 1, 100)},
         1,
         0,
         1,
         1,
         0},
        {"a manual emission opens whatever the raw amplitude code",
         [](TAGCalibrParams& p) { p.EmitMode = 0; },
         0,
         1,
         0,
         {Hit(0, 1, 0), Hit(1, 1, 100)},
         1,
         0,
         1,
         1,
         512},
    };
    for (const Case& c : cases) {
        params = CCalibrParams::Defaults();
        params.Q.Norm = CCalibrParams::ComputeNorm(params);
        c.setup(params);
        env.rawAmpCodes = {{0, c.emitterRawCode}};
        Make(4);
        group->SetDeadTime(c.dead);
        Window(c.mode, c.view);
        Feed(c.hits, true);
        EXPECT_EQ(store.Count(int(c.stage), c.e, c.r), c.count) << c.what;
    }
}

TEST_F(CalibrEngine, APortionKeepsItsLastHalfSecondForTheNextOne)
{
    Make(3);
    Window(1, 0);
    Feed({Hit(0, 1, 0), Hit(1, 1, 100), Hit(0, 5, 0), Hit(2, 5, 100)}, false);
    EXPECT_EQ(store.Count(1, 0, 1), 1u);
    EXPECT_EQ(store.Count(1, 0, 2), 0u);
    EXPECT_EQ(group->StoredHits(0), 1u);
    EXPECT_EQ(group->StoredHits(1), 0u);
    EXPECT_EQ(group->StoredHits(2), 1u);
    Feed({}, true);
    EXPECT_EQ(store.Count(1, 0, 2), 1u);
    EXPECT_EQ(group->StoredHits(0), 0u);
}

// ---- noise check -----------------------------------------------------------------------------------

TEST_F(CalibrEngine, NoiseCheckFindsTheSuspiciousChannelAndFollowsTheAnswer)
{
    struct Case {
        const char* what;
        std::vector<float> asl;
        std::deque<int> answers;
        int32_t result;
        uint32_t flagsOfPoint, point;
        bool shortedHint;
    } cases[] = {
        {"all within limits", {25, 25, 25, 25}, {}, CCalibrGroup::R_PASSED, 0, 0, false},
        {"level below the minimum, excluded", {25, 25, 15, 25}, {IDYES}, 2, 0x100 | 0x2 | 0x1, 2, true},
        {"level above the maximum, repeat", {25, 25, 35, 25}, {IDNO}, CCalibrGroup::R_REPEAT, 0, 2, false},
        {"cancelled", {25, 35, 25, 25}, {IDCANCEL}, CCalibrGroup::R_CANCEL, 0, 1, false},
    };
    for (const Case& c : cases) {
        Make(4);
        run.questions.clear();
        run.types.clear();
        run.answers = c.answers;
        Noise(c.asl);
        EXPECT_EQ(group->CheckNoise(true), c.result) << c.what;
        EXPECT_EQ(group->TestFlags(c.point), c.flagsOfPoint) << c.what;
        EXPECT_TRUE(group->RunActive()) << c.what;
        if (c.answers.empty()) {
            EXPECT_TRUE(run.questions.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(run.questions.size(), 1) << c.what;
        EXPECT_TRUE(run.questions[0].contains(
            QStringLiteral(" по каналу %1.\n").arg(c.point + 1, 2, 10, QLatin1Char('0'))))
            << c.what;
        EXPECT_EQ(run.questions[0].contains(S(clbrun::IDS_NC_SHORTED)), c.shortedHint) << c.what;
        EXPECT_EQ(run.types[0], UINT(MB_ICONQUESTION | MB_YESNOCANCEL | MB_DEFBUTTON2)) << c.what;
    }
}

TEST_F(CalibrEngine, NoiseCheckWithTwoOrOneChannelsLeft)
{
    Make(2);
    run.answers = {IDRETRY};
    Noise({22, 29}); // spread 7 dB over the 6 allowed
    EXPECT_EQ(group->CheckNoise(true), CCalibrGroup::R_REPEAT);
    EXPECT_EQ(run.types.back(), UINT(MB_ICONQUESTION | MB_RETRYCANCEL));
    EXPECT_TRUE(run.questions.back().contains(QStringLiteral("по каналу 02")));

    Make(1);
    Noise({25});
    EXPECT_EQ(group->CheckNoise(true), CCalibrGroup::R_TOO_FEW);
    EXPECT_EQ(run.questions.back(), S(clbrun::IDS_TOO_FEW));
}

TEST_F(CalibrEngine, StatisticalOutliersByThreeSigmaAndChauvenet)
{
    params.NT.ASL.UseDelta = 0;
    params.NT.ASL.UseMin = params.NT.ASL.UseMax = 0;
    const std::vector<float> asl{25, 25, 25, 25, 25, 25, 25, 25, 29.9f}; // N-sigma 2.83
    struct Case {
        int32_t threeSigma, chauvenet;
        uint32_t reason;
    } cases[] = {{1, 1, 0}, {1, 0, 0}, {0, 1, 0x2000}, {0, 0, 0}};
    for (const Case& c : cases) {
        params.NT.ThreeSigma = c.threeSigma;
        params.NT.Chauvenet = c.chauvenet;
        Make(9);
        run.answers = {IDYES};
        Noise(asl);
        const int32_t r = group->CheckNoise(true);
        if (c.reason == 0) {
            EXPECT_EQ(r, CCalibrGroup::R_PASSED) << c.threeSigma << c.chauvenet;
        } else {
            EXPECT_EQ(r, 8);
            EXPECT_EQ(group->TestFlags(8) & 0x3000, c.reason);
        }
    }
    // Beyond three sigma (one far value among many) the three-sigma rule alone decides.
    params.NT.ThreeSigma = 1;
    params.NT.Chauvenet = 0;
    Make(20);
    run.answers = {IDYES};
    std::vector<float> many(20, 25.0f);
    many[5] = 40;
    Noise(many);
    EXPECT_EQ(group->CheckNoise(true), 5);
    EXPECT_EQ(group->TestFlags(5) & 0x3000, 0x1000u);
}

// ---- quality and reception checks ----------------------------------------------------------------

TEST_F(CalibrEngine, QualityCheckNamesTheFirstFailingValueAndItsWorstChannel)
{
    Make(4);
    std::vector<std::vector<float>> q(8, std::vector<float>(4, 1.0f));
    auto table = [&] {
        static float* rows[8];
        for (int k = 0; k < 8; ++k)
            rows[k] = q[size_t(k)].data();
        return rows;
    };
    EXPECT_EQ(group->CheckQuality(table()), CCalibrGroup::R_PASSED);
    q[1][2] = params.Q.Par[1].MinLevel; // equal to the pass level: passes
    EXPECT_EQ(group->CheckQuality(table()), CCalibrGroup::R_PASSED);
    q[2][1] = 0.1f;
    q[1][3] = 0.5f;
    run.answers = {IDYES};
    EXPECT_EQ(group->CheckQuality(table()), 3);
    EXPECT_TRUE(run.questions.back().contains(QStringLiteral("`") + CCalibrTableText::GetParamName(1) +
                                              QStringLiteral("`")));
    EXPECT_TRUE(run.questions.back().contains(QStringLiteral(" для канала 04.\n")));
    EXPECT_EQ(group->TestFlags(3) & CCalibrGroup::TF_USER, CCalibrGroup::TF_USER);
    EXPECT_TRUE(run.events.contains(QStringLiteral("marker Излучающий канал 04 исключен пользователем")));
    // Three left: channel 1's amplitude fails next; then two left ask Retry or Cancel.
    run.answers = {IDYES};
    EXPECT_EQ(group->CheckQuality(table()), 1);
    q[0][0] = 0.0f;
    run.answers = {IDRETRY};
    EXPECT_EQ(group->CheckQuality(table()), CCalibrGroup::R_REPEAT);
    EXPECT_EQ(run.types.back(), UINT(MB_ICONQUESTION | MB_RETRYCANCEL));
    run.answers = {IDCANCEL};
    EXPECT_EQ(group->CheckQuality(table()), CCalibrGroup::R_CANCEL);
}

TEST_F(CalibrEngine, ReceptionCheckAsksOnlyWhenNoPackCameFromTheEmitter)
{
    Make(3);
    EXPECT_EQ(group->AskNoPulses(1, 0x300), CCalibrGroup::R_PASSED);
    EXPECT_EQ(group->AskNoPulses(1, 0x301), CCalibrGroup::R_PASSED_FLAG);
    EXPECT_TRUE(run.questions.isEmpty());
    run.answers = {IDYES};
    EXPECT_EQ(group->AskNoPulses(1, 0), 1);
    EXPECT_TRUE(run.questions.back().contains(QStringLiteral("от излучения канала 02.\n")));
    EXPECT_EQ(group->NextEmitter(0), 2); // the excluded emitter is skipped
    run.answers = {IDRETRY};
    EXPECT_EQ(group->AskNoPulses(2, 0), CCalibrGroup::R_REPEAT);
    EXPECT_EQ(run.types.back(), UINT(MB_ICONQUESTION | MB_RETRYCANCEL));
    run.answers = {IDYES};
    group->AskNoPulses(2, 0);
    run.answers = {IDRETRY};
    EXPECT_EQ(group->AskNoPulses(0, 0), CCalibrGroup::R_TOO_FEW);
}

// ---- the stage machine ------------------------------------------------------------------------------

// A whole run on a simulated line of four channels: every second the current emitter's pulse is
// heard by the other channels; channel 3 is weak (low noise level) and silent (its pulses are not
// heard and it hears nothing).
class CalibrRun : public CalibrEngine
{
protected:
    void SetUp() override
    {
        params.NT.Duration = 3;
        params.NT.Marker = params.CT.Marker = params.Marker = 1;
        params.CT.TrialCount = 3;
        params.EmitCount = 4;
        params.EmitInterval = 1;
        params.RestoreGainThresh = 0;
    }
    void Start()
    {
        Make(4);
        run.noise = {{0, {25, 1}}, {1, {25.5f, 1}}, {2, {24.5f, 1}}, {3, {15, 1}}};
        group->OnStageStartStop(1, 0, 0, 0); // the operator starts from the calibration bar
        run.events.clear();
    }
    // One second: the pulse of the current emitter, then the step; the frame's start command
    // begins the main calibration on page 1.
    void Second()
    {
        ++sec;
        const int32_t e = group->CurrentEmitter();
        const bool pulsing = group->StageCode() == 0 && e >= 0 && !(store.View() == 0 && store.Mode() == 0);
        std::vector<TAG_EV_DATA_OUT> hits;
        if (pulsing && group->Emitters()[size_t(e)] != silent) {
            const uint16_t ch = uint16_t(group->Emitters()[size_t(e)]);
            hits.push_back(Hit(ch, sec, 0, 80.0));
            for (uint16_t r = 0; r < 4; ++r)
                if (r != ch && r != silent)
                    hits.push_back(Hit(r, sec, 100 + 20 * (ch + r), 60.0)); // the same both ways
        }
        Feed(hits, false);
        group->StepStages();
        if (run.events.removeAll(QStringLiteral("frame start")) > 0) {
            store.SetCalibrState(1, 1, -1, -1);
            group->StartCalibrStage();
        }
    }
    // Runs seconds until the event appears (at most limit seconds); true when it did.
    bool RunUntil(const QString& event, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            if (run.events.contains(event))
                return true;
            Second();
        }
        return run.events.contains(event);
    }
    QStringList Keys() const { return run.Events({QStringLiteral("key")}); }

    uint32_t sec = 0;
    uint16_t silent = 3;
};

TEST_F(CalibrRun, NoiseTestCalibrationTestAndMainCalibrationWithTheBadChannelExcluded)
{
    Start();
    run.answers = {IDYES, IDYES}; // exclude the weak channel, then the silent emitter
    group->StartNoiseStage();
    ASSERT_TRUE(RunUntil(QStringLiteral("key 43"))) << run.questions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Keys(), QStringList({"key 34", "key 35", "key 38", "key 39", "key 42", "key 43"}));
    EXPECT_EQ(run.Events({QStringLiteral("marker")}),
              QStringList({"marker " + S(21049), "marker " + S(21051), "marker " + S(21054),
                           "marker Излучающий канал 04 исключен пользователем", "marker " + S(21056),
                           "marker " + S(21065)}));
    ASSERT_EQ(run.questions.size(), 2);
    EXPECT_TRUE(run.questions[0].startsWith(S(clbrun::IDS_NC_ASL) + " по каналу 04"));
    EXPECT_TRUE(run.questions[1].startsWith(S(clbrun::IDS_RC_NO_PULSES).replace("%s", "04")));
    EXPECT_EQ(group->TestFlags(3) & (CCalibrGroup::TF_NOISE | CCalibrGroup::TF_USER),
              CCalibrGroup::TF_NOISE | CCalibrGroup::TF_USER);
    for (uint32_t e = 0; e < 3; ++e) {
        for (uint32_t r = 0; r < 3; ++r) {
            if (e != r) {
                EXPECT_GE(store.Count(1, e, r), 3u) << e << r;
            }
        }
    }
    EXPECT_EQ(run.status & 0x97, 0u);
    // The threshold of the successful noise test: mean level + excess.
    EXPECT_FLOAT_EQ(run.thresh[0], 25.0f + float(params.NT.ThreshExcess));
}

// The calibration test's success asks the frame to start the main calibration once: while that
// start has not come (the frame may be asking the operator), the steps go nowhere, so the test's
// end is not gone through again and no second start is asked for. While the run finishes the
// window's title says so; once it is over the title is the window's own again (how the run ended
// is told by the markers and the alarm keys).
TEST_F(CalibrRun, TheTestAsksForTheMainCalibrationOnceAndTheTitleIsPlainAgainAtTheEnd)
{
    Start();
    run.answers = {IDYES, IDYES};
    group->StartNoiseStage();
    bool held = true; // the frame's start does not come yet
    int starts = 0;
    for (int i = 0; i < 400 && !run.events.contains(QStringLiteral("key 43")); ++i) {
        ++sec;
        const int32_t e = group->CurrentEmitter();
        const bool pulsing =
            group->StageCode() == 0 && e >= 0 && !(store.View() == 0 && store.Mode() == 0);
        std::vector<TAG_EV_DATA_OUT> hits;
        if (pulsing && group->Emitters()[size_t(e)] != silent) {
            const uint16_t ch = uint16_t(group->Emitters()[size_t(e)]);
            hits.push_back(Hit(ch, sec, 0, 80.0));
            for (uint16_t r = 0; r < 4; ++r)
                if (r != ch && r != silent)
                    hits.push_back(Hit(r, sec, 100 + 20 * (ch + r), 60.0));
        }
        Feed(hits, false);
        group->StepStages();
        starts += int(run.events.removeAll(QStringLiteral("frame start")));
        if (starts == 1 && held) {
            // Ten seconds pass with the start pending.
            for (int k = 0; k < 10; ++k) {
                ++sec;
                Feed({}, false);
                group->StepStages();
                starts += int(run.events.removeAll(QStringLiteral("frame start")));
            }
            EXPECT_EQ(starts, 1);
            EXPECT_EQ(Keys().count(QStringLiteral("key 39")), 1); // the test's success, once
            held = false;
            store.SetCalibrState(1, 1, -1, -1);
            group->StartCalibrStage();
        }
    }
    ASSERT_TRUE(run.events.contains(QStringLiteral("key 43"))) << run.questions.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Keys().count(QStringLiteral("key 43")), 1);
    EXPECT_EQ(run.Events({QStringLiteral("marker")}).count("marker " + S(clbrun::IDS_MK_MAIN_OK)), 1);
    EXPECT_EQ(surface.Title(), S(20072) + QStringLiteral(": ") + S(clbrun::IDS_FINISHING));
    store.SetCalibrState(0, uint32_t(-1), -1, -1);
    group->StepStages();
    EXPECT_FALSE(group->RunActive());
    EXPECT_EQ(surface.Title(), S(20072));
}

TEST_F(CalibrRun, RetryAndCancelOfTheMainCalibration)
{
    params.Q.Par[0].MinLevel = 2.0f; // no channel can pass
    params.NT.AutoStartCalibr = 0;
    silent = 9;
    Start();
    store.SetCalibrState(1, 1, -1, -1);
    run.answers = {IDNO, IDCANCEL};
    group->StartCalibrStage();
    ASSERT_TRUE(RunUntil(QStringLiteral("key 45")));
    // A repeat raises the start key and starts the calibration again (which raises it once more).
    EXPECT_EQ(Keys(), QStringList({"key 42", "key 42", "key 42", "key 45"}));
    EXPECT_EQ(run.Events({QStringLiteral("marker")}),
              QStringList({"marker " + S(21064), "marker " + S(21067)}));
    EXPECT_EQ(run.questions.size(), 2);
    EXPECT_EQ(group->StageCode(), CCalibrGroup::STAGE_FINISHING);
    group->StepStages(); // the window stopped: the run ends
    EXPECT_EQ(group->StageCode(), 0u);
    EXPECT_FALSE(group->RunActive());
    EXPECT_EQ(surface.Title(), S(20072));
}

TEST_F(CalibrRun, RetryAndCancelOfTheNoiseTest)
{
    Start();
    run.answers = {IDNO, IDCANCEL};
    group->StartNoiseStage();
    ASSERT_TRUE(RunUntil(QStringLiteral("key 37")));
    EXPECT_EQ(Keys(), QStringList({"key 34", "key 34", "key 37"}));
    EXPECT_EQ(run.Events({QStringLiteral("marker")}),
              QStringList({"marker " + S(21049), "marker " + S(21050), "marker " + S(21053)}));
    EXPECT_EQ(run.status & 1, 1u);
}

TEST_F(CalibrRun, TheCalibrationBarMarksStartsAndStops)
{
    Start();
    run.events.clear();
    group->OnStageStartStop(0, 0, 0, 0); // stopped while no stage bit is set: marker only
    EXPECT_EQ(run.events, QStringList({"marker " + S(21053)}));
    run.status = 0x10;
    run.events.clear();
    group->OnStageStartStop(1, 0, 1, 0);
    group->OnStageStartStop(0, 0, 1, 0);
    EXPECT_EQ(run.events, QStringList({"marker " + S(21054), "key 41", "marker " + S(21058)}));
}

// ---- the worker ---------------------------------------------------------------------------------

namespace
{

// The run whose automatic-threshold switch waits until the test lets it go: an operation that
// reaches it stays in progress meanwhile.
class GatedRun : public FakeCalibrRun
{
public:
    void SetAutoThreshold(int on) override
    {
        std::unique_lock lk(m);
        entered = true;
        cv.notify_all();
        cv.wait(lk, [this] { return open; });
        FakeCalibrRun::SetAutoThreshold(on);
    }
    void WaitEntered()
    {
        std::unique_lock lk(m);
        cv.wait(lk, [this] { return entered; });
    }
    void Open()
    {
        std::lock_guard lk(m);
        open = true;
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, open = false;
};

} // namespace

TEST(CalibrRunner, StepsAreSkippedWhileAnOperationRunsAndTheWorkerIsJoinedBeforeTheGroupGoes)
{
    FakeCalibrEnv env;
    env.maxChannel = 3;
    GatedRun run;
    CCalibrStore store(env);
    CCalibrStoreSurface surface(store);
    auto group = std::make_unique<CCalibrGroup>(env, run, surface);
    group->SetSettings(3, CCalibrParams::Defaults(), {0, 1, 2}, {0, 1, 2}, {});
    group->CalculateAll();
    ASSERT_TRUE(group->InitRun(false));
    {
        CCalibrRunner runner(*group);
        EXPECT_TRUE(runner.Post(CCalibrRunner::OP_NOISE));
        run.WaitEntered(); // the noise start is in progress on the worker
        EXPECT_FALSE(runner.Post(CCalibrRunner::OP_STEP));
        EXPECT_FALSE(runner.Post(CCalibrRunner::OP_STEP));
        EXPECT_EQ(runner.SkippedSteps(), 2u);
        EXPECT_TRUE(runner.Post(CCalibrRunner::OP_MAIN)); // a start waits its turn
        EXPECT_FALSE(runner.IsIdle());
        run.Open();
        bool held = false;
        runner.Quiesce([&] { held = runner.IsIdle(); });
        EXPECT_TRUE(held);
        EXPECT_EQ(group->StageCode(), CCalibrGroup::STAGE_MAIN); // both ran, in order
        EXPECT_TRUE(runner.Post(CCalibrRunner::OP_STEP));
    } // the runner stops and joins its worker here, before the group goes
    group.reset();
    SUCCEED();
}

namespace
{

// The run whose questions wait until the test answers them: the operation that asks stays in
// progress meanwhile, as it does while its box is up on the window thread.
class AskingRun : public FakeCalibrRun
{
public:
    int Ask(const QString& text, UINT t) override
    {
        {
            std::unique_lock lk(m);
            ++asked;
            cv.notify_all();
            cv.wait(lk, [this] { return answered; });
        }
        return FakeCalibrRun::Ask(text, t);
    }
    void WaitAsked(int n)
    {
        std::unique_lock lk(m);
        cv.wait(lk, [&] { return asked >= n; });
    }
    void Answer()
    {
        std::lock_guard lk(m);
        answered = true;
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    int asked = 0;
    bool answered = false;
};

} // namespace

// A change of the group asked for while the worker waits for the operator's answer (by a notice
// the question's loop serves on the window thread, below which the answer waits) returns at once:
// waiting for the worker would never end. The change is made on the window thread once the
// operation is over, before the operation asked next, with the worker held.
TEST(CalibrRunner, AChangeAskedWhileTheWorkerWaitsForTheOperatorIsMadeOnceTheOperationIsOver)
{
    FakeCalibrEnv env;
    env.maxChannel = 3;
    AskingRun run;
    CCalibrStore store(env);
    CCalibrStoreSurface surface(store);
    CCalibrGroup group(env, run, surface);
    TAGCalibrParams p = CCalibrParams::Defaults();
    p.EmitMode = 1; // calibrators of the modules, none chosen: the start tells so
    group.SetSettings(3, p, {0, 1, 2}, {}, {});
    group.CalculateAll();
    ASSERT_TRUE(group.InitRun(false));
    CCalibrRunner runner(group);
    ASSERT_TRUE(runner.Post(CCalibrRunner::OP_MAIN));
    run.WaitAsked(1);

    bool made = false;
    int askedThen = 0;
    EXPECT_FALSE(runner.Quiesce([&] {
        made = true;
        {
            std::lock_guard lk(run.m);
            askedThen = run.asked;
        }
        run.events << QStringLiteral("change");
    }));
    EXPECT_FALSE(made);
    EXPECT_TRUE(runner.Post(CCalibrRunner::OP_MAIN)); // asked meanwhile: after the change
    run.Answer();
    for (int i = 0; i < 100000 && !(made && runner.IsIdle()); ++i) {
        platform::PumpMessages();
        platform::MsgWaitForEvents({}, false, 1, true);
    }
    // Idle again: the operation asked next has run too.
    ASSERT_TRUE(made);
    EXPECT_EQ(askedThen, 1);
    EXPECT_EQ(run.asked, 2);
    EXPECT_EQ(run.Events({QStringLiteral("ask"), QStringLiteral("change")}),
              QStringList({"ask", "change", "ask"}));
    // Asked while the worker is idle, a change is made at once.
    bool now = false;
    EXPECT_TRUE(runner.Quiesce([&] { now = true; }));
    EXPECT_TRUE(now);
}

TEST_F(CalibrRun, AMainCalibrationWithoutEmittersShowsItsBoxAndStaysInactive)
{
    Start();
    store.SetCalibrState(1, 1, -1, -1);
    group->SetFlagsAll(CCalibrGroup::TF_USER, false); // every channel excluded by the operator
    group->StartCalibrStage();
    EXPECT_FALSE(group->RunActive());
    ASSERT_EQ(run.questions.size(), 1);
    EXPECT_EQ(run.questions[0], QStringLiteral("StartCalibr return"));
}
