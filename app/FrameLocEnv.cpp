/*
 * Carries the location engine's requests to the main frame, to the application class's static
 * helpers, or to modal dialogs opened over the frame. ChooseZone and RunLocFilterDialog fill a
 * dialog from the caller's data, run it and copy back only after OK, so a cancel returns 0 with
 * that data as it was. A group's windows are built in CreateGroupViews, reach the frame's window
 * list through two callbacks, and are released through DestroyGroupViews. The frame is held by
 * reference and must outlive this object.
 */
#include "FrameLocEnv.h"

#include "AppHelpers.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "location/LocStrings.h"
#include "LocGroup3DWindows.h"
#include "location/LocGroupWindows.h"
#include "location/LocalMan.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocDistListDlg.h"
#include "location/setup/LocFilterDlg.h"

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

// The folder is looked up before the prompt and stored only once the prompt was accepted, so a
// cancelled prompt leaves the remembered folder alone.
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
    // Both callbacks capture this object and reach the frame through it, so it has to live as long
    // as the views may still call them.
    host.fnAdd = [this](CMyWnd* w) { m_Frame.m_arrWindows.push_back(w); };
    host.fnRemove = [this](CMyWnd* w) { m_Frame.RemoveWindow(w); };
    auto* views = new CLocGroup3DWindows(group, std::move(host));
    views->CreateWindows();
    views->Create3DWindow();
    return views;
}

// Takes back what CreateGroupViews returned. The delete goes through the base class, so
// CLocGroupViews needs a virtual destructor; a null pointer does nothing.
void CFrameLocEnv::DestroyGroupViews(CLocGroupViews* views)
{
    delete views;
}

void CFrameLocEnv::LightZone(int group, int zone)
{
    // Without a location manager the request is dropped.
    if (CLocalMan* man = m_Frame.GetLocalMan())
        man->LightPictureSection(group, zone);
}

// The three lists are lent to the dialog by address and must stay alive until DoModal returns.
// section is read as the preselected zone; section and picture are written only when 1 is
// returned.
int CFrameLocEnv::ChooseZone(const std::vector<TAGLocCritData>& zones, const QStringList& names,
                             const std::vector<uint32_t>& ids, int* section, int* picture)
{
    CLocDistListDlg dlg(m_Frame.window());
    dlg.m_pZoneData = &zones;
    dlg.m_pGroupNames = &names;
    dlg.m_pGroupIds = &ids;
    dlg.m_bSelectMode = 1;
    dlg.m_nSelZone = *section;
    // OK with a negative zone index counts as a cancel, so a caller does not get -1 as its zone.
    if (dlg.DoModal() != IDOK || dlg.m_nSelZone < 0)
        return 0;
    *section = dlg.m_nSelZone;
    *picture = dlg.m_nSelGroup;
    return 1;
}

int CFrameLocEnv::RunLocFilterDialog(CGroup& r, int axes)
{
    CLocFilterDlg dlg(m_Frame.window());
    dlg.m_strGroupName = r.m_strName;
    dlg.m_nAxes = axes;
    dlg.m_strFilteredFile = r.m_strFilteredFile;
    dlg.m_bSaveFiltered = r.m_bSaveFiltered;
    dlg.m_bKeepUnlocated = r.m_bKeepUnlocated;
    dlg.m_bAmpCriterion = r.m_bAmpCriterion;
    dlg.m_bAmpDifference = r.m_bAmpDifference;
    dlg.m_bTimeDifference = r.m_bTimeDifference;
    dlg.m_bDeadTime = r.m_bDeadTime;
    dlg.m_bParamGate = r.m_bParamGate;
    dlg.m_nGateMode = r.m_nGateMode;
    // With axes 0 the dialog gets -1 in place of the stored action and the copy back skips the
    // field, so a stored 2 is still 2 after OK.
    dlg.m_nCoordAction = axes == 0 ? -1 : r.m_nCoordAction;
    dlg.m_nAmpCriterionTol = r.m_nAmpCriterionTol;
    dlg.m_nAmpDifference = uint32_t(r.m_nAmpDifference);
    dlg.m_nTimeDifference = uint32_t(r.m_nTimeDifference);
    dlg.m_nDeadTime = uint32_t(r.m_nDeadTime);
    dlg.m_nGateFrom = r.m_nGateFrom;
    dlg.m_nGateTo = r.m_nGateTo;
    dlg.m_nGateInput = r.m_nGateInput;
    dlg.m_nGateChannel = r.m_nGateChannel;
    // The gate channel is any channel of the system, not one of the group's sensors.
    dlg.m_nChannels = Kernel().H_GetMaxChannel();
    // Fixed order: the X, Y and Z switches at 0 to 2, then low and high for X at 3 and 4, Y at 5
    // and 6, Z at 7 and 8. The list that rebuilds the array after OK must keep it.
    const auto& f = r.m_aCoordFilter;
    dlg.m_bFilterX = f[0];
    dlg.m_bFilterY = f[1];
    dlg.m_bFilterZ = f[2];
    dlg.m_nXLow = f[3];
    dlg.m_nXHigh = f[4];
    dlg.m_nYLow = f[5];
    dlg.m_nYHigh = f[6];
    dlg.m_nZLow = f[7];
    dlg.m_nZHigh = f[8];
    if (dlg.DoModal() != IDOK)
        return 0;
    r.m_strFilteredFile = dlg.m_strFilteredFile;
    // Made 0 or 1 before the narrowing: a plain cast to one byte would turn 256 into 0.
    r.m_bSaveFiltered = uint8_t(dlg.m_bSaveFiltered ? 1 : 0);
    r.m_bKeepUnlocated = uint8_t(dlg.m_bKeepUnlocated ? 1 : 0);
    r.m_bAmpCriterion = dlg.m_bAmpCriterion;
    r.m_bAmpDifference = dlg.m_bAmpDifference;
    r.m_bTimeDifference = dlg.m_bTimeDifference;
    r.m_bDeadTime = dlg.m_bDeadTime;
    r.m_bParamGate = uint16_t(dlg.m_bParamGate);
    r.m_nGateMode = int16_t(dlg.m_nGateMode);
    if (axes != 0)
        r.m_nCoordAction = dlg.m_nCoordAction;
    r.m_nAmpCriterionTol = dlg.m_nAmpCriterionTol;
    r.m_nAmpDifference = int32_t(dlg.m_nAmpDifference);
    r.m_nTimeDifference = int32_t(dlg.m_nTimeDifference);
    r.m_nDeadTime = int32_t(dlg.m_nDeadTime);
    r.m_nGateFrom = dlg.m_nGateFrom;
    r.m_nGateTo = dlg.m_nGateTo;
    r.m_nGateInput = uint16_t(dlg.m_nGateInput);
    r.m_nGateChannel = uint16_t(dlg.m_nGateChannel);
    r.m_aCoordFilter = {dlg.m_bFilterX, dlg.m_bFilterY, dlg.m_bFilterZ, dlg.m_nXLow, dlg.m_nXHigh,
                        dlg.m_nYLow,    dlg.m_nYHigh,   dlg.m_nZLow,    dlg.m_nZHigh};
    return 1;
}
