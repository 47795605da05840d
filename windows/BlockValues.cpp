/*
 * Turns the kernel rows of one block into whole numbers for the lines of a window. Prepare fixes
 * the type, sizes and factors and clears the totals; Block then runs once for each finished block.
 * Types 8, 26, 28 and 48 add every block to a running value, so handing over the same block twice
 * counts it twice. Block picks the row and conversion by type, and many per-channel types share
 * one helper that fetches, converts and rounds.
 */
#include "BlockValues.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

bool CBlockValues::IsLineType(int type)
{
    switch (type) {
    case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 14: case 18: case 20:
    case 26: case 28: case 29: case 39: case 41: case 42: case 43: case 44: case 45: case 46: case 48:
    case 49: case 50:
        return true;
    default:
        return type >= 200 && type < 204;
    }
}

bool CBlockValues::IsSummedType(int type)
{
    return type == 5 || type == 9 || type == 48;
}

int CBlockValues::RadioParam(int type)
{
    switch (type) {
    case 42:
        return 1;
    case 43:
        return 2;
    case 44:
        return 0;
    case 45:
        return 4;
    case 46:
        return 3;
    default:
        return -1;
    }
}

// Each span is mapped linearly to 0-100 and clamped at its ends. For parameter 1, raw 1792 gives
// (1792 - 1280) * 100 / 1024 = 50; for parameter 0, raw 50 gives 25. An unknown parameter returns
// the raw value unscaled.
int CBlockValues::RadioPercent(int param, uint32_t raw)
{
    const double a = double(raw);
    switch (param) {
    case 0:
        return raw <= 200 ? RoundToInt(a * 100 / 200) : 100;
    case 1:
    case 2:
        return raw < 1280 ? 0 : raw > 2304 ? 100 : RoundToInt((a - 1280) * 100 / 1024);
    case 3:
        return raw < 2048 ? 0 : raw > 3840 ? 100 : RoundToInt((a - 2048) * 100 / 1792);
    case 4:
        return raw > 100 ? 100 : int(raw);
    default:
        return int(raw);
    }
}

// The mantissa and both factors are used as divisors in Block, so a zero mantissa or a factor that
// is not positive becomes 1. The percent switch is left as it was.
void CBlockValues::Prepare(int type, unsigned channels, unsigned lines, unsigned mantissa, double xFactor,
                           double yFactor)
{
    m_nType = type;
    m_nChannels = channels;
    m_nLines = lines;
    m_nMantissa = mantissa ? mantissa : 1;
    m_dX = xFactor > 0 ? xFactor : 1.0;
    m_dY = yFactor > 0 ? yFactor : 1.0;
    m_arrTotals.assign(channels, 0.0);
    m_dSingle = 0;
}

// Type 48 keeps its sum in m_dSingle, so it does not show up here.
double CBlockValues::Total() const
{
    double sum = 0;
    for (double t : m_arrTotals)
        sum += t;
    return sum;
}

