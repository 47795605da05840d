/*
 * Supplies the default cluster settings and the arithmetic on their interval bounds. Four
 * ascending upper bounds split the values into five intervals; CanSetBound keeps that order, on
 * which IntervalOf and the display lists rely.
 */
#include "ClusterParams.h"

#include <cstring>

TAGClusterParams CClusterParams::Defaults()
{
    TAGClusterParams p;
    std::memset(&p, 0, sizeof(p));
    // In the 0x00BBGGRR order these run from blue through green, yellow and orange to red.
    const int32_t colours[5] = {0xFF0000, 0x00FF00, 0x00FFFF, 0x00A5FF, 0x0000FF};
    for (int i = 0; i < 5; ++i)
        p.nCountColors[i] = p.nAmpColors[i] = colours[i];
    p.nLengthX = p.nWidthY = p.nHeightZ = 200;
    const int32_t counts[kBounds] = {2, 10, 25, 100};
    const int32_t amps[kBounds] = {40, 50, 60, 70};
    for (int i = 0; i < kBounds; ++i) {
        p.nCountBounds[i] = counts[i];
        p.nAmpBounds[i] = amps[i];
    }
    p.nCountMode = 0;
    return p;
}

// With bounds 2, 10, 25 and 100, the value 10 falls in interval 2, 11 in 3 and 101 in 5.
int CClusterParams::IntervalOf(const int32_t bounds[kBounds], int32_t value)
{
    for (int k = 0; k < kBounds; ++k)
        if (bounds[k] >= value)
            return k + 1;
    return kBounds + 1;
}

bool CClusterParams::CanSetBound(const int32_t bounds[kBounds], int k, int64_t value)
{
    if (k < 0 || k >= kBounds || value <= 0)
        return false;
    if (k + 1 < kBounds ? value >= bounds[k + 1] : value > kMaxBound)
        return false;
    return k == 0 || value > bounds[k - 1];
}

void CClusterParams::CountDisplay(const int32_t b[kBounds], int32_t out[9])
{
    // The last bound appears twice, since the fifth interval is open above.
    const int32_t v[9] = {1, b[0], b[0] + 1, b[1], b[1] + 1, b[2], b[2] + 1, b[3], b[3]};
    std::memcpy(out, v, sizeof(v));
}

void CClusterParams::AmpDisplay(const int32_t b[kBounds], int32_t out[8])
{
    const int32_t v[8] = {b[0], b[0] + 1, b[1], b[1] + 1, b[2], b[2] + 1, b[3], b[3]};
    std::memcpy(out, v, sizeof(v));
}
