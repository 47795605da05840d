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

// ---- measurement workers -------------------------------------------------------------------------

bool CMainFrame::RunWorker(std::function<void()> fn)
{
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

int CMainFrame::RunMeasDialog(CMeasSummModel& values)
{
    CMeasSumm dlg(this, *m_pMeasEnv);
    dlg.m_Data = values;
    dlg.OnInitDialog();
    const int result = platform::RunModal(dlg);
    values = dlg.m_Data;
    return result;
}

int CMainFrame::RunMarkerDialog(LONG time, QString* text)
{
    CMarkerTextDlg dlg(this);
    dlg.m_nTime = time;
    dlg.OnInitDialog();
    const int result = platform::RunModal(dlg);
    *text = dlg.m_strText;
    return result;
}

BOOL CMainFrame::PromptSaveFileName(QString* path, BOOL open, const QString& filter,
                                    const QString& defaultExt, const QString& fileName, const QString& folder)
{
    return CZELKOR16RApp::FileDialog(path, open, filter, defaultExt, fileName, folder);
}

int CMainFrame::ReportUnavailable(const QString& what)
{
    QString name = what;
    name.remove(QLatin1Char('&'));
    return CMsgMan::ErrMsg(QStringLiteral("Функция недоступна в этой версии программы:\n%1").arg(name));
}
