/*
 * Answers the location engine's requests by passing them to the frame or to the shell services,
 * mostly unchanged. The set-up, zone choice and filter dialogs are run here, modally, and return 1
 * only when confirmed. Zone lights take the opposite way, back to the manager, which is made with
 * this object and therefore has to be set afterwards through SetManager.
 */
#include "LocationEnv.h"

#include "LocationFrame.h"

#include "kernel/Kernel.h"
#include "location/LocalMan.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocDistListDlg.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/SchemeBundles.h"
#include "shell/FrameModule.h"

uint32_t CLocationEnv::StartTime()
{
    return m_Frame.MeasStartTime();
}

const TAGGbtCritData* CLocationEnv::GbtCrit()
{
    return m_Frame.GbtCrit();
}

uint32_t CLocationEnv::ProgramVersion()
{
    return m_Frame.ProgramVersion();
}

QString CLocationEnv::GetFolder(const QString& type, int forSave, const QString& path)
{
    return m_Frame.GetFolder(type, forSave, path);
}

void CLocationEnv::StoreFolder(const QString& path, const QString& type, int mode)
{
    m_Frame.StoreFolder(path, type, mode);
}

void CLocationEnv::ReportUnavailable(const QString& what)
{
    m_Frame.ReportUnavailable(what);
}

int CLocationEnv::RecordedSelection(SLocRect* rect)
{
    return m_Frame.RecordedSelection(rect);
}

void CLocationEnv::SetMenuItemText(uint32_t command, uint32_t stringId)
{
    m_Services.SetMenuItemText(command, stringId);
}

void CLocationEnv::SaveState()
{
    m_Services.SaveState();
}

int CLocationEnv::ReloadDataFile(int reopen)
{
    return m_Frame.ReloadDataFile(reopen);
}

int CLocationEnv::RunSetupDialog(CLocSetupData& setup)
{
    CLinearLocSetupDlg dlg(setup, m_Services.DialogParent());
    return dlg.DoModal() == IDOK ? 1 : 0;
}

void CLocationEnv::FillGroupCombo()
{
    m_Frame.FillGroupCombo();
}

void CLocationEnv::ClearEventHits()
{
    m_Frame.ClearEventHits();
}

bool CLocationEnv::SyncViewVisible()
{
    return m_Frame.SyncViewVisible();
}

void CLocationEnv::SyncViewAddRecords(const TAG_EV_DATA_OUT* hits, uint32_t count)
{
    m_Frame.SyncViewAddRecords(hits, count);
}

QStringList CLocationEnv::MarkerTexts()
{
    return m_Frame.MarkerTexts();
}

uint32_t CLocationEnv::DataFileFlags()
{
    return m_Frame.DataFileFlags();
}

CLocGroupViews* CLocationEnv::CreateGroupViews(CLGroup& group)
{
    SLocWndHost host;
    host.pArea = m_Services.WindowArea();
    // Both callbacks capture this object, so it must outlive the views that call them; the module
    // destroys the manager before it.
    host.fnAdd = [this](CMyWnd* w) { m_Services.AddWindow(w); };
    host.fnRemove = [this](CMyWnd* w) { m_Services.RemoveWindow(w); };
    return m_Frame.MakeGroupViews(group, std::move(host));
}

void CLocationEnv::DestroyGroupViews(CLocGroupViews* views)
{
    // Ends the ownership that CreateGroupViews handed out; null does nothing.
    delete views;
}

void CLocationEnv::LightZone(int group, int zone)
{
    // Until the manager is set, and once the module's destructor has set it to null, the request
    // is dropped.
    if (m_pMan)
        m_pMan->LightPictureSection(group, zone);
}

int CLocationEnv::ChooseZone(const std::vector<TAGLocCritData>& zones, const QStringList& names,
                             const std::vector<uint32_t>& ids, int* section, int* picture)
{
    CLocDistListDlg dlg(m_Services.DialogParent());
    dlg.m_pZoneData = &zones;
    dlg.m_pGroupNames = &names;
    dlg.m_pGroupIds = &ids;
    dlg.m_bSelectMode = 1;
    // The caller's section is also an input, the zone selected at the start, so it must be set
    // before the call.
    dlg.m_nSelZone = *section;
    // OK with no zone selected (-1) counts as a cancel, and section and picture keep their values.
    if (dlg.DoModal() != IDOK || dlg.m_nSelZone < 0)
        return 0;
    *section = dlg.m_nSelZone;
    *picture = dlg.m_nSelGroup;
    return 1;
}

int CLocationEnv::RunLocFilterDialog(CGroup& r, int axes)
{
    // The gate channel is any channel of the system, not one of the group's sensors.
    CLocFilterDlg dlg(m_Services.DialogParent());
    CSchemeBundles::FillFilter(dlg, r, axes, Kernel().H_GetMaxChannel());
    // A cancel leaves before TakeFilter, so the dialog's values never reach the group.
    if (dlg.DoModal() != IDOK)
        return 0;
    CSchemeBundles::TakeFilter(dlg, r);
    return 1;
}
