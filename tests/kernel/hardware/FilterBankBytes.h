// Filter-bank files built byte by byte for the tests: little-endian words and a file of the
// general layout.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace fbtest
{

inline void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v)
{
    if (f.size() < at + 2)
        f.resize(at + 2, 0);
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
}

inline void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    Put16(f, at, uint16_t(v));
    Put16(f, at + 2, uint16_t(v >> 16));
}

// A file of the general layout: header length h, the six words after it (type, three unnamed,
// low and high cut-off in Hz), then some coefficients.
inline std::vector<uint8_t> GeneralFile(uint16_t typeCode, uint32_t type, uint32_t lowHz, uint32_t highHz,
                                        uint32_t adcHz = 2000000, uint32_t h = 40, uint16_t first = 7)
{
    std::vector<uint8_t> f(16 + ((h + 15) & ~15u) + 24 + 64, 0);
    std::memcpy(f.data(), "ZKNF", 4);
    Put16(f, 4, typeCode);
    Put16(f, 6, first);
    Put32(f, 8, h);
    Put32(f, 12, adcHz);
    const size_t at = 16 + ((h + 15) & ~15u);
    Put32(f, at, type);
    Put32(f, at + 16, lowHz);
    Put32(f, at + 20, highHz);
    return f;
}

} // namespace fbtest
