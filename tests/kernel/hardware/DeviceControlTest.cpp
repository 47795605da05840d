// Device set-up and acquisition control on the simulated devices: a new measurement restarts,
// enables, logs in and sets up the devices until the start is allowed; start, pause, continue and
// stop change the system state; the start number runs 1..7; a channel that never confirms is
// repeated and then marked failed; oscillograph, threshold and calibrator switches reach the
// devices while running; many start/stop cycles leave no thread behind.
//
// The program calls these members from its worker threads while its user-interface thread serves
// the device events; the tests do the same: the call runs on a thread of its own while the test's
// thread serves messages and moves the simulated clock.
#include "HardManFixture.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/KernelTypes.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

using namespace hmtest;

namespace
{

constexpr UINT kNotifyMsg = WM_USER + 77;

// A main window stand-in that keeps the kernel's notifications.
class NotifySink : public CMsgTarget
{
public:
    ~NotifySink() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kNotifyMsg) {
            std::lock_guard lock(m_mutex);
            notes.push_back({wParam, lParam});
        }
        return 1;
    }
    bool Has(WPARAM code, LPARAM arg)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& n : notes)
            if (n.first == code && n.second == arg)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<WPARAM, LPARAM>> notes;
};

// The last module command the driver received.
struct SLastCommand {
    uint32_t address = 0;
    zkdrv::DrvModuleCommand block{};
};
SLastCommand LastCommand()
{
    SLastCommand c;
    uint32_t input = 0;
    ZKD_Sim_GetLastRegs(&input, &c.address, nullptr, &c.block);
    return c;
}

constexpr const char* kBoard = R"([simulation]
transport = controller
seed = 7
[device]
kind = 3
channels = 4
)";

// A board whose channels take the calibrator commands.
constexpr const char* kCalibratorBoard = R"([simulation]
transport = controller
seed = 7
[device]
kind = 1
channels = 2
module_flags = 0x2001
)";

// The command time-out while a device or channel is made silent on purpose.
constexpr uint16_t kSilentTimeoutMs = 400;

class Control : public HardMan
{
protected:
    void SetUp() override
    {
        HardMan::SetUp();
        AddDataManager();
        OpenProtocol();
        CZelkorHard& h = Hard();
        // The time-outs end once both the wall clock and the devices' simulated clock, which this
        // thread moves, have run past them. Answering devices get time-outs they cannot miss; the
        // tests of a device that stays silent shorten them (kSilentTimeoutMs).
        h.m_General.nCmdTimeout = 60000;
        h.m_General.nInfoTimeout = 200;
        h.m_General.nStartTimeout = 60000;
        h.m_General.nCmdAttempts = 3;
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        kernel->SetNotifyWnd(&sink, kNotifyMsg);
    }
    void TearDown() override
    {
        kernel->SetNotifyWnd(nullptr, 0);
        HardMan::TearDown();
    }

    static void Tick() { ZKD_Sim_Advance(10000); }
    // With the clock standing the devices' time never ends a command's wait: the channel's time-out
    // is ended by the test, once its thread of a later exchange than the one given waits for the
    // confirmation. False when it did not come to wait.
    static bool TimeOut(CChannel& ch, uint32_t exchange)
    {
        if (!PumpUntil([&] {
                return ch.m_nExchange.load() != exchange && ch.m_bTimerArmed.load() && ch.m_nRetry.load() == 0;
            }))
            return false;
        ch.m_Timer.Arm(0); // due now, on both clocks
        return true;
    }
    // One turn of this thread's loop: the clock moves, and what the window thread asks on its
    // timers is asked (watch, when set).
    void Step()
    {
        Tick();
        if (watch)
            watch();
    }

