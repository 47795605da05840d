// The frame's stored-data views: opening one on a data file (from the command line for batch
// filtering, or on the operator's choice), each in an MDI child window.
#include "MainFrame.h"

#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "datafiles/FilterStrings.h"
#include "datafiles/FilterView.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"

#include <QMdiSubWindow>

namespace
{

CFilterView* ViewOf(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
        return qobject_cast<CFilterView*>(sub->widget());
    return qobject_cast<CFilterView*>(window);
}

} // namespace

int CMainFrame::OpenFilterView(const QString& data, const QString& outData, const QString& filterHistory,
                               const QString& outSdo)
{
    // Not while measuring, and no more than five views.
    if (!m_Kernel.IsOffline() && m_Kernel.GetSystemState() != SYS_STOPPED)
        return 0;
    if (m_nFilterViews >= 5)
        return 0;
    QString path = data;
    if (path.isEmpty() &&
        !CZELKOR16RApp::PromptFileName(&path, TRUE, zk::LoadString(zk::ids::IDS_DATA_OPEN_FILTER),
                                       zk::LoadString(zk::ids::IDS_DATA_EXT), QString(), QString()))
        return 0;
    // A view of the same file is shown again.
    for (FilterViewEntry& e : m_pFilterViews) {
        CFilterView* view = ViewOf(e.pView);
        if (view && view->m_Model.m_strDataPath == path) {
            e.pView->showNormal();
            return 1;
        }
    }
    const int id = m_nFilterViewId;
    CFilterView* view = CFilterView::Open(m_pMdiArea, path, id, m_bParamsFromFile,
                                          outSdo.isEmpty() ? m_bOpenSdoFile : 1, outData, outSdo, filterHistory);
    if (!view)
        return 0;
    ++m_nFilterViewId;
    QWidget* window = view->parentWidget() ? view->parentWidget() : view;
    if (!AddFilterView(window, id)) {
        delete window;
        return 0;
    }
    return 1;
}
