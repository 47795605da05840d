// What the stored-data views and the filter dialogs get of the program: the kernel, the frame's
// filter history (the last 20 filters), the frame's data-file opening and its list of stored-data
// views, which each view tells about its loads and its closing.
#pragma once

#include "datafiles/FilterEnv.h"
#include "datafiles/FilterHistory.h"

class CMainFrame;
class CMyWnd;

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
    // The region: the polygon closed in the frame's active data window, with that plot's axes.
    QString RegionWindowTitle() override;
    bool GetRegion(std::vector<QPoint>* points, TAGRegionAxes* axes) override;

    // The hit-parameter codes of a plot's X and Y axes when the filters can test hits against a
    // polygon drawn in it (a correlation window of two hit parameters); false for other plots.
    static bool RegionCodes(CMyWnd* window, uint32_t* x, uint32_t* y);

    // The frame's filter history.
    CFilterHistory m_FilterHist;

private:
    // The data window the operator worked in last (stored-data views and other children are no
    // data windows), when it holds the frame's closed polygon and shows hits by two parameters.
    CMyWnd* RegionWindow() const;

    CMainFrame& m_Frame;
    CKernel& m_Kernel;
};
