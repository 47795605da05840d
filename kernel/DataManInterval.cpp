// The interval step: at the end of every averaging interval (and of every interval of a stored file
// that is read back) the per-channel interval statistics become the interval values the windows,
// criteria and alarms read, the statistics roll over to the next interval, and the channels set to
// an automatic threshold get their threshold moved after the noise.
#include "DataMan.h"

#include "Kernel.h"
#include "common/TextField.h"
#include "hardware/ZelkorHard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Option bits of the kernel: the program clears both with its alarm-sound command; the step sets
// the second to mark the first interval after that.
constexpr uint32_t kFlagPlateau = 0x100000;
constexpr uint32_t kFlagIntervalMark = 0x200000;

constexpr uint32_t kTimerEntry = 36;  // bytes of one module timer table entry
constexpr uint32_t kTimerWords = 12;  // service words of an entry (its u16 words 6 to 17)
constexpr uint32_t kNoiseLevels = 32; // levels of a channel's noise history

uint16_t Word16(const uint8_t* p)
{
    uint16_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A ratio of two statistics words; 0 for a zero divisor.
double Ratio(double a, double b)
{
    return b != 0 ? a / b : 0.0;
}

// Truncation of a non-negative real into i32 (saturating; NaN gives 0).
int32_t TruncI32(double x)
{
    if (!(x > 0))
        return 0;
    return x >= 2147483647.0 ? 2147483647 : int32_t(x);
}

} // namespace

void CDataMan::FillServiceRow()
{
    int32_t* row = GetServData(m_nCurRow);
    if (!row || !m_pTimerTable)
        return;
    // Module m reports its 12 synchronisation-timer words, then its 12 timer words: service value
    // m x 24 + t x 12 + k, in the order of the service-channel table.
    const uint32_t modules = std::min(GetModuleCount(), m_nTimerModules);
    for (uint32_t m = 0; m < modules; ++m) {
        for (uint32_t t = 0; t < 2; ++t) {
            const uint8_t* entry = m_pTimerTable.get() + (size_t(m) * 2 + t) * kTimerEntry;
            for (uint32_t k = 0; k < kTimerWords; ++k) {
                const size_t index = size_t(m) * kServPerModule + t * kTimerWords + k;
                if (index < m_nServWidth)
                    row[index] = int32_t(Word16(entry + 12 + 2 * k));
            }
        }
    }
}

bool CDataMan::AutoThreshold(uint32_t channel)
{
    CZelkorHard* hard = m_pHard;
    if (!hard || !m_pKernel || m_pKernel->m_bFileLoaded || !hard->IsChannelAutoThreshold(channel))
        return false;
    int margin = 0;
    int noNoise = 0;
    int count = 0;
    int hysteresis = 0;
    int lowest = 0;
    hard->GetAThParams(&margin, &noNoise, &count, &hysteresis, &lowest);

    uint32_t minimum = 0;
    uint32_t maximum = 0;
    hard->GetChannelThreshRange(channel, &minimum, &maximum);
    minimum = std::max<uint32_t>(minimum, lowest > 0 ? uint32_t(lowest) : 0u);

    const uint32_t current = hard->GetChannelThresh(channel);
    SNoiseHistory& history = m_pNoiseHist[channel];
    double candidate = 0;
    if (history.dwMarker) {
        // Fresh noise: the mean of the newest levels (the count kept within the history) in ADC
        // units, raised by the margin.
        const uint32_t n = uint32_t(std::clamp(count, 1, int(kNoiseLevels)));
        double sum = 0;
        for (uint32_t i = 0; i < n; ++i)
            sum += history.fLevel[i];
        // The channel's record is read under the settings lock: a sheet applied on the window
        // thread rewrites it meanwhile.
        const double k = [&] {
            const auto settings = CChannel::LockSettings();
            return hard->GetChannelKmkV(channel, hard->GetChannelGain(channel));
        }();
        history.dwMarker = 0;
        if (!(k > 0))
            return false;
        candidate = std::pow(10.0, margin / 20.0) * sum / (k * n);
    } else {
        // No fresh noise: the threshold rises by the no-noise factor; the two newest levels are
        // dropped.
        candidate = current * std::pow(10.0, noNoise / 20.0);
        history.fLevel[0] = 0;
        history.fLevel[1] = 0;
    }
    const double rounded = std::round(candidate); // halves away from zero
    uint32_t value = rounded >= 4294967295.0 ? 0xFFFFFFFFu : rounded > 0 ? uint32_t(rounded) : 0u;
    value = std::min(std::max(value, minimum), maximum);
    const int64_t change = int64_t(current) - int64_t(value);
    if ((change < 0 ? -change : change) < int64_t(hysteresis))
        return false;
    hard->SetChannelThresh(channel, value);
    return true;
}

