// The arithmetic of the Ef-cluster windows: the index window's shares of the three energy
// clusters, the bearing-capacity window's two indices WH and WC, and the cluster-rate window's
// counts in hundredths. Plain functions of the counts and settings, without windows.
#pragma once

#include <cstdint>

// The bearing-capacity settings of a window: [WH] and (WH) max, [WC] and (WC) min in per cent,
// and the two switches. An Ef index window has (WH) max 0.
struct SEfBearing {
    int32_t nWH = 0, nWC = 0, nWHMax = 0, nWCMin = 0;
    int32_t bWH = 0, bWC = 0;
};

class CEfCalc
{
public:
    // Rounds half away from zero.
    static int Round(double v);
    // The three line values of an index window (shares of the clusters in per cent) or of a
    // bearing-capacity window (WH, WC, 0) for the cumulative counts {cluster 1, 2, 3, total}.
    static void IndexLines(const int32_t counts[4], const SEfBearing& b, int out[3]);
    // The cluster-rate window's three values: each count divided by the Y axis's factor.
    static void RateLines(const int32_t counts[3], double yFactor, int out[3]);
};
