// Filter-bank files: the layouts and their cut-offs, the check words, and damaged files that are
// refused before anything of them is used; the loading step on the simulated board: the suitable
// files of the filters folder become banks handed to the driver, others are skipped or reported.
#include "BankUpload.h"
#include "FilterBankBytes.h"
#include "HardManFixture.h"
#include "ShownWindows.h"

#include "common/TextField.h"
#include "kernel/DataMan.h"
#include "kernel/hardware/FilterBankFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace hmtest;
using namespace fbtest;

namespace
{

// A file of type 0xAF20: cut-offs in kHz as the u16 pair at u16 index 2 x ((A + B) / 2) + 1.
std::vector<uint8_t> LineFile(uint16_t a, uint16_t b, uint16_t lowKHz, uint16_t highKHz, size_t words = 64)
{
    std::vector<uint8_t> f(2 * words, 0);
    std::memcpy(f.data(), "ZKNF", 4);
    Put16(f, 4, 0xAF20);
    Put32(f, 8, 100);
    Put32(f, 12, 2000000);
    Put16(f, 16, a);
    Put16(f, 20, b);
    const size_t i = 2 * ((size_t(a) + b) / 2) + 1;
    Put16(f, 2 * i, lowKHz);
    Put16(f, 2 * i + 2, highKHz);
    CFilterBankFile::Seal(f);
    return f;
}

TEST(FilterBankFile, LayoutsGiveTypeCutOffsKindAndToken)
{
    using R = CFilterBankFile::EResult;
    CFilterBankFile::SInfo info;

    // General layout of a board, sampling frequency 0 meaning 2000 kHz.
    std::vector<uint8_t> f = GeneralFile(0xAF08, 3, 30000, 500000, 0);
    ASSERT_EQ(CFilterBankFile::Parse(f.data(), f.size(), info), R::Ok);
    EXPECT_EQ(info.nKind, 3);
    EXPECT_EQ(info.nType, 3u);
    EXPECT_EQ(info.nLowCut, 30u);
    EXPECT_EQ(info.nHighCut, 500u);
    EXPECT_EQ(info.nAdcKHz, 2000u);
    EXPECT_EQ(info.nFirstWord, 7);
    EXPECT_TRUE(info.bGeneral);
    EXPECT_FALSE(info.bChecked);

    // 0xAF20: checked, type 51, cut-offs from the pair in the middle of A and B.
    f = LineFile(6, 10, 25, 480);
    ASSERT_EQ(CFilterBankFile::Parse(f.data(), f.size(), info), R::Ok);
    EXPECT_EQ(info.nKind, 7);
    EXPECT_EQ(info.nType, 51u);
    EXPECT_EQ(info.nLowCut, 25u);
    EXPECT_EQ(info.nHighCut, 480u);
    EXPECT_STREQ(info.pToken, "ZKCH2ZKFIR");
    EXPECT_FALSE(info.bGeneral);

    // 0xAF51 with the long header: the u32 pair at (A + B) / 2 + 8, in Hz; the second variant.
    f.assign(256, 0);
    std::memcpy(f.data(), "ZKNF", 4);
    Put16(f, 4, 0xAF51);
    Put32(f, 8, 200);
    Put32(f, 12, 1000000);
    Put16(f, 16, 2);
    Put16(f, 20, 4);
    Put32(f, 4 * (3 + 8), 20000);
    Put32(f, 4 * (3 + 8) + 4, 300000);
    ASSERT_TRUE(CFilterBankFile::Seal(f));
    ASSERT_EQ(CFilterBankFile::Parse(f.data(), f.size(), info), R::Ok);
    EXPECT_EQ(info.nKind, 6);
    EXPECT_EQ(info.nLowCut, 20u);
    EXPECT_EQ(info.nHighCut, 300u);
    EXPECT_EQ(info.nAdcKHz, 1000u);
    EXPECT_TRUE(info.bSecondVariant);
    EXPECT_STREQ(info.pToken, "NXM2GFIR");

    // 0xAF61 with the short header 618: the general layout, the check over 307 words from byte 16.
    f = GeneralFile(0xAF61, 51, 50000, 400000, 2000000, CFilterBankFile::kShortHeader);
    ASSERT_GE(f.size(), 16 + 2 * (CFilterBankFile::kShortCheckWords + 2));
    ASSERT_TRUE(CFilterBankFile::Seal(f));
    ASSERT_EQ(CFilterBankFile::Parse(f.data(), f.size(), info), R::Ok);
    EXPECT_EQ(info.nKind, 6);
    EXPECT_EQ(info.nType, 51u);
    EXPECT_EQ(info.nLowCut, 50u);
    EXPECT_TRUE(info.bGeneral);
    EXPECT_FALSE(info.bSecondVariant);
    EXPECT_STREQ(info.pToken, "NXM2FIR");

    // Device kinds of the other type codes.
    for (const auto& [code, kind] : {std::pair<uint16_t, uint16_t>{0xAF18, 4},
                                     {0xAF19, 4},
                                     {0xAF48, 4},
                                     {0xAF22, 7},
                                     {0xAF28, 5},
                                     {0xAF02, 3},
                                     {0x1234, 3}})
        EXPECT_EQ(CFilterBankFile::KindOfFileType(code), kind) << std::hex << code;
}

TEST(FilterBankFile, TheCheckFindsAChangedOrMovedWord)
{
    std::vector<uint8_t> f = LineFile(6, 10, 25, 480);
    ASSERT_TRUE(CFilterBankFile::Check(f.data(), f.size()));
    // One bit of a coefficient.
    std::vector<uint8_t> g = f;
    g[40] ^= 0x01;
    EXPECT_FALSE(CFilterBankFile::Check(g.data(), g.size()));
    // Two words swapped.
    g = f;
    Put16(g, 40, 0x1234);
    Put16(g, 42, 0x5678);
    CFilterBankFile::Seal(g);
    std::swap(g[40], g[42]);
    std::swap(g[41], g[43]);
    EXPECT_FALSE(CFilterBankFile::Check(g.data(), g.size()));
    // The table is fixed: entry 0 is 0 and the entries differ.
    const auto& t = CFilterBankFile::CheckTable();
    EXPECT_EQ(t[0], 0);
    EXPECT_NE(t[1], t[2]);
}

TEST(FilterBankFile, DamagedFilesAreRefusedAndOthersSkipped)
{
    using R = CFilterBankFile::EResult;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        R result;
    };
    std::vector<uint8_t> shortHeader(20, 0);
    std::memcpy(shortHeader.data(), "ZKNF", 4);
    std::vector<uint8_t> badSum = LineFile(6, 10, 25, 480);
    badSum[50] ^= 0x80;
    // A and B pointing past the end of a file whose check words are right.
    std::vector<uint8_t> farIndex = LineFile(6, 10, 25, 480);
    Put16(farIndex, 16, 900);
    Put16(farIndex, 20, 900);
    CFilterBankFile::Seal(farIndex);
    // The header length of the general layout beyond the file.
    std::vector<uint8_t> longHeader = GeneralFile(0xAF08, 3, 30000, 500000);
    Put32(longHeader, 8, 0x7FFFFFF0);
    // The six words cut off by the end of the file.
    std::vector<uint8_t> cut = GeneralFile(0xAF08, 3, 30000, 500000, 2000000, 40);
    cut.resize(16 + 48 + 10);
    // A sampling frequency below 1 kHz would give a bank with sampling rate 0.
    std::vector<uint8_t> slow = GeneralFile(0xAF08, 3, 30000, 500000, 999);
    // The long-header 0xAF51 layout whose pair lies outside.
    std::vector<uint8_t> af51(64, 0);
    std::memcpy(af51.data(), "ZKNF", 4);
    Put16(af51, 4, 0xAF51);
    Put32(af51, 8, 30);
    Put32(af51, 12, 1000000);
    Put16(af51, 16, 40);
    Put16(af51, 20, 40);
    CFilterBankFile::Seal(af51);
    // A short-header file too short for the 307 covered words.
    std::vector<uint8_t> shortCheck = GeneralFile(0xAF61, 51, 50000, 400000, 2000000, 40);
    Put32(shortCheck, 8, CFilterBankFile::kShortHeader);
    std::vector<uint8_t> otherMagic = GeneralFile(0xAF08, 3, 30000, 500000);
    otherMagic[0] = 'X';

