// The hardware manager's handling of scripted device records and module reports, and the channel's
// command exchange and switches on their own: failures confirmed by two equal timer reports, the
// synchronisation master check, packet statistics, stored command records, module report items,
// reply accounting, the time-parameter command and the calibrator amplitude.
#include "HardManFixture.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/KernelTypes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>

using namespace hmtest;

namespace
{

constexpr UINT kNotifyMsg = WM_USER + 78;

class NotifySink : public CMsgTarget
{
public:
    ~NotifySink() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) override
    {
        if (message == kNotifyMsg)
            codes.push_back(wParam);
        return 1;
    }
    std::vector<WPARAM> codes;
};

// A driver record of 32 bytes with u16 words at the given offsets.
struct SRecord {
    uint8_t bytes[32] = {};
    SRecord& U16(size_t at, uint16_t v)
    {
        std::memcpy(bytes + at, &v, 2);
        return *this;
    }
    SRecord& U32(size_t at, uint32_t v)
    {
        std::memcpy(bytes + at, &v, 4);
        return *this;
    }
};

class Records : public HardMan
{
protected:
    void SetUp() override
    {
        HardMan::SetUp();
        OpenProtocol();
        // The simulated board takes the module commands, so the last one can be read back.
        ASSERT_EQ(ZKD_Sim_SetScenarioText("[simulation]\ntransport = controller\n[device]\nkind = 3\n"), 0);
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        ASSERT_EQ(ZKD_Drv_M_DLL(2), 0);
        ASSERT_EQ(ZKD_Drv_M_Init(0, nullptr), 0);
    }
    // Devices 1..n on input 0 and their channels (8 each, built with the defaults).
    void Devices(const std::vector<uint32_t>& displays, const std::vector<uint16_t>& kinds, uint32_t state,
                 uint16_t flags2 = 0)
    {
        SetDeviceList(displays, kinds, state);
        Hard().m_arDevFlags2.assign(displays.size(), flags2);
        Hard().m_arSyncRecords.assign(displays.size(), SSyncRecord{});
        Hard().RebuildChannels(uint32_t(8 * displays.size()));
    }
    CChannel& Ch(uint32_t i) { return *Hard().GetChannel(i); }
    int Count(const QString& line) const { return int(Lines().count(line)); }
    void Timer(uint32_t device, uint8_t status)
    {
        SRecord r;
        r.U32(0, device << 16).U16(24, uint16_t(status << 8));
        Hard().OnTimerRecord(0, r.bytes, uint16_t(status << 8), 0, 0);
    }
    void Report(uint32_t address, uint16_t item, std::initializer_list<uint16_t> words)
    {
        uint16_t w[7] = {};
        std::copy(words.begin(), words.end(), w);
        Hard().OnModuleReport(0, address, item, w);
    }
    static zkdrv::DrvModuleCommand LastBlock()
    {
        zkdrv::DrvModuleCommand b{};
        ZKD_Sim_GetLastRegs(nullptr, nullptr, nullptr, &b);
        return b;
    }
};

// ---- Timer records ------------------------------------------------------------------------------

TEST_F(Records, AFailureTakesEffectOnlyWhenTwoTimerRecordsInARowCarryIt)
{
    Devices({5}, {6}, 3, 0x10);
    CZelkorHard& h = Hard();
    const QString shortCircuit = QStringLiteral("Зафиксировано короткое замыкание на входе 05");
    // A good status between two short circuits starts the count again.
    Timer(1, 0x11);
    Timer(1, 0x04);
    Timer(1, 0x11);
    EXPECT_EQ(Count(shortCircuit), 0);
    EXPECT_EQ(h.GetDeviceState(0), 3u);

    // Two overcurrent reports: the device is off, later records of it are ignored.
    const QString overcurrent = QStringLiteral("Зафиксирована перегрузка по току на входе 05");
    Timer(1, 0x12);
    EXPECT_EQ(Count(overcurrent), 0);
    Timer(1, 0x12);
    EXPECT_EQ(Count(overcurrent), 1);
    EXPECT_EQ(h.GetDeviceState(0), 4u);
    EXPECT_TRUE(h.m_ErrorList.contains(overcurrent));
    Timer(1, 0x12);
    Timer(1, 0x11);
    Timer(1, 0x11);
    EXPECT_EQ(Count(overcurrent), 1);
    EXPECT_EQ(Count(shortCircuit), 0);
}

