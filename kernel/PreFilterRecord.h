// The measurement pre-filter record and its condition rows, as the program hands them to the kernel
// (the pre-filter lies inside the program's measurement settings record). The layouts are file
// formats: little-endian, packed, sized by static_assert.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// One parameter condition: the hit parameter and up to three ranges of it. A value satisfies the
// condition when some range whose bounds byte is not 0 holds it.
struct TAGFilterCond {
    int32_t nParam;        // 0: hit-parameter code; -1 in a free row
    uint8_t bReserved4[4]; // 4
    double dMin[3];        // 8: lower bounds of ranges 1 to 3 (inclusive)
    double dMax[3];        // 32: upper bounds of ranges 1 to 3 (inclusive)
    char szName[100];      // 56: the parameter's label (fixed 8-bit text field)
    uint8_t bUse;          // 156: the row takes part
    uint8_t nBounds[3];    // 157: per range: bit 0 lower bound given, bit 1 upper bound given; 0 unused
};
static_assert(sizeof(TAGFilterCond) == 160);

// The measurement pre-filter: which hits the devices or the kernel reject, and what happens to a
// rejected hit.
struct TAGPreFilterData {
    uint32_t nFileFlag;    // 0: rejected hits are not written (only the low byte counts)
    uint32_t nDisplayFlag; // 4: rejected hits are neither stored nor alarmed
    uint32_t nAction;      // 8: non-zero keeps the hits that satisfy the conditions, 0 keeps the others
    // 12: the link of row n joining it to the rows before it: 0 AND, non-zero OR. The editor leaves
    // the link of row 1 (at 12) as it was, so it means nothing.
    uint32_t nLink[4];
    uint32_t nReserved28;  // 28
    TAGFilterCond Cond[4]; // 32
};
static_assert(sizeof(TAGPreFilterData) == 672);

#pragma pack(pop)

namespace zk::prefilter
{

// Range test of a condition: some used range holds x (bounds inclusive, an absent bound open).
inline bool InRanges(const TAGFilterCond& c, double x)
{
    for (int k = 0; k < 3; ++k) {
        const uint8_t b = c.nBounds[k];
        if (b == 0)
            continue;
        if ((!(b & 1) || x >= c.dMin[k]) && (!(b & 2) || x <= c.dMax[k]))
            return true;
    }
    return false;
}

// The links as they are applied: while row i (from the first, below the last) is not used, the
// link of row i + 1 becomes AND, so the first used row always starts a fresh AND chain. The first
// row's own link joins it to nothing and is taken as AND.
inline void NormalisedLinks(const TAGPreFilterData& f, uint32_t links[4])
{
    for (int n = 0; n < 4; ++n)
        links[n] = f.nLink[n];
    links[0] = 0;
    for (int i = 0; i < 3 && !f.Cond[i].bUse; ++i)
        links[i + 1] = 0;
}

} // namespace zk::prefilter
