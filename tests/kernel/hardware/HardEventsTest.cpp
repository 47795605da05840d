// Device events of the driver: what each event code does to the device states, the command
// confirmations, the protocol and the error list, and that the error boxes of a thread that found
// a failure are shown on the user-interface thread while that thread goes on.
#include "HardManFixture.h"

#include "kernel/KernelTypes.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace hmtest;

namespace
{

// A main window stand-in that keeps the notifications it gets.
class NotifySink : public CMsgTarget
{
public:
    // The handle is destroyed while this object is still whole. Once a base destructor runs, the
    // list and the mutex that WindowProc uses are already gone.
    ~NotifySink() override { DestroyHandle(); }
    LRESULT WindowProc(UINT /*message*/, WPARAM wParam, LPARAM lParam) override
    {
        // The lock covers only the appending. The tests read the list without it, so they must do
        // so when no notification can still arrive.
        std::lock_guard lock(m_mutex);
        notes.push_back({wParam, lParam});
        return 1;
    }
    std::vector<std::pair<WPARAM, LPARAM>> notes;

private:
    std::mutex m_mutex;
};

// Events go straight into the driver handler, with no hardware or worker threads behind it. A test
// prepares the state arrays by hand, sends a code and then compares states, confirmations,
// protocol lines and boxes. Boxes need an extra step, as they appear only when the test thread
// pumps its messages.
class Events : public HardMan
{
protected:
    void SetUp() override
    {
        HardMan::SetUp();
        OpenProtocol();
        // Three boards; device 2 has no display number of its own (its address is shown).
        SetDeviceList({7, 0, 3}, {3, 3, 3}, 7);
        // The handler alone: the set-up and enabling workers it starts are not run here.
        Hard().StopThreads();
    }
    // The upper half of the word is the device number, counted from 1, and the lower half is a
    // detail such as a module number or load status. A result of 0 means the event is finished
    // with; 1 asks the caller to record the failure type.
    int Event(uint32_t code, uint32_t word, uint8_t type = 0, uint16_t flags = 0)
    {
        return Hard().OnDriverError(0, code, word, type, flags);
    }
    // The error boxes queued so far, shown by serving this thread's messages.
    QStringList ShownBoxes()
    {
        platform::PumpMessages();
        return boxes.texts;
    }
    // Device numbers start at 1 and the arrays at 0, so device 3 is element 2. Tests that write
    // the arrays directly use the element index.
    uint32_t State(int device) const { return kernel->m_pHard->m_arDevStates[size_t(device - 1)]; }
    // Both signs are required: the command record marked with 1, and the wait event set.
    bool Confirmed(int device) const
    {
        return kernel->m_pHard->m_arCmdRecords[size_t(device - 1)].nConfirmed == 1 &&
               kernel->m_pHard->m_arWaitEvents[size_t(device - 1)]->IsSet();
    }
};

// Each row sends one event for device 3, while devices 1 and 2 serve as controls that must stay
// unconfirmed.
TEST_F(Events, EachCodeChangesTheStateConfirmsAndWritesItsLine)
{
    struct Case {
        const char* name;
        uint32_t code;
        uint32_t word;
        uint32_t before; // state of device 3
        std::function<void(CKernel&)> prepare;
        uint32_t after; // state of device 3 afterwards
        bool confirmed; // device 3 confirmed
        QString line;   // the protocol line, empty for none
        bool box;       // the line also shown in an error box
    };
    // The loop calls prepare for every row without testing it, and calling an empty std::function
    // throws, so rows with nothing to prepare use this.
    const auto none = [](CKernel&) {};
    // Rows that share a code differ in the starting state or in one flag, to show what the outcome
    // depends on. Code 4114, for example, turns 5 into 7 only once the full set-up is no longer
    // pending, and leaves 0, 3 and 4 as they are.
    const Case cases[] = {
        {"switched off", 4112, 3u << 16, 7, none, 4, true, {}, false},
        {"no meaning", 4113, 3u << 16, 7, none, 7, false, {}, false},
        {"ready, full set-up pending", 4114, 3u << 16, 5, none, 5, true, {}, false},
        {"ready", 4114, 3u << 16, 5, [](CKernel& k) { k.m_pHard->m_bFullSetup = 0; }, 7, true, {}, false},
        {"ready while off",
         4114,
         3u << 16,
         4,
         [](CKernel& k) { k.m_pHard->m_bFullSetup = 0; },
         4,
         false,
         {},
         false},
        {"ready while in use",
         4114,
         3u << 16,
         3,
         [](CKernel& k) {
             // The full set-up flag is cleared here too, so that a pending set-up cannot be the
             // reason why the state stays 3.
             k.m_pHard->m_bFullSetup = 0;
             k.m_bStartAllowed = 1;
         },
         3,
         false,
         {},
         false},
        {"enable request", 4116, 3u << 16, 7, none, 1, true, {}, false},
        {"enable request, enabling suppressed",
         4116,
         3u << 16,
         7,
         [](CKernel& k) { k.m_pHard->m_bNoNetEnable = 1; },
         7,
         true,
         {},
         false},
        {"power-on error", 4117, 3u << 16, 7, none, 4, true,
         QStringLiteral("Ошибка включения питания устройства 3!"), true},
        {"power-off error", 4118, 3u << 16, 7, none, 7, true,
         QStringLiteral("Ошибка выключения питания устройства 3!"), false},
        {"power-system error", 4119, 3u << 16, 7, none, 4, true,
         QStringLiteral("Ошибка системы питания устройства 3!"), true},
        {"acknowledged", 5120, 3u << 16, 7, none, 7, true, {}, false},
        {"acknowledged, second code", 5121, 3u << 16, 7, none, 7, true, {}, false},
        {"acknowledged, third kind", 5122, 3u << 16, 7, none, 7, true, {}, false},
        {"third kind ignored by its flag",
         5122,
         3u << 16,
         7,
         [](CKernel& k) { k.m_pHard->m_arDevFlags2[2] = 8; },
         7,
         false,
         {},
         false},
        {"module command error", 16385, (3u << 16) | 5, 7, none, 7, false,
         QStringLiteral("Ошибка обработки команд модулю dev-3, mod-5!"), false},
        {"load status before any report", 8226, (3u << 16) | 0x1A, 0, none, 0, false,
         QStringLiteral("Загрузка платы: 3, статус: 1A."), false},
        {"loaded before any report", 8225, 3u << 16, 0, none, 0, true,
         QStringLiteral("Загрузка платы №3 закончена."), false},
        {"unknown code before any report", 0xFF12, 3u << 16, 0, none, 0, false,
         QStringLiteral("DataManager: wParam=0000ff12 lParam=00030000"), false},
        {"ready before any report",
         4114,
         3u << 16,
         0,
         [](CKernel& k) { k.m_pHard->m_bFullSetup = 0; },
         0,
         false,
         {},
         false},
        {"oscillograph re-arming while not recording", 16401, (3u << 16) | 1, 7, none, 7, false, {}, false},
        {"device failed", 4115, 3u << 16, 7, none, 4, true, QStringLiteral("Обрыв линии номер 3!"), true},
        {"input failed", 4115, 3u << 16, 7, [](CKernel& k) { k.m_pHard->m_arDevFlags2[2] = 0x10; }, 4, true,
         QStringLiteral("Вход номер 03 не готов к работе!"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager, devices and protocol file for each case.
        TearDown();
        // The file is removed after the old fixture is taken down and before SetUp opens the
        // protocol again, so Lines() returns this case's text alone. The framework's own SetUp and
        // TearDown around the test body keep the calls paired.
        QFile::remove(Path("report.txt"));
        SetUp();
        // The reference is taken anew in each round, because SetUp has just replaced the manager.
        CZelkorHard& h = Hard();
        // The starting state and the flags must both be in place before the event is sent, as the
        // handler decides by them.
        h.m_arDevStates[2] = c.before;
        c.prepare(*kernel);
        EXPECT_EQ(Event(c.code, c.word), 0);
        EXPECT_EQ(State(3), c.after);
        EXPECT_EQ(Confirmed(3), c.confirmed);
        EXPECT_FALSE(Confirmed(1) || Confirmed(2)) << "another device confirmed";
        EXPECT_EQ(State(1), 7u);
        const QStringList lines = Lines();
        EXPECT_EQ(lines, c.line.isEmpty() ? QStringList{} : QStringList{c.line});
        // This call pumps the messages, so the captions and types read below exist only after it.
        EXPECT_EQ(ShownBoxes(), c.box ? QStringList{c.line} : QStringList{});
        if (c.box) {
            EXPECT_EQ(boxes.captions.back(), QStringLiteral("Аппаратная ошибка."));
            EXPECT_EQ(boxes.types.back(), UINT(MB_OK | MB_ICONERROR));
            // The text can still be read from the manager after its box was shown.
            EXPECT_EQ(CZelkorHard::GetPendingMessage(), c.line);
        }
        // The recorded boxes pile up until cleared, and the next case compares the whole list.
        boxes.texts.clear();
        boxes.captions.clear();
        boxes.types.clear();
    }
}

TEST_F(Events, EventsOfUnknownDevicesDoNothing)
{
    // The three words name device 0, the first number past the three boards, and the largest
    // number possible. Device 0 matters because subtracting 1 from it would index before the start
    // of the arrays.
    for (uint32_t word : {0u, 4u << 16, 0xFFFFu << 16}) {
        EXPECT_EQ(Event(4112, word), 0) << word;
        EXPECT_EQ(Event(8225, word), 0) << word;
    }
    // The device table names the input too: device 1 of input 1 is not device 1 of input 0.
    EXPECT_EQ(Hard().OnDriverError(1, 4112, 1u << 16, 0, 0), 0);
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_EQ(State(1), 7u);
    EXPECT_FALSE(Confirmed(1));
}

TEST_F(Events, DisplayNumberOrAddressInTheTexts)
{
    // Device 1 appears as its display number 7. Device 2 has display number 0, so its address 2 is
    // shown.
    Event(4118, 1u << 16);
    Event(4118, 2u << 16);
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Ошибка выключения питания устройства 7!"),
                                    QStringLiteral("Ошибка выключения питания устройства 2!")}));
}