// The caller's array must hold one int for each line. Rows are checked before any total or output
// is written, which keeps a failed call free of side effects. With more lines than channels, the
// extra entries of a per-channel type stay untouched.
bool CBlockValues::Block(IBlockSource& src, unsigned block, int position, int stored, int* out)
{
    if (!out || m_nLines == 0)
        return false;
    const unsigned n = m_nChannels;
    // The interval lasts mantissa * X factor seconds. With 30 hits, mantissa 5, X factor 2 and Y
    // factor 0.1, this is 30 / 5 / 2 = 3 hits per second, returned as 30 tenths.
    const double F = m_dY;
    // Hits per second of a row value.
    const auto rate = [this, F](double v) { return RoundToInt(v / m_nMantissa / m_dX / F); };
    const auto perChannel = [&](IBlockSource::Row r, auto conv) {
        const double* row = src.GetRow(r, block);
        if (!row)
            return false;
        for (unsigned c = 0; c < std::min(n, m_nLines); ++c)
            out[c] = conv(row[c], c);
        return true;
    };
    switch (m_nType) {
    case 1:
    case 4:
    case 20:
    case 29: {
        const IBlockSource::Row r = m_nType == 1    ? IBlockSource::kThresh
                                    : m_nType == 4  ? IBlockSource::kAvgAmp
                                    : m_nType == 20 ? IBlockSource::kMaxAmp
                                                    : IBlockSource::kNoise;
        return perChannel(r, [&](double v, unsigned c) {
            return RoundToInt(src.AmpDb(v, c, position, stored) / F);
        });
    }
    case 2:
    case 10:
    case 11:
    case 18: {
        const IBlockSource::Row r = m_nType == 2    ? IBlockSource::kGain
                                    : m_nType == 10 ? IBlockSource::kRiseTime
                                    : m_nType == 11 ? IBlockSource::kDuration
                                                    : IBlockSource::kTig;
        return perChannel(r, [&](double v, unsigned) { return RoundToInt(v / F); });
    }
    case 14:
        return perChannel(IBlockSource::kEnergy, [&](double v, unsigned c) {
            return RoundToInt(src.EnerDb(v, c, position, stored) / F);
        });
    case 50:
        // The row is scaled down by 100 first: 3250 becomes 32.5, and a Y factor of 0.1 makes it
        // 325.
        return perChannel(IBlockSource::kAsl, [&](double v, unsigned) { return RoundToInt(v / 100 / F); });
    case 6:
        return perChannel(IBlockSource::kEvents, [&](double v, unsigned) { return rate(v); });
    case 49:
        return perChannel(IBlockSource::kRms, [&](double v, unsigned) { return RoundToInt(v / 0.1 / 10); });
    case 8:
        return perChannel(IBlockSource::kEvents, [&](double v, unsigned c) {
            m_arrTotals[c] += RoundToInt(v);
            return RoundToInt(m_arrTotals[c]);
        });
    case 41: {
        const double* tig = src.GetRow(IBlockSource::kTig, block);
        const double* ev = src.GetRow(IBlockSource::kEvents, block);
        if (!tig || !ev)
            return false;
        // Counts per hit times hits gives the counts of the block, which are then spread over the
        // mantissa: 4 * 50 / 10 = 20.
        for (unsigned c = 0; c < std::min(n, m_nLines); ++c)
            out[c] = RoundToInt(tig[c] * ev[c] / m_nMantissa);
        return true;
    }
    case 5: {
        const double* row = src.GetRow(IBlockSource::kAvgAmp, block);
        if (!row)
            return false;
        // Decibels cannot be added, so each channel is turned into microvolts with its current
        // gain, and only the sum goes back to decibels. All channels are added, although there is
        // one output line. A sum of zero has no logarithm and gives 0.
        double sum = 0;
        for (unsigned c = 0; c < n; ++c)
            sum += src.AmpMkV(row[c], c, 0, 0);
        out[0] = sum > 0 ? RoundToInt(src.AmpDb(sum) / F) : 0;
        return true;
    }
    case 9:
    case 48: {
        const double* row = src.GetRow(IBlockSource::kEvents, block);
        if (!row)
            return false;
        // Type 48 carries on from the previous block's value, while type 9 starts again from 0.
        // Each channel's rate is rounded before it is added.
        double value = m_nType == 48 ? m_dSingle : 0;
        for (unsigned c = 0; c < n; ++c)
            value += rate(row[c]);
        m_dSingle = value;
        out[0] = RoundToInt(value);
        return true;
    }
    case 26:
    case 28: {
        const double* ev = src.GetRow(IBlockSource::kEvents, block);
        const double* per = src.GetRow(m_nType == 28 ? IBlockSource::kTig : IBlockSource::kEnergy, block);
        if (!ev || !per)
            return false;
        for (unsigned c = 0; c < std::min(n, m_nLines); ++c) {
            // Hits times the mean per hit restores the block's sum, which can be added across
            // blocks. Type 28 shows it in tens, so 1230 gives 123; type 26 converts the running
            // energy to tenths of a decibel, with 0 while there is none.
            m_arrTotals[c] += ev[c] * per[c];
            if (m_nType == 28)
                out[c] = RoundToInt(m_arrTotals[c] / 10);
            else
                out[c] = m_arrTotals[c] > 0 ? RoundToInt(src.EnerDb(m_arrTotals[c], c, position, stored) / 0.1) : 0;
        }
        return true;
    }
    case 39: {
        const int32_t* row = src.GetServ(block);
        if (!row)
            return false;
        // This row is indexed by service channel, so the line count alone is the limit and the row
        // must be at least that long.
        for (unsigned i = 0; i < m_nLines; ++i)
            out[i] = src.CalcServ(row[i], i);
        return true;
    }
    case 42:
    case 43:
    case 44:
    case 45:
    case 46: {
        const int p = RadioParam(m_nType);
        const uint32_t* row = src.GetRadio(block, p);
        if (!row)
            return false;
        for (unsigned c = 0; c < std::min(n, m_nLines); ++c)
            out[c] = m_bPercent ? RadioPercent(p, row[c]) : int(row[c]);
        return true;
    }
    default:
        break;
    }
    if (m_nType >= 200 && m_nType < 204) {
        const unsigned q = unsigned(m_nType - 200);
        const double* row = src.GetParamet(block, q);
        if (!row)
            return false;
        // On this hardware version the row values are a thousand times larger than CalcParam is
        // given. The result is in thousandths, so 1.25 is returned as 1250; a disabled input gives
        // 0.
        const double divisor = src.HardVersion() == 0xA201 ? 1000.0 : 1.0;
        for (unsigned c = 0; c < std::min(n, m_nLines); ++c)
            out[c] = src.IsParamEnabled(c, q) ? RoundToInt(src.CalcParam(row[c] / divisor, c, q) / 0.001) : 0;
        return true;
    }
    return false;
}
