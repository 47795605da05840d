// The data side of a measurement: the parameters and their derived values, the preparation's order
// of notices and its failure, and the start, pause and stop steps.
#include "DataSideFixture.h"

#include "kernel/DataMessages.h"

#include <atomic>
#include <memory>
#include <thread>

using namespace dstest;

namespace
{

class DataPrep : public DataSide
{
protected:
    // One window in each of the lists 1 to 8, tagged with its list number.
    void WindowsInEveryList()
    {
        for (int list = 1; list <= 8; ++list) {
            windows.push_back(std::make_unique<CLogWnd>(&log, list));
            kernel.D_RegisterHandler(UINT(list), windows.back()->GetSafeHwnd(), 0x4600 + UINT(list));
        }
    }
    // The preparation's notices: the lists told QUERYSTART (lParam 0), then the main frame's codes.
    std::vector<int> QueryStartLists() const
    {
        std::vector<int> lists;
        for (const SLogged& m : log)
            if (m.tag != kNotifyTag && m.wParam == QUERYSTART && m.lParam == 0)
                lists.push_back(m.tag);
        return lists;
    }
    std::vector<std::unique_ptr<CLogWnd>> windows;
};

TEST_F(DataPrep, TheAxisAndTheIntervalGiveTheDerivedValues)
{
    CDataMan& d = Data();
    struct {
        UINT hours, minutes, interval;
        uint32_t axis, intervals, halfSec, halfUs;
    } cases[] = {
        {0, 0, 1000000, 1800, 1801, 0, 500000}, // no length given: 30 minutes
        {1, 0, 1000000, 3600, 3601, 0, 500000}, // minutes 0 stay 0 with hours
        {0, 1, 500000, 60, 121, 0, 250000},
        {0, 1, 3000001, 60, 21, 1, 500001}, // the half interval rounded half away from zero
    };
    for (const auto& c : cases) {
        kernel.D_SetUpperLimitTime(c.hours, c.minutes, c.interval);
        EXPECT_EQ(d.m_nAxisSec, c.axis) << c.interval;
        EXPECT_EQ(d.m_nIntervals, c.intervals) << c.interval;
        EXPECT_EQ(d.GetIntervalUs(), c.interval);
        EXPECT_EQ(d.m_nHalfSec, c.halfSec);
        EXPECT_EQ(d.m_nHalfUs, c.halfUs);
        EXPECT_EQ(Hard().m_nParamP, c.interval); // sent to the devices at the start
    }

    // An interval of 0 is refused: the one before stays, the axis follows the new length.
    kernel.D_SetUpperLimitTime(0, 1, 500000);
    kernel.D_SetUpperLimitTime(0, 2, 0);
    EXPECT_EQ(d.GetIntervalUs(), 500000u);
    EXPECT_EQ(d.m_nAxisSec, 120u);
    EXPECT_EQ(d.m_nIntervals, 241u);
    EXPECT_EQ(d.m_nHalfUs, 250000u);
    EXPECT_EQ(Hard().m_nParamP, 500000u);
    kernel.D_SetRealLimitTime(100, 159, 0);
    EXPECT_EQ(d.GetIntervalUs(), 500000u);
    EXPECT_EQ(d.m_nIntervals, 121u);

    kernel.D_SetUpperLimitTime(0, 1, 1000000);
    kernel.D_SetRealLimitTime(100, 100, 500000); // an empty span changes nothing
    kernel.D_SetRealLimitTime(200, 100, 500000); // nor does a reversed one
    EXPECT_EQ(d.m_nAxisSec, 60u);
    EXPECT_EQ(d.GetIntervalUs(), 1000000u);
    kernel.D_SetRealLimitTime(100, 159, 500000);
    EXPECT_EQ(d.m_nAxisSec, 60u);
    EXPECT_EQ(d.m_nIntervals, 121u);
    EXPECT_EQ(d.m_nHalfUs, 250000u);

    kernel.D_SetMeasTime(0, 0);
    EXPECT_EQ(d.m_nMeasTime, 60u);
    kernel.D_SetMeasTime(1, 2);
    EXPECT_EQ(d.m_nMeasTime, 3720u);

    UINT limits[4] = {5, 6, 7, 8};
    kernel.D_SetMeasType(limits);
    kernel.D_SetIsType(1, 0, 1, 0, 1);
    EXPECT_EQ(d.m_nHitLimit, 5u);
    EXPECT_EQ(d.m_nCountsLimit, 6u);
    EXPECT_EQ(d.m_nFileLimit, 7u);
    EXPECT_EQ(d.m_nSdoLimit, 8u);
    EXPECT_EQ(d.m_bTimeLimitOn + d.m_bHitLimitOn * 2 + d.m_bCountsLimitOn * 4 + d.m_bFileLimitOn * 8 +
                  d.m_bSdoLimitOn * 16,
              1 + 4 + 16);

    // The loaders' clock from a start time: the ends of the first and second interval.
    kernel.D_SetUpperLimitTime(0, 1, 1500000);
    kernel.D_StartTime(1000);
    EXPECT_EQ(d.m_tStart.nSec, 1000u);
    EXPECT_EQ(d.m_tBlock.nSec, 1000u);
    EXPECT_EQ(d.m_tFirstEnd.nSec, 1001u);
    EXPECT_EQ(d.m_tFirstEnd.nMicroSec, 500000);
    EXPECT_EQ(d.m_tSecondEnd.nSec, 1003u);
    EXPECT_EQ(d.m_tSecondEnd.nMicroSec, 0);

    // The defaults of construction.
    CDataMan fresh(&kernel);
    EXPECT_EQ(fresh.m_nMeasTime, 60u);
    EXPECT_EQ(fresh.m_nIntervals, 1u);
    EXPECT_EQ(fresh.GetIntervalUs(), 1000000u);
    EXPECT_EQ(fresh.m_nHalfUs, 500000u);
    EXPECT_EQ(fresh.m_nFileLimit, 100u);
    EXPECT_EQ(fresh.m_nSdoLimit, 10u);
    EXPECT_EQ(fresh.m_bDontWriteSdo, 1);
    EXPECT_EQ(fresh.m_bDontWriteData, 0);
}

// The windows ask for the interval and the interval count while a new measurement's worker sets
// them: what they get belongs to one setting, never the count of one and the interval of another.
// (A torn read shows here only now and then; ThreadSanitizer reports every unguarded one.)
TEST_F(DataPrep, TheWindowsGetTheIntervalAndItsCountOfOneSetting)
{
    struct SSetting {
        UINT minutes, interval;
        UINT intervals, mantissa, scale;
    };
    const SSetting settings[] = {{1, 1000000, 61, 1, 0}, {2, 500000, 241, 5, 1}};
    kernel.D_SetUpperLimitTime(0, settings[0].minutes, settings[0].interval);
    kernel.D_SetMeasTime(0, settings[0].minutes);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; !stop.load(); ++i) {
            const SSetting& s = settings[i % 2];
            kernel.D_SetUpperLimitTime(0, s.minutes, s.interval);
            kernel.D_SetMeasTime(0, s.minutes);
        }
    });
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        UINT intervals = 0, mantissa = 0, measTime = 0, scale = 0;
        kernel.D_GetAvgParam(&intervals, &mantissa, &measTime, &scale);
        const auto same = [&](const SSetting& s) {
            return intervals == s.intervals && mantissa == s.mantissa && scale == s.scale;
        };
        if (!same(settings[0]) && !same(settings[1]))
            ++torn;
        EXPECT_TRUE(measTime == 60 || measTime == 120) << measTime;
    }
    stop = true;
    worker.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(DataPrep, ThePreparationTellsTheListsInItsOrderThenTheMainFrame)
{
    MakeChannels(3);
    WindowsInEveryList();
    log.clear();
    kernel.H_QueryStart();
    EXPECT_EQ(kernel.m_bStartAllowed, 1);
    // List 7 (the shared pens and brushes) first, list 5 before list 4, list 8 never.
    EXPECT_EQ(QueryStartLists(), (std::vector<int>{7, 1, 2, 3, 5, 4, 6}));
    size_t lastList = 0;
    size_t readyLoc = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].tag != kNotifyTag)
            lastList = i;
        else if (log[i].wParam == KN_READY_LOC)
            readyLoc = i;
    }
    EXPECT_GT(readyLoc, lastList);
    EXPECT_EQ(Data().GetRowCount(), 1u);
    ASSERT_NE(kernel.D_GetAvgAmp(0), nullptr);
}