    const Case cases[] = {
        {"empty", {}, R::Skipped},
        {"three bytes", {'Z', 'K', 'N'}, R::Skipped},
        {"another magic", otherMagic, R::Skipped},
        {"header cut short", shortHeader, R::Damaged},
        {"wrong check words", badSum, R::Damaged},
        {"indices beyond the file", farIndex, R::Damaged},
        {"header length beyond the file", longHeader, R::Damaged},
        {"layout words cut off", cut, R::Damaged},
        {"sampling below 1 kHz", slow, R::Damaged},
        {"long-header pair outside", af51, R::Damaged},
        {"short header too short for its check", shortCheck, R::Damaged},
    };
    for (const Case& c : cases) {
        CFilterBankFile::SInfo info;
        EXPECT_EQ(CFilterBankFile::Parse(c.file.data(), c.file.size(), info), c.result) << c.name;
    }
}

// The hardware manager on the simulated board (kind 3): 8 banks per group of the driver.
class FilterLoad : public HardMan
{
protected:
    void SetUp() override
    {
        HardMan::SetUp();
        AddDataManager();
        OpenProtocol();
        CZelkorHard& h = Hard();
        h.m_General.nCmdTimeout = 2000;
        h.m_General.nInfoTimeout = 200;
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
    }
    void Write(const QString& folder, const char* name, const std::vector<uint8_t>& bytes)
    {
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // The folder as the kernel's start-up stores it.
    void SetFolder(const QString& folder)
    {
        CopyWideToAnsi(folder, kernel->m_szFiltersFolder, int(sizeof kernel->m_szFiltersFolder));
    }
    // Initialises the board and waits until the manager's threads (the filter loading among
    // them) have ended.
    void Init()
    {
        ASSERT_EQ(Hard().InitHardware(), 1);
        ASSERT_TRUE(PumpUntil([&] { return Hard().RunningThreads() == 0; }, [] { ZKD_Sim_Advance(10000); }));
    }

    // One network device with a line of three modules and one bank of 100 to 200 kHz for them in
    // the filters folder (with another bank of 50 to 400 kHz when asked); initialised, the banks
    // loaded.
    void InitNetworkModules(bool secondBank = false)
    {
        ASSERT_EQ(ZKD_Sim_SetScenarioText("[simulation]\ntransport = enhanced\n"
                                          "[device]\nkind = 6\ninput = 0\naddress = 1\nchannels = 3\n"),
                  0);
        std::vector<TAGNetDevice> net(1);
        std::memset(net.data(), 0, sizeof(TAGNetDevice));
        const uint8_t ip[4] = {10, 0, 0, 1};
        std::memcpy(net[0].bAddr, ip, 4);
        CZelkorHard& h = Hard();
        h.SetNetDevices(net);
        // The modules answer as the simulated clock moves: no wall-clock time-out may expire first.
        h.m_General.nInfoTimeout = 60000;
        h.m_General.nCmdTimeout = 60000;
        const QString folder = Path("banks");
        Write(folder, "band.flt", ModuleBank(100000, 200000));
        if (secondBank)
            Write(folder, "wide.flt", ModuleBank(50000, 400000));
        SetFolder(folder);
        ASSERT_EQ(h.InitHardware(), 1);
        ASSERT_TRUE(PumpUntil([&] { return h.IsHardwareInitialised() && h.RunningThreads() == 0; },
                              [] { ZKD_Sim_Advance(10000); }));
        const std::vector<SFilterBank> banks = h.FilterBanks();
        ASSERT_EQ(banks.size(), secondBank ? 2u : 1u) << Lines().join('\n').toStdString();
        for (const SFilterBank& bank : banks)
            ASSERT_EQ(bank.nType, 51u);
    }

    // A new measurement as the program prepares it (the start-allowed flag cleared; the line is
    // powered: yes), on a thread of its own while this one serves the devices' reports; done when
    // the kernel may start.
    bool NewMeasurement()
    {
        kernel->m_bStartAllowed = 0;
        boxes.answers = {IDYES};
        return RunWhileClockMoves(Hard(), [&] { kernel->NewMeas(0, 0); }) &&
               PumpUntil([&] { return kernel->m_bStartAllowed != 0; }, [] { ZKD_Sim_Advance(10000); });
    }
    // The bank marked for loading, and chosen for every channel as the channel page takes an
    // external filter: its cut-offs and sampling frequency, and the bank's number.
    void ChooseTheBankForEveryChannel(const SFilterBank& bank)
    {
        Hard().SetFilterLoadMarks({1});
        ChooseBankForEveryChannel(Hard(), bank);
    }

    bool Drained() { return ReaderDrained(*kernel); }
    // The line of three modules set up once, the bank then chosen for every channel (the command
    // time-outs left to the test: UploadRounds) and the next measurement prepared, whose set-up
    // starts the bank upload; before() runs just before that measurement. The channels, once the
    // upload's exchanges wait for their first time-out; none when a step failed.
    std::vector<CChannel*> UploadStarted(const std::function<void()>& before = {})
    {
        InitNetworkModules();
        CZelkorHard& h = Hard();
        if (h.FilterBanks().size() != 1 || !NewMeasurement() ||
            !PumpUntil([&] { return h.RunningThreads() == 0; }, [] { ZKD_Sim_Advance(10000); })) {
            ADD_FAILURE() << Lines().join('\n').toStdString();
            return {};
        }
        ChooseTheBankForEveryChannel(h.FilterBanks()[0]);
        h.m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
        if (before)
            before();
        std::vector<CChannel*> chans;
        if (!NewMeasurement() || (chans = Channels(h)).size() != 3 || !Drained() || !PumpUntil([&] {
                return std::all_of(chans.begin(), chans.end(), [](CChannel* ch) {
                    return ch->m_bCmdRunning && ch->m_bTimerArmed && ch->m_nRetry == 0;
                });
            })) {
            ADD_FAILURE() << Lines().join('\n').toStdString();
            return {};
        }
        return chans;
    }
    // A configuration opened on this thread while work() drives the devices' work from another
    // (CallWhileWorkIsDriven): whether work() did its part, what the opening returned and the
    // protocol's length when it had.
    struct SOpening {
        bool bDriven = false;
        int nResult = 0;
        qsizetype nLinesAtOpen = 0;
    };
    SOpening OpenConfigWhileDriven(const std::function<bool()>& work)
    {
        SOpening o;
        o.bDriven = CallWhileWorkIsDriven(Hard(), work, [&] {
            o.nResult = Hard().OpenConfig();
            o.nLinesAtOpen = Lines().size();
        });
        return o;
    }
    static std::vector<CChannel*> Channels(CZelkorHard& h)
    {
        std::vector<CChannel*> chans;
        for (uint32_t c = 0; c < h.GetMaxChannel(); ++c)
            chans.push_back(h.GetChannel(c));
        return chans;
    }
    bool UploadRounds(const std::vector<CChannel*>& chans, const std::function<bool()>& uploaded)
    {
        return hmtest::UploadRounds(*kernel, chans, uploaded);
    }
};

TEST_F(FilterLoad, SuitableFilesBecomeBanksAndTheOthersAreSkippedOrReported)
{
    const QString folder = Path("banks");
    Write(folder, "a.flt", GeneralFile(0xAF08, 3, 30000, 500000));  // a board's bank: used
    Write(folder, "b.flt", GeneralFile(0xAF28, 11, 30000, 400000)); // kind 5: no such device
    std::vector<uint8_t> bad = LineFile(6, 10, 25, 480);
    bad[44] ^= 1;
    Write(folder, "c.flt", bad);                                     // damaged: reported
    Write(folder, "d.flt", {});                                      // empty: skipped
    Write(folder, "e.flt", std::vector<uint8_t>(9000, 'Z'));         // above the largest bank
    Write(folder, "f.flt", GeneralFile(0xAF02, 11, 100000, 900000)); // another board bank, group 2
    SetFolder(folder);
    const QString cwd = QDir::currentPath();
    Init();

    const std::vector<SFilterBank> banks = Hard().FilterBanks();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[0].nBank, 0x1000u); // types 3 and 8: the first group's first number + 0
    EXPECT_EQ(banks[0].nLowCut, 30u);
    EXPECT_EQ(banks[0].nHighCut, 500u);
    EXPECT_EQ(banks[0].nKind, 3u);
    EXPECT_EQ(banks[0].nFirstWord, 7u);
    EXPECT_EQ(banks[1].nBank, 0x2000u + 1); // type 11: the second group's first number + its index
    EXPECT_EQ(banks[1].nAdcFreq, 2000u);
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Некорректный файл внешнего фильтра c.flt!")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Найден файл фильтров: частота ADC (кГц): 2000, тип: 3, 30 (кГц) - 500 (кГц) ")));
    EXPECT_EQ(lines.filter(QStringLiteral("Найден файл фильтров")).size(), 2);
    // The process's current folder is left alone.
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(FilterLoad, WithoutFolderTheCurrentFolderIsSearchedAndNamed)
{
    // No configured folder and no "FILTERS": string 45 with "FILTERS" alone; the current folder
    // (the test's temporary folder) holds one bank file.
    Write(QDir::currentPath(), "one.flt", GeneralFile(0xAF08, 8, 30000, 500000));
    Init();
    EXPECT_TRUE(Lines().contains(QStringLiteral("Каталог фильтров: FILTERS не найден!")));
    ASSERT_EQ(Hard().FilterBanks().size(), 1u);
    EXPECT_EQ(Hard().FilterBanks()[0].nType, 8u);

    // A configured folder that does not exist is named with "FILTERS".
    SetFolder(Path("nowhere"));
    Hard().LoadFilterBanks();
    EXPECT_TRUE(
        Lines().contains(QStringLiteral("Каталог фильтров: %1;FILTERS не найден!").arg(Path("nowhere"))));
}

