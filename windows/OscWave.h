// The arithmetic of the oscillogram window, without the window: how the records assigned to a
// window set its time axis, how many samples a record may take, and how one waveform's samples
// become the (x, y) pairs of its plot buffer with their peak and RMS.
#pragma once

#include "kernel/SdoFrame.h"
#include "views/OscBuffers.h"

#include <cstdint>

class COscWave
{
public:
    // What a waveform gave: the largest |y| (at least 1) and the sum of y squared.
    struct SWaveStats {
        int32_t nPeak = 1;
        double dSumSq = 0;
        uint32_t nCount = 0; // samples taken
    };

    // The samples a record may take: 0 becomes the kernel's buffer size; a count above 1024 times
    // that size becomes the size; and never more than the buffer the kernel fills (bufferLimit,
    // 0: no limit known).
    static uint32_t ClampPoints(uint32_t points, uint32_t maxBuf, uint32_t bufferLimit);
    // The reference sample rate of a record: its base rate, at least 1000 kHz.
    static uint32_t ReferenceRate(uint32_t baseRate) { return baseRate < 1000 ? 1000 : baseRate; }
    // X axis factor (microseconds per X unit) and decimals of a reference rate.
    static double XFactor(uint32_t referenceRate) { return 1000.0 / double(referenceRate ? referenceRate : 1000); }
    static int XDecimals(double xFactor) { return xFactor < 1.0 ? 2 : 0; }
    // X extent of the longest duration (microseconds), 0 records: one millisecond.
    static int XExtent(uint32_t longestDuration, double xFactor, bool anyRecord);
    // The waveform into its buffer: count samples (the caller clamps it to the buffer and to what
    // the kernel returned), x = round(i * ratio), y decoded.
    static SWaveStats Fill(const int16_t* samples, uint32_t count, bool gainCode, double ratio,
                           TAGOscSample* out);
    // RMS in microvolts of a waveform.
    static double Rms(const SWaveStats& s, double kmkV);
};
