// Network modules on the enhanced transport brought up by the hardware manager: the connection of
// every network device, the device list from the state packets, the information packets, the
// completion of the list; a lost connection with its lines, stop and question, and the return of
// the link; state and information packets that claim more than they hold.
#include "HardManFixture.h"
#include "ShownWindows.h"

#include "driver/DrvRecords.h"
#include "kernel/KernelTypes.h"
#include "kernel/setup/LoadDlg.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

using namespace hmtest;

namespace
{

// Two network devices (inputs 0 and 1) of three modules each.
constexpr const char* kTwoLines = R"([simulation]
transport = enhanced
[device]
kind = 6
input = 0
address = 1
[device]
kind = 6
input = 0
address = 2
[device]
kind = 6
input = 0
address = 3
[device]
kind = 6
input = 1
address = 1
[device]
kind = 6
input = 1
address = 2
[device]
kind = 6
input = 1
address = 3
)";

// One network device with one line of three modules.
constexpr const char* kOneLine = R"([simulation]
transport = enhanced
[device]
kind = 6
input = 0
address = 1
channels = 3
)";

class HardNet : public HardMan
{
protected:
    void SetUp() override
    {
        HardMan::SetUp();
        AddDataManager();
        OpenProtocol();
        CZelkorHard& h = Hard();
        h.m_General.nCmdTimeout = 2000;
        h.m_General.nInfoTimeout = 2000;
        h.m_General.nCmdAttempts = 3;
        h.m_General.nNetAttempts = 3;
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
    }
    void TearDown() override
    {
        Hard().StopThreads();
        if (kernel->m_pDataMan)
            kernel->m_pDataMan->StopThreads();
        HardMan::TearDown();
    }
    void NetworkDevices(int n)
    {
        std::vector<TAGNetDevice> list(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            std::memset(&list[size_t(i)], 0, sizeof(TAGNetDevice));
            const uint8_t ip[4] = {10, 0, 0, uint8_t(i + 1)};
            std::memcpy(list[size_t(i)].bAddr, ip, 4);
        }
        Hard().SetNetDevices(list);
    }
    // Runs the simulated time until the controller interrogation declared the hardware ready.
    bool RunUntilReady()
    {
        return PumpUntil([&] { return Hard().IsHardwareInitialised() && Hard().RunningThreads() == 0; },
                         [] { ZKD_Sim_Advance(10000); });
    }
    QStringList Warnings()
    {
        std::lock_guard lock(Hard().m_ListLock);
        return Hard().m_WarningList;
    }
};

TEST_F(HardNet, TwoLinesOfThreeModulesAreConnectedListedAndInterrogated)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kTwoLines), 0);
    NetworkDevices(2);
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady()) << Lines().join('\n').toStdString() << "\n"
                                 << Warnings().join('\n').toStdString() << "\ndevices " << Hard().m_nDevices
                                 << " threads " << Hard().RunningThreads();

    CZelkorHard& h = Hard();
    EXPECT_EQ(h.m_nDevices, 6u);
    // The inputs' packets come in either order; each module once.
    std::vector<uint32_t> table = h.m_arDeviceTable;
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, (std::vector<uint32_t>{1, 2, 3, 0x10001, 0x10002, 0x10003}));
    EXPECT_EQ(h.m_arDevKinds, std::vector<uint16_t>(6, 6));
    // The controllers report their names once connected: the display numbers are the names plus
    // ten times the input, kept in the network devices' slots as well.
    std::vector<uint32_t> names = h.m_arDisplayNums;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<uint32_t>{1, 2, 3, 11, 12, 13}));
    const TAGNetDevice second = h.NetDevices()[1];
    EXPECT_EQ(std::vector<uint16_t>(second.nInputNum, second.nInputNum + 3),
              (std::vector<uint16_t>{11, 12, 13}));
    for (const TAGNetDevice& d : h.NetDevices()) {
        EXPECT_EQ(d.nState, 0);
        EXPECT_EQ(d.nMinAddress, 1);
        EXPECT_EQ(std::vector<uint16_t>(d.nModuleKey, d.nModuleKey + 3), (std::vector<uint16_t>{1, 2, 3}));
    }
    const QStringList w = Warnings();
    EXPECT_TRUE(w.contains(QStringLiteral("Установлена связь с сетевым устройством: 10.0.0.1")));
    EXPECT_TRUE(w.contains(QStringLiteral("Установлена связь с сетевым устройством: 10.0.0.2")));
    EXPECT_TRUE(w.contains(
        QStringLiteral("Определена аппаратная часть комплекса в сетевом исполнении (Quellbox Enhanced).")));
    EXPECT_TRUE(w.contains(QStringLiteral("Драйвер успешно инициализирован. Найдено устройств: 6.")));
    EXPECT_EQ(w.filter(QStringLiteral("найден контроллер версии: ")).size(), 6);
    // Without the full version request no controller version lines.
    EXPECT_TRUE(Lines().filter(QStringLiteral("контроллера входа")).isEmpty());
    // The capability answers arrived as information packets: the modules take the start commands.
    for (uint16_t f : h.m_arDevFlags2)
        EXPECT_EQ(f & 0x3, 0x3);
    EXPECT_EQ(h.IsOffline(), 0);
}

