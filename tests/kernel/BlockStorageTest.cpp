// The per-channel storages and the completion of a block: hit buffers growing by doubling, the
// arrival list of shown channels, a block completed on another thread whose values the windows read
// through the D_Get members while the block is still intact, windows that take their time, the
// oscillogram notices, the axis limit, and the accessors of the interval rows.
#include "DataSideFixture.h"

#include "kernel/DataMessages.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace dstest;

namespace
{

constexpr UINT kViewMsg = 0x4580;
constexpr UINT kOscMsg = 0x4577;
constexpr int kViewTag = 6;
constexpr int kOscTag = 2;

class Blocks : public DataSide
{
protected:
    void SetUp() override
    {
        DataSide::SetUp();
        MakeChannels(4);
        kernel.D_SetUpperLimitTime(0, 1, 1000000); // 60 intervals of 1 s
        kernel.H_QueryStart();
        ASSERT_EQ(kernel.m_bStartAllowed, 1);
        kernel.SetSystemState(SYS_RUNNING);
        log.clear();
    }
    CLogWnd& ViewWindow()
    {
        if (!view) {
            view = std::make_unique<CLogWnd>(&log, kViewTag);
            kernel.D_RegisterHandler(HANDLER_LIST_VIEW, view->GetSafeHwnd(), kViewMsg);
        }
        return *view;
    }
    CLogWnd& OscWindow()
    {
        if (!osc) {
            osc = std::make_unique<CLogWnd>(&log, kOscTag);
            kernel.D_RegisterHandler(HANDLER_LIST_OSC, osc->GetSafeHwnd(), kOscMsg);
        }
        return *osc;
    }
    std::vector<SLogged> Of(int tag) const
    {
        std::vector<SLogged> out;
        for (const SLogged& m : log)
            if (m.tag == tag)
                out.push_back(m);
        return out;
    }
    std::unique_ptr<CLogWnd> view;
    std::unique_ptr<CLogWnd> osc;
};

TEST_F(Blocks, HitBuffersGrowByDoublingAndTheArrivalListKeepsShownChannels)
{
    CDataMan& d = Data();
    ASSERT_EQ(d.m_arHitCapacity.size(), 4u);
    EXPECT_EQ(d.m_arHitCapacity[0], 1024u);
    for (uint16_t i = 0; i < 1024; ++i)
        ASSERT_TRUE(d.StoreHit(Hit(0, uint16_t(100 + i % 50))));
    // The 1024th hit filled the buffer: it doubled and the hit is kept and listed.
    EXPECT_EQ(d.m_arHitCapacity[0], 2048u);
    EXPECT_EQ(d.m_arHitCount[0], 1024u);
    EXPECT_EQ(d.m_nArrivalCount, 1024u);
    EXPECT_EQ(d.m_arHitBuf[0][1023].wAmp, 100 + 1023 % 50);
    for (uint32_t i = 1024; i < 2048; ++i)
        ASSERT_EQ(d.m_arParallel[0][i], 0u);

    // A hidden channel's entry is overwritten by the next hit of a shown channel.
    Hard().GetChannel(1)->Rec().bShown = 0;
    EXPECT_TRUE(d.StoreHit(Hit(1, 70)));
    EXPECT_EQ(d.m_nArrivalCount, 1024u);
    EXPECT_EQ(d.m_arArrival[1024], 1);
    EXPECT_TRUE(d.StoreHit(Hit(2, 80)));
    EXPECT_EQ(d.m_nArrivalCount, 1025u);
    EXPECT_EQ(d.m_arArrival[1024], 2);
    EXPECT_EQ(d.m_arHitCount[1], 1u);

    // A channel beyond the storages is not kept.
    EXPECT_FALSE(d.StoreHit(Hit(9, 80)));

    // Reset keeps the buffers and their capacities.
    d.ResetBlockStorages();
    EXPECT_EQ(d.m_arHitCount[0], 0u);
    EXPECT_EQ(d.m_arHitCapacity[0], 2048u);
    EXPECT_EQ(d.m_nArrivalCount, 0u);
}

TEST_F(Blocks, TheWindowsReadTheCompletedBlockThroughTheAccessorsWhileItIsIntact)
{
    CDataMan& d = Data();
    kernel.m_bMaxCountWnd = 1;
    // The block as the record handlers leave it.
    for (uint16_t a : {120, 300, 90})
        d.StoreHit(Hit(0, a, 100, uint16_t(a / 10)));
    TAG_EV_AVG_OUT avg{};
    avg.wChannel = 0;
    d.m_arAvg.push_back(avg);
    SChanStat& s0 = d.m_pStat[0]; // plain sums over e hits
    s0.nHitSum = 4;
    s0.nAmpSum = 400;
    s0.nDurSum = 800;
    s0.nRiseSum = 80;
    s0.nCountsSum = 40;
    s0.dEnergy = 1000;
    s0.nMaxAmp10 = 150;
    s0.nLostSum = 2;
    s0.nNoiseCountSum = 10;
    s0.nCode25Sum = 50;
    s0.nCode9Sum = 300;
    s0.nCode8Sum = 200;
    const uint16_t radio[5] = {0x123, 1, 2, 3, 4};
    std::memcpy(s0.bRadio, radio, sizeof radio);
    d.m_pParamSums[0].dwWeight[1] = 2;
    d.m_pParamSums[0].dwValue[1] = uint32_t(-10); // value sums are signed
    SChanStat& s2 = d.m_pStat[2]; // compressed averages: per-record means, quantum code 2 (2 us)
    s2.nHitSum = 4;
    s2.nAmpSum = 400;
    s2.nDurSum = 50;
    s2.wNoiseFlag = 2;
    s2.wModuleFlags = MODFLAGS_COMPRESSED;
    SChanStat& s3 = d.m_pStat[3]; // averages without the compressed flags: the sums are means
    s3.nHitSum = 4;
    s3.nAmpSum = 400;
    s3.nDurSum = 50;
    s3.wNoiseFlag = 2;
    d.m_pPrevStat[3].nNoiseCountSum = 5; // no noise in this interval: the previous one's
    d.m_pPrevStat[3].nCode8Sum = 60;

    struct SSeen {
        double amp[4], duration[4], events[4], energy[4], tig[4], lost[4], noise[4], asl[4], rms[4],
            maxAmp[4];
        double param1;
        UINT radio0;
        ZPOINT maxMaxAmp;
        uint32_t hitsInBlock = 0;
        size_t avgInBlock = 0;
        uint32_t arrival = 0;
    } seen{};
    ViewWindow().hook = [&](UINT, WPARAM w, LPARAM) {
        if (w != VIEW_BLOCK_READY)
            return;
        for (int c = 0; c < 4; ++c) {
            seen.amp[c] = kernel.D_GetAvgAmp(0)[c];
            seen.duration[c] = kernel.D_GetAvgDuration(0)[c];
            seen.events[c] = kernel.D_GetAvgEvents(0)[c];
            seen.energy[c] = kernel.D_GetAvgEnergy(0)[c];
            seen.tig[c] = kernel.D_GetAvgTig(0)[c];
            seen.lost[c] = kernel.D_GetLostEvents(0)[c];
            seen.noise[c] = kernel.D_GetNoiseEvents(0)[c];
            seen.asl[c] = kernel.D_GetASLEvents(0)[c];
            seen.rms[c] = kernel.D_GetRMSEvents(0)[c];
            seen.maxAmp[c] = kernel.D_GetMaxAmp(0)[c];
        }
        seen.param1 = kernel.D_GetAvgParamet(0, 1)[0];
        seen.radio0 = kernel.D_GetAvgRadioPar(0, 0)[0];
        seen.maxMaxAmp = kernel.D_GetMaxMaxAmp(0)[0];
        seen.hitsInBlock = d.m_arHitCount[0];
        seen.avgInBlock = d.m_arAvg.size();
    };
    notify.hook = [&](UINT, WPARAM w, LPARAM) {
        if (w == KN_READY_NEW)
            seen.arrival = d.m_nArrivalCount;
    };

    OnAcquisitionThread([&] { d.CompleteBlock(0); });

    EXPECT_DOUBLE_EQ(seen.amp[0], 100.0);
    EXPECT_DOUBLE_EQ(seen.duration[0], 200.0);
    EXPECT_DOUBLE_EQ(seen.events[0], 4.0);
    EXPECT_DOUBLE_EQ(seen.energy[0], 250.0);
    EXPECT_DOUBLE_EQ(seen.tig[0], 10.0);
    EXPECT_DOUBLE_EQ(seen.lost[0], 2.0);
    EXPECT_DOUBLE_EQ(seen.noise[0], 5.0);
    EXPECT_DOUBLE_EQ(seen.asl[0], 30.0);
    EXPECT_DOUBLE_EQ(seen.rms[0], 20.0);
    EXPECT_DOUBLE_EQ(seen.maxAmp[0], 150.0);
    EXPECT_DOUBLE_EQ(seen.param1, -5.0);
    EXPECT_EQ(seen.radio0, 0x123u);
    EXPECT_EQ(seen.maxMaxAmp.x, 300); // kept by the hit store while a maximum-count window is open
    EXPECT_EQ(seen.maxMaxAmp.y, 30);
    // A channel without hits: zero values, noise 1.0 without noise measurements.
    EXPECT_DOUBLE_EQ(seen.amp[1], 0.0);
    EXPECT_DOUBLE_EQ(seen.events[1], 0.0);
    EXPECT_DOUBLE_EQ(seen.noise[1], 1.0);
    // Compressed averages with a noise flag: means over e, durations in the flag's quantum.
    EXPECT_DOUBLE_EQ(seen.amp[2], 100.0);
    EXPECT_DOUBLE_EQ(seen.duration[2], 25.0);
    // Without the compressed flags the sums are already means.
    EXPECT_DOUBLE_EQ(seen.amp[3], 400.0);
    EXPECT_DOUBLE_EQ(seen.duration[3], 100.0);
    EXPECT_DOUBLE_EQ(seen.rms[3], 12.0);
    // The block was whole while the windows and the main frame read it ...
    EXPECT_EQ(seen.hitsInBlock, 3u);
    EXPECT_EQ(seen.avgInBlock, 1u);
    EXPECT_EQ(seen.arrival, 3u);
    // ... and emptied afterwards; the statistics rolled over.
    EXPECT_EQ(d.m_arHitCount[0], 0u);
    EXPECT_TRUE(d.m_arAvg.empty());
    EXPECT_EQ(d.m_pPrevStat[0].nHitSum, 4u);
    EXPECT_EQ(d.m_pStat[0].nHitSum, 0u);
    EXPECT_EQ(d.m_pParamSums[0].dwWeight[1], 0u);
    // Block notice (list 6, wParam 0, lParam 0), then the main frame's notice.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].tag, kViewTag);
    EXPECT_EQ(log[0].wParam, VIEW_BLOCK_READY);
    EXPECT_EQ(log[0].lParam, 0);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{KN_READY_NEW});
    EXPECT_EQ(d.m_nBlockCount, 1u);
}

