// A measurement on network modules end to end: two lines of three modules each, on the enhanced
// transport (one network device per line) and on the standard network transport (both lines on
// one input), brought up by the kernel's initialisation, set up by a new measurement, started and
// stopped without a command left unconfirmed; the data file holds exactly the hits the simulated
// modules sent, hit for hit.
#include "AcqRoadFixture.h"
#include "ThreadCount.h"
#include "tests/common/SimBoardFixture.h"

#include "kernel/hardware/FilterBankFile.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>

using namespace acqtest;
using simtest::Serve;

namespace
{

// The sources emit from 1000 to 1004 simulated seconds after the start of a measurement only, and
// the measurement is stopped at 1006 s (counted from when the start returned, which is later than
// the devices' start): every burst has been sent before the stop, so no hit falls into the moments
// of starting and stopping.
constexpr double kSourcesFromS = 1000.0;
constexpr double kSourcesToS = 1004.0;
constexpr uint64_t kStopAtUs = 1006000000;

std::string Scenario(bool enhanced, const std::string& moduleKeys = {})
{
    std::string s = "[simulation]\ntransport = ";
    s += enhanced ? "enhanced\n" : "network\n";
    s += "seed = 7\n[object]\nwidth = 3\nheight = 1\n";
    // Line 1 on the left, line 2 on the right; the modules quiet enough that only bursts cross
    // their thresholds.
    for (int line = 0; line < 2; ++line) {
        s += "[device]\nkind = 6\nchannels = 3\nnoise_uv = 0.5\n" + moduleKeys;
        s += enhanced ? "input = " + std::to_string(line) + "\naddress = 1\n"
                      : "input = 0\naddress = " + std::to_string(line + 1) + "\n";
        for (int m = 0; m < 3; ++m)
            s += "ch" + std::to_string(m + 1) + " = " + std::to_string(line * 1.5 + 0.25 + m * 0.5) + ", 0.5\n";
    }
    for (const char* x : {"0.6", "2.2"})
        s += std::string("[source]\nx = ") + x + "\ny = 0.4\nrate = 15\namplitude = 85\nstart = " +
             std::to_string(kSourcesFromS) + "\nstop = " + std::to_string(kSourcesToS) + "\n";
    return s;
}

// The workstation's configuration: protocol file, and for the enhanced transport one network
// device per line. The time-outs run on the wall clock while the modules answer only as the test
// moves the simulated clock: they are a minute, which no answer misses on a loaded machine, and a
// command the modules leave unanswered still writes its repeat line. A test that needs short
// command time-outs (cmdTimeoutMs) gets as many attempts as make up that minute.
bool WriteNetConfig(const QString& path, const QString& protocol, int networkDevices,
                    uint32_t cmdTimeoutMs = 0)
{
    CKernel maker;
    maker.m_pConfigMan = new CConfigMan(&maker);
    maker.m_pHard = new CZelkorHard(&maker);
    TAGGeneralCfg& g = maker.m_pHard->m_General;
    constexpr uint32_t kMinuteMs = 60000;
    g.nInfoTimeout = kMinuteMs;
    g.nStartTimeout = kMinuteMs;
    g.nCmdTimeout = kMinuteMs;
    if (cmdTimeoutMs != 0) {
        g.nCmdTimeout = cmdTimeoutMs;
        g.nCmdAttempts = uint16_t(kMinuteMs / cmdTimeoutMs);
    }
    g.bProtocol = 1;
    const QByteArray name = protocol.toUtf8();
    std::memcpy(g.szProtocolFile, name.constData(), size_t(name.size()));
    std::vector<TAGNetDevice> list(static_cast<size_t>(networkDevices));
    for (int i = 0; i < networkDevices; ++i) {
        std::memset(&list[size_t(i)], 0, sizeof(TAGNetDevice));
        const uint8_t ip[4] = {10, 0, 0, uint8_t(i + 1)};
        std::memcpy(list[size_t(i)].bAddr, ip, 4);
    }
    maker.m_pHard->SetNetDevices(list);
    maker.m_pHard->SaveConfig(1);
    return maker.m_pConfigMan->SaveCfgFile(path);
}

// The protocol's dated lines without their date and time.
QStringList ProtocolLines(const QString& path)
{
    const QByteArray b = ReadAll(path);
    QStringList lines;
    if (b.size() < 2)
        return lines;
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
    for (const QString& l : text.split(QStringLiteral("\r\n"))) {
        const int dot = l.indexOf(QStringLiteral(". "));
        if (dot > 0)
            lines << l.mid(dot + 2);
    }
    return lines;
}

// Lets the readers of the inputs catch up with the simulated clock: once nothing waits on an input,
// its reader is woken and a read of it that finds nothing shows that it has handled all it took.
// The clock runs only by hand, so nothing new arrives meanwhile. A reader left behind would see its
// hits after the measurement's stop, or (on the enhanced transport, one reader per line) after the
// other line's records had moved the block time on by more than the time rule allows.
bool DrainInputs(uint32_t inputs)
{
    std::vector<uint32_t> marks(inputs, 0);
    for (uint32_t i = 0; i < inputs; ++i)
        if (!Serve([&] {
                uint32_t pending = 1;
                return ZKD_Sim_GetReads(i, &pending, &marks[i]) == 0 && pending == 0;
            }))
            return false;
    ZKD_Sim_Advance(0);
    return Serve([&] {
        for (uint32_t i = 0; i < inputs; ++i) {
            uint32_t empty = 0;
            if (ZKD_Sim_GetReads(i, nullptr, &empty) != 0 || empty == marks[i])
                return false;
        }
        return true;
    });
}

// What a hit record holds that the kernel copies into its hit unchanged.
using HitValues = std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t>;

HitValues ValuesOf(const TAG_EV_DATA_OUT& h)
{
    return {h.wAmp, h.wDuration, h.wRiseTime, h.wCounts, h.wEnergy[0], h.wEnergy[1], h.wEnergy[2]};
}

HitValues ValuesOf(const zkdrv::DrvHitRecord& r)
{
    uint16_t w[16];
    std::memcpy(w, &r, sizeof w);
    return {w[8], w[7] ? w[7] : uint16_t(1), w[9], w[10], w[11], w[12], w[13]};
}

struct SNetCase {
    const char* name;
    bool enhanced;
};

class NetRoad : public simtest::CSimBoardTest, public ::testing::WithParamInterface<SNetCase>
{
protected:
    QString Protocol() const { return dir.filePath(QStringLiteral("protocol.txt")); }
    // The scenario and the configuration of the transport, the simulation's hit log on.
    void Prepare(bool enhanced, const std::string& moduleKeys = {}, const std::string& extra = {},
                 uint32_t cmdTimeoutMs = 0)
    {
        // The driver's clock thread lives as long as the process: make it before counting.
        ZKD_Drv_M_DLL(2);
        ZKD_Drv_M_Init(0, nullptr);
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        ASSERT_EQ(ZKD_Sim_SetScenarioText((Scenario(enhanced, moduleKeys) + extra).c_str()), 0);
        ASSERT_TRUE(WriteNetConfig(CfgPath(), Protocol(), enhanced ? 2 : 0, cmdTimeoutMs));
        ASSERT_EQ(ZKD_Sim_SetHitLog(1), 0);
    }
    // The kernel's initialisation brings the lines up; a new measurement restarts them (the first
    // asks whether to power the lines: yes), enables and logs in every line and sets its modules
    // up.
    void BringUp(CKernel& kernel, const std::function<void(CKernel&)>& beforeNewMeas = {})
    {
        ASSERT_EQ(kernel.InitKernel(0, CfgPath(), QString()), 1);
        CZelkorHard& hard = *kernel.GetHardPtr();
        ASSERT_TRUE(Serve([&] {
            ZKD_Sim_Advance(10000);
            return hard.IsHardwareInitialised() && hard.RunningThreads() == 0;
        })) << ProtocolLines(Protocol()).join('\n').toStdString();
        ASSERT_EQ(hard.m_nDevices, 2u);
        if (beforeNewMeas)
            beforeNewMeas(kernel);
        boxes.answers = {IDYES};
        ASSERT_EQ(kernel.NewMeas(0, 0), 1);
        ASSERT_TRUE(StartAllowed(kernel))
            << ProtocolLines(Protocol()).join('\n').toStdString() << "\nboxes: " << boxes.texts.join('|').toStdString()
            << "\nstates " << hard.GetDeviceState(0) << " " << hard.GetDeviceState(1) << " threads "
            << hard.RunningThreads();
        ASSERT_EQ(hard.GetMaxChannel(), 6u);
    }
    // The clock runs until the devices allow a start and no hardware worker runs.
    static bool StartAllowed(CKernel& kernel)
    {
        return Serve([&] {
            ZKD_Sim_Advance(10000);
            return kernel.m_bStartAllowed != 0 && kernel.GetHardPtr()->RunningThreads() == 0;
        });
    }
    BoxRecorder boxes;
};

class NetUpload : public NetRoad
{
};

TEST_P(NetRoad, TwoLinesOfModulesAreBroughtUpSetUpAndRecordEveryHitTheySent)
{
    const bool enhanced = GetParam().enhanced;
    ASSERT_NO_FATAL_FAILURE(Prepare(enhanced));

    const int threadsBefore = zktest::ProcessThreads();
    {
        CKernel kernel;
        ASSERT_NO_FATAL_FAILURE(BringUp(kernel));
        CZelkorHard& hard = *kernel.GetHardPtr();
        // The lines take the names their controllers report (on the enhanced transport the name
        // plus ten times the network input).
        {
            std::lock_guard lock(hard.m_Lock);
            std::vector<uint32_t> names = hard.m_arDisplayNums;
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, enhanced ? (std::vector<uint32_t>{1, 11}) : (std::vector<uint32_t>{1, 2}));
        }
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("ВНИМАНИЕ! Подать питание в линию?")});

        QFile data(dir.filePath(QStringLiteral("run.zkd")));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        kernel.D_SetDataFilePtr(&data);
        RunOnWorker([&] { kernel.H_StartSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
        uint64_t start = 0;
        ASSERT_EQ(ZKD_Sim_GetTime(&start), 0);
        uint64_t now = 0;
        // Whole seconds until the sources begin, then tenths, each followed by the readers (as the
        // real clock would let them keep up).
        const uint32_t inputs = enhanced ? 2 : 1;
        while (now < kStopAtUs) {
            const bool quiet = now + 2000000 < uint64_t(kSourcesFromS * 1e6);
            ZKD_Sim_Advance(quiet ? 1000000 : 100000);
            if (!quiet) {
                ASSERT_TRUE(DrainInputs(inputs));
            }
            platform::PumpMessages();
            QCoreApplication::processEvents();
            ZKD_Sim_GetTime(&now);
            now -= start;
        }
        RunOnWorker([&] { kernel.H_StopSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED);
        kernel.D_SetDataFilePtr(nullptr);
        data.close();

        // The protocol: the line logins, and no command that went unconfirmed.
        const QStringList lines = ProtocolLines(Protocol());
        EXPECT_EQ(lines.filter(QStringLiteral("Залогинена линия")).size(), 2)
            << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral("Нет подтверждения")).isEmpty()) << lines.join('\n').toStdString();

        // The simulation's own list against the data file, channel by channel in order.
        {
            uint32_t logged = 0;
            ASSERT_EQ(ZKD_Sim_GetHitLog(0, nullptr, 0, &logged), 0);
            std::vector<ZKD_SIM_HIT> sent(logged);
            ASSERT_EQ(ZKD_Sim_GetHitLog(0, sent.data(), logged, &logged), 0);
            std::map<uint32_t, std::vector<HitValues>> expected;
            for (const ZKD_SIM_HIT& h : sent) {
                zkdrv::DrvHitRecord r;
                std::memcpy(&r, h.record, sizeof r);
                uint32_t address = 0, index = 0;
                std::memcpy(&address, h.record, 4);
                ASSERT_NE(hard.FindChannelByAddress(h.input, address, &index), nullptr)
                    << "input " << h.input << " address " << std::hex << address;
                expected[index].push_back(ValuesOf(r));
            }
            std::vector<SStreamRecord> records;
            ASSERT_TRUE(ParseStream(ReadAll(data.fileName()), &records));
            std::map<uint32_t, std::vector<HitValues>> stored;
            for (const SStreamRecord& r : records)
                if (r.kind == zk::records::REC_HIT) {
                    const auto hit = As<TAG_EV_DATA_OUT>(r.payload);
                    stored[hit.wChannel].push_back(ValuesOf(hit));
                }
            EXPECT_EQ(expected.size(), 6u) << "every module heard a burst";
            EXPECT_EQ(stored, expected);
            EXPECT_GT(logged, 20u);
        }
    }
    EXPECT_TRUE(zktest::ProcessThreadsDownTo(threadsBefore));
}