// The loading is asked for again while it runs (the network's device kinds complete the list
// while the first loading still works): the second runs after the first, not beside it. Beside it,
// each reset the capability event the other had just been given, and one of them waited out its
// whole information time-out (here a minute) before reading the folder.
TEST_F(FilterLoad, ALoadingAskedForWhileOneRunsFollowsIt)
{
    Write(Path("banks"), "a.flt", GeneralFile(0xAF08, 3, 30000, 500000));
    SetFolder(Path("banks"));
    Init();
    CZelkorHard& h = Hard();
    h.m_General.nInfoTimeout = 60000;
    const qsizetype found = Lines().filter(QStringLiteral("Найден файл фильтров")).size();
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        h.StartFilterBankThread();
        h.StartFilterBankThread();
        ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; })) << "round " << round;
    }
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Информация об аппаратных фильтрах не получена!")).isEmpty())
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Найден файл фильтров")).size(), found + 2 * kRounds);
    ASSERT_EQ(h.FilterBanks().size(), 1u);
}

// With no window to show (no user interface), the upload step loads an external bank into every
// module that lacks it on the thread that runs the step: when the call returns the modules have
// it. A channel whose bank the module reports asked to be loaded again is reported as well.
TEST_F(FilterLoad, TheUploadWithoutWindowRunsOnItsThreadAndExternalBanksAreReported)
{
    InitNetworkModules();
    CZelkorHard& h = Hard();
    const std::vector<SFilterBank> banks = h.FilterBanks();

    // A new measurement sets the modules up (the line is powered: yes); on a thread of its own, as
    // the program runs it, while this one serves the devices' reports.
    const auto onWorker = [&](const std::function<void()>& fn) { return RunWhileClockMoves(h, fn); };
    boxes.answers = {IDYES};
    ASSERT_TRUE(onWorker([&] { kernel->NewMeas(0, 0); }));
    ASSERT_TRUE(PumpUntil([&] { return kernel->m_bStartAllowed != 0 && h.RunningThreads() == 0; },
                          [] { ZKD_Sim_Advance(10000); }))
        << Lines().join('\n').toStdString();
    const uint32_t channels = h.GetMaxChannel();
    ASSERT_EQ(channels, 3u);
    for (uint32_t c = 0; c < channels; ++c)
        ASSERT_FALSE(h.GetChannel(c)->HasFilterSet(banks[0])) << c;

    // No window can be shown: the kernel has none to own it. The upload's time-outs are the
    // test's to give (UploadRounds).
    ASSERT_EQ(kernel->GetNotifyWnd(), nullptr);
    h.m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    h.m_General.nCmdAttempts = 2;
    h.SetFilterLoadMarks({1});
    std::vector<CChannel*> chans;
    for (uint32_t c = 0; c < channels; ++c) {
        chans.push_back(h.GetChannel(c));
        chans.back()->CancelTimer(); // no exchange runs: nothing is timed
    }
    ASSERT_TRUE(Drained());
    uint32_t loadedOnReturn = 0;
    std::atomic<bool> uploaded{false};
    std::thread upload([&] {
        h.UploadFilterBanks();
        for (uint32_t c = 0; c < channels; ++c)
            loadedOnReturn += h.GetChannel(c)->HasFilterSet(banks[0]) ? 1 : 0;
        uploaded = true;
    });
    const bool inOrder = UploadRounds(chans, [&] { return uploaded.load(); });
    if (!inOrder)
        h.StopThreads();
    upload.join();
    ASSERT_TRUE(inOrder) << Lines().join('\n').toStdString();
    EXPECT_EQ(loadedOnReturn, channels);
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Не удалось загрузить")).isEmpty())
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("успешно загружен внешний фильтр <100 4000 200>")).size(), 3)
        << lines.join('\n').toStdString();
    // Every module has it now: the step again finds nothing to load.
    ASSERT_TRUE(onWorker([&] { h.UploadFilterBanks(); }));
    EXPECT_EQ(Lines().filter(QStringLiteral("успешно загружен")).size(), 3);

    EXPECT_EQ(kernel->H_IsExternalFilterLoaded(), 0);
    // A channel whose bank the module reports asked to be loaded again (the flag is changed under
    // the block lock: the devices' reports are handled meanwhile).
    {
        auto lock = kernel->GetDataManPtr()->LockBlocks();
        h.GetChannel(1)->m_bBankReload = 1;
    }
    EXPECT_EQ(kernel->H_IsExternalFilterLoaded(), 1);
}