TEST_F(HardNet, ALinkThatStaysDownIsRetriedUpToTheLimit)
{
    std::string text = kTwoLines;
    text += "[outage]\ninput = 1\nat = 0\n";
    ASSERT_EQ(ZKD_Sim_SetScenarioText(text.c_str()), 0);
    NetworkDevices(2);
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(Hard().m_nDevices, 3u);
    EXPECT_EQ(Hard().NetDevices()[1].nState, 1);
    // Three attempts in all: the first and two more, each announced.
    EXPECT_EQ(Lines().filter(QStringLiteral("Связь с сетевым устройством: 10.0.0.2 не установлена!")).size(),
              2);
}

// Each opening of a settings file and the wizard disconnect the network devices; the loss that
// follows is retried while the input's attempts are below the limit. A connection established
// starts the count again: after more losses in one run than the limit allows, the line still comes
// back, with its name (the display number 1), its login and the channel names it gives.
TEST_F(HardNet, ALineComesBackAfterEveryLossOfItsConnection)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kOneLine), 0);
    NetworkDevices(1);
    CZelkorHard& h = Hard();
    ASSERT_EQ(h.InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());
    const auto named = [&] {
        if (h.NetDevices()[0].nState != 0)
            return false;
        std::lock_guard lock(h.m_Lock);
        return h.m_arDisplayNums == std::vector<uint32_t>{1};
    };
    ASSERT_TRUE(named());
    const QString retry = QStringLiteral("Связь с сетевым устройством: 10.0.0.1 не установлена!");
    // The interrogation that follows each connection ends with this line: the input's state and
    // names are back as soon as the connection is made, before the interrogation has started.
    const QString ready = QStringLiteral("Инициализация аппаратной части успешно завершена.");
    ASSERT_EQ(Lines().filter(ready).size(), 1);
    for (int loss = 1; loss <= 4; ++loss) {
        h.DisconnectNetDevice(0);
        ASSERT_TRUE(PumpUntil(
            [&] { return Lines().filter(ready).size() == loss + 1 && named() && h.RunningThreads() == 0; },
            [] { ZKD_Sim_Advance(10000); }))
            << "loss " << loss << "\n"
            << Lines().join('\n').toStdString();
        EXPECT_EQ(Lines().filter(retry).size(), loss);
    }
    // A new measurement logs the line in and names its channels by it.
    h.m_General.nCmdTimeout = 60000;
    boxes.answers = {IDYES, IDYES, IDYES, IDYES};
    int prepared = 0;
    ASSERT_TRUE(RunWhileClockMoves(h, [&] { prepared = kernel->NewMeas(0, 0); }));
    ASSERT_EQ(prepared, 1);
    ASSERT_TRUE(PumpUntil([&] { return kernel->m_bStartAllowed != 0 && h.RunningThreads() == 0; },
                          [] { ZKD_Sim_Advance(10000); }))
        << Lines().join('\n').toStdString();
    const QStringList lines = Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("Залогинена линия: ")),
              QStringList{QStringLiteral("Залогинена линия: 1 (адрес: 1), модулей: 3")});
    ASSERT_GT(h.GetMaxChannel(), 0u);
    for (uint32_t c = 0; c < h.GetMaxChannel(); ++c)
        EXPECT_TRUE(h.GetChanString(c, 0, 1, -1).startsWith(QStringLiteral("01-")))
            << h.GetChanString(c, 0, 1, -1).toStdString();
}