TEST_F(DataPrep, APreparationWithoutChannelsFailsAfterTellingTheWindows)
{
    WindowsInEveryList();
    kernel.m_bStartAllowed = 0;
    kernel.H_QueryStart();
    EXPECT_EQ(kernel.m_bStartAllowed, 0);
    EXPECT_EQ(QueryStartLists(), (std::vector<int>{7, 1, 2, 3, 5, 4, 6}));
    EXPECT_EQ(kernel.D_GetAvgAmp(0), nullptr);
    // A failed preparation leaves an earlier permission as it was.
    kernel.m_bStartAllowed = 1;
    kernel.H_QueryStart();
    EXPECT_EQ(kernel.m_bStartAllowed, 1);
}

TEST_F(DataPrep, ThePreparationStartsFromZero)
{
    MakeChannels(2);
    CDataMan& d = Data();
    kernel.H_QueryStart();
    d.m_pStat[1].nHitSum = 9;
    d.m_pPrevStat[1].nCode8Sum = 9;
    d.m_pNoiseHist[0].dwMarker = 1;
    d.m_pOscPeak[1] = 50;
    d.m_pParamSums[0].dwValue[2] = 3;
    d.m_nHits = 12;
    d.m_nBlockCount = 4;
    d.m_nIntervalStep = 7;
    d.m_tStart = TAG_AETIME{500, 0};
    kernel.m_nHitStat[20] = kernel.m_nHitStat[21] = kernel.m_nHitStat[23] = kernel.m_nHitStat[24] = 77;
    kernel.m_nHitStat[22] = 77; // the program's own maximum stays
    kernel.m_nCoordMode = 3;
    kernel.m_tVelFar = TAG_AETIME{9, 9};

    ASSERT_TRUE(d.QueryStart());
    EXPECT_EQ(d.m_pStat[1].nHitSum, 0u);
    EXPECT_EQ(d.m_pPrevStat[1].nCode8Sum, 0u);
    EXPECT_EQ(d.m_pNoiseHist[0].dwMarker, 0u);
    EXPECT_EQ(d.m_pOscPeak[1], 0u);
    EXPECT_EQ(d.m_pParamSums[0].dwValue[2], 0u);
    EXPECT_EQ(d.m_nHits, 0u);
    EXPECT_EQ(d.m_nBlockCount, 0u);
    EXPECT_EQ(d.m_nIntervalStep, 0u);
    EXPECT_EQ(d.m_tStart.nSec, 0u);
    EXPECT_EQ(d.m_bFirstStart, 1);
    EXPECT_EQ(d.m_bFirstAvg, 1);
    EXPECT_EQ(d.m_bFirstTimes, 1);
    EXPECT_EQ(kernel.m_nHitStat[20] + kernel.m_nHitStat[21] + kernel.m_nHitStat[23] + kernel.m_nHitStat[24],
              0u);
    EXPECT_EQ(kernel.m_nHitStat[22], 77u);
    EXPECT_EQ(kernel.m_nCoordMode, 0u);
    EXPECT_EQ(kernel.m_tVelFar.nSec, 0u);
    EXPECT_EQ(d.m_pDataFile, nullptr);
}

