/*
 * Decodes a bank file into its band, sampling rate and closing words. Read locates the cut-offs by
 * type code and header length, and writes to the bank only once the band passes its checks, so a
 * rejected file leaves it unchanged.
 */
#include "SimFilterBank.h"

#include <cstddef>

namespace zkdrv
{

namespace
{

uint32_t U16At(const std::vector<uint8_t>& f, size_t at)
{
    return at + 2 <= f.size() ? uint32_t(f[at] | (f[at + 1] << 8)) : 0u;
}

uint32_t U32At(const std::vector<uint8_t>& f, size_t at)
{
    return U16At(f, at) | (U16At(f, at + 2) << 16);
}

bool Fits(const std::vector<uint8_t>& f, size_t at, size_t bytes)
{
    // Subtracting from the size, not adding to the offset, keeps a huge offset from wrapping
    // round.
    return at <= f.size() && bytes <= f.size() - at;
}

} // namespace

bool SimFilterBank::Read(const std::vector<uint8_t>& f, SimFilterBank& bank)
{
    if (f.size() < 16 + 2 * 5)
        return false;
    const uint32_t code = U16At(f, 4);
    const uint32_t header = U32At(f, 8);
    const uint32_t adcHz = U32At(f, 12);
    const uint32_t a = U16At(f, 16), b = U16At(f, 20);
    uint32_t low = 0, high = 0;
    if (code == 0xAF20 || code == 0xAF22) {
        const size_t i = 2 * ((size_t(a) + b) / 2) + 1;
        if (!Fits(f, 2 * i, 4))
            return false;
        low = U16At(f, 2 * i);
        high = U16At(f, 2 * i + 2);
    } else if ((code == 0xAF51 || code == 0xAF61) && header != 618) {
        const size_t i = (size_t(a) + b) / 2 + 8;
        if (!Fits(f, 4 * i, 8))
            return false;
        low = U32At(f, 4 * i) / 1000;
        high = U32At(f, 4 * i + 4) / 1000;
    } else {
        // The header is padded to 16 bytes: 618 becomes 624, so the cut-offs lie at bytes 656 and
        // 660.
        const size_t at = 16 + ((size_t(header) + 15) & ~size_t(15));
        if (!Fits(f, at, 24))
            return false;
        low = U32At(f, at + 16) / 1000;
        high = U32At(f, at + 20) / 1000;
    }
    // Tested before narrowing to 16 bits; a lower cut-off under 1000 Hz has already divided down
    // to 0.
    if (low == 0 || high <= low || low > 0xFFFF || high > 0xFFFF)
        return false;
    bank.lowKHz = uint16_t(low);
    bank.highKHz = uint16_t(high);
    bank.adcKHz = uint16_t(adcHz == 0 ? 2000 : adcHz / 1000);
    // The minimum size keeps body from going below zero: 26 bytes give 5 words, body 0 and the
    // check word at byte 16.
    const size_t words = (f.size() - 16) / 2;
    const size_t body = words - 5;
    bank.checkWord = uint16_t(U16At(f, 16 + 2 * body));
    for (size_t k = 0; k < 4; ++k)
        bank.trailer[k] = uint16_t(U16At(f, 16 + 2 * (body + 1 + k)));
    return true;
}

} // namespace zkdrv
