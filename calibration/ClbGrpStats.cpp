/*
 * Gathers float values one by one and works out their spread on request. Add keeps the extremes
 * and the sum up to date, and Compute then walks the stored values for the deviations, so it
 * belongs after the last Add. All results accumulate in the members, so Reset has to come before
 * the next group.
 */
#include "ClbGrpStats.h"

#include <cmath>

void CClbGrpStats::Reset()
{
    m_Values.clear();
    m_Indices.clear();
    m_nCount = 0;
    m_fMin = MIN_EMPTY;
    m_nMinIndex = -1;
    m_fMax = MAX_EMPTY;
    m_nMaxIndex = -1;
    m_fSum = EMPTY;
    m_fMean = EMPTY;
    m_fMaxDev = MAX_EMPTY;
    m_nDevIndex = -1;
    m_fSumSq = EMPTY;
    m_fStd = EMPTY;
    m_fNsigma = EMPTY;
}

void CClbGrpStats::Add(float x, int32_t index, bool store)
{
    // The count is read before it grows, so the first stored value without an index gets 0.
    const int32_t i = index == -1 ? int32_t(m_nCount) : index;
    if (x > m_fMax) {
        m_fMax = x;
        m_nMaxIndex = i;
    }
    if (x < m_fMin) {
        m_fMin = x;
        m_nMinIndex = i;
    }
    m_fSum = m_fSum == EMPTY ? x : m_fSum + x;
    if (store) {
        m_Values.push_back(x);
        m_Indices.push_back(index);
        ++m_nCount;
    }
}

// For 2, 4 and 6 the mean is 4, the squares sum to 8, the std is about 1.63 and N-sigma about
// 1.22. Of equal deviations the first keeps its position, here 0.
void CClbGrpStats::Compute()
{
    if (m_nCount == 0 || m_Values.empty())
        return;
    m_fMean = m_fSum / float(m_nCount);
    for (size_t p = 0; p < m_Values.size(); ++p) {
        const float d = std::fabs(m_Values[p] - m_fMean);
        m_fSumSq = p == 0 ? d * d : m_fSumSq + d * d;
        if (d > m_fMaxDev) {
            m_fMaxDev = d;
            m_nDevIndex = int32_t(p);
        }
    }
    if (m_fSumSq > 0) {
        m_fStd = std::sqrt(m_fSumSq / float(m_nCount));
        m_fNsigma = m_fMaxDev / m_fStd;
    }
}
