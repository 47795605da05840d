// The arithmetic of the spectrum window (CSpectrWnd, FrequencyWnd.h), without the window: the reference size that
// fixes its frequency axis, the transform size of a record, the radix-2 transform, and one waveform's amplitude
// spectrum as the (x, y) pairs of its plot buffer with the peak and the share of good spectra of the calibration
// test.
#pragma once

#include "views/OscBuffers.h"

#include <cstdint>
#include <vector>

class CFrequencyCalc
{
public:
    // The largest transform half-size: a transform of 65536 points.
    static constexpr uint32_t kMaxHalf = 32768;

    // Number of bits of v (0 for 0).
    static int Bits(uint32_t v);
    // The largest power of two below the kernel's largest buffer, at least 2048.
    static uint32_t ReferenceSize(uint32_t maxBuf);
    // Transform half-size m of a record of points samples: the largest power of two below it,
    // at least 2048 while an oscillogram file is open; bounded to 1 .. kMaxHalf.
    static uint32_t HalfSize(uint32_t points, bool fileOpen);
    // X axis factor (kHz per X unit) of a reference size, in single precision as the axis has it.
    static float XFactor(uint32_t referenceSize) { return 25.0f / float(2 * referenceSize); }
    // X step of a record's buffer.
    static int XStep(uint32_t rate, uint32_t referenceSize, uint32_t m);

    // In place on N = 2^K values (real parts; imag is the zeroed work array of N values): a
    // negative sign leaves the magnitudes 2|X|/N in values, otherwise values and imag hold X/N.
    static void ComputeSpectrum(double* values, int K, int sign, std::vector<double>& imag);

    // The calibration test of one channel, when it is on.
    struct STest {
        bool bOn = false;
        double dF1 = 0, dF2 = 0;                  // band, kHz
        double dAminDb = 0;                       // minimum peak level, dB
        double dSmin = 0, dSmax = 0;              // limits of the band ratio
        double dPeakDb = 0;                       // the waveform's peak level, dB (the caller's conversion)
    };
    struct SResult {
        int32_t nPeak = 0;      // largest y
        double dPeakFreq = 0;   // its frequency, kHz
        double dShare = 0;      // good spectra, percent (test mode)
        double dRatio = 0;      // band ratio S (test mode), 0 when not finite
        int32_t nSamplePeak = 0; // largest |sample|
    };

    // One waveform: count samples (already clamped) at rate kHz into a transform of 2m points in
    // work (at least 2m values), the spectrum into out (m pairs). tested and good are the
    // record's counters of the calibration test.
    static SResult Transform(const int16_t* samples, uint32_t count, bool gainCode, uint32_t m, uint32_t rate,
                             uint32_t referenceSize, double kmkV, std::vector<double>& work,
                             std::vector<double>& imag, TAGOscSample* out, const STest& test, uint32_t* tested,
                             uint32_t* good);
};