TEST_F(Records, TimerRecordsOfBoardsOnlySwitchThePreamplifierMode)
{
    Devices({2}, {7}, 3, 0x20); // an intermediate amplifier, no failure reports
    SRecord r;
    r.U32(0, 1u << 16);
    Hard().OnTimerRecord(0, r.bytes, 0x1100, 0, 0); // power on (bit 8 clear), status 0x11
    EXPECT_EQ(Ch(0).m_nPreampMode, 1);
    EXPECT_EQ(Ch(7).m_nPreampMode, 1);
    Hard().OnTimerRecord(0, r.bytes, 0x1100, 0, 0x100);
    EXPECT_EQ(Ch(0).m_nPreampMode, 0);
    EXPECT_EQ(Hard().GetDeviceState(0), 3u) << "bit 4 clear: no failure";
}

// ---- Synchronisation records -----------------------------------------------------------------------

TEST_F(Records, TheSynchronisationMasterFaultIsShownOncePerChange)
{
    Devices({1, 2, 3}, {6, 6, 6}, 3);
    CZelkorHard& h = Hard();
    const QString three = QStringLiteral("Ошибка мастера синхронизации 2, работа невозможна!");
    for (int round = 0; round < 2; ++round)
        for (uint32_t d = 1; d <= 3; ++d)
            h.OnSyncError(0, d, 0x0005);
    EXPECT_EQ(Count(three), 1);
    for (const SSyncRecord& r : h.m_arSyncRecords) {
        EXPECT_EQ(r.nVerdict, 2);
        EXPECT_EQ(r.nFailures, 1);
    }

    // Two masters: a slave whose counter is more than 3 away fails, once reported.
    h.OnSyncError(0, 1, 0x000A);
    h.OnSyncError(0, 2, 0x000A);
    h.OnSyncError(0, 3, 0x010B);
    EXPECT_EQ(h.m_arSyncRecords[2].nVerdict, 1);
    const QString packets = QStringLiteral("Ошибка приёма пакетов синхронизации на входе 03!");
    for (int round = 0; round < 2; ++round) {
        h.OnSyncError(0, 1, 0x000A);
        h.OnSyncError(0, 2, 0x000A);
        h.OnSyncError(0, 3, 0x010E);
    }
    EXPECT_EQ(Count(packets), 1);
    EXPECT_EQ(h.m_arSyncRecords[2].nFailures, 3);
    EXPECT_EQ(h.m_arSyncRecords[0].nVerdict, 1);
    h.OnSyncError(0, 1, 0x000A);
    h.OnSyncError(0, 2, 0x000A);
    h.OnSyncError(0, 3, 0x010D); // 3 away: good again
    EXPECT_EQ(h.m_arSyncRecords[2].nVerdict, 1);

    // A single master.
    h.OnSyncError(0, 1, 0x000A);
    h.OnSyncError(0, 2, 0x010A);
    h.OnSyncError(0, 3, 0x010A);
    EXPECT_EQ(Count(QStringLiteral("Ошибка мастера синхронизации 1, работа невозможна!")), 1);
}

// ---- Command records ---------------------------------------------------------------------------------

