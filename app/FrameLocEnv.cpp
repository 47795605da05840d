#include "FrameLocEnv.h"

#include "AppHelpers.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "location/LocStrings.h"
#include "location/setup/LinearLocSetupDlg.h"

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
