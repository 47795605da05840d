/*
 * Accumulates the extremes of hit parameters and turns them into the four statistics rows. AddHits
 * restarts the block extremes at the first hit of each block and carries the overall extremes on;
 * Rows then subtracts the block's minimum from its maximum and widens the largest spread with the
 * result. Time, duration and rise time are kept in hit records, the remaining values in
 * SSyncParams. For a block the order is therefore AddHits, then Rows, then Cell for each column,
 * with QueryStart beforehand to begin a new series.
 */
#include "SyncStat.h"

#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <algorithm>

namespace
{

// Applies fn to every value of the three sets, field by field (out may be one of a and b).
template <class Fn> void EachValue(SSyncParams& out, const SSyncParams& a, const SSyncParams& b, Fn fn)
{
    // Each field is read from both inputs before it is written and depends on no other field,
    // which is why out may be one of the inputs. A field added to SSyncParams needs a line here,
    // or the extremes and spreads will not follow it.
    out.nAmp = fn(a.nAmp, b.nAmp);
    out.dAmpMkV = fn(a.dAmpMkV, b.dAmpMkV);
    out.dAmpDb = fn(a.dAmpDb, b.dAmpDb);
    out.dRmsMkV = fn(a.dRmsMkV, b.dRmsMkV);
    out.dPeakRms = fn(a.dPeakRms, b.dPeakRms);
    out.dAmpCounts = fn(a.dAmpCounts, b.dAmpCounts);
    out.dLnAmpCounts = fn(a.dLnAmpCounts, b.dLnAmpCounts);
    out.dFrequency = fn(a.dFrequency, b.dFrequency);
    out.dEnergyAdc = fn(a.dEnergyAdc, b.dEnergyAdc);
    out.dEnergyJ = fn(a.dEnergyJ, b.dEnergyJ);
    out.dEnergyDb = fn(a.dEnergyDb, b.dEnergyDb);
    out.dMarse = fn(a.dMarse, b.dMarse);
    out.dDuration = fn(a.dDuration, b.dDuration);
    out.dRise = fn(a.dRise, b.dRise);
    out.nCounts = fn(a.nCounts, b.nCounts);
}

// On a tie, or when a comparison with NaN fails, the first argument stays, which is the value held
// so far.
struct SSmaller {
    template <class T> T operator()(T a, T b) const { return b < a ? b : a; }
};
struct SLarger {
    template <class T> T operator()(T a, T b) const { return b > a ? b : a; }
};
struct SDifference {
    template <class T> T operator()(T a, T b) const { return T(a - b); }
};

double Field(const TAG_EV_DATA_OUT& h, uint16_t code)
{
    return zk::records::ExtractData(h, code);
}

// Seconds, microseconds and the sub-microsecond part move together, so a time is never mixed from
// two hits.
void TakeTime(TAG_EV_DATA_OUT& to, const TAG_EV_DATA_OUT& from)
{
    to.Time = from.Time;
    to.bSubMicro = from.bSubMicro;
}

} // namespace

SSyncParams CSyncStat::KernelParams(CKernel& k, const TAG_EV_DATA_OUT& hit)
{
    auto* h = const_cast<TAG_EV_DATA_OUT*>(&hit);
    SSyncParams p;
    p.nAmp = RoundToInt(k.ExtractData(h, 5));
    p.dAmpMkV = k.Calc_Exact_Amp_mkV(h);
    p.dAmpDb = k.Calc_Exact_Amp_dB(h);
    double rms = 0;
    // The value wanted comes back through the pointer and the return value is not used; rms starts
    // at 0 in case nothing is written.
    k.Calc_Exact_AmpRms_dB(h, &rms);
    p.dRmsMkV = rms;
    // Without an RMS value the ratio is 0 instead of a division by zero; 500 over 125 gives 4.
    p.dPeakRms = rms != 0.0 ? p.dAmpMkV / rms : 0.0;
    p.dAmpCounts = k.ExtractData(h, 10);
    p.dLnAmpCounts = k.ExtractData(h, 25);
    p.dFrequency = k.ExtractData(h, 18);
    p.dEnergyAdc = k.ConvertEnergy(h);
    p.dEnergyJ = k.Calc_Exact_Ener_J(h);
    p.dEnergyDb = k.Calc_Exact_Ener_dB(h);
    p.dMarse = k.Calc_Exact_Ener_MARSE(h);
    p.dDuration = k.ExtractData(h, 15);
    p.dRise = k.ExtractData(h, 16);
    p.nCounts = RoundToInt(k.ExtractData(h, 17));
    return p;
}

// The raw duration has 19 bits: the low 16 go to wDuration, the upper three to bits 0 to 2 of
// wFlags, and the other flags stay. 70000 is stored as 4464 with a 1 in the flags, and DurationRaw
// joins them again.
void CSyncStat::SetDurationRaw(TAG_EV_DATA_OUT& h, uint32_t raw)
{
    h.wDuration = uint16_t(raw & 0xFFFF);
    h.wFlags = uint16_t((h.wFlags & ~7u) | ((raw >> 16) & 7u));
}

