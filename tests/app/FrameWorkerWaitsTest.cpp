// The window thread's waits for other threads' work, through the real frame and kernel: each made
// while the window thread holds a lock shared with the window thread is reported by the lock check
// (platform/LockWatch.h), naming the wait and the lock. The work waited for takes such locks, so
// the wait could never end.
#include "FrameHarness.h"

#include "../calibration/FakeCalibrEnv.h"
#include "../calibration/FakeCalibrRun.h"

#include "calibration/CalibrGroup.h"
#include "calibration/CalibrRunner.h"
#include "calibration/CalibrStore.h"
#include "calibration/CalibrSurface.h"
#include "kernel/DataMan.h"
#include "platform/BusyWait.h"
#include "platform/LockWatch.h"
#include "tests/platform/UiWaitReports.h"

#include <QDeadlineTimer>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace
{

class WorkerWaits : public FrameHarness
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpFrame(false)); }
};

TEST_F(WorkerWaits, EveryWaitOfTheWindowThreadForWorkersUnderASharedLockIsReported)
{
    ASSERT_NE(hard, nullptr);
    CDataMan* dm = kernel->GetDataManPtr();
    ASSERT_NE(dm, nullptr);
    // A calibration group with its worker.
    FakeCalibrEnv env;
    env.maxChannel = 2;
    FakeCalibrRun run;
    CCalibrStore store(env);
    CCalibrStoreSurface surface(store);
    CCalibrGroup group(env, run, surface);
    auto runner = std::make_unique<CCalibrRunner>(group);

    std::optional<UiWaitReports> reports;
    const auto reported = [&] { return !reports->Reports().isEmpty(); };
    // What the waits below wait for is held by another thread until the check has reported (or, when
    // it does not report, long enough for a failure rather than a hang).
    const auto untilReported = [&] {
        const QDeadlineTimer guard(20000);
        while (!reported() && !guard.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const struct {
        const char* wait; // the wait's name in the report
        std::function<void()> make;
    } cases[] = {
        {"a wait that keeps the windows going",
         [&] {
             int asked = 0;
             platform::WaitKeepingWindows([&asked] { return ++asked > 1; });
         }},
        {"the calibration worker's idle time", [&] { runner->Quiesce(); }},
        {"the calibration worker's end", [&] { runner.reset(); }},
        {"the measurement workers' end", [&] { frame->WaitForWorkers(); }},
        {"the block lock",
         [&] {
             std::atomic<bool> held{false};
             std::thread holder([&] {
                 auto blocks = dm->LockBlocks();
                 held = true;
                 untilReported();
             });
             while (!held)
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             auto blocks = dm->LockBlocks();
             blocks.unlock();
             holder.join();
         }},
        {"a thread's end",
         [&] {
             std::unique_ptr<platform::CWorkerThread> t(
                 platform::CWorkerThread::Create(untilReported, true, false));
             t->Resume();
             t->Join(INFINITE, true);
         }},
        {"the channel events",
         [&] {
             // Another round of channel commands holds them until the check has reported.
             hard->m_bChanEventsBusy = true;
             std::thread other([&] {
                 untilReported();
                 hard->m_bChanEventsBusy = false;
             });
             hard->CommandToAllDevices(4, -1);
             other.join();
         }},
    };
    platform::CUiSharedMutex<std::mutex> shared("the test's lock");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        reports.emplace();
        {
            std::lock_guard lock(shared);
            c.make();
        }
        const QStringList texts = reports->Reports();
        reports.reset();
        EXPECT_EQ(texts.size(), 1) << texts.join('|').toStdString();
        for (const QString& text : texts) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.wait))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("\"the test's lock\""))) << text.toStdString();
        }
    }
}

} // namespace