    // The devices brought up and interrogated.
    void Bring(const char* scenario)
    {
        ASSERT_EQ(ZKD_Sim_SetScenarioText(scenario), 0);
        ASSERT_EQ(Hard().InitHardware(), 1);
        ASSERT_TRUE(PumpUntil([&] { return Hard().RunningThreads() == 0; }, [this] { Step(); }));
        ASSERT_EQ(Hard().IsHardwareInitialised(), 1);
    }
    // Runs fn on a thread of its own while this thread serves messages and the clock runs.
    bool Run(const std::function<void()>& fn)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            fn();
            done = true;
        });
        const bool ok = PumpUntil([&] { return done.load(); }, [this] { Step(); });
        if (!ok)
            Hard().StopThreads(); // ends every wait, so the thread can be joined
        t.join();
        return ok;
    }
    // New measurement until the devices are set up and the start notice came.
    bool Prepare(LPARAM arg = 5)
    {
        int result = 0;
        if (!Run([&] { result = kernel->NewMeas(1, int(arg)); }) || result != 1)
            return false;
        return PumpUntil([&] { return sink.Has(KN_START_SYSTEM, arg) && Hard().RunningThreads() == 0; },
                         [this] { Step(); });
    }
    bool Start()
    {
        Hard().SetSystemState(SYS_BUSY);
        return Run([&] { kernel->H_StartSystem(); });
    }
    int Count(const QString& line) const { return int(Lines().count(line)); }
    // The board prepared once; then a new measurement whose device set-up waits out the command
    // time-out of module 3 on line 1, which stays silent (no repetition): returns while it waits.
    void StartSetUpWaitingOnASilentModule()
    {
        Bring(kBoard);
        ASSERT_TRUE(Prepare());
        CZelkorHard& h = Hard();
        h.m_General.nCmdTimeout = 1000;
        h.m_General.nCmdAttempts = 0;
        ASSERT_EQ(ZKD_Sim_SetSilent(0, (1u << 16) | 3, 1), 0);
        int first = 0;
        ASSERT_TRUE(Run([&] { first = kernel->NewMeas(1, 5); }));
        ASSERT_EQ(first, 1);
        ASSERT_TRUE(PumpUntil([&] { return h.IsSetupRunning(); }, [this] { Step(); }));
    }

    NotifySink sink;
    std::function<void()> watch;
};

TEST_F(Control, ANewMeasurementSetsUpTheDevicesAndTheCycleChangesTheSystemState)
{
    Bring(kBoard);
    CZelkorHard& h = Hard();
    ASSERT_TRUE(Prepare());

    // Restarted, enabled, logged in and set up.
    EXPECT_EQ(h.GetDeviceState(0), 3u);
    EXPECT_EQ(h.m_bDevicesPrepared, 1);
    EXPECT_EQ(h.m_bFullSetup, 0);
    ASSERT_EQ(h.GetMaxChannel(), 4u);
    EXPECT_EQ(kernel->H_GetMaxChannel(), 4u);
    EXPECT_EQ(kernel->m_bStartAllowed, 1);
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Подготовка нового измерения.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Залогинена линия: 1 (адрес: 1), модулей: 4")));
    // Every channel reported itself: version, gain range (given 34 higher for boards), ADC (the
    // board's 16-bit converter: its range does not fit the report's word, and the kind's 65536 stays).
    for (uint32_t i = 0; i < 4; ++i) {
        const CChannel* ch = h.GetChannel(i);
        ASSERT_NE(ch, nullptr);
        EXPECT_TRUE(ch->ModuleVersion().startsWith(QStringLiteral("15.03.2024 v")))
            << ch->ModuleVersion().toStdString();
        EXPECT_EQ(ch->m_Caps.nMinGain, 20);
        EXPECT_EQ(ch->m_Caps.nMaxGain, 60);
        EXPECT_EQ(ch->m_Caps.nAdcRange, 65536u);
        EXPECT_EQ(ch->m_Caps.nHighPassCount, 4u);
        EXPECT_FALSE(ch->IsFailed());
    }

    // Start, pause, continue, stop.
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    ASSERT_TRUE(Start());
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    EXPECT_EQ(h.GetStartNumber(), 1);
    EXPECT_NE(h.GetStartTime(), 0u);
    ASSERT_TRUE(Run([&] { kernel->H_PauseSystem(); }));
    EXPECT_EQ(kernel->GetSystemState(), SYS_PAUSED);
    h.StartSystem(); // nothing while paused
    EXPECT_EQ(h.GetStartNumber(), 1);
    ASSERT_TRUE(Run([&] { kernel->H_ContinueSystem(); }));
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
    EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    const QStringList after = Lines();
    for (const char* text : {"Начат сбор данных.", "Сбор данных приостановлен.", "Сбор данных возобновлён.",
                             "Сбор данных завершён."})
        EXPECT_EQ(after.count(QString::fromUtf8(text)), 1) << text;
    // The devices confirmed everything at once: no repetition was needed.
    for (const QString& l : after)
        EXPECT_FALSE(l.endsWith(QStringLiteral(" Повторная посылка команд..."))) << l.toStdString();

    // The start number runs 1 ... 7 and then 1 again.
    for (uint16_t expected : {2, 3, 4, 5, 6, 7, 1}) {
        ASSERT_TRUE(Start());
        EXPECT_EQ(h.GetStartNumber(), expected);
        ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
    }
}

