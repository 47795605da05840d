#include "FrameFilterEnv.h"

#include "MainFrame.h"

#include "desk/MeasHdrShow.h"
#include "kernel/KernelRecords.h"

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

int CFrameFilterEnv::ShowHeader(SHeaderRequest& request)
{
    // The data-file header dialog over the view's file; with the load options the operator may
    // change what the view reads with the file.
    if (!request.pMeasHdr)
        return IDCANCEL;
    CMeasHdrShow dlg(&m_Frame);
    dlg.m_pKernel = &m_Kernel;
    dlg.SetMeasData(request.pMeasHdr);
    dlg.m_nScrolling = m_Frame.GetScrollingState();
    dlg.m_bViewer = 1;
    dlg.m_bNoLoadChoices = request.bLoadOptions ? 0 : 1;
    dlg.m_strPath = request.strPath;
    dlg.m_nFileLength = request.nFileLength;
    dlg.m_bParamsFromFile = request.bReadGeneral;
    dlg.m_bOpenSdoFile = request.bOpenOsc;
    dlg.m_strSysInfo = request.strSysInfo;
    dlg.OnInitDialog();
    const int result = m_Frame.RunFileDialog(dlg);
    if (result == IDOK && request.bLoadOptions) {
        request.bReadGeneral = dlg.m_bParamsFromFile;
        request.bOpenOsc = dlg.m_bOpenSdoFile;
    }
    return result;
}

int CFrameFilterEnv::LoadNumOSC(const QString& sdoPath, int frame)
{
    return frame < 0 ? 0 : m_Frame.LoadNumOSC(sdoPath, uint32_t(frame), 1);
}

void CFrameFilterEnv::AddProjectFile(const QString& file, const QString& source)
{
    m_Frame.AddProjectFile(file, source);
}