TEST_F(HardNet, AConnectionWithoutModulesIsAskedAgainThenTheOffLineQuestion)
{
    // No driver behind: the packets are handed over as the reader would.
    NetworkDevices(1);
    Hard().m_General.nNetAttempts = 2;
    boxes.answers = {IDYES};
    std::vector<uint8_t> empty(8, 0);
    empty[4] = 12;
    for (int i = 0; i < 2; ++i) {
        Hard().OnNetDeviceState(0, 0, uint32_t(empty.size()), empty.data());
        EXPECT_EQ(Hard().NetDevices()[0].nRunWord, i + 1);
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    // The attempts are used up: the list is complete without a device.
    Hard().OnNetDeviceState(0, 0, uint32_t(empty.size()), empty.data());
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral(
                  "Аппаратная часть не инициализирована.\n Хотите работать в режиме Off-line?")});
    EXPECT_EQ(Hard().IsOffline(), 1);
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Инициализация аппаратной части не выполнена!")));
    EXPECT_EQ(lines.last(), QStringLiteral("Комплекс запущен в режиме постобработки Off-Line."));
}

TEST_F(HardNet, ALostLinkStopsTheMeasurementAsksAndComesBack)
{
    // The second device's link goes down 100 s into the simulation, while a measurement runs (the
    // bring-up and the set-up move the clock by about 10 ms per millisecond of their real time: a
    // second or two), and comes back a second later.
    constexpr uint64_t kDownUs = 100000000, kBackUs = 101000000;
    std::string text = kTwoLines;
    text += "[outage]\ninput = 1\nat = 100\nback = 101\n";
    ASSERT_EQ(ZKD_Sim_SetScenarioText(text.c_str()), 0);
    NetworkDevices(2);
    // The commands of the new measurement, the start and the stop are answered as the simulated
    // clock moves: a time-out on the wall clock must not expire meanwhile on a busy machine.
    Hard().m_General.nCmdTimeout = 60000;
    Hard().m_General.nStartTimeout = 60000;
    NotifyFrame frame;
    kernel->SetNotifyWnd(&frame, WM_USER + 7);
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());

    // A measurement as the program makes one: the new measurement sets the modules up (the lines
    // are powered: yes), then the start, each on a worker while this thread serves the devices.
    const auto onWorker = [&](const std::function<void()>& fn) { return RunWhileClockMoves(Hard(), fn); };
    boxes.answers = {IDYES};
    int prepared = 0;
    ASSERT_TRUE(onWorker([&] { prepared = kernel->NewMeas(0, 0); }));
    ASSERT_EQ(prepared, 1);
    ASSERT_TRUE(PumpUntil([&] { return kernel->m_bStartAllowed != 0 && Hard().RunningThreads() == 0; },
                          [] { ZKD_Sim_Advance(10000); }))
        << Lines().join('\n').toStdString();
    Hard().SetSystemState(SYS_BUSY);
    ASSERT_TRUE(onWorker([&] { kernel->H_StartSystem(); }));
    ASSERT_EQ(kernel->GetSystemState(), SYS_RUNNING) << Lines().join('\n').toStdString();
    uint64_t startedAt = 0;
    ZKD_Sim_GetTime(&startedAt);
    ASSERT_LT(startedAt, kDownUs) << "the link must go down during the measurement";
    const size_t lineCount = Lines().size();

    // The measurement runs until the link goes down. The question is shown on this thread; it is
    // answered once the link is back.
    int questions = 0;
    QString question;
    int stateWhenAsked = -1;
    const platform::MessageBoxHandler previous =
        platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
            ++questions;
            question = r.text;
            stateWhenAsked = kernel->GetSystemState();
            uint64_t now = 0;
            ZKD_Sim_GetTime(&now);
            if (now < kBackUs)
                ZKD_Sim_Advance(uint32_t(kBackUs - now + 1000));
            return IDYES;
        });
    ASSERT_TRUE(PumpUntil(
        [&] {
            return questions == 1 && Hard().NetDevices()[1].nState == 0 && Hard().RunningThreads() == 0 &&
                   Hard().IsHardwareInitialised();
        },
        [] { ZKD_Sim_Advance(200000); }));
    platform::SetMessageBoxHandler(previous);

    EXPECT_EQ(question, QStringLiteral("Потеряна связь с сетевым устройством: 10.0.0.2! Измерение "
                                       "остановлено!\n Попытаться восстановить связь?"));
    const QStringList after = Lines().mid(int(lineCount));
    EXPECT_EQ(after.filter(QStringLiteral("не функционирует!")),
              (QStringList{QStringLiteral("Линия: 1 не функционирует!"),
                           QStringLiteral("Линия: 2 не функционирует!"),
                           QStringLiteral("Линия: 3 не функционирует!")}));
    // The link was lost while the measurement ran: the kernel told the frame to stop it, with
    // reason 6.
    const auto stop =
        std::find(frame.notes.begin(), frame.notes.end(), std::pair<WPARAM, LPARAM>{KN_STOP_SYSTEM, 6});
    ASSERT_NE(stop, frame.notes.end());
    EXPECT_EQ(stateWhenAsked, SYS_RUNNING);
    // The frame's stop ends it.
    ASSERT_TRUE(onWorker([&] { kernel->H_StopSystem(); }));
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    EXPECT_EQ(Hard().IsRunning(), 0);
    EXPECT_EQ(Lines().mid(int(lineCount)).count(QStringLiteral("Сбор данных завершён.")), 1);
    // The modules came back into their own entries: the list holds six devices still (read under
    // the manager's lock: the network reader may still be handling the devices' packets).
    {
        std::lock_guard lock(Hard().m_Lock);
        EXPECT_EQ(Hard().m_nDevices, 6u);
        EXPECT_EQ(Hard().m_arDeviceTable.size(), 6u);
        EXPECT_EQ(Hard().m_bFullSetup, 1);
    }
    kernel->SetNotifyWnd(nullptr, 0);
}

