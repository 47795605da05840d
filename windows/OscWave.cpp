/*
 * Limits sample counts, scales the time axis and converts raw samples to plot points, gathering
 * the peak and sum of squares from which Rms works. The methods share no state; results pass
 * through SWaveStats.
 */
#include "OscWave.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

uint32_t COscWave::ClampPoints(uint32_t points, uint32_t maxBuf, uint32_t bufferLimit)
{
    if (points == 0)
        points = maxBuf;
    // The product is taken in 64 bits: a maxBuf of 4194304 times 1024 would wrap to 0 in 32.
    if (uint64_t(points) > uint64_t(maxBuf) * 1024)
        points = maxBuf;
    // Applied last, so the limit also holds for the replacement counts above.
    if (bufferLimit != 0)
        points = std::min(points, bufferLimit);
    return points;
}

// A span of 1000 us at a factor of 0.5 gives 2000 units; xFactor must not be zero.
int COscWave::XExtent(uint32_t longestDuration, double xFactor, bool anyRecord)
{
    const double span = anyRecord ? double(longestDuration) : 1000.0;
    return int(std::lround(span / xFactor));
}

COscWave::SWaveStats COscWave::Fill(const int16_t* samples, uint32_t count, bool gainCode, double ratio,
                                    TAGOscSample* out)
{
    SWaveStats s;
    s.nPeak = 0;
    if (!samples || !out)
        count = 0;
    if (ratio == 0)
        ratio = 1;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t y = zk::records::DecodeSdoSample(samples[i], gainCode);
        // With a ratio of 2.5, sample 3 lies at 7.5 and is rounded to 8.
        out[i].x = int32_t(std::lround(double(i) * ratio));
        out[i].y = y;
        s.nPeak = std::max(s.nPeak, std::abs(y));
        s.dSumSq += double(y) * double(y);
    }
    s.nCount = count;
    // A flat zero or empty waveform reports a peak of 1.
    s.nPeak = std::max(s.nPeak, 1);
    return s;
}

double COscWave::Rms(const SWaveStats& s, double kmkV)
{
    return s.nCount ? kmkV * std::sqrt(s.dSumSq / double(s.nCount)) : 0.0;
}
