// CFilterBankFile: a digital filter-bank file ("ZKNF") as the hardware manager reads it: the
// header, the device kind its type code stands for, the filter type and cut-off frequencies by the
// file's layout, and the check words that guard the files the modules take as they are. Every
// index, length and count of the file is checked against the file's size before it is used, so a
// short or damaged file is refused instead of being read beyond its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CFilterBankFile
{
public:
    // Bytes of the fixed header (magic, type code, first word, header length, sampling rate, A, B).
    static constexpr size_t kHeaderBytes = 24;
    // Header length that marks the short header of type codes 0xAF51 and 0xAF61.
    static constexpr uint32_t kShortHeader = 618;
    // Words covered by the check with the short header (from byte 16 on).
    static constexpr size_t kShortCheckWords = 307;

    enum class EResult {
        Ok,
        Skipped, // not a filter-bank file (empty, too short for the magic, another magic): no message
        Damaged, // a filter-bank file whose check words, indices or lengths do not fit: reported
    };

    // What the loading step takes from a file.
    struct SInfo {
        uint16_t nTypeCode = 0;
        uint16_t nFirstWord = 0;    // first word of the bank entry (general layout)
        uint32_t nHeaderLength = 0; // H
        uint32_t nAdcHz = 0;        // sampling frequency as stored (0 = 2000 kHz)
        uint16_t nIndexA = 0;
        uint16_t nIndexB = 0;
        uint16_t nKind = 0;          // device kind of the type code
        bool bChecked = false;       // the type code carries check words
        bool bGeneral = true;        // type and cut-offs in the general layout
        bool bSecondVariant = false; // 0xAF51/0xAF61 with the long header
        uint32_t nType = 0;          // filter type
        uint32_t nLowCut = 0;        // kHz
        uint32_t nHighCut = 0;       // kHz
        uint32_t nAdcKHz = 0;        // sampling frequency in kHz (2000 for 0)
        const char* pToken = "";     // name token of the protocol line
    };

    // Reads the file's bytes. Ok fills info; a file with the magic whose checks fail is Damaged.
    static EResult Parse(const uint8_t* data, size_t size, SInfo& info);
    // Device kind of a file type code (3 for codes not listed).
    static uint16_t KindOfFileType(uint16_t typeCode);
    // Whether the type code's files carry check words.
    static bool IsCheckedType(uint16_t typeCode);
    // The check of a checked file: the two sums over the covered words equal the two words after
    // them. False when the file is too short for what the check covers.
    static bool Check(const uint8_t* data, size_t size);
    // Writes the two check words into a file of a checked type (the covered words as the check
    // reads them); false when the file is too short. Used by whatever produces bank files.
    static bool Seal(std::vector<uint8_t>& file);
    // The 256-entry table of the check, built once from the two generator values.
    static const std::array<uint16_t, 256>& CheckTable();

private:
    // The covered words of a file: first byte offset and word count; false when the file is too
    // short.
    static bool CoveredWords(const uint8_t* data, size_t size, size_t* offset, size_t* words);
    static void Sums(const uint8_t* data, size_t offset, size_t words, uint16_t* first, uint16_t* second);
};
