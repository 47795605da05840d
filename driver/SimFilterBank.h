// A digital filter bank as a simulated module takes it: the band it passes and its sampling rate,
// read from the bank file the kernel hands to the driver, and the words that close the table the
// kernel uploads from that file (by which a module knows which bank it has received).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zkdrv
{

struct SimFilterBank {
    uint16_t lowKHz = 0;  // high-pass cut-off
    uint16_t highKHz = 0; // low-pass cut-off
    uint16_t adcKHz = 0;  // sampling rate
    // The file's 16-bit words after its 16-byte head: the check word (fifth from the end) and the
    // four trailer words after it, as the closing block of an upload carries them.
    uint16_t checkWord = 0;
    std::array<uint16_t, 4> trailer = {};

    // Reads a bank file (false when its layout does not give a band): the type-51 layouts of
    // type codes 0xAF20/0xAF22 (cut-offs in kHz) and 0xAF51/0xAF61 with the long header (in Hz),
    // otherwise the general layout after the header.
    static bool Read(const std::vector<uint8_t>& file, SimFilterBank& bank);
};

} // namespace zkdrv
