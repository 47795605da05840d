// The hardware manager brought up through the simulated driver: device kinds, state flags, the
// three transports, the device list, the controller interrogation after loading (names, command
// acceptance, capabilities, the synchronisation master, line power) and the manager's threads,
// which all end when it is asked to stop.
#include "HardManFixture.h"

#include "kernel/KernelTypes.h"

#include <cstring>

using namespace hmtest;

namespace
{

TEST(HardKinds, FromTheDriversTypeCode)
{
    struct Case {
        uint32_t code;
        uint16_t kind;
    };
    for (const Case& c :
         {Case{0xAF11, 1}, Case{0xAF12, 1}, Case{0xAF13, 1}, Case{0xAF21, 1}, Case{0xAF23, 1},
          Case{0xAF41, 1}, Case{0xAF42, 1}, Case{0xAF02, 2}, Case{0xAF08, 3}, Case{0xAF18, 4},
          Case{0xAF19, 4}, Case{0xAF48, 4}, Case{0xAF28, 5}, Case{0xAF51, 6}, Case{0xAF61, 6},
          Case{0xAF20, 7}, Case{0xAF22, 7}, Case{0xAF99, 0}, Case{0, 0},      Case{0x1AF08, 3}})
        EXPECT_EQ(CZelkorHard::KindOfTypeCode(c.code), c.kind) << std::hex << c.code;
}

TEST(HardKinds, FromTheDeviceName)
{
    struct Case {
        const char* name;
        uint16_t kind;
        bool revision;
    };
    const Case cases[] = {
        {"", 0, false},
        {"OTHER/AE_PB_8", 1, false},
        {"ZELKOR_AE_PB/AE_PB_8", 3, false},
        {"ZELKOR_AE_PB/ZKMB-8EMG,30aug2025", 7, true},
        {"ZELKOR_AE_PB,ZKMB-8EMG/30aug2025", 7, true},
        {"ZELKOR_AE_PB/ZKMB-8EMG", 7, false},
        {"ZELKOR_AE_PB/ZKMB-8EMG/other", 7, false},
        {"ZELKOR_AE_PB/AE_PB_4", 2, false},
        {"ZELKOR_AE_PB", 2, false},
    };
    for (const Case& c : cases) {
        bool revision = !c.revision;
        EXPECT_EQ(CZelkorHard::KindOfDeviceName(QString::fromUtf8(c.name), &revision), c.kind) << c.name;
        EXPECT_EQ(revision, c.revision) << c.name;
    }
}

TEST(HardStates, SystemAndOscillographStates)
{
    CKernel kernel;
    CZelkorHard h(&kernel);
    EXPECT_EQ(h.GetSystemState(), SYS_STOPPED);
    h.SetSdoState(2);
    EXPECT_EQ(h.GetSdoState(), 2u);
    h.SetSdoState(1);
    EXPECT_EQ(h.GetSdoState(), 1u);
    h.SetSdoState(7);
    EXPECT_EQ(h.GetSdoState(), 1u);
    h.SetSdoState(0);
    EXPECT_EQ(h.GetSdoState(), 0u);

    h.SetSystemState(SYS_RUNNING);
    h.m_bPaused = 1;
    EXPECT_EQ(h.GetSystemState(), SYS_PAUSED);
    h.SetSystemState(SYS_BUSY);
    EXPECT_EQ(h.GetSystemState(), SYS_BUSY);
    h.SetSystemState(SYS_RUNNING);
    EXPECT_EQ(h.GetSystemState(), SYS_PAUSED);
    h.m_bPaused = 0;
    EXPECT_EQ(h.GetSystemState(), SYS_RUNNING);
    h.SetSystemState(2);
    EXPECT_EQ(h.GetSystemState(), SYS_RUNNING);

    // Settings may change only after a full set-up, and not while running unpaused.
    EXPECT_FALSE(h.CanChangeSettings());
    h.m_bFullSetup = 0;
    EXPECT_FALSE(h.CanChangeSettings());
    h.m_bPaused = 1;
    EXPECT_TRUE(h.CanChangeSettings());
    h.SetSystemState(SYS_STOPPED);
    EXPECT_TRUE(h.CanChangeSettings());
    EXPECT_EQ(h.GetSystemState(), SYS_STOPPED);
}

// The manager with its data manager on the simulated devices, the simulated clock driven by hand.
class Online : public HardMan
{
protected:
    void SetUp() override
    {
        HardMan::SetUp();
        AddDataManager();
        OpenProtocol();
        CZelkorHard& h = Hard();
        h.m_General.nCmdTimeout = 2000;
        h.m_General.nInfoTimeout = 10;
        h.m_General.nCmdAttempts = 3;
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
    }
    void Scenario(const char* text) { ASSERT_EQ(ZKD_Sim_SetScenarioText(text), 0); }
    // The protocol's lines of the initialisation and the interrogation, in their order: the
    // filter-bank thread runs beside them and writes its own lines (about filters) at any moment.
    QStringList InitLines() const
    {
        QStringList out;
        for (const QString& l : Lines())
            if (!l.contains(QStringLiteral("фильтр"), Qt::CaseInsensitive))
                out << l;
        return out;
    }
    // Serves the device events while the simulated time runs, until the interrogation has ended.
    bool RunUntilInterrogated()
    {
        return PumpUntil([&] { return Hard().RunningThreads() == 0; }, [] { ZKD_Sim_Advance(10000); });
    }
};

constexpr const char* kSilentBoardText = R"([simulation]
transport = controller
[device]
kind = 3
silent = 1
)";