// The operator marked the external bank for loading and chose it as the filter of the modules'
// channels; the next measurement's device set-up counts every module as one to load it and loads
// it into them: each module answers the upload's check with the bank's band (it holds the bank and
// works with it), and no channel waits for a reload any more.
TEST_F(FilterLoad, ANewMeasurementLoadsTheChosenExternalBankIntoTheModules)
{
    InitNetworkModules();
    CZelkorHard& h = Hard();
    const SFilterBank bank = h.FilterBanks()[0];
    ASSERT_TRUE(NewMeasurement()) << Lines().join('\n').toStdString();
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, [] { ZKD_Sim_Advance(10000); }));
    const uint32_t channels = h.GetMaxChannel();
    ASSERT_EQ(channels, 3u);
    for (uint32_t c = 0; c < channels; ++c)
        ASSERT_FALSE(h.GetChannel(c)->HasFilterSet(bank)) << c;

    ChooseTheBankForEveryChannel(bank);

    // The next measurement: its set-up counts the uploads and starts them. No window can be shown
    // (the kernel has none to own it): the upload runs on its worker; its time-outs are the test's
    // to give (UploadRounds).
    ASSERT_EQ(kernel->GetNotifyWnd(), nullptr);
    h.m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    ASSERT_TRUE(NewMeasurement()) << Lines().join('\n').toStdString();
    std::vector<CChannel*> chans;
    for (uint32_t c = 0; c < h.GetMaxChannel(); ++c)
        chans.push_back(h.GetChannel(c));
    ASSERT_EQ(chans.size(), 3u);
    EXPECT_EQ(h.m_nUploadCount, 3 * chans[0]->GetConfirmMask());
    for (CChannel* ch : chans)
        EXPECT_EQ(ch->m_bBankReload, 1);
    ASSERT_TRUE(Drained());
    const bool inOrder = UploadRounds(chans, [&] { return h.RunningThreads() == 0; });
    if (!inOrder)
        h.StopThreads();
    ASSERT_TRUE(inOrder) << Lines().join('\n').toStdString();
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Не удалось загрузить")).isEmpty())
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("успешно загружен внешний фильтр <100 4000 200>")).size(), 3)
        << lines.join('\n').toStdString();
    for (uint32_t c = 0; c < chans.size(); ++c) {
        EXPECT_TRUE(chans[c]->HasFilterSet(bank)) << c;
        EXPECT_EQ(chans[c]->m_bBankReload, 0) << c;
    }
    EXPECT_EQ(kernel->H_IsExternalFilterLoaded(), 0);
}

