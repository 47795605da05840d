// The acquisition road end to end: the kernel started on-line with the simulated board, its poll
// thread reading the driver while the simulated clock is moved by hand, block notices whose
// interval values agree with the hits the devices reported, oscillogram notices, and the data and
// oscillogram files parsed back.
#include "AcqRoadFixture.h"
#include "tests/common/SimBoardFixture.h"

#include "kernel/DataMessages.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

using namespace acqtest;
using simtest::AdvanceAndDrain;
using simtest::Serve;

namespace
{

class SimRoad : public simtest::CSimBoardTest
{
protected:
    BoxRecorder boxes;
};

} // namespace

TEST_F(SimRoad, TheSimulatedBoardsRecordsReachTheWindowsAndTheFiles)
{
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(0, dir.filePath(QStringLiteral("zelkor.cfg")), QString()), 1);
    CZelkorHard& hard = *kernel.GetHardPtr();
    CDataMan& dm = *kernel.GetDataManPtr();
    // The devices load and the interrogation ends; a new measurement sets the devices up and
    // prepares the data side.
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return hard.RunningThreads() == 0;
    }));
    dm.m_bDontWriteSdo = 0;
    ASSERT_EQ(kernel.NewMeas(0, 0), 1);
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
    }));
    const uint32_t channels = hard.GetMaxChannel();
    ASSERT_EQ(channels, 8u);

    // Windows: a data window (list 6) and an oscillogram window (list 2).
    CRecorderWindow view, scope;
    struct SBlock {
        std::vector<double> events;
        TAG_AETIME time; // the block's time: the time of the interval records that opened it
    };
    std::vector<SBlock> blocks;
    uint64_t stored = 0;
    view.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == VIEW_BLOCK_READY) {
            const double* e = kernel.D_GetAvgEvents(0);
            blocks.push_back({std::vector<double>(e, e + channels), dm.m_tBlock});
            for (uint32_t c = 0; c < channels; ++c)
                stored += dm.m_arHitCount[c];
        }
        return 0;
    };
    std::map<uint32_t, std::vector<int16_t>> shown; // by oscillogram time (microseconds of the day)
    scope.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w != QUERYSTART && w != VIEW_END_OF_BATCH) {
            void* p = nullptr;
            const DWORD n = kernel.D_GetOSCData(&p);
            const auto* head = static_cast<const TAG_SDO_FRAME*>(kernel.D_GetOSCTemp());
            const uint32_t points = std::min<uint32_t>(n, head->nPoints);
            shown[head->Time.nSec % 86400 * 1000000u + uint32_t(head->Time.nMicroSec)] =
                std::vector<int16_t>(static_cast<int16_t*>(p), static_cast<int16_t*>(p) + points);
        }
        return 0;
    };
    ASSERT_NE(kernel.D_RegisterHandler(6, view.GetSafeHwnd(), WM_USER + 1), 0u);
    ASSERT_NE(kernel.D_RegisterHandler(2, scope.GetSafeHwnd(), WM_USER + 2), 0u);

    // Oscillograph 1 of every channel on and recorded.
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t p = 0; p < hard.GetChannel(c)->GetProfileCount(); ++p) {
            TAGOscSettings& o = hard.GetChannel(c)->Rec(p).Osc[0];
            o.bOn = 1;
            o.bRecord = 1;
        }

    // The files, then the start on a worker (as the program starts), the oscillographs on.
    QFile data(dir.filePath(QStringLiteral("run.zkd"))), osc(dir.filePath(QStringLiteral("run.osc")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    ASSERT_TRUE(osc.open(QIODevice::WriteOnly));
    kernel.D_SetDataFilePtr(&data);
    kernel.D_SetSDOFilePtr(&osc);
    dm.m_nMaxSdo = 100000;
    kernel.m_bRecordSdo = 1;
    RunOnWorker([&] { kernel.H_StartSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
    kernel.H_StartSdo();
    ASSERT_EQ(kernel.GetSdoState(), 1u);

    for (int second = 0; second < 6; ++second)
        for (int step = 0; step < 10; ++step)
            ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
    // Half an interval more: the stop cuts an interval short.
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
    // The last block and the files.
    RunOnWorker([&] { kernel.H_StopSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED);

    // The data file, kind by kind: every stored hit and the averaged records.
    ASSERT_GE(blocks.size(), 5u);
    std::vector<SStreamRecord> records;
    ASSERT_TRUE(ParseStream(ReadAll(data.fileName()), &records));
    std::map<uint16_t, size_t> kinds;
    for (const SStreamRecord& r : records)
        ++kinds[r.kind];
    EXPECT_EQ(kinds[zk::records::REC_HIT], stored);
    EXPECT_GE(kinds[zk::records::REC_AVG], size_t(channels) * 5);
    for (const auto& [kind, n] : kinds)
        EXPECT_TRUE(kind == zk::records::REC_HIT || kind == zk::records::REC_AVG ||
                    kind == zk::records::REC_PARAM || kind == zk::records::REC_CH_INFO)
            << kind << " x " << n;

    // The devices' count of an interval's hits is the number of hits the kernel stored with times in
    // that interval, from the moment the kernel took its start time: the devices acquire a little
    // earlier (while the start still waits for their confirmations), so a channel's first interval
    // in the file may count hits the kernel never took. A block's interval values are those of the
    // interval records that opened it; the stop's last block adds the hits after each channel's last
    // interval record (the interval the stop cut short, which no device reports).
    auto us = [](const TAG_AETIME& t) { return int64_t(t.nSec) * 1000000 + t.nMicroSec; };
    std::map<std::pair<uint16_t, int64_t>, uint16_t> counted; // (channel, interval end) -> hits
    std::map<uint16_t, int> intervals;                       // per channel, in file order
    std::map<uint16_t, int64_t> lastReport;                  // per channel: its last interval end
    double total = 0;
    for (const SStreamRecord& r : records) {
        if (r.kind != zk::records::REC_AVG)
            continue;
        const auto a = As<TAG_EV_AVG_OUT>(r.payload);
        const uint16_t channel = a.wChannel;
        const uint16_t deviceHits = a.wHits;
        counted[{channel, us(a.Time)}] = deviceHits;
        lastReport[channel] = std::max(lastReport[channel], us(a.Time));
        total += deviceHits;
        size_t hits = 0;
        for (const SStreamRecord& h : records)
            if (h.kind == zk::records::REC_HIT) {
                const auto hit = As<TAG_EV_DATA_OUT>(h.payload);
                hits += hit.wChannel == channel && us(hit.Time) <= us(a.Time) &&
                        us(hit.Time) > us(a.Time) - 1000000;
            }
        if (intervals[channel]++ == 0)
            EXPECT_LE(hits, size_t(deviceHits)) << "channel " << channel << " at " << us(a.Time);
        else
            EXPECT_EQ(hits, size_t(deviceHits)) << "channel " << channel << " at " << us(a.Time);
    }
    EXPECT_GT(total, 0.0);
    std::map<uint16_t, size_t> unreported; // per channel: hits after its last interval record
    for (const SStreamRecord& h : records)
        if (h.kind == zk::records::REC_HIT) {
            const auto hit = As<TAG_EV_DATA_OUT>(h.payload);
            unreported[hit.wChannel] += us(hit.Time) >= lastReport[hit.wChannel];
        }
    for (size_t b = 0; b < blocks.size(); ++b)
        for (uint16_t c = 0; c < channels; ++c) {
            const auto it = counted.find({c, us(blocks[b].time)});
            ASSERT_NE(it, counted.end()) << "block " << b;
            const double cut = b + 1 == blocks.size() ? double(unreported[c]) : 0.0;
            EXPECT_EQ(blocks[b].events[c], double(it->second) + cut) << "block " << b << " channel " << c;
        }

    // The oscillogram file: frames back to back, each naming its own position; every oscillogram a
    // window was shown is in it byte for byte.
    ASSERT_FALSE(shown.empty());
    const QByteArray frames = ReadAll(osc.fileName());
    qint64 pos = 0;
    size_t found = 0, count = 0;
    while (frames.size() - pos >= qint64(sizeof(TAG_SDO_FRAME))) {
        TAG_SDO_FRAME head;
        std::memcpy(&head, frames.constData() + pos, sizeof(head));
        ASSERT_EQ(uint64_t(head.dwPosLow) | (uint64_t(head.dwPosHigh) << 32), uint64_t(pos));
        ASSERT_LT(head.nChannel, channels);
        const qint64 bytes = qint64(head.nPoints) * 2;
        ASSERT_LE(pos + qint64(sizeof(head)) + bytes, frames.size());
        const auto it = shown.find(head.Time.nSec % 86400 * 1000000u + uint32_t(head.Time.nMicroSec));
        if (it != shown.end() && it->second.size() == head.nPoints &&
            std::memcmp(it->second.data(), frames.constData() + pos + sizeof(head), size_t(bytes)) == 0)
            ++found;
        pos += qint64(sizeof(head)) + bytes;
        ++count;
    }
    EXPECT_EQ(pos, frames.size());
    EXPECT_GE(count, shown.size());
    EXPECT_EQ(found, shown.size());
}

// A loud source next to a sensor: the board's converter runs to 32767 counts, and the kernel takes
// every hit up to its full scale. Each hit the board sends (the simulation's hit log) is in the data
// file, the loudest above half the converter's range among them; the sources emit only while the
// measurement runs.
TEST_F(SimRoad, EveryHitUpToTheConvertersFullScaleIsRecorded)
{
    ASSERT_EQ(
        ZKD_Sim_SetScenarioText("[object]\nshape = plate\nwidth = 1\nheight = 1\nattenuation = 10\n"
                                "[device]\nkind = 3\nchannels = 2\nnoise_uv = 4\n"
                                "ch1 = 0.1, 0.1\nch2 = 0.6, 0.1\n"
                                "[source]\nx = 0.12\ny = 0.1\nperiod = 0.1\namplitude = 104\nspread = 3\n"
                                "start = 5\nstop = 7\n"),
        0);
    ASSERT_EQ(ZKD_Sim_SetHitLog(1), 0);
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(0, CfgPath(), QString()), 1);
    CZelkorHard& hard = *kernel.GetHardPtr();
    CDataMan& dm = *kernel.GetDataManPtr();
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return hard.RunningThreads() == 0;
    }));
    ASSERT_EQ(kernel.NewMeas(0, 0), 1);
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
    }));
    QFile data(dir.filePath(QStringLiteral("run.zkd")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    kernel.D_SetDataFilePtr(&data);
    RunOnWorker([&] { kernel.H_StartSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
    // The source emits from 5 to 7 s after the start.
    uint64_t start = 0, now = 0;
    ZKD_Sim_GetTime(&start);
    while (now < start + 8000000) {
        ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
        ZKD_Sim_GetTime(&now);
    }
    RunOnWorker([&] { kernel.H_StopSystem(); });
    data.close();

    uint32_t logged = 0;
    ASSERT_EQ(ZKD_Sim_GetHitLog(0, nullptr, 0, &logged), 0);
    std::vector<ZKD_SIM_HIT> log(logged);
    ASSERT_EQ(ZKD_Sim_GetHitLog(0, log.data(), logged, &logged), 0);
    std::map<uint16_t, int> sent;
    for (const ZKD_SIM_HIT& h : log)
        ++sent[uint16_t(h.record[0] | (h.record[1] << 8))];
    std::vector<SStreamRecord> records;
    ASSERT_TRUE(ParseStream(ReadAll(data.fileName()), &records));
    std::map<uint16_t, int> stored;
    uint16_t loudest = 0;
    for (const SStreamRecord& r : records)
        if (r.kind == zk::records::REC_HIT) {
            const auto h = As<TAG_EV_DATA_OUT>(r.payload);
            ++stored[uint16_t(h.wChannel + 1)];
            loudest = std::max(loudest, h.wAmp);
        }
    EXPECT_EQ(stored, sent);
    EXPECT_GE(sent[1], 19);
    EXPECT_GT(loudest, 16384);
}

// Pauses of half a second, two and a half and eight seconds. The board's time goes on while it is
// paused, and no interval record comes then: the first hits after each continue lie far from the
// block time before the pause, and after the longest pause the first interval records lie far from
// the last ones before it. The kernel keeps every hit the board sent once the kernel had taken its
// start time, in the order the board sent them; each interval of the data file holds the hits its
// device counted; the hit total is the file's; and the live hit total (the blocks' interval values,
// which the time window of the hits sums) counts every hit the board counted.
TEST_F(SimRoad, EveryHitAfterAContinueIsKept)
{
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(0, CfgPath(), QString()), 1);
    CZelkorHard& hard = *kernel.GetHardPtr();
    CDataMan& dm = *kernel.GetDataManPtr();
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return hard.RunningThreads() == 0;
    }));
    ASSERT_EQ(kernel.NewMeas(0, 0), 1);
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
    }));
    const uint32_t channels = hard.GetMaxChannel();
    ASSERT_EQ(channels, 8u);
    CRecorderWindow view;
    double liveTotal = 0;
    size_t blocks = 0;
    view.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == VIEW_BLOCK_READY) {
            ++blocks;
            const double* e = kernel.D_GetAvgEvents(0);
            for (uint32_t c = 0; c < channels; ++c)
                liveTotal += e[c];
        }
        return 0;
    };
    ASSERT_NE(kernel.D_RegisterHandler(6, view.GetSafeHwnd(), WM_USER + 1), 0u);

    QFile data(dir.filePath(QStringLiteral("run.zkd")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    kernel.D_SetDataFilePtr(&data);
    ASSERT_EQ(ZKD_Sim_SetHitLog(1), 0);
    RunOnWorker([&] { kernel.H_StartSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
    ASSERT_TRUE(AdvanceAndDrain(dm, 0));
    // What the board sent while the start still waited for it, before the kernel took its start
    // time, the kernel may have dropped; what it kept of it is in the file.
    uint32_t sentBeforeStart = 0;
    ASSERT_EQ(ZKD_Sim_GetHitLog(0, nullptr, 0, &sentBeforeStart), 0);
    const uint32_t keptBeforeStart = kernel.H_GetSumEvents();
    ASSERT_LE(keptBeforeStart, sentBeforeStart);

    const auto run = [&](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 100)
            ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
    };
    for (const uint32_t pauseMs : {500u, 2500u, 8000u}) {
        run(3000);
        RunOnWorker([&] { kernel.H_PauseSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_PAUSED);
        run(pauseMs);
        RunOnWorker([&] { kernel.H_ContinueSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
    }
    // The stop comes within the interval after the first one the board reported after the last
    // continue: the hits of the interval it cuts short are in no interval record.
    const size_t before = blocks;
    for (int step = 0; step < 20 && blocks == before; ++step)
        ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
    ASSERT_GT(blocks, before);
    run(300);
    // The stop takes the last block first and then stops the devices: what they send meanwhile
    // (the clock moves while the stop waits for them) is not taken.
    uint32_t sentBeforeStop = 0;
    ASSERT_EQ(ZKD_Sim_GetHitLog(0, nullptr, 0, &sentBeforeStop), 0);
    RunOnWorker([&] { kernel.H_StopSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED);
    data.close();

    uint32_t logged = 0;
    ASSERT_EQ(ZKD_Sim_GetHitLog(0, nullptr, 0, &logged), 0);
    std::vector<ZKD_SIM_HIT> log(logged);
    ASSERT_EQ(ZKD_Sim_GetHitLog(0, log.data(), logged, &logged), 0);
    std::vector<SStreamRecord> records;
    ASSERT_TRUE(ParseStream(ReadAll(data.fileName()), &records));
    std::vector<TAG_EV_DATA_OUT> hits;
    for (const SStreamRecord& r : records)
        if (r.kind == zk::records::REC_HIT)
            hits.push_back(As<TAG_EV_DATA_OUT>(r.payload));

    // Every hit sent after the start, in the board's order, up to the stop at least.
    ASSERT_GE(hits.size(), size_t(keptBeforeStart) + (sentBeforeStop - sentBeforeStart));
    ASSERT_LE(hits.size(), size_t(keptBeforeStart) + (log.size() - sentBeforeStart));
    for (size_t i = keptBeforeStart; i < hits.size(); ++i) {
        const TAG_EV_DATA_OUT& h = hits[i];
        const size_t sentAt = sentBeforeStart + (i - keptBeforeStart);
        zkdrv::DrvHitRecord sent;
        std::memcpy(&sent, log[sentAt].record, sizeof sent);
        ASSERT_EQ(h.wChannel + 1u, sent.head.wChannel) << "hit " << sentAt;
        ASSERT_EQ(h.wAmp, sent.wAmplitude) << "hit " << sentAt;
        ASSERT_EQ(h.wCounts, sent.wCounts) << "hit " << sentAt;
    }
    EXPECT_EQ(kernel.H_GetSumEvents(), hits.size());

    // Each interval the board reported holds the hits it counted: those after the channel's
    // interval before (the interval a pause cut short is reported with the first one after the
    // continue). A channel's first interval may count hits the kernel never took.
    auto us = [](const TAG_AETIME& t) { return int64_t(t.nSec) * 1000000 + t.nMicroSec; };
    std::map<uint16_t, int64_t> reported; // per channel: its last interval end
    size_t intervals = 0;
    size_t notTaken = 0; // hits the first intervals counted before the kernel took its start time
    for (const SStreamRecord& r : records) {
        if (r.kind != zk::records::REC_AVG)
            continue;
        const auto a = As<TAG_EV_AVG_OUT>(r.payload);
        const bool first = reported.count(a.wChannel) == 0;
        const int64_t from = first ? 0 : reported[a.wChannel];
        size_t stored = 0;
        for (const TAG_EV_DATA_OUT& h : hits)
            stored += h.wChannel == a.wChannel && us(h.Time) > from && us(h.Time) <= us(a.Time);
        if (first) {
            EXPECT_LE(stored, size_t(a.wHits)) << "channel " << a.wChannel << " at " << us(a.Time);
            notTaken += a.wHits - std::min<size_t>(stored, a.wHits);
        } else
            EXPECT_EQ(stored, size_t(a.wHits)) << "channel " << a.wChannel << " at " << us(a.Time);
        reported[a.wChannel] = us(a.Time);
        ++intervals;
    }
    EXPECT_GE(intervals, size_t(channels) * 10);
    // The live total: every hit of the file (those of the interval the stop cut short too), and
    // those the first intervals counted before the kernel's start.
    EXPECT_EQ(liveTotal, double(hits.size() + notTaken));
}