TEST_F(Events, PowerErrorsClearTheLoginValue)
{
    // The events name devices 3 and 2, whose values drop to 0. Device 1 got no event and keeps 8.
    Event(4117, 3u << 16);
    Event(4119, 2u << 16);
    EXPECT_EQ(Hard().m_arChanPerDevice, (std::vector<uint32_t>{8, 0, 0}));
}

// The handler compares the reported type with m_arLastFailure and returns 1 when they differ. The
// test then stores the type itself, in the caller's place, before sending the report again.
TEST_F(Events, AFailureTypeCountsOnlyWhenReportedTwiceInARow)
{
    // First report of type 17: the caller is told to record it; nothing else happens.
    EXPECT_EQ(Event(4115, 3u << 16, 17), 1);
    EXPECT_EQ(State(3), 7u);
    EXPECT_FALSE(Confirmed(3));
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_TRUE(Hard().m_ErrorList.isEmpty());
    // The caller recorded it; the same type again takes effect.
    Hard().m_arLastFailure[2] = 17;
    EXPECT_EQ(Event(4115, 3u << 16, 17), 0);
    EXPECT_EQ(State(3), 4u);
    EXPECT_TRUE(Confirmed(3));
    const QString text = QStringLiteral("Зафиксировано короткое замыкание на входе 03");
    EXPECT_EQ(Hard().m_ErrorList, QStringList{text});
    EXPECT_EQ(Lines(), QStringList{text});
    EXPECT_EQ(ShownBoxes(), QStringList{text});
    // A confirmed failure clears this value, just as the power errors do.
    EXPECT_EQ(Hard().m_arChanPerDevice[2], 0u);
}

