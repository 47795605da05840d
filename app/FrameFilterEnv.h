// What the stored-data views and the filter dialogs get of the program: the kernel, the frame's
// filter history (the last 20 filters), the frame's data-file opening and its list of stored-data
// views, which each view tells about its loads and its closing.
#pragma once

#include "datafiles/FilterEnv.h"
#include "datafiles/FilterHistory.h"

class CMainFrame;

class CFrameFilterEnv : public IFilterEnv
{
public:
    CFrameFilterEnv(CMainFrame& frame, CKernel& kernel) : m_Frame(frame), m_Kernel(kernel) {}

    CKernel* Kernel() override { return &m_Kernel; }
    CFilterHistory& FilterHistory() override { return m_FilterHist; }
    int DataFileOpen(const QString& path) override;
    void FilterViewClosed(int number, int final) override;
    // The frame's header dialog, oscillogram frames and project.
    int ShowHeader(SHeaderRequest& request) override;
    int LoadNumOSC(const QString& sdoPath, int frame) override;
    void AddProjectFile(const QString& file, const QString& source) override;

    // The frame's filter history.
    CFilterHistory m_FilterHist;

private:
    CMainFrame& m_Frame;
    CKernel& m_Kernel;
};
