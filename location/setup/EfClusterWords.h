// The E-f clustering words of a location group: three classes (lower, middle, upper) of five
// words (energy from, energy to in dB, mean frequency from, to in kHz, colour). The high halves of
// words 1, 2, 3, 6 and 7 (counted from 1) carry the settings of the E-f window; the E-f cluster
// parameters see the words with those halves cleared and the settings apart.
#pragma once

#include <array>
#include <cstdint>

struct SEfSettings {
    int32_t nWhPercent = 32; // [WH] percentage (32 when stored as 0)
    int32_t bWh = 0;         // the WH switch
    int32_t nWhMax = 80;     // (WH) max percentage (80 when 0)
    int32_t nSmoothing = 3;  // (3 when 0)
    int32_t nWcPercent = 65; // [WC] percentage (65 when 0)
    int32_t bWc = 0;         // the WC switch
    int32_t nWcMin = 20;     // (WC) min percentage (20 when 0)
};

class CEfClusterWords
{
public:
    using Words = std::array<int32_t, 15>;
    // The words with the five carrying words reduced to their low halves, and the settings.
    static void Split(const Words& words, Words* low, SEfSettings* settings);
    // The words again: low halves as given, the settings in the high halves.
    static Words Join(const Words& low, const SEfSettings& settings);
};
