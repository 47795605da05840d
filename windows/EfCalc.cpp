/*
 * Turns hit counts into whole plot values, rounded by Round; the settings alone choose between
 * cluster shares and bearing indices.
 */
#include "EfCalc.h"

#include <algorithm>
#include <cmath>

int CEfCalc::Round(double v)
{
    // Rounds the magnitude and restores the sign: -2.5 gives floor(3.0) = 3, so -3.
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

void CEfCalc::IndexLines(const int32_t counts[4], const SEfBearing& b, int out[3])
{
    const int32_t n = counts[3];
    if (b.nWHMax == 0) {
        for (int i = 0; i < 3; ++i)
            out[i] = n == 0 ? 0 : Round(double(counts[i]) * 100.0 / double(n));
        return;
    }
    out[2] = 0;
    if (n == 0) {
        // Nothing located yet: full capacity on every switched-on index.
        out[0] = b.bWH ? 100 : 0;
        out[1] = b.bWC ? 100 : 0;
        return;
    }
    // A setting with equal bounds would divide by zero: the index is then at its limit.
    out[0] = 0;
    // With WH 32 and max 80, a share of 56 % gives (56 - 32) / 48 = 50 %.
    if (b.bWH) {
        const double span = double(b.nWHMax - b.nWH);
        const double share = double(counts[0]) * 100.0 / double(n) - double(b.nWH);
        out[0] = span != 0 ? std::min(100, Round(share / span * 100.0)) : 100;
    }
    out[1] = 0;
    // This index falls as the share grows: with WC 65 and min 20, a share of 38 % gives 27 / 45 =
    // 60 %.
    if (b.bWC) {
        const double span = double(b.nWC - b.nWCMin);
        const double share = double(b.nWC) - double(counts[1]) * 100.0 / double(n);
        out[1] = span != 0 ? std::min(100, Round(share / span * 100.0)) : 100;
    }
}

void CEfCalc::RateLines(const int32_t counts[3], double yFactor, int out[3])
{
    const double f = yFactor > 0 ? yFactor : 1.0;
    for (int i = 0; i < 3; ++i)
        out[i] = Round(double(counts[i]) / f);
}