// Split like the duration, but the upper three bits go to bits 4 to 6 of wFlags; 70000 is stored
// as 4464 with 0x10 in the flags.
void CSyncStat::SetRiseRaw(TAG_EV_DATA_OUT& h, uint32_t raw)
{
    h.wRiseTime = uint16_t(raw & 0xFFFF);
    h.wFlags = uint16_t((h.wFlags & ~0x70u) | (((raw >> 16) & 7u) << 4));
}

// Expects max not to be earlier than min, since the seconds are stored unsigned.
void CSyncStat::SpreadTime(const TAG_EV_DATA_OUT& max, const TAG_EV_DATA_OUT& min, TAG_EV_DATA_OUT* out)
{
    int64_t seconds = int64_t(max.Time.nSec) - int64_t(min.Time.nSec);
    int64_t micro = int64_t(max.Time.nMicroSec) - int64_t(min.Time.nMicroSec);
    // 5 s 100 us minus 3 s 900000 us gives -899900 us, which becomes 100100 us after borrowing,
    // with 1 s left.
    if (max.Time.nMicroSec < min.Time.nMicroSec) {
        micro += 1000000;
        --seconds;
    }
    int hundredths = int(max.bSubMicro) - int(min.bSubMicro);
    if (max.bSubMicro < min.bSubMicro) {
        hundredths += 100;
        // With no microsecond to borrow from, a second is broken up first: 5 s 0 us 10 hundredths
        // minus 4 s 0 us 20 hundredths gives 0 s 999999 us 90 hundredths.
        if (micro == 0) {
            micro = 1000000;
            --seconds;
        }
        --micro;
    }
    out->Time.nSec = uint32_t(seconds);
    out->Time.nMicroSec = int32_t(micro);
    out->bSubMicro = uint8_t(hundredths);
}

// Zeroed records are the start signal for the other methods: wFlagsB 0 makes Rows take the next
// spread outright, and nAmp 0 makes AddHits do the same for the overall minimum. The block
// extremes need no reset, as the first hit of a block overwrites them.
void CSyncStat::QueryStart()
{
    m_Largest = TAG_EV_DATA_OUT{};
    m_OverallMax = SSyncParams{};
}

void CSyncStat::AddHits(const TAG_EV_DATA_OUT* hits, size_t count, const ParamsOf& params)
{
    for (size_t i = 0; hits && i < count; ++i) {
        const TAG_EV_DATA_OUT& h = hits[i];
        const SSyncParams p = params(h);
        // The first hit seeds both extremes; starting from zeroes would hold every minimum of
        // positive values at 0. A block without hits leaves the previous block's extremes in
        // place.
        if (i == 0) {
            m_BlockMin = m_BlockMax = h;
            m_SetMin = m_SetMax = p;
        } else {
            using zk::records::IsEventLater;
            if (IsEventLater(m_BlockMin.Time, h.Time, m_BlockMin.bSubMicro, h.bSubMicro))
                TakeTime(m_BlockMin, h);
            if (IsEventLater(h.Time, m_BlockMax.Time, h.bSubMicro, m_BlockMax.bSubMicro))
                TakeTime(m_BlockMax, h);
            // Compared as converted values, but the raw field is what gets moved into the extreme
            // record.
            const double duration = Field(h, 15);
            if (duration < Field(m_BlockMin, 15))
                SetDurationRaw(m_BlockMin, DurationRaw(h));
            if (duration > Field(m_BlockMax, 15))
                SetDurationRaw(m_BlockMax, DurationRaw(h));
            const double rise = Field(h, 16);
            if (rise < Field(m_BlockMin, 16))
                SetRiseRaw(m_BlockMin, RiseRaw(h));
            if (rise > Field(m_BlockMax, 16))
                SetRiseRaw(m_BlockMax, RiseRaw(h));
            EachValue(m_SetMin, m_SetMin, p, SSmaller{});
            EachValue(m_SetMax, m_SetMax, p, SLarger{});
        }
        // The overall smallest values are taken outright until a largest amplitude is known.
        if (m_OverallMax.nAmp == 0)
            m_OverallMin = m_SetMin;
        else
            EachValue(m_OverallMin, m_OverallMin, m_SetMin, SSmaller{});
        // Has to follow the minimum, whose test above reads the amplitude as it stood before this
        // hit.
        EachValue(m_OverallMax, m_OverallMax, m_SetMax, SLarger{});
    }
}

