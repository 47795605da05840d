// The frame's stored-data views: opening one on a data file (from the command line for batch
// filtering, from the File menu on a chosen file or on the file loaded, or from the project
// window), each in an MDI child window; and the merging of stored files.
#include "MainFrame.h"

#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "datafiles/Concaten.h"
#include "datafiles/FilterStrings.h"
#include "datafiles/FilterView.h"
#include "desk/MeasHdrShow.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>

#include <cerrno>

namespace
{

CFilterView* ViewOf(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window))
        return qobject_cast<CFilterView*>(sub->widget());
    return qobject_cast<CFilterView*>(window);
}

} // namespace

void CMainFrame::OnFilterView()
{
    OpenFilterView(QString(), QString(), QString(), QString());
}

void CMainFrame::OnFilterCurrentFile()
{
    OpenFilterView(m_strDataFile, QString(), QString(), QString());
}

void CMainFrame::OnConcaten()
{
    CConcaten dlg(this);
    dlg.DoModal();
}

int CMainFrame::OpenFilterView(const QString& data, const QString& outData, const QString& filterHistory,
                               const QString& outSdo)
{
    // 1. Not while measuring, preparing a measurement or reading a file, and no more than five
    // views.
    if ((!m_Kernel.IsOffline() && m_Kernel.GetSystemState() != SYS_STOPPED) || MeasWorkerActive())
        return 0;
    if (m_nFilterViews >= 5 || m_Kernel.m_bReadingFile || m_bReadPaused)
        return 0;
    if (m_Project.bOpen) {
        const QString folder = CProjectFile::Folder(m_Project);
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
    // 2. A view of the same file is shown again; without a file the operator chooses one.
    QString path = data;
    const bool chosen = path.isEmpty();
    if (!chosen) {
        for (FilterViewEntry& e : m_pFilterViews) {
            CFilterView* view = ViewOf(e.pView);
            if (view && view->m_Model.m_strDataPath == path) {
                e.pView->showNormal();
                return 1;
            }
        }
    } else if (!CZELKOR16RApp::PromptFileName(&path, TRUE, zk::LoadString(zk::ids::IDS_DATA_OPEN_FILTER),
                                              zk::LoadString(zk::ids::IDS_DATA_EXT), QString(), QString()) ||
               !NoMeasurementStarted(path)) {
        return 0;
    }
    // 3. The file's heads.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(path, &e);
        return 0;
    }
    TAG_FILE_HEADER header{};
    TAG_MEAS_HEADER rec{};
    if (!CFileHeaders::ReadFileHeader(&file, &header, 1, nullptr, nullptr, &m_Kernel) ||
        !CFileHeaders::ReadMeasHeader(&file, &rec, &m_Kernel))
        return 0;
    int paramsFromFile = m_bParamsFromFile;
    int openSdo = m_bOpenSdoFile;
    if (chosen) {
        // 5. The chosen file's header with the two load options; cancel ends.
        CMeasHdrShow dlg(this);
        dlg.m_pKernel = &m_Kernel;
        dlg.SetMeasData(&rec);
        dlg.m_nScrolling = GetScrollingState();
        dlg.m_bViewer = 1;
        dlg.m_bNoLoadChoices = 0;
        dlg.m_strPath = path;
        dlg.m_nFileLength = uint64_t(file.size());
        dlg.m_bShowPrimary = m_bShowPrimary;
        dlg.m_bReplay = m_bNoReplay ? 0 : 1;
        dlg.m_bParamsFromFile = m_bParamsFromFile;
        dlg.m_bOpenSdoFile = m_bOpenSdoFile;
        if (!m_Kernel.ReadCfgFileData(&file))
            return 0;
        dlg.m_strSysInfo = StoredSysInfo(m_Kernel);
        file.close();
        dlg.OnInitDialog();
        if (RunFileDialog(dlg) != IDOK || !NoMeasurementStarted(path))
            return 0;
        m_bParamsFromFile = paramsFromFile = dlg.m_bParamsFromFile;
        m_bOpenSdoFile = openSdo = dlg.m_bOpenSdoFile;
    }
    file.close();
    // 4. The view, listed only when its window was made.
    const int id = m_nFilterViewId;
    CFilterView* view = CFilterView::Open(m_pMdiArea, path, id, paramsFromFile, outSdo.isEmpty() ? openSdo : 1,
                                          chosen ? QString() : outData, chosen ? QString() : outSdo,
                                          chosen ? QString() : filterHistory);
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