// The enable of a network device is confirmed twice: by the device's timer record and by the
// driver's acknowledgement. When the acknowledgement comes second, after the line's login was asked,
// it answers no login: the enabling waits on until the login is taken and then sets the devices up.
// (Ended by it, the enabling found the line not logged in yet and started no set-up; the login that
// came next left the device ready with nothing to set it up.) The enabling runs on this thread; a
// helper thread hands it the confirmations through messages that its waits serve, so each comes
// inside the wait it is meant for, and moves the clock (which brings the login) only after them.
TEST_F(HardNet, AnEnableAcknowledgedAfterTheLoginWasAskedLeavesTheLoginAwaited)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kOneLine), 0);
    NetworkDevices(1);
    CZelkorHard& h = Hard();
    ASSERT_EQ(h.InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());
    ASSERT_EQ(h.m_nDevices, 1u);
    ASSERT_NE(h.m_arDevFlags2[0] & 0x10, 0); // its timer records confirm an enable
    // The longest command time-out (a 16-bit field, about 65 s): the confirmations end the waits
    // long before it, and the helper below hands them over while the enabling waits.
    h.m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    // The device has asked to be enabled; a full set-up is pending.
    {
        std::lock_guard lock(h.m_Lock);
        h.m_arDevStates[0] = 1;
    }
    h.m_bFullSetup = 1;

    struct SScript : CMsgTarget {
        ~SScript() override { DestroyHandle(); }
        LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
        {
            step(message);
            return 1;
        }
        std::function<void(UINT)> step;
    } script;
    const uint32_t deviceWord = 1u << 16;
    std::atomic<uint32_t> stateAtAcknowledgement{0};
    script.step = [&](UINT message) {
        if (message == WM_USER + 1) {
            h.OnTimerRecord(0, &deviceWord, 0, 0, 0);
        } else {
            stateAtAcknowledgement = h.GetDeviceState(0);
            h.OnDriverError(0, zkdrv::EV_COMMAND_ACK, deviceWord, 0, 0);
        }
    };
    std::atomic<bool> enabled{false};
    std::atomic<bool> scripted{false};
    std::thread helper([&, wnd = script.GetSafeHwnd()] {
        // Each wait ends with the enabling at the latest, whose own time-outs end a run that goes
        // wrong.
        const auto until = [&](const std::function<bool()>& pred, const std::function<void()>& step = {}) {
            while (!enabled.load()) {
                if (pred())
                    return true;
                if (step)
                    step();
                platform::Sleep(1);
            }
            return pred();
        };
        // The enable is out (state 5): the enabling waits for its confirmation, the timer record.
        if (!until([&] { return h.GetDeviceState(0) == 5; }))
            return;
        SendMessage(wnd, WM_USER + 1, 0, 0);
        // Confirmed (state 2): the enabling has asked for the login and waits for it; the
        // acknowledgement of the enable comes in that wait.
        if (!until([&] { return h.GetDeviceState(0) == 2; }))
            return;
        SendMessage(wnd, WM_USER + 2, 0, 0);
        scripted = true;
        // Now the clock moves: the login comes.
        until([] { return false; }, [] { ZKD_Sim_Advance(10000); });
    });
    h.EnableNetDevices();
    enabled = true;
    helper.join();
    ASSERT_TRUE(scripted);
    EXPECT_EQ(stateAtAcknowledgement.load(), 2u);
    // The login was taken and the set-up ran: the device is set up, its modules reported.
    ASSERT_TRUE(PumpUntil([&] { return h.GetDeviceState(0) == 3 && h.RunningThreads() == 0; },
                          [] { ZKD_Sim_Advance(10000); }))
        << "state " << h.GetDeviceState(0) << "\n"
        << Lines().join('\n').toStdString();
    const QStringList lines = Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("Залогинена линия: 1 (адрес: 1), модулей: 3")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("Вход 01 линия 1 модуль ")).size(), 3)
        << lines.join('\n').toStdString();
}

