// CClbGrpStats: accumulates float values of the channels of a calibration group and gives their
// extremes with the indices they came from, the mean, the largest absolute deviation from the mean
// with its position, the population standard deviation and N-sigma (largest deviation / std).
// Values that were never computed keep the empty value.
#pragma once

#include <cstdint>
#include <vector>

class CClbGrpStats
{
public:
    static constexpr float EMPTY = -1.00001f;
    static constexpr float MAX_EMPTY = -1.23456e10f; // empty maximum and largest deviation
    static constexpr float MIN_EMPTY = 1.23456e10f;  // empty minimum

    CClbGrpStats() { Reset(); }

    void Reset();
    // index -1 takes the count as the index; with store the value and the given index are kept
    // for Compute.
    void Add(float x, int32_t index, bool store);
    // Mean, deviations, std and N-sigma of the stored values; nothing without values. The mean
    // never divides by a zero count, std and N-sigma stay empty when all values are equal.
    void Compute();

    uint32_t m_nCount = 0;
    float m_fMin = MIN_EMPTY;
    int32_t m_nMinIndex = -1;
    float m_fMax = MAX_EMPTY;
    int32_t m_nMaxIndex = -1;
    float m_fSum = EMPTY;
    float m_fMean = EMPTY;
    float m_fMaxDev = MAX_EMPTY;
    int32_t m_nDevIndex = -1; // position in the stored values
    float m_fSumSq = EMPTY;
    float m_fStd = EMPTY;
    float m_fNsigma = EMPTY;
    std::vector<float> m_Values;
    std::vector<int32_t> m_Indices;
};