TEST_F(Records, PacketStatisticsAndModuleLevelConfirmations)
{
    Devices({4}, {3}, 3);
    Hard().OnServiceInfoRecord(0, 1, 2, 900);
    EXPECT_EQ(Count(QStringLiteral("линия 4 модуль 3 версия:  потеряно пакетов: 10.0%!")), 1);
    const qsizetype lines = Lines().size();
    Hard().OnServiceInfoRecord(0, 1, 20, 900); // no such channel
    EXPECT_EQ(Lines().size(), lines);

    struct Case {
        uint16_t code;
        std::array<uint16_t, 8> data;
        uint32_t bits;
    };
    const Case cases[] = {
        {2, {}, 2},
        {10, {}, 64},
        {24, {}, 24},
        {30, {0x15, 0x11}, 128},
        {30, {0x15, 2, 0, 0x1C}, 256},
        {30, {0x15, 2, 0, 1}, 512},
        {30, {0x16, 8, 3}, 128},
        {30, {0x16, 2, 3, 1}, 0},
        {20, {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZelkorHard::ConfirmBitsOfCommand(c.code, c.data.data()), c.bits) << c.code;
}

TEST_F(Records, StoredCommandRecordsReplayIntoTheChannelRecord)
{
    Devices({1}, {3}, 3);
    CZelkorHard& h = Hard();
    auto record = [](uint16_t channel, uint16_t kind, std::initializer_list<uint16_t> words) {
        SRecord r;
        r.U16(8, channel).U16(10, kind);
        size_t at = 12;
        for (uint16_t w : words) {
            r.U16(at, w);
            at += 2;
        }
        return r;
    };
    uint32_t out = 0;
    TAGChanRecord& r = Ch(2).Rec();

    SRecord filters = record(2, 9, {0x0006, 0, 0});
    EXPECT_EQ(h.DecodeServiceRecord(filters.bytes, &out), 0);
    EXPECT_EQ(r.nHighPass, 50u);
    EXPECT_EQ(r.nLowPass, 350u);

    const TAGChanRecord before = r;
    SRecord par = record(2, 10, {4, 7, 2, 3});
    EXPECT_EQ(h.DecodeServiceRecord(par.bytes, &out), 0);
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0) << "input 4 does not exist";
    par = record(2, 10, {1, 0, 2, 3});
    h.DecodeServiceRecord(par.bytes, &out);
    EXPECT_EQ(r.Par[1].bEnabled, 1);
    EXPECT_EQ(r.Par[1].nRateMant, 5);
    EXPECT_EQ(r.Par[1].nRatePow, 2);
    EXPECT_FLOAT_EQ(r.Par[1].fGain, 3.0f);

    // Kind 3: threshold (with its bit 16 from the flag word, only for network modules), times.
    r.bEnabled = 0;
    SRecord time = record(2, 3, {1200, 5000, 400, 40, 26, 0x0001});
    EXPECT_EQ(h.DecodeServiceRecord(time.bytes, &out), 1);
    EXPECT_EQ(out, 1200u) << "a board's flag word is cleared";
    EXPECT_EQ(r.bEnabled, 1);
    EXPECT_EQ(r.nThreshADC, 1200u);
    EXPECT_EQ(r.nMaxDuration, 5000u);
    EXPECT_EQ(r.nPulseCtrl, 400u);
    EXPECT_EQ(r.nDeadTime, 40u);

    // Kind 5: oscillograph 1.
    r.Osc[0].nBaseRate = 2000;
    r.Osc[0].bPretrigOff = 0;
    SRecord osc = record(2, 5, {700, 4, 1000, 128});
    EXPECT_EQ(h.DecodeServiceRecord(osc.bytes, &out), 0);
    EXPECT_EQ(r.Osc[0].bOn, 1);
    EXPECT_EQ(r.Osc[0].nThreshADC, 700u);
    EXPECT_EQ(r.Osc[0].nRate, 500u);
    EXPECT_EQ(r.Osc[0].nPoints, 11000u);
    EXPECT_EQ(r.Osc[0].nPretrigger, 128u);
    SRecord off = record(2, 24, {});
    h.DecodeServiceRecord(off.bytes, &out);
    EXPECT_EQ(r.Osc[0].bOn, 0);

    SRecord gain = record(2, 14, {40});
    EXPECT_EQ(h.DecodeServiceRecord(gain.bytes, &out), 1);
    EXPECT_EQ(out, 40u);
    EXPECT_EQ(r.nGain, 40);

    SRecord beyond = record(8, 14, {40});
    EXPECT_EQ(h.DecodeServiceRecord(beyond.bytes, &out), 0);
    EXPECT_EQ(h.DecodeServiceRecord(gain.bytes, nullptr), 0);
}

// ---- Module reports ------------------------------------------------------------------------------------

TEST_F(Records, AChannelHeaderStoresTheVersionAndAsksForItsItems)
{
    // Reports of a device's first channel are taken without a set-up running.
    Devices({1, 2}, {3, 3}, 3, 0x10);
    Hard().m_General.bFullVersion = 0;
    CChannel& ch = Ch(0);
    Report((1u << 16) | 1, 0, {0, 10305, 15, 3, 2024, 0xC123, 0x0801});
    EXPECT_EQ(ch.m_nFirmware, 10305u);
    EXPECT_EQ(ch.m_nBuild, 0x123u);
    EXPECT_EQ(ch.ModuleVersion(),
              QStringLiteral("15.03.2024 v10305 #291 <module is on the limited functionality mode>"));
    EXPECT_EQ(ch.m_Caps.bLimited, 1);
    EXPECT_EQ(ch.Rec().nModuleFlags, 0x0801);
    EXPECT_EQ(ch.Rec().nDevCaps & DEVCAPS_FILTER_BANK, DEVCAPS_FILTER_BANK);
    // Items 1 to 9 asked, the last one just now.
    EXPECT_EQ(ch.m_nExpected, 0x3FFu);
    EXPECT_EQ(ch.m_nConfirmed, 1u);
    const zkdrv::DrvModuleCommand last = LastBlock();
    EXPECT_EQ(last.dwCommand, 15u);
    EXPECT_EQ(last.dwFirst, 1u);
    EXPECT_EQ(last.dwWord[0], 9u);

    // A module in hardware initialisation error is switched off in every profile.
    CChannel& other = Ch(8);
    Report((2u << 16) | 1, 0, {6, 20020, 1, 1, 2020, 0x8000, 0});
    EXPECT_TRUE(other.IsFailed());
    EXPECT_EQ(other.Rec().bEnabled, 0);
    EXPECT_EQ(other.Rec().bShown, 0);
    EXPECT_EQ(Count(QStringLiteral("Аппаратная ошибка инициализации модуля 1 линия 2!")), 1);
}

TEST_F(Records, ChannelItemsClampTheSettingsIntoTheReportedRanges)
{
    Devices({1, 2}, {3, 7}, 3, 0x10);
    CChannel& board = Ch(0);
    CChannel& kind7 = Ch(8);
    ASSERT_EQ(kind7.GetDeviceKind(), 7);
    for (CChannel* ch : {&board, &kind7}) {
        ch->Rec().nGain = 10;
        ch->Rec().nDeadTime = 1;
    }
    Report((1u << 16) | 1, 1, {54, 94, 1, 2, 1300, 0, 2});
    Report((2u << 16) | 1, 1, {54, 94, 1, 2, 1300, 0, 2});
    for (CChannel* ch : {&board, &kind7}) {
        EXPECT_EQ(ch->m_Caps.nMinGain, 20);
        EXPECT_EQ(ch->m_Caps.nMaxGain, 60);
        EXPECT_EQ(ch->m_Caps.nTimeRange[2][1], 130000u);
        EXPECT_EQ(ch->Rec().nDeadTime, 130000u) << "below the range: the maximum";
    }
    EXPECT_EQ(board.Rec().nGain, 20);
    EXPECT_EQ(kind7.Rec().nGain, 10);

    // The ADC: span and full range give the step; zeros keep the earlier values.
    Report((1u << 16) | 1, 5, {10000, 32768, 1, 327, 9, 8, 2});
    EXPECT_DOUBLE_EQ(board.Rec().fAdcStep, 305.17578125);
    EXPECT_EQ(board.m_Caps.nMaxThresh, 32700u);
    EXPECT_EQ(board.Rec().nMaxThreshADC, 32700u);
    Report((1u << 16) | 1, 5, {0, 0, 1, 327, 9, 8, 2});
    EXPECT_DOUBLE_EQ(board.Rec().fAdcStep, 305.17578125);
    EXPECT_EQ(board.m_Caps.nAdcSpan, 10000000u);
}

TEST_F(Records, DeviceItemsFillTheLinesAndTheFirstChannelsCoefficients)
{
    Devices({3}, {1}, 3, 0x10);
    CZelkorHard& h = Hard();
    h.m_General.bFullVersion = 0;
    h.m_General.bParCoefChanged = 0;
    h.SetQueriedDevice(0, 1);
    Report(1u << 16, 0, {12});
    // Device item 8: K1 of the first channel's inputs 0 and 1 (1.0 for 0).
    Report(1u << 16, 8, {0, 2000, 3000, 4000});
    EXPECT_DOUBLE_EQ(Ch(0).Rec().Par[0].dK1, 1.0);
    EXPECT_DOUBLE_EQ(Ch(0).Rec().Par[1].dK1, 2.0);
    // Channel item 8 of a board: K1 of all four inputs, 0 stays 0.
    Report((1u << 16) | 1, 8, {0, 500, 0, 0});
    EXPECT_DOUBLE_EQ(Ch(0).Rec().Par[0].dK1, 0.0);
    EXPECT_DOUBLE_EQ(Ch(0).Rec().Par[1].dK1, 0.5);

    // Item 12 with a line over its module limit: no lines, no login value, an error box.
    h.m_arChanPerDevice[0] = 8;
    Report(1u << 16, 12, {3, 0x8005, 0, 0});
    EXPECT_EQ(h.m_arModulesPerLine[0], 0u);
    EXPECT_EQ(h.m_arChanPerDevice[0], 0u);
    const QString limit = QStringLiteral("Превышено ограничение по количеству модулей на входе 03 линия 2!");
    EXPECT_TRUE(h.m_ErrorList.contains(limit));
    platform::PumpMessages();
    EXPECT_TRUE(boxes.texts.contains(limit));
    // Item 12 with counts: the packed line sizes and their sum.
    Report(1u << 16, 12, {3, 5, 0, 1, 0, 0});
    EXPECT_EQ(h.m_arModulesPerLine[0], 0x01000503u);
    EXPECT_EQ(h.m_arChanPerDevice[0], 9u);
}

TEST_F(Records, AFilterBankCheckOfAnUnknownBankChangesOnlyTheMasks)
{
    Devices({1}, {1}, 3, 0x10);
    CChannel& ch = Ch(0);
    ch.Rec().nModuleFlags = 0x1001;
    ch.m_Caps.nFilterSetBase = 12;
    ch.m_Caps.nHighPassCount = 2;
    ch.m_nFilterBank = 77;
    ch.m_bBankReload = 1;
    ch.m_nConfirmed = 0x7;
    const int lines = int(Lines().size());
    Report((1u << 16) | 1, 14, {30, 500, 2000});
    EXPECT_EQ(ch.m_nConfirmed, 1u);
    EXPECT_EQ(ch.m_bBankReload, 0);
    EXPECT_EQ(ch.m_nFilterBank, 77u);
    EXPECT_EQ(int(Lines().size()), lines);

    // A filter item fills its set.
    Report((1u << 16) | 1, 12, {100, 400, 2000, 0, 3});
    EXPECT_EQ(ch.m_Caps.nHighPass[3], 100u);
    EXPECT_EQ(ch.m_Caps.nLowPass[3], 400u);
    EXPECT_EQ(ch.m_Caps.nSampling[3], 2000u);
    EXPECT_EQ(ch.m_nConfFilter, 2u);
}

// ---- The command exchange ---------------------------------------------------------------------------

TEST_F(Records, RepliesAreCountedOnceAndCompleteTheExchange)
{
    Devices({1}, {3}, 3);
    CChannel& ch = Ch(0);
    ch.m_nExpected = (1u << 18) | (1u << 4);
    ch.m_nConfirmed = 0;
    EXPECT_FALSE(ch.OnCommandReply(18));
    EXPECT_FALSE(ch.OnCommandReply(18)) << "a duplicate is refused";
    EXPECT_FALSE(ch.OnCommandReply(9)) << "not expected";
    EXPECT_TRUE(ch.OnCommandReply(4));
    EXPECT_EQ(ch.m_ReplyEvent.Wait(0), WAIT_OBJECT_0);
    EXPECT_FALSE(ch.m_bTimerArmed.load());
    EXPECT_FALSE(ch.OnCommandReply(4));
    EXPECT_FALSE(ch.m_bTimerArmed.load()) << "a refused reply does not re-arm the timer";

    // Versions that take no module information query confirm everything at once.
    EXPECT_EQ(ch.StartQuery10(0x10107046), 0);
    EXPECT_EQ(ch.m_nConfirmed, 0xFFFFFFFFu);
    EXPECT_EQ(ch.StartQuery10(0x1020000), 0);

    // A disabled channel's exchange of type 17 is done at once, and it sends no time parameters.
    ch.Rec().bEnabled = 0;
    EXPECT_EQ(ch.StartCommand17(), 0);
    EXPECT_EQ(ch.m_nConfirmed, 1u);
    const zkdrv::DrvModuleCommand before = LastBlock();
    ch.SendTimeParams();
    const zkdrv::DrvModuleCommand after = LastBlock();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// ---- State the threads share ----------------------------------------------------------------------
// The start, pause and stop workers, the command threads and the acquisition thread share the
// system flags and each channel's command bookkeeping; these runs change them on one thread while
// another reads or counts (the ThreadSanitizer build checks them for races).

TEST_F(Records, RepliesAreCountedWhileTheControllingThreadStartsExchanges)
{
    Devices({1}, {3}, 3);
    CChannel& ch = Ch(0);
    std::atomic<bool> done{false};
    std::thread acquisition([&] {
        while (!done.load())
            ch.OnCommandReply(4);
    });
    for (int i = 0; i < 2000; ++i) {
        // An exchange of another channel resets this one's bookkeeping; then a command it expects.
        EXPECT_EQ(ch.StartCommand(4, int32_t(ch.m_nChannel) + 1, 0, 0), 0);
        ch.SendModuleCmd(4, 0, nullptr);
    }
    done = true;
    acquisition.join();
    // A command is accepted at most once per sending.
    EXPECT_LE(ch.m_nCmdTotal[1].load(), ch.m_nCmdTotal[0].load());
    EXPECT_EQ(ch.m_nExpected.load(), 1u << 4);
}

TEST_F(Records, TheSystemStateIsReadWhileAWorkerChangesIt)
{
    CZelkorHard& h = Hard();
    h.SetSystemState(SYS_RUNNING);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 5000; ++i) {
            h.SetSystemState(SYS_BUSY);
            h.SetSystemState(SYS_RUNNING);
        }
        done = true;
    });
    // Running is set before busy is cleared: the reader never sees a stopped system in between.
    bool stoppedSeen = false;
    while (!done.load())
        stoppedSeen = stoppedSeen || h.GetSystemState() == SYS_STOPPED;
    worker.join();
    EXPECT_FALSE(stoppedSeen);
    EXPECT_EQ(h.GetSystemState(), SYS_RUNNING);
}

