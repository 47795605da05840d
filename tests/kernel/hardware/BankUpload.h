// A filter-bank upload into network modules driven to its end in a fixed order: the modules answer
// as the simulated clock moves, the command time-outs are given by the test. Shared by the
// hardware manager's tests and the frame's, which run the same upload under the program's windows.
#pragma once

#include "HardManFixture.h"

#include "kernel/DataMan.h"
#include "kernel/hardware/Channel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace hmtest
{

// The devices' reader has handled every answer the modules gave so far.
inline bool ReaderDrained(CKernel& kernel)
{
    CDataMan& dm = *kernel.GetDataManPtr();
    const uint32_t mark = dm.m_nPollIdle.load();
    ZKD_Sim_Advance(0);
    return PumpUntil([&] { return dm.m_nPollIdle.load() >= mark + 2; });
}

// Runs the channels' bank uploads, started and waiting for their first command time-out with
// the simulated clock standing, to their end (uploaded() holds). A channel's upload waits out
// two command time-outs before its table goes out: at the first the module is asked to answer,
// at the second the table is sent; each confirmation re-arms the time-out. The time-outs are
// the test's to give: the command time-out is the longest its 16-bit field holds (about 65 s),
// and the test runs every channel's out itself long before, each time only once the modules
// have answered all they were sent and the answers were handled. So the modules' answers and
// the time-outs come in this order however slowly any of the threads runs. False when a step
// did not come in time.
inline bool UploadRounds(CKernel& kernel, const std::vector<CChannel*>& chans,
                         const std::function<bool()>& uploaded)
{
    const auto all = [&](const std::function<bool(CChannel&)>& pred) {
        return std::all_of(chans.begin(), chans.end(), [&](CChannel* ch) { return pred(*ch); });
    };
    const auto timeOut = [&] {
        for (CChannel* ch : chans)
            ch->m_Timer.Arm(0); // due now, on both clocks
    };
    const auto advance = [] { ZKD_Sim_Advance(10000); };
    // The exchanges start and wait for their first time-out (the simulated clock stands still:
    // no answer can re-arm a timer).
    if (!PumpUntil([&] {
            return all([](CChannel& ch) { return ch.m_bCmdRunning && ch.m_bTimerArmed && ch.m_nRetry == 0; });
        }))
        return false;
    timeOut();
    // The first repetition: the modules answer it as the clock moves, then stay silent.
    if (!PumpUntil([&] { return all([](CChannel& ch) { return ch.m_nRetry == 1 && ch.m_bTimerArmed; }); }))
        return false;
    std::vector<int32_t> replies;
    for (CChannel* ch : chans)
        replies.push_back(ch->m_nCmdTotal[1].load());
    if (!PumpUntil(
            [&] {
                for (size_t c = 0; c < chans.size(); ++c)
                    if (chans[c]->m_nCmdTotal[1].load() == replies[c])
                        return false;
                return true;
            },
            advance) ||
        !ReaderDrained(kernel))
        return false;
    timeOut();
    // The second repetition sends the tables; the modules confirm them as the clock moves.
    if (!PumpUntil([&] { return all([](CChannel& ch) { return ch.m_nRetry == 2; }); }))
        return false;
    return PumpUntil(uploaded, advance);
}

// The bank chosen for every channel as the channel page takes an external filter: its cut-offs
// and sampling frequency, and the bank's number.
inline void ChooseBankForEveryChannel(CZelkorHard& hard, const SFilterBank& bank)
{
    const auto settings = CChannel::LockSettings();
    for (uint32_t c = 0; c < hard.GetMaxChannel(); ++c) {
        TAGChanRecord& r = hard.GetChannel(c)->Rec();
        r.nHighPass = bank.nLowCut;
        r.nLowPass = bank.nHighCut;
        r.nBaseRate = bank.nAdcFreq;
        for (TAGOscSettings& o : r.Osc)
            o.nRate = o.nBaseRate = bank.nAdcFreq;
        r.bExtFilter = int32_t(bank.nBank);
    }
}

// Makes call() on this thread (an opening that waits for the devices' work) while another thread
// drives that work with work() and then keeps the simulated clock moving (for the devices the
// opening switches off) until call() has returned. A failed work() stops the manager's threads,
// which ends the opening's wait. Returns what work() returned.
inline bool CallWhileWorkIsDriven(CZelkorHard& hard, const std::function<bool()>& work,
                                  const std::function<void()>& call)
{
    std::atomic<bool> ok{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> ended{false};
    std::thread driver([&] {
        ok = work();
        if (!ok)
            hard.StopThreads();
        while (!returned.load()) {
            ZKD_Sim_Advance(10000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended = true;
    });
    call();
    returned = true;
    // The manager's threads, stopped after a failed work(), may still call on this thread.
    PumpUntil([&] { return ended.load(); });
    driver.join();
    return ok;
}

} // namespace hmtest
