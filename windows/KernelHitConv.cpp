#include "KernelHitConv.h"

#include "kernel/Kernel.h"

double CKernelHitConv::AmpDb(const TAG_EV_DATA_OUT& hit)
{
    return m_Kernel.Calc_Exact_Amp_dB(Raw(&hit));
}

double CKernelHitConv::AmpMkV(const TAG_EV_DATA_OUT& hit)
{
    return m_Kernel.Calc_Exact_Amp_mkV(Raw(&hit));
}

double CKernelHitConv::AmpRms(const TAG_EV_DATA_OUT& hit)
{
    double linear = 0;
    m_Kernel.Calc_Exact_AmpRms_dB(Raw(&hit), &linear);
    return linear;
}

double CKernelHitConv::EnerDb(const TAG_EV_DATA_OUT& hit)
{
    return m_Kernel.Calc_Exact_Ener_dB(Raw(&hit));
}

double CKernelHitConv::EnerJ(const TAG_EV_DATA_OUT& hit)
{
    return m_Kernel.Calc_Exact_Ener_J(Raw(&hit));
}

double CKernelHitConv::Marse(const TAG_EV_DATA_OUT& hit)
{
    return m_Kernel.Calc_Exact_Ener_MARSE(Raw(&hit));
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
