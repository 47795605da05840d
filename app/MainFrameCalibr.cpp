// The frame's channel calibration and velocity measurement: the Location menu's calibration
// commands and a .clb file given on the command line go through the calibration settings dialog;
// the accepted settings build the calibration (its windows, engine and worker, CCalibrControl),
// which the location manager then owns: the calibration bar's starts, the kernel's notifications
// and the one-second tick reach it through the manager.
// The velocity commands go through the velocity dialog and build the measurement with its
// histogram windows, fed by the block notifications.
#include "MainFrame.h"


#include "calibration/CalibrControl.h"
#include "calibration/CalibrGroup.h"
#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrKernelRun.h"
#include "calibration/CalibrSettings.h"
#include "calibration/CalibrWnd.h"
#include "calibration/CalibratDlg.h"
#include "calibration/ClbStrings.h"
#include "calibration/VelocityMeas.h"
#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "location/LocalMan.h"
#include "location/module/LocationModule.h"
#include "calibration/module/VelocityModule.h"
#include "FrameServices.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QStyle>

#include <algorithm>

namespace
{

// The calibration windows' layout (the open calibration's, else the one kept) to a settings
// dialog: a file saved from it carries the layout.
void HandCalibrLayout(CLocalMan* man, CCalibratDlg& dlg)
{
    if (!man)
        return;
    if (ICalibrSession* open = man->GetCalibration())
        man->SaveCalibrWindow(open->WindowA(), open->WindowB());
    const std::vector<uint8_t>& a = man->CalibrWndState(0);
    const std::vector<uint8_t>& b = man->CalibrWndState(1);
    if (a.empty())
        return;
    const uint32_t lengths[3] = {uint32_t(a.size()), uint32_t(b.size()), 0};
    dlg.SetCfgBlocks(a.data(), b.empty() ? nullptr : b.data(), nullptr, lengths);
}

} // namespace

void CMainFrame::RegisterCalibrCommands()
{
    // A calibration made or opened: its windows placed on the page and the calibration bar shown;
    // closed: the bar hidden.
    OnCommand(cmd::ID_NEW_CALIBRATION, [this] {
        if (NewCalibration())
            ShowCalibration();
    });
    OnCommand(cmd::ID_OPEN_CALIBRATION, [this] {
        if (OpenCalibration(QString(), true))
            ShowCalibration();
    });
    OnCommand(cmd::ID_EDIT_CALIBRATION, [this] {
        if (EditCalibrCfg())
            PageDisplay();
    });
    OnCommand(cmd::ID_CLOSE_CALIBRATION, [this] {
        CloseCalibration();
        m_wndCalibrBar->hide();
    });
}

ICalibrEnv& CMainFrame::CalibrEnv()
{
    if (!m_pCalibrEnv)
        m_pCalibrEnv = std::make_unique<CCalibrKernelEnv>(m_Kernel);
    return *m_pCalibrEnv;
}

CCalibrKernelRun& CMainFrame::CalibrRun()
{
    if (!m_pCalibrRun) {
        m_pCalibrRun = std::make_unique<CCalibrKernelRun>(m_Kernel);
        CCalibrKernelRun& r = *m_pCalibrRun;
        r.m_InsertMarker = [this](const QString& text) {
            // Markers go in only while acquisition runs.
            if (m_Kernel.GetSystemState() != SYS_RUNNING)
                return;
            QString t = text;
            RunOnUiThread([this, t]() mutable { m_Kernel.H_InsertMarkerText(&t, 0); });
        };
        r.m_StopLoc = [this] { RunOnUiThread([this] { LocalProcessCalibrData(0, 0); }); };
        // The bar's values, the profile switch and the channel marks come from the calibration's
        // worker and wait for the user-interface thread. The bar's start command is queued: it
        // passes the bar's state to the calibration, which waits for the worker to be idle.
        r.m_SetModes = [this](int32_t a, int32_t b, int32_t c, int32_t d) {
            RunOnUiThread([this, a, b, c, d] { SetCalibrModes(a, b, c, d); });
        };
        r.m_FrameStart = [this] {
            QMetaObject::invokeMethod(
                this, [this] { OnCalibrStartCmd(); }, Qt::QueuedConnection);
        };
        r.m_ProfileBack = [this] { RunOnUiThread([this] { SwitchCalibrProfile(0); }); };
        r.m_ChannelMark = [this](uint32_t channel) {
            RunOnUiThread([this, channel] { DrawChannelColors(int(channel)); });
        };
    }
    return *m_pCalibrRun;
}

// ---- calibration settings ----------------------------------------------------------------------------

int CMainFrame::NewCalibration()
{
    CCalibratDlg dlg(CalibrEnv(), this);
    dlg.m_Set.SetNew(CalibrEnv().MaxChannel());
    HandCalibrLayout(GetLocalMan(), dlg);
    if (platform::RunModal(dlg) != IDOK)
        return 0;
    KeepCalibration(dlg);
    return BuildCalibration() ? 1 : 0;
}