TEST_F(HardNet, PacketsThatClaimMoreThanTheyHoldAreUsedOnlyAsFarAsTheyReach)
{
    // Three network devices; the third never answers, so the device list stays open.
    NetworkDevices(3);
    {
        std::vector<TAGNetDevice> list = Hard().NetDevices();
        list[2].nState = -1;
        Hard().SetNetDevices(list);
    }
    // A connection packet that lists 12 modules in a payload that holds 10: 8 are taken.
    std::vector<uint8_t> p(8 + 2 * 10, 0);
    p[4] = 12;
    p[7] = 12;
    for (int i = 0; i < 10; ++i)
        p[8 + 2 * i + 1] = uint8_t(i + 1);
    Hard().OnNetDeviceState(0, 0, uint32_t(p.size()), p.data());
    EXPECT_EQ(Hard().m_nDevices, 8u);
    EXPECT_EQ(Hard().NetDevices()[0].nModuleKey[7], 8);
    // A list of 50 in a payload of 2: the two present.
    std::vector<uint8_t> q(8 + 2 * 2, 0);
    q[4] = 12;
    q[7] = 50;
    q[9] = 4;
    q[11] = 5;
    Hard().OnNetDeviceState(1, 0, uint32_t(q.size()), q.data());
    EXPECT_EQ(Hard().m_nDevices, 10u);
    // The same modules again keep their entries.
    Hard().OnNetDeviceState(1, 0, uint32_t(q.size()), q.data());
    EXPECT_EQ(Hard().m_nDevices, 10u);
    EXPECT_EQ(Hard().m_arDeviceTable.size(), 10u);
    // Short packets and inputs without a network device are ignored.
    Hard().OnNetDeviceState(0, 0, 4, p.data());
    Hard().OnNetDeviceState(7, 0, uint32_t(p.size()), p.data());
    EXPECT_EQ(Hard().m_nDevices, 10u);

    // Controller name 15 for a listed module of input 1: display number 1 + 10 x 1, written once.
    std::vector<uint8_t> name(24, 0);
    name[1] = 0x10;
    name[2] = 0x20;
    name[3] = 0x20;
    name[19] = 15;
    // A successful answer too short for its value is ignored.
    Hard().OnNetDeviceInfo(1, 4u << 16, 8, name.data());
    EXPECT_EQ(Hard().m_arDisplayNums[8], 0u);
    Hard().OnNetDeviceInfo(1, 4u << 16, uint32_t(name.size()), name.data());
    EXPECT_EQ(Hard().NetDevices()[1].nInputNum[0], 11);
    EXPECT_EQ(Hard().m_arDisplayNums[8], 11u);
    const QStringList w = Warnings();
    EXPECT_EQ(w.filter(QStringLiteral("определен контроллер с именем: 15, новое имя: 11")).size(), 1);
    Hard().OnNetDeviceInfo(1, 4u << 16, uint32_t(name.size()), name.data());
    EXPECT_EQ(Warnings().filter(QStringLiteral("новое имя")).size(), 1);

    // The first bank number: an answer, then a failed one that gives the default range.
    std::vector<uint8_t> bank(24, 0);
    bank[0] = 0x01;
    bank[1] = 0x30;
    bank[2] = 0x01;
    bank[3] = 0x14;
    bank[18] = 0x20; // value 0x2000
    bank[23] = 5;    // second word 5
    Hard().OnNetDeviceInfo(0, 0, uint32_t(bank.size()), bank.data());
    EXPECT_EQ(Hard().BankCaps().nFirst1, 0x2000u);
    EXPECT_EQ(Hard().BankCaps().nSecond1, 5u);
    bank[7] = 1;
    Hard().OnNetDeviceInfo(0, 0, 8, bank.data());
    EXPECT_EQ(Hard().BankCaps().nFirst1, 0x1000u);
    EXPECT_EQ(Hard().BankCaps().nSecond1, 0x3FFFu);
}

