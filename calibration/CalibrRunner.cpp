#include "CalibrRunner.h"

#include "CalibrGroup.h"

#include "platform/LockWatch.h"
#include "platform/PostCall.h"
#include "platform/Win.h"

#include <QObject>

CCalibrRunner::CCalibrRunner(CCalibrGroup& group) : m_Group(group), m_pUiContext(std::make_unique<QObject>())
{
    m_Group.SetAskWatch([this](bool asking) {
        std::lock_guard lk(m_Lock);
        m_bAsking = asking;
    });
    m_Thread = std::thread([this] { Run(); });
}

CCalibrRunner::~CCalibrRunner()
{
    {
        std::lock_guard lk(m_Lock);
        m_Queue.clear();
        m_bQuit = true;
    }
    m_Wake.notify_all();
    // An operation in progress may be waiting for the user-interface thread (a question, a window
    // update): serve it until the operation ends.
    platform::CheckWaitForWorkers("the calibration worker's end");
    platform::MsgWaitUntil([this] { return IsIdle(); }, INFINITE);
    m_Thread.join();
    // What was left for the operation's end goes with the calibration.
    m_pUiContext.reset();
    m_Group.SetAskWatch({});
}

bool CCalibrRunner::Post(Op op)
{
    {
        std::lock_guard lk(m_Lock);
        if (m_bQuit)
            return false;
        if (op == OP_STEP && (m_bBusy || !m_Queue.empty() || m_bHeld)) {
            ++m_nSkipped;
            return false;
        }
        m_Queue.push_back(op);
    }
    m_Wake.notify_all();
    return true;
}

bool CCalibrRunner::IsIdle()
{
    std::lock_guard lk(m_Lock);
    return !m_bBusy && m_Queue.empty();
}

uint32_t CCalibrRunner::SkippedSteps()
{
    std::lock_guard lk(m_Lock);
    return m_nSkipped;
}

bool CCalibrRunner::Quiesce(const std::function<void()>& fn)
{
    {
        std::lock_guard lk(m_Lock);
        if (m_bAsking) {
            // The worker waits for the operator's answer, asked on this thread: this call comes
            // from a notice served in the question's loop, below which the answer waits. Waiting
            // here for the worker would never end; fn is made at the operation's end.
            if (fn)
                m_Left.push_back(fn);
            return false;
        }
    }
    platform::CheckWaitForWorkers("the calibration worker's idle time");
    for (;;) {
        // The operations asked before run first; changes left for an operation's end are made
        // before the next one (the worker waits for them).
        platform::MsgWaitUntil(
            [this] {
                std::lock_guard lk(m_Lock);
                if (m_bBusy || (!m_Queue.empty() && m_Left.empty()))
                    return false;
                m_bHeld = true;
                return true;
            },
            INFINITE);
        std::vector<std::function<void()>> left;
        bool queued = false;
        {
            std::lock_guard lk(m_Lock);
            left.swap(m_Left);
            queued = !m_Queue.empty();
        }
        for (const auto& f : left)
            f();
        if (!queued && fn)
            fn();
        {
            std::lock_guard lk(m_Lock);
            m_bHeld = false;
        }
        m_Wake.notify_all();
        if (!queued)
            return true;
    }
}

void CCalibrRunner::RunLeft()
{
    std::vector<std::function<void()>> left;
    {
        // Called once the operation that left them is over; the worker takes no other meanwhile.
        std::lock_guard lk(m_Lock);
        if (m_bBusy || m_Left.empty())
            return;
        left.swap(m_Left);
        m_bHeld = true;
    }
    for (const auto& f : left)
        f();
    {
        std::lock_guard lk(m_Lock);
        m_bHeld = false;
    }
    m_Wake.notify_all();
}

void CCalibrRunner::Run()
{
    for (;;) {
        Op op;
        {
            std::unique_lock lk(m_Lock);
            m_Wake.wait(lk, [this] { return m_bQuit || (!m_Queue.empty() && !m_bHeld && m_Left.empty()); });
            if (m_bQuit)
                break;
            op = m_Queue.front();
            m_Queue.pop_front();
            m_bBusy = true;
        }
        switch (op) {
        case OP_STEP:
            m_Group.StepStages();
            break;
        case OP_MAIN:
            m_Group.StartCalibrStage();
            break;
        case OP_NOISE:
            m_Group.StartNoiseStage();
            break;
        case OP_TEST:
            m_Group.StartPreCalibrStage();
            break;
        }
        bool left = false;
        {
            std::lock_guard lk(m_Lock);
            m_bBusy = false;
            left = !m_Left.empty();
        }
        // The changes notices left while the operator was asked are made now, on the window
        // thread, before the next operation.
        if (left)
            platform::PostToWindowThread(m_pUiContext.get(), [this] { RunLeft(); });
        platform::NotifyWaiters();
    }
    platform::NotifyWaiters();
}
