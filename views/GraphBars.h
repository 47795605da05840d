// The per-channel bars of a plot area (graph types 2, counts, and 5, noise levels): one bar per
// channel at X positions 1, 2, ..., each with its value and its own fitted Y maximum.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#pragma pack(push, 1)
struct TAGGraphBar {
    int32_t nFrom;  // left X of the bar (bar number, from 1)
    int32_t nValue; // the bar's value
    int32_t nTo;    // right X of the bar
    int32_t nBase;  // base value
    int32_t bShown; // the channel is shown
    int32_t nYMax;  // the bar's own fitted Y maximum
    uint32_t nStep; // its index in the range step table
};
#pragma pack(pop)
static_assert(sizeof(TAGGraphBar) == 28);

class CGraphBars
{
public:
    // count bars at 1..count, each with Y maximum 10; false for 0 bars.
    bool Create(unsigned count);
    void Clear();
    unsigned Count() const { return unsigned(m_Bars.size()); }
    const TAGGraphBar& operator[](unsigned i) const { return m_Bars[i]; }
    TAGGraphBar& operator[](unsigned i) { return m_Bars[i]; }

    // One set of values (the last position of perLine values per bar). Type 2 takes non-zero values
    // only; type 5 takes every value and also covers threshold(i) (dB). The plot's Y maximum
    // follows the shown bars; returns true when it grew.
    bool AddValues(int graphType, unsigned perLine, const int* values,
                   const std::function<double(unsigned)>& threshold = {});
    // Each bar shown as its channel is.
    void SetShown(const std::function<bool(unsigned)>& shown);
    // The largest Y maximum of the shown bars, 10 when none is shown.
    int32_t GetBarsYMax() const;

    int32_t m_nYMax = 10;

private:
    std::vector<TAGGraphBar> m_Bars;
};