TEST_F(Control, AChannelThatNeverConfirmsIsRepeatedThenMarkedFailed)
{
    Bring(kBoard);
    ASSERT_TRUE(Prepare());
    CZelkorHard& h = Hard();
    h.m_General.nCmdTimeout = kSilentTimeoutMs;
    ASSERT_EQ(ZKD_Sim_SetSilent(0, (1u << 16) | 3, 1), 0);
    ASSERT_TRUE(Start());
    // The start goes on without the channel as soon as its command thread gives up; the thread then
    // writes its protocol line and ends.
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }));
    const CChannel* ch = h.GetChannel(2);
    ASSERT_NE(ch, nullptr);
    EXPECT_TRUE(ch->IsFailed());
    EXPECT_EQ(h.IsChannelFailed(2), 1);
    // Command 0 after the first time-out, the command again after the next three, given up at the
    // fifth.
    EXPECT_EQ(ch->m_nCmdCycle[4], 1);
    EXPECT_EQ(ch->m_nCmdCycle[3], 4);
    EXPECT_EQ(ch->m_nCmdCycle[5], 1);
    for (int retry = 0; retry <= 3; ++retry)
        EXPECT_EQ(Count(QStringLiteral("Нет подтверждения команд модуля 3 линия 1! принято: 0, повторов: %1. "
                                       "Повторная посылка команд...")
                            .arg(retry)),
                  1)
            << retry;
    const QString failed = QStringLiteral("Модуль 3 линия 1 неисправен, выполните перезапуск системы!");
    EXPECT_EQ(Count(failed), 1);
    ASSERT_TRUE(PumpUntil([&] { return boxes.texts.contains(failed); }));
    for (uint32_t i : {0u, 1u, 3u})
        EXPECT_FALSE(h.GetChannel(i)->IsFailed()) << i;

    // A failed channel starts no exchange any more: the stop does not wait for it.
    const int before = Count(failed);
    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
    EXPECT_EQ(Count(failed), before);
}

// A confirmation that comes in just after the wait for it timed out leaves no device to repeat
// for: the wait goes on (and ends at once) rather than abandoning the enabling, login or set-up
// it belongs to, which left the devices never set up and the start never allowed.
TEST_F(Control, AConfirmationThatCrossedTheTimeOutLetsTheWaitGoOn)
{
    Bring(kBoard);
    CZelkorHard& h = Hard();
    ASSERT_FALSE(h.m_arWaitEvents.empty());
    const int repeats = int(Lines().filter(QStringLiteral("Нет подтверждения")).size());
    for (const auto& e : h.m_arWaitEvents)
        e->Set();
    EXPECT_EQ(h.RepeatUnconfirmed(5, nullptr), TRUE);
    EXPECT_EQ(Lines().filter(QStringLiteral("Нет подтверждения")).size(), repeats);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A device still unconfirmed is asked again, and one out of attempts ends the wait.
    h.m_arWaitEvents[0]->Reset();
    EXPECT_EQ(h.RepeatUnconfirmed(5, nullptr), TRUE);
    EXPECT_EQ(Lines().filter(QStringLiteral("Нет подтверждения")).size(), repeats + 1);
    {
        std::lock_guard lock(h.m_Lock);
        h.m_arCmdRecords[0].nRetry = uint16_t(h.m_General.nCmdAttempts + 1);
    }
    EXPECT_EQ(h.RepeatUnconfirmed(5, nullptr), FALSE);
}