// A configuration opened on the window thread while the set-up's bank upload runs replaces the
// channels only once the upload has ended: the upload finishes on the channels it started with
// (opened under it, the upload's workers went on with channels the configuration had destroyed).
// Also as the program meets it, the kernel notifying its window and the progress windows shown:
// the upload's window ends only on the progress codes its worker posts to this thread and on its
// own timer, so the opening waits with this thread's posted messages and timers served; the window
// runs to its end, every module gets the bank, and only then is the configuration opened (its
// switching-off window too is served to its end).
class FilterLoadOpening : public FilterLoad, public ::testing::WithParamInterface<bool>
{
};

TEST_P(FilterLoadOpening, AConfigurationOpenedDuringAnUploadWaitsForItsEnd)
{
    const bool windowsShown = GetParam();
    CZelkorHard& h = Hard();
    std::unique_ptr<SProgressWindowsShown> shown;
    std::vector<int> windows;
    SShowWatch watch([&](CLoadDlg* dlg) { windows.push_back(dlg->Model().Mode()); });
    const std::vector<CChannel*> chans = UploadStarted([&] {
        if (windowsShown)
            shown = std::make_unique<SProgressWindowsShown>(*kernel, 50);
    });
    ASSERT_EQ(chans.size(), 3u);
    using Modes = std::vector<int>;
    ASSERT_EQ(windows, windowsShown ? Modes{CLoadProgress::LOAD_FILTERS} : Modes{});

    // The upload is driven to its end from another thread, which then keeps the clock moving for
    // the devices switched off by the opening, until the opening returns.
    const qsizetype before = Lines().size();
    const SOpening opening =
        OpenConfigWhileDriven([&] { return UploadRounds(chans, [&] { return !h.IsChannelWorkRunning(); }); });
    ASSERT_TRUE(opening.bDriven) << Lines().join('\n').toStdString();
    EXPECT_EQ(opening.nResult, 1);
    const qsizetype atOpen = opening.nLinesAtOpen;
    // Every module got the bank before the configuration replaced the channels.
    const QStringList during = Lines().mid(before, atOpen - before);
    EXPECT_EQ(during.filter(QStringLiteral("успешно загружен внешний фильтр <100 4000 200>")).size(), 3)
        << Lines().join('\n').toStdString();
    // No set-up or round of channel commands runs after it (the network device the opening
    // disconnected may still be connected and interrogated anew: device work of the opening's own).
    EXPECT_FALSE(h.IsSetupRunning());
    EXPECT_FALSE(h.IsChannelCommandWaiting());
    EXPECT_EQ(h.GetProgressWindow(), nullptr);
    const Modes shownAtTheEnd{CLoadProgress::LOAD_FILTERS, CLoadProgress::LOAD_SWITCH_OFF};
    EXPECT_EQ(windows, windowsShown ? shownAtTheEnd : Modes{});
}

