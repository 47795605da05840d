/*
 * Decides for one stored hit at a time whether it passes a filter, by folding the enabled tests
 * from left to right into one boolean. Prepare has to come first, then AllocateLongDur if the
 * over-long rule is wanted, and after that the stream's records in their stored order: commands to
 * OnCommand, hits to Evaluate. Rows compare real values, while the formula and the region read
 * integers through getters of their own, so one parameter can be rounded differently in each.
 * Between hits the only state that moves is the per-channel armed end and extra time; the tests
 * before the over-long rule change nothing.
 */
#include "FilterConditions.h"

#include "ClusterGrid.h"
#include "HitMarks.h"
#include "HitParams.h"
#include "HitScales.h"
#include "OscFrameTable.h"

#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"
#include "kernel/PreFilterRecord.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace zk::hitparams;

namespace
{

// A real truncated toward zero into the int range (NaN gives 0).
int TruncToInt(double x)
{
    // NaN is the one value unequal to itself. It has to go first, since both limit comparisons are
    // false for it and the cast would be undefined.
    if (!(x == x))
        return 0;
    // Saturates rather than casting a value int cannot hold, which C++ leaves undefined: 5e9 gives
    // 2147483647, while 2.9 gives 2 and -2.9 gives -2.
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(x);
}

// Unlike the lambda in Evaluate, this takes a value already computed, so the test behind it has
// run whatever the combined value was. The over-long rule depends on that.
inline bool Join(bool combined, int link, bool value)
{
    return link != 0 ? (combined || value) : (combined && value);
}

// Bits 4-15 of the word at 30: the located amplitude, dB.
inline int LocAmp(const TAG_EV_DATA_OUT& hit)
{
    // The low four bits hold flags, among them the 0x01 and 0x04 tested below: 0x0645 gives 0x64,
    // an amplitude of 100, with both of those flags set.
    return hit.wFlagsB >> 4;
}

} // namespace

// The filter is copied, but scales, frames, grid and marks are kept as pointers and must outlive
// the pass. Scales that change during the pass take effect from the next hit evaluated. The
// over-long tables are dropped here, so AllocateLongDur has to be called again after each Prepare.
void CFilterConditions::Prepare(const SFilterSettings& filter, uint32_t channels, uint32_t startSecond,
                                const CHitScales* scales, CKernel* kernel, const COscFrameTable* frames,
                                const CClusterGrid* grid, const CHitMarks* marks)
{
    m_Filter = filter;
    // Keeps the row loops here and in Evaluate within rows 0 to 3, whatever count the filter
    // carries.
    m_Filter.nRows = std::min<uint32_t>(m_Filter.nRows, 4);
    // A disabled row at the front makes the row after it start afresh with AND.
    m_Filter.nLink[0] = 0;
    // With rows 0 and 1 off and row 2 on, links 1 and 2 become AND and the loop stops at row 2.
    // Had row 2 kept an OR, the combined value, still true from the start, would skip its test and
    // let the hit through.
    for (uint32_t r = 0; r + 1 < m_Filter.nRows && r < 3; ++r) {
        if (m_Filter.Rows[r].bUse)
            break;
        m_Filter.nLink[r + 1] = 0;
    }
    m_nChannels = channels;
    m_nStartSecond = startSecond;
    m_pScales = scales;
    m_pKernel = kernel;
    m_pFrames = frames;
    m_pGrid = grid;
    m_pMarks = marks;
    m_Region.clear();
    for (const QPoint& p : m_Filter.Region)
        m_Region << p;
    m_bLongDur = false;
    m_arArmed.clear();
    m_arExtraTime.clear();
}

double CFilterConditions::Extract(const TAG_EV_DATA_OUT& hit, uint16_t code) const
{
    // The kernel's decoder takes a non-const pointer, hence the cast. Both decoders get the same
    // code, so the callers need not know which one answers.
    return m_pKernel ? m_pKernel->ExtractData(const_cast<TAG_EV_DATA_OUT*>(&hit), code)
                     : zk::records::ExtractData(hit, code);
}