void CDataMan::UpdateAutoThresholds(int full)
{
    if (!m_pKernel || !m_pStat || !m_pPrevStat)
        return;
    CKernel& kernel = *m_pKernel;

    // 1. The first interval after the program cleared the option bits.
    bool firstInterval = false;
    if ((kernel.m_nFlags & (kFlagPlateau | kFlagIntervalMark)) == 0) {
        kernel.m_nFlags |= kFlagIntervalMark;
        firstInterval = true;
    }

    // 2. The service values of the modules.
    FillServiceRow();

    // 3. The interval values of every channel.
    const uint32_t n = std::min(m_nChanCount, m_nRowChannels);
    const size_t base = size_t(m_nCurRow) * m_nRowChannels;
    bool thresholdChanged = false;
    for (uint32_t c = 0; c < n && m_pAvgAmp; ++c) {
        const SChanStat& s = m_pStat[c];
        const SChanStat& r = m_pPrevStat[c];
        const size_t i = base + c;
        const uint32_t e = s.nHitSum;
        const uint16_t noiseFlag = s.wNoiseFlag;
        if (e > 0) {
            const double tq = zk::records::ExtractTimeQuant(noiseFlag, 0);
            if (noiseFlag != 0 && full == 1 && HasModuleFlags(s.wModuleFlags, MODFLAGS_COMPRESSED)) {
                // Sums of per-record means over e hits.
                m_pAvgAmp[i] = double(s.nAmpSum) / e;
                m_pAvgDuration[i] = tq * s.nDurSum / e;
                m_pAvgRiseTime[i] = tq * s.nRiseSum / e;
                m_pAvgTig[i] = double(s.nCountsSum) / e;
                m_pFreqValue[c] = m_pAvgDuration[i] != 0 ? TruncI32(1000000.0 / m_pAvgDuration[i]) : 0;
                m_pCountsValue[c] = s.nCountsSum;
            } else if (noiseFlag != 0 && full == 1) {
                // The sums are already averages.
                m_pAvgAmp[i] = s.nAmpSum;
                m_pAvgDuration[i] = tq * s.nDurSum;
                m_pAvgRiseTime[i] = tq * s.nRiseSum;
                m_pAvgTig[i] = s.nCountsSum;
                m_pFreqValue[c] = m_pAvgDuration[i] != 0 ? TruncI32(1000000.0 / m_pAvgDuration[i] / e) : 0;
                m_pCountsValue[c] = uint32_t(std::min<uint64_t>(uint64_t(e) * s.nCountsSum, 0xFFFFFFFFu));
            } else {
                m_pAvgAmp[i] = double(s.nAmpSum) / e;
                m_pAvgDuration[i] = double(s.nDurSum) / e;
                m_pAvgRiseTime[i] = double(s.nRiseSum) / e;
                m_pAvgTig[i] = double(s.nCountsSum) / e;
                m_pFreqValue[c] = s.nDurSum != 0 ? TruncI32(1000000.0 / s.nDurSum) : 0;
                m_pCountsValue[c] = s.nCountsSum;
            }
            m_pEnergyValue[c] = s.dEnergy;
            m_pAvgEnergy[i] = s.dEnergy / e;
            m_pAvgEvents[i] = e;
            m_pRunLength[c] = firstInterval ? 0 : m_pRunLength[c] + 1;
        } else {
            m_pAvgAmp[i] = 0;
            m_pAvgEnergy[i] = 0;
            m_pAvgDuration[i] = 0;
            m_pAvgRiseTime[i] = 0;
            m_pAvgTig[i] = 0;
            m_pAvgEvents[i] = 0;
            m_pRunLength[c] = 0;
            m_pCountsValue[c] = 0;
            m_pFreqValue[c] = 0;
            m_pEnergyValue[c] = 0;
        }
        m_pMaxAmp[i] = s.nMaxAmp10;
        m_pLostEvents[i] = s.nLostSum;
        m_pMaxMaxAmp[i] = ZPOINT{s.nMaxHitAmp, s.nMaxHitCounts};
        m_pMaxCount[i] = ZPOINT{s.nMaxCntAmp, s.nMaxCounts};

        // Signal level and RMS per noise measurement, from this interval or else the previous one.
        const SChanStat* noise = s.nNoiseCountSum ? &s : r.nNoiseCountSum ? &r : nullptr;
        m_pASLEvents[i] = noise ? Ratio(noise->nCode9Sum, noise->nNoiseCountSum) : 0.0;
        m_pRMSEvents[i] = noise ? Ratio(noise->nCode8Sum, noise->nNoiseCountSum) : 0.0;

        // Parametric inputs: a row keeps its value without samples in the interval.
        const SParamSums& p = m_pParamSums[c];
        for (int k = 0; k < 4; ++k)
            if (p.dwWeight[k] != 0)
                m_pAvgParamet[k][i] = double(int32_t(p.dwValue[k])) / p.dwWeight[k];
        for (int k = 0; k < 5; ++k)
            m_pAvgRadioPar[k][i] = Word16(s.bRadio + 2 * k);

        // Mean noise amplitude, 1.0 without noise measurements.
        if (s.nCode25Sum && s.nNoiseCountSum)
            m_pNoiseEvents[i] = double(s.nCode25Sum) / s.nNoiseCountSum;
        else if (r.nCode25Sum && r.nNoiseCountSum)
            m_pNoiseEvents[i] = double(r.nCode25Sum) / r.nNoiseCountSum;
        else
            m_pNoiseEvents[i] = 1.0;

        if (m_pNoiseHist && AutoThreshold(c))
            thresholdChanged = true;
    }

    // 4. The devices get the new thresholds once, on the hardware manager's worker.
    if (thresholdChanged && m_pHard)
        m_pHard->UpdateSystemThres();

    // 5, 6. Count the interval and roll the statistics over.
    ++m_nIntervalStep;
    if (full == 1) {
        for (uint32_t c = 0; c < m_nChanCount; ++c) {
            m_pPrevStat[c] = m_pStat[c];
            m_pStat[c] = SChanStat{};
        }
    } else {
        // The loader already collected the following interval into the second copy.
        bool previousHadHits = false;
        for (uint32_t c = 0; c < m_nChanCount; ++c)
            previousHadHits = previousHadHits || m_pPrevStat[c].nHitSum != 0;
        for (uint32_t c = 0; c < m_nChanCount; ++c) {
            const SChanStat old = m_pStat[c];
            m_pStat[c] = m_pPrevStat[c];
            m_pPrevStat[c] = SChanStat{};
            if (!previousHadHits) {
                m_pPrevStat[c].nNoiseCountSum = old.nNoiseCountSum;
                m_pPrevStat[c].nCode25Sum = old.nCode25Sum;
                m_pPrevStat[c].nCode9Sum = old.nCode9Sum;
                m_pPrevStat[c].nCode8Sum = old.nCode8Sum;
            }
        }
    }

    // 7. The parametric sums start again.
    if (m_pParamSums)
        std::fill_n(m_pParamSums.get(), m_nChanCount, SParamSums{});
}
