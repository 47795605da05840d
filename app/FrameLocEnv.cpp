#include "FrameLocEnv.h"

#include "AppHelpers.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "location/LocStrings.h"
#include "location/LocGroupWindows.h"
#include "location/LocalMan.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocDistListDlg.h"

uint32_t CFrameLocEnv::StartTime()
{
    return m_Frame.MeasStartTime();
}

const TAGGbtCritData* CFrameLocEnv::GbtCrit()
{
    return m_Frame.GetGbtCrit();
}

uint32_t CFrameLocEnv::ProgramVersion()
{
    return GetProgramVersion();
}

bool CFrameLocEnv::PromptFileName(QString* path, bool open)
{
    const QString type = QStringLiteral("LFG");
    const QString folder = CZELKOR16RApp::GetFolder(type, open ? 0 : 1, *path);
    if (!CZELKOR16RApp::PromptFileName(path, open ? TRUE : FALSE, zk::LoadString(zk::locstr::LFG_FILTER),
                                       zk::LoadString(zk::locstr::LFG_EXT), *path, folder))
        return false;
    CZELKOR16RApp::StoreFolder(*path, type, open ? 1 : 0);
    return true;
}

void CFrameLocEnv::ReportUnavailable(const QString& what)
{
    CMainFrame::ReportUnavailable(what);
}

void CFrameLocEnv::SetMenuItemText(uint32_t command, uint32_t stringId)
{
    m_Frame.SetMenuItemText(command, stringId);
}

void CFrameLocEnv::SaveState()
{
    m_Frame.SaveState();
}

int CFrameLocEnv::RunSetupDialog(CLocSetupData& setup)
{
    CLinearLocSetupDlg dlg(setup, m_Frame.window());
    return dlg.DoModal() == IDOK ? 1 : 0;
}

CLocGroupViews* CFrameLocEnv::CreateGroupViews(CLGroup& group)
{
    SLocWndHost host;
    host.pArea = m_Frame.m_pMdiArea;
    host.fnAdd = [this](CMyWnd* w) { m_Frame.m_arrWindows.push_back(w); };
    host.fnRemove = [this](CMyWnd* w) { m_Frame.RemoveWindow(w); };
    auto* views = new CLocGroupWindows(group, std::move(host));
    views->CreateWindows();
    return views;
}

void CFrameLocEnv::DestroyGroupViews(CLocGroupViews* views)
{
    delete views;
}

void CFrameLocEnv::LightZone(int group, int zone)
{
    if (CLocalMan* man = m_Frame.GetLocalMan())
        man->LightPictureSection(group, zone);
}

int CFrameLocEnv::ChooseZone(const std::vector<TAGLocCritData>& zones, const QStringList& names,
                             const std::vector<uint32_t>& ids, int* section, int* picture)
{
    CLocDistListDlg dlg(m_Frame.window());
    dlg.m_pZoneData = &zones;
    dlg.m_pGroupNames = &names;
    dlg.m_pGroupIds = &ids;
    dlg.m_bSelectMode = 1;
    dlg.m_nSelZone = *section;
    if (dlg.DoModal() != IDOK || dlg.m_nSelZone < 0)
        return 0;
    *section = dlg.m_nSelZone;
    *picture = dlg.m_nSelGroup;
    return 1;
}