int CMainFrame::OpenCalibration(const QString& path, bool interactive)
{
    if (interactive && IsCalibrationOpen() && !path.isEmpty() && path == m_strCalibrFile)
        return EditCalibrCfg();
    CCalibratDlg dlg(CalibrEnv(), this);
    dlg.m_Set.SetNew(CalibrEnv().MaxChannel());
    HandCalibrLayout(GetLocalMan(), dlg);
    if (!dlg.LoadClbFile(path, 1))
        return 0;
    if (interactive && platform::RunModal(dlg) != IDOK)
        return 0;
    KeepCalibration(dlg);
    return BuildCalibration() ? 1 : 0;
}

int CMainFrame::EditCalibrCfg()
{
    if (!IsCalibrationOpen() || !m_pCalibrSet)
        return 0;
    CCalibratDlg dlg(CalibrEnv(), this);
    dlg.m_Set = *m_pCalibrSet;
    dlg.m_strFilePath = m_strCalibrFile;
    // The bar's present state goes with the settings (and into a file saved from the dialog).
    const int modes[4] = {m_nCalibrRun, m_nCalibrStage, m_bCalibrTest, m_bCalibrOption};
    for (int i = 0; i < 4; ++i)
        dlg.m_Set.m_Params.CalibrModes[i] = uint8_t(modes[i]);
    HandCalibrLayout(GetLocalMan(), dlg);
    if (platform::RunModal(dlg) != IDOK)
        return 0;
    KeepCalibration(dlg);
    return BuildCalibration() ? 1 : 0;
}

void CMainFrame::KeepCalibration(const CCalibratDlg& dlg)
{
    m_pCalibrSet = std::make_unique<CCalibrSettings>(dlg.m_Set);
    m_strCalibrFile = dlg.m_strFilePath;
}

CCalibrControl* CMainFrame::CalibrControl() const
{
    return GetLocalMan() ? dynamic_cast<CCalibrControl*>(GetLocalMan()->GetCalibration()) : nullptr;
}

bool CMainFrame::BuildCalibration()
{
    // The old calibration goes (its layout kept by the manager) before the new one is built.
    if (GetLocalMan())
        GetLocalMan()->CloseCalibration();
    if (!m_pCalibrSet || !GetLocalMan()) {
        FillGroupCombo();
        return false;
    }
    CCalibrControl::SWindowList list;
    list.add = [this](CMyWnd* w) { m_arrWindows.push_back(w); };
    list.remove = [this](CMyWnd* w) { RemoveWindow(w); };
    auto ctl = std::make_unique<CCalibrControl>(CalibrEnv(), CalibrRun(), m_pMdiArea, list, &m_pLocation->Env());
    if (!ctl->Open(*m_pCalibrSet)) {
        FillGroupCombo();
        return false;
    }
    CCalibrControl* open = ctl.get();
    GetLocalMan()->AttachCalibration(std::move(ctl), m_strCalibrFile);
    // The windows come back where the last calibration (or the settings file) had them.
    GetLocalMan()->PlaceCalibrWindows(open->WindowA(), open->WindowB(), m_pCalibrSet->CfgBlock(0),
                                    m_pCalibrSet->CfgLength(0), m_pCalibrSet->CfgBlock(1),
                                    m_pCalibrSet->CfgLength(1));
    FillGroupCombo();
    // The bar takes the options and the state the settings carry.
    const TAGCalibrParams& p = m_pCalibrSet->m_Params;
    SetCalibrOptions(p.NT.Enable != 0 ? 1 : 0, p.CT.Enable != 0 ? 1 : 0, p.StatsStored != 0 ? 1 : 0);
    SetCalibrModes(p.CalibrModes[0], p.CalibrModes[1], p.CalibrModes[2], p.CalibrModes[3]);
    ApplyCalibrModes();
    CopyProfileIfNamed();
    return true;
}

void CMainFrame::CopyProfileIfNamed()
{
    if (!m_pCalibrSet || m_pCalibrSet->m_strProfile.isEmpty())
        return;
    m_Kernel.H_CopyProfile(m_pCalibrSet->m_strProfile, m_pCalibrSet->m_Params.AutoCreateProfile, 0);
    FillProfileCombo();
}

void CMainFrame::SwitchCalibrProfile(int toCalibration)
{
    if (!m_pCalibrSet)
        return;
    const QString test = m_pCalibrSet->m_strProfile;
    const QString got = m_Kernel.H_CopyProfile(toCalibration ? test : m_strCalibrWorkProfile, 0, 1);
    // The profile left for the calibration's is the one to come back to; once back, the next
    // calibration remembers the profile current then.
    if (toCalibration && m_strCalibrWorkProfile.isEmpty() && got != test)
        m_strCalibrWorkProfile = got;
    else if (!toCalibration)
        m_strCalibrWorkProfile.clear();
    FillProfileCombo();
    if (m_wndProfileCombo)
        m_wndProfileCombo->setEnabled(
            !(m_Kernel.GetSystemState() != SYS_STOPPED && toCalibration && !test.isEmpty()));
}