TEST_F(Online, DefaultBoardIsFoundLoadedAndInterrogated)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(nullptr), 0);
    ASSERT_EQ(Hard().InitHardware(), 1);
    CZelkorHard& h = Hard();
    EXPECT_EQ(h.m_nDevices, 1u);
    EXPECT_EQ(h.m_arDevKinds, std::vector<uint16_t>{3});
    EXPECT_EQ(h.m_arDevFlags1, std::vector<uint16_t>{8}) << "the board loads its filter bank";
    EXPECT_EQ(h.m_arDeviceTable, std::vector<uint32_t>{1});
    EXPECT_EQ(h.m_arDevStates, std::vector<uint32_t>{0});
    EXPECT_EQ(h.m_nDeviceType, 0xAF08u);
    EXPECT_EQ(h.m_nDriverVersion, 0x01030105u);
    EXPECT_EQ(h.m_arContrVersions, std::vector<uint32_t>{0x01020000});
    EXPECT_EQ(kernel->m_pDataMan->GetDataSize(), 32u);
    EXPECT_EQ(kernel->H_GetOscSize(), 0x4020u);
    EXPECT_EQ(h.m_OscBuf.size(), 0x4020u);
    EXPECT_EQ(h.IsOffline(), 0);
    EXPECT_EQ(h.m_WarningList,
              (QStringList{QStringLiteral("Определена аппаратная часть комплекса в контроллерном исполнении "
                                          "(Tarvik, QRD, Mellond)."),
                           QStringLiteral("Установлен драйвер версии: 1.3.1.5"),
                           QStringLiteral("В устройстве  по адресу 1 найден контроллер версии: 1.2.0.0"),
                           QStringLiteral("Драйвер успешно инициализирован. Найдено устройств: 1.")}));

    ASSERT_TRUE(RunUntilInterrogated());
    EXPECT_EQ(h.IsHardwareInitialised(), 1);
    const QStringList lines = InitLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Загрузка платы №1 закончена.")));
    EXPECT_EQ(lines.last(), QStringLiteral("Инициализация аппаратной части успешно завершена."));
    // Capabilities: the board takes the interval command; the loading flag is cleared.
    EXPECT_EQ(h.m_arDevFlags2, std::vector<uint16_t>{0x2});
    EXPECT_EQ(h.m_arDevFlags1, std::vector<uint16_t>{0});
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(Online, AControllerThatNeverConfirmsIsAskedAgainThenLeft)
{
    Scenario(kSilentBoardText);
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilInterrogated());
    const QString retry =
        QStringLiteral("Нет подтверждения приема команды от контроллера входа 01, повторов %1! "
                       "Повторная посылка команд...");
    QStringList expected;
    for (int i = 0; i <= 3; ++i)
        expected << retry.arg(i);
    expected << QStringLiteral("Информация о контроллере 1 не получена!");
    QStringList got;
    for (const QString& l : InitLines())
        if (l.startsWith(QStringLiteral("Нет подтверждения")) || l.startsWith(QStringLiteral("Информация о")))
            got << l;
    EXPECT_EQ(got, expected);
    EXPECT_EQ(InitLines().last(), QStringLiteral("Инициализация аппаратной части успешно завершена."))
        << "the pass goes on";
    // The last command sent: the short command 9 with word 0 to the device itself.
    uint8_t block[64] = {};
    uint32_t address = 0;
    ASSERT_EQ(ZKD_Sim_GetLastRegs(nullptr, &address, nullptr, block), 0);
    EXPECT_EQ(address, 0x1FFFFu);
    uint32_t words[4] = {};
    std::memcpy(words, block, sizeof words);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 9u);
}