TEST_F(Blocks, ABlockCompletesWithoutWindowsAndWithSlowOnes)
{
    CDataMan& d = Data();
    d.StoreHit(Hit(0, 100));
    OnAcquisitionThread([&] { d.CompleteBlock(0); });
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{KN_READY_NEW});
    EXPECT_EQ(d.m_arHitCount[0], 0u);

    // A window that takes its time: the acquisition thread waits in the notice, the block stays.
    log.clear();
    d.StoreHit(Hit(0, 100));
    uint32_t hitsAfterWait = 0;
    ViewWindow().hook = [&](UINT, WPARAM, LPARAM) {
        platform::Sleep(30);
        hitsAfterWait = d.m_arHitCount[0];
    };
    OnAcquisitionThread([&] { d.CompleteBlock(0); });
    EXPECT_EQ(hitsAfterWait, 1u);
    EXPECT_EQ(d.m_arHitCount[0], 0u);
}

TEST_F(Blocks, NothingHappensWhileStoppedOrAfterTheStopFlag)
{
    CDataMan& d = Data();
    ViewWindow();
    d.StoreHit(Hit(0, 100));
    kernel.SetSystemState(SYS_STOPPED);
    d.CompleteBlock(0);
    kernel.SetSystemState(SYS_RUNNING);
    // Stopped by the stop itself (2), or by a limit (1) for a block that is not the last.
    for (int stop : {2, 1}) {
        d.m_bStop = stop;
        d.CompleteBlock(stop == 2 ? 1 : 0);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d.m_arHitCount[0], 1u);
    EXPECT_EQ(d.m_nBlockCount, 0u);
}

