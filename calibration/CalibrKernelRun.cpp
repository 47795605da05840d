/*
 * Carries the calibration run's control of gains, thresholds, calibrator and status flags to one
 * CKernel, and brings back its state, noise figures and hits. Most calls are handed on at once
 * with fixed extra arguments filled in. Hits are the exception: they are read directly from the
 * kernel's data manager, without copying, after the channel has been checked.
 */
#include "CalibrKernelRun.h"

#include "common/ModuleStrings.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"

uint32_t CCalibrKernelRun::SystemState()
{
    return m_Kernel.GetSystemState();
}

uint32_t CCalibrKernelRun::SystemType()
{
    return m_Kernel.GetSystemType();
}

uint32_t CCalibrKernelRun::CalibrStatus()
{
    // One atomic read of the whole option word. It also holds bits that are not the stages' own,
    // so test single bits instead of comparing the full value.
    return m_Kernel.m_nFlags.load();
}

void CCalibrKernelRun::ChangeCalibrStatus(uint32_t mask, uint32_t bits)
{
    m_Kernel.ChangeFlags(mask, bits);
}

uint32_t CCalibrKernelRun::ChannelGain(uint32_t channel)
{
    return m_Kernel.H_GetChannelGain(channel);
}

void CCalibrKernelRun::SetChannelGain(uint32_t channel, uint32_t gain)
{
    m_Kernel.H_SetChannelGain(channel, gain);
}

void CCalibrKernelRun::SetUpAllGain()
{
    m_Kernel.H_SetUpAllGain();
}

float CCalibrKernelRun::ChannelDbThresh(uint32_t channel)
{
    return m_Kernel.H_GetChanneldBThresh(int(channel));
}

void CCalibrKernelRun::SetChannelThresh(float dB, uint32_t channel)
{
    m_Kernel.H_SetChannelThresh(dB, channel, 0);
}

void CCalibrKernelRun::UpdateSystemThres()
{
    m_Kernel.H_UpdateSystemThres();
}

void CCalibrKernelRun::SetCalibParams(uint32_t channel, uint32_t amplitude)
{
    m_Kernel.H_SetCalibParams(channel, amplitude);
}

void CCalibrKernelRun::SwitchCalibr(uint32_t channel)
{
    m_Kernel.H_SwitchCalibr(int(channel));
}

void CCalibrKernelRun::StopCalibr(uint32_t channel)
{
    m_Kernel.H_StopCalibr(channel);
}

void CCalibrKernelRun::SetAutoThreshold(int on)
{
    m_Kernel.H_SetAutoThreshold(on);
}

void CCalibrKernelRun::GetAThParams(int32_t p[5])
{
    // The kernel fills plain int variables, which are then copied in the same order that
    // SetAThParams passes them, so a saved set can be handed back unchanged.
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    m_Kernel.H_GetAThParams(&a, &b, &c, &d, &e);
    p[0] = a, p[1] = b, p[2] = c, p[3] = d, p[4] = e;
}

void CCalibrKernelRun::SetAThParams(const int32_t p[5])
{
    m_Kernel.H_SetAThParams(p[0], p[1], p[2], p[3], p[4]);
}

bool CCalibrKernelRun::NoiseStatistics(uint32_t channel, uint16_t window, float* meanDb, float* stdDb)
{
    // The kernel also delivers both figures in ADC units; these locals only receive them and are
    // dropped, while the dB values go straight to the caller.
    float meanAdc = 0, stdAdc = 0;
    return m_Kernel.D_GetNoiseStatistics(channel, window, &meanAdc, meanDb, &stdAdc, stdDb) != 0;
}

uint32_t CCalibrKernelRun::BlockHits(uint32_t channel, const TAG_EV_DATA_OUT** hits)
{
    const CDataMan* dm = m_Kernel.GetDataManPtr();
    // The count and buffer arrays are checked separately since their sizes may differ. A missing
    // data manager or a channel beyond either array gives null and 0.
    if (!dm || channel >= dm->m_arHitCount.size() || channel >= dm->m_arHitBuf.size()) {
        *hits = nullptr;
        return 0;
    }
    *hits = dm->m_arHitBuf[channel];
    // A channel without a buffer reports 0 hits whatever its stored count, so a non-zero result
    // guarantees a non-null pointer. The buffer stays the data manager's: the caller must not free
    // it.
    return *hits ? dm->m_arHitCount[channel] : 0;
}

void CCalibrKernelRun::AlarmKey(uint32_t key)
{
    m_Kernel.H_CommandProcessing(key);
}

void CCalibrKernelRun::UpdateViewBar()
{
    m_Kernel.N_UpdateViewBar();
}

int CCalibrKernelRun::Ask(const QString& text, UINT type)
{
    // platform::MessageBox shows the box on the user-interface thread (the worker waits).
    return platform::MessageBox(text, zk::ModuleAppName(), type);
}
