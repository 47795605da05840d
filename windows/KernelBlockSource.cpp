/*
 * Answers the per-block data windows by passing every request on to one kernel object. The
 * fetchers return the kernel's own pointers unchanged, and the conversions return its results, so
 * a window reads and scales its data without including the kernel's headers. Nothing is cached or
 * checked here: block, channel and input numbers reach the kernel as the caller gave them, and
 * each call asks the kernel again.
 */
#include "KernelBlockSource.h"

#include "kernel/Kernel.h"

const double* CKernelBlockSource::GetRow(Row row, unsigned block)
{
    CKernel& k = m_Kernel;
    switch (row) {
    case kThresh:
        return k.D_GetAvgThresh(block);
    case kGain:
        return k.D_GetAvgGain(block);
    case kAvgAmp:
        return k.D_GetAvgAmp(block);
    case kEvents:
        return k.D_GetAvgEvents(block);
    case kRiseTime:
        return k.D_GetAvgRiseTime(block);
    case kDuration:
        return k.D_GetAvgDuration(block);
    case kEnergy:
        return k.D_GetAvgEnergy(block);
    case kTig:
        return k.D_GetAvgTig(block);
    case kMaxAmp:
        return k.D_GetMaxAmp(block);
    case kNoise:
        return k.D_GetNoiseEvents(block);
    case kAsl:
        return k.D_GetASLEvents(block);
    case kRms:
        return k.D_GetRMSEvents(block);
    // A row kind with no kernel array behind it gives null, so a caller must test the pointer
    // before indexing it.
    default:
        return nullptr;
    }
}

const double* CKernelBlockSource::GetParamet(unsigned block, unsigned input)
{
    return m_Kernel.D_GetAvgParamet(block, input);
}

const uint32_t* CKernelBlockSource::GetRadio(unsigned block, int param)
{
    return m_Kernel.D_GetAvgRadioPar(block, param);
}

const int32_t* CKernelBlockSource::GetServ(unsigned block)
{
    return m_Kernel.D_GetServData(block);
}

const ZPOINT* CKernelBlockSource::GetMaxMaxAmp(unsigned block)
{
    return m_Kernel.D_GetMaxMaxAmp(block);
}

const ZPOINT* CKernelBlockSource::GetMaxCount(unsigned block)
{
    return m_Kernel.D_GetMaxCount(block);
}

double CKernelBlockSource::AmpDb(double adc, unsigned channel, int position, int stored)
{
    // Position and stored go along with the channel; the one-argument overload below passes on
    // microvolts alone, with no channel to look up.
    return m_Kernel.Calc_Amp_dB(adc, channel, LONG(position), stored);
}

double CKernelBlockSource::AmpDb(double microvolts)
{
    return m_Kernel.Calc_Amp_dB(microvolts);
}

double CKernelBlockSource::AmpMkV(double adc, unsigned channel, int position, int stored)
{
    return m_Kernel.Calc_Amp_mkV(adc, channel, LONG(position), stored);
}

double CKernelBlockSource::EnerDb(double energy, unsigned channel, int position, int stored)
{
    return m_Kernel.Calc_Ener_dB(energy, channel, LONG(position), stored);
}

int CKernelBlockSource::CalcServ(int raw, unsigned index)
{
    return m_Kernel.Calc_Serv(raw, index);
}

double CKernelBlockSource::CalcParam(double raw, unsigned channel, unsigned input)
{
    return m_Kernel.Calc_Param(raw, channel, input);
}

int CKernelBlockSource::IsParamEnabled(unsigned channel, unsigned input)
{
    return m_Kernel.IsEnableParamChan(channel, input);
}

unsigned CKernelBlockSource::HardVersion()
{
    // Asked anew at each call, so no version is held here that could grow stale.
    return m_Kernel.zknxm_get_hard_version();
}