// A limit stopped the road inside a block: the stop's last block completes it as after an
// operator's stop (the windows' notice, then the location's end while the block is intact), once.
TEST_F(Blocks, AfterALimitTheStopsLastBlockCompletesTheBlock)
{
    CDataMan& d = Data();
    uint32_t hitsAtNotice = 0;
    ViewWindow().hook = [&](UINT, WPARAM, LPARAM) { hitsAtNotice = d.m_arHitCount[0]; };
    d.StoreHit(Hit(0, 100));
    d.m_bStop = CDataMan::kStopByLimit;
    d.CompleteBlock(1);
    platform::PumpMessages();
    ASSERT_EQ(Of(kViewTag).size(), 1u);
    EXPECT_EQ(Of(kViewTag)[0].wParam, VIEW_BLOCK_READY);
    EXPECT_EQ(hitsAtNotice, 1u);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{KN_STOP_LOC});
    EXPECT_EQ(d.m_nBlockCount, 1u);
    EXPECT_EQ(d.m_arHitCount[0], 0u);
    EXPECT_EQ(d.m_bStop.load(), CDataMan::kStopByLimit);
}

// Only the first limit stops (and tells so); a limit reached while the stop closes the files leaves
// the stop's mark, so a second stop delivers no second last block.
TEST_F(Blocks, OnlyTheFirstLimitStopsAndNoneOverridesTheStop)
{
    CDataMan& d = Data();
    ViewWindow();
    EXPECT_TRUE(d.StopByLimit());
    EXPECT_FALSE(d.StopByLimit());
    EXPECT_EQ(d.m_bStop.load(), CDataMan::kStopByLimit);
    d.m_bStop = CDataMan::kStopByStop;
    EXPECT_FALSE(d.StopByLimit());
    EXPECT_EQ(d.m_bStop.load(), CDataMan::kStopByStop);
    d.StoreHit(Hit(0, 100));
    d.CompleteBlock(1);
    EXPECT_TRUE(log.empty());
}