void CMainFrame::CloseCalibration()
{
    // The layout stays with the location manager for the next calibration; nothing is asked.
    if (GetLocalMan()) {
        GetLocalMan()->CloseCalibration();
        FillGroupCombo();
    }
}

void CMainFrame::ShowCalibration()
{
    PageDisplay();
    m_wndCalibrBar->show();
}

int CMainFrame::ClbFileOpen(const QString& path, int)
{
    if (m_Project.bOpen) {
        const QString folder = CProjectFile::Folder(m_Project);
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
    const int ok = OpenCalibration(path, false);
    if (ok)
        ShowCalibration();
    m_Kernel.WriteReportStr(
        zk::FormatStringOf<ids::IDS_CALIBR_LOADED, ids::IDS_CALIBR_FAILED>(
            ok ? ids::IDS_CALIBR_LOADED : ids::IDS_CALIBR_FAILED, path));
    return ok;
}

// ---- the calibration run --------------------------------------------------------------------------------

bool CMainFrame::IsCalibrationOpen() const
{
    return GetLocalMan() && GetLocalMan()->IsCalibrationOpen() && GetLocalMan()->GetCalibration();
}

void CMainFrame::StartCalibration()
{
    if (GetLocalMan())
        GetLocalMan()->StartCalibration();
}

void CMainFrame::StartNoiseControl()
{
    if (GetLocalMan())
        GetLocalMan()->StartNoiseControl();
}

void CMainFrame::StartCalibrTest()
{
    if (GetLocalMan())
        GetLocalMan()->StartCalibrTest();
}

void CMainFrame::StartCalibrStep()
{
    if (GetLocalMan())
        GetLocalMan()->StartCalibrStep();
}

void CMainFrame::OnCalibrCommand(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag)
{
    if (GetLocalMan())
        GetLocalMan()->OnCalibrCommand(subState, modeWord, view, flag);
}

void CMainFrame::PassCalibrModes()
{
    OnCalibrCommand(m_nCalibrRun, uint32_t(m_nCalibrStage), m_bCalibrTest, m_bCalibrOption != 0 ? 1 : 0);
}

void CMainFrame::OnCalibrStart()
{
    if (m_nCalibrStage != 0)
        StartCalibration();
    else if (m_bCalibrTest == 1)
        StartCalibrTest();
    else
        StartNoiseControl();
}

uint32_t CMainFrame::CalibrStatus() const
{
    return m_pCalibrRun ? m_pCalibrRun->CalibrStatus() : 0xFFFFFFFFu;
}

void CMainFrame::SetCalibrStatus(uint32_t word)
{
    CalibrRun().SetCalibrStatus(word);
}

void CMainFrame::LocalProcessCalibrData(int group, int flag)
{
    if (GetLocalMan())
        GetLocalMan()->ProcessCalibrData(group, flag);
}

void CMainFrame::LocalSetCalibrDataHeader()
{
    if (!GetLocalMan())
        return;
    GetLocalMan()->SetCalibrDataHeader(&m_MeasData);
}

void CMainFrame::LocalSaveCalibrFilterFile()
{
    if (!GetLocalMan())
        return;
    GetLocalMan()->SaveCalibrFilterFile(&m_MeasData);
}

// ---- velocity measurement (the velocity module, calibration/module) ------------------------------------

void CMainFrame::CreateVelocity()
{
    m_pVelPort = std::make_unique<CFrameVelocityPort>(*this);
    m_pVelocity = std::make_unique<CVelocityModule>(m_Kernel, *m_pServices, *m_pVelPort);
    AddModule(*m_pVelocity);
}

void CMainFrame::DeleteVelocity()
{
    if (m_pVelocity)
        m_pVelocity->Delete();
}

CVelocityMeas* CMainFrame::GetVelocityMeas() const
{
    return m_pVelocity ? m_pVelocity->Measurement() : nullptr;
}

bool CMainFrame::IsVelocityOpen() const
{
    return m_pVelocity && m_pVelocity->IsOpen();
}

int CMainFrame::NewVelocity(const QString& path)
{
    return m_pVelocity ? m_pVelocity->New(path) : 0;
}

int CMainFrame::OpenVelocity(const QString& path, bool interactive)
{
    return m_pVelocity ? m_pVelocity->Open(path, interactive) : 0;
}

int CMainFrame::EditVelocityCfg(int saveOnly)
{
    return m_pVelocity ? m_pVelocity->Edit(saveOnly) : 0;
}

void CMainFrame::VelocityChannelCount(uint32_t count)
{
    if (m_pVelocity)
        m_pVelocity->ChannelCount(count);
}

void CMainFrame::CloseVelocity()
{
    if (m_pVelocity)
        m_pVelocity->Close();
}

void CMainFrame::LocalProcessVelocityData(int flag)
{
    if (m_pVelocity)
        m_pVelocity->ProcessData(flag);
}

void CMainFrame::LocalRestartVelocity()
{
    if (m_pVelocity)
        m_pVelocity->Restart();
}