// Two lines of the standard network transport: their controllers name them 1 and 2.
constexpr const char* kStandardLines = R"([simulation]
transport = network
[device]
kind = 6
address = 1
[device]
kind = 6
address = 2
)";

TEST_F(HardNet, TheControllersVersionLinesAreWrittenWithTheFullVersion)
{
    // The program version comes with the controllers' device header during the interrogation,
    // the logic version with their item 14 (which may come later: only its line is counted).
    // Without the full version nothing is written (see the first test).
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kStandardLines), 0);
    Hard().m_General.bFullVersion = 1;
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());
    const QStringList lines = Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("Версия DSP контроллера входа")),
              (QStringList{QStringLiteral("Версия DSP контроллера входа 01: 15.03.2024 v10304"),
                           QStringLiteral("Версия DSP контроллера входа 02: 15.03.2024 v10304")}));
    EXPECT_EQ(lines.filter(QStringLiteral("Версия FPGA контроллера входа")).size(), 2);
}

TEST_F(HardNet, SwitchingOffShowsItsWindowUntilEveryDeviceReportsItself)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kTwoLines), 0);
    NetworkDevices(2);
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());
    // The devices as after their set-up, but the last one, which is off already.
    {
        std::lock_guard lock(Hard().m_Lock);
        Hard().m_arDevStates.assign(Hard().m_nDevices, 3);
        Hard().m_arDevStates.back() = 4;
    }
    NotifyFrame frame;
    kernel->SetNotifyWnd(&frame, WM_USER + 7);
    CLoadDlg::SetShowHeadless(true);
    CLoadDlg::SetEndPause(0);

    std::atomic<bool> done{false};
    std::thread worker([&] {
        Hard().SwitchOffDevices(0);
        done = true;
    });
    // The window is seen when it shows (it may show and close between two looks of the loop).
    bool shown = false;
    QString caption;
    SShowWatch watch([&](CLoadDlg* dlg) {
        shown = true;
        caption = dlg->Model().Caption();
        EXPECT_EQ(dlg->Model().Mode(), CLoadProgress::LOAD_SWITCH_OFF);
        EXPECT_EQ(dlg->Model().Rows(), 6);
    });
    const bool ended = PumpUntil([&] { return done.load(); }, [] { ZKD_Sim_Advance(10000); });
    worker.join();
    CLoadDlg::SetShowHeadless(false);
    CLoadDlg::SetEndPause(2000);
    kernel->SetNotifyWnd(nullptr, 0);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, QStringLiteral("Выключение аппаратной части..."));
    EXPECT_EQ(Hard().GetProgressWindow(), nullptr);
    for (uint32_t i = 0; i < Hard().m_nDevices; ++i)
        EXPECT_EQ(Hard().GetDeviceState(i), 4u) << i;
    EXPECT_EQ(Hard().m_bFullSetup, 1);
}

