#include "FrameFilterEnv.h"

#include "MainFrame.h"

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