TEST_F(Blocks, TheLastBlockTellsTheMainFrameLocationStop)
{
    Data().CompleteBlock(1);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{KN_STOP_LOC});
}

TEST_F(Blocks, OscillogramNoticesCarryTheLargestOscillogramOfEachChannel)
{
    CDataMan& d = Data();
    OscWindow();
    // No oscillogram in the block: no list-2 message while the oscillograph is off.
    d.CompleteBlock(0);
    EXPECT_TRUE(Of(kOscTag).empty());

    // Channel 2's pending oscillogram: its samples and frame become the current ones.
    kernel.m_nVelChannel[0] = 2;
    TAG_SDO_FRAME f{};
    f.nChannel = 2;
    f.nOscNum = 1;
    f.nRate = 1000;
    f.nPretrigger = 500;
    f.Time = TAG_AETIME{100, 999900};
    d.m_pOscFrame[2] = f;
    d.m_pOscPeak[2] = 77;
    d.OscSlot(2)[0] = 11;
    d.OscSlot(2)[5] = -7;
    d.m_bSdoStopped = 1;
    Hard().SetSdoState(1);
    log.clear();
    d.CompleteBlock(0);
    const auto msgs = Of(kOscTag);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].wParam, (WPARAM(1) << 16) + 2);
    EXPECT_EQ(msgs[0].lParam, 1); // the first notice after the oscillogram stop
    EXPECT_EQ(msgs[1].wParam, VIEW_END_OF_BATCH);
    EXPECT_EQ(d.m_pOscPeak[2], 0u);
    EXPECT_EQ(d.m_OscData[0], 11);
    EXPECT_EQ(d.m_OscData[5], -7);
    EXPECT_EQ(d.m_OscTemp.nChannel, 2u);
    // Velocity measurement: the near sensor's arrival time with the pretrigger (500 us) added.
    EXPECT_EQ(kernel.m_tVelNear.nSec, 101u);
    EXPECT_EQ(kernel.m_tVelNear.nMicroSec, 400);
    const auto codes = Notifications();
    EXPECT_NE(std::find(codes.begin(), codes.end(), KN_READY_NEW_OSC), codes.end());

    // The stop flag is one-shot.
    d.m_pOscPeak[2] = 5;
    log.clear();
    d.CompleteBlock(0);
    ASSERT_FALSE(Of(kOscTag).empty());
    EXPECT_EQ(Of(kOscTag)[0].lParam, 0);
}