TEST_F(Records, TheTimeParameterCommandCarriesTheHighBitsInItsFlagWord)
{
    Devices({1}, {3}, 3);
    CChannel& ch = Ch(1);
    TAGChanRecord& r = ch.Rec();
    r.bEnabled = 1;
    r.nThreshADC = 700;
    r.nMaxDuration = 40000;
    r.nPulseCtrl = 500;
    r.nDeadTime = 70000;
    r.nGain = 30;
    r.nGainRef = 26;
    ch.m_nExpected = 0;
    ch.SendTimeParams();
    zkdrv::DrvModuleCommand b = LastBlock();
    EXPECT_EQ(b.dwCommand, 18u);
    EXPECT_EQ(b.dwFirst, 2u);
    EXPECT_EQ(b.dwCount, 6u);
    EXPECT_EQ(b.dwWord[0], 700u);
    EXPECT_EQ(b.dwWord[3], 70000u);
    EXPECT_EQ(b.dwWord[4], 38u) << "gain - reference + 34 for boards";
    EXPECT_EQ(b.dwWord[5], 0x40u);
    EXPECT_EQ(ch.m_nExpected, 1u << 18);
    r.nTimeOption = 1;
    r.nThreshADC = 0x10000;
    ch.SendTimeParams();
    b = LastBlock();
    EXPECT_EQ(b.dwWord[5], 0x141u);
}