TEST_F(Online, TwoSynchronisationMastersStopTheInitialisation)
{
    // An older driver: the controllers' names become the display numbers 1, 12 and 21.
    Scenario(R"([simulation]
transport = controller
driver_version = 0x01010000
[device]
kind = 3
address = 1
display_name = 1
[device]
kind = 3
address = 2
display_name = 12
[device]
kind = 3
address = 3
display_name = 21
)");
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilInterrogated());
    EXPECT_EQ(Hard().m_arDisplayNums, (std::vector<uint32_t>{1, 12, 21}));
    EXPECT_TRUE(Lines().contains(QStringLiteral("По адресу 2 определен контроллер с именем: 12")));
    EXPECT_EQ(Hard().IsHardwareInitialised(), 0);
    const QString error = QStringLiteral("Ошибка мастера синхронизации 2, работа невозможна!");
    EXPECT_EQ(InitLines().last(), error);
    EXPECT_FALSE(Lines().contains(QStringLiteral("Инициализация аппаратной части успешно завершена.")));
    platform::PumpMessages();
    EXPECT_EQ(boxes.texts, QStringList{error});
}

// The board reports that it is loaded four confirmation delays (80 ms of its time) after the
// initialisation; the command time-out is 50 ms. The wait for the load status counts the devices'
// time as well as the host's: while the devices' clock stands, no time of the host ends it (a busy
// host must not time out devices whose time has not come); once the devices' clock has run 60 ms
// without the status, the interrogation ends without it.
TEST_F(Online, WithoutLoadStatusTheInterrogationEnds)
{
    Hard().m_General.nCmdTimeout = 50;
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(nullptr), 0);
    ASSERT_EQ(Hard().InitHardware(), 1);
    const QString noStatus = QStringLiteral("Нет статуса загрузки устройств! код: 258.");
    const DWORD start = platform::GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return platform::GetTickCount() - start > 200; }));
    EXPECT_FALSE(InitLines().contains(noStatus));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ZKD_Sim_Advance(20000), 0);
    ASSERT_TRUE(PumpUntil([&] { return Hard().RunningThreads() == 0; }));
    EXPECT_EQ(InitLines().last(), noStatus);
    EXPECT_EQ(Hard().IsHardwareInitialised(), 0);
}

