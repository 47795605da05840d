// The oscillogram and spectrum buffers of a plot area (graph types 0 and 12): one per channel of
// the oscillograph, with its samples as (x, y) pairs (x in X axis units, y in ADC units or the
// spectral amplitude), the channel's oscillogram threshold, the arrival marker and the peak values
// of the last frame for the legend.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct TAGOscSample {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(TAGOscSample) == 8);

struct TAGOscBuffer {
    uint32_t nSamples = 0;              // samples (0: not in use)
    int32_t nChannel = 0;               // channel
    int32_t nReserved = 0;              // handed to the kernel with a threshold change
    std::vector<TAGOscSample> pSamples; // nSamples pairs; empty when they could not be allocated
    int32_t bShown = 0;                 // the kernel shows this channel
    int32_t nThreshold = 0;             // threshold in ADC units (lines at +/- it)
    int32_t nPeakDb = 0;                // peak of the last frame in dB
    int32_t nPeak = 0;                  // peak of the last frame in ADC units
    int32_t nXPerSample = 1;            // X axis units per sample, at least 1
    int32_t nMarkerX = 0;               // arrival marker as shown (the operator may drag it)
    int32_t nMarkerXSet = 0;            // arrival marker as set by the window
    int32_t nDragThreshold = 0;         // threshold shown while dragged
    double dRms = 0;                    // RMS of the last frame
};

class COscBuffers
{
public:
    // Frees the buffers; count of them, without samples yet. false for 0 or when memory fails.
    bool Create(unsigned count);
    void Clear() { m_Buffers.clear(); }
    unsigned Count() const { return unsigned(m_Buffers.size()); }
    TAGOscBuffer& operator[](unsigned i) { return m_Buffers[i]; }
    const TAGOscBuffer& operator[](unsigned i) const { return m_Buffers[i]; }

    // Prepares buffer i (any samples it held are replaced by zeroed ones). 0 without buffers, for
    // i out of range or 0 samples; -1 when the samples could not be allocated (the buffer keeps
    // its count without samples); 1 done.
    int Fill(unsigned i, unsigned samples, int channel, int shown, int threshold, int marker, int xPerSample);
    // The frame's peak values; the marker returns to where the window set it.
    bool SetInfo(unsigned i, int peak, int peakDb, double rms);
    // A new threshold: true when it changed; unless automatic thresholds are on the waveform
    // (taken with the old threshold) is cleared.
    bool SetThreshold(unsigned i, int threshold, bool autoThreshold);
    // Every buffer with samples: peaks 0, samples (0, 0), thresholds 0 unless kept.
    void ClearAll(int keepThreshold);
    TAGOscSample* Samples(unsigned i);
    // The largest peak of the shown buffers with samples, at least 10; with a conversion, in the
    // unit it converts to (peak, channel -> value).
    int MaxAmpADC() const;
    int MaxAmp(const std::function<int(int, int)>& convert) const;

private:
    std::vector<TAGOscBuffer> m_Buffers;
};