// A hundred starts and stops in a row: each start runs, each stop ends the measurement and lets
// the devices allow the next start, no worker is left running and none deadlocks; at the end the
// process has the threads it had before.
TEST_P(NetRoad, AHundredStartsAndStopsLeaveNoThreadBehind)
{
    ASSERT_NO_FATAL_FAILURE(Prepare(GetParam().enhanced));
    const int threadsBefore = zktest::ProcessThreads();
    {
        CKernel kernel;
        ASSERT_NO_FATAL_FAILURE(BringUp(kernel));
        QFile data(dir.filePath(QStringLiteral("cycles.zkd")));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        kernel.D_SetDataFilePtr(&data);
        for (int cycle = 0; cycle < 100; ++cycle) {
            RunOnWorker([&] { kernel.H_StartSystem(); });
            ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING) << "cycle " << cycle;
            ZKD_Sim_Advance(200000);
            platform::PumpMessages();
            QCoreApplication::processEvents();
            RunOnWorker([&] { kernel.H_StopSystem(); });
            ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED) << "cycle " << cycle;
            ASSERT_TRUE(StartAllowed(kernel)) << "cycle " << cycle;
        }
        kernel.D_SetDataFilePtr(nullptr);
        const QStringList lines = ProtocolLines(Protocol());
        EXPECT_TRUE(lines.filter(QStringLiteral("Нет подтверждения")).isEmpty()) << lines.join('\n').toStdString();
    }
    EXPECT_TRUE(zktest::ProcessThreadsDownTo(threadsBefore));
}

