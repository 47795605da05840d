// The console window: its text area mirrors the console text (also after trimming), lines from
// other threads are queued for the GUI thread, the tray state and visibility rules, and closing
// only hides it.
#include "kernel/Logger.h"
#include "kernel/KernelTypes.h"
#include "platform/LockWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{

QString WidgetText(const CLogger& logger)
{
    return logger.GetEdit()->toPlainText();
}

QString ModelText(CLogger& logger)
{
    return logger.GetText().GetText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TEST(Logger, CreatesAHiddenConsoleWindow)
{
    CLogger logger;
    ASSERT_TRUE(logger.Create());
    ASSERT_NE(logger.GetWindow(), nullptr);
    EXPECT_EQ(logger.GetWindow()->windowTitle(), QStringLiteral("AE Console."));
    EXPECT_FALSE(logger.IsConsoleVisible());
    EXPECT_TRUE(logger.GetEdit()->isReadOnly());
    EXPECT_EQ(logger.GetTrayState(), 0);
}

TEST(Logger, TextAreaMirrorsTheConsoleTextThroughTrimming)
{
    CLogger logger;
    ASSERT_TRUE(logger.Create());
    for (int i = 0; i < 9; ++i)
        logger.WriteLine(QStringLiteral("start %1").arg(i), 0, 0);
    logger.WriteLine(QStringLiteral("marked"), 0, 1);
    for (int i = 0; i < 60; ++i)
        logger.WriteLine(QStringLiteral("line %1\r\nsecond part").arg(i), 0, 0);
    EXPECT_EQ(WidgetText(logger), ModelText(logger));

    logger.SetTextLimit(logger.GetText().GetLength() + 4);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(logger.WriteLine(QStringLiteral("late %1").arg(i), 0, 0));
    EXPECT_EQ(WidgetText(logger), ModelText(logger));
    EXPECT_TRUE(WidgetText(logger).startsWith(QStringLiteral("start 0\n")));
    EXPECT_TRUE(WidgetText(logger).contains(QStringLiteral("marked\n")));
    EXPECT_TRUE(WidgetText(logger).endsWith(QStringLiteral("late 29\n")));

    // Without room and without a mark a line is cut off, quietly.
    CLogger full;
    ASSERT_TRUE(full.Create());
    full.SetTextLimit(8);
    EXPECT_TRUE(full.WriteLine(QStringLiteral("abcd"), 0, 0));
    EXPECT_FALSE(full.WriteLine(QStringLiteral("efgh"), 0, 0));
    EXPECT_EQ(WidgetText(full), QStringLiteral("abcd\nef"));
}

// A writer on another thread never waits for the GUI thread: its lines are queued, also while it
// holds a lock the GUI thread is asking for, and the GUI thread shows them in order, before its own
// next line and before the window goes.
TEST(Logger, LinesFromAnotherThreadAreQueuedForTheGuiThreadInOrder)
{
    CLogger logger;
    ASSERT_TRUE(logger.Create());
    platform::CUiSharedMutex<std::mutex> shared("a lock both threads take");
    std::atomic<bool> holding{false};
    std::atomic<int> accepted{0};
    std::thread writer([&] {
        std::lock_guard hold(shared);
        holding = true;
        for (int i = 0; i < 20; ++i)
            accepted += logger.WriteLine(QStringLiteral("worker %1").arg(i), 0, 0) ? 1 : 0;
    });
    while (!holding.load())
        std::this_thread::yield();
    // Asked without serving anything: a writer waiting for this thread would never let it go.
    { std::lock_guard take(shared); }
    writer.join();
    EXPECT_EQ(accepted.load(), 20);
    EXPECT_EQ(logger.QueuedLines(), 20u);
    EXPECT_TRUE(WidgetText(logger).isEmpty());

    logger.WriteLine(QStringLiteral("own line"), 0, 0);
    EXPECT_EQ(logger.QueuedLines(), 0u);
    ASSERT_EQ(logger.GetText().GetLineCount(), 22);
    EXPECT_EQ(logger.GetText().GetLine(0), QStringLiteral("worker 0"));
    EXPECT_EQ(logger.GetText().GetLine(19), QStringLiteral("worker 19"));
    EXPECT_EQ(logger.GetText().GetLine(20), QStringLiteral("own line"));
    EXPECT_EQ(WidgetText(logger), ModelText(logger));

    // The posted drain shows what came later; the window's end shows what is left.
    std::thread([&] { logger.WriteLine(QStringLiteral("drained"), 0, 0); }).join();
    platform::PumpMessages();
    EXPECT_EQ(logger.QueuedLines(), 0u);
    EXPECT_TRUE(WidgetText(logger).endsWith(QStringLiteral("own line\ndrained\n")));
    std::thread([&] { logger.WriteLine(QStringLiteral("last"), 0, 0); }).join();
    logger.DestroyWindow();
    EXPECT_EQ(logger.QueuedLines(), 0u);
    EXPECT_EQ(logger.GetText().GetLine(22), QStringLiteral("last"));
}

TEST(Logger, TrayStateAndVisibility)
{
    CLogger logger;
    ASSERT_TRUE(logger.Create());

    // State 2 does not exist: the state stays, the console is shown.
    logger.ChangeTray(2, 1);
    EXPECT_EQ(logger.GetTrayState(), 0);
    EXPECT_TRUE(logger.IsConsoleVisible());

    logger.ChangeTray(1, 2); // running, visibility unchanged
    EXPECT_EQ(logger.GetTrayState(), 1);
    EXPECT_TRUE(logger.IsConsoleVisible());

    logger.ChangeTray(3, 0);
    EXPECT_EQ(logger.GetTrayState(), 3);
    EXPECT_FALSE(logger.IsConsoleVisible());

    logger.ChangeTray(0, 2);
    EXPECT_EQ(logger.GetTrayState(), 0);
    EXPECT_FALSE(logger.IsConsoleVisible());
}

TEST(Logger, DoubleClickOnTheTrayShowsAndClosingHides)
{
    CLogger logger;
    ASSERT_TRUE(logger.Create());
    EXPECT_EQ(SendMessage(logger.GetSafeHwnd(), WM_TRAY_NOTIFY, 234, 0x0201), 1); // single click
    EXPECT_FALSE(logger.IsConsoleVisible());
    EXPECT_EQ(SendMessage(logger.GetSafeHwnd(), WM_TRAY_NOTIFY, 234, 0x0203), 1);
    EXPECT_TRUE(logger.IsConsoleVisible());

    logger.GetWindow()->close();
    EXPECT_FALSE(logger.IsConsoleVisible());
    ASSERT_NE(logger.GetWindow(), nullptr);
    EXPECT_TRUE(logger.WriteLine(QStringLiteral("still here"), 0, 0));

    // After the window is destroyed, lines are dropped without fault.
    logger.DestroyWindow();
    EXPECT_FALSE(logger.WriteLine(QStringLiteral("gone"), 0, 0));
    logger.ChangeTray(1, 1);
}

// Without a notification area (as here, headless) the console is a minimised window that the
// operator can reach from the task bar: putting it away minimises it instead of hiding it.
TEST(Logger, WithoutATrayTheConsoleStaysReachableMinimised)
{
    CLogger logger;
    ASSERT_TRUE(logger.Create());
    ASSERT_FALSE(logger.HasTrayIcon());
    QWidget* w = logger.GetWindow();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMinimized());
    EXPECT_FALSE(logger.IsConsoleVisible());

    logger.ChangeTray(0, 1);
    EXPECT_TRUE(logger.IsConsoleVisible());
    logger.ChangeTray(0, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMinimized());
    logger.ChangeTray(0, 1);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMinimized());
}

// The console opens where it was last placed, pulled back onto the screen when that place is off
// it.
TEST(Logger, ReopensAtItsLastPlaceOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        CLogger logger;
        ASSERT_TRUE(logger.Create());
        logger.ChangeTray(0, 1);
        logger.GetWindow()->setGeometry(screen.left() + 40, screen.top() + 30, 400, 200);
        logger.ChangeTray(0, 0);
    }
    {
        CLogger logger;
        ASSERT_TRUE(logger.Create());
        logger.ChangeTray(0, 1);
        EXPECT_EQ(logger.GetWindow()->geometry(), QRect(screen.left() + 40, screen.top() + 30, 400, 200));
        // Moved far off the screen (a display that is gone).
        logger.GetWindow()->move(screen.right() + 3000, screen.bottom() + 3000);
    }
    CLogger logger;
    ASSERT_TRUE(logger.Create());
    logger.ChangeTray(0, 1);
    EXPECT_TRUE(screen.contains(logger.GetWindow()->geometry())) << "not on the screen";
    EXPECT_EQ(logger.GetWindow()->size(), QSize(400, 200));
}

} // namespace
