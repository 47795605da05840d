// The check of waits for the window thread made under a lock the window thread takes too: each
// hand-over that waits for the window thread is reported with both names when the thread holds such
// a lock, and nothing else is.
#include "TestReceiver.h"
#include "UiWaitReports.h"

#include "platform/BusyWait.h"
#include "platform/GuiThread.h"
#include "platform/LockWatch.h"
#include "platform/MsgBox.h"
#include "platform/Win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace
{

// Runs fn on a worker while this (the window) thread serves what the worker hands over.
void OnWorker(const std::function<void()>& fn)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    EXPECT_TRUE(SpinQtUntil([&] { return done.load(); }));
    worker.join();
}

platform::CUiSharedMutex<std::recursive_mutex> s_Settings("the settings");
platform::CUiSharedMutex<std::shared_mutex> s_Table("the table");

struct SHandOver {
    const char* name;
    const char* expected; // what the report names the wait
    std::function<void(HWND)> wait;
};

class WaitForTheWindowThread : public ::testing::TestWithParam<SHandOver>
{
};

} // namespace

TEST_P(WaitForTheWindowThread, UnderASharedLockIsReportedWithBothNames)
{
    TestReceiver receiver([](UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    const HWND h = receiver.GetSafeHwnd();
    UiWaitReports recorder;
    OnWorker([&] {
        std::lock_guard settings(s_Settings);
        std::shared_lock table(s_Table);
        GetParam().wait(h);
    });
    const QStringList reports = recorder.Reports();
    ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
    EXPECT_TRUE(reports[0].contains(QString::fromUtf8(GetParam().expected))) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("\"the settings\", \"the table\""))) << reports[0].toStdString();

    // Once the locks are let go, the same wait is not reported.
    OnWorker([&] { GetParam().wait(h); });
    EXPECT_EQ(recorder.Reports().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    LockWatch, WaitForTheWindowThread,
    ::testing::Values(
        SHandOver{"Send", "SendMessage of message 0x0401 to TestReceiver",
                  [](HWND h) { EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 1); }},
        SHandOver{"Call", "the call's name",
                  [](HWND) { platform::detail::CallOnGuiThread([] { return LRESULT(1); }, "the call's name"); }},
        SHandOver{"Box", "message box \"Заголовок\"",
                  [](HWND) {
                      const auto previous =
                          platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
                      platform::MessageBox(QStringLiteral("Текст"), QStringLiteral("Заголовок"), MB_OK);
                      platform::SetMessageBoxHandler(previous);
                  }},
        SHandOver{"Named", "the program's own wait", [](HWND) { platform::CheckWaitForUi("the program's own wait"); }}),
    [](const ::testing::TestParamInfo<SHandOver>& info) { return std::string(info.param.name); });

TEST(LockWatch, WaitsThatCannotFreezeTheWindowThreadAreNotReported)
{
    TestReceiver onWindowThread([](UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    UiWaitReports recorder;

    // The window thread itself, holding the lock, sends to its own receiver.
    {
        std::lock_guard settings(s_Settings);
        EXPECT_EQ(SendMessage(onWindowThread.GetSafeHwnd(), WM_USER, 0, 0), 1);
        platform::CheckWaitForUi("a wait on the window thread");
    }
    // A worker posts under the lock, and sends to a receiver of another worker.
    std::atomic<HWND> other{nullptr};
    std::atomic<bool> quit{false};
    std::thread serving([&] {
        TestReceiver r([](UINT, WPARAM, LPARAM) -> LRESULT { return 2; });
        other = r.GetSafeHwnd();
        while (!quit)
            platform::MsgWaitForEvents({}, false, 5);
    });
    while (!other.load())
        std::this_thread::yield();
    OnWorker([&] {
        std::lock_guard settings(s_Settings);
        EXPECT_TRUE(PostMessage(onWindowThread.GetSafeHwnd(), WM_USER, 0, 0));
        EXPECT_EQ(SendMessage(other.load(), WM_USER, 0, 0), 2);
    });
    quit = true;
    serving.join();
    EXPECT_TRUE(recorder.Reports().isEmpty()) << recorder.Reports().join('\n').toStdString();
}

TEST(LockWatch, EachThreadKnowsWhichOfTheLocksItHolds)
{
    platform::CUiSharedMutex<std::mutex> first("first");
    platform::CUiSharedMutex<std::mutex> second("second");
    EXPECT_FALSE(platform::HoldsUiSharedLocks());
    {
        // Taken twice, the recursive lock is held until let go twice.
        std::unique_lock a(s_Settings);
        {
            std::lock_guard again(s_Settings);
        }
        EXPECT_EQ(platform::HeldUiSharedLocks(), QStringLiteral("\"the settings\""));
        std::unique_lock b(first);
        std::unique_lock c(second);
        // Let go out of order: the others stay.
        b.unlock();
        EXPECT_EQ(platform::HeldUiSharedLocks(), QStringLiteral("\"the settings\", \"second\""));
        a.unlock();
        EXPECT_EQ(platform::HeldUiSharedLocks(), QStringLiteral("\"second\""));
        // Another thread holds none of them, and a lock it fails to take is not held.
        std::thread([&] {
            EXPECT_FALSE(second.try_lock());
            EXPECT_FALSE(platform::HoldsUiSharedLocks());
        }).join();
    }
    EXPECT_FALSE(platform::HoldsUiSharedLocks());
    EXPECT_TRUE(platform::HeldUiSharedLocks().isEmpty());
}

// The window thread's wait for the devices' work, made while it holds a lock that work takes, would
// never end: reported on the window thread too.
TEST(LockWatch, AWaitForOtherThreadsWorkUnderASharedLockIsReportedOnAnyThread)
{
    UiWaitReports recorder;
    int asked = 0;
    const auto doneOnSecondLook = [&asked] { return ++asked > 1; };
    platform::WaitKeepingWindows(doneOnSecondLook);
    EXPECT_TRUE(recorder.Reports().isEmpty());
    {
        std::lock_guard settings(s_Settings);
        asked = 0;
        platform::WaitKeepingWindows(doneOnSecondLook);
    }
    const QStringList reports = recorder.Reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("a wait that keeps the windows going"))) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("\"the settings\""))) << reports[0].toStdString();
}
