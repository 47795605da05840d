// The points of a correlation window from one finished data block, without the window: for the
// window's X and Y codes it chooses the walk over the block's records (hits, averaged records,
// parametric records) and gives every point with its row (the channel, or 0 for a single-row
// window) and, for hits, the hit's place in the block.
//
// Values are in the axes' units: a scaled code's value is divided by its axis's factor (the
// "Время (с)" axis counts thousandths of a second, an amplitude axis tenths of a dB). The averaged
// codes (27 hit activity, 28 cumulative hits, 29 noise, 30 cumulative counts, 32 count rate) take
// their value from a per-row accumulator that each averaged record updates once; a hit looks up the
// first averaged record of its channel that is not earlier than itself.
#pragma once

#include "kernel/KernelRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

// The kernel's conversions of one record.
class IHitConv
{
public:
    virtual ~IHitConv() = default;
    virtual double AmpDb(const TAG_EV_DATA_OUT& hit) = 0;
    virtual double AmpMkV(const TAG_EV_DATA_OUT& hit) = 0;
    virtual double AmpRms(const TAG_EV_DATA_OUT& hit) = 0; // linear RMS amplitude, uV
    virtual double EnerDb(const TAG_EV_DATA_OUT& hit) = 0;
    virtual double EnerJ(const TAG_EV_DATA_OUT& hit) = 0;
    virtual double Marse(const TAG_EV_DATA_OUT& hit) = 0;
    virtual double Extract(const TAG_EV_DATA_OUT& hit, int field) = 0;
    virtual uint32_t ExtractAv(const TAG_EV_AVG_OUT& rec, int field) = 0;
    virtual double ChannelDadc(unsigned channel) = 0;
    virtual double Din() = 0;
    virtual double ParK1(unsigned channel, unsigned input) = 0;
    virtual double ParK2(unsigned channel, unsigned input) = 0;
    virtual int ParEnabled(unsigned channel, unsigned input) = 0;
};

// The records of one block as the window reads them.
struct SPostBlock {
    std::vector<const TAG_EV_DATA_OUT*> hits;   // per channel: its hits
    std::vector<uint32_t> hitCounts;            // per channel
    const TAG_EV_AVG_OUT* avg = nullptr;
    uint32_t avgCount = 0;
    const TAG_EV_PARAM_OUT* param = nullptr;
    uint32_t paramCount = 0;
    const TAG_UNI_PARAM_OUT* uni = nullptr;
    uint32_t uniCount = 0;
};

class CPostValues
{
public:
    // One point: row, X, Y and, for a hit, its channel and index in the channel's hits (-1 none).
    using Sink = std::function<void(unsigned row, double x, double y, int channel, int index)>;

    static bool IsAveragedCode(int code) { return code == 27 || code == 28 || code == 29 || code == 30 || code == 32; }
    static bool IsParamCode(int code) { return code >= 1001 && code <= 1004; }
    // Codes divided by their axis's factor.
    static bool IsScaled(int code);

    // A restart: codes, channel of the parametric codes, rows, single row, time origin, the axes'
    // factors, the location type (-1 none) and the location-content flags word.
    void Setup(int xCode, int yCode, unsigned channel, unsigned rows, int singleRow);
    void SetOrigin(uint32_t origin) { m_nOrigin = origin; }
    void SetFactors(double x, double y)
    {
        m_dFactor[0] = x > 0 ? x : 1;
        m_dFactor[1] = y > 0 ? y : 1;
    }
    void SetLocation(int type) { m_nLocType = type; }

    // Every point of the block.
    void Walk(IHitConv& conv, const SPostBlock& block, uint32_t flags, const Sink& sink);

    // The value of a code for a hit (row: its row), false when the hit gives no point.
    bool HitValue(IHitConv& conv, const SPostBlock& block, const TAG_EV_DATA_OUT& hit, int axis, unsigned row,
                  uint32_t flags, double* value);

    // Updates the accumulator of an axis from an averaged record (only once per record) and gives
    // its coordinate.
    double Averaged(IHitConv& conv, const TAG_EV_AVG_OUT& rec, uint32_t index, int axis);
    // The parametric input (0-based) of the channel at a time; false when there is none.
    bool ParamAt(IHitConv& conv, const SPostBlock& block, const TAG_AETIME& t, unsigned input, double* value);
    // The time coordinate of a record on an axis.
    double TimeValue(const TAG_AETIME& t, int axis) const;

    std::vector<double> m_arrAcc[2]; // per axis and row: the averaged accumulators
    double m_dLast[2] = {0, 0};      // the last computed X and Y

private:

    int m_nCode[2] = {0, 0};
    unsigned m_nChannel = 0;
    unsigned m_nRows = 0;
    int m_bSingleRow = 0;
    uint32_t m_nOrigin = 0;
    double m_dFactor[2] = {1, 1};
    int m_nLocType = -1;
    // Per axis and row: the averaged record that last updated the accumulator (this block), -1.
    std::vector<int64_t> m_arrLastRec[2];
};
