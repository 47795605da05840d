// A measurement on the simulated board (fixed seed) comes back from its files: a data window of
// list 6 gets, block by block, the same interval values and the same hits when the data file is
// replayed (paced) as it got live, and the same values, row by row, when the file is read at once;
// every oscillogram frame is read back byte for byte. What the devices deliver between the final
// block and their stop reaches neither a window nor the file.
#include "AcqRoadFixture.h"
#include "tests/common/SimBoardFixture.h"

#include "common/TextField.h"
#include "kernel/AlarmRecord.h"
#include "kernel/AlarmSoundSink.h"
#include "kernel/DataMessages.h"
#include "kernel/KernelTypes.h"
#include "kernel/WaveImage.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>
#include <thread>

using namespace acqtest;

using simtest::AdvanceAndDrain;
using simtest::Serve;

namespace
{

// The values a data window reads for one interval row.
struct SRow {
    std::vector<double> reals; // every real row of every channel
    std::vector<int32_t> pairs;
    bool operator==(const SRow&) const = default;
};

SRow ReadRow(CKernel& k, UINT row, uint32_t channels)
{
    SRow r;
    using Getter = double* (CKernel::*)(UINT);
    for (Getter g : {&CKernel::D_GetAvgAmp, &CKernel::D_GetAvgEnergy, &CKernel::D_GetAvgRiseTime,
                     &CKernel::D_GetAvgDuration, &CKernel::D_GetAvgEvents, &CKernel::D_GetLostEvents,
                     &CKernel::D_GetNoiseEvents, &CKernel::D_GetASLEvents, &CKernel::D_GetRMSEvents,
                     &CKernel::D_GetAvgTig, &CKernel::D_GetMaxAmp}) {
        const double* v = (k.*g)(row);
        r.reals.insert(r.reals.end(), v, v + channels);
    }
    for (UINT input = 0; input < 4; ++input) {
        const double* v = k.D_GetAvgParamet(row, input);
        r.reals.insert(r.reals.end(), v, v + channels);
    }
    for (auto g : {&CKernel::D_GetMaxMaxAmp, &CKernel::D_GetMaxCount}) {
        const ZPOINT* p = (k.*g)(row);
        for (uint32_t c = 0; c < channels; ++c) {
            r.pairs.push_back(p[c].x);
            r.pairs.push_back(p[c].y);
        }
    }
    return r;
}

// What the windows and the main frame were handed: interval rows, and per block the hits.
struct SSeen {
    std::vector<SRow> rows;
    std::vector<std::vector<uint8_t>> blockHits; // per block notice of the main frame
    size_t hitTotal = 0;
    size_t endOfBatch = 0;
};

class LoaderSim : public simtest::CSimBoardTest
{
protected:
    void SetUp() override
    {
        simtest::CSimBoardTest::SetUp();
        ZKD_Sim_SetSeed(4242);
    }
    // What the main frame takes: the hits of every block, read when the block is handed over.
    void WatchBlocks(CKernel& kernel, CRecorderWindow& frame, SSeen& seen)
    {
        frame.onMessage = [&kernel, &seen](UINT, WPARAM w, LPARAM) -> LRESULT {
            if (w != KN_READY_NEW && w != KN_STOP_LOC)
                return 0;
            CDataMan& dm = *kernel.GetDataManPtr();
            std::vector<uint8_t> hits;
            for (size_t c = 0; c < dm.m_arHitCount.size(); ++c) {
                const auto* p = reinterpret_cast<const uint8_t*>(dm.m_arHitBuf[c]);
                hits.insert(hits.end(), p, p + dm.m_arHitCount[c] * sizeof(TAG_EV_DATA_OUT));
                seen.hitTotal += dm.m_arHitCount[c];
            }
            seen.blockHits.push_back(std::move(hits));
            return 0;
        };
        kernel.SetNotifyWnd(&frame, kNotifyMsg);
    }

    BoxRecorder boxes;
};

} // namespace

