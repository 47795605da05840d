#include "CalibrRunner.h"

#include "CalibrGroup.h"

#include "platform/LockWatch.h"
#include "platform/Win.h"

CCalibrRunner::CCalibrRunner(CCalibrGroup& group) : m_Group(group)
{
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

void CCalibrRunner::Quiesce(const std::function<void()>& fn)
{
    platform::CheckWaitForWorkers("the calibration worker's idle time");
    platform::MsgWaitUntil(
        [this] {
            std::lock_guard lk(m_Lock);
            if (m_bBusy || !m_Queue.empty())
                return false;
            m_bHeld = true;
            return true;
        },
        INFINITE);
    if (fn)
        fn();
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
            m_Wake.wait(lk, [this] { return m_bQuit || (!m_Queue.empty() && !m_bHeld); });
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
        {
            std::lock_guard lk(m_Lock);
            m_bBusy = false;
        }
        platform::NotifyWaiters();
    }
    platform::NotifyWaiters();
}
