// CHitStatFolder: folds the hits of a stored file into the kernel's stored-hit statistics with the
// result of CKernel::UpdateMinMaxStorages, at a fraction of its cost, for the loaders that read
// millions of hits.
//
// The conversion values of a channel (microvolt factor, base frequency, energy correction) are
// asked of the hardware manager once per channel (and hit gain, when the conversions take the
// gain carried with the data). The two dB quantities are not computed per hit: the rounded dB of an
// amplitude grows with the amplitude within one channel and gain, that of an energy with the
// energy, and the statistics compare the rounded values as unsigned words, where every negative
// value lies above every other. So the extremes of the unsigned words are among four candidates
// of each class: the largest and smallest value, the largest with a negative rounded dB and the
// smallest with a non-negative one. The folder keeps those candidates and converts them when
// Flush is called; until then the kernel's dB words lag behind (everything else is current).
#pragma once

#include "KernelRecords.h"
#include "platform/Win.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CKernel;
class CZelkorHard;

namespace zk::hitstat
{
// One quantity into the extremes of the statistics (the words compare unsigned).
inline void FoldWord(UINT value, UINT& maximum, UINT& minimum)
{
    if (value > maximum)
        maximum = value;
    if (value < minimum)
        minimum = value;
}

inline void FoldReal(double value, double& maximum, double& minimum)
{
    if (value > maximum)
        maximum = value;
    if (value < minimum)
        minimum = value;
}

// A signed result field; the marks of no value and of a taken field are not values.
inline void FoldSigned(int32_t value, UINT& maximum, UINT& minimum)
{
    if (value == HIT_NO_VALUE || value == HIT_TAKEN)
        return;
    if (value > int32_t(maximum))
        maximum = UINT(value);
    if (value < int32_t(minimum))
        minimum = UINT(value);
}
} // namespace zk::hitstat

// The arithmetic of a block of hits (HitStatMath.cpp: divisions and square roots over arrays, in
// the IEEE forms the single-hit formulas use, so every value is the same double).
struct SHitBlockMath {
    static constexpr size_t kSize = 256;
    // In: per hit.
    double dAmp[kSize];    // code 5
    double dKmkV[kSize];   // the channel's microvolt factor
    double dBase[kSize];   // the channel's base frequency
    double dEnergy[kSize]; // ConvertEnergy
    double dDur[kSize];    // code 15
    double dRise[kSize];   // code 16
    double dFreqNum[kSize]; // the numerator of code 18 (counts x 1000 or the second count x 500)
    // Out: per hit.
    double dMkV[kSize];    // amplitude in microvolts (1 for an amplitude of 0)
    double dJoules[kSize]; // zk::hard::EnergyJ
    double dRms[kSize];    // RMS amplitude (1 for an energy of 0)
    double dPeakRms[kSize];
    double dDurRise[kSize];
    double dFreq[kSize];   // code 18
    // The out values of hits [0, n): the widest vector form the processor has, or the one named
    // (Sse2 where the processor has no vector form of its own; Scalar one hit at a time).
    enum Path { Best, Sse2, Scalar };
    void Compute(size_t n, Path path = Best);
};

class CHitStatFolder
{
public:
    // What the statistics computed of a hit, for the caller's own use.
    struct SHitValues {
        uint32_t nAmp;  // code 5
        double dDuration; // code 15, us
        double dRise;     // code 16, us
        uint32_t nCounts; // code 17
        double dEnergy;   // the hit's energy (ConvertEnergy)
        double dJoules;   // its exact energy in joules
    };
    // Hits folded together at most.
    static constexpr size_t kBlock = SHitBlockMath::kSize;

    CHitStatFolder();
    ~CHitStatFolder();
    CHitStatFolder(const CHitStatFolder&) = delete;
    CHitStatFolder& operator=(const CHitStatFolder&) = delete;

