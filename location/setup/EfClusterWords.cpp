/*
 * Unpacks the E-f window's settings from the high halves of five cluster words and packs them
 * back, so Split and Join must use the same bit places.
 */
#include "EfClusterWords.h"

namespace
{
constexpr int kCarrying[5] = {0, 1, 2, 5, 6};

uint32_t High(int32_t w)
{
    return uint32_t(w) >> 16;
}
int32_t Or(int32_t low, uint32_t high)
{
    return int32_t((uint32_t(low) & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
int32_t OrDefault(uint32_t v, int32_t byDefault)
{
    return v == 0 ? byDefault : int32_t(v);
}
} // namespace

void CEfClusterWords::Split(const Words& words, Words* low, SEfSettings* s)
{
    *low = words;
    // Sign extension keeps negative low halves: 0x0120FFF6 becomes -10, and its high half 0x0120
    // gives percentage 32 and switch 1. low must not be the array words refers to, whose high
    // halves are read below.
    for (int i : kCarrying)
        (*low)[size_t(i)] = int32_t(int16_t(uint32_t(words[size_t(i)]) & 0xFFFFu));
    s->nWhPercent = OrDefault(High(words[0]) & 0xFF, 32);
    s->bWh = int32_t((High(words[0]) >> 8) & 0xFF);
    s->nWhMax = OrDefault(High(words[1]), 80);
    s->nSmoothing = OrDefault(High(words[2]), 3);
    s->nWcPercent = OrDefault(High(words[5]) & 0xFF, 65);
    s->bWc = int32_t((High(words[5]) >> 8) & 0xFF);
    s->nWcMin = OrDefault(High(words[6]), 20);
}

CEfClusterWords::Words CEfClusterWords::Join(const Words& low, const SEfSettings& s)
{
    Words w = low;
    w[0] = Or(low[0], (uint32_t(s.nWhPercent) & 0xFF) | ((uint32_t(s.bWh) & 0xFF) << 8));
    w[1] = Or(low[1], uint32_t(s.nWhMax));
    w[2] = Or(low[2], uint32_t(s.nSmoothing));
    w[5] = Or(low[5], (uint32_t(s.nWcPercent) & 0xFF) | ((uint32_t(s.bWc) & 0xFF) << 8));
    w[6] = Or(low[6], uint32_t(s.nWcMin));
    return w;
}
