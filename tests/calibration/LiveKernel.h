// The program's kernel on the simulated devices for the live tests: a configuration made for the
// scenario, a manual simulated clock, and the user-interface thread's waiting (serving the
// messages the kernel's threads send it while the clock is moved).
#pragma once

#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Win.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace live
{

// Serves the thread's messages until pred holds; false after a minute.
inline bool Serve(const std::function<bool()>& pred)
{
    const DWORD start = platform::GetTickCount();
    while (!pred()) {
        if (platform::GetTickCount() - start > 60000)
            return false;
        platform::PumpMessages();
        QCoreApplication::processEvents();
        platform::MsgWaitForEvents({}, false, 1, true);
    }
    return true;
}

// Runs fn on a worker while this thread serves messages and moves the clock by 10 ms steps.
inline void RunOnWorker(const std::function<void()>& fn)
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
    EXPECT_TRUE(ok);
}

inline uint64_t SimTime()
{
    uint64_t us = 0;
    ZKD_Sim_GetTime(&us);
    return us;
}

// Selects the scenario with a manual clock and writes a configuration for it into dir.
inline bool PrepareConfig(const char* scenario, const QString& cfgPath, uint16_t infoTimeoutMs = 10)
{
    qunsetenv("ZK_SIM_SCENARIO");
    ZKD_Sim_Shutdown();
    if (ZKD_Sim_SetScenarioFile(scenario) != 0 || ZKD_Sim_SetSpeed(0) != 0)
        return false;
    CKernel maker;
    maker.m_pConfigMan = new CConfigMan(&maker);
    maker.m_pHard = new CZelkorHard(&maker);
    maker.m_pHard->m_General.nInfoTimeout = infoTimeoutMs;
    maker.m_pHard->m_General.nCmdAttempts = 1;
    maker.m_pHard->SaveConfig(0);
    return maker.m_pConfigMan->SaveCfgFile(cfgPath);
}

// Waits until the kernel's preparation threads are done, moving the clock.
inline bool WaitHardIdle(CKernel& kernel)
{
    CZelkorHard& hard = *kernel.GetHardPtr();
    return Serve([&] {
        ZKD_Sim_Advance(10000);
        return hard.RunningThreads() == 0;
    });
}

// Moves the simulated clock to `untilUs` in 100 ms steps, each time until the acquisition thread
// has read everything and delivered its blocks.
inline bool RunUntil(CKernel& kernel, uint64_t untilUs)
{
    CDataMan& dm = *kernel.GetDataManPtr();
    while (SimTime() < untilUs) {
        ZKD_Sim_Advance(100000);
        const uint32_t mark = dm.m_nPollIdle.load();
        ZKD_Sim_Advance(0);
        if (!Serve([&] { return dm.m_nPollIdle.load() >= mark + 2; }))
            return false;
    }
    return true;
}

} // namespace live
