// CCalibrRunner: the calibration's worker. The stage operations of one calibration group (0 the
// one-second step, 1 start of the main calibration, 2 start of the noise-level test, 3 start of the
// calibration test) run on it one at a time, in the order asked: a step asked while an operation
// runs or waits is skipped (the next tick comes a second later); starts wait their turn. The
// user-interface thread keeps the worker idle while it changes the group (Quiesce), and the runner
// stops and joins its worker before it goes, so the group it was made for outlives every
// operation. While the user-interface thread waits it keeps serving the messages the worker sends
// it (window updates and the operator's questions). While the worker waits for the operator's
// answer to its question (shown on the user-interface thread, whose loop serves the frame's
// notices meanwhile), a change asked for by such a notice cannot wait for the worker: it is made
// once the operation is over, before the next one begins.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

class CCalibrGroup;

class CCalibrRunner
{
public:
    enum Op : int32_t { OP_STEP = 0, OP_MAIN = 1, OP_NOISE = 2, OP_TEST = 3 };

    explicit CCalibrRunner(CCalibrGroup& group);
    ~CCalibrRunner();
    CCalibrRunner(const CCalibrRunner&) = delete;
    CCalibrRunner& operator=(const CCalibrRunner&) = delete;

    // Asks for an operation; false when a step was skipped because the worker is busy.
    bool Post(Op op);
    // Waits (serving sent messages) until no operation runs or waits, then runs fn on the calling
    // thread with the worker held idle. Asked while the worker waits for the operator's answer,
    // it leaves fn to the operation's end and returns at once (fn then holds by value what it
    // needs): false then.
    bool Quiesce(const std::function<void()>& fn = {});
    bool IsIdle();
    // Steps skipped so far (for the frame's diagnostics and tests).
    uint32_t SkippedSteps();

private:
    void Run();
    // On the user-interface thread: the changes left by Quiesce, made with the worker held.
    void RunLeft();

    CCalibrGroup& m_Group;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::deque<Op> m_Queue;
    bool m_bBusy = false;
    bool m_bHeld = false;
    bool m_bQuit = false;
    bool m_bAsking = false; // the worker waits for the operator's answer
    std::vector<std::function<void()>> m_Left;
    uint32_t m_nSkipped = 0;
    // Lives on the user-interface thread: the operation's end hands it the changes left.
    std::unique_ptr<QObject> m_pUiContext;
    std::thread m_Thread;
};
