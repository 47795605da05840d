// What the Ef-cluster set-up changes on each arrow click: the three clusters' energy and mean-
// frequency bounds, kept ordered (the lower cluster's upper energy is the middle one's lower, and
// the middle one's upper the upper one's lower), and the bearing-capacity percentages and the
// smoothing, kept within their ranges. A refused change leaves every value as it was.
#pragma once

#include <cstdint>

class CEfSetupRules
{
public:
    // The spinners, by their control numbers.
    enum {
        LOW_E_FROM = 1380,
        MID_E_FROM = 1381,
        UP_E_FROM = 1388,
        LOW_F_FROM = 1383,
        LOW_F_TO = 1384,
        MID_F_FROM = 1386,
        MID_F_TO = 1387,
        UP_F_FROM = 1390,
        UP_F_TO = 1391,
        WH = 1392,
        WH_MAX = 1394,
        WC = 1389,
        WC_MIN = 1393,
        SMOOTHING = 1385,
    };
    static constexpr int32_t kMax = 1000000;

    // Clusters {energy from, to (dB), mean frequency from, to (kHz), colour}: lower, middle, upper.
    int32_t m_Clusters[3][5] = {};
    int32_t m_nWH = 32, m_nWHMax = 80, m_nWC = 65, m_nWCMin = 20;
    int32_t m_nSmoothing = 3;

    // One arrow step on a spinner; true when a value changed.
    bool Step(int spinner, int step);
    // The range a spinner offers now (for the arrows' limits).
    void Range(int spinner, int32_t* low, int32_t* high) const;
};
