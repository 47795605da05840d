// The kernel's conversions of hit, averaged and parametric records for the correlation and
// histogram windows.
#pragma once

#include "PostValues.h"

#include <vector>

class CChannel;
class CKernel;
class CZelkorHard;

// One converter serves one block (one notice): each channel is looked up in the hardware manager
// once, at its first hit, not at every hit (the block's hits are converted with the channel
// objects of the block's time, as the kernel's own conversions take them).
class CKernelHitConv : public IHitConv
{
public:
    explicit CKernelHitConv(CKernel& kernel);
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
    const CChannel* Channel(unsigned channel);
    CKernel& m_Kernel;
    CZelkorHard* m_pHard = nullptr;
    std::vector<const CChannel*> m_Channels; // looked up so far, by channel number
    std::vector<bool> m_Known;
};
