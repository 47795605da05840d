// The descriptors of the operator's correlation and histogram windows, stored byte for byte in
// configuration blocks 35 and 36 (each block: u32 count, then per window its descriptor followed by
// one page state per page).
#pragma once

#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
// A correlation window: parameter codes of X, Y and Z (Z -1: a 2-D window) and the channel whose
// parametric inputs supply the codes 1001 to 1004.
struct CPostWin {
    int32_t nX = 0;           // 0
    int32_t nY = 0;           // 4
    int32_t nZ = -1;          // 8
    int32_t nChannel = 0;     // 12
    uint8_t bReserved[32] = {}; // 16
};
// A histogram window: the counted code (and a second one, -1 for a 2-D window), the bin widths in
// the parameter's display unit, differential (0) or cumulative (1), one histogram for all channels.
struct CHistWin {
    int32_t nX = 0;             // 0
    int32_t nY = -1;            // 4
    float fStepX = 10.0f;       // 8
    float fStepY = 10.0f;       // 12
    int32_t nDistribution = 0;  // 16
    int32_t bSummed = 0;        // 20
    uint8_t bReserved[24] = {}; // 24
};
#pragma pack(pop)
static_assert(sizeof(CPostWin) == 48);
static_assert(sizeof(CHistWin) == 48);

// Two descriptors describe the same window (the fields the window uses).
inline bool SameWindow(const CPostWin& a, const CPostWin& b)
{
    return a.nX == b.nX && a.nY == b.nY && a.nZ == b.nZ && a.nChannel == b.nChannel;
}
inline bool SameWindow(const CHistWin& a, const CHistWin& b)
{
    return a.nX == b.nX && a.nY == b.nY && a.fStepX == b.fStepX && a.fStepY == b.fStepY &&
           a.nDistribution == b.nDistribution && a.bSummed == b.bSummed;
}

inline constexpr uint32_t kPostBlock = 35;
inline constexpr uint32_t kHistBlock = 36;
inline constexpr uint32_t kOldPostBlock = 23;
inline constexpr uint32_t kOldHistBlock = 24;