// ---- Switches ----------------------------------------------------------------------------------------

TEST_F(Records, CalibratorAmplitudeAndOscillographSwitchesWhileStopped)
{
    Devices({1}, {1}, 3);
    CZelkorHard& h = Hard();
    TAGCalibrDefMod& cal = Ch(0).Rec().Calibr;
    cal.nParam1 = 40;
    cal.fParam2 = 0.004f;
    EXPECT_EQ(h.SetCalibParams(0, 1000), TRUE);
    EXPECT_EQ(cal.nParam3, 140u);
    EXPECT_EQ(cal.nAmpCode, 875u);
    EXPECT_EQ(h.SetCalibParams(0, 5), TRUE);
    EXPECT_EQ(cal.nParam3, 10u);
    EXPECT_EQ(h.SetCalibParams(99, 5), FALSE);
    cal.nParam1 = 0;
    EXPECT_EQ(h.SetCalibParams(0, 5), FALSE) << "no amplitude step";

    // Stopped: the calibrator switch does nothing, a channel switch sends nothing.
    cal.bOn = 0;
    h.SwitchCalibr(0);
    EXPECT_EQ(cal.bOn, 0);
    const int32_t enabled = Ch(3).Rec().bEnabled;
    h.ActivateChannel(3);
    EXPECT_NE(Ch(3).Rec().bEnabled, enabled);

    // All first oscillographs on: only those that were off are toggled; off: exactly those on.
    for (uint32_t i = 0; i < 8; ++i)
        Ch(i).Rec().Osc[0].bOn = i % 2;
    h.TurnAllOSC(1);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Ch(i).Rec().Osc[0].bOn, 1) << i;
    Ch(2).Rec().Osc[0].bOn = 0;
    h.TurnAllOSC(0);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(Ch(i).Rec().Osc[0].bOn, 0) << i;

    // A threshold while stopped takes effect at once; the same value only clears the flag.
    h.SetChannelThresh(4, 500);
    EXPECT_EQ(Ch(4).Rec().nThreshADC, 500u);
    EXPECT_EQ(Ch(4).Rec().bMainChanged, 0);
    Ch(4).Rec().bMainChanged = 1;
    h.SetChannelThresh(4, 500);
    EXPECT_EQ(Ch(4).Rec().bMainChanged, 0);
}

