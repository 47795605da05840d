/*
 * Passes boxes from the asking thread to the owner's message loop, one posted notice per queued
 * box. The box is appended before the notice is posted, so the notice finds it waiting, and each
 * notice takes one box from the front.
 */
#include "ErrorBoxQueue.h"

#include "platform/MsgBox.h"

CErrorBoxQueue::~CErrorBoxQueue()
{
    DestroyHandle();
}

BOOL CErrorBoxQueue::Post(const QString& text, const QString& caption, UINT type)
{
    return Ask(text, caption, type, {});
}

BOOL CErrorBoxQueue::Ask(const QString& text, const QString& caption, UINT type,
                         std::function<void(int)> answered)
{
    {
        std::lock_guard lock(m_Lock);
        m_Boxes.push_back(SBox{text, caption, type, std::move(answered)});
    }
    if (PostMessage(GetSafeHwnd(), WM_SHOW_QUEUED_BOX, 0, 0))
        return TRUE;
    std::lock_guard lock(m_Lock);
    m_Boxes.pop_back();
    return FALSE;
}

size_t CErrorBoxQueue::Pending() const
{
    std::lock_guard lock(m_Lock);
    return m_Boxes.size();
}

LRESULT CErrorBoxQueue::WindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (message != WM_SHOW_QUEUED_BOX)
        return 0;
    SBox box;
    {
        std::lock_guard lock(m_Lock);
        // A notice that finds no box left is ignored and answered with 0.
        if (m_Boxes.empty())
            return 0;
        box = std::move(m_Boxes.front());
        m_Boxes.pop_front();
    }
    // No lock is held while the box waits for its answer.
    const int answer = platform::MessageBox(box.text, box.caption, box.type);
    // Boxes queued through Post carry an empty function, which must not be called.
    if (box.answered)
        box.answered(answer);
    return 1;
}