INSTANTIATE_TEST_SUITE_P(FilterLoad, FilterLoadOpening, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithItsWindowShown" : "WithoutWindows";
                         });

// The banks are loaded again while the set-up's bank upload runs (the network's device kinds came
// in once more and asked for a loading): the loading's thread replaces the bank table, here with a
// second bank found in the folder, before the upload's exchanges send the table. Each channel sends
// the copy of its bank it took when its upload began, and every module gets the bank (the channels
// kept a pointer into the table, which the replacement freed under them).
TEST_F(FilterLoad, BanksLoadedAgainDuringAnUploadLeaveTheUploadItsBank)
{
    CZelkorHard& h = Hard();
    const std::vector<CChannel*> chans = UploadStarted();
    ASSERT_EQ(chans.size(), 3u);
    const SFilterBank bank = h.FilterBanks()[0];
    const qsizetype before = Lines().size();

    // The driver answers the banks' capabilities itself: the loading needs no answer of the modules,
    // and the clock stands while it runs.
    Write(Path("banks"), "wide.flt", ModuleBank(50000, 400000));
    h.StartFilterBankThread();
    ASSERT_TRUE(PumpUntil([&] { return h.FilterBanks().size() == 2; })) << Lines().join('\n').toStdString();
    const std::vector<SFilterBank> banks = h.FilterBanks();
    EXPECT_EQ(banks[0].nBank, bank.nBank);
    EXPECT_EQ(banks[0].nLowCut, bank.nLowCut);

    const bool inOrder = UploadRounds(chans, [&] { return !h.IsChannelWorkRunning(); });
    if (!inOrder)
        h.StopThreads();
    ASSERT_TRUE(inOrder) << Lines().join('\n').toStdString();
    const QStringList during = Lines().mid(before);
    EXPECT_TRUE(during.filter(QStringLiteral("Не удалось загрузить")).isEmpty())
        << Lines().join('\n').toStdString();
    EXPECT_EQ(during.filter(QStringLiteral("успешно загружен внешний фильтр <100 4000 200>")).size(), 3)
        << Lines().join('\n').toStdString();
    for (uint32_t c = 0; c < chans.size(); ++c) {
        EXPECT_TRUE(chans[c]->HasFilterSet(bank)) << c;
        EXPECT_EQ(chans[c]->m_bBankReload, 0) << c;
    }
}