    // Starts folding for the kernel's present channels and conversion mode.
    void Begin(CKernel* kernel, CZelkorHard* hard);
    // Folds hits[0..n) in their order (the flags as for CKernel::UpdateMinMaxStorages). Each hit of
    // a configured channel is first counted in the kernel's per-channel hit counts (channels within
    // the count table), as the statistics' interval needs; what the statistics computed of hit i
    // goes to values[i] (values may be null).
    void FoldBlock(const TAG_EV_DATA_OUT* hits, size_t n, UINT flags, SHitValues* values);
    // Folds one hit the caller has counted in the kernel's per-channel hit counts.
    SHitValues Fold(const TAG_EV_DATA_OUT& hit, UINT flags);
    // A hit's exact energy in joules (CZelkorHard::Calc_Exact_Ener_J) with the channel's facts,
    // without folding anything.
    double Joules(const TAG_EV_DATA_OUT& hit);
    // The kept dB candidates into the kernel's statistics.
    void Flush();
    // Before a channel's gain or conversion settings change: its candidates are converted with the
    // settings they were taken under, and its facts are asked again for the next hit.
    void ChannelChanged(uint32_t channel);

private:
    // Facts of one channel at one hit gain.
    struct SFacts {
        int32_t nGain = 0;
        double dKmkV = 1.0;
        // Largest amplitude whose rounded dB is negative (0: none is; a dB of 0 for every amplitude).
        uint32_t nNegAmpLimit = 0;
    };
    // Amplitude candidates of one class (channel and gain).
    struct SAmpClass {
        int32_t nGain = 0;
        uint32_t nMax = 0;          // largest amplitude (above 0)
        uint32_t nMin = 0xFFFFFFFF; // smallest amplitude (above 0)
        uint32_t nMaxNeg = 0;       // largest with a negative rounded dB (0 none)
        uint32_t nMinNonNeg = 0xFFFFFFFF;
    };
    struct SChannel {
        bool bKnown = false;
        bool bCorrection = false;
        double dBase = 1000.0;
        std::vector<SFacts> facts;      // by gain; one entry unless the hit gain counts
        std::vector<SAmpClass> classes; // in step with facts
        size_t nLast = 0;               // the entry used last
    };

    // The entry of the channel's facts and classes for a gain.
    size_t FactsOf(uint32_t channel, int32_t gain);
    void FlushChannel(uint32_t channel);
    // Rounded dB of an amplitude of a channel at a gain, as the hardware manager computes it.
    int AmpDb(uint32_t channel, int32_t gain, uint32_t amp) const;
    void FoldHits(const TAG_EV_DATA_OUT* hits, size_t n, UINT flags, SHitValues* values, bool countHits);
    // A hit of a channel the configuration lacks: the kernel's own way.
    SHitValues FoldForeign(const TAG_EV_DATA_OUT& hit, UINT flags);

    CKernel* m_pKernel = nullptr;
    CZelkorHard* m_pHard = nullptr;
    bool m_bHitGain = false; // the conversions take the gain carried with the hit
    std::vector<SChannel> m_Channels;
    bool m_bZeroAmp = false; // an amplitude of 0 (dB 0) was seen
    // Energy candidates (joules above 0), and whether an energy of 0 or less (dB 0) was seen.
    double m_dMaxJ = 0.0;
    double m_dMinJ = 0.0;
    double m_dMaxNegJ = 0.0;
    double m_dMinNonNegJ = 0.0;
    bool m_bAnyJ = false;
    bool m_bAnyNegJ = false;
    bool m_bAnyNonNegJ = false;
    bool m_bZeroJ = false;
    // The block's arithmetic, each hit's amplitude class (null: a channel the configuration lacks)
    // and the largest amplitude of a negative dB of its class.
    std::unique_ptr<SHitBlockMath> m_pMath;
    uint16_t m_nEntry[kBlock];
    SAmpClass* m_pClass[kBlock];
    uint32_t m_nNegLimit[kBlock];
};