struct SAxisCase {
    int timeLimit;
    int repeat;
    int final; // the 60th block is the stop's last
};

class AxisLimit : public Blocks, public ::testing::WithParamInterface<SAxisCase>
{
};

TEST_P(AxisLimit, TheLastIntervalOfTheAxisStopsOrRestartsTheAxis)
{
    const SAxisCase c = GetParam();
    CDataMan& d = Data();
    ViewWindow();
    kernel.D_SetIsType(c.timeLimit, 0, 0, 0, 0);
    kernel.D_SetRepeat(c.repeat);
    ASSERT_EQ(d.m_nIntervals, 61u);
    for (int i = 0; i < 59; ++i)
        d.CompleteBlock(0);
    platform::PumpMessages();
    EXPECT_EQ(d.m_bStop.load(), 0);
    log.clear();
    d.CompleteBlock(c.final); // the 60th block
    platform::PumpMessages(); // the stop notices are posted
    std::vector<SLogged> restarts;
    for (const SLogged& m : Of(kViewTag))
        if (m.wParam == QUERYSTART)
            restarts.push_back(m);
    if (c.final) {
        // The stop ends the measurement: no stop or repeat of the axis after it, no new axis.
        EXPECT_EQ(d.m_bStop.load(), 0);
        EXPECT_EQ(Notifications(), std::vector<WPARAM>{KN_STOP_LOC});
        EXPECT_TRUE(restarts.empty());
    } else if (c.timeLimit) {
        EXPECT_EQ(d.m_bStop.load(), 1);
        const auto codes = Notifications();
        const WPARAM expected = c.repeat ? KN_REPEAT_SYSTEM : KN_STOP_SYSTEM;
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), expected);
        for (const SLogged& m : log) {
            if (m.tag == kNotifyTag && m.wParam == expected) {
                EXPECT_EQ(m.lParam, c.repeat ? 1 : 0);
            }
        }
        EXPECT_TRUE(restarts.empty());
    } else {
        // Without a time limit the windows restart their axis and acquisition goes on.
        EXPECT_EQ(d.m_bStop.load(), 0);
        EXPECT_EQ(d.m_nBlockCount, 0u);
        ASSERT_EQ(restarts.size(), 1u);
        EXPECT_EQ(restarts[0].lParam, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, AxisLimit,
                         ::testing::Values(SAxisCase{1, 0, 0}, SAxisCase{1, 1, 0}, SAxisCase{0, 0, 0},
                                           SAxisCase{1, 0, 1}, SAxisCase{1, 1, 1}, SAxisCase{0, 0, 1}));

TEST_F(Blocks, TheIntervalIsGivenAsMantissaAndScale)
{
    struct {
        UINT interval, mantissa, scale;
    } cases[] = {{500000, 5, 1}, {1000000, 1, 0}, {123, 123, 6}, {2000, 2, 3}, {1500, 15, 4}};
    for (const auto& c : cases) {
        kernel.D_SetUpperLimitTime(0, 1, c.interval);
        UINT intervals = 0, mantissa = 0, measTime = 0, scale = 0;
        kernel.D_GetAvgParam(&intervals, &mantissa, &measTime, &scale);
        EXPECT_EQ(mantissa, c.mantissa) << c.interval;
        EXPECT_EQ(scale, c.scale) << c.interval;
        EXPECT_DOUBLE_EQ(mantissa * std::pow(10.0, 6 - int(scale)), double(c.interval));
        EXPECT_EQ(measTime, 60u);
        EXPECT_EQ(intervals, Data().m_nIntervals);
    }
    // Mantissa and scale only together.
    UINT mantissa = 99;
    kernel.D_GetAvgParam(nullptr, &mantissa, nullptr, nullptr);
    EXPECT_EQ(mantissa, 99u);
}

TEST_F(Blocks, NoiseStatisticsOverTheNewestPositiveLevels)
{
    SNoiseHistory& h = Data().m_pNoiseHist[1];
    for (int i = 0; i < 32; ++i)
        h.fLevel[i] = 0;
    float m = -1, mDb = -1, dev = -1, devDb = -1;
    // Only zero levels: TRUE and all 0.
    EXPECT_EQ(kernel.D_GetNoiseStatistics(1, 40, &m, &mDb, &dev, &devDb), TRUE);
    EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(devDb, 0.0f);
    h.fLevel[0] = 10;
    h.fLevel[1] = 100;
    h.fLevel[31] = 1000; // reached only with n of 32 or more
    EXPECT_EQ(kernel.D_GetNoiseStatistics(1, 2, &m, &mDb, &dev, &devDb), TRUE);
    EXPECT_FLOAT_EQ(m, 55.0f);
    EXPECT_FLOAT_EQ(mDb, 30.0f);
    EXPECT_FLOAT_EQ(dev, 45.0f);
    EXPECT_FLOAT_EQ(devDb, 10.0f);
    EXPECT_EQ(kernel.D_GetNoiseStatistics(1, 40, &m, nullptr, nullptr, nullptr), TRUE);
    EXPECT_FLOAT_EQ(m, 370.0f);
    EXPECT_EQ(kernel.D_GetNoiseStatistics(1, 0, &m, nullptr, nullptr, nullptr), FALSE);
    EXPECT_EQ(kernel.D_GetNoiseStatistics(4, 4, &m, nullptr, nullptr, nullptr), FALSE);
}

TEST_F(Blocks, TheLoadersBlockEndAndTheKeptValueStatistics)
{
    CDataMan& d = Data();
    EXPECT_FALSE(d.IsBlockArrayFull());
    d.m_arParam.resize(1024);
    EXPECT_TRUE(d.IsBlockArrayFull());
    d.ResetBlockStorages();
    for (int i = 0; i < 1024; ++i)
        d.StoreHit(Hit(3, 50));
    EXPECT_TRUE(d.IsBlockArrayFull());

    // S: the ten kept values of a channel over count; Sk: the mean of the newest count values.
    for (int k = 0; k < 10; ++k)
        d.m_pSValues[size_t(k) * 4 + 1] = k + 1;
    for (int k = 0; k < 200; ++k)
        d.m_pSkValues[size_t(k) * 4 + 1] = k;
    EXPECT_DOUBLE_EQ(kernel.H_GetSValue(5, 1), 11.0);
    EXPECT_DOUBLE_EQ(kernel.H_GetSkValue(3, 1), 1.0);
    EXPECT_DOUBLE_EQ(kernel.H_GetSkValue(300, 1), 99.5); // at most the 200 kept
    EXPECT_EQ(kernel.H_GetSValue(0, 1), 0.0);
    EXPECT_EQ(kernel.H_GetSkValue(0, 1), 0.0);
    EXPECT_EQ(kernel.H_GetSValue(1, 4), 0.0); // beyond the channels
}

} // namespace
