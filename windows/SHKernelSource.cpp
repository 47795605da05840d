/*
 * Forwards the S-H calculation's three queries unchanged to a kernel held by reference, which
 * therefore has to outlive the source object.
 */
#include "SHKernelSource.h"

#include "kernel/Kernel.h"

double CSHKernelSource::EnergyJ(double energy, uint32_t channel, int32_t block, int batch)
{
    return m_Kernel.Calc_Ener_J(energy, channel, block, batch);
}

double CSHKernelSource::SValue(uint32_t count, uint32_t channel)
{
    return m_Kernel.H_GetSValue(count, channel);
}

double CSHKernelSource::SkValue(uint32_t count, uint32_t channel)
{
    return m_Kernel.H_GetSkValue(count, channel);
}