TEST_F(HardNet, AtExitTheDevicesAreSwitchedOffInTheirWindowOnTheProgramsThread)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kTwoLines), 0);
    NetworkDevices(2);
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());
    {
        std::lock_guard lock(Hard().m_Lock);
        Hard().m_arDevStates.assign(Hard().m_nDevices, 3);
    }
    // The window's watchdog counts real time while the devices' events follow the hand-moved
    // clock: it is kept out of the way of a slow machine.
    Hard().m_General.nInfoTimeout = 60000;
    NotifyFrame frame;
    kernel->SetNotifyWnd(&frame, WM_USER + 7);
    CLoadDlg::SetShowHeadless(true);
    CLoadDlg::SetEndPause(0);
    bool shown = false;
    SShowWatch watch([&](CLoadDlg* dlg) {
        shown = true;
        EXPECT_EQ(dlg->Model().Mode(), CLoadProgress::LOAD_SWITCH_OFF);
        EXPECT_EQ(dlg->Model().Caption(), QStringLiteral("Выключение аппаратной части..."));
    });
    // The window runs its own loop on this thread; the clock moves meanwhile, so that the devices'
    // switched-off events come.
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [] { ZKD_Sim_Advance(10000); });
    clock.start(1);
    Hard().QueryExit();
    clock.stop();
    CLoadDlg::SetShowHeadless(false);
    CLoadDlg::SetEndPause(2000);
    kernel->SetNotifyWnd(nullptr, 0);

    EXPECT_TRUE(shown);
    EXPECT_EQ(Hard().GetProgressWindow(), nullptr);
    for (uint32_t i = 0; i < Hard().m_nDevices; ++i)
        EXPECT_EQ(Hard().GetDeviceState(i), 4u) << i;
    // Every row was ended by its device, not by the window's watchdog.
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.filter(QStringLiteral("Нет статуса загрузки")).isEmpty())
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Закрытие текущей сессии протоколирования."));
}

TEST_F(HardNet, AModuleTestIsStartedAndStoppedOnItsLine)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kStandardLines), 0);
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());
    // The lines as their login leaves them: network lines of three modules.
    {
        std::lock_guard lock(Hard().m_Lock);
        Hard().m_arChanPerDevice.assign(2, 3);
        for (uint16_t& f : Hard().m_arDevFlags2)
            f = uint16_t(f | 0x10);
    }
    const qsizetype lines = Lines().size();
    // A display number that no device has: nothing is written.
    Hard().TestModules(7, 1000);
    Hard().StopModuleTest();
    EXPECT_EQ(Lines().size(), lines);
    // Line 2: the start and the stop of its test.
    Hard().TestModules(2, 10000);
    Hard().StopModuleTest();
    EXPECT_EQ(Lines().mid(lines),
              (QStringList{QStringLiteral("Тестирование модулей на входе 02 начато (10000)."),
                           QStringLiteral("Тестирование модулей на входе 02 закончено.")}));
}