// The oscillograms of modules that also take the calibrator commands (module flags 0x3001) are
// written as those of plain network modules (0x1001) are. The kernel holds such a module's frames
// to the time quantum of their format word (bits 10-12), which must match the oscillograph's base
// frequency: the modules on a line sample at 4 MHz, a quantum of 0.25 us. (The frames were all
// dropped while the simulated modules claimed 1 MHz with a quantum of 0.5 us, the bit that names
// the channel read as part of the quantum.)
TEST_P(NetRoad, ModulesWithCalibratorsWriteTheirOscillograms)
{
    for (const uint16_t flags : {uint16_t(0x3001), uint16_t(0x1001)}) {
        SCOPED_TRACE(flags);
        char keys[40];
        std::snprintf(keys, sizeof keys, "module_flags = 0x%x\n", flags);
        ASSERT_NO_FATAL_FAILURE(Prepare(GetParam().enhanced, keys));
        CKernel kernel;
        ASSERT_NO_FATAL_FAILURE(BringUp(kernel, [](CKernel& k) { k.GetDataManPtr()->m_bDontWriteSdo = 0; }));
        CZelkorHard& hard = *kernel.GetHardPtr();
        CDataMan& dm = *kernel.GetDataManPtr();
        for (uint32_t c = 0; c < hard.GetMaxChannel(); ++c) {
            ASSERT_EQ(hard.GetChannel(c)->Rec().Osc[0].nBaseRate, 4000u);
            for (uint32_t p = 0; p < hard.GetChannel(c)->GetProfileCount(); ++p) {
                TAGOscSettings& o = hard.GetChannel(c)->Rec(p).Osc[0];
                o.bOn = 1;
                o.bRecord = 1;
            }
        }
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
        uint64_t start = 0, now = 0;
        ZKD_Sim_GetTime(&start);
        const uint32_t inputs = GetParam().enhanced ? 2 : 1;
        while (now < kStopAtUs) {
            const bool quiet = now + 2000000 < uint64_t(kSourcesFromS * 1e6);
            ZKD_Sim_Advance(quiet ? 1000000 : 100000);
            if (!quiet) {
                ASSERT_TRUE(DrainInputs(inputs));
            }
            platform::PumpMessages();
            QCoreApplication::processEvents();
            ZKD_Sim_GetTime(&now);
            now -= start;
        }
        RunOnWorker([&] { kernel.H_StopSystem(); });
        kernel.D_SetDataFilePtr(nullptr);
        kernel.D_SetSDOFilePtr(nullptr);
        data.close();
        osc.close();

        // The frames, back to back: a burst at every module re-arms its oscillograph (the sources
        // emit about 120 bursts).
        const QByteArray frames = ReadAll(osc.fileName());
        qint64 pos = 0;
        int count = 0;
        while (frames.size() - pos >= qint64(sizeof(TAG_SDO_FRAME))) {
            TAG_SDO_FRAME head;
            std::memcpy(&head, frames.constData() + pos, sizeof(head));
            EXPECT_EQ(head.wFormat & 0x1C00, flags == 0x3001 ? 6 << 10 : 0);
            pos += qint64(sizeof(head)) + qint64(head.nPoints) * 2;
            ++count;
        }
        EXPECT_EQ(pos, frames.size());
        EXPECT_GE(count, 100);
    }
}

