/*
 * Holds, for each channel, the sums of hits that no interval report covers yet and blends them
 * into a result row. Start sets up the channels; a report then drops the open sums and moves the
 * later ones up, Continued merges both, Of returns their total, and Join combines such a total
 * with a row's averages. A channel number out of range changes nothing or gives empty sums.
 */
#include "IntervalTail.h"

#include "common/TextField.h"

#include <algorithm>

void CIntervalTail::Start(const std::vector<bool>& energyCorrection, int64_t startUs, int64_t intervalUs)
{
    m_Channels.assign(energyCorrection.size(), SChannel{});
    for (size_t c = 0; c < m_Channels.size(); ++c) {
        m_Channels[c].nReportedUs = startUs;
        m_Channels[c].nOpenEndUs = startUs + intervalUs;
        m_Channels[c].bEnergyCorrection = energyCorrection[c];
    }
    m_nStartUs = startUs;
    m_nIntervalUs = intervalUs;
}

void CIntervalTail::Clear()
{
    m_Channels.clear();
}

void CIntervalTail::Reported(uint32_t c, int64_t endUs)
{
    if (c >= m_Channels.size())
        return;
    SChannel& ch = m_Channels[c];
    // A repeated or older report must not shift the sums again, or hits measured after the
    // interval would be lost.
    if (endUs <= ch.nReportedUs)
        return;
    // The hits measured beyond the reported interval belong to the next one.
    ch.open = ch.later;
    ch.later = SSums{};
    ch.nReportedUs = endUs;
    ch.nOpenEndUs = endUs + m_nIntervalUs;
}

void CIntervalTail::Continued()
{
    // No report came since the pause began: everything measured since the last one is counted by
    // the next.
    for (SChannel& ch : m_Channels) {
        Merge(ch.open, ch.later);
        ch.later = SSums{};
        ch.nOpenEndUs = 0;
    }
}

void CIntervalTail::Merge(SSums& into, const SSums& s)
{
    into.nHits += s.nHits;
    into.nAmp += s.nAmp;
    into.nDuration += s.nDuration;
    into.nRise += s.nRise;
    into.nCounts += s.nCounts;
    into.nMaxAmp = std::max(into.nMaxAmp, s.nMaxAmp);
    into.dEnergy += s.dEnergy;
}

void CIntervalTail::Forget(uint32_t c)
{
    if (c >= m_Channels.size())
        return;
    m_Channels[c].open = SSums{};
    m_Channels[c].later = SSums{};
}

CIntervalTail::SSums CIntervalTail::Of(uint32_t c) const
{
    if (c >= m_Channels.size())
        return {};
    SSums s = m_Channels[c].open;
    Merge(s, m_Channels[c].later);
    return s;
}

CIntervalTail::SInterval CIntervalTail::Join(const SInterval& row, const SSums& tail, bool maxAmp,
                                             uint32_t runBefore)
{
    if (tail.nHits == 0)
        return row;
    SInterval j = row;
    const double e = row.dEvents > 0 ? row.dEvents : 0.0;
    const double n = tail.nHits;
    const double all = e + n;
    j.dEvents = all;
    // Averages are turned back into sums first: 4 events averaging 10 and a tail of one hit of 20
    // give (40 + 20) / 5 = 12. The early return above keeps the divisor at 1 or more.
    j.dAmp = (row.dAmp * e + tail.nAmp) / all;
    j.dDuration = (row.dDuration * e + tail.nDuration) / all;
    j.dRise = (row.dRise * e + tail.nRise) / all;
    j.dCounts = (row.dCounts * e + tail.nCounts) / all;
    j.dEnergySum = (e > 0 ? row.dEnergySum : 0.0) + tail.dEnergy;
    j.dEnergy = j.dEnergySum / all;
    j.nCountsSum = (e > 0 ? row.nCountsSum : 0u) + tail.nCounts;
    const double durationSum = j.dDuration * all;
    // 5 events averaging 100 us last 500 us together, which gives 2000. A sum below 1 gives 0,
    // which also keeps the quotient within int32_t.
    j.nFreq = durationSum >= 1.0 ? int32_t(1000000.0 / durationSum) : 0;
    if (maxAmp)
        j.dMaxAmp = std::max(row.dMaxAmp, double(tail.nMaxAmp));
    if (e == 0)
        j.nRunLength = runBefore + 1;
    return j;
}