// There is no precedence between links: row 0, OR row 1, AND region means (row 0 or row 1) and
// region. With no test enabled the hit matches.
bool CFilterConditions::Evaluate(const TAG_EV_DATA_OUT& hit, uint64_t ordinal)
{
    const SFilterSettings& f = m_Filter;
    bool combined = true;
    // A test whose result cannot change the combined value is skipped (the tests have no effects).
    const auto join = [&combined](int link, const auto& test) {
        // OR can change only a false value and AND only a true one; in both cases the result is
        // then simply the test's own, so no joining is needed.
        if (link != 0 ? !combined : combined)
            combined = test();
    };
    for (uint32_t r = 0; r < f.nRows; ++r)
        if (f.Rows[r].bUse)
            join(r == 0 ? 0 : f.nLink[r], [&] { return TestCondition(f.Rows[r], hit, ordinal); });
    if (f.bFormula)
        join(f.nFormulaLink, [&] { return TestFormula(hit, ordinal); });
    if (f.bRegion)
        join(f.nRegionLink, [&] { return TestRegion(hit); });
    const uint8_t marks = m_pMarks ? m_pMarks->Flags(ordinal) : 0;
    if (f.bCommonMode)
        join(f.nCommonModeLink, [&] { return (marks & CHitMarks::MARK_COMMON_MODE) != 0; });
    if (f.bPack)
        join(f.nPackLink, [&] { return (marks & CHitMarks::MARK_BURST) != 0; });
    // The over-long rule moves its channel's state with every hit.
    if (f.bLongDur && m_bLongDur)
        combined = Join(combined, f.nLongDurLink, TestLongDur(hit));
    return combined;
}

bool CFilterConditions::InRanges(const TAGFilterCond& row, double value)
{
    return zk::prefilter::InRanges(row, value);
}

bool CFilterConditions::TestCondition(const TAGFilterCond& row, const TAG_EV_DATA_OUT& hit, uint64_t ordinal) const
{
    // Comes before any scale is read, so a hit from a channel beyond the prepared count fails the
    // row whatever its parameter. The scales pointer must be set for all other hits.
    if (hit.wChannel >= m_nChannels)
        return false;
    if (!row.bUse)
        return true;
    const CHitScales& s = *m_pScales;
    double v = 0;
    switch (row.nParam) {
    case HP_NUMBER:
        v = double(ordinal + 1);
        break;
    case HP_TIME:
        // The difference is taken modulo 2^32: with start second 100, a hit at second 99 reads as
        // 4294967295 and not as -1.
        v = double(uint32_t(hit.Time.nSec - m_nStartSecond));
        break;
    case HP_CHANNEL:
        v = double(hit.wChannel) + 1;
        break;
    case HP_AMP_ADC:
        v = Extract(hit, 5);
        break;
    case HP_AMP_UV:
        v = s.CalcAmpUV(hit);
        break;
    case HP_AMP_DB:
        v = s.CalcAmpDB(hit);
        break;
    case HP_AMP_RMS:
        v = s.CalcAmpRmsUV(hit);
        break;
    case HP_AMAX_ARMS:
        v = s.CalcAmpUV(hit) / s.CalcAmpRmsUV(hit);
        break;
    case HP_AMP_PER_CNT:
        v = Extract(hit, 10);
        break;
    case HP_ENERGY_ADC:
        v = s.Energy(hit);
        break;
    case HP_ENERGY_UV:
        v = s.CalcEnergyUV2us(hit);
        break;
    case HP_ENERGY_DB:
        v = s.CalcEnergyDB(hit);
        break;
    case HP_MARSE:
        v = s.CalcAmpUV(hit) * 0.14;
        break;
    case HP_DURATION:
        v = Extract(hit, 15);
        break;
    case HP_RISE:
        v = Extract(hit, 16);
        break;
    case HP_COUNTS:
        v = Extract(hit, 17);
        break;
    case HP_FREQUENCY:
        v = Extract(hit, 18);
        break;
    case HP_FLAG_A:
        return (hit.wFlagsB & 0x01) != 0;
    case HP_FLAG_D:
        return (hit.wFlagsB & 0x04) != 0;
    case HP_FLAG_O:
        return m_pFrames && m_pFrames->FindOscFrame(hit, s.Duration(hit), nullptr, nullptr);
    case HP_LOC_X:
    case HP_LOC_Y:
    case HP_LOC_Z:
        // Relies on the codes of X, Y and Z being consecutive, as they index the result array
        // directly.
        v = double(hit.nResult[row.nParam - HP_LOC_X]);
        break;
    case HP_LOC_AMP:
        v = double(LocAmp(hit));
        break;
    case HP_LOC_DT:
        v = double(hit.wLocTime);
        break;
    case HP_NOT_LOCATED:
        return hit.nResult[0] == HIT_TAKEN;
    case HP_CLUSTER:
        v = m_pGrid ? double(m_pGrid->Value(hit)) : 0.0;
        break;
    case HP_LN_AMP_CNT:
        v = Extract(hit, 25);
        break;
    default:
        // An unknown parameter counts as met: under AND the row changes nothing, under OR it makes
        // the combined value true.
        return true;
    }
    return InRanges(row, v);
}