// A new measurement asked for while the previous one's device set-up still runs (its channel 3
// does not answer, so the set-up waits for its command time-outs) logs the devices in only once
// that set-up has ended: the re-login rewrites the device tables and command records the set-up
// is reading. The set-up's line about the channel's first time-out therefore comes before the
// second measurement's preparation line; before, the re-login ran at once, in the middle of the
// set-up.
TEST_F(Control, ANewMeasurementWaitsForTheDeviceSetUpStillRunning)
{
    CZelkorHard& h = Hard();
    ASSERT_NO_FATAL_FAILURE(StartSetUpWaitingOnASilentModule());

    std::atomic<bool> secondDone{false};
    std::thread second([&] {
        kernel->NewMeas(1, 6);
        secondDone = true;
    });
    const bool ended = PumpUntil([&] { return secondDone.load() && h.RunningThreads() == 0; },
                                 [this] { Step(); });
    if (!ended)
        h.StopThreads();
    second.join();
    ASSERT_TRUE(ended);

    const QStringList lines = Lines();
    const qsizetype timedOut = lines.indexOf(
        QStringLiteral("Информация о модуле 3 линии 1 не получена! Повторная посылка команд..."));
    ASSERT_GE(timedOut, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("Подготовка нового измерения.")), 3);
    EXPECT_GT(lines.lastIndexOf(QStringLiteral("Подготовка нового измерения.")), timedOut)
        << lines.join('\n').toStdString();
    ASSERT_EQ(ZKD_Sim_SetSilent(0, (1u << 16) | 3, 0), 0);
}

