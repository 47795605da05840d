// The frame's side of measurement control: worker threads, calls on the user-interface thread and
// the dialogs the measurement commands open.
#include "MainFrame.h"

#include "MeasSummEnv.h"
#include "ZELKOR16RApp.h"

#include "common/MsgMan.h"
#include "desk/MarkerTextDlg.h"
#include "desk/MeasSumm.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "views/2DView.h"
#include "views/ScaleWnd.h"

// ---- measurement workers -------------------------------------------------------------------------

bool CMainFrame::RunWorker(std::function<void()> fn)
{
    // An std::exception thrown while the thread is made or resumed becomes false. True says only
    // that the worker was started, not that fn has finished.
    try {
        platform::CWorkerThread* thread = platform::CWorkerThread::Create(std::move(fn), true, true);
        thread->Resume();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CMainFrame::RunOnUiThread(const std::function<void()>& fn)
{
    // The message carries the address of the caller's fn. This holds because SendMessage returns
    // only after the window has handled the message; a posted message could find fn already gone.
    SendMessage(GetSafeHwnd(), WM_FRAME_CALL, 0, reinterpret_cast<LPARAM>(&fn));
}

void CMainFrame::StartSystem(int startOsc)
{
    CMeasControl::StartSystem(startOsc);
}

void CMainFrame::StopSystem()
{
    CMeasControl::StopSystem();
}

void CMainFrame::StartNewMeasWorker(int autoFlag)
{
    CMeasControl::StartNewMeasWorker(autoFlag);
}

IMeasSummEnv& CMainFrame::MeasEnv()
{
    return *m_pMeasEnv;
}

// The values go in and come out through the same argument. The dialog works on its own copy, which
// is written back whatever button closed it, so a caller must look at the result before using
// them.
int CMainFrame::RunMeasDialog(CMeasSummModel& values)
{
    CMeasSumm dlg(this, *m_pMeasEnv);
    dlg.m_Data = values;
    dlg.OnInitDialog();
    const int result = platform::RunModal(dlg);
    values = dlg.m_Data;
    return result;
}

// The text is written after a cancel too, and the pointer is used without a test, so it must not
// be null.
int CMainFrame::RunMarkerDialog(LONG time, QString* text)
{
    CMarkerTextDlg dlg(this);
    dlg.m_nTime = time;
    dlg.OnInitDialog();
    const int result = platform::RunModal(dlg);
    *text = dlg.m_strText;
    return result;
}

// ---- the time windows ------------------------------------------------------------------------------

void CMainFrame::CloseTimeWindows()
{
    // The stored file's threshold and gain windows belong to that file.
    ShowFileTimeWindow(m_pThresholdWnd, 1, false);
    ShowFileTimeWindow(m_pGainWnd, 2, false);
}

int CMainFrame::GetScrollingState()
{
    // Only the time windows can scroll: the others neither count nor are switched.
    int windows = 0, scrolling = 0;
    for (CMyWnd* w : m_arrWindows) {
        auto* view = qobject_cast<C2DView*>(w);
        if (!view || !view->m_bTimeAxis || !view->m_pScaleX)
            continue;
        ++windows;
        if (view->m_pScaleX->m_State.bScrolling)
            ++scrolling;
    }
    if (scrolling == 0)
        return 0;
    // With three time windows, three scrolling give 1, and one or two give 2. The test above must
    // come first: with no time window at all both counts are 0 and would compare equal here,
    // giving 1.
    return scrolling == windows ? 1 : 2;
}

void CMainFrame::SetScrollingAll(int state)
{
    // The mixed state 2 that GetScrollingState can return is no state to set, so it is ignored
    // along with any other value.
    if (state != 0 && state != 1)
        return;
    // A time window without a time scale is switched here as well, although GetScrollingState
    // leaves it out of its count.
    for (CMyWnd* w : m_arrWindows)
        if (auto* view = qobject_cast<C2DView*>(w); view && view->m_bTimeAxis)
            view->SetScrolling(state);
}

BOOL CMainFrame::PromptSaveFileName(QString* path, BOOL open, const QString& filter,
                                    const QString& defaultExt, const QString& fileName, const QString& folder)
{
    return CZELKOR16RApp::FileDialog(path, open, filter, defaultExt, fileName, folder);
}

int CMainFrame::ReportUnavailable(const QString& what)
{
    QString name = what;
    // A menu text can be passed as it stands: its ampersands mark the access keys and would
    // otherwise show in the message.
    name.remove(QLatin1Char('&'));
    return CMsgMan::ErrMsg(QStringLiteral("Функция недоступна в этой версии программы:\n%1").arg(name));
}