// Integer counterpart of the values in TestCondition. Some are rounded and some truncated, so a
// row and a formula on the same parameter can disagree near a limit. Codes without a case here,
// the channel number among them, give 0.
int CFilterConditions::GetFormulaValue(int32_t code, const TAG_EV_DATA_OUT& hit, uint64_t ordinal) const
{
    if (hit.wChannel >= m_nChannels)
        return 0;
    const CHitScales& s = *m_pScales;
    switch (code) {
    case HP_NUMBER:
        return int(uint32_t(ordinal + 1));
    case HP_TIME:
        return int(uint32_t(hit.Time.nSec - m_nStartSecond));
    case HP_AMP_ADC:
        return RoundToInt(Extract(hit, 5));
    case HP_AMP_UV:
        return s.CalcAmpUVRounded(hit);
    case HP_AMP_DB:
        return s.CalcAmpDBRounded(hit);
    case HP_AMP_RMS:
        return TruncToInt(s.CalcAmpRmsUV(hit));
    case HP_AMAX_ARMS:
        // Divides the already rounded amplitude, where the row divides the unrounded one.
        return RoundToInt(s.CalcAmpUVRounded(hit) / s.CalcAmpRmsUV(hit));
    case HP_AMP_PER_CNT:
        return RoundToInt(Extract(hit, 10));
    case HP_ENERGY_ADC:
        return TruncToInt(s.Energy(hit));
    case HP_ENERGY_UV:
        return TruncToInt(s.CalcEnergyUV2us(hit));
    case HP_ENERGY_DB:
        return s.CalcEnergyDBRounded(hit);
    case HP_MARSE:
        return TruncToInt(s.CalcAmpUV(hit) * 0.14);
    case HP_DURATION:
        return RoundToInt(Extract(hit, 15));
    case HP_RISE:
        return RoundToInt(Extract(hit, 16));
    case HP_COUNTS:
        return RoundToInt(Extract(hit, 17));
    case HP_FREQUENCY:
        return RoundToInt(Extract(hit, 18));
    case HP_LOC_X:
    case HP_LOC_Y:
    case HP_LOC_Z:
        return hit.nResult[code - HP_LOC_X];
    case HP_LOC_AMP:
        return LocAmp(hit);
    case HP_LOC_DT:
        return hit.wLocTime;
    case HP_LN_AMP_CNT:
        return RoundToInt(Extract(hit, 25));
    default:
        return 0;
    }
}