// "Фильтры всем": the operator's loading of the marked banks into every module runs one window
// per bank, one after the other, each starting the upload of its bank. The loading counts from its
// start to its last window's end: a configuration opened meanwhile (here at once, before its first
// window, and served through both) waits for every bank to be in every module.
TEST_F(FilterLoad, AConfigurationOpenedDuringALoadingIntoAllModulesWaitsForItsLastBank)
{
    InitNetworkModules(true);
    CZelkorHard& h = Hard();
    ASSERT_TRUE(NewMeasurement()) << Lines().join('\n').toStdString();
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, [] { ZKD_Sim_Advance(10000); }));
    const std::vector<CChannel*> chans = Channels(h);
    ASSERT_EQ(chans.size(), 3u);
    h.m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    ASSERT_TRUE(Drained());

    SProgressWindowsShown shown(*kernel, 50);
    QStringList captions;
    SShowWatch watch([&](CLoadDlg* dlg) { captions << dlg->Model().Caption(); });
    const qsizetype before = Lines().size();
    const auto loaded = [&](const char* band) {
        return Lines().mid(before).filter(QString::fromUtf8(band)).size() == 3;
    };
    h.SetFilterLoadMarks({1, 1});
    ASSERT_TRUE(h.StartLoadCheckedFilters());
    EXPECT_TRUE(h.IsChannelWorkRunning());

    const SOpening opening = OpenConfigWhileDriven([&] {
        return UploadRounds(chans,
                            [&] { return loaded("успешно загружен внешний фильтр <100 4000 200>"); }) &&
               UploadRounds(chans, [&] { return !h.IsChannelWorkRunning(); });
    });
    ASSERT_TRUE(opening.bDriven) << Lines().join('\n').toStdString();
    EXPECT_EQ(opening.nResult, 1);
    const qsizetype atOpen = opening.nLinesAtOpen;
    const QStringList during = Lines().mid(before, atOpen - before);
    for (const char* band :
         {"успешно загружен внешний фильтр <100 4000 200>", "успешно загружен внешний фильтр <50 4000 400>"})
        EXPECT_EQ(during.filter(QString::fromUtf8(band)).size(), 3) << band << "\n"
                                                                    << Lines().join('\n').toStdString();
    ASSERT_EQ(captions.size(), 3) << captions.join('|').toStdString();
    EXPECT_TRUE(captions[0].endsWith(QStringLiteral("->> (100 [4000] 200) 1/2")))
        << captions[0].toStdString();
    EXPECT_TRUE(captions[1].endsWith(QStringLiteral("->> (50 [4000] 400) 2/2"))) << captions[1].toStdString();
    EXPECT_EQ(captions[2], QStringLiteral("Выключение аппаратной части..."));
}