TEST_F(Online, LinePowerIsSwitchedOnForTheRevisedBoards)
{
    Scenario(R"([simulation]
transport = controller
driver_version = 0x01010000
[device]
kind = 7
type = 0xAF22
address = 1
[device]
kind = 7
type = 0xAF22
address = 2
[device]
kind = 7
type = 0xAF22
address = 3
)");
    Hard().m_nDeviceType = 0x10000; // the revision of the boards (from their names)
    ASSERT_EQ(Hard().InitHardware(), 1);
    EXPECT_EQ(Hard().m_nDeviceType, 0x1AF22u);
    // The devices confirm command 2 in their command records; the test stands in for the record
    // reader once the command has reached the last device.
    auto confirmPower = [&] {
        ZKD_Sim_Advance(10000);
        uint8_t last[64] = {};
        uint32_t at = 0;
        uint32_t code = 0;
        if (ZKD_Sim_GetLastRegs(nullptr, &at, nullptr, last) == 0 &&
            (std::memcpy(&code, last + 12, 4), code == 2) && at == 0x3FFFFu)
            for (uint32_t d = 1; d <= 3; ++d)
                Hard().CheckCommandConfirm(0, d, 0);
    };
    ASSERT_TRUE(PumpUntil([&] { return Hard().RunningThreads() == 0; }, confirmPower));
    // Command 2 with the words 1 and the power word of three devices, last to device 3.
    uint8_t block[64] = {};
    uint32_t address = 0;
    ASSERT_EQ(ZKD_Sim_GetLastRegs(nullptr, &address, nullptr, block), 0);
    uint32_t words[6] = {};
    std::memcpy(words, block, sizeof words);
    EXPECT_EQ(address, 0x3FFFFu);
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[3], 2u);
    EXPECT_EQ(words[4], 1u);
    EXPECT_EQ(words[5], 0x3500u);
    EXPECT_EQ(Hard().IsHardwareInitialised(), 1);
    // These boards have filter banks: the banks are looked for on a thread of their own, so its
    // lines ("Каталог фильтров: ...") may come before or after the end of the initialisation.
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Инициализация аппаратной части успешно завершена.")))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Инициализация аппаратной части не выполнена!")));
}

TEST_F(Online, TheStandardNetworkTransport)
{
    Scenario(R"([simulation]
transport = network
[device]
kind = 1
)");
    ASSERT_EQ(Hard().InitHardware(), 1);
    EXPECT_EQ(
        Hard().m_WarningList.value(0),
        QStringLiteral("Определена аппаратная часть комплекса в сетевом исполнении (Quellbox Standart)."));
    EXPECT_EQ(Hard().m_arDevKinds, std::vector<uint16_t>{1});
    EXPECT_EQ(Hard().m_arDevFlags1, std::vector<uint16_t>{0});
    ASSERT_TRUE(RunUntilInterrogated());
    EXPECT_EQ(Hard().IsHardwareInitialised(), 1);
}

TEST_F(Online, TheEnhancedTransportNeedsItsNetworkDevices)
{
    Scenario(R"([simulation]
transport = enhanced
[device]
kind = 6
)");
    // No network device configured: the off-line question.
    boxes.answers = {IDNO};
    EXPECT_EQ(Hard().InitHardware(), 0);
    EXPECT_EQ(Hard().IsOffline(), 0);
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral(
                  "Аппаратная часть не инициализирована.\n Хотите работать в режиме Off-line?")});
    EXPECT_EQ(Hard().m_bEnhancedNet, 1);
    EXPECT_EQ(InitLines().last(), QStringLiteral("Инициализация аппаратной части не выполнена!"));

    // With one: the inputs are opened and the devices come as packets.
    Hard().m_NetDevices.resize(1);
    boxes.texts.clear();
    EXPECT_EQ(Hard().InitHardware(), 1);
    EXPECT_TRUE(boxes.texts.isEmpty());
    for (uint32_t input = 0; input < 9; ++input)
        EXPECT_NE(kernel->m_pDataMan->GetNetEvent(input), nullptr) << input;
}