TEST_F(Events, FailureTextsByType)
{
    struct Case {
        uint8_t type;
        uint16_t flags;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, "Зафиксировано короткое замыкание во время логина на входе 03 "},
        {3, 0, "Зафиксировано короткое замыкание во время логина на входе 03 "},
        {0x10, 0x8, "Зафиксирован обрыв или короткое замыкание на входе 03 линия 4"},
        {0x10, 0x6, "Зафиксирован обрыв или короткое замыкание на входе 03 линия 3"},
        {0x10, 0x2, "Зафиксирован обрыв или короткое замыкание на входе 03 линия 2"},
        {0x10, 0x1, "Зафиксирован обрыв или короткое замыкание на входе 03 линия 1"},
        {0x10, 0x0, "Зафиксирован обрыв или короткое замыкание на входе 03 линия 0"},
        {0x12, 0, "Зафиксирована перегрузка по току на входе 03"},
        {0x60, 0, "Превышено ограничение по количеству модулей на входе 03"},
        {0x62, 0,
         "Зафиксирована перегрузка по току и превышенио ограничение по количеству модулей на входе 03"},
        {0x44, 0, "Устройство-3 не готово к включению"},
    };
    Hard().m_arLastFailure.assign(3, 0);
    for (const Case& c : cases) {
        // Recording the type beforehand makes the first report count, so one call per case is
        // enough.
        Hard().m_arLastFailure[2] = c.type;
        // The case before left the device in state 4, so each one starts again from 7.
        Hard().m_arDevStates[2] = 7;
        EXPECT_EQ(Event(4115, 3u << 16, c.type, c.flags), 0);
        EXPECT_EQ(Hard().m_ErrorList.back(), QString::fromUtf8(c.text)) << int(c.type);
    }
}