// A configuration opened on the window thread while the device set-up still runs (a module is
// silent and the set-up waits out its time-out) replaces the channels and device tables only once
// the set-up has ended. Opened under it, the old set-up went on with channels already destroyed,
// and its end cleared the full set-up the new configuration's devices still need.
TEST_F(Control, AConfigurationOpenedDuringTheDeviceSetUpWaitsForItsEnd)
{
    CZelkorHard& h = Hard();
    ASSERT_NO_FATAL_FAILURE(StartSetUpWaitingOnASilentModule());

    // The clock keeps moving for the answering devices while this thread opens the configuration.
    std::atomic<bool> opened{false};
    std::thread clock([&] {
        while (!opened.load()) {
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int result = h.OpenConfig();
    opened = true;
    clock.join();
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, [this] { Step(); }));
    EXPECT_EQ(h.m_bFullSetup.load(), 1);
    const QStringList lines = Lines();
    EXPECT_GE(lines.indexOf(
                  QStringLiteral("Информация о модуле 3 линии 1 не получена! Повторная посылка команд...")),
              0)
        << lines.join('\n').toStdString();
    ASSERT_EQ(ZKD_Sim_SetSilent(0, (1u << 16) | 3, 0), 0);
}

// A channel's command thread whose caller stopped waiting for it (the module's confirmation came
// while the thread was repeating after a time-out) must leave the next caller's events alone: the
// next oscillograph switch, which starts nothing on that channel and so sets its event itself,
// waited for ever once the old thread's repetition reset that event, and every later channel
// command waited behind it (the stop too). The interleaving is made by hand: the clock stands, so
// only the confirmations the test hands over arrive, the test ends the thread's wait for the first
// one, and it holds the protocol file, where the repeating thread writes its line after its
// time-out and before it touches its event.
TEST_F(Control, AChannelCommandThreadThatOutlivedItsCallerLeavesTheNextCallersEventsAlone)
{
    Bring(kBoard);
    ASSERT_TRUE(Prepare());
    CZelkorHard& h = Hard();
    CChannel* first = h.GetChannel(0);
    CChannel* second = h.GetChannel(1);
    ASSERT_TRUE(first && second);
    {
        const auto settings = CChannel::LockSettings();
        first->Rec().Osc[0].bOn = 1;
        second->Rec().Osc[0].bOn = 1;
    }
    const auto confirmOscStop = [&](uint32_t channel) { h.OnChannelCommand(channel, 24); };

    // The first channel's oscillograph is stopped (command 24); the thread times out, counts its
    // repetition and stops at the protocol, which the test holds.
    ASSERT_EQ(h.m_ProtocolEvent.Wait(10000), DWORD(WAIT_OBJECT_0));
    h.m_General.nCmdTimeout = kSilentTimeoutMs;
    const uint32_t firstExchange = first->m_nExchange.load();
    std::atomic<bool> firstDone{false};
    std::thread firstCall([&] {
        h.CommandToAllDevices(12, 0);
        firstDone = true;
    });
    const bool repeating = TimeOut(*first, firstExchange) && PumpUntil([&] {
        return first->m_nExchange.load() != firstExchange && first->m_nRetry.load() == 1;
    });
    // Its confirmation arrives now: the first caller's wait ends while the thread lives on.
    confirmOscStop(0);
    const bool firstEnded = repeating && PumpUntil([&] { return firstDone.load(); });

    // The second channel's oscillograph: nothing starts on the first channel, whose event the
    // caller sets itself.
    h.m_General.nCmdTimeout = 60000;
    const uint32_t exchange = second->m_nExchange.load();
    std::atomic<bool> secondDone{false};
    std::thread secondCall([&] {
        h.CommandToAllDevices(12, 1);
        secondDone = true;
    });
    // Its thread has sent the command once it expects the confirmation.
    const bool secondStarted = PumpUntil([&] {
        return second->m_nExchange.load() != exchange && (second->m_nExpected.load() & (1u << 24)) != 0;
    });
    // The old thread goes on: it writes its line, repeats its command and ends.
    h.m_ProtocolEvent.Set();
    const bool oldEnded = PumpUntil([&] { return first->m_bCmdRunning.load() == 0; });
    confirmOscStop(1);
    const bool secondEnded = PumpUntil([&] { return secondDone.load(); });
    if (!firstEnded || !secondEnded)
        h.StopThreads(); // ends the waits, so the threads can be joined
    firstCall.join();
    secondCall.join();
    ASSERT_TRUE(repeating);
    ASSERT_TRUE(firstEnded);
    ASSERT_TRUE(secondStarted);
    ASSERT_TRUE(oldEnded);
    EXPECT_TRUE(secondEnded) << "the second oscillograph switch waits for the first channel's event";
    // Later channel commands are not held up: the stop's commands run.
    if (secondEnded) {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
        EXPECT_EQ(kernel->GetSystemState(), SYS_STOPPED);
    }
}

// The same crossing within one caller's wait: the record handler completes the exchange and sets
// the channel's event, the thread, already repeating after its time-out, resets it and then ends on
// the completed exchange. Its caller, busy for that moment with a message sent to it (as a waiting
// worker serves them), must still see the event set. The test ends the first wait and holds the
// protocol file as above, and holds the caller in a message of its own.
TEST_F(Control, AChannelCommandThreadThatCrossedItsConfirmationStillEndsItsCallersWait)
{
    // A receiver on the caller's thread whose message waits until the test opens it.
    struct SGate : CMsgTarget {
        ~SGate() override { DestroyHandle(); }
        LRESULT WindowProc(UINT, WPARAM, LPARAM) override
        {
            entered = true;
            open.get_future().wait();
            return 1;
        }
        std::atomic<bool> entered{false};
        std::promise<void> open;
    };

    Bring(kBoard);
    ASSERT_TRUE(Prepare());
    CZelkorHard& h = Hard();
    CChannel* first = h.GetChannel(0);
    ASSERT_TRUE(first);
    {
        const auto settings = CChannel::LockSettings();
        first->Rec().Osc[0].bOn = 1;
    }
    ASSERT_EQ(h.m_ProtocolEvent.Wait(10000), DWORD(WAIT_OBJECT_0));
    h.m_General.nCmdTimeout = kSilentTimeoutMs;
    const uint32_t exchange = first->m_nExchange.load();
    std::atomic<HWND> gateWnd{nullptr};
    SGate* gate = nullptr;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        SGate g;
        gate = &g;
        gateWnd = g.GetSafeHwnd();
        h.CommandToAllDevices(12, 0);
        done = true;
        gateWnd = nullptr;
    });
    const bool repeating = TimeOut(*first, exchange) && PumpUntil([&] {
        return gateWnd.load() && first->m_nExchange.load() != exchange && first->m_nRetry.load() == 1;
    });
    std::thread sender;
    bool held = false;
    if (repeating) {
        sender = std::thread([&, hwnd = gateWnd.load()] { SendMessage(hwnd, WM_USER + 1, 0, 0); });
        held = PumpUntil([&] { return gate->entered.load(); });
    }
    bool oldEnded = false;
    if (held) {
        h.OnChannelCommand(0, 24); // the confirmation: the exchange is complete, the event set
        h.m_ProtocolEvent.Set();   // the repetition goes on: the event reset, the command again
        oldEnded = PumpUntil([&] { return first->m_bCmdRunning.load() == 0; });
    } else if (repeating) {
        h.m_ProtocolEvent.Set();
    }
    if (sender.joinable())
        gate->open.set_value(); // the caller looks at its events again
    const bool ended = held && PumpUntil([&] { return done.load(); });
    if (!ended)
        h.StopThreads();
    if (sender.joinable())
        sender.join();
    caller.join();
    ASSERT_TRUE(repeating);
    ASSERT_TRUE(held);
    ASSERT_TRUE(oldEnded);
    EXPECT_TRUE(ended) << "the oscillograph switch waits for the channel whose thread has ended";
}

