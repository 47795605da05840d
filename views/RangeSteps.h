// The step table of automatic ranges: a fitted bound moves up through 10, 25, 50, 100, 150, 250,
// 500, 1000, ... 1000000000 until it covers its value with 5 % headroom.
#pragma once

#include <cmath>
#include <cstdint>

class CRangeSteps
{
public:
    static constexpr int kSteps = 26;
    static constexpr int32_t kTable[kSteps] = {
        10,      25,       50,       100,      150,       250,       500,       1000,      2500,
        5000,    10000,    25000,    50000,    100000,    250000,    500000,    1000000,   2500000,
        5000000, 10000000, 25000000, 50000000, 100000000, 250000000, 500000000, 1000000000};
    // The lower bounds of location bars, by the same index.
    static constexpr int32_t kLowerTable[kSteps] = {
        -2,       -5,       -10,      -20,       -30,       -50,       -100,       -200,      -500,
        -1000,    -2000,    -5000,    -10000,    -20000,    -50000,    -100000,    -200000,   -500000,
        -1000000, -2000000, -5000000, -10000000, -20000000, -50000000, -100000000, -200000000};

    // The value a bound must reach to cover v: v * 1.05 truncated. Inline: every point of a plot's
    // row passes here four times.
    static int64_t Needed(double v)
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
    // Steps (bound, index) up until the bound covers v or the index passes 24; true when it moved.
    static bool Grow(int32_t& bound, uint32_t& index, double v) { return GrowTo(bound, index, Needed(v)); }
    // The same for a value already turned into what it needs (Needed).
    static bool GrowTo(int32_t& bound, uint32_t& index, int64_t needed)
    {
        bool moved = false;
        while (int64_t(bound) < needed && index <= 24) {
            ++index;
            bound = kTable[index];
            moved = true;
        }
        return moved;
    }
    // A lower bound (0 or negative) steps down through minus the table while it lies above
    // v * 1.05 truncated; true when it moved.
    static bool GrowDown(int32_t& bound, uint32_t& index, double v) { return GrowDownTo(bound, index, Needed(v)); }
    static bool GrowDownTo(int32_t& bound, uint32_t& index, int64_t needed)
    {
        bool moved = false;
        while (int64_t(bound) > needed && index <= 24) {
            ++index;
            bound = -kTable[index];
            moved = true;
        }
        return moved;
    }
};
