// The values the per-block line windows draw: for one finished averaging interval ("block") and one
// window type, one value per line, taken from the kernel's interval rows and converted into the
// units of the window's axes (integers in units of the Y axis's last shown decimal). It keeps the
// running totals of the cumulative types from block to block until the next preparation.
//
// Window types: 1 threshold, 2 gain, 4 average amplitude, 5 summed average amplitude, 6 hit rate,
// 8 hit total, 9 summed hit rate, 10 rise time, 11 duration, 14 energy, 18 counts per hit, 20
// maximum amplitude, 29 noise, 41 count rate, 48 summed hit number, 50 ASL (parameter against time);
// 26 energy sum, 28 count total, 39 controller values, 42-46 radio-link values, 49 RMS noise, 200 +
// input parametric input (per-channel and service windows).
#pragma once

#include "BlockSource.h"

#include <cstdint>
#include <vector>

class CBlockValues
{
public:
    // The types whose lines this class fills.
    static bool IsLineType(int type);
    // One summed line (5, 9, 48); otherwise one per channel, or per service channel (39).
    static bool IsSummedType(int type);
    // The radio-link value that a window type shows (42 -> 1, 43 -> 2, 44 -> 0, 45 -> 4, 46 -> 3), -1.
    static int RadioParam(int type);
    // A raw radio-link value in percent of its span.
    static int RadioPercent(int param, uint32_t raw);

    // A new measurement: lines of the type, the interval mantissa (interval = mantissa x X factor
    // seconds), the X (time) factor and the Y factor of the axes; the totals start from 0.
    void Prepare(int type, unsigned channels, unsigned lines, unsigned mantissa, double xFactor, double yFactor);
    // The radio-link windows show percent when their Y axis is switched to it.
    void SetPercent(int percent) { m_bPercent = percent; }

    // The values of one block into out (one per line); false when a row the type needs is missing
    // (nothing changes then).
    bool Block(IBlockSource& src, unsigned block, int position, int stored, int* out);

    unsigned Lines() const { return m_nLines; }
    // The sum over channels of the running hit totals (type 8) or count totals (type 28).
    double Total() const;

private:
    int m_nType = 0;
    unsigned m_nChannels = 0;
    unsigned m_nLines = 0;
    unsigned m_nMantissa = 1;
    double m_dX = 1.0;
    double m_dY = 1.0;
    int m_bPercent = 0;
    std::vector<double> m_arrTotals; // per channel (8, 26, 28)
    double m_dSingle = 0;            // the summed line's running value (48)
};
