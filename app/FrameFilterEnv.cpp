#include "FrameFilterEnv.h"

#include "AppHelpers.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

BOOL CFrameFilterEnv::PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                                     const QString& fileName, const QString& initialFolder)
{
    return CZELKOR16RApp::PromptFileName(path, open, filter, defaultExt, fileName, initialFolder);
}

void CFrameFilterEnv::FormatEventTime(const TAG_EV_DATA_OUT& hit, QString* date, QString* time)
{
    ::FormatEventTime(hit, date, time);
}

int CFrameFilterEnv::DataFileOpen(const QString& path)
{
    return m_Frame.DataFileOpen(path, 0, 0);
}

void CFrameFilterEnv::FilterViewClosed(int number, int final)
{
    // Posted: the frame takes the view out of its list (and deletes it) after the view's own
    // handling has ended.
    ::PostMessage(m_Frame.GetSafeHwnd(), WM_FILTERVIEW_CLOSED, WPARAM(number), LPARAM(final));
}