TEST_F(DataPrep, TheFirstStartTakesTheStartTimeAndAStartAfterAPauseKeepsIt)
{
    MakeChannels(2);
    CDataMan& d = Data();
    kernel.H_QueryStart();
    Hard().m_nStartTime = 5000;

    // Not running yet (the hardware start failed): no start time is taken.
    d.m_bStop = 1;
    EXPECT_TRUE(d.StartAcquisition());
    EXPECT_EQ(d.m_bStop.load(), 0);
    EXPECT_EQ(d.m_tStart.nSec, 0u);
    EXPECT_EQ(d.m_bFirstStart, 1);

    kernel.SetSystemState(SYS_RUNNING);
    d.m_bSaved = 0;
    EXPECT_TRUE(d.StartAcquisition());
    EXPECT_EQ(d.m_tStart.nSec, 5000u);
    EXPECT_EQ(d.m_tStart.nMicroSec, 0);
    EXPECT_EQ(d.m_tBlock.nSec, 5000u);
    EXPECT_EQ(d.m_nNextSaveTime, 5067u);
    EXPECT_EQ(d.m_bFirstStart, 0);
    EXPECT_EQ(d.m_bSaved, 1);

    d.PauseAcquisition();
    EXPECT_EQ(d.m_bPause.load(), 1);
    Hard().m_nStartTime = 6000;
    d.StartAcquisition();
    EXPECT_EQ(d.m_bPause.load(), 0);
    EXPECT_EQ(d.m_tStart.nSec, 5000u);

    // The stop completes the last block with the location stop and drops the files.
    d.StoreHit(Hit(0, 100));
    d.PauseAcquisition();
    log.clear();
    d.StopAcquisition();
    EXPECT_EQ(d.m_bPause.load(), 0);
    EXPECT_EQ(Notifications(), std::vector<WPARAM>{KN_STOP_LOC});
    EXPECT_EQ(d.m_arHitCount[0], 0u);
    EXPECT_EQ(d.m_pDataFile, nullptr);
    EXPECT_EQ(d.m_pSdoFile, nullptr);
}