// Tests x against a band, (A ± dA) applied to y, then plus or minus (B ± dB). With A 2, dA 0.5, y
// 10 and multiplication the band is 15 to 25; adding B 3 with dB 1 widens it to 17 to 29.
bool CFilterConditions::TestFormula(const TAG_EV_DATA_OUT& hit, uint64_t ordinal) const
{
    const TAGFilterFormula& f = m_Filter.Formula;
    const float x = float(GetFormulaValue(f.nParam1, hit, ordinal));
    const float y = float(GetFormulaValue(f.nParam2, hit, ordinal));
    const float aHigh = f.fA + f.fDA, aLow = f.fA - f.fDA;
    float low = 0, high = 0;
    float p = 0, q = 0;
    bool band = true;
    switch (f.nOperation) {
    case FORMULA_MUL:
        p = aHigh * y, q = aLow * y;
        break;
    case FORMULA_DIV:
        // A zero divisor, like a logarithm of zero or less below, fails the formula whatever the
        // comparison is.
        if (y == 0)
            return false;
        p = aHigh / y, q = aLow / y;
        break;
    case FORMULA_LG:
    case FORMULA_LN: {
        if (y <= 0)
            return false;
        const float fy = f.nOperation == FORMULA_LG ? std::log10(y) : std::log(y);
        p = fy * aHigh, q = fy * aLow;
        break;
    }
    case FORMULA_EXP: {
        const float fy = std::exp(y);
        p = fy * aHigh, q = fy * aLow;
        break;
    }
    default:
        // Without an operation y plays no part: low and high stay 0 and x is compared with the B
        // term alone.
        band = false;
        break;
    }
    if (band) {
        // A negative y or A swaps the two ends, so they are sorted before B is applied.
        low = std::min(p, q);
        high = std::max(p, q);
    }
    const float bLow = std::min(f.fB - f.fDB, f.fB + f.fDB), bHigh = std::max(f.fB - f.fDB, f.fB + f.fDB);
    if (f.nSign == FORMULA_PLUS) {
        low += bLow;
        high += bHigh;
    } else if (f.nSign == FORMULA_MINUS) {
        // Subtracting a range crosses its ends: 15 to 25 minus 2 to 4 gives 11 to 23.
        low -= bHigh;
        high -= bLow;
    }
    // A value inside the band satisfies equal, greater-or-equal and less-or-equal, but neither
    // strict comparison, which need x wholly outside.
    switch (f.nCompare) {
    case FORMULA_EQ:
        return low <= x && x <= high;
    case FORMULA_GT:
        return x > high;
    case FORMULA_GE:
        return x >= low;
    case FORMULA_LT:
        return x < low;
    case FORMULA_LE:
        return x <= high;
    default:
        return false;
    }
}

int CFilterConditions::GetRegionValue(uint32_t code, double divisor, const TAG_EV_DATA_OUT& hit) const
{
    if (hit.wChannel >= m_nChannels)
        return 0;
    const CHitScales& s = *m_pScales;
    // The value as the plot the polygon was drawn in shows it: a correlation window divides a
    // scaled parameter by its axis's factor (tenths of a dB or of a microsecond...) and counts
    // channels from 1.
    const double d = divisor > 0 ? divisor : 1.0;
    switch (code) {
    case HP_TIME:
        // Unlike the row and the formula, this keeps the fraction of a second: start 100, hit at
        // 102 s and 500000 µs, divisor 0.1 gives 25.
        return RoundToInt((double(uint32_t(hit.Time.nSec - m_nStartSecond)) + double(hit.Time.nMicroSec) / 1000000.0) /
                          d);
    case HP_CHANNEL:
        return hit.wChannel + 1;
    case HP_AMP_UV:
        return s.CalcAmpUVRounded(hit);
    case HP_AMP_DB:
        return RoundToInt(s.CalcAmpDB(hit) / d);
    case HP_AMP_PER_CNT:
        return RoundToInt(Extract(hit, 10) / d);
    case HP_ENERGY_UV:
        return RoundToInt(s.CalcEnergyUV2us(hit) / d);
    case HP_ENERGY_DB:
        return RoundToInt(s.CalcEnergyDB(hit) / d);
    case HP_MARSE:
        return RoundToInt(s.CalcAmpUV(hit) * 0.14 / d);
    case HP_DURATION:
        return RoundToInt(Extract(hit, 15) / d);
    case HP_RISE:
        return RoundToInt(Extract(hit, 16) / d);
    case HP_COUNTS:
        return RoundToInt(Extract(hit, 17));
    case HP_FREQUENCY:
        return RoundToInt(Extract(hit, 18));
    case HP_LOC_X:
    case HP_LOC_Y:
    case HP_LOC_Z:
        return hit.nResult[code - HP_LOC_X];
    case HP_LOC_AMP:
        return LocAmp(hit);
    case 62:
        return RoundToInt(Extract(hit, 9) / d);
    case HP_LN_AMP_CNT:
        return RoundToInt(Extract(hit, 25) / d);
    default:
        return 0;
    }
}

