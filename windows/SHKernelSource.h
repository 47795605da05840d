// The S-H diagram's values as the kernel gives them: energy conversion with the channel's gain
// (of a block of the batch being read, or the current one) and the per-channel energy history.
#pragma once

#include "SHDiagramCalc.h"

class CKernel;

class CSHKernelSource : public ISHSource
{
public:
    explicit CSHKernelSource(CKernel& kernel) : m_Kernel(kernel) {}
    double EnergyJ(double energy, uint32_t channel, int32_t block, int batch) override;
    double SValue(uint32_t count, uint32_t channel) override;
    double SkValue(uint32_t count, uint32_t channel) override;

private:
    CKernel& m_Kernel;
};
