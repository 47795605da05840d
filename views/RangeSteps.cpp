/*
 * Widens a range bound through the step table until it covers a value with headroom; bound and
 * index move together, so a caller keeps them as a pair.
 */
#include "RangeSteps.h"

#include <cmath>

int64_t CRangeSteps::Needed(double v)
{
    const double n = std::trunc(v * 1.05);
    if (!(n == n))
        return 0;
    if (n > 4e18)
        return int64_t(4e18);
    if (n < -4e18)
        return int64_t(-4e18);
    return int64_t(n);
}

bool CRangeSteps::Grow(int32_t& bound, uint32_t& index, double v)
{
    const int64_t needed = Needed(v);
    bool moved = false;
    // Index 24 may still step to 25, the last entry, where the bound stays for larger values.
    while (int64_t(bound) < needed && index <= 24) {
        ++index;
        bound = kTable[index];
        moved = true;
    }
    return moved;
}

bool CRangeSteps::GrowDown(int32_t& bound, uint32_t& index, double v)
{
    const int64_t needed = Needed(v);
    bool moved = false;
    while (int64_t(bound) > needed && index <= 24) {
        ++index;
        bound = -kTable[index];
        moved = true;
    }
    return moved;
}
