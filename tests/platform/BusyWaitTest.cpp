// The window thread's wait that keeps the program alive: what the windows need goes on meanwhile
// (messages posted to them and calls sent from other threads, timers, painting), the operator's
// input to the windows open before the wait is refused (clicks, hot keys, the window system's
// close, drags, input-method text), a window opened during the wait and a progress window take the
// operator's input, and the wait cursor shows until the wait ends (the arrow over a window opened
// meanwhile, also inside a question box's own loop).
#include "TestReceiver.h"

#include "platform/BusyWait.h"
#include "platform/Win.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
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

// A mouse event as the window system delivers it.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(w, &e);
}

// Text an input method commits into the focus widget, as the platform's input context sends it;
// and whether the widget tells the input method that it takes text.
void Commit(QWidget* w, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(w, &e);
}
bool TakesInputMethodText(QWidget* w)
{
    QInputMethodQueryEvent q(Qt::ImEnabled);
    QCoreApplication::sendEvent(w, &q);
    return q.value(Qt::ImEnabled).toBool();
}

// Counts the mouse moves that reach a widget, with and without a button held.
class CMoves : public QWidget
{
public:
    int drags = 0;
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent* e) override { ++(e->buttons() == Qt::NoButton ? moves : drags); }
};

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

// A drag over a window open before the wait (its press refused, the moves with the button held)
// and an input method's text for a field of that window reach neither; a plain move does, and a
// field of a window opened meanwhile takes the input method's text. Afterwards both reach the
// window again.
TEST(WindowWait, DragsAndInputMethodTextReachOnlyWindowsOpenedMeanwhile)
{
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* plot = new CMoves;
    plot->setMinimumSize(200, 100);
    plot->setMouseTracking(true);
    auto* field = new QLineEdit;
    layout->addWidget(plot);
    layout->addWidget(field);
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    field->setFocus();
    auto drag = [&] {
        Mouse(plot, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
        Mouse(plot, QEvent::MouseMove, {60, 50}, Qt::NoButton, Qt::LeftButton);
        Mouse(plot, QEvent::MouseButtonRelease, {60, 50}, Qt::LeftButton, Qt::NoButton);
        Mouse(plot, QEvent::MouseMove, {70, 60}, Qt::NoButton, Qt::NoButton);
    };

    bool done = false;
    bool heldTakesText = true, newTakesText = false;
    QString newText;
    QTimer::singleShot(0, [&] {
        drag();
        heldTakesText = TakesInputMethodText(field);
        Commit(field, QStringLiteral("абв"));
        // A window opened meanwhile takes the text.
        QDialog dialog(&frame);
        auto* own = new QLineEdit(&dialog);
        dialog.show();
        own->setFocus();
        newTakesText = TakesInputMethodText(own);
        Commit(own, QStringLiteral("где"));
        newText = own->text();
        done = true;
    });
    const QDeadlineTimer guard(20000);
    platform::WaitKeepingWindows([&] { return done || guard.hasExpired(); });
    ASSERT_TRUE(done);
    EXPECT_EQ(plot->drags, 0);
    EXPECT_EQ(plot->moves, 1);
    EXPECT_FALSE(heldTakesText);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(newTakesText);
    EXPECT_EQ(newText, QStringLiteral("где"));

    // After the wait the window takes both again.
    drag();
    EXPECT_EQ(plot->drags, 1);
    EXPECT_TRUE(TakesInputMethodText(field));
    Commit(field, QStringLiteral("абв"));
    EXPECT_EQ(field->text(), QStringLiteral("абв"));
}

// A question asked during the wait runs its own loop, in which the wait's loop does not turn: the
// arrow shows over it all the same, and the wait cursor comes back when it is answered.
TEST(WindowWait, AQuestionAskedDuringTheWaitShowsTheArrowInItsOwnLoop)
{
    QWidget frame;
    frame.resize(300, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    bool done = false;
    int inBox = -2, afterBox = -2;
    const QDeadlineTimer guard(20000);
    QTimer::singleShot(0, [&] {
        QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("ВНИМАНИЕ! Подать питание в линию?"),
                        QMessageBox::Yes | QMessageBox::No, &frame);
        // Looks at the cursor from inside the box's loop until the arrow shows (the guard ends a
        // loop that never shows it: a failure, not a timing check).
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            inBox = CursorShape();
            if (inBox == int(Qt::ArrowCursor) || guard.hasExpired())
                box.done(QMessageBox::Yes);
        });
        look.start(5);
        box.exec();
        afterBox = CursorShape();
        done = true;
    });
    platform::WaitKeepingWindows([&] { return done || guard.hasExpired(); });
    ASSERT_TRUE(done);
    EXPECT_EQ(inBox, int(Qt::ArrowCursor));
    EXPECT_EQ(afterBox, int(Qt::WaitCursor));
    EXPECT_EQ(CursorShape(), -1);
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
