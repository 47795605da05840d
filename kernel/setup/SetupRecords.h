// Records of the channel set-up sheet: the per-channel page state the pages share, and the filter
// choice entries of the main page (the layout of the hardware manager's filter table).
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// Page state of one channel, kept by the sheet between openings while the channel count stays.
struct TAGDlgMod {
    int32_t bSelected;   // 0: the channel is selected
    int32_t bOscSel[2];  // 4: selection memory of the oscillograph rows A and B
    float fThreshdB;     // 12: channel threshold, dB
    float fOscThreshdB[2]; // 16: thresholds of oscillographs A and B, dB
};
static_assert(sizeof(TAGDlgMod) == 24);

// One filter choice: ten 32-bit words.
struct TAGFltTable {
    uint32_t bLoad;      // 0: chosen for loading into the modules
    uint32_t nId;        // 1: filter identifier
    uint32_t nHighPass;  // 2: high-pass cut-off, kHz
    uint32_t nLowPass;   // 3: low-pass cut-off, kHz
    uint32_t nKind;      // 4: device kind
    uint32_t nRate;      // 5: sampling rate, kHz
    uint32_t nType;      // 6: entry kind (51 an external filter bank)
    uint32_t nGen;       // 7: firmware generation / marks of the page's own list
    uint32_t nSpare[2];  // 8
};
static_assert(sizeof(TAGFltTable) == 40);

#pragma pack(pop)

// Entry kind of an external filter bank.
inline constexpr uint32_t FLT_EXTERNAL = 51;
