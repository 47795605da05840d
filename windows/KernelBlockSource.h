// The kernel's interval rows and conversions for the per-block data windows.
#pragma once

#include "BlockSource.h"

// The forward declaration is enough for a reference member and keeps the kernel's headers out of
// the windows that include this one.
class CKernel;

// Adapter with no data of its own beyond the kernel reference, so several of them can serve the
// same kernel.
class CKernelBlockSource : public IBlockSource
{
public:
    explicit CKernelBlockSource(CKernel& kernel) : m_Kernel(kernel) {}

    const double* GetRow(Row row, unsigned block) override;
    const double* GetParamet(unsigned block, unsigned input) override;
    const uint32_t* GetRadio(unsigned block, int param) override;
    const int32_t* GetServ(unsigned block) override;
    const ZPOINT* GetMaxMaxAmp(unsigned block) override;
    const ZPOINT* GetMaxCount(unsigned block) override;
    double AmpDb(double adc, unsigned channel, int position, int stored) override;
    double AmpDb(double microvolts) override;
    double AmpMkV(double adc, unsigned channel, int position, int stored) override;
    double EnerDb(double energy, unsigned channel, int position, int stored) override;
    int CalcServ(int raw, unsigned index) override;
    double CalcParam(double raw, unsigned channel, unsigned input) override;
    int IsParamEnabled(unsigned channel, unsigned input) override;
    unsigned HardVersion() override;

private:
    // Borrowed, not owned: the kernel must outlive this object, and a reference member also rules
    // out assigning one source to another.
    CKernel& m_Kernel;
};
