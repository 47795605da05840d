// CVelocityHist: the histogram of a velocity measurement without widgets: bin k (from 0) of n holds
// the values from low + int(k w / n + 0.5) up to, not including, low + int((k + 1) w / n + 0.5),
// w = high - low (in thousandths for attenuation); a bin whose edges coincide is one value wide;
// values outside every bin are not counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CVelocityHist
{
public:
    // The most bins a histogram has: far more than a window can show, and a bounded table.
    static constexpr int32_t kMaxBins = 100000;

    // False (an empty histogram) without bins, with more than kMaxBins or without a range.
    bool Setup(int32_t high, int32_t low, int32_t bins, bool attenuation);
    // The bin of a value, -1 outside.
    int32_t BinOf(int32_t value) const;
    void Add(int32_t value);
    int32_t BinLow(int32_t k) const { return m_Edges[size_t(k)]; }
    int32_t BinHigh(int32_t k) const { return m_Edges[size_t(k) + 1]; }
    int32_t Bins() const { return int32_t(m_Counts.size()); }
    uint32_t Count(int32_t k) const { return m_Counts[size_t(k)]; }
    // What the window shows of bin k: its count less what it held when the picture was cleared.
    uint32_t Shown(int32_t k) const { return m_Counts[size_t(k)] - (m_Cleared.empty() ? 0 : m_Cleared[size_t(k)]); }
    // Clears the picture (the counts so far are no longer shown, later ones are), keeping the
    // counts for RestoreShown, which shows them all again. The counts, total and mean stay.
    void ClearShown() { m_Cleared = m_Counts; }
    void RestoreShown() { m_Cleared.clear(); }
    uint32_t Total() const { return m_nTotal; }
    uint32_t MaxCount() const;
    // The mean of the counted values (0 without any).
    double Mean() const { return m_nTotal ? m_fSum / m_nTotal : 0.0; }
    bool Attenuation() const { return m_bAtten; }

private:
    std::vector<int32_t> m_Edges;
    std::vector<uint32_t> m_Counts;
    std::vector<uint32_t> m_Cleared; // the counts when the picture was cleared (empty: not cleared)
    uint32_t m_nTotal = 0;
    double m_fSum = 0;
    bool m_bAtten = false;
};