TEST_F(DataPrep, AnOpenedConfigurationGetsRowsForAStoredFile)
{
    MakeChannels(3);
    CDataMan& d = Data();
    WindowsInEveryList();
    kernel.m_bFastRead = 1;
    d.m_nBlockCount = 3;
    log.clear();
    ASSERT_TRUE(d.OpenConfig());
    EXPECT_EQ(QueryStartLists(), (std::vector<int>{7, 1, 2, 3, 5, 4, 6}));
    EXPECT_EQ(d.GetRowCount(), 61u);
    EXPECT_EQ(d.m_nBlockCount, 0u);
    EXPECT_EQ(d.m_bFirstAvg, 1);
    // Rows are channel-wide and twice the row count is reserved.
    EXPECT_EQ(kernel.D_GetAvgAmp(1) - kernel.D_GetAvgAmp(0), 3);
    EXPECT_EQ(kernel.D_GetAvgAmp(121)[2], 0.0);
    kernel.m_bFastRead = 0;
    ASSERT_TRUE(d.OpenConfig());
    EXPECT_EQ(d.GetRowCount(), 1u);
}

TEST_F(DataPrep, AStoredFileFillsItsRowsInTurnAndAnnouncesThemEvery61)
{
    MakeChannels(2);
    CDataMan& d = Data();
    kernel.m_bFastRead = 1;
    ASSERT_TRUE(d.OpenConfig());
    CLogWnd view(&log, 6);
    kernel.D_RegisterHandler(6, view.GetSafeHwnd(), 0x4580);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < 61; ++k)
            kernel.m_pGainCorr[c * 61 + k] = int32_t(10 * c + k);
    kernel.D_GetAvgParamet(0, 2)[1] = 4.5;
    const uint32_t thresholds[2] = {30, 40};

    // The next row gets the thresholds, the gain entry of the file row and the parametric values.
    d.m_nFileRow = 5;
    log.clear();
    d.NextReplayRow(61, thresholds);
    EXPECT_EQ(d.GetCurRow(), 1u);
    EXPECT_EQ(kernel.D_GetAvgThresh(1)[1], 40.0);
    EXPECT_EQ(kernel.D_GetAvgGain(1)[1], 15.0);
    EXPECT_EQ(kernel.D_GetAvgParamet(1, 2)[1], 4.5);
    EXPECT_TRUE(log.empty());

    // After the 61st row: the block notice with the row count, and rows from row 0 again.
    kernel.D_GetAvgParamet(1, 2)[1] = 7.0;
    d.m_nFileRow = 61;
    d.NextReplayRow(61, thresholds);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].wParam, VIEW_BLOCK_READY);
    EXPECT_EQ(log[0].lParam, 61);
    EXPECT_EQ(d.GetCurRow(), 0u);
    EXPECT_EQ(d.m_nFileRow, 0u);
    EXPECT_EQ(kernel.D_GetAvgParamet(0, 2)[1], 7.0);
    EXPECT_EQ(kernel.D_GetAvgThresh(0)[0], 30.0);
    EXPECT_EQ(kernel.D_GetAvgGain(0)[1], 70.0); // entry 60 of channel 1
    EXPECT_EQ(kernel.m_pGainCorr[61 + 3], 70);
}

} // namespace