TEST_F(Control, OscillographAndThresholdSwitchesReachTheDevicesWhileRunning)
{
    Bring(kBoard);
    ASSERT_TRUE(Prepare());
    CZelkorHard& h = Hard();
    ASSERT_TRUE(Start());
    kernel->H_StartSdo();
    EXPECT_EQ(h.GetSdoState(), 1u);
    ASSERT_TRUE(Lines().contains(QStringLiteral("Запущен осциллографический канал.")));

    // The second channel's first oscillograph: switched off (its oscillograph stopped by command 24),
    // then on again.
    CChannel* ch = h.GetChannel(1);
    ASSERT_NE(ch, nullptr);
    ch->Rec().Osc[0].bOn = 1;
    const QString name = h.GetChanString(1, 0, 1, -1);
    ASSERT_TRUE(Run([&] { kernel->H_ActivateOSCChannel(1, 0); }));
    EXPECT_EQ(ch->Rec().Osc[0].bOn, 0);
    SLastCommand last = LastCommand();
    EXPECT_EQ(last.block.dwCommand, 24u);
    EXPECT_EQ(last.block.dwFirst, 2u);
    EXPECT_EQ(last.address >> 16, 1u);
    EXPECT_TRUE(Lines().contains(QStringLiteral("Остановлен осциллограф по каналу %1.").arg(name)));
    ASSERT_TRUE(Run([&] { kernel->H_ActivateOSCChannel(1, 0); }));
    EXPECT_EQ(ch->Rec().Osc[0].bOn, 1);
    EXPECT_TRUE(Lines().contains(QStringLiteral("Запущен осциллограф по каналу %1.").arg(name)));
    EXPECT_FALSE(ch->IsFailed());

    // A threshold while running goes to the device with the next threshold command.
    const uint32_t threshold = ch->Rec().nThreshADC + 321;
    h.SetChannelThresh(1, threshold);
    EXPECT_EQ(ch->Rec().bMainChanged, 1);
    ASSERT_TRUE(Run([&] {
        kernel->H_UpdateSystemThres();
        while (h.RunningThreads() != 0)
            platform::Sleep(2);
    }));
    last = LastCommand();
    EXPECT_EQ(last.block.dwCommand, 18u);
    EXPECT_EQ(last.block.dwFirst, 2u);
    EXPECT_EQ(last.block.dwWord[0], threshold);
    EXPECT_EQ(ch->Rec().bMainChanged, 0);
    EXPECT_FALSE(ch->IsFailed());

    // Setting the same value again only clears the changed flag.
    ch->Rec().bMainChanged = 1;
    h.SetChannelThresh(1, threshold);
    EXPECT_EQ(ch->Rec().bMainChanged, 0);
    EXPECT_EQ(ch->Rec().nThreshADC, threshold);

    ASSERT_TRUE(Run([&] { kernel->H_StopSdo(); }));
    EXPECT_EQ(h.GetSdoState(), 0u);
    const QString stopped = QStringLiteral("Осциллографический канал остановлен.");
    EXPECT_EQ(Count(stopped), 1);
    // A second stop (the oscillogram windows ask as well when a measurement stops) sends nothing.
    const uint32_t command = LastCommand().block.dwCommand;
    ASSERT_TRUE(Run([&] { kernel->H_StopSdo(); }));
    EXPECT_EQ(Count(stopped), 1);
    EXPECT_EQ(LastCommand().block.dwCommand, command);
    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
}

TEST_F(Control, TheCalibratorIsSwitchedByModuleCommandsWhileRunning)
{
    boxes.answers = {IDYES}; // power to the line
    Bring(kCalibratorBoard);
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(Lines().contains(QStringLiteral("Питание включено.")));
    CZelkorHard& h = Hard();
    ASSERT_EQ(h.GetMaxChannel(), 2u);
    CChannel* ch = h.GetChannel(0);
    ASSERT_EQ(ch->Rec().nModuleFlags, 0x2001);
    ch->Rec().Calibr.bOn = 0;
    ch->Rec().Calibr.nMode = 0;

    // Stopped: nothing.
    kernel->H_SwitchCalibr(0);
    EXPECT_EQ(ch->Rec().Calibr.bOn, 0);

    ASSERT_TRUE(Start());
    ASSERT_TRUE(Run([&] { kernel->H_SwitchCalibr(0); }));
    EXPECT_EQ(ch->Rec().Calibr.bOn, 1);
    const SLastCommand last = LastCommand();
    EXPECT_EQ(last.block.dwCommand, 16u);
    EXPECT_EQ(last.block.dwFirst, 1u);
    EXPECT_EQ(last.block.dwWord[0], ch->Rec().Calibr.nAmpCode);
    EXPECT_EQ(last.block.dwWord[1], 1u);
    EXPECT_FALSE(ch->IsFailed());
    EXPECT_FALSE(h.GetChannel(1)->IsFailed());

    ASSERT_TRUE(Run([&] { kernel->H_StopCalibr(0); }));
    EXPECT_EQ(ch->Rec().Calibr.bOn, 0);
    EXPECT_EQ(LastCommand().block.dwCommand, 17u);
    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
}

