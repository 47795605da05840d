// What the stored-data views and the filter dialogs get of the program: the kernel, the program's
// file dialog, the frame's filter history (the last 20 filters), the frame's data-file opening and
// its list of stored-data views, which each view tells about its loads and its closing.
#pragma once

#include "datafiles/FilterEnv.h"
#include "datafiles/FilterHistory.h"

class CMainFrame;

class CFrameFilterEnv : public IFilterEnv
{
public:
    CFrameFilterEnv(CMainFrame& frame, CKernel& kernel) : m_Frame(frame), m_Kernel(kernel) {}

    CKernel* Kernel() override { return &m_Kernel; }
    BOOL PromptFileName(QString* path, BOOL open, const QString& filter, const QString& defaultExt,
                        const QString& fileName, const QString& initialFolder) override;
    CFilterHistory& FilterHistory() override { return m_FilterHist; }
    void FormatEventTime(const TAG_EV_DATA_OUT& hit, QString* date, QString* time) override;
    int DataFileOpen(const QString& path) override;
    void FilterViewClosed(int number, int final) override;
    // The frame's dialog runner, several-file dialog, header dialog, oscillogram frames and project.
    int RunModal(QDialog& dialog) override;
    BOOL PromptFileNames(QStringList* paths, const QString& filter, const QString& defaultExt) override;
    int ShowHeader(SHeaderRequest& request) override;
    int LoadNumOSC(const QString& sdoPath, int frame) override;
    void AddProjectFile(const QString& file, const QString& source) override;

    // The frame's filter history.
    CFilterHistory m_FilterHist;

private:
    CMainFrame& m_Frame;
    CKernel& m_Kernel;
};
