/*
 * Keeps one record per channel in a vector: Create sizes it, Fill gives a record its settings and
 * zeroed samples, and Samples hands out the pointer to them. SetInfo stores the peaks that MaxAmp
 * later scans. An empty pSamples marks a record without a waveform, and Samples, ClearAll and
 * MaxAmp test for it.
 */
#include "OscBuffers.h"

#include <algorithm>
#include <new>

bool COscBuffers::Create(unsigned count)
{
    m_Buffers.clear();
    if (count == 0)
        return false;
    try {
        // New records start with nSamples 0 and empty pSamples, so ClearAll skips them until Fill
        // has run.
        m_Buffers.resize(count);
    } catch (const std::bad_alloc&) {
        m_Buffers.clear();
        return false;
    }
    return true;
}

int COscBuffers::Fill(unsigned i, unsigned samples, int channel, int shown, int threshold, int marker,
                      int xPerSample)
{
    if (m_Buffers.empty() || i >= m_Buffers.size() || samples == 0)
        return 0;
    TAGOscBuffer& b = m_Buffers[i];
    b.nSamples = samples;
    b.nChannel = channel;
    b.bShown = shown;
    b.nThreshold = threshold;
    b.nXPerSample = xPerSample ? xPerSample : 1;
    b.nDragThreshold = 0;
    b.nMarkerXSet = b.nMarkerX = marker;
    // The previous samples go first, whatever happens to the new ones.
    std::vector<TAGOscSample>().swap(b.pSamples);
    try {
        // The old memory is already freed here, so old and new samples do not exist side by side.
        b.pSamples.assign(samples, TAGOscSample{0, 0});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 1;
}

bool COscBuffers::SetInfo(unsigned i, int peak, int peakDb, double rms)
{
    if (i >= m_Buffers.size())
        return false;
    TAGOscBuffer& b = m_Buffers[i];
    b.nMarkerX = b.nMarkerXSet;
    b.nPeak = peak;
    b.nPeakDb = peakDb;
    b.dRms = rms;
    return true;
}

bool COscBuffers::SetThreshold(unsigned i, int threshold, bool autoThreshold)
{
    if (i >= m_Buffers.size() || m_Buffers[i].nThreshold == threshold)
        return false;
    TAGOscBuffer& b = m_Buffers[i];
    b.nThreshold = threshold;
    if (!autoThreshold)
        std::fill(b.pSamples.begin(), b.pSamples.end(), TAGOscSample{0, 0});
    return true;
}

void COscBuffers::ClearAll(int keepThreshold)
{
    for (TAGOscBuffer& b : m_Buffers) {
        if (b.nSamples == 0 || b.pSamples.empty())
            continue;
        if (!keepThreshold)
            b.nThreshold = 0;
        b.nPeakDb = b.nPeak = 0;
        std::fill(b.pSamples.begin(), b.pSamples.end(), TAGOscSample{0, 0});
    }
}

TAGOscSample* COscBuffers::Samples(unsigned i)
{
    if (i >= m_Buffers.size() || m_Buffers[i].pSamples.empty())
        return nullptr;
    return m_Buffers[i].pSamples.data();
}

int COscBuffers::MaxAmpADC() const
{
    // The empty function tests false in MaxAmp, which then compares the raw nPeak values.
    return MaxAmp({});
}

int COscBuffers::MaxAmp(const std::function<int(int, int)>& convert) const
{
    // Peaks of 4 and 7 give 10, and 250 gives 250; with a conversion the floor of 10 is in the
    // converted unit.
    int m = 10;
    for (const TAGOscBuffer& b : m_Buffers)
        if (!b.pSamples.empty() && b.bShown)
            m = std::max(m, convert ? convert(b.nPeak, b.nChannel) : b.nPeak);
    return m;
}