// The window thread asks for the system type, the radio modules, the enabled channels, the
// thresholds and the calibrator values on every turn (the command-state timer, the channel bar) and
// changes a calibrator's amplitude, while the set-up worker, the module reports, a channel switch,
// the threshold commands and a calibrator command change and read the channels' settings on their
// threads. ThreadSanitizer reports any of them not made under the channels' settings lock.
TEST_F(Control, TheWindowThreadAsksForTheSettingsWhileTheWorkersChangeThem)
{
    boxes.answers = {IDYES}; // power to the line
    Bring(kCalibratorBoard);
    CZelkorHard& h = Hard();
    uint32_t amplitude = 1000;
    int64_t seen = 0;
    watch = [&] {
        seen += h.GetSystemType() + h.IsRadioModuleSystem() + h.IsChannelEnabled(1) + h.GetChannelThresh(1);
        TAGCalibrDefMod calibrator{};
        if (h.GetCalibStruct(0, &calibrator, nullptr))
            seen += calibrator.nAmpCode;
        h.SetCalibParams(0, amplitude);
        amplitude = amplitude == 1000 ? 2000 : 1000;
    };
    ASSERT_TRUE(Prepare()); // the set-up worker and the module reports
    ASSERT_TRUE(Start());
    // The channel bar's switch, on and off again.
    ASSERT_TRUE(Run([&] { kernel->H_ActivateChannel(1); }));
    EXPECT_EQ(h.IsChannelEnabled(1), 0);
    ASSERT_TRUE(Run([&] { kernel->H_ActivateChannel(1); }));
    EXPECT_EQ(h.IsChannelEnabled(1), 1);
    // Two thresholds in a row: the second is set while the first one's command runs, and it is
    // the one the device has in the end.
    const uint32_t first = h.GetChannelThresh(1) + 100, second = first + 100;
    ASSERT_TRUE(Run([&] {
        h.SetChannelThresh(1, first);
        h.UpdateSystemThres();
        h.SetChannelThresh(1, second);
        h.UpdateSystemThres();
        while (h.RunningThreads() != 0)
            platform::Sleep(2);
    }));
    const SLastCommand last = LastCommand();
    EXPECT_EQ(last.block.dwCommand, 18u);
    EXPECT_EQ(last.block.dwFirst, 2u);
    EXPECT_EQ(last.block.dwWord[0], second);
    EXPECT_EQ(h.GetChannelThresh(1), second);
    // The calibrator switched on and off while the window thread changes its amplitude.
    ASSERT_TRUE(Run([&] { kernel->H_SwitchCalibr(0); }));
    ASSERT_TRUE(Run([&] { kernel->H_StopCalibr(0); }));
    watch = nullptr;
    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
    EXPECT_NE(seen, 0);
    for (uint32_t i : {0u, 1u})
        EXPECT_FALSE(h.GetChannel(i)->IsFailed()) << i;
}

TEST_F(Control, AHundredStartStopCyclesLeaveNoThreadBehind)
{
    Bring(kBoard);
    ASSERT_TRUE(Prepare());
    CZelkorHard& h = Hard();
    // Counted once every worker of the set-up has finished and been joined.
    ASSERT_TRUE(PumpUntil([&] { return h.JoinFinishedWorkers() == 0; }));
    const size_t workers = WorkerThreads();
    const int threads = ProcessThreads();
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(Start()) << cycle;
        ASSERT_EQ(kernel->GetSystemState(), SYS_RUNNING) << cycle;
        ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); })) << cycle;
        ASSERT_EQ(kernel->GetSystemState(), SYS_STOPPED) << cycle;
    }
    EXPECT_EQ(h.GetStartNumber(), 100 % 7 == 0 ? 7 : 100 % 7);
    EXPECT_TRUE(PumpUntil([&] { return h.JoinFinishedWorkers() == 0; }));
    EXPECT_FALSE(h.IsChannelCommandWaiting());
    EXPECT_EQ(WorkerThreads(), workers);
    EXPECT_TRUE(ProcessThreadsDownTo(threads)) << ProcessThreads() << " threads, " << threads << " before";
    for (const QString& l : Lines())
        EXPECT_FALSE(l.endsWith(QStringLiteral(" Повторная посылка команд..."))) << l.toStdString();
}

} // namespace

