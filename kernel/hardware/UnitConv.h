// The unit conversions of the acquisition stream as pure functions of the channel's values:
// V the reference voltage for dB values (nV), G or g a gain (dB), S the ADC step (uV per count),
// k or K a microvolt factor (uV per count after the gain), F the base sampling frequency (kHz).
// dB values are 20 x log10(microvolts x 1000 / V) minus the gain. Inputs where a logarithm would
// be undefined give 0. They run for every hit: inline, no allocation.
#pragma once

#include "common/Log10.h"

#include <cmath>
#include <cstdint>

namespace zk::hard
{

// Values of a channel that does not exist.
inline constexpr double CONV_DEFAULT_GAIN = 20.0;
inline constexpr double CONV_DEFAULT_STEP = 305.17578125;
inline constexpr double CONV_DEFAULT_KMKV = 1.0;
inline constexpr double CONV_DEFAULT_BASE = 1000.0;

// ADC counts of a threshold: the mean of the counts for d and for d + e, each
// 10^((dB + G) / 20) x V / 1000 / S, rounded half away from zero; 0 when S is not positive,
// saturating at the 32-bit range.
inline uint32_t AmpAdcFromDb(double d, double e, double G, double V, double S)
{
    if (!(S > 0.0))
        return 0;
    const double x =
        (std::pow(10.0, (e + d + G) / 20.0) + std::pow(10.0, (G + d) / 20.0)) / 2.0 * V / 1000.0 / S;
    if (!(x == x) || x <= 0.0)
        return 0;
    if (x >= 4294967295.0)
        return 0xFFFFFFFFu;
    return uint32_t(x + 0.5);
}

// dB of a value in microvolts: 20 x log10(x x 1000 / V); 0 for x exactly 0 (and for a
// non-positive x or V, where the logarithm is undefined).
inline double AmpDbFromMkV(double x, double V)
{
    if (!(x > 0.0) || !(V > 0.0))
        return 0.0;
    return 20.0 * zk::Log10(x * 1000.0 / V);
}

// dB of an amplitude in ADC counts: 20 x log10(x x 1000 x S / V) - gain; 0 unless x > 0.
inline double AmpDbFromAdc(double x, double S, double V, double gain)
{
    if (!(x > 0.0) || !(S > 0.0) || !(V > 0.0))
        return 0.0;
    return 20.0 * zk::Log10(x * 1000.0 * S / V) - gain;
}

// Energy in ADC units to joule-like units: k x x x k x 1000 / F.
inline double EnergyJ(double x, double k, double F)
{
    return F != 0.0 ? k * x * k * 1000.0 / F : 0.0;
}

// Energy in dB: 10 x log10(j) when j > 0, else 0.
inline double EnergyDb(double j)
{
    return j > 0.0 ? 10.0 * zk::Log10(j) : 0.0;
}

// Averaged energy in dB: 10 x log10(x x 1000 / F) + 20 x log10(S) - gain; 0 unless x > 0.
inline double AvgEnergyDb(double x, double F, double S, double gain)
{
    if (!(x > 0.0) || !(F > 0.0) || !(S > 0.0))
        return 0.0;
    return 10.0 * zk::Log10(x * 1000.0 / F) + 20.0 * zk::Log10(S) - gain;
}

// dB of an oscillogram sample: 20 x log10(s x 1000 x K / V); 0 for s = 0.
inline double SdoDb(uint32_t s, double K, double V)
{
    if (s == 0 || !(K > 0.0) || !(V > 0.0))
        return 0.0;
    return 20.0 * zk::Log10(double(s) * 1000.0 * K / V);
}

// RMS amplitude of a hit in microvolts: sqrt(k x E x k x 1000 / D / F), the duration D (us)
// taken as 1 when it is below 1.
inline double HitRmsMkV(double E, double k, double D, double F)
{
    if (D < 1.0)
        D = 1.0;
    if (!(F > 0.0))
        return 0.0;
    const double p = k * E * k * 1000.0 / D / F;
    return p > 0.0 ? std::sqrt(p) : 0.0;
}

// A raw value scaled by a microvolt factor, rounded half away from zero; 0 for r = 0.
inline int32_t ScaleRaw(int32_t r, double k)
{
    if (r == 0)
        return 0;
    const double x = double(r) * k;
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return int32_t(x >= 0 ? x + 0.5 : x - 0.5);
}

} // namespace zk::hard