TEST_F(Online, NoDevicesAsksTheOffLineQuestion)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile("none"), 0);
    boxes.answers = {IDYES};
    EXPECT_EQ(Hard().InitHardware(), 1);
    EXPECT_EQ(Hard().IsOffline(), 1);
    EXPECT_EQ(Hard().m_nDevices, 0u);
    EXPECT_EQ(boxes.types.front(), UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Lines().mid(Lines().size() - 2),
              (QStringList{QStringLiteral("Инициализация аппаратной части не выполнена!"),
                           QStringLiteral("Комплекс запущен в режиме постобработки Off-Line.")}));
    EXPECT_EQ(Hard().RunningThreads(), 0u);
}

TEST_F(Online, StoppingEndsEveryThreadAndNoneStartsAfterwards)
{
    WarmUpDriver();
    ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
    Scenario(kSilentBoardText);
    const size_t workers = WorkerThreads();
    const int before = ProcessThreads();
    Hard().m_General.nInfoTimeout = 60000; // the interrogation would wait a minute
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(PumpUntil(
        [&] {
            // (the filter-bank loading ends by itself; the interrogation waits)
            return Hard().IsProtocolOpen() &&
                   Lines().contains(QStringLiteral("Загрузка платы №1 закончена.")) &&
                   Hard().RunningThreads() == 1;
        },
        [] { ZKD_Sim_Advance(10000); }));
    EXPECT_EQ(Hard().RunningThreads(), 1u);
    Hard().StopThreads();
    EXPECT_EQ(Hard().RunningThreads(), 0u);
    // The data manager's poll thread, which the initialisation started, ends with its own stop.
    kernel->m_pDataMan->StopThreads();
    EXPECT_EQ(WorkerThreads(), workers);
    EXPECT_TRUE(ProcessThreadsDownTo(before)) << "the driver's clock thread was there before";
    EXPECT_FALSE(Hard().StartWorker([] {}));
    EXPECT_EQ(Hard().IsHardwareInitialised(), 0);
}

// Every worker the manager starts drives the devices and is waited for by an opening until it ends,
// also across the worker it starts before it ends; the calibrator's pulses, which run until the
// operator ends them, are not.
TEST(HardWorkers, EveryWorkerIsDeviceWorkUntilItsEnd)
{
    CKernel kernel;
    CZelkorHard hard(&kernel);
    EXPECT_FALSE(hard.IsChannelWorkRunning());
    platform::CEvent first(true, false);
    platform::CEvent second(true, false);
    std::atomic<bool> secondRuns{false};
    ASSERT_TRUE(hard.StartWorker([&] {
        first.Wait(INFINITE);
        hard.StartWorker([&] {
            secondRuns = true;
            second.Wait(INFINITE);
        });
    }));
    EXPECT_TRUE(hard.IsChannelWorkRunning());
    first.Set();
    // The first worker's thread has ended; the one it started runs.
    ASSERT_TRUE(PumpUntil([&] { return secondRuns.load() && hard.RunningThreads() == 1; }));
    EXPECT_TRUE(hard.IsChannelWorkRunning());
    second.Set();
    ASSERT_TRUE(PumpUntil([&] { return !hard.IsChannelWorkRunning(); }));
    // The device work ends with the worker's function; its thread ends after it.
    ASSERT_TRUE(PumpUntil([&] { return hard.RunningThreads() == 0; }));

    platform::CEvent pulses(true, false);
    ASSERT_TRUE(hard.StartBackgroundWorker([&] { pulses.Wait(INFINITE); }));
    EXPECT_EQ(hard.RunningThreads(), 1u);
    EXPECT_FALSE(hard.IsChannelWorkRunning());
    pulses.Set();
    hard.StopThreads();
    EXPECT_EQ(hard.RunningThreads(), 0u);
}

} // namespace
