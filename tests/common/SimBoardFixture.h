// What the tests that run the kernel on the simulated board share: serving the test thread's
// messages while the simulated clock stands still or runs, running a start or stop on a worker
// thread as the program does, draining the poll thread, and a temporary working folder that holds
// the workstation's configuration for the default simulated board.
#pragma once

#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Win.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace simtest
{

// How long a wait may take before the test gives up on it: a guard against a hang, never part of
// what a test checks (a loaded machine may be slow).
constexpr DWORD kServeTimeoutMs = 60000;

// Serves this thread's messages until pred holds; false when it does not within the guard.
inline bool Serve(const std::function<bool()>& pred)
{
    const DWORD start = platform::GetTickCount();
    while (!pred()) {
        if (platform::GetTickCount() - start > kServeTimeoutMs)
            return false;
        platform::PumpMessages();
        QCoreApplication::processEvents();
        platform::MsgWaitForEvents({}, false, 1, true);
    }
    return true;
}

// Runs fn on a worker thread (as the program starts and stops the devices) while this thread
// serves messages and the simulated clock runs; false when fn did not end within the guard.
inline bool RunOnWorker(const std::function<void()>& fn)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    const bool ok = Serve([&] {
        ZKD_Sim_Advance(10000);
        return done.load();
    });
    worker.join();
    return ok;
}

// Moves the simulated clock and waits until the poll thread has read everything the driver
// delivered: the clock is moved again after a mark (which wakes the poll thread), and two empty
// polls counted from the mark mean that what the driver held at the mark has been handled.
inline bool AdvanceAndDrain(CDataMan& dm, uint32_t us)
{
    ZKD_Sim_Advance(us);
    const uint32_t mark = dm.m_nPollIdle.load();
    ZKD_Sim_Advance(0);
    return Serve([&] { return dm.m_nPollIdle.load() >= mark + 2; });
}

// Writes the workstation's configuration for the default simulated board to path: no protocol
// file, short information time-outs, one command attempt; adjust may change the general settings.
inline bool WriteSimConfig(const QString& path, const std::function<void(CZelkorHard&)>& adjust = {})
{
    CKernel maker;
    maker.m_pConfigMan = new CConfigMan(&maker);
    maker.m_pHard = new CZelkorHard(&maker);
    maker.m_pHard->m_General.nInfoTimeout = 10;
    maker.m_pHard->m_General.nCmdAttempts = 1;
    if (adjust)
        adjust(*maker.m_pHard);
    maker.m_pHard->SaveConfig(0);
    return maker.m_pConfigMan->SaveCfgFile(path);
}

// A test that works in a fresh temporary folder holding "zelkor.cfg" for the default simulated
// board, with the simulated clock moved only by hand and no scenario file (a derived fixture may
// load one in its own SetUp).
class CSimBoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        qunsetenv("ZK_SIM_SCENARIO");
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        ASSERT_TRUE(WriteSimConfig(CfgPath()));
    }
    void TearDown() override
    {
        ZKD_Sim_Shutdown();
        QDir::setCurrent(m_saved);
    }
    QString CfgPath() const { return dir.filePath(QStringLiteral("zelkor.cfg")); }
    static void RunOnWorker(const std::function<void()>& fn) { EXPECT_TRUE(simtest::RunOnWorker(fn)); }

    QTemporaryDir dir;

private:
    QString m_saved;
};

} // namespace simtest
