// A kernel with a block store, a hardware manager with channels on one device (no driver) and a data
// manager, a notify window that logs the kernel's notifications, and windows of the program that log
// the data messages they receive. Message boxes are answered by a recorder.
#pragma once

#include "BoxRecorder.h"

#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ZelkorHard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace dstest
{

// One message a logging window received: the window's tag, the message number and its arguments.
struct SLogged {
    int tag;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that appends every message to a shared log and then runs its hook (if any). It belongs
// to the thread that makes it.
class CLogWnd : public CMsgTarget
{
public:
    CLogWnd(std::vector<SLogged>* log, int tag) : m_pLog(log), m_nTag(tag) {}
    ~CLogWnd() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_pLog->push_back({m_nTag, message, wParam, lParam});
        if (hook)
            hook(message, wParam, lParam);
        return 0;
    }
    std::function<void(UINT, WPARAM, LPARAM)> hook;

private:
    std::vector<SLogged>* m_pLog;
    int m_nTag;
};

inline constexpr UINT kNotifyMsg = WM_USER + 500;
inline constexpr int kNotifyTag = 0;

class DataSide : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        kernel.m_pDataMan = new CDataMan(&kernel);
        kernel.m_nFlags = 0xFFFFFFFF;
        kernel.SetNotifyWnd(&notify, kNotifyMsg);
    }
    void TearDown() override { kernel.SetNotifyWnd(nullptr, 0); }

    CZelkorHard& Hard() { return *kernel.m_pHard; }
    CDataMan& Data() { return *kernel.m_pDataMan; }

    // n channels on device 1 of input 0 (kind 3 board, no lines), then the kernel's and the data
    // manager's per-channel tables for them.
    void MakeChannels(uint32_t n, uint16_t kind = 3)
    {
        CZelkorHard& h = Hard();
        h.m_arChanPerDevice = {n};
        h.m_arDisplayNums = {1};
        h.m_arModulesPerLine = {0};
        h.m_arDevKinds = {kind};
        h.m_arDeviceTable = {1};
        h.m_arDevFlags2 = {0};
        h.RebuildChannels(n);
        kernel.H_UpdateMaxChan();
    }

    // Runs fn on another thread, as the acquisition thread would, while this thread serves the
    // messages that thread sends to its windows.
    void OnAcquisitionThread(const std::function<void()>& fn)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            fn();
            done = true;
            platform::NotifyWaiters();
        });
        platform::MsgWaitUntil([&] { return done.load(); }, 20000);
        t.join();
    }

    // The kernel notifications logged so far (their codes, in order).
    std::vector<WPARAM> Notifications() const
    {
        std::vector<WPARAM> codes;
        for (const SLogged& m : log)
            if (m.tag == kNotifyTag && m.msg == kNotifyMsg)
                codes.push_back(m.wParam);
        return codes;
    }

    BoxRecorder boxes;
    std::vector<SLogged> log;
    CLogWnd notify{&log, kNotifyTag};
    CKernel kernel;
};

// A hit as the hit handler builds it (extension word 0: 16-bit fields, 1 us quanta).
inline TAG_EV_DATA_OUT Hit(uint16_t channel, uint16_t amp, uint16_t duration = 100, uint16_t counts = 5)
{
    TAG_EV_DATA_OUT h{};
    h.Time = TAG_AETIME{1000, 0};
    h.wChannel = channel;
    h.wAmp = amp;
    h.wDuration = duration;
    h.wRiseTime = 10;
    h.wCounts = counts;
    h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
    return h;
}

} // namespace dstest
