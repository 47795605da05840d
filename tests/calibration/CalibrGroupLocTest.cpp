// The calibration as a location group: its packs pass the parametric gate of its location settings,
// every accepted pack counts one amplitude-criterion event, and the packs' hits go on as located
// hits to the accumulation window while the settings show it.
#include "CalibrFixture.h"
#include "CalibrGroup.h"
#include "CalibrSurface.h"
#include "FakeCalibrRun.h"

#include "../location/LocTestEnv.h"

#include <numeric>

namespace
{

class CalibrLocGroup : public ::testing::Test
{
protected:
    CalibrLocGroup() : store(env), surface(store)
    {
        params = CCalibrParams::Defaults();
        params.Q.Norm = CCalibrParams::ComputeNorm(params);
        frame.channels = 4;
    }
    void Make(bool showAccum)
    {
        env.maxChannel = 4;
        group = std::make_unique<CCalibrGroup>(env, run, surface, &frame, showAccum);
        group->SetViews(&views);
        group->SetSettings(4, params, {0, 1, 2, 3}, {0, 1, 2, 3}, {});
        group->CalculateAll();
        ASSERT_TRUE(group->InitRun(false));
        store.SetCalibrState(1, 1, 0, 0); // the main calibration runs
    }
    void Feed(const std::vector<TAG_EV_DATA_OUT>& hits, bool final)
    {
        run.block.clear();
        for (const auto& h : hits)
            run.block[h.wChannel].push_back(h);
        group->ProcessNewData(0, final);
        run.block.clear();
    }
    // One emission of emitter e at second sec, heard by the other three channels.
    static std::vector<TAG_EV_DATA_OUT> Emission(uint16_t e, uint32_t sec, double receiverDb = 60.0)
    {
        std::vector<TAG_EV_DATA_OUT> hits{Hit(e, sec, 0, 80.0)};
        for (uint16_t r = 0; r < 4; ++r)
            if (r != e)
                hits.push_back(Hit(r, sec, 100 + 20 * r, receiverDb));
        return hits;
    }

