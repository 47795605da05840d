/*
 * Keeps the thresholds of the three levels ascending and their switches nested, and writes changed
 * thresholds into the texts that the dialog shows.
 */
#include "LocCritValues.h"

int CLocCritValues::FormatAccumLevel(int k, int flag)
{
    if (flag)
        return m_strAccumLevel[k].isEmpty() ? 0 : 1;
    m_strAccumLevel[k] = QString::asprintf("%d", m_anAccumLevel[k]);
    return 1;
}

int CLocCritValues::FormatRateLevel(int k, int flag)
{
    if (flag)
        return m_strRateLevel[k].isEmpty() ? 0 : 1;
    m_strRateLevel[k] = QString::asprintf("%d", m_anRateLevel[k]);
    return 1;
}

// Raising level 1 of {9, 10, 11} by one gives 10, which pushes the others to 11 and 12.
bool CLocCritValues::Step(int32_t* L, QString* texts, int k, int delta)
{
    const int64_t v = int64_t(L[k]) - delta;
    // Level k needs k smaller values from 0 upwards below it. A refusal comes before anything is
    // changed.
    if (v < k)
        return false;
    const int32_t before[3] = {L[0], L[1], L[2]};
    L[k] = int32_t(v);
    if (k == 0) {
        if (L[0] >= L[1])
            L[1] = L[0] + 1;
        if (L[1] >= L[2])
            L[2] = L[1] + 1;
    } else if (k == 1) {
        if (L[0] >= L[1])
            L[0] = L[1] - 1;
        if (L[1] >= L[2])
            L[2] = L[1] + 1;
    } else {
        if (L[1] >= L[2])
            L[1] = L[2] - 1;
        if (L[0] >= L[1])
            L[0] = L[1] - 1;
    }
    // Level k is formatted even if unchanged; a neighbour only when it was pushed.
    for (int i = 0; i < 3; ++i)
        if (L[i] != before[i] || i == k)
            texts[i] = QString::asprintf("%d", L[i]);
    return true;
}

void CLocCritValues::Toggle(int32_t* on, int k)
{
    on[k] = on[k] ? 0 : 1;
    if (on[k] == 0)
        for (int i = k + 1; i < 3; ++i)
            on[i] = 0;
}

// The pointers refer to this object's members and are valid only while it exists.
std::vector<int32_t*> CLocCritValues::NumericFields()
{
    return {&m_nXMin,     &m_nXMax,     &m_anDispX[0], &m_anDispX[1], &m_anDispX[2], &m_anDispX[3], &m_nYMin,
            &m_nYMax,     &m_anDispY[0], &m_anDispY[1], &m_anDispY[2], &m_anDispY[3], &m_nZMin,      &m_nZMax,
            &m_anDispZ[0], &m_anDispZ[1], &m_anDispZ[2], &m_anDispZ[3], &m_nThickness};
}
