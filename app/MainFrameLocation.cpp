// The frame's location: the location manager it owns, the Location menu's commands, the location
// files it opens, and what the kernel's notifications do to the location. The velocity
// measurement and the channel calibration join with their subsystem; until then none is open.
#include "FrameLocEnv.h"
#include "LocSetupHooks.h"
#include "MainFrame.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "location/LocStrings.h"
#include "location/LocalMan.h"
#include "location/setup/AmpLocWndDlg.h"
#include "windows/EFSetupDlg.h"
#include "windows/WndStrings.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// The Ef-cluster set-up of the location options: the three clusters (the low words) and the
// bearing-capacity settings.
bool EditEfClusters(QWidget* parent, CEfClusterWords::Words& low, SEfSettings& s)
{
    EFSetupDlg dlg(parent);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 5; ++i)
            dlg.m_Rules.m_Clusters[k][i] = low[size_t(k * 5 + i)];
    dlg.m_Rules.m_nWH = s.nWhPercent;
    dlg.m_Rules.m_nWHMax = s.nWhMax;
    dlg.m_Rules.m_nWC = s.nWcPercent;
    dlg.m_Rules.m_nWCMin = s.nWcMin;
    dlg.m_Rules.m_nSmoothing = s.nSmoothing;
    dlg.m_bWH = s.bWh;
    dlg.m_bWC = s.bWc;
    if (dlg.DoModal() != IDOK)
        return false;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 5; ++i)
            low[size_t(k * 5 + i)] = dlg.m_Rules.m_Clusters[k][i];
    s.nWhPercent = dlg.m_Rules.m_nWH;
    s.nWhMax = dlg.m_Rules.m_nWHMax;
    s.nWcPercent = dlg.m_Rules.m_nWC;
    s.nWcMin = dlg.m_Rules.m_nWCMin;
    s.nSmoothing = dlg.m_Rules.m_nSmoothing;
    s.bWh = dlg.m_bWH;
    s.bWc = dlg.m_bWC;
    return true;
}

} // namespace

void CMainFrame::CreateLocation()
{
    InstallLocSetupHooks(m_Kernel);
    CAmpLocWndDlg::SetEfPrompt(EditEfClusters);
    m_pLocEnv = std::make_unique<CFrameLocEnv>(m_Kernel, *this);
    m_pLocalMan = std::make_unique<CLocalMan>(*m_pLocEnv);
}

void CMainFrame::DestroyLocation()
{
    m_pLocalMan.reset(); // asks to save a changed location
    m_pLocEnv.reset();
    CAmpLocWndDlg::SetEfPrompt({});
}

void CMainFrame::RegisterLocationCommands()
{
    OnCommand(zk::locstr::CMD_LOCATION, [this] { OnNewLocation(); });
    OnCommand(cmd::ID_OPEN_LOCATION, [this] { LocFileOpen(QString(), 0); });
    OnCommand(cmd::IDC_VIEWBAR_FILTER, [this] { OnLocFilter(); });
    OnCommand(cmd::ID_CLOSE_LOCATION, [this] {
        if (m_pLocalMan)
            m_pLocalMan->CloseLocation();
        RebuildTitle();
    });
}

void CMainFrame::OnLocFilter()
{
    // The group chosen in the view bar's list; the filtered file it made is offered for opening.
    if (!m_pLocalMan || m_nSelGroup < 0)
        return;
    QString file;
    if (!m_pLocalMan->EditLocFilter(m_nSelGroup, &file) || file.isEmpty())
        return;
    if (CMsgMan::YesNoMsg(locwnd::IDS_LOAD_RESULT) == IDYES)
        DataFileOpen(QFileInfo(file).absoluteFilePath(), 0, 0);
}

void CMainFrame::OnNewLocation()
{
    if (!m_pLocalMan)
        return;
    if (!m_pLocalMan->IsLocationOpen() || m_Kernel.m_bReadingFile || m_bReadPaused) {
        SaveState();
        if (!m_pLocalMan->NewLocation(QString()))
            return;
    } else {
        if (!m_pLocalMan->EditLocalCfg(0))
            return;
    }
    PageDisplay();
}

void CMainFrame::PageDisplay()
{
    // The group list follows the location; the windows the command made are placed on the page.
    FillGroupCombo();
    ShowPage(int(m_Pages.Current()), 0);
}

int CMainFrame::LocFileOpen(const QString& path, int flag)
{
    if (!m_pLocalMan)
        return 0;
    SaveState();
    if (m_Project.bOpen) {
        const QString folder = CProjectFile::Folder(m_Project);
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
    const int ok = m_pLocalMan->OpenLocation(path, flag);
    if (ok)
        PageDisplay();
    const QString name = path.isEmpty() ? m_pLocalMan->GetLocFile() : path;
    m_Kernel.WriteReportStr(zk::FormatStringOf<ids::IDS_LOCATION_LOADED, ids::IDS_LOCATION_FAILED>(
        ok ? ids::IDS_LOCATION_LOADED : ids::IDS_LOCATION_FAILED, name));
    return ok;
}

// ---- the protocol and the alarms' picture sections ----------------------------------------------------

QString CMainFrame::LocationReport(int crlf)
{
    // The location manager's paragraph of the protocol; empty without a location.
    QString text;
    if (m_pLocalMan && m_pLocalMan->IsLocationOpen())
        m_pLocalMan->GetLocationReport(&text, crlf);
    return text;
}

void CMainFrame::LocalPictureAlarm(int group, int section, int putOut)
{
    if (m_pLocalMan)
        m_pLocalMan->PictureSectionAction(group, section, nullptr, nullptr, putOut ? -1 : 1);
}

// ---- what the kernel's notifications do to the location -----------------------------------------------

bool CMainFrame::IsLocationOpen() const
{
    return m_pLocalMan && m_pLocalMan->IsLocationOpen();
}

void CMainFrame::LocalReportFilterFiles()
{
    if (IsLocationOpen())
        m_pLocalMan->ReportFilterFiles();
}

void CMainFrame::LocalProcessNewData(int group, UINT block, int final)
{
    if (!m_pLocalMan)
        return;
    // During acquisition the groups count their intervals from the kernel's start second: a block
    // that comes before the start worker handed the start over re-bases them first.
    const UINT state = m_Kernel.GetSystemState();
    if ((state == SYS_RUNNING || state == SYS_PAUSED) && !m_Kernel.m_bFileLoaded) {
        const uint32_t start = uint32_t(m_Kernel.H_GetStartTime());
        if (start != 0 && start != m_nLocStartTime) {
            m_pLocalMan->SetStartTime(start);
            m_nLocStartTime = start;
        }
    }
    m_pLocalMan->ProcessNewData(group, block, final);
}
void CMainFrame::LocalRestartGroups()
{
    m_nLocStartTime = 0; // until a measurement starts, the groups keep the origin they restarted on
    if (m_pLocalMan)
        m_pLocalMan->RestartGroups();
}
void CMainFrame::LocalSetGroupsDataHeader()
{
    if (m_pLocalMan)
        m_pLocalMan->SetGroupsDataHeader(&m_MeasData);
}
void CMainFrame::LocalSaveLocFilterFiles()
{
    if (m_pLocalMan)
        m_pLocalMan->SaveLocFilterFiles(&m_MeasData);
}
void CMainFrame::LocalUpdateWindows(LPARAM command)
{
    if (m_pLocalMan)
        m_pLocalMan->UpdateWindows(int(command));
}
void CMainFrame::LocalCloseAll(uint32_t count)
{
    if (m_pLocalMan)
        m_pLocalMan->UpdateChannelCount(count);
    VelocityChannelCount(count);
}
