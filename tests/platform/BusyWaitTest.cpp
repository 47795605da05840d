// The window thread's wait that keeps the program alive: what the windows need goes on meanwhile
// (messages posted to them and calls sent from other threads, timers, painting), the operator's
// input to the windows open before the wait is refused (clicks, hot keys, the window system's
// close), a window opened during the wait and a progress window take the operator's input, and the
// wait cursor shows until the wait ends (the arrow over a window opened meanwhile).
#include "TestReceiver.h"

#include "platform/BusyWait.h"
#include "platform/Win.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// The shape of the cursor the program shows over its windows (none: each window's own).
int CursorShape()
{
    const QCursor* c = QApplication::overrideCursor();
    return c ? int(c->shape()) : -1;
}

// The window system's close of a window, as the operator asks it with the window's close box.
void Close(QWidget& w)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(&w, &close);
}

// Counts the paint and close events that reach a widget.
struct SEvents : QObject {
    int paints = 0;
    int closes = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        closes += e->type() == QEvent::Close ? 1 : 0;
        return false;
    }
};

TEST(WindowWait, TheWindowsGoOnAndOnlyAWindowOpenedMeanwhileTakesTheOperatorsInput)
{
    // The program's window: a button, a hot key of the whole program, a receiver of messages.
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* button = new QPushButton(QStringLiteral("Открыть..."), &frame);
    layout->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto* hotKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5), &frame);
    hotKey->setContext(Qt::ApplicationShortcut);
    int hotKeys = 0;
    QObject::connect(hotKey, &QShortcut::activated, [&] { ++hotKeys; });
    frame.resize(300, 200);
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    SEvents events;
    frame.installEventFilter(&events);
    // A progress window open before the wait, which takes the operator's input during waits.
    QDialog progress(&frame);
    auto* progressLayout = new QVBoxLayout(&progress);
    auto* progressCancel = new QPushButton(QStringLiteral("Отмена"), &progress);
    progressLayout->addWidget(progressCancel);
    int progressClicks = 0;
    QObject::connect(progressCancel, &QPushButton::clicked, [&] { ++progressClicks; });
    platform::TakeInputDuringWindowWaits(&progress);
    progress.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    std::vector<std::pair<UINT, bool>> messages; // message, delivered on this thread
    const std::thread::id self = std::this_thread::get_id();
    TestReceiver receiver([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        messages.emplace_back(message, std::this_thread::get_id() == self);
        return 7;
    });

    // What the operator and the program do during the wait, one step per tick of a timer of this
    // thread; a call sent from another thread comes meanwhile.
    std::atomic<bool> sendNow{false};
    std::atomic<LRESULT> sent{0};
    std::thread other([&] {
        while (!sendNow.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sent = SendMessage(receiver.GetSafeHwnd(), WM_USER + 2, 0, 0);
    });
    bool done = false;
    int step = 0;
    int cursorBefore = -2, cursorOverDialog = -2;
    int paintsBefore = 0;
    int dialogClicks = 0;
    std::unique_ptr<QDialog> dialog;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        switch (step++) {
        case 0:
            cursorBefore = CursorShape();
            PostMessage(receiver.GetSafeHwnd(), WM_USER + 1, 0, 0);
            sendNow = true;
            paintsBefore = events.paints;
            frame.update();
            break;
        case 1:
            // The operator clicks, presses the hot key and closes the window.
            QApplication::setActiveWindow(&frame);
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(&frame, Qt::Key_F5, Qt::ControlModifier);
            Close(frame);
            QTest::mouseClick(progressCancel, Qt::LeftButton);
            break;
        case 2: {
            // A progress window opens: its button takes the operator's click.
            dialog = std::make_unique<QDialog>(&frame);
            auto* dl = new QVBoxLayout(dialog.get());
            auto* cancel = new QPushButton(QStringLiteral("Отмена"), dialog.get());
            dl->addWidget(cancel);
            QObject::connect(cancel, &QPushButton::clicked, [&] { ++dialogClicks; });
            dialog->setModal(true);
            dialog->show();
            break;
        }
        case 3:
            if (!QTest::qWaitForWindowExposed(dialog.get()))
                break;
            cursorOverDialog = CursorShape();
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            dialog.reset();
            break;
        default:
            done = sent.load() != 0;
            break;
        }
    });
    tick.start(10);
    // The guard ends a wait that never serves the timer (a hang, not a timing check).
    const QDeadlineTimer guard(20000);
    platform::WaitKeepingWindows([&] { return done || guard.hasExpired(); });
    tick.stop();
    sendNow = true;
    SpinQtUntil([&] { return sent.load() != 0; }); // the call is served before the thread is joined
    other.join();
    EXPECT_TRUE(done);

    EXPECT_EQ(cursorBefore, int(Qt::WaitCursor));
    EXPECT_EQ(cursorOverDialog, int(Qt::ArrowCursor));
    EXPECT_EQ(CursorShape(), -1);
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::pair<UINT, bool>>{{WM_USER + 1, true}, {WM_USER + 2, true}}));
    EXPECT_EQ(sent.load(), 7);
    EXPECT_GT(events.paints, paintsBefore);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(hotKeys, 0);
    EXPECT_EQ(events.closes, 0);
    EXPECT_EQ(dialogClicks, 1);
    EXPECT_EQ(progressClicks, 1);

    // After the wait the window takes the operator's input again.
    QApplication::setActiveWindow(&frame);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(&frame, Qt::Key_F5, Qt::ControlModifier);
    Close(frame);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hotKeys, 1);
    EXPECT_EQ(events.closes, 1);
    frame.removeEventFilter(&events);
}

// Nothing to wait for: the wait returns at once, without a cursor of its own.
TEST(WindowWait, ADoneWaitReturnsAtOnce)
{
    int asked = 0;
    platform::WaitKeepingWindows([&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
