// Message boxes that a worker or reader thread wants shown without waiting for them: each request
// is queued and posted to the thread that created the queue (the user-interface thread), which
// shows the box when it serves its messages. The thread that asked goes on at once. Boxes still
// queued when the queue is destroyed are dropped.
#pragma once

#include "platform/Win.h"

#include <QString>

#include <deque>
#include <functional>
#include <mutex>

#include "platform/LockWatch.h"
#include <thread>

class CErrorBoxQueue : public CMsgTarget
{
public:
    // The message that announces a queued box to the owner thread.
    static constexpr UINT WM_SHOW_QUEUED_BOX = WM_USER + 0x321;

    CErrorBoxQueue() = default;
    ~CErrorBoxQueue() override;

    // True on the thread that shows the boxes.
    bool IsOwnerThread() const { return std::this_thread::get_id() == m_Owner; }

    // Queues a box (type: buttons | icon) and posts its notice; FALSE when the notice could not be
    // posted (the box is then not shown). From any thread.
    BOOL Post(const QString& text, const QString& caption, UINT type);
    // The same for a question: answered(result) runs on the owner thread once it is answered.
    BOOL Ask(const QString& text, const QString& caption, UINT type, std::function<void(int)> answered);
    // Boxes queued and not yet shown.
    size_t Pending() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct SBox {
        QString text;
        QString caption;
        UINT type = 0;
        std::function<void(int)> answered;
    };
    const std::thread::id m_Owner = std::this_thread::get_id();
    mutable platform::CUiSharedMutex<std::mutex> m_Lock{"CErrorBoxQueue::m_Lock"};
    std::deque<SBox> m_Boxes;
};
