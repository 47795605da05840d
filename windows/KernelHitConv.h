// The kernel's conversions of hit, averaged and parametric records for the correlation and
// histogram windows.
#pragma once

#include "PostValues.h"

class CKernel;

class CKernelHitConv : public IHitConv
{
public:
    explicit CKernelHitConv(CKernel& kernel) : m_Kernel(kernel) {}
    double AmpDb(const TAG_EV_DATA_OUT& hit) override;
    double AmpMkV(const TAG_EV_DATA_OUT& hit) override;
    double AmpRms(const TAG_EV_DATA_OUT& hit) override;
    double EnerDb(const TAG_EV_DATA_OUT& hit) override;
    double EnerJ(const TAG_EV_DATA_OUT& hit) override;
    double Marse(const TAG_EV_DATA_OUT& hit) override;
    double Extract(const TAG_EV_DATA_OUT& hit, int field) override;
    uint32_t ExtractAv(const TAG_EV_AVG_OUT& rec, int field) override;
    double ChannelDadc(unsigned channel) override;
    double Din() override;
    double ParK1(unsigned channel, unsigned input) override;
    double ParK2(unsigned channel, unsigned input) override;
    int ParEnabled(unsigned channel, unsigned input) override;

private:
    static void* Raw(const void* p) { return const_cast<void*>(p); }
    CKernel& m_Kernel;
};