// A filter bank of type 51 (a band of 100 to 200 kHz at the modules' 4 MHz sampling) in the
// filters folder: the kernel loads it once the network devices have told their kind, and hands it
// to the driver. Uploaded through the hardware manager, every module takes it into a free
// filter-set slot, reports it back (the upload check gives its band) and filters by it. A hit's
// counts per microsecond of its duration are its carrier frequency: before, the modules hear the
// 150 kHz bursts and a 60 kHz source through their own wide set; after, only the 150 kHz ones.
TEST_F(NetUpload, AnUploadedFilterBankIsReportedAndFiltersTheHits)
{
    // The bank file: type code 0xAF51 with the long header (the second variant that modules of
    // firmware 10304 take), cut-offs in Hz as the u32 pair at u32 index (A + B) / 2 + 8. Its table
    // after the 16-byte head: four sections of 64 words (the modules confirm 64 blocks and the
    // closing one), then the check word and the four words of the trailer.
    std::vector<uint8_t> bank(16 + 2 * (4 * 64 + 5), 0);
    auto put16 = [&](size_t at, uint16_t v) {
        bank[at] = uint8_t(v);
        bank[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, uint16_t(v));
        put16(at + 2, uint16_t(v >> 16));
    };
    std::memcpy(bank.data(), "ZKNF", 4);
    put16(4, 0xAF51);
    put32(8, 200);
    put32(12, 4000000);
    put16(16, 2);
    put16(20, 4);
    put32(4 * 11, 100000);
    put32(4 * 11 + 4, 200000);
    for (size_t i = 52; i + 4 < bank.size(); i += 2)
        put16(i, uint16_t(i * 7919u));
    ASSERT_TRUE(CFilterBankFile::Seal(bank));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("FILTERS")));
    {
        QFile f(dir.filePath(QStringLiteral("FILTERS/band.flt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bank.data()), qint64(bank.size()));
    }
    // Besides the 150 kHz sources of 1000-1004 s, a 60 kHz one just after them (in each measurement).
    const std::string sources =
        "[source]\nx = 1.4\ny = 0.4\nrate = 15\namplitude = 85\nfreq_khz = 60\nstart = 1004.2\nstop = 1005.8\n";
    // Short command time-outs: the upload's first rounds always wait for them (the tables go out
    // with the second repetition). Once a table goes out, each module's confirmation of a block
    // re-arms the time-out: it must be long enough that this thread, which moves the simulated
    // clock, is never held up that long on a loaded machine (a module that missed it got the
    // table twice and failed the check; seen with 300 ms under the thread sanitizer).
    ASSERT_NO_FATAL_FAILURE(Prepare(true, {}, sources, 1500));
    CKernel kernel;
    ASSERT_NO_FATAL_FAILURE(BringUp(kernel));
    CZelkorHard& hard = *kernel.GetHardPtr();
    const std::vector<SFilterBank> banks = hard.FilterBanks();
    ASSERT_EQ(banks.size(), 1u) << ProtocolLines(Protocol()).join('\n').toStdString();
    EXPECT_EQ(banks[0].nType, 51u);
    EXPECT_EQ(banks[0].nLowCut, 100u);
    EXPECT_EQ(banks[0].nHighCut, 200u);
    EXPECT_EQ(banks[0].nAdcFreq, 4000u);
    const uint32_t channels = hard.GetMaxChannel();
    ASSERT_EQ(channels, 6u);
    for (uint32_t c = 0; c < channels; ++c)
        EXPECT_FALSE(hard.GetChannel(c)->HasFilterSet(banks[0])) << c;

    // A measurement: the hits the modules send, by carrier (counts per microsecond of duration);
    // the times count from the start.
    const auto measure = [&](uint64_t fromUs, uint64_t stopUs) {
        std::map<int, int> byCarrier; // 60 or 150 kHz -> hits
        EXPECT_EQ(ZKD_Sim_SetHitLog(1), 0);
        RunOnWorker([&] { kernel.H_StartSystem(); });
        EXPECT_EQ(kernel.GetSystemState(), SYS_RUNNING);
        uint64_t start = 0, now = 0;
        ZKD_Sim_GetTime(&start);
        while (now < stopUs) {
            const bool quiet = now + 2000000 < fromUs;
            ZKD_Sim_Advance(quiet ? 1000000 : 100000);
            if (!quiet) {
                EXPECT_TRUE(DrainInputs(2));
            }
            platform::PumpMessages();
            QCoreApplication::processEvents();
            ZKD_Sim_GetTime(&now);
            now -= start;
        }
        RunOnWorker([&] { kernel.H_StopSystem(); });
        uint32_t logged = 0;
        ZKD_Sim_GetHitLog(0, nullptr, 0, &logged);
        std::vector<ZKD_SIM_HIT> sent(logged);
        ZKD_Sim_GetHitLog(0, sent.data(), logged, &logged);
        for (const ZKD_SIM_HIT& h : sent) {
            uint16_t w[16];
            std::memcpy(w, h.record, sizeof w);
            const double perUs = double(w[10]) / std::max<uint16_t>(w[7], 1);
            ++byCarrier[perUs < 0.1 ? 60 : 150];
        }
        return byCarrier;
    };
    std::map<int, int> before = measure(1000000000, 1006000000);
    EXPECT_GT(before[150], 20);
    EXPECT_GT(before[60], 20);

    // The upload of the marked bank (on the hardware manager's worker; no progress window here).
    hard.SetFilterLoadMarks({1});
    RunOnWorker([&] { hard.LoadCheckedFilters(); });
    const QStringList lines = ProtocolLines(Protocol());
    EXPECT_TRUE(lines.filter(QStringLiteral("Не удалось загрузить")).isEmpty())
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("успешно загружен внешний фильтр <100 4000 200>")).size(), 6)
        << lines.join('\n').toStdString();
    for (uint32_t c = 0; c < channels; ++c)
        EXPECT_TRUE(hard.GetChannel(c)->HasFilterSet(banks[0])) << c;

    // A new measurement sets the modules up again and reads their filter sets back: the kernel
    // still knows every module has the uploaded one.
    kernel.m_bStartAllowed = 0; // as the frame's new measurement: the kernel allows the start when ready
    boxes.answers = {IDYES};
    ASSERT_EQ(kernel.NewMeas(0, 0), 1);
    ASSERT_TRUE(StartAllowed(kernel)) << ProtocolLines(Protocol()).join('\n').toStdString();
    for (uint32_t c = 0; c < channels; ++c)
        EXPECT_TRUE(hard.GetChannel(c)->HasFilterSet(banks[0])) << c;
    // So the same bank marked again is not loaded again.
    const qsizetype uploaded = ProtocolLines(Protocol()).filter(QStringLiteral("успешно загружен")).size();
    hard.SetFilterLoadMarks({1});
    RunOnWorker([&] { hard.LoadCheckedFilters(); });
    EXPECT_EQ(ProtocolLines(Protocol()).filter(QStringLiteral("успешно загружен")).size(), uploaded);

    // The modules work with the table they were given.
    std::map<int, int> after = measure(1000000000, 1006000000);
    EXPECT_GT(after[150], 20);
    EXPECT_EQ(after[60], 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, NetRoad,
                         ::testing::Values(SNetCase{"Enhanced", true}, SNetCase{"Standard", false}),
                         [](const ::testing::TestParamInfo<SNetCase>& i) { return std::string(i.param.name); });

} // namespace
