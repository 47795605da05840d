// The frame's project: the open project record, the commands that create, open and close a
// project, the project window and what opening one of its files does.
#include "MainFrame.h"

#include "ProgramIds.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "desk/DeskStrings.h"
#include "desk/ProjectDlg.h"
#include "desk/ProjectWnd.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "location/LocStrings.h"
#include "location/module/LocationModule.h"
#include "platform/MsgBox.h"
#include "views/PlacementRect.h"
#include "windows/LinesDlg.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace
{

QString Format(uint32_t id, const QString& arg)
{
    return zk::LoadString(id).replace(QLatin1String("%s"), arg);
}

} // namespace

void CMainFrame::CreateProjectWnd()
{
    CProjectWnd::SHost host;
    host.open = [this](CProjectWnd::Kind kind, const QString& file, int edit) {
        switch (kind) {
        case CProjectWnd::kData:
            if (edit)
                OpenFilterView(file, QString(), QString(), QString());
            else
                DataFileOpen(file, 0, 0);
            break;
        case CProjectWnd::kSdo:
            SdoFileOpen(file, 0);
            break;
        case CProjectWnd::kLocation:
            LocFileOpen(file, edit);
            break;
        case CProjectWnd::kVelocity:
            // Opening applies the file at once; editing shows it in the velocity dialog first.
            OpenVelocity(file, edit != 0);
            break;
        case CProjectWnd::kLines:
            if (m_pLinesDlg)
                m_pLinesDlg->LoadFile(file, edit);
            break;
        case CProjectWnd::kConfig:
            ConfigFileOpen(file);
            break;
        default:
            break;
        }
    };
    host.chooseFile = [](const QString& filter, const QString& extension) {
        QString path;
        if (!CZELKOR16RApp::PromptFileName(&path, TRUE, filter, extension, QString(), QString()))
            return QString();
        return path;
    };
    m_pProjectWnd = new CProjectWnd(std::move(host), this);
    m_pProjectWnd->hide();
}

void CMainFrame::AddProjectFile(const QString& path, const QString& kind)
{
    if (m_pProjectWnd)
        m_pProjectWnd->AddFile(path, kind);
}

