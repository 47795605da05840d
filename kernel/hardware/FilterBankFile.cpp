// The filter-bank file: header, layouts and check words (see FilterBankFile.h).
#include "FilterBankFile.h"

#include <cstring>

namespace
{

// The generator values of the check table (the bank files the modules take are produced with the
// same pair).
constexpr uint16_t kGenerator1 = 0x1021;
constexpr uint16_t kGenerator2 = 0x8005;

uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Carry-less product of two 16-bit values (32 bits).
uint32_t CarrylessMul(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int i = 0; i < 16; ++i)
        if ((b >> i) & 1u)
            r ^= a << i;
    return r;
}

size_t RoundUp16(size_t n)
{
    return (n + 15) & ~size_t(15);
}

} // namespace

const std::array<uint16_t, 256>& CFilterBankFile::CheckTable()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t a = CarrylessMul(i, kGenerator1);
            const uint32_t b = CarrylessMul(i, kGenerator2);
            t[i] = uint16_t((a ^ (a >> 16)) ^ ((b >> 8) & 0xFFFF));
        }
        return t;
    }();
    return table;
}

uint16_t CFilterBankFile::KindOfFileType(uint16_t typeCode)
{
    switch (typeCode) {
    case 0xAF18:
    case 0xAF19:
    case 0xAF48:
        return 4;
    case 0xAF20:
    case 0xAF22:
        return 7;
    case 0xAF51:
    case 0xAF61:
        return 6;
    case 0xAF28:
        return 5;
    default:
        return 3;
    }
}

bool CFilterBankFile::IsCheckedType(uint16_t typeCode)
{
    return typeCode == 0xAF20 || typeCode == 0xAF22 || typeCode == 0xAF51 || typeCode == 0xAF61;
}

bool CFilterBankFile::CoveredWords(const uint8_t* data, size_t size, size_t* offset, size_t* words)
{
    if (!data || size < kHeaderBytes)
        return false;
    if (U32(data + 8) == kShortHeader) {
        *offset = 16;
        *words = kShortCheckWords;
    } else {
        // Every word of the file but the last two (an odd last byte is not a word).
        const size_t all = size / 2;
        if (all < 2)
            return false;
        *offset = 0;
        *words = all - 2;
    }
    // The covered words and the two check words must lie inside the file.
    return *offset + 2 * (*words + 2) <= size;
}

void CFilterBankFile::Sums(const uint8_t* data, size_t offset, size_t words, uint16_t* first,
                           uint16_t* second)
{
    const auto& table = CheckTable();
    uint16_t a = 0, b = 0;
    for (size_t i = 0; i < words; ++i) {
        const uint16_t w = U16(data + offset + 2 * i);
        // Each sum also depends on the position through a rotation, so that swapped words show.
        a = uint16_t(((a << 1) | (a >> 15)) ^ table[w >> 8]);
        b = uint16_t(((b << 3) | (b >> 13)) ^ table[w & 0xFF]);
    }
    *first = a;
    *second = b;
}

bool CFilterBankFile::Check(const uint8_t* data, size_t size)
{
    size_t offset = 0, words = 0;
    if (!CoveredWords(data, size, &offset, &words))
        return false;
    uint16_t a = 0, b = 0;
    Sums(data, offset, words, &a, &b);
    const uint8_t* after = data + offset + 2 * words;
    return U16(after) == a && U16(after + 2) == b;
}

bool CFilterBankFile::Seal(std::vector<uint8_t>& file)
{
    size_t offset = 0, words = 0;
    if (!CoveredWords(file.data(), file.size(), &offset, &words))
        return false;
    uint16_t a = 0, b = 0;
    Sums(file.data(), offset, words, &a, &b);
    uint8_t* after = file.data() + offset + 2 * words;
    after[0] = uint8_t(a);
    after[1] = uint8_t(a >> 8);
    after[2] = uint8_t(b);
    after[3] = uint8_t(b >> 8);
    return true;
}

CFilterBankFile::EResult CFilterBankFile::Parse(const uint8_t* data, size_t size, SInfo& info)
{
    info = SInfo{};
    if (!data || size < 4 || std::memcmp(data, "ZKNF", 4) != 0)
        return EResult::Skipped;
    if (size < kHeaderBytes)
        return EResult::Damaged;
    info.nTypeCode = U16(data + 4);
    info.nFirstWord = U16(data + 6);
    info.nHeaderLength = U32(data + 8);
    info.nAdcHz = U32(data + 12);
    info.nIndexA = U16(data + 16);
    info.nIndexB = U16(data + 20);
    info.nKind = KindOfFileType(info.nTypeCode);
    info.bChecked = IsCheckedType(info.nTypeCode);
    info.nAdcKHz = info.nAdcHz == 0 ? 2000 : info.nAdcHz / 1000;
    // A sampling rate below 1 kHz would make a table entry with rate 0, which no channel can use.
    if (info.nAdcKHz == 0)
        return EResult::Damaged;
    if (info.bChecked && !Check(data, size))
        return EResult::Damaged;

    const size_t mid = (size_t(info.nIndexA) + info.nIndexB) / 2;
    const bool shortHeader = info.nHeaderLength == kShortHeader;
    if (info.nTypeCode == 0xAF20 || info.nTypeCode == 0xAF22) {
        // Cut-offs in kHz: the u16 pair at u16 index 2 x ((A + B) / 2) + 1.
        const size_t at = 2 * (2 * mid + 1);
        if (at + 4 > size)
            return EResult::Damaged;
        info.bGeneral = false;
        info.nType = 51;
        info.nLowCut = U16(data + at);
        info.nHighCut = U16(data + at + 2);
        info.pToken = "ZKCH2ZKFIR";
        return EResult::Ok;
    }
    if ((info.nTypeCode == 0xAF51 || info.nTypeCode == 0xAF61) && !shortHeader) {
        // Cut-offs in Hz: the u32 pair at u32 index (A + B) / 2 + 8.
        const size_t at = 4 * (mid + 8);
        if (at + 8 > size)
            return EResult::Damaged;
        info.bGeneral = false;
        info.bSecondVariant = true;
        info.nType = 51;
        info.nLowCut = U32(data + at) / 1000;
        info.nHighCut = U32(data + at + 4) / 1000;
        info.pToken = "NXM2GFIR";
        return EResult::Ok;
    }
    // The general layout: six words after the header, its length rounded up to 16.
    if (info.nHeaderLength > size)
        return EResult::Damaged;
    const size_t at = 16 + RoundUp16(info.nHeaderLength);
    if (at + 24 > size)
        return EResult::Damaged;
    info.nType = U32(data + at);
    info.nLowCut = U32(data + at + 16) / 1000;
    info.nHighCut = U32(data + at + 20) / 1000;
    info.pToken = (info.nTypeCode == 0xAF51 || info.nTypeCode == 0xAF61) ? "NXM2FIR" : "";
    return EResult::Ok;
}
