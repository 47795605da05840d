// The burst an AE event leaves at a sensor and the hit parameters a threshold detector measures
// on it. The envelope rises linearly to the peak over the rise time, then decays exponentially;
// the carrier oscillates at the burst frequency. So amplitude, rise time, duration, counts and
// energy of one hit come from one waveform and stay mutually consistent: a higher threshold
// gives a shorter duration, fewer counts and a shorter rise time, never the reverse.
#pragma once

#include <cstdint>

namespace zkdrv
{

struct BurstShape {
    double peak = 0.0;    // ADC counts
    double riseUs = 20.0; // arrival to peak
    double decayUs = 300.0;
    double freqKHz = 150.0;
};

struct HitParams {
    uint32_t amplitude = 0;  // peak, ADC counts (clipped to the full scale)
    double firstCrossUs = 0; // first threshold crossing after the arrival
    double riseUs = 0;       // first crossing to the peak
    double durationUs = 0;   // first to last crossing (limited by the maximum duration)
    uint32_t counts = 0;     // threshold crossings
    double energy = 0;       // sum of squared samples (ADC counts^2) at the base sampling rate
};

class CHitModel
{
public:
    // False when the burst stays below the threshold.
    static bool Measure(const BurstShape& burst, double threshold, double fullScale, double baseKHz,
                        double maxDurationUs, HitParams& hit);
    // The burst's signal (ADC counts, without noise) tUs after its arrival.
    static double Sample(const BurstShape& burst, double tUs);
};

} // namespace zkdrv
