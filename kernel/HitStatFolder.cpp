/*
 * Folds hits into the kernel's largest and smallest values, block by block. Begin binds the kernel
 * and hardware manager and discards kept candidates, so Flush belongs before a new Begin. Folding
 * gathers codes and channel facts, does the arithmetic on whole arrays, then compares in hit
 * order. The dB extremes wait in the folder until Flush, or ChannelChanged for one channel's
 * amplitudes, converts them with the settings the hardware manager has at that moment.
 */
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

// RoundToInt without a branch on the halves (the frequencies' fractions are anything): the same
// result inside the int range, RoundToInt itself beyond it.
inline int RoundToIntFlat(double x)
{
    // The strict bounds leave room for the step away from zero: truncation gives at most
    // 2147483646 and at least -2147483647, so adding or taking 1 cannot overflow. NaN fails the
    // comparisons and goes to RoundToInt too.
    if (!(x > -2147483648.0 && x < 2147483647.0))
        return RoundToInt(x);
    const int i = int(x);
    const double f = x - double(i);
    // Halves go away from zero: 2.5 gives i = 2 and f = 0.5, so 3; -2.5 gives -2 and -0.5, so -3.
    return i + int(f >= 0.5) - int(f <= -0.5);
}

constexpr size_t kWords = sizeof(CKernel::m_nHitStat) / sizeof(UINT);
constexpr size_t kReals = sizeof(CKernel::m_dHitStat) / sizeof(double);

} // namespace

CHitStatFolder::CHitStatFolder() : m_pMath(std::make_unique<SHitBlockMath>()) {}

CHitStatFolder::~CHitStatFolder() = default;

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

// Asks the hardware manager through a made-up hit that carries just channel, gain and amplitude.
// An amplitude above 16 bits is split: 70000 becomes wAmp 4464 with flag 0x0008.
int CHitStatFolder::AmpDb(uint32_t channel, int32_t gain, uint32_t amp) const
{
    TAG_EV_DATA_OUT h{};
    h.wChannel = uint16_t(channel);
    h.wAmp = uint16_t(amp & 0xFFFF);
    h.wFlags = amp > 0xFFFF ? 0x0008 : 0; // amplitude bit 16
    h.nGain = gain;
    return RoundToInt(m_pHard->Calc_Exact_Amp_dB(&h));
}

