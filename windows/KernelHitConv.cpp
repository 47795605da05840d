/*
 * Converts single records into physical values for the windows that plot them. Amplitude, energy
 * and MARSE go to the hardware manager with the hit's channel object, which is kept after its
 * first lookup; the remaining conversions go straight to the kernel. Without a hardware manager
 * the first group gives 0.0.
 */
#include "KernelHitConv.h"

#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"

CKernelHitConv::CKernelHitConv(CKernel& kernel) : m_Kernel(kernel), m_pHard(kernel.GetHardPtr()) {}

const CChannel* CKernelHitConv::Channel(unsigned channel)
{
    // Both vectors grow together: a first hit on channel 5 makes them 6 long, with 0 to 4 still
    // unknown.
    if (channel >= m_Known.size()) {
        m_Known.resize(channel + 1, false);
        m_Channels.resize(channel + 1, nullptr);
    }
    // The separate flag lets a null lookup result be remembered too, instead of being asked for
    // again at each hit.
    if (!m_Known[channel]) {
        m_Channels[channel] = m_pHard->ConvChannel(channel);
        m_Known[channel] = true;
    }
    return m_Channels[channel];
}

double CKernelHitConv::AmpDb(const TAG_EV_DATA_OUT& hit)
{
    // The null test must come first, because Channel() uses m_pHard unchecked.
    return m_pHard ? m_pHard->ExactAmpDb(Channel(hit.wChannel), &hit) : 0.0;
}

double CKernelHitConv::AmpMkV(const TAG_EV_DATA_OUT& hit)
{
    return m_pHard ? m_pHard->ExactAmpMkV(Channel(hit.wChannel), &hit) : 0.0;
}

double CKernelHitConv::AmpRms(const TAG_EV_DATA_OUT& hit)
{
    double linear = 0;
    // The linear value comes back through the second argument; the call's own result is dropped.
    m_Kernel.Calc_Exact_AmpRms_dB(Raw(&hit), &linear);
    return linear;
}

double CKernelHitConv::EnerDb(const TAG_EV_DATA_OUT& hit)
{
    return m_pHard ? m_pHard->ExactEnerDb(Channel(hit.wChannel), &hit) : 0.0;
}

double CKernelHitConv::EnerJ(const TAG_EV_DATA_OUT& hit)
{
    return m_pHard ? m_pHard->ExactEnerJ(Channel(hit.wChannel), &hit) : 0.0;
}

double CKernelHitConv::Marse(const TAG_EV_DATA_OUT& hit)
{
    return m_pHard ? m_pHard->ExactMarse(Channel(hit.wChannel), &hit) : 0.0;
}

double CKernelHitConv::Extract(const TAG_EV_DATA_OUT& hit, int field)
{
    return m_Kernel.ExtractData(Raw(&hit), WORD(field));
}

uint32_t CKernelHitConv::ExtractAv(const TAG_EV_AVG_OUT& rec, int field)
{
    return m_Kernel.ExtractAvData(Raw(&rec), BYTE(field));
}

double CKernelHitConv::ChannelDadc(unsigned channel)
{
    return m_Kernel.H_GetChannelDadc(int(channel));
}

double CKernelHitConv::Din()
{
    return m_Kernel.H_GetDin();
}

double CKernelHitConv::ParK1(unsigned channel, unsigned input)
{
    return m_Kernel.H_GetParChanK1(channel, input);
}

double CKernelHitConv::ParK2(unsigned channel, unsigned input)
{
    return m_Kernel.H_GetParChanK2(channel, input);
}

int CKernelHitConv::ParEnabled(unsigned channel, unsigned input)
{
    return m_Kernel.H_GetParEnabled(channel, input);
}