// "Фильтры всем" while a data file's configuration is shown (its channels in place, the
// workstation's put aside): a new measurement asked meanwhile puts the workstation's channels back
// on the window thread. The loading reads its channels all along: the channel set is put back once
// the last bank is in every module, and the loading's channels are the ones it began with.
TEST_F(FilterLoad, ChannelsPutBackDuringALoadingIntoAllModulesWaitForItsLastBank)
{
    InitNetworkModules(true);
    CZelkorHard& h = Hard();
    ASSERT_TRUE(NewMeasurement()) << Lines().join('\n').toStdString();
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, [] { ZKD_Sim_Advance(10000); }));
    const std::vector<CChannel*> own = Channels(h);
    ASSERT_EQ(own.size(), 3u);
    // The file's configuration: the workstation's own stored and opened as a file's.
    ASSERT_EQ(h.SaveConfig(1), 1);
    ASSERT_EQ(h.OpenConfigData(0, 0), 1);
    const std::vector<CChannel*> shown = Channels(h);
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_EQ(h.m_SavedChannels.size(), 3u);
    h.m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    ASSERT_TRUE(Drained());

    const qsizetype before = Lines().size();
    const auto loaded = [&](const char* band) {
        return Lines().mid(before).filter(QString::fromUtf8(band)).size() == 3;
    };
    h.SetFilterLoadMarks({1, 1});
    ASSERT_TRUE(h.StartLoadCheckedFilters());
    qsizetype atRestore = 0;
    const bool driven = CallWhileWorkIsDriven(
        h,
        [&] {
            return UploadRounds(shown, [&] { return loaded("успешно загружен внешний фильтр <100 4000 200>"); }) &&
                   UploadRounds(shown, [&] { return !h.IsChannelWorkRunning(); });
        },
        [&] {
            kernel->H_RestoreChannels();
            atRestore = Lines().size();
        });
    ASSERT_TRUE(driven) << Lines().join('\n').toStdString();
    const QStringList during = Lines().mid(before, atRestore - before);
    for (const char* band :
         {"успешно загружен внешний фильтр <100 4000 200>", "успешно загружен внешний фильтр <50 4000 400>"})
        EXPECT_EQ(during.filter(QString::fromUtf8(band)).size(), 3) << band << "\n"
                                                                    << Lines().join('\n').toStdString();
    EXPECT_EQ(Channels(h), own);
    EXPECT_TRUE(h.m_SavedChannels.empty());
}

} // namespace
