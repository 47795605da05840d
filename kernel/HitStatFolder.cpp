#include "HitStatFolder.h"

#include "Kernel.h"
#include "KernelTypes.h"
#include "common/TextField.h"
#include "hardware/UnitConv.h"
#include "hardware/ZelkorHard.h"

#include <algorithm>
#include <cmath>

using namespace zk::hitstat;

namespace
{

constexpr uint32_t kMaxAmp = 0x1FFFF; // code 5 has 17 bits

// Rounded dB of an energy in joules, as the statistics take it.
inline int EnergyDbRounded(double joules)
{
    return RoundToInt(zk::hard::EnergyDb(joules));
}

// The energy below which the rounded dB is negative lies at 10^-0.05 J; values this close to it are
// classified by computing their dB.
const double kNegJ = std::pow(10.0, -0.05);

} // namespace

void CHitStatFolder::Begin(CKernel* kernel, CZelkorHard* hard)
{
    m_pKernel = kernel;
    m_pHard = hard;
    m_bHitGain = kernel && kernel->m_bLiveConversion != 0;
    m_Channels.assign(hard ? hard->GetMaxChannel() : 0, SChannel{});
    m_bZeroAmp = false;
    m_bAnyJ = m_bAnyNegJ = m_bAnyNonNegJ = m_bZeroJ = false;
    m_dMaxJ = m_dMinJ = m_dMaxNegJ = m_dMinNonNegJ = 0.0;
}

int CHitStatFolder::AmpDb(uint32_t channel, int32_t gain, uint32_t amp) const
{
    TAG_EV_DATA_OUT h{};
    h.wChannel = uint16_t(channel);
    h.wAmp = uint16_t(amp & 0xFFFF);
    h.wFlags = amp > 0xFFFF ? 0x0008 : 0; // amplitude bit 16
    h.nGain = gain;
    return RoundToInt(m_pHard->Calc_Exact_Amp_dB(&h));
}

const CHitStatFolder::SFacts& CHitStatFolder::FactsOf(uint32_t channel, int32_t gain, SAmpClass** cls)
{
    SChannel& ch = m_Channels[channel];
    if (!ch.bKnown) {
        ch.bKnown = true;
        ch.bCorrection = m_pHard->HasEnergyCorrection(channel);
        ch.dBase = m_pHard->GetOscBase(channel);
    }
    if (ch.nLast < ch.facts.size() && ch.facts[ch.nLast].nGain == gain) {
        *cls = &ch.classes[ch.nLast];
        return ch.facts[ch.nLast];
    }
    for (size_t i = 0; i < ch.facts.size(); ++i)
        if (ch.facts[i].nGain == gain) {
            ch.nLast = i;
            *cls = &ch.classes[i];
            return ch.facts[i];
        }
    SFacts f;
    f.nGain = gain;
    f.dKmkV = m_pHard->GetChannelKmkV(channel, double(gain));
    // The largest amplitude of a negative rounded dB: the dB grows with the amplitude from 1 on.
    if (AmpDb(channel, gain, 1) < 0) {
        uint32_t lo = 1, hi = kMaxAmp;
        if (AmpDb(channel, gain, hi) < 0) {
            lo = hi;
        } else {
            while (hi - lo > 1) {
                const uint32_t mid = lo + (hi - lo) / 2;
                (AmpDb(channel, gain, mid) < 0 ? lo : hi) = mid;
            }
        }
        f.nNegAmpLimit = lo;
    }
    ch.facts.push_back(f);
    SAmpClass c;
    c.nGain = gain;
    ch.classes.push_back(c);
    ch.nLast = ch.facts.size() - 1;
    *cls = &ch.classes.back();
    return ch.facts.back();
}