// ---- Set-up ------------------------------------------------------------------------------------------

TEST_F(Records, ASetUpAfterAReLoginPreparesNoMeasurement)
{
    NotifySink sink;
    kernel->SetNotifyWnd(&sink, kNotifyMsg);
    CZelkorHard& h = Hard();
    // No device at all: the set-up starts at once.
    h.m_bReloginOnly = 1;
    h.m_bFullSetup = 0;
    h.StartDeviceSetup();
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0 && h.m_bDevicesPrepared; }));
    EXPECT_EQ(h.m_bReloginOnly, 0);
    EXPECT_EQ(std::count(sink.codes.begin(), sink.codes.end(), KN_START_SYSTEM), 0);

    // A device that is not ready keeps the set-up back; once ready, the measurement is prepared.
    SetDeviceList({1, 2}, {3, 3}, 7);
    h.m_arDevStates[1] = 6;
    h.m_bDevicesPrepared = 0;
    h.m_nStartArg1 = 1;
    h.m_nStartArg2 = 9;
    h.StartDeviceSetup();
    EXPECT_EQ(h.RunningThreads(), 0u);
    h.m_arDevStates[1] = 4; // off: left out
    h.StartDeviceSetup();
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0 && h.m_bDevicesPrepared; }));
    EXPECT_EQ(h.GetDeviceState(0), 3u);
    EXPECT_EQ(h.GetDeviceState(1), 4u);
    EXPECT_EQ(std::count(sink.codes.begin(), sink.codes.end(), KN_START_SYSTEM), 1);
    kernel->SetNotifyWnd(nullptr, 0);
}

} // namespace