TEST_F(HardNet, AModuleTestEndsWhenItsLineHasSentTheLastPacket)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kStandardLines), 0);
    ASSERT_EQ(Hard().InitHardware(), 1);
    ASSERT_TRUE(RunUntilReady());
    {
        std::lock_guard lock(Hard().m_Lock);
        Hard().m_arChanPerDevice.assign(2, 3);
        for (uint16_t& f : Hard().m_arDevFlags2)
            f = uint16_t(f | 0x10);
    }
    // The three modules of line 2 (its controller counts as module 1: channels 2 to 4), made under
    // the block lock as the devices' reports are handled meanwhile.
    {
        auto lock = kernel->GetDataManPtr()->LockBlocks();
        for (uint32_t m = 0; m < 3; ++m) {
            const uint32_t address = (2u << 16) | (m + 2);
            Hard().m_Channels.push_back(std::make_unique<CChannel>(m, 1, 0, &address, 2, 6, 0, 1, 0));
        }
        Hard().m_nMaxChannel = 3;
    }
    // The window's watchdog counts real time while the progress follows the hand-moved clock: it
    // is kept out of the way of a slow machine.
    Hard().m_General.nInfoTimeout = 60000;
    NotifyFrame frame;
    kernel->SetNotifyWnd(&frame, WM_USER + 7);
    CLoadDlg::SetShowHeadless(true);
    CLoadDlg::SetEndPause(0);
    QPointer<CLoadDlg> window;
    bool shown = false;
    SShowWatch watch([&](CLoadDlg* dlg) {
        window = dlg;
        shown = true;
        EXPECT_EQ(dlg->Model().Mode(), CLoadProgress::LOAD_TEST);
    });
    const qsizetype lines = Lines().size();

    // The modules of line 2 report the packets still to come; at 0 the window's row of the line is
    // complete and the test is over: its end is written once and each module is asked for its
    // packet statistics (command 27, its number on the line's controller less one), which it
    // answers with a protocol line.
    Hard().TestModules(2, 1000);
    const auto statistics = [&] {
        return Lines().mid(lines).filter(QStringLiteral("Вход 02 линия 1 модуль ")).size();
    };
    const bool done = PumpUntil([&] { return statistics() == 3; }, [] { ZKD_Sim_Advance(10000); });
    uint32_t input = 9, address = 0;
    zkdrv::DrvModuleCommand last{};
    ZKD_Sim_GetLastRegs(&input, &address, nullptr, &last);
    // The window in test mode stays until the operator closes it.
    if (!window.isNull())
        window->OnCancelButton();
    EXPECT_TRUE(
        PumpUntil([&] { return Hard().GetProgressWindow() == nullptr && Hard().RunningThreads() == 0; },
                  [] { ZKD_Sim_Advance(10000); }));
    CLoadDlg::SetShowHeadless(false);
    CLoadDlg::SetEndPause(2000);
    kernel->SetNotifyWnd(nullptr, 0);

    ASSERT_TRUE(done) << Lines().join('\n').toStdString();
    EXPECT_TRUE(shown);
    const QStringList after = Lines().mid(lines);
    EXPECT_EQ(after.filter(QStringLiteral("Тестирование модулей")),
              (QStringList{QStringLiteral("Тестирование модулей на входе 02 начато (1000)."),
                           QStringLiteral("Тестирование модулей на входе 02 закончено.")}));
    EXPECT_EQ(input, 0u);
    EXPECT_EQ(address >> 16, 2u);
    EXPECT_EQ(last.dwCommand, 27u);
    EXPECT_EQ(last.dwCount, 1u);
    EXPECT_EQ(last.dwWord[0], 3u) << "the last module: channel 4 of the controller";
    // The test is over: a stop asks nothing and writes nothing.
    const qsizetype before = Lines().size();
    Hard().StopModuleTest();
    EXPECT_EQ(Lines().size(), before);
}

} // namespace