void CMainFrame::OnNewProject()
{
    CProjectDlg dlg(this);
    dlg.m_strBaseFolder = QDir::currentPath();
    dlg.m_strPath = dlg.m_strBaseFolder;
    dlg.UpdateData(false);
    if (RunPostDialog(dlg) != IDOK)
        return;
    if (m_Project.bOpen)
        CloseProject();
    const QString folder = QDir::cleanPath(dlg.m_strPath);
    m_Project = TAGProjectData{};
    m_Project.bOpen = 1;
    CProjectFile::SetFolder(&m_Project, QDir::toNativeSeparators(folder));
    CProjectFile::SetName(&m_Project, dlg.m_strName);
    m_Project.dwCount = CProjectWnd::kCategories;
    m_pProjectWnd->LoadTree(dlg.m_strName, folder, {});

    const int checked[CProjectWnd::kCategories] = {0, 0, dlg.m_bLocFile, dlg.m_bVelFile, dlg.m_bLoadFile, dlg.m_bCfgFile};
    const QString names[CProjectWnd::kCategories] = {QString(), QString(), dlg.m_strLocFile, dlg.m_strVelFile,
                                                     dlg.m_strLoadFile, dlg.m_strCfgFile};
    for (int c = 0; c < CProjectWnd::kCategories; ++c) {
        const QString label = CProjectWnd::CategoryText(c);
        m_pProjectWnd->AddFile(label);
        if (!checked[c] || names[c].isEmpty())
            continue;
        const QString filter = CProjectWnd::CategoryFilter(c);
        const QString extension = CProjectWnd::CategoryExtension(c);
        QString path = QDir(folder).filePath(names[c] + QLatin1Char('.') + extension);
        // An existing file is replaced only when the operator agrees; else another name is chosen.
        bool skip = false;
        while (QFileInfo::exists(path)) {
            const QString ask = Format(filestr::IDS_FILE_EXISTS, QFileInfo(path).fileName());
            if (platform::MessageBox(ask, GetSystemTitle(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                break;
            QString chosen;
            if (!PromptSaveFileName(&chosen, FALSE, filter, extension, QFileInfo(path).fileName(), folder)) {
                skip = true;
                break;
            }
            path = chosen;
        }
        if (skip)
            continue;
        bool made = false;
        switch (c) {
        case CProjectWnd::kLocation:
            made = m_pLocation && m_pLocation->NewLocation(path) != 0;
            break;
        case CProjectWnd::kVelocity:
            made = NewVelocity(path) != 0 && QFileInfo::exists(path);
            break;
        case CProjectWnd::kLines:
            if (m_pLinesDlg) {
                m_pLinesDlg->SaveFile(path, 1);
                made = QFileInfo::exists(path);
            }
            break;
        case CProjectWnd::kConfig:
            std::memset(m_MeasData.szConfigFile, 0, sizeof m_MeasData.szConfigFile);
            CopyWideToAnsi(QDir::toNativeSeparators(path), m_MeasData.szConfigFile, int(sizeof m_MeasData.szConfigFile));
            OnSaveConfig();
            made = QFileInfo::exists(path);
            break;
        default:
            break;
        }
        if (made)
            m_pProjectWnd->AddFile(path, label);
    }
    m_pProjectWnd->show();
    m_pProjectWnd->raise();
}

void CMainFrame::OnOpenProject()
{
    QString path;
    if (!CZELKOR16RApp::PromptFileName(&path, TRUE, zk::LoadString(prj::IDS_PROJECT_FILTER),
                                       zk::LoadString(prj::IDS_PROJECT_EXT), QString(), QString()))
        return;
    LoadProject(path);
}

int CMainFrame::LoadProject(const QString& path)
{
    if (m_Project.bOpen)
        CloseProject();
    TAGProjectData data{};
    std::vector<TAGProjectTreeRec> records;
    CFileException error;
    const CProjectFile::Result result = CProjectFile::Read(path, &data, &records, &error);
    if (result == CProjectFile::kWrongKind)
        CMsgMan::ErrMsg(zk::LoadString(filestr::IDS_WRONG_FILE_TYPE));
    else if (result != CProjectFile::kOk)
        m_Kernel.ShowFileError(path, &error);
    // Every load leaves one protocol line: the loaded one, or the same failure line for every load
    // that builds no tree.
    const auto failed = [this, &path] {
        m_Kernel.WriteReportStr(Format(zk::locstr::LOCATION_FAILED, path));
        return 0;
    };
    if (result != CProjectFile::kOk)
        return failed();
    // Taken only now that the whole file has been read, with the open flag the file holds.
    m_Project = data;
    if (records.empty()) {
        // A file without a tree: its record stays taken over, no tree is built, the load fails.
        // The window keeps no other project's tree either: closing this project writes the tree
        // the window holds into this project's file.
        m_pProjectWnd->LoadTree(CProjectFile::Name(m_Project),
                                QDir::fromNativeSeparators(CProjectFile::Folder(m_Project)), {});
        return failed();
    }
    // A project whose tree is shown is open, whatever the flag its file holds: it is written back
    // when it is closed.
    m_Project.bOpen = 1;
    const QString folder = CProjectFile::Folder(m_Project);
    m_pProjectWnd->LoadTree(CProjectFile::Name(m_Project), QDir::fromNativeSeparators(folder), records);
    const TAGWindowPlacement& wp = m_Project.Placement;
    const QRect r = PlacementRect(wp.rcLeft, wp.rcTop, wp.rcRight, wp.rcBottom);
    // Kept on a screen: the project may have been closed on a larger screen than this one.
    if (wp.length == sizeof(TAGWindowPlacement) && !r.isEmpty())
        m_pProjectWnd->setGeometry(BoundToScreen(r));
    m_pProjectWnd->show();
    m_pProjectWnd->raise();
    if (!QDir::setCurrent(QDir::fromNativeSeparators(folder)))
        platform::MessageBox(Format(prj::IDS_CANNOT_SET_DIR, folder), GetSystemTitle(), MB_OK | MB_ICONWARNING);
    m_Kernel.WriteReportStr(Format(zk::locstr::LOCATION_LOADED, path));
    return 1;
}

void CMainFrame::CloseProject()
{
    if (!m_Project.bOpen)
        return;
    const QString folder = QDir::fromNativeSeparators(CProjectFile::Folder(m_Project));
    QDir::setCurrent(folder);
    const QString path =
        QDir(folder).filePath(CProjectFile::Name(m_Project) + QLatin1Char('.') + zk::LoadString(prj::IDS_PROJECT_EXT));
    TAGWindowPlacement& wp = m_Project.Placement;
    const QRect g = m_pProjectWnd->geometry();
    wp = TAGWindowPlacement{};
    wp.length = sizeof(TAGWindowPlacement);
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcLeft = g.left();
    wp.rcTop = g.top();
    wp.rcRight = g.left() + g.width();
    wp.rcBottom = g.top() + g.height();
    CFileException error;
    if (CProjectFile::Write(path, m_Project, m_pProjectWnd->SaveTree(), &error) != CProjectFile::kOk)
        m_Kernel.ShowFileError(path, &error);
    m_Project.bOpen = 0;
    m_pProjectWnd->hide();
}

void CMainFrame::OnProjectWnd()
{
    m_pProjectWnd->setVisible(!m_pProjectWnd->isVisible());
}

void CMainFrame::RegisterProjectCommands()
{
    OnCommand(cmd::ID_NEW_PROJECT, [this] { OnNewProject(); });
    OnCommand(cmd::ID_OPEN_PROJECT, [this] { OnOpenProject(); });
    OnCommand(cmd::ID_CLOSE_PROJECT, [this] { OnCloseProject(); });
    OnCommand(cmd::ID_PROJECT_WND, [this] { OnProjectWnd(); });
    CreateProjectWnd();
}
