// The cluster-map settings of the whole program: the cell size (X, Y, Z in mm), how a cell's
// count is expressed (events, or per cent of all located events or of the fullest cell), and five
// count intervals and five location-amplitude intervals, each with its colour. One process-wide
// record, stored in .lfg files and read by the location maps, the 3-D views and the filtered-file
// writer; edited by the cluster set-up dialog of the data windows.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TAGClusterParams {
    int32_t nCountColors[5]; // 0: colours (0x00BBGGRR) of count intervals 1 to 5
    int32_t nLengthX;        // 20: cell size along X, mm
    int32_t nAmpColors[5];   // 24: colours of amplitude intervals 1 to 5
    int32_t nWidthY;         // 44: cell size along Y, mm
    int32_t nCountBounds[4]; // 48: upper bounds of count intervals 1 to 4
    int32_t nAmpBounds[4];   // 64: upper bounds of amplitude intervals 1 to 4, dB
    int32_t nHeightZ;        // 80: cell size along Z, mm
    int32_t nCountMode;      // 84: 0 events, 1 % of all located events, 2 % of the fullest cell
};
#pragma pack(pop)
static_assert(sizeof(TAGClusterParams) == 88);
static_assert(offsetof(TAGClusterParams, nCountBounds) == 48);

class CClusterParams
{
public:
    static constexpr int kBounds = 4;
    static constexpr int32_t kMaxBound = 1000000;

    static TAGClusterParams Defaults();
    // The interval (1 to 5) of a cell value: the first whose upper bound is at least the value.
    static int IntervalOf(const int32_t bounds[kBounds], int32_t value);
    // Whether bound k (0 to 3) may take a new value: above 0, above bound k-1 (or 1 and more),
    // below bound k+1 (or at most 1000000).
    static bool CanSetBound(const int32_t bounds[kBounds], int k, int64_t value);
    // The values the dialog shows: counts 1, c1, c1+1, c2, c2+1, c3, c3+1, c4, c4 and amplitudes
    // a1, a1+1, a2, a2+1, a3, a3+1, a4, a4.
    static void CountDisplay(const int32_t bounds[kBounds], int32_t out[9]);
    static void AmpDisplay(const int32_t bounds[kBounds], int32_t out[8]);
};