CHitStatFolder::SHitValues CHitStatFolder::Fold(const TAG_EV_DATA_OUT& hit, UINT flags)
{
    SHitValues v{};
    if (!m_pKernel || !m_pHard)
        return v;
    CKernel& k = *m_pKernel;
    const uint32_t c = hit.wChannel;
    v.nAmp = zk::records::HitAmpCode(hit);
    v.dDuration = zk::records::HitDurationCode(hit);
    v.dRise = zk::records::HitRiseCode(hit);
    v.nCounts = zk::records::HitCountsCode(hit);
    if (c >= m_Channels.size()) {
        // A channel the configuration lacks: the kernel's own way.
        v.dEnergy = k.ConvertEnergy(const_cast<TAG_EV_DATA_OUT*>(&hit));
        v.dJoules = m_pHard->Calc_Exact_Ener_J(&hit);
        k.UpdateMinMaxStorages(const_cast<TAG_EV_DATA_OUT*>(&hit), flags);
        return v;
    }
    SAmpClass* cls = nullptr;
    const SFacts& f = FactsOf(c, m_bHitGain ? hit.nGain : 0, &cls);
    const SChannel& ch = m_Channels[c];
    UINT* w = k.m_nHitStat;
    double* d = k.m_dHitStat;

    // Amplitude: the word, microvolts, and the dB candidates.
    const uint32_t a = v.nAmp;
    FoldWord(a, w[W_MAX_AMP], w[W_MIN_AMP]);
    const double mkV = a == 0 ? 1.0 : f.dKmkV * a;
    FoldReal(mkV, d[D_AMP_MKV], d[D_MIN + D_AMP_MKV]);
    if (a == 0) {
        m_bZeroAmp = true;
    } else {
        cls->nMax = std::max(cls->nMax, a);
        cls->nMin = std::min(cls->nMin, a);
        if (a <= f.nNegAmpLimit)
            cls->nMaxNeg = std::max(cls->nMaxNeg, a);
        else
            cls->nMinNonNeg = std::min(cls->nMinNonNeg, a);
    }

    // Energy: joules and the dB candidates.
    v.dEnergy = zk::records::ConvertEnergy(hit, ch.bCorrection);
    v.dJoules = zk::hard::EnergyJ(v.dEnergy, f.dKmkV, ch.dBase);
    const double j = v.dJoules;
    if (!(j > 0.0)) {
        m_bZeroJ = true;
    } else {
        if (!m_bAnyJ) {
            m_dMaxJ = m_dMinJ = j;
            m_bAnyJ = true;
        } else {
            m_dMaxJ = std::max(m_dMaxJ, j);
            m_dMinJ = std::min(m_dMinJ, j);
        }
        bool negative = j < kNegJ;
        if (std::fabs(j - kNegJ) <= kNegJ * 1e-9)
            negative = EnergyDbRounded(j) < 0;
        if (negative) {
            m_dMaxNegJ = m_bAnyNegJ ? std::max(m_dMaxNegJ, j) : j;
            m_bAnyNegJ = true;
        } else {
            m_dMinNonNegJ = m_bAnyNonNegJ ? std::min(m_dMinNonNegJ, j) : j;
            m_bAnyNonNegJ = true;
        }
    }
    FoldReal(j, d[D_ENERGY_J], d[D_MIN + D_ENERGY_J]);

    // Times, counts and frequency.
    FoldWord(UINT(RoundToInt(v.dDuration)), w[W_MAX_DURATION], w[W_MIN_DURATION]);
    FoldWord(UINT(RoundToInt(v.dRise)), w[W_MAX_DURATION + 1], w[W_MIN_DURATION + 1]);
    FoldWord(v.nCounts, w[W_MAX_DURATION + 2], w[W_MIN_DURATION + 2]);
    FoldWord(UINT(RoundToInt(zk::records::HitFrequencyCode(hit, v.dDuration))), w[W_MAX_DURATION + 3],
             w[W_MIN_DURATION + 3]);
    w[W_MAX_LOCATION] = std::max<UINT>(w[W_MAX_LOCATION], UINT(hit.wFlagsB >> 4));

    // RMS amplitude and the two ratios.
    const double rms = v.dEnergy == 0.0 ? 1.0 : zk::hard::HitRmsMkV(v.dEnergy, f.dKmkV, v.dDuration, ch.dBase);
    FoldReal(rms, d[D_RMS], d[D_MIN + D_RMS]);
    FoldReal(rms != 0.0 ? mkV / rms : 0.0, d[D_PEAK_RMS], d[D_MIN + D_PEAK_RMS]);
    FoldReal(v.dDuration / std::max(v.dRise, 1.0), d[D_DUR_RISE], d[D_MIN + D_DUR_RISE]);

    // The signed result fields.
    if (flags != 0 && k.m_nCoordMode == 0) {
        if (flags & 2)
            FoldSigned(hit.nResult[1], w[W_MAX_FIELD40], w[W_MIN_FIELD40]);
        FoldSigned(hit.nResult[0], w[W_MAX_FIELD36], w[W_MIN_FIELD36]);
    }

    // Time since the channel's previous hit.
    if (!k.m_pHitCounts || !k.m_pLastHitTime || c >= k.GetTableChannels())
        return v;
    if (k.m_pHitCounts[c] > 1) {
        const TAG_AETIME& last = k.m_pLastHitTime[c];
        int64_t dt = (int64_t(hit.Time.nSec) - int64_t(last.nSec)) * 1000000 + int64_t(hit.Time.nMicroSec) -
                     int64_t(last.nMicroSec);
        if (dt <= 0)
            return v;
        dt = std::min<int64_t>(dt, MAX_INTERVAL_US);
        FoldWord(UINT(dt), w[W_MAX_INTERVAL], w[W_MIN_INTERVAL]);
    }
    k.m_pLastHitTime[c] = hit.Time;
    return v;
}

