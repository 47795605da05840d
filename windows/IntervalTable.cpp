/*
 * Holds a list of bounds and finds the interval of a value by testing them from the first on.
 * Bounds come from an array, a record or single additions, and GetBounds writes them back into a
 * record.
 */
#include "IntervalTable.h"

#include <algorithm>

CIntervalTable::CIntervalTable(const double* values, uint32_t count, int32_t nMode)
{
    if (!values)
        return;
    m_arrBounds.assign(values, values + count);
    mode = nMode;
}

CIntervalTable::CIntervalTable(const TAGIntervalBounds* bounds, int32_t nMode)
{
    if (!bounds)
        return;
    // A stored count beyond the record's room is read as the room: nothing past the 20 bounds.
    const uint32_t n = std::min(bounds->nCount, TAGIntervalBounds::kMaxBounds);
    m_arrBounds.assign(bounds->dBounds, bounds->dBounds + n);
    mode = nMode;
}

unsigned CIntervalTable::FindInterval(double x) const
{
    const unsigned n = unsigned(m_arrBounds.size());
    for (unsigned i = 0; i < n; ++i) {
        const double b = m_arrBounds[i];
        bool bIn = false;
        switch (mode) {
        case 0:
            bIn = x < b;
            break;
        case 1:
            bIn = x <= b;
            break;
        case 2:
            // Neighbouring intervals share a bound, and the lower one wins by being tested first:
            // with bounds 10, 20, 30 the value 20 gives 1. The value 10 also gives 1, since
            // interval 0 excludes its bound.
            bIn = i == 0 ? x < b : (m_arrBounds[i - 1] <= x && x <= b);
            break;
        default:
            break;
        }
        if (bIn)
            return i;
    }
    return n;
}

int CIntervalTable::GetBounds(TAGIntervalBounds* bounds) const
{
    if (!bounds)
        return 0;
    const uint32_t n = std::min(uint32_t(m_arrBounds.size()), TAGIntervalBounds::kMaxBounds);
    std::copy_n(m_arrBounds.begin(), n, bounds->dBounds);
    bounds->nCount = n;
    return 1;
}
