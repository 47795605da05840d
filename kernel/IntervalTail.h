// CIntervalTail: the hits of each channel that no interval record of its device has counted yet.
// A device counts a hit in the averaging interval in which it crosses the threshold and reports
// the interval (hit count and sums) only when the interval has ended. The interval a stop cuts
// short is therefore never reported: its hits are in the data file and in the block buffers, but
// in no interval record. The stop adds them to the interval values of its last block, so that the
// live rows count every hit, as the reading of the stored file counts them.
//
// Plain data, no lock: the acquisition thread adds to it under the block lock, and the stop reads
// it under the same lock.
#pragma once

#include "KernelRecords.h"

#include <cstdint>
#include <vector>

class CIntervalTail
{
public:
    // Sums of the hits of one channel not reported yet, in the units of a stored file's reading.
    struct SSums {
        uint32_t nHits = 0;
        uint32_t nAmp = 0;      // code 5 (ADC units)
        uint32_t nDuration = 0; // code 15, each hit rounded (us)
        uint32_t nRise = 0;     // code 16, each hit rounded (us)
        uint32_t nCounts = 0;   // code 17
        uint32_t nMaxAmp = 0;   // the largest code 5
        double dEnergy = 0;     // the hits' energies (ConvertEnergy)
    };

    // The values of one channel in one interval row, as the interval step computed them from the
    // interval records: averages per hit, and the channel's interval values the alarms read.
    struct SInterval {
        double dEvents = 0;
        double dAmp = 0;
        double dEnergy = 0;   // mean energy per hit
        double dDuration = 0; // us
        double dRise = 0;     // us
        double dCounts = 0;   // mean counts per hit
        double dMaxAmp = 0;   // code 10 maximum (kept only while a maximum window is open)
        double dEnergySum = 0;
        uint32_t nCountsSum = 0;
        int32_t nFreq = 0;       // 1000000 / the duration sum
        uint32_t nRunLength = 0; // consecutive intervals with hits
    };

    // Channels counted from now on, with their energy conversion (true: the duration/counts
    // weighting of the device kinds that need it); every sum empty, nothing reported yet. A hit
    // before startUs + intervalUs belongs to the first interval.
    void Start(const std::vector<bool>& energyCorrection, int64_t startUs, int64_t intervalUs);
    // No channel: hits are not counted until the next Start.
    void Clear();
    uint32_t Channels() const { return uint32_t(m_Channels.size()); }

    // A hit of channel c measured at timeUs (its threshold crossing). Hits of an interval already
    // reported, and channels beyond the count, are ignored. No allocation.
    void AddHit(uint32_t c, int64_t timeUs, const TAG_EV_DATA_OUT& hit)
    {
        if (c >= m_Channels.size())
            return;
        SChannel& ch = m_Channels[c];
        if (timeUs < ch.nReportedUs)
            return; // counted by the interval record already received
        if (ch.nOpenEndUs == 0)
            ch.nOpenEndUs = IntervalEndAfter(timeUs);
        Add(timeUs < ch.nOpenEndUs ? ch.open : ch.later, hit, ch.bEnergyCorrection);
    }
    // Channel c's device reported its interval ending at endUs: the hits before endUs are counted
    // there. A report not later than the last one changes nothing.
    void Reported(uint32_t c, int64_t endUs);
    // The devices acquire again after a pause. A paused device reports no interval, but its
    // intervals go on: its first report after the pause counts every hit since its last report,
    // up to the end of the interval in which it acquires again, which the next hit shows.
    void Continued();
    // Channel c's interval statistics started again (the channel was switched): its sums are
    // dropped.
    void Forget(uint32_t c);

    // Everything channel c measured since its last reported interval.
    SSums Of(uint32_t c) const;
    // A row's values completed with the unreported hits: the averages weighted by the hit counts,
    // the sums added, the maximum kept (maxAmp: a maximum-amplitude window is open). A channel
    // whose row had no hit continues the run of intervals with hits before it (runBefore).
    static SInterval Join(const SInterval& row, const SSums& tail, bool maxAmp, uint32_t runBefore);

private:
    // What every hit of the channel reads and adds to comes first and fills one cache line of its
    // own: with many channels the lines of the others do not come along.
    struct alignas(64) SChannel {
        int64_t nReportedUs = 0; // end of the last reported interval (the start before any)
        int64_t nOpenEndUs = 0;  // end of the interval the next report counts (0: the next hit's)
        SSums open;              // hits the next report counts
        bool bEnergyCorrection = false;
        SSums later; // hits measured beyond that interval before it was reported
    };
    // The end of the interval in which timeUs lies (the intervals follow each other from the start).
    int64_t IntervalEndAfter(int64_t timeUs) const
    {
        if (m_nIntervalUs <= 0 || timeUs < m_nStartUs)
            return m_nStartUs + m_nIntervalUs;
        return m_nStartUs + ((timeUs - m_nStartUs) / m_nIntervalUs + 1) * m_nIntervalUs;
    }
    static void Merge(SSums& into, const SSums& s);
    // Inline: the acquisition road adds every hit it takes.
    static void Add(SSums& s, const TAG_EV_DATA_OUT& hit, bool energyCorrection)
    {
        const uint32_t amp = zk::records::HitAmpCode(hit);
        ++s.nHits;
        s.nAmp += amp;
        s.nDuration += zk::records::HitDurationRounded(hit);
        s.nRise += zk::records::HitRiseRounded(hit);
        s.nCounts += zk::records::HitCountsCode(hit);
        s.nMaxAmp = s.nMaxAmp < amp ? amp : s.nMaxAmp;
        s.dEnergy += zk::records::ConvertEnergy(hit, energyCorrection);
    }

    std::vector<SChannel> m_Channels;
    int64_t m_nStartUs = 0;
    int64_t m_nIntervalUs = 0;
};