TEST_F(Events, AFailureWhileMeasuringStopsTheMeasurement)
{
    NotifySink frame;
    kernel->SetNotifyWnd(&frame, WM_USER + 1);
    kernel->m_bStartAllowed = 1;
    Hard().m_bRunning = 1;
    // The flag starts at 0 so that the 1 checked below can only come from the failure.
    Hard().m_bFullSetup = 0;
    Hard().m_arDevStates[2] = 3;
    // Type 0: the line wording replaces the text, the stop suffix included.
    EXPECT_EQ(Event(4115, 3u << 16), 0);
    EXPECT_EQ(State(3), 4u);
    EXPECT_EQ(kernel->m_bStartAllowed, 0);
    EXPECT_EQ(Hard().m_bFullSetup, 1);
    EXPECT_EQ(ShownBoxes(), QStringList{QStringLiteral("Обрыв линии номер 3!")});
    // The notification is counted after ShownBoxes has pumped the messages, so it is there whether
    // it was sent or posted.
    ASSERT_EQ(frame.notes.size(), 1u);
    EXPECT_EQ(frame.notes[0], (std::pair<WPARAM, LPARAM>{KN_STOP_SYSTEM, 6}));

    // A typed failure keeps its text and tells that the measurement was stopped.
    kernel->m_bStartAllowed = 1;
    Hard().m_arDevStates[0] = 3;
    Hard().m_arLastFailure.assign(3, 0x10);
    EXPECT_EQ(Event(4115, 1u << 16, 0x10, 0x4), 0);
    EXPECT_EQ(Hard().m_ErrorList.back(),
              QStringLiteral(
                  "Зафиксирован обрыв или короткое замыкание на входе 07 линия 3\r\nИзмерение остановлено!"));
}

TEST_F(Events, LoadingEndsBoardByBoard)
{
    // Bit 8 marks a board that is still loading. When device 2 finishes it loses that bit but
    // keeps 0x10, because device 1 is not done. When device 1 finishes no board has bit 8 left,
    // and then 0x10 is cleared too. Device 3 never had bit 8 and holds nothing up.
    Hard().m_arDevFlags1 = {8, 8 | 0x10, 0};
    Event(8225, 2u << 16);
    EXPECT_EQ(Hard().m_arDevFlags1, (std::vector<uint16_t>{8, 0x10, 0})) << "another board still loads";
    Event(8225, 1u << 16);
    EXPECT_EQ(Hard().m_arDevFlags1, (std::vector<uint16_t>{0, 0, 0}))
        << "every board loaded: banks re-applied";
    EXPECT_TRUE(Confirmed(1));
    EXPECT_TRUE(Confirmed(2));
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Загрузка платы №2 закончена."),
                                    QStringLiteral("Загрузка платы №7 закончена.")}));
}

TEST_F(Events, ABoxFoundOnAReaderThreadIsShownOnTheUserInterfaceThread)
{
    // A default thread id stands for no thread, so as long as it is unchanged no box has been
    // shown.
    std::thread::id boxThread;
    const platform::MessageBoxHandler recorder =
        platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest&) {
            boxThread = std::this_thread::get_id();
            return IDOK;
        });
    // A network reader reports a power error: it goes on without waiting for the operator.
    int result = -1;
    std::thread reader([&] { result = Hard().OnDriverError(0, 4117, 3u << 16, 0, 0); });
    // Joining first makes the result written by the reader thread visible here. It also shows that
    // the handler returned although nobody had answered the box.
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(State(3), 4u);
    // The state has already changed while the box is still queued, so the effect of the event does
    // not wait for the operator.
    EXPECT_EQ(Hard().PendingErrorBoxes(), 1u);
    EXPECT_EQ(boxThread, std::thread::id());
    platform::PumpMessages();
    EXPECT_EQ(Hard().PendingErrorBoxes(), 0u);
    EXPECT_EQ(boxThread, std::this_thread::get_id());
    // The handler refers to the local boxThread, so it must be replaced before this function
    // returns. The checks above are EXPECT ones, which do not leave the test early.
    platform::SetMessageBoxHandler(recorder);
}

// Both errors arrive before any message is served. Each queued box must carry its own copy of the
// text: if it read the shared pending message when shown, the second text would appear twice.
TEST_F(Events, TwoBoxesInQuickSuccessionShowTheirOwnTexts)
{
    Event(4117, 3u << 16);
    Event(4119, 1u << 16);
    EXPECT_EQ(ShownBoxes(), (QStringList{QStringLiteral("Ошибка включения питания устройства 3!"),
                                         QStringLiteral("Ошибка системы питания устройства 7!")}));
}

} // namespace
