// What the per-block data windows read of the kernel while a block notice is being handled: the
// interval rows of one block (element c of a row belongs to channel c) and the unit conversions.
// The windows read it through CKernelBlockSource; tests give their own rows.
#pragma once

#include "common/PlanePredicates.h"

#include <cstdint>

class IBlockSource
{
public:
    // The rows a window can ask for.
    enum Row : int {
        kThresh,
        kGain,
        kAvgAmp,
        kEvents,
        kRiseTime,
        kDuration,
        kEnergy,
        kTig,
        kMaxAmp,
        kNoise,
        kAsl,
        kRms,
        kRowCount
    };

    virtual ~IBlockSource() = default;

    // Row of a block; null when the kernel has none.
    virtual const double* GetRow(Row row, unsigned block) = 0;
    virtual const double* GetParamet(unsigned block, unsigned input) = 0;
    virtual const uint32_t* GetRadio(unsigned block, int param) = 0;
    virtual const int32_t* GetServ(unsigned block) = 0;
    virtual const ZPOINT* GetMaxMaxAmp(unsigned block) = 0;
    virtual const ZPOINT* GetMaxCount(unsigned block) = 0;

    // Conversions: position is the block's place in a batch and stored 1 to use the gain recorded
    // with it (0 and 0: the channel's current gain).
    virtual double AmpDb(double adc, unsigned channel, int position, int stored) = 0;
    virtual double AmpDb(double microvolts) = 0;
    virtual double AmpMkV(double adc, unsigned channel, int position, int stored) = 0;
    virtual double EnerDb(double energy, unsigned channel, int position, int stored) = 0;
    virtual int CalcServ(int raw, unsigned index) = 0;
    virtual double CalcParam(double raw, unsigned channel, unsigned input) = 0;
    virtual int IsParamEnabled(unsigned channel, unsigned input) = 0;
    virtual unsigned HardVersion() = 0;
};