double CHitStatFolder::Joules(const TAG_EV_DATA_OUT& hit)
{
    if (!m_pKernel || !m_pHard)
        return 0.0;
    const uint32_t c = hit.wChannel;
    if (c >= m_Channels.size())
        return m_pHard->Calc_Exact_Ener_J(&hit);
    SAmpClass* cls = nullptr;
    const SFacts& f = FactsOf(c, m_bHitGain ? hit.nGain : 0, &cls);
    const SChannel& ch = m_Channels[c];
    return zk::hard::EnergyJ(zk::records::ConvertEnergy(hit, ch.bCorrection), f.dKmkV, ch.dBase);
}

void CHitStatFolder::FlushChannel(uint32_t channel)
{
    if (!m_pKernel || channel >= m_Channels.size())
        return;
    UINT* w = m_pKernel->m_nHitStat;
    SChannel& ch = m_Channels[channel];
    for (SAmpClass& cls : ch.classes) {
        if (cls.nMax == 0)
            continue;
        for (uint32_t a : {cls.nMax, cls.nMin, cls.nMaxNeg, cls.nMinNonNeg})
            if (a != 0 && a != 0xFFFFFFFF)
                FoldWord(UINT(AmpDb(channel, cls.nGain, a)), w[W_MAX_AMP_DB], w[W_MIN_AMP_DB]);
        cls = SAmpClass{cls.nGain};
    }
}

void CHitStatFolder::ChannelChanged(uint32_t channel)
{
    // The candidates still have the channel's present settings; the facts are asked again.
    FlushChannel(channel);
    if (channel < m_Channels.size())
        m_Channels[channel] = SChannel{};
}

void CHitStatFolder::Flush()
{
    if (!m_pKernel)
        return;
    UINT* w = m_pKernel->m_nHitStat;
    for (uint32_t c = 0; c < m_Channels.size(); ++c)
        FlushChannel(c);
    if (m_bZeroAmp)
        FoldWord(0, w[W_MAX_AMP_DB], w[W_MIN_AMP_DB]);
    m_bZeroAmp = false;
    if (m_bZeroJ)
        FoldWord(0, w[W_MAX_ENERGY_DB], w[W_MIN_ENERGY_DB]);
    if (m_bAnyJ)
        for (double j : {m_dMaxJ, m_dMinJ})
            FoldWord(UINT(EnergyDbRounded(j)), w[W_MAX_ENERGY_DB], w[W_MIN_ENERGY_DB]);
    if (m_bAnyNegJ)
        FoldWord(UINT(EnergyDbRounded(m_dMaxNegJ)), w[W_MAX_ENERGY_DB], w[W_MIN_ENERGY_DB]);
    if (m_bAnyNonNegJ)
        FoldWord(UINT(EnergyDbRounded(m_dMinNonNegJ)), w[W_MAX_ENERGY_DB], w[W_MIN_ENERGY_DB]);
    m_bZeroJ = m_bAnyJ = m_bAnyNegJ = m_bAnyNonNegJ = false;
}
