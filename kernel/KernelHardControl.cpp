// The kernel's members of the measurement cycle and of the channel, oscillograph and calibrator
// switches: they hand the work to the hardware manager and, around it, to the data side.
#include "DataMan.h"
#include "Kernel.h"
#include "hardware/ZelkorHard.h"
#include "kernel/KernelIds.h"

using namespace kernelids;

// ---- Measurement cycle ------------------------------------------------------------------------------

int CKernel::NewMeas(int a, int b)
{
    m_bFileLoaded = 0;
    m_bFileConfig = 0;
    m_bRecordSdo = 0;
    m_bLiveConversion = 1;
    if (!m_pHard)
        return 0;
    m_pHard->NewMeas();
    m_pHard->Relogin(a, b, 1);
    m_pHard->WriteStateReport(IDS_PREPARE_MEASUREMENT);
    return 1;
}

void CKernel::Relogin()
{
    m_bReady = 0;
    if (!m_pHard)
        return;
    m_pHard->WriteStateReport(IDS_SYSTEM_RESTART);
    m_pHard->Relogin(0, 0, 0);
}

void CKernel::H_StartSystem()
{
    if (!m_pHard)
        return;
    m_pHard->StartSystem();
    if (m_pDataMan && m_pHard->IsRunning())
        m_pDataMan->StartAcquisition();
}

void CKernel::H_PauseSystem()
{
    if (!m_pHard)
        return;
    // The data side learns of the pause before the devices are told: the pause reaches them one
    // by one, and the reports of those still acquiring close blocks meanwhile.
    const bool pausing = m_pHard->IsRunning() && !m_pHard->m_bPaused;
    if (m_pDataMan && pausing)
        m_pDataMan->PauseComing();
    m_pHard->PauseSystem();
    if (m_pDataMan && m_pHard->m_bPaused)
        m_pDataMan->PauseAcquisition();
    else if (m_pDataMan && pausing)
        m_pDataMan->PauseAbandoned();
}

void CKernel::H_ContinueSystem()
{
    if (!m_pHard)
        return;
    const bool paused = m_pHard->m_bPaused != 0;
    // The data side learns of the continue before the devices acquire again: their first hits
    // come while the continue still waits for the devices' confirmations.
    if (m_pDataMan && paused)
        m_pDataMan->ContinueComing();
    m_pHard->ContinueSystem();
    if (m_pDataMan && paused && !m_pHard->m_bPaused)
        m_pDataMan->StartAcquisition();
}

void CKernel::H_StopSystem()
{
    if (m_pDataMan)
        m_pDataMan->StopAcquisition();
    if (m_pHard)
        m_pHard->StopSystem();
}

void CKernel::H_PutTuningMode(int on)
{
    if (m_pHard)
        m_pHard->PutTuningMode(on);
}

void CKernel::H_SetUpAllGain()
{
    if (m_pHard)
        m_pHard->SetUpAllGain();
}

void CKernel::H_UpdateSystemThres()
{
    if (m_pHard)
        m_pHard->UpdateSystemThres();
}

void CKernel::H_SendRandomParams()
{
    if (m_pHard)
        m_pHard->SendRandomParams();
}

// ---- Oscillographs of the system --------------------------------------------------------------------

void CKernel::H_StartSdo()
{
    if (m_pDataMan)
        m_pDataMan->ClearSdoStopped();
    if (m_pHard)
        m_pHard->StartSdo();
}

void CKernel::H_StopSdo()
{
    if (m_pHard)
        m_pHard->StopSdo();
}

// ---- Channel switches ------------------------------------------------------------------------------------

void CKernel::H_ActivateChannel(uint64_t channel)
{
    if (m_pHard && channel <= 0xFFFFFFFFu)
        m_pHard->ActivateChannel(uint32_t(channel));
}

void CKernel::H_ShowChannel(uint64_t channel)
{
    if (m_pHard && channel <= 0xFFFFFFFFu)
        m_pHard->ShowChannel(uint32_t(channel));
}

void CKernel::H_SetChannelColor(UINT channel, DWORD colour)
{
    if (m_pHard)
        m_pHard->SetChannelColor(channel, colour);
}

void CKernel::H_SetChannelGain(UINT channel, UINT gain)
{
    if (m_pHard)
        m_pHard->SetChannelGain(int32_t(gain), channel);
}

void CKernel::H_SetChannelThresh(float dB, UINT channel, int /*a*/)
{
    if (!m_pHard || channel >= m_pHard->GetMaxChannel())
        return;
    m_pHard->SetChannelThresh(channel, m_pHard->Calc_Amp_ADC(dB, channel));
}

void CKernel::H_UpdateOSCThres(UINT channel, UINT second, UINT adc)
{
    if (m_pHard)
        m_pHard->UpdateOSCThres(channel, second, adc);
}

void CKernel::H_TurnAllOSC(int on)
{
    if (m_pHard)
        m_pHard->TurnAllOSC(on);
}

void CKernel::H_ActivateOSCChannel(uint64_t channel, int on)
{
    if (!m_pHard || channel > 0xFFFFFFFFu)
        return;
    const uint32_t window = m_pHard->ActivateOSCChannel(uint32_t(channel), uint32_t(on));
    if (m_pDataMan && m_bStartAllowed)
        m_pDataMan->RestartOSC(LPARAM(window));
}

// ---- Calibrators
// -------------------------------------------------------------------------------------------

void CKernel::H_SwitchCalibr(int channel)
{
    if (!m_pHard || channel < 0)
        return;
    m_pHard->SwitchCalibr(uint32_t(channel));
    if (m_pNotifyWnd)
        N_UpdateViewBar();
}

void CKernel::H_SwitchLight(int channel)
{
    if (!m_pHard || channel < 0)
        return;
    m_pHard->SwitchLight(uint32_t(channel));
    if (m_pNotifyWnd)
        N_UpdateViewBar();
}

void CKernel::H_StopCalibr(UINT channel)
{
    if (m_pHard)
        m_pHard->StopCalibr(channel);
}

int CKernel::H_SetCalibParams(UINT channel, UINT amplitude)
{
    return m_pHard ? m_pHard->SetCalibParams(channel, amplitude) : 0;
}
