// Filter-bank files built byte by byte for the tests: little-endian words, a file of the general
// layout and an external bank for network modules.
#pragma once

#include "kernel/hardware/FilterBankFile.h"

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

// An external bank of type 51 for network modules: type code 0xAF51 with the long header (the
// variant that modules of firmware 10304 take), sampling 4 MHz, cut-offs in Hz as the u32 pair at
// u32 index (A + B) / 2 + 8; its table after the 16-byte head: four sections of 64 words (the
// modules confirm each block and the closing one), the check word and the four trailer words.
inline std::vector<uint8_t> ModuleBank(uint32_t lowHz, uint32_t highHz)
{
    std::vector<uint8_t> f(16 + 2 * (4 * 64 + 5), 0);
    std::memcpy(f.data(), "ZKNF", 4);
    Put16(f, 4, 0xAF51);
    Put32(f, 8, 200);
    Put32(f, 12, 4000000);
    Put16(f, 16, 2);
    Put16(f, 20, 4);
    Put32(f, 4 * 11, lowHz);
    Put32(f, 4 * 11 + 4, highHz);
    for (size_t i = 52; i + 4 < f.size(); i += 2)
        Put16(f, i, uint16_t(i * 7919u));
    CFilterBankFile::Seal(f);
    return f;
}

} // namespace fbtest