// The start test's follow-up: a channel found noisy after the first block has its device put back
// into mode 1 and its ADC initialised again; a device that never answers is given up by the retry
// rule; a device whose channels all settled goes back to its measuring mode.
TEST_F(Control, TheStartTestFollowUpReinitialisesNoisyChannelsAndGivesUpOnASilentDevice)
{
    Bring(kBoard);
    ASSERT_TRUE(Prepare());
    CZelkorHard& h = Hard();
    CChannel* noisy = h.GetChannel(2);
    ASSERT_NE(noisy, nullptr);
    const QString reinit = h.GetModuleInfoText(noisy, 10, 1);
    EXPECT_EQ(reinit, QStringLiteral("линия 1 модуль 3 версия: ")); // a device without lines

    noisy->SetStateA(1);
    noisy->CountCommand(true);
    ASSERT_TRUE(Run([&] { h.StartModules(1, 1); }));
    EXPECT_EQ(Count(reinit), 1);
    {
        std::lock_guard lock(noisy->m_Lock);
        EXPECT_EQ(noisy->m_nCmdCount, 1); // one more attempt counted on the confirmation
    }
    const SLastCommand last = LastCommand();
    EXPECT_EQ(last.block.dwCommand, 30);
    EXPECT_EQ(last.block.dwWord[0], 0x16u);
    EXPECT_EQ(last.block.dwWord[1], 8u);
    EXPECT_EQ(last.block.dwWord[2], 3u); // the channel's number on its device
    {
        std::lock_guard lock(h.m_ListLock);
        EXPECT_TRUE(h.m_ErrorList.contains(reinit));
    }

    // Nothing noisy, no retest after the first block: nothing is sent.
    noisy->SetStateA(0);
    const int lines = int(Lines().size());
    ASSERT_TRUE(Run([&] { h.StartModules(0, 1); }));
    EXPECT_EQ(int(Lines().size()), lines);

    // The channel settled (state B): after a later block its device returns to the measuring mode
    // and the channel's state B is cleared.
    noisy->SetStateB(1);
    ASSERT_TRUE(Run([&] { h.StartModules(0, 0); }));
    {
        std::lock_guard lock(noisy->m_Lock);
        EXPECT_EQ(noisy->m_nStateB, 0);
    }
    EXPECT_EQ(LastCommand().block.dwCommand, 10);

    // A silent device: the retry rule repeats up to the allowed attempts, then gives the device up.
    noisy->SetStateA(1);
    h.m_General.nCmdTimeout = kSilentTimeoutMs;
    ASSERT_EQ(ZKD_Sim_SetSilent(0, 1u << 16, 1), 0);
    // Plain command confirmations arriving meanwhile (late ones of earlier commands) set the same
    // event as the mode bits: they do not confirm the sequence.
    std::atomic<bool> chatterDone{false};
    std::thread chatter([&] {
        while (!chatterDone.load()) {
            h.CheckCommandConfirm(0, 1, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const bool ran = Run([&] { h.StartModules(1, 0); });
    chatterDone = true;
    chatter.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(Count(QStringLiteral("Вход 01 неисправен, выполните перезапуск системы!")), 1)
        << "same channel " << (h.GetChannel(2) == noisy) << ", re-initialised " << Count(h.GetModuleInfoText(noisy, 10, 2))
        << " " << Count(h.GetModuleInfoText(noisy, 10, 3)) << "\n" << Lines().join('\n').toStdString();
    // Command 0 after the first time-out, the command again after the next ones; the device's
    // attempts are its own, shared by every sequence until the next restart.
    for (int retry = 0; retry <= 3; ++retry)
        EXPECT_EQ(Count(QStringLiteral("Нет подтверждения приема команды от контроллера входа 01, повторов %1! "
                                       "Повторная посылка команд...")
                            .arg(retry)),
                  1)
            << retry;
    ASSERT_EQ(ZKD_Sim_SetSilent(0, 1u << 16, 0), 0);
}
