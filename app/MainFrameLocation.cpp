// The frame's side of the location module (location/module): the frame makes it with its
// services, and hands it what the kernel's notifications, the desktop, the alarms and the protocol
// ask of the location. The location's commands, its frame code and its environment are the
// module's. The velocity measurement's channel count goes with the location's.
#include "FrameServices.h"
#include "LocSetupHooks.h"
#include "MainFrame.h"

#include "kernel/Kernel.h"
#include "location/module/LocationModule.h"
#include "views/2DView.h"
#include "views/GraphWnd.h"

void CMainFrame::CreateLocation()
{
    InstallLocSetupHooks();
    m_pLocPort = std::make_unique<CFrameLocationPort>(*this);
    m_pLocation = std::make_unique<CLocationModule>(m_Kernel, *m_pServices, *m_pLocPort);
    AddModule(*m_pLocation);
    m_Notify.SetLocation(m_pLocation.get());
}

void CMainFrame::DestroyLocation()
{
    if (!m_pLocation)
        return;
    RemoveModule(*m_pLocation);
    m_Notify.SetLocation(nullptr);
    m_pLocation.reset(); // asks to save a changed location
}

CLocalMan* CMainFrame::GetLocalMan() const
{
    return m_pLocation ? &m_pLocation->Manager() : nullptr;
}

void CMainFrame::PageDisplay()
{
    // The group list follows the location; the windows the command made are placed on the page.
    FillGroupCombo();
    ShowPage(int(m_Pages.Current()), 0);
}

void CMainFrame::ShowOpenFilesTitle()
{
    QString title = QStringLiteral(" %1 ").arg(GetSystemTitle());
    if (m_Kernel.m_bFileLoaded)
        title += m_strDataFile;
    if (m_Kernel.m_bFileConfig)
        title += QLatin1Char(' ') + m_strSdoFilePath;
    SetTitle(title);
}

void CMainFrame::StoreLocZoom()
{
    m_nZoomLoc = 0;
    auto* view = qobject_cast<C2DView*>(ActiveDataWindow());
    if (!view || !view->m_bLocation || !view->m_pGraph || !view->m_pGraph->m_bBand || !m_pLocation)
        return;
    const int group = m_pLocation->FindGroupWindow(view);
    if (group < 0)
        return;
    m_nZoomLoc = uint32_t(group + 1);
    m_rcZoomLoc = view->GetZoomRect();
}

int CMainFrame::RecordedSelection(SLocRect* rect)
{
    // Taken once: a later save of the location, or an edit the operator cancelled, must not lay
    // an old band over the group's filter bounds.
    const int group = int(m_nZoomLoc);
    m_nZoomLoc = 0;
    if (group && rect)
        *rect = {m_rcZoomLoc.nXFrom, m_rcZoomLoc.nYTop, m_rcZoomLoc.nXTo, m_rcZoomLoc.nYBottom};
    return group;
}

int CMainFrame::LocFileOpen(const QString& path, int flag)
{
    return m_pLocation ? m_pLocation->OpenFile(path, flag) : 0;
}

QString CMainFrame::LocationReport(int crlf)
{
    return m_pLocation ? m_pLocation->Report(crlf) : QString();
}

void CMainFrame::LocalPictureAlarm(int group, int section, int putOut)
{
    if (m_pLocation)
        m_pLocation->PictureAlarm(group, section, putOut);
}

// ---- what the notifications ask of the location (the dispatcher asks the module once plugged in) ------

bool CMainFrame::IsLocationOpen() const
{
    return m_pLocation && m_pLocation->IsOpen();
}

void CMainFrame::LocalReportFilterFiles()
{
    if (m_pLocation)
        m_pLocation->ReportFilterFiles();
}

void CMainFrame::LocalProcessNewData(int group, UINT block, int final)
{
    if (m_pLocation)
        m_pLocation->ProcessNewData(group, block, final);
}

void CMainFrame::LocalRestartGroups()
{
    if (m_pLocation)
        m_pLocation->RestartGroups();
}

void CMainFrame::LocalSetGroupsDataHeader()
{
    if (m_pLocation)
        m_pLocation->SetGroupsDataHeader();
}

void CMainFrame::LocalSaveLocFilterFiles()
{
    if (m_pLocation)
        m_pLocation->SaveFilterFiles();
}

void CMainFrame::LocalUpdateWindows(LPARAM command)
{
    if (m_pLocation)
        m_pLocation->UpdateWindows(int(command));
}

void CMainFrame::LocalCloseAll(uint32_t count)
{
    // The location, the velocity measurement, the channel calibration, in this order; «Нет» to the
    // location's or the velocity measurement's question ends the change there.
    const auto velocity = [this, count] { return VelocityChannelCount(count); };
    if (m_pLocation)
        m_pLocation->UpdateChannelCount(count, velocity);
    else
        velocity();
}
