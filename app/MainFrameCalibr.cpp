// The frame's side of the calibration's modules (calibration/module): the frame makes them with its
// services and plugs them in, and hands them what the kernel's notifications, the measurement
// control, the command line and the projects ask of the channel calibration and of the velocity
// measurement. Their commands, the calibration bar's state and their frame code are the modules'.
#include "FrameServices.h"
#include "MainFrame.h"

#include "calibration/module/CalibrModule.h"
#include "calibration/module/VelocityModule.h"

// ---- the channel calibration (the calibration module) --------------------------------------------------

void CMainFrame::PlugCalibration()
{
    AddModule(*m_pCalibr);
    m_Notify.SetCalibration(m_pCalibr.get());
}

ICalibrEnv& CMainFrame::CalibrEnv()
{
    return m_pCalibr->Env();
}

CCalibrKernelRun& CMainFrame::CalibrRun()
{
    return m_pCalibr->Run();
}

int CMainFrame::OpenCalibration(const QString& path, bool interactive)
{
    return m_pCalibr->Open(path, interactive);
}

void CMainFrame::CloseCalibration()
{
    m_pCalibr->Close();
}

int CMainFrame::ClbFileOpen(const QString& path, int)
{
    return m_pCalibr->OpenFile(path);
}

CCalibrControl* CMainFrame::GetCalibrControl() const
{
    return m_pCalibr->Control();
}

void CMainFrame::SetCalibrModes(int run, int stage, int test, int option)
{
    m_pCalibr->SetModes(run, stage, test, option);
}

void CMainFrame::GetCalibrModes(int* run, int* stage, int* test, int* option) const
{
    m_pCalibr->GetModes(run, stage, test, option);
}

void CMainFrame::SetCalibrOptions(int noise, int test, int third)
{
    m_pCalibr->SetOptions(noise, test, third);
}

int CMainFrame::IsCalibrRunning()
{
    return m_pCalibr->IsRunning();
}

void CMainFrame::OnCalibrTest()
{
    m_pCalibr->OnTest();
}

void CMainFrame::OnCalibrMain()
{
    m_pCalibr->OnMain();
}

void CMainFrame::OnCalibrOption()
{
    m_pCalibr->OnOption();
}

void CMainFrame::OnCalibrStartCmd()
{
    m_pCalibr->OnStartCmd();
}

// ---- what the measurement control asks -----------------------------------------------------------------

void CMainFrame::OnCalibrStart()
{
    m_pCalibr->StartStage();
}

bool CMainFrame::CalibrWaitsForStart()
{
    return m_pCalibr->WaitsForMeasStart();
}

void CMainFrame::CalibrMeasStarted()
{
    m_pCalibr->MeasStarted();
}

void CMainFrame::CalibrMeasStopped()
{
    m_pCalibr->MeasStopped();
}

// ---- what the notifications ask of the calibration (the dispatcher asks the module once plugged in) -----

bool CMainFrame::IsCalibrationOpen() const
{
    return m_pCalibr->IsOpen();
}

void CMainFrame::LocalProcessCalibrData(int group, int flag)
{
    m_pCalibr->ProcessData(group, flag);
}

void CMainFrame::LocalSetCalibrDataHeader()
{
    m_pCalibr->SetDataHeader();
}

void CMainFrame::LocalSaveCalibrFilterFile()
{
    m_pCalibr->SaveFilterFile();
}

void CMainFrame::StartCalibrStep()
{
    m_pCalibr->StartStep();
}

// ---- velocity measurement (the velocity module, calibration/module) ------------------------------------

void CMainFrame::CreateVelocity()
{
    m_pVelPort = std::make_unique<CFrameVelocityPort>(*this);
    m_pVelocity = std::make_unique<CVelocityModule>(m_Kernel, *m_pServices, *m_pVelPort);
    AddModule(*m_pVelocity);
    m_Notify.SetVelocity(m_pVelocity.get());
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

bool CMainFrame::VelocityChannelCount(uint32_t count)
{
    return !m_pVelocity || m_pVelocity->ChannelCount(count);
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
