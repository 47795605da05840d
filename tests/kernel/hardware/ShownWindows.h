// The kernel as the program runs it: a window that takes the kernel's notifications, and the
// hardware manager's progress windows shown (headless runs show none unless asked).
#pragma once

#include "kernel/Kernel.h"
#include "kernel/setup/LoadDlg.h"
#include "platform/Win.h"

#include <QApplication>
#include <QEvent>

#include <functional>
#include <utility>
#include <vector>

namespace hmtest
{

// Calls a function with every progress window shown while it lives (an application-wide event
// filter). Only the windows' own events are looked at: the others include the events other
// threads post to this one, whose hand-over inside Qt the thread checker cannot see.
struct SShowWatch : QObject {
    explicit SShowWatch(std::function<void(CLoadDlg*)> fn) : m_fn(std::move(fn))
    {
        qApp->installEventFilter(this);
    }
    ~SShowWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (auto* dlg = qobject_cast<CLoadDlg*>(o); dlg && e->type() == QEvent::Show)
            m_fn(dlg);
        return false;
    }
    std::function<void(CLoadDlg*)> m_fn;
};

// Records the kernel's notifications (posted ones arrive when this thread serves its messages).
class NotifyFrame : public CMsgTarget
{
public:
    LRESULT WindowProc(UINT /*message*/, WPARAM wParam, LPARAM lParam) override
    {
        notes.emplace_back(wParam, lParam);
        return 0;
    }
    std::vector<std::pair<WPARAM, LPARAM>> notes;
};

// While it lives the kernel notifies a NotifyFrame and the progress windows are shown, each
// ending endPauseMs after its last step (a timer of its own).
class SProgressWindowsShown
{
public:
    SProgressWindowsShown(CKernel& kernel, int endPauseMs) : m_rKernel(kernel)
    {
        m_rKernel.SetNotifyWnd(&frame, WM_USER + 7);
        CLoadDlg::SetShowHeadless(true);
        CLoadDlg::SetEndPause(endPauseMs);
    }
    ~SProgressWindowsShown()
    {
        CLoadDlg::SetShowHeadless(false);
        CLoadDlg::SetEndPause(2000);
        m_rKernel.SetNotifyWnd(nullptr, 0);
    }
    SProgressWindowsShown(const SProgressWindowsShown&) = delete;
    SProgressWindowsShown& operator=(const SProgressWindowsShown&) = delete;

    NotifyFrame frame;

private:
    CKernel& m_rKernel;
};

} // namespace hmtest