// Besides building the rows this advances the largest spread, so it belongs after the block's
// AddHits.
std::array<CSyncStat::SRow, 4> CSyncStat::Rows()
{
    // DA: the block's spread, on a copy of the block maximum.
    SRow da;
    da.nKind = KIND_DA;
    da.Rec = m_BlockMax;
    SpreadTime(m_BlockMax, m_BlockMin, &da.Rec);
    // The record stores time steps, so a difference in microseconds is divided by the step length
    // and rounded: 12.5 us at a step of 0.5 us gives 25. A step of 0 gives 0, and negative results
    // are raised to 0 before the unsigned cast.
    const double quant = zk::records::ExtractTimeQuant(m_BlockMax.wFlags, 10);
    auto raw = [quant](double us) {
        return uint32_t(std::max(0, RoundToInt(quant != 0.0 ? us / quant : 0.0)));
    };
    SetDurationRaw(da.Rec, raw(Field(m_BlockMax, 15) - Field(m_BlockMin, 15)));
    SetRiseRaw(da.Rec, raw(Field(m_BlockMax, 16) - Field(m_BlockMin, 16)));
    EachValue(da.Set, m_SetMax, m_SetMin, SDifference{});

    // DB: the largest spread since the reset.
    if (m_Largest.wFlagsB == 0) {
        // wFlagsB is set to 1 once a spread is held, so later blocks are compared with it instead
        // of replacing it.
        m_Largest = da.Rec;
        m_Largest.wFlagsB = 1;
        m_SetLargest = da.Set;
    }
    // A spread is held in the form of a time, so the later of two is the longer one. Time,
    // duration and rise time are widened separately and may come from different blocks.
    if (zk::records::IsEventLater(da.Rec.Time, m_Largest.Time, da.Rec.bSubMicro, m_Largest.bSubMicro))
        TakeTime(m_Largest, da.Rec);
    if (Field(da.Rec, 15) > Field(m_Largest, 15))
        SetDurationRaw(m_Largest, DurationRaw(da.Rec));
    if (Field(da.Rec, 16) > Field(m_Largest, 16))
        SetRiseRaw(m_Largest, RiseRaw(da.Rec));
    EachValue(m_SetLargest, m_SetLargest, da.Set, SLarger{});
    SRow db;
    db.nKind = KIND_DB;
    db.Rec = m_Largest;
    db.Set = m_SetLargest;

    // These two rows borrow the record of the block's spread only for its flags, which set the
    // decimals; Cell takes their durations and rise times from the parameter set and shows no
    // time.
    SRow max{KIND_MAX, da.Rec, m_OverallMax};
    SRow min{KIND_MIN, da.Rec, m_OverallMin};
    return {da, db, max, min};
}

QString CSyncStat::Label(int kind)
{
    switch (kind) {
    case KIND_DB:
        return QStringLiteral("DB    ");
    case KIND_DA:
        return QStringLiteral("DA    ");
    case KIND_MAX:
        return QStringLiteral("MAXB");
    default:
        return QStringLiteral("MINB");
    }
}

QString CSyncStat::Cell(int code, const SRow& row)
{
    const bool spread = row.nKind == KIND_DA || row.nKind == KIND_DB;
    const SSyncParams& s = row.Set;
    const int digits = zk::records::ExtractTimeDigit(row.Rec.wFlags);
    switch (code) {
    case 2: {
        // The overall extremes have no time of their own, only the spreads do.
        if (!spread)
            return QStringLiteral("-");
        QString t = QString::asprintf("%02d.%06d", int(row.Rec.Time.nSec), int(row.Rec.Time.nMicroSec));
        // The hundredths are cut to one digit: 1 s 250 us with 37 hundredths reads "01.000250.3".
        if (digits != 0)
            t += QString::asprintf(".%01d", int(row.Rec.bSubMicro / 10));
        return t;
    }
    case 5:
        return QString::asprintf("%d", s.nAmp);
    case 6:
        return QString::asprintf("%.1f", s.dAmpMkV);
    case 7:
        return QString::asprintf("%.1f", s.dAmpDb);
    case 8:
        return QString::asprintf("%.1f", s.dRmsMkV);
    case 9:
        return QString::asprintf("%.1f", s.dPeakRms);
    case 10:
        return QString::asprintf("%.3f", s.dAmpCounts);
    case 25:
        return QString::asprintf("%.5f", s.dLnAmpCounts);
    case 11:
        return QString::asprintf("%.2e", s.dEnergyAdc);
    case 12:
        return QString::asprintf("%.2e", s.dEnergyJ);
    case 14:
        return QString::asprintf("%.2e", s.dMarse);
    case 13:
        return QString::asprintf("%.1f", s.dEnergyDb);
    case 15:
    case 16: {
        // A spread's duration and rise time are in its record, those of the overall extremes in
        // their parameter set.
        const double v = spread ? Field(row.Rec, uint16_t(code)) : (code == 15 ? s.dDuration : s.dRise);
        return QString::asprintf("%.*f", digits, v);
    }
    case 17:
        return QString::asprintf("%u", uint32_t(s.nCounts));
    case 18:
        return QString::asprintf("%u", uint32_t(RoundToInt(s.dFrequency)));
    case 1:
    case 3:
    case 4:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
        // These columns carry no statistic. Other codes without one, such as the row number, stay
        // empty, so as first column they show just the label that StatRow puts in front.
        return QStringLiteral("-");
    default:
        return QString();
    }
}