// Returns an index valid for both facts and classes, adding an entry to each when the gain is new.
// The channel must be below m_Channels.size(), which the callers check first.
size_t CHitStatFolder::FactsOf(uint32_t channel, int32_t gain)
{
    SChannel& ch = m_Channels[channel];
    if (ch.nLast < ch.facts.size() && ch.facts[ch.nLast].nGain == gain)
        return ch.nLast;
    if (!ch.bKnown) {
        ch.bKnown = true;
        ch.bCorrection = m_pHard->HasEnergyCorrection(channel);
        ch.dBase = m_pHard->GetOscBase(channel);
    }
    for (size_t i = 0; i < ch.facts.size(); ++i)
        if (ch.facts[i].nGain == gain) {
            ch.nLast = i;
            return i;
        }
    SFacts f;
    f.nGain = gain;
    f.dKmkV = m_pHard->GetChannelKmkV(channel, double(gain));
    // The largest amplitude of a negative rounded dB: the dB grows with the amplitude from 1 on.
    if (AmpDb(channel, gain, 1) < 0) {
        // If even the largest amplitude has a negative dB, the limit becomes kMaxAmp and all
        // amplitudes above 0 count as negative.
        uint32_t lo = 1, hi = kMaxAmp;
        if (AmpDb(channel, gain, hi) < 0) {
            lo = hi;
        } else {
            // Throughout the search lo has a negative rounded dB and hi does not, so once they are
            // neighbours lo is the limit: lo = 9 and hi = 10 give 9.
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
    return ch.nLast;
}

// The kernel folds into its own arrays here, so a caller holding local copies must write them back
// before the call and reload them after it. The hit is not counted.
CHitStatFolder::SHitValues CHitStatFolder::FoldForeign(const TAG_EV_DATA_OUT& hit, UINT flags)
{
    CKernel& k = *m_pKernel;
    SHitValues v{};
    v.nAmp = zk::records::HitAmpCode(hit);
    v.dDuration = zk::records::HitDurationCode(hit);
    v.dRise = zk::records::HitRiseCode(hit);
    v.nCounts = zk::records::HitCountsCode(hit);
    v.dEnergy = k.ConvertEnergy(const_cast<TAG_EV_DATA_OUT*>(&hit));
    v.dJoules = m_pHard->Calc_Exact_Ener_J(&hit);
    k.UpdateMinMaxStorages(const_cast<TAG_EV_DATA_OUT*>(&hit), flags);
    return v;
}

void CHitStatFolder::FoldBlock(const TAG_EV_DATA_OUT* hits, size_t n, UINT flags, SHitValues* values)
{
    FoldHits(hits, n, flags, values, true);
}

CHitStatFolder::SHitValues CHitStatFolder::Fold(const TAG_EV_DATA_OUT& hit, UINT flags)
{
    SHitValues v{};
    FoldHits(&hit, 1, flags, &v, false);
    return v;
}

void CHitStatFolder::FoldHits(const TAG_EV_DATA_OUT* hits, size_t n, UINT flags, SHitValues* values, bool countHits)
{
    if (!m_pKernel || !m_pHard)
        return;
    CKernel& k = *m_pKernel;
    const size_t channels = m_Channels.size();
    UINT* const hitCounts = k.m_pHitCounts;
    TAG_AETIME* const lastTime = k.m_pLastHitTime;
    // A limit of 0 switches counting off, either because the caller has counted already or because
    // there is no count array.
    const size_t table = countHits && hitCounts ? std::min<size_t>(channels, k.GetTableChannels()) : 0;
    const size_t timeTable = hitCounts && lastTime ? k.GetTableChannels() : 0;
    const bool signedFields = flags != 0 && k.m_nCoordMode == 0;
    const bool field40 = signedFields && (flags & 2) != 0;
    SHitBlockMath& m = *m_pMath;
    for (size_t first = 0; first < n; first += kBlock) {
        const TAG_EV_DATA_OUT* h = hits + first;
        const size_t count = std::min(kBlock, n - first);

        // 1. Each hit's codes and its channel's facts.
        for (size_t i = 0; i < count; ++i) {
            const TAG_EV_DATA_OUT& hit = h[i];
            const uint32_t c = hit.wChannel;
            if (c >= channels) {
                // Computed beside the others, not folded (the kernel folds it in step 3).
                m.dAmp[i] = m.dEnergy[i] = m.dDur[i] = m.dRise[i] = m.dFreqNum[i] = 0.0;
                // Ones keep the divisions of Compute defined; the results of this slot are not
                // read, as its class pointer is null.
                m.dKmkV[i] = m.dBase[i] = 1.0;
                continue;
            }
            const size_t e = FactsOf(c, m_bHitGain ? hit.nGain : 0);
            const SChannel& ch = m_Channels[c];
            // An index and not a pointer: a new gain later in the block grows the channel's lists,
            // which can move their elements and leave a pointer taken here dangling.
            m_nEntry[i] = uint16_t(e);
            m_nNegLimit[i] = ch.facts[e].nNegAmpLimit;
            m.dAmp[i] = double(zk::records::HitAmpCode(hit));
            m.dKmkV[i] = ch.facts[e].dKmkV;
            m.dBase[i] = ch.dBase;
            m.dEnergy[i] = zk::records::ConvertEnergy(hit, ch.bCorrection);
            m.dDur[i] = zk::records::HitDurationCode(hit);
            m.dRise[i] = zk::records::HitRiseCode(hit);
            // Code 18's numerator (HitFrequencyCode).
            if (hit.wFlags == 0) {
                m.dFreqNum[i] = hit.wCounts * 1000.0;
            } else {
                // The second count has 18 bits, the upper two from bits 8 and 9 of wFlags: 0x0100
                // with wEnergy[0] = 10 gives 65546, and times 500 that is 32773000. If it is 0,
                // the ordinary counts serve instead.
                const uint32_t second = ((hit.wFlags >> 8) & 3u) * 65536u + hit.wEnergy[0];
                m.dFreqNum[i] = second != 0 ? second * 500.0 : zk::records::HitCountsCode(hit) * 1000.0;
            }
        }

        // The classes (a later hit of the block may have added one to its channel's list).
        for (size_t i = 0; i < count; ++i)
            m_pClass[i] = h[i].wChannel < channels ? &m_Channels[h[i].wChannel].classes[m_nEntry[i]] : nullptr;

        // 2. The divisions and square roots of the block.
        m.Compute(count);

        // 3. The extremes, in the hits' order, in local copies (nothing else is written meanwhile).
        UINT w[kWords];
        double d[kReals];
        bool zeroAmp = m_bZeroAmp, zeroJ = m_bZeroJ;
        bool anyJ = m_bAnyJ, anyNegJ = m_bAnyNegJ, anyNonNegJ = m_bAnyNonNegJ;
        double maxJ = m_dMaxJ, minJ = m_dMinJ, maxNegJ = m_dMaxNegJ, minNonNegJ = m_dMinNonNegJ;
        const auto load = [&] {
            std::copy(std::begin(k.m_nHitStat), std::end(k.m_nHitStat), w);
            std::copy(std::begin(k.m_dHitStat), std::end(k.m_dHitStat), d);
        };
        const auto store = [&] {
            std::copy(w, w + kWords, k.m_nHitStat);
            std::copy(d, d + kReals, k.m_dHitStat);
        };
        load();
        for (size_t i = 0; i < count; ++i) {
            const TAG_EV_DATA_OUT& hit = h[i];
            const uint32_t c = hit.wChannel;
            SAmpClass* const cls = m_pClass[i];
            if (!cls) {
                // Without the store the kernel would compare this hit with stale extremes; without
                // the load afterwards, the next store would overwrite what it found.
                store();
                const SHitValues v = FoldForeign(hit, flags);
                if (values)
                    values[first + i] = v;
                load();
                continue;
            }
            // Counting comes before the interval step below, which reads a count above 1 as the
            // sign of an earlier hit.
            if (c < table)
                ++hitCounts[c];

            // Amplitude: the word, microvolts, and the dB candidates.
            const uint32_t a = zk::records::HitAmpCode(hit);
            FoldWord(a, w[W_MAX_AMP], w[W_MIN_AMP]);
            FoldReal(m.dMkV[i], d[D_AMP_MKV], d[D_MIN + D_AMP_MKV]);
            // Zero stays out of the class, so nMax == 0 can mark a class without candidates.
            if (a == 0) {
                zeroAmp = true;
            } else {
                cls->nMax = std::max(cls->nMax, a);
                cls->nMin = std::min(cls->nMin, a);
                // Comparing with the limit replaces a dB computation: with a limit of 9, amplitude
                // 5 is a candidate for nMaxNeg and 12 for nMinNonNeg.
                if (a <= m_nNegLimit[i])
                    cls->nMaxNeg = std::max(cls->nMaxNeg, a);
                else
                    cls->nMinNonNeg = std::min(cls->nMinNonNeg, a);
            }

            // Energy: joules and the dB candidates.
            const double j = m.dJoules[i];
            // Written as a negation so that NaN also lands here and does not become a candidate.
            if (!(j > 0.0)) {
                zeroJ = true;
            } else {
                if (!anyJ) {
                    maxJ = minJ = j;
                    anyJ = true;
                } else {
                    maxJ = std::max(maxJ, j);
                    minJ = std::min(minJ, j);
                }
                bool negative = j < kNegJ;
                // This close to the limit, rounding errors in pow and in the dB formula could
                // disagree about the sign, so the rounded dB itself decides.
                if (std::fabs(j - kNegJ) <= kNegJ * 1e-9)
                    negative = EnergyDbRounded(j) < 0;
                if (negative) {
                    maxNegJ = anyNegJ ? std::max(maxNegJ, j) : j;
                    anyNegJ = true;
                } else {
                    minNonNegJ = anyNonNegJ ? std::min(minNonNegJ, j) : j;
                    anyNonNegJ = true;
                }
            }
            FoldReal(j, d[D_ENERGY_J], d[D_MIN + D_ENERGY_J]);

            // Times, counts and frequency.
            const uint32_t counts = zk::records::HitCountsCode(hit);
            FoldWord(UINT(zk::records::HitDurationRounded(hit)), w[W_MAX_DURATION], w[W_MIN_DURATION]);
            FoldWord(UINT(zk::records::HitRiseRounded(hit)), w[W_MAX_DURATION + 1], w[W_MIN_DURATION + 1]);
            FoldWord(counts, w[W_MAX_DURATION + 2], w[W_MIN_DURATION + 2]);
            FoldWord(UINT(RoundToIntFlat(m.dFreq[i])), w[W_MAX_DURATION + 3], w[W_MIN_DURATION + 3]);
            w[W_MAX_LOCATION] = std::max<UINT>(w[W_MAX_LOCATION], UINT(hit.wFlagsB >> 4));

            // RMS amplitude and the two ratios.
            FoldReal(m.dRms[i], d[D_RMS], d[D_MIN + D_RMS]);
            FoldReal(m.dPeakRms[i], d[D_PEAK_RMS], d[D_MIN + D_PEAK_RMS]);
            FoldReal(m.dDurRise[i], d[D_DUR_RISE], d[D_MIN + D_DUR_RISE]);

            // The signed result fields.
            if (signedFields) {
                if (field40)
                    FoldSigned(hit.nResult[1], w[W_MAX_FIELD40], w[W_MIN_FIELD40]);
                FoldSigned(hit.nResult[0], w[W_MAX_FIELD36], w[W_MIN_FIELD36]);
            }

            if (values)
                values[first + i] = SHitValues{a, m.dDur[i], m.dRise[i], counts, m.dEnergy[i], j};

            // Time since the channel's previous hit.
            if (c >= timeTable)
                continue;
            if (hitCounts[c] > 1) {
                const TAG_AETIME& last = lastTime[c];
                int64_t dt = (int64_t(hit.Time.nSec) - int64_t(last.nSec)) * 1000000 + int64_t(hit.Time.nMicroSec) -
                             int64_t(last.nMicroSec);
                // A hit not later than the stored time gives no interval and leaves lastTime
                // alone, so the next interval is still measured from the later time.
                if (dt <= 0)
                    continue;
                dt = std::min<int64_t>(dt, MAX_INTERVAL_US);
                FoldWord(UINT(dt), w[W_MAX_INTERVAL], w[W_MIN_INTERVAL]);
            }
            lastTime[c] = hit.Time;
        }
        store();
        m_bZeroAmp = zeroAmp;
        m_bZeroJ = zeroJ;
        m_bAnyJ = anyJ;
        m_bAnyNegJ = anyNegJ;
        m_bAnyNonNegJ = anyNonNegJ;
        m_dMaxJ = maxJ;
        m_dMinJ = minJ;
        m_dMaxNegJ = maxNegJ;
        m_dMinNonNegJ = minNonNegJ;
    }
}

// A gain not met before adds an entry with an empty class, which FlushChannel skips. Without a
// kernel and hardware manager the answer is 0.
double CHitStatFolder::Joules(const TAG_EV_DATA_OUT& hit)
{
    if (!m_pKernel || !m_pHard)
        return 0.0;
    const uint32_t c = hit.wChannel;
    if (c >= m_Channels.size())
        return m_pHard->Calc_Exact_Ener_J(&hit);
    const size_t e = FactsOf(c, m_bHitGain ? hit.nGain : 0);
    const SChannel& ch = m_Channels[c];
    return zk::hard::EnergyJ(zk::records::ConvertEnergy(hit, ch.bCorrection), ch.facts[e].dKmkV, ch.dBase);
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
        // As unsigned words -1 is 4294967295 and -20 is 4294967276. With negatives present the
        // maximum comes from nMaxNeg, otherwise from nMax; the minimum comes from nMinNonNeg, or
        // from nMin when all are negative. The values 0 and 0xFFFFFFFF mark a missing candidate.
        for (uint32_t a : {cls.nMax, cls.nMin, cls.nMaxNeg, cls.nMinNonNeg})
            if (a != 0 && a != 0xFFFFFFFF)
                FoldWord(UINT(AmpDb(channel, cls.nGain, a)), w[W_MAX_AMP_DB], w[W_MIN_AMP_DB]);
        // The class is emptied but keeps its gain, so classes stays in step with facts and folding
        // can go on.
        cls = SAmpClass{cls.nGain};
    }
}

// Must run before the hardware manager takes the new settings, or AmpDb would convert old
// amplitudes with them. Energy candidates need no flush here, being joules already converted when
// folded.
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
    // One set of energy candidates serves the whole folder, because joules of different channels
    // and gains compare directly.
    if (m_bAnyJ)
        for (double j : {m_dMaxJ, m_dMinJ})
            FoldWord(UINT(EnergyDbRounded(j)), w[W_MAX_ENERGY_DB], w[W_MIN_ENERGY_DB]);
    if (m_bAnyNegJ)
        FoldWord(UINT(EnergyDbRounded(m_dMaxNegJ)), w[W_MAX_ENERGY_DB], w[W_MIN_ENERGY_DB]);
    if (m_bAnyNonNegJ)
        FoldWord(UINT(EnergyDbRounded(m_dMinNonNegJ)), w[W_MAX_ENERGY_DB], w[W_MIN_ENERGY_DB]);
    // Clearing the flags is enough: the next energy then replaces the stale doubles instead of
    // being compared with them.
    m_bZeroJ = m_bAnyJ = m_bAnyNegJ = m_bAnyNonNegJ = false;
}
