#include "FrameLocEnv.h"

#include "AppHelpers.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "location/LocGroupWindows.h"
#include "location/LocStrings.h"
#include "location/LocalMan.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocDistListDlg.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/SchemeBundles.h"
#include "views3d/LocGroup3DWindows.h"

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

QString CFrameLocEnv::GetFolder(const QString& type, int forSave, const QString& path)
{
    return CZELKOR16RApp::GetFolder(type, forSave, path);
}

void CFrameLocEnv::StoreFolder(const QString& path, const QString& type, int mode)
{
    CZELKOR16RApp::StoreFolder(path, type, mode);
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

int CFrameLocEnv::ReloadDataFile(int reopen)
{
    return m_Frame.ReloadDataFile(reopen);
}

int CFrameLocEnv::RunSetupDialog(CLocSetupData& setup)
{
    CLinearLocSetupDlg dlg(setup, m_Frame.window());
    return dlg.DoModal() == IDOK ? 1 : 0;
}

void CFrameLocEnv::FillGroupCombo()
{
    m_Frame.FillGroupCombo();
}

CLocGroupViews* CFrameLocEnv::CreateGroupViews(CLGroup& group)
{
    SLocWndHost host;
    host.pArea = m_Frame.m_pMdiArea;
    host.fnAdd = [this](CMyWnd* w) { m_Frame.m_arrWindows.push_back(w); };
    host.fnRemove = [this](CMyWnd* w) { m_Frame.RemoveWindow(w); };
    auto* views = new CLocGroup3DWindows(group, std::move(host));
    views->CreateWindows();
    views->Create3DWindow();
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

int CFrameLocEnv::RunLocFilterDialog(CGroup& r, int axes)
{
    // The gate channel is any channel of the system, not one of the group's sensors.
    CLocFilterDlg dlg(m_Frame.window());
    CSchemeBundles::FillFilter(dlg, r, axes, Kernel().H_GetMaxChannel());
    if (dlg.DoModal() != IDOK)
        return 0;
    CSchemeBundles::TakeFilter(dlg, r);
    return 1;
}