bool CFilterConditions::TestRegion(const TAG_EV_DATA_OUT& hit) const
{
    const TAGRegionAxes& a = m_Filter.RegionAxes;
    // Fewer than three points enclose no area, and a zero unit would flatten the polygon's axis to
    // a single coordinate.
    if (m_Region.size() <= 2 || a.dUnitsX == 0 || a.dUnitsY == 0)
        return false;
    const int x = GetRegionValue(a.nParamX, a.dDivX, hit);
    const int y = GetRegionValue(a.nParamY, a.dDivY, hit);
    // Checked on the raw values before any scaling. log10 below needs a value above 0, which a
    // positive axis minimum ensures here.
    if (x < a.nMinX || x > a.nMaxX || y < a.nMinY || y > a.nMaxY)
        return false;
    const double lx = a.bLogX ? std::log10(double(x)) * a.dLogFactorX + a.dLogOffsetX : double(x);
    const double ly = a.bLogY ? std::log10(double(y)) * a.dLogFactorY + a.dLogOffsetY : double(y);
    // Maps the value to the polygon's own coordinates: x 100 on a log axis with factor 1000 and
    // offset 0 becomes 2000, then 200 with origin 0 and 0.1 units. Under the odd-even rule, an
    // area that a self-crossing outline encloses twice lies outside.
    const QPoint p(RoundToInt((lx - a.nOriginX) * a.dUnitsX), RoundToInt((ly - a.nOriginY) * a.dUnitsY));
    return m_Region.containsPoint(p, Qt::OddEvenFill);
}

size_t CFilterConditions::LongDurBytes() const
{
    return size_t(m_nChannels) * (sizeof(SArmed) + sizeof(int32_t));
}

bool CFilterConditions::AllocateLongDur()
{
    m_bLongDur = false;
    if (LongDurBytes() > m_nMaxTableBytes)
        return false;
    // Either both tables exist or neither does; the flag is raised only after both, since
    // TestLongDur checks the size of one and indexes both.
    try {
        m_arArmed.assign(m_nChannels, SArmed{});
        m_arExtraTime.assign(m_nChannels, 0);
    } catch (const std::exception&) {
        m_arArmed.clear();
        m_arExtraTime.clear();
        return false;
    }
    m_bLongDur = true;
    return true;
}

// Must run in stream order with Evaluate: the value applies to hits that arm the channel
// afterwards and stays until the next such command, while an end already armed is not changed.
void CFilterConditions::OnCommand(const TAG_CH_INFO_OUT& cmd)
{
    if (!m_bLongDur || cmd.wChannel >= m_arExtraTime.size() || (cmd.wCode != 3 && cmd.wCode != 18))
        return;
    const uint32_t extra = m_pKernel ? m_pKernel->ExtractChData(const_cast<uint16_t*>(cmd.wData), 21)
                                     : zk::records::ExtractChData(cmd.wData, 21);
    m_arExtraTime[cmd.wChannel] = int32_t(extra);
}

bool CFilterConditions::TestLongDur(const TAG_EV_DATA_OUT& hit)
{
    const uint32_t c = hit.wChannel;
    if (c >= m_arArmed.size())
        return false;
    SArmed& armed = m_arArmed[c];
    bool flagged = false;
    if (armed.bArmed) {
        // Disarmed before the comparison, so one armed end judges only the channel's next hit,
        // flagged or not.
        armed.bArmed = 0;
        // The signed second difference lets the microseconds exceed a million. A hit at 10 s,
        // 900000 µs with duration 65000, extra time 200000 and frequency 100 arms 1165020; the
        // next at 11 s, 100000 µs gives -65020 and is flagged. A start exactly at the end is
        // flagged too.
        const int64_t diff = int64_t(int32_t(hit.Time.nSec - armed.nSec)) * 1000000 + int64_t(hit.Time.nMicroSec) -
                             armed.nMicroSec;
        flagged = diff <= 0;
    }
    // Runs after the check, so a flagged hit that carries the bit itself arms the channel again
    // and a chain of such hits is followed.
    if (hit.wFlagsB & 0x04) {
        int64_t micro = int64_t(hit.Time.nMicroSec) + RoundToInt(Extract(hit, 15)) + m_arExtraTime[c];
        const double frequency = Extract(hit, 18);
        // A zero frequency adds nothing instead of dividing by zero.
        if (frequency != 0)
            micro += RoundToInt(2000.0 / frequency);
        armed.nSec = hit.Time.nSec;
        armed.nMicroSec = micro;
        armed.bArmed = 1;
    }
    return flagged;
}