TEST_F(LoaderSim, AMeasurementOnTheSimulatedBoardComesBackFromItsFiles)
{
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(0, dir.filePath(QStringLiteral("zelkor.cfg")), QString()), 1);
    CZelkorHard& hard = *kernel.GetHardPtr();
    CDataMan& dm = *kernel.GetDataManPtr();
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
    kernel.m_bMaxCountWnd = 1;
    kernel.m_bMaxAmpWnd = 1;

    // Live: a data window in list 6, the main frame, an oscillogram window in list 2.
    SSeen live;
    CRecorderWindow view, frame, scope;
    view.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == VIEW_BLOCK_READY)
            live.rows.push_back(ReadRow(kernel, 0, channels));
        return 0;
    };
    WatchBlocks(kernel, frame, live);
    const UINT viewHandle = kernel.D_RegisterHandler(6, view.GetSafeHwnd(), WM_USER + 1);
    ASSERT_NE(viewHandle, 0u);
    ASSERT_NE(kernel.D_RegisterHandler(2, scope.GetSafeHwnd(), WM_USER + 2), 0u);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t p = 0; p < hard.GetChannel(c)->GetProfileCount(); ++p) {
            TAGOscSettings& o = hard.GetChannel(c)->Rec(p).Osc[0];
            o.bOn = 1;
            o.bRecord = 1;
        }
    const QString dataPath = dir.filePath(QStringLiteral("run.zkd"));
    const QString oscPath = dir.filePath(QStringLiteral("run.osc"));
    {
        QFile data(dataPath), osc(oscPath);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        ASSERT_TRUE(osc.open(QIODevice::WriteOnly));
        kernel.D_SetDataFilePtr(&data);
        kernel.D_SetSDOFilePtr(&osc);
        dm.m_nMaxSdo = 100000;
        kernel.m_bRecordSdo = 1;
        RunOnWorker([&] { kernel.H_StartSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
        kernel.H_StartSdo();
        for (int step = 0; step < 75; ++step)
            ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
        // The stop in the kernel's order, the devices delivering two more seconds (two interval
        // ends) between the final block and their own stop, as a slow stop on a busy machine lets
        // them: nothing of that reaches a window or the file.
        RunOnWorker([&] { dm.StopAcquisition(); });
        const size_t finalRows = live.rows.size();
        const qint64 finalBytes = data.size();
        for (int step = 0; step < 20; ++step)
            ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
        EXPECT_EQ(live.rows.size(), finalRows) << "a block after the final one";
        RunOnWorker([&] { hard.StopSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED);
        EXPECT_EQ(live.rows.size(), finalRows);
        EXPECT_EQ(data.size(), finalBytes);
    }
    ASSERT_GE(live.rows.size(), 6u);
    ASSERT_EQ(live.rows.size(), live.blockHits.size());
    ASSERT_GT(live.hitTotal, 0u);
    const LONG start = LONG(dm.m_tStart.nSec);
    ASSERT_GT(scope.got.size(), 0u);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();

    // Replay at the highest speed, the block clock taken from the averaged records.
    auto load = [&](bool fast, SSeen& seen) {
        CRecorderWindow window;
        window.onMessage = [&](UINT, WPARAM w, LPARAM l) -> LRESULT {
            if (w == VIEW_BLOCK_READY) {
                if (!fast)
                    seen.rows.push_back(ReadRow(kernel, 0, channels));
                for (LPARAM r = 0; fast && r < l; ++r)
                    seen.rows.push_back(ReadRow(kernel, UINT(r), channels));
            } else if (w == VIEW_END_OF_BATCH) {
                ++seen.endOfBatch;
            }
            return 0;
        };
        const UINT handle = kernel.D_RegisterHandler(6, window.GetSafeHwnd(), WM_USER + 3);
        CRecorderWindow mainFrame;
        WatchBlocks(kernel, mainFrame, seen);
        kernel.m_bOnLineReplay = 1;
        kernel.m_bFastRead = fast ? 1 : 0;
        kernel.m_nReplaySpeed = 9;
        kernel.m_bReadingFile = 1;
        kernel.D_StartTime(start);
        QFile file(dataPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList texts;
        EXPECT_EQ(kernel.D_LoadData(&file, 3, 0, &texts, 1), 1);
        kernel.m_bReadingFile = 0;
        kernel.D_UnRegisterHandler(handle);
        kernel.SetNotifyWnd(&frame, kNotifyMsg);
    };
    kernel.D_UnRegisterHandler(viewHandle);
    frame.onMessage = nullptr;

    SSeen paced;
    load(false, paced);
    EXPECT_EQ(kernel.m_bFileLoaded, 1);
    ASSERT_EQ(paced.rows.size(), live.rows.size());
    for (size_t b = 0; b < live.rows.size(); ++b)
        EXPECT_TRUE(paced.rows[b] == live.rows[b]) << "block " << b;
    ASSERT_EQ(paced.blockHits.size(), live.blockHits.size());
    for (size_t b = 0; b < live.blockHits.size(); ++b)
        EXPECT_TRUE(paced.blockHits[b] == live.blockHits[b]) << "hits of block " << b;
    EXPECT_EQ(paced.endOfBatch, 0u);

    SSeen atOnce;
    load(true, atOnce);
    ASSERT_EQ(atOnce.rows.size(), live.rows.size());
    for (size_t b = 0; b < live.rows.size(); ++b)
        EXPECT_TRUE(atOnce.rows[b] == live.rows[b]) << "row " << b;
    EXPECT_EQ(atOnce.hitTotal, live.hitTotal);
    EXPECT_EQ(atOnce.endOfBatch, 1u);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();

    // Every oscillogram frame, byte for byte.
    QFile osc(oscPath);
    ASSERT_TRUE(osc.open(QIODevice::ReadOnly));
    const QByteArray bytes = osc.readAll();
    CRecorderWindow oscWindow;
    ASSERT_NE(kernel.D_RegisterHandler(2, oscWindow.GetSafeHwnd(), WM_USER + 4), 0u);
    qint64 pos = 0;
    uint32_t frames = 0;
    dm.m_nOscNumber = 0;
    while (pos < bytes.size()) {
        TAG_SDO_FRAME head;
        ASSERT_GE(bytes.size() - pos, qint64(sizeof head));
        std::memcpy(&head, bytes.constData() + pos, sizeof head);
        ASSERT_EQ(kernel.D_LoadOSC(&osc, uint64_t(pos), frames == 0 ? 4096 : 0, 0, 0), 1);
        ++frames;
        const auto* temp = static_cast<const TAG_SDO_FRAME*>(kernel.D_GetOSCTemp());
        EXPECT_EQ(std::memcmp(temp, &head, sizeof head), 0) << "frame " << frames;
        void* samples = nullptr;
        const DWORD n = kernel.D_GetOSCData(&samples);
        ASSERT_GE(n, head.nPoints);
        EXPECT_EQ(std::memcmp(samples, bytes.constData() + pos + sizeof head, size_t(head.nPoints) * 2), 0)
            << "frame " << frames;
        EXPECT_EQ(oscWindow.Count((WPARAM(head.nOscNum) << 16) + head.nChannel) > 0, true);
        pos += qint64(sizeof head) + qint64(head.nPoints) * 2;
        EXPECT_EQ(dm.m_bNextFrame, pos < bytes.size() ? 1 : 0);
        EXPECT_EQ(dm.m_bPrevFrame, frames > 1 ? 1 : 0);
        EXPECT_EQ(dm.m_nOscNumber, frames);
    }
    EXPECT_GT(frames, 0u);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
}

namespace
{

// Keeps the rate of every sound the alarms played.
class CSoundRecorder : public CAlarmSoundSink
{
public:
    bool Play(const CWaveImage& sound) override
    {
        std::lock_guard lock(m);
        rates.push_back(sound.Format().nRate);
        return true;
    }
    size_t Count()
    {
        std::lock_guard lock(m);
        return rates.size();
    }
    std::mutex m;
    std::vector<uint32_t> rates;
};

TAGFilterCond Condition(int32_t code, uint8_t bounds, double lo)
{
    TAGFilterCond c{};
    c.nParam = code;
    c.bUse = 1;
    c.nBounds[0] = bounds;
    c.dMin[0] = lo;
    return c;
}

} // namespace

TEST_F(LoaderSim, AlarmsFireOnTheSimulatedBoard)
{
    CKernel kernel;
    ASSERT_EQ(kernel.InitKernel(0, dir.filePath(QStringLiteral("zelkor.cfg")), QString()), 1);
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

    // A hit alarm (every hit of channel 1 at 0 dB or more: a picture and a sound), an interval alarm
    // (a channel with a hit in the interval: a marker) and a command alarm (key 34: a picture).
    const QString wave = dir.filePath(QStringLiteral("alarm.wav"));
    {
        QByteArray b("RIFF");
        auto u32 = [&b](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&b](uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
        u32(36 + 20);
        b.append("WAVEfmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(22050);
        u32(44100);
        u16(2);
        u16(16);
        b.append("data");
        u32(20);
        b.append(QByteArray(20, '\0'));
        QFile f(wave);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    std::vector<TAGAlarmData> alarms(3);
    for (TAGAlarmData& a : alarms) {
        for (TAGFilterCond& c : a.Cond)
            c.nParam = -1;
        a.bEnabled = 1;
    }
    alarms[0].Cond[0] = Condition(2, 3, 1);
    alarms[0].Cond[0].dMax[0] = 1;
    alarms[0].Cond[1] = Condition(5, 1, 0);
    alarms[0].nPicture = 1;
    alarms[0].bSound = 1;
    CopyWideToAnsi(wave, alarms[0].szSound, int(sizeof alarms[0].szSound));
    alarms[1].Cond[0] = Condition(27, 1, 1);
    alarms[1].bMarker = 1;
    alarms[2].Cond[0] = Condition(34, 0, 0);
    alarms[2].nPicture = 2;
    ASSERT_EQ(kernel.H_UpdateAlarmStorage(UINT(alarms.size()), alarms.data()), 1);
    // The kernel evaluates its own copy: the caller's array may change.
    alarms.assign(alarms.size(), TAGAlarmData{});
    CSoundRecorder sounds;
    dm.SetSoundSink(&sounds);
    kernel.H_SetSound(1);

    // The frame: it keeps the notices and puts an alarm marker into the data file for each marker
    // notice.
    std::vector<UINT> pictures;
    std::vector<std::vector<UINT>> markers;
    CRecorderWindow frame;
    frame.onMessage = [&](UINT, WPARAM w, LPARAM l) -> LRESULT {
        const auto* a = reinterpret_cast<const UINT*>(l);
        if (w == KN_SEND_LD_PICTURE)
            pictures.push_back(a[2]);
        if (w == KN_SEND_ALARM_MARKER) {
            markers.emplace_back(a, a + a[1]);
            kernel.H_InsertTimeMarker(UINT(markers.size()));
        }
        return 0;
    };
    kernel.SetNotifyWnd(&frame, kNotifyMsg);

    const QString dataPath = dir.filePath(QStringLiteral("alarms.zkd"));
    {
        QFile data(dataPath);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        kernel.D_SetDataFilePtr(&data);
        RunOnWorker([&] { kernel.H_StartSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
        for (int step = 0; step < 40; ++step)
            ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
        EXPECT_EQ(kernel.H_CommandProcessing(34), 1);
        RunOnWorker([&] { kernel.H_StopSystem(); });
    }

    // Hit alarms of channel 1 only, a marker per completed block, the command's picture.
    const auto hitPictures = std::count(pictures.begin(), pictures.end(), 1u);
    EXPECT_GT(hitPictures, 0);
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), 2u), 1);
    ASSERT_GE(markers.size(), 2u);
    for (const auto& m : markers) {
        EXPECT_EQ(m[0], 1u) << "the interval alarm";
        ASSERT_GE(m.size(), 4u);
        EXPECT_EQ(m[2], 27u);
        EXPECT_GE(m[3], 1u);
    }
    EXPECT_GE(sounds.Count(), 1u);
    EXPECT_LE(sounds.Count(), size_t(hitPictures));
    // The frame's markers are in the data file, one per marker notice.
    std::vector<SStreamRecord> records;
    ASSERT_TRUE(ParseStream(ReadAll(dataPath), &records));
    size_t fileMarkers = 0;
    for (const SStreamRecord& r : records)
        fileMarkers += r.kind == zk::records::REC_MARKER;
    EXPECT_EQ(fileMarkers, markers.size());
    // The sound thread is done with the recorder before it goes.
    kernel.H_SetSound(0);
    EXPECT_TRUE(Serve([&] { return !dm.IsSoundThreadRunning(); }));
    dm.SetSoundSink(nullptr);
    kernel.SetNotifyWnd(nullptr, 0);
}