    FakeCalibrEnv env;
    FakeCalibrRun run;
    CCalibrStore store;
    CCalibrStoreSurface surface;
    loctest::CTestEnv frame;
    loctest::CRecordingViews views;
    TAGCalibrParams params;
    std::unique_ptr<CCalibrGroup> group;
};

TEST_F(CalibrLocGroup, PacksPassOnlyWhileTheParametricGateIsOpen)
{
    struct Case {
        const char* what;
        uint16_t on;
        int32_t low, high;
        double value; // the gate input's value on the gate channel (none: no parametric row)
        bool row;
        int32_t packs;
    } cases[] = {
        {"no gate", 0, 10, 20, 50, true, 1},
        {"value inside", 1, 10, 20, 15, true, 1},
        {"on the lower bound", 1, 10, 20, 10, true, 1},
        {"below", 1, 10, 20, 9, true, 0},
        {"above", 1, 10, 20, 21, true, 0},
        {"no parametric data: open", 1, 10, 20, 0, false, 1},
    };
    for (const Case& c : cases) {
        params.LocGateOn = c.on;
        params.LocGateMode = 0;
        params.LocGateLow = c.low;
        params.LocGateHigh = c.high;
        params.LocGateInput = 0;
        params.LocGateChannel = 2;
        frame.paramRows.clear();
        if (c.row)
            frame.paramRows[0] = {0, 0, c.value, 0};
        Make(false);
        EXPECT_EQ(group->GetParamGate(), c.on) << c.what;
        Feed(Emission(0, 1), true);
        EXPECT_EQ(store.m_nAcceptedPacks, c.packs) << c.what;
        EXPECT_EQ(store.Count(1, 0, 1), uint32_t(c.packs)) << c.what;
        EXPECT_EQ(group->GetAmpCritEvents(), uint32_t(c.packs)) << c.what;
    }
}

TEST_F(CalibrLocGroup, TheLocationOptionsGoToTheBaseAndBack)
{
    params.DeadTime = 0x80000000u | 700; // switch on, 700 us
    params.ByPeakTime = 5;
    params.LocGateOn = 1;
    params.LocGateMode = 2;
    params.LocGateLow = -40;
    params.LocGateHigh = 90;
    params.LocGateInput = 3;
    params.LocGateChannel = 1;
    Make(false);
    EXPECT_EQ(group->DeadTimeUs(), 700u);
    EXPECT_EQ(group->GetHitsPerEvent(), int(params.MinReceivers + 1));
    group->StoreLocParams();
    const TAGCalibrParams& back = group->Params();
    EXPECT_EQ(back.DeadTime, params.DeadTime);
    EXPECT_EQ(back.ByPeakTime, 1); // stored as 0 or 1
    EXPECT_EQ(back.LocGateMode, 2);
    EXPECT_EQ(back.LocGateLow, -40);
    EXPECT_EQ(back.LocGateHigh, 90);
    EXPECT_EQ(back.LocGateInput, 3);
    EXPECT_EQ(back.LocGateChannel, 1);
    // Without its switch the dead time is kept but not used.
    params.DeadTime = 700;
    Make(false);
    EXPECT_EQ(group->DeadTimeUs(), 0u);
    group->StoreLocParams();
    EXPECT_EQ(group->Params().DeadTime, 700u);
}

TEST_F(CalibrLocGroup, EveryAcceptedPackCountsOneAmplitudeCriterionEvent)
{
    params.MinReceivers = 2;
    params.LocAmpCritOn = 1;
    params.LocAmpCritResidual = 3;
    Make(false);
    std::vector<TAG_EV_DATA_OUT> hits = Emission(0, 1);             // accepted
    for (const auto& h : Emission(1, 2, 90.0))                      // refused: rises along the pack
        hits.push_back(h);
    hits.push_back(Hit(2, 3, 0, 80.0));                             // too small: one receiver
    hits.push_back(Hit(3, 3, 100, 60.0));
    for (const auto& h : Emission(3, 4))                            // accepted
        hits.push_back(h);
    Feed(hits, true);
    EXPECT_EQ(store.m_nAcceptedPacks, 2);
    EXPECT_EQ(group->GetAmpCritEvents(), 2u);
    EXPECT_DOUBLE_EQ(group->GetAmpCritMaxDb(), 80.0); // the emitters' hits are the loudest
    // A new run starts the count again.
    ASSERT_TRUE(group->InitRun(false));
    EXPECT_EQ(group->GetAmpCritEvents(), 0u);
}

TEST_F(CalibrLocGroup, ACalibrationTestPackSmallerThanAnEventCountsWithoutReadingBeyondIt)
{
    params.MinReceivers = 3; // an event of four hits
    Make(false);
    store.SetCalibrState(1, 0, 1, 0); // the calibration test takes packs of two
    Feed({Hit(0, 1, 0, 80.0), Hit(1, 1, 100, 60.0)}, true);
    EXPECT_EQ(store.m_nAcceptedPacks, 1);
    EXPECT_EQ(group->GetAmpCritEvents(), 1u);
    EXPECT_DOUBLE_EQ(group->GetAmpCritMaxDb(), 80.0);
}

TEST_F(CalibrLocGroup, ThePacksHitsReachTheAccumulationWindowOnlyWhenItIsOn)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        views.flushes.clear();
        Make(on);
        EXPECT_EQ(group->GetType(), LOC_TYPE_CALIBR);
        EXPECT_EQ(group->IsAccumOn(), on);
        // Two emissions a second apart and a lone hit of channel 2 outside any pack; a portion
        // that ends early keeps its tail for the last one.
        std::vector<TAG_EV_DATA_OUT> hits = Emission(0, 1);
        hits.push_back(Hit(2, 1, 600000, 60.0));
        Feed(hits, false);
        Feed(Emission(1, 2), true);
        EXPECT_EQ(store.m_nAcceptedPacks, 2);
        if (!on) {
            EXPECT_TRUE(views.flushes.empty());
            continue;
        }
        ASSERT_FALSE(views.flushes.empty());
        // Every hit of both packs counted once on its channel; the lone hit not at all.
        EXPECT_EQ(views.flushes.back(), std::vector<uint32_t>({2, 2, 2, 2}));
        const uint32_t* counted = group->GetLocatedCounters();
        EXPECT_EQ(std::accumulate(counted, counted + 4, 0u), 8u);
    }
}

} // namespace
