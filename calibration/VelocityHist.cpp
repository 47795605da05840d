/*
 * Counts integer values in bins bounded by a rising table of edges, one more than there are bins.
 * Setup builds the table and zeroes the counts, BinOf searches it, and Add keeps the count, total
 * and sum together. Until Setup succeeds BinOf gives -1 and Add ignores the value.
 */
#include "VelocityHist.h"

#include <algorithm>

bool CVelocityHist::Setup(int32_t high, int32_t low, int32_t bins, bool attenuation)
{
    m_Edges.clear();
    m_Counts.clear();
    m_Cleared.clear();
    m_nTotal = 0;
    m_fSum = 0;
    m_bAtten = attenuation;
    if (bins <= 0 || bins > kMaxBins || high <= low)
        return false;
    const int64_t scale = attenuation ? 1000 : 1;
    const int64_t lo = int64_t(low) * scale;
    const double w = double(int64_t(high) - low) * double(scale);
    m_Edges.resize(size_t(bins) + 1);
    for (int32_t k = 0; k <= bins; ++k)
        m_Edges[size_t(k)] = int32_t(lo + int64_t(double(k) * w / bins + 0.5));
    // Makes every bin at least one wide. Low 0, high 2 and 4 bins round to the edges 0 1 1 2 2,
    // which become 0 1 2 3 4, so the last edge can lie above high.
    for (int32_t k = 0; k < bins; ++k)
        if (m_Edges[size_t(k) + 1] <= m_Edges[size_t(k)])
            m_Edges[size_t(k) + 1] = m_Edges[size_t(k)] + 1;
    m_Counts.assign(size_t(bins), 0);
    return true;
}

int32_t CVelocityHist::BinOf(int32_t value) const
{
    if (m_Counts.empty() || value < m_Edges.front() || value >= m_Edges.back())
        return -1;
    // Finds the first edge above the value, so a value on an edge belongs to the bin starting
    // there: with edges 0 10 20, 10 falls in bin 1.
    const auto it = std::upper_bound(m_Edges.begin(), m_Edges.end(), value);
    return int32_t(it - m_Edges.begin()) - 1;
}

void CVelocityHist::Add(int32_t value)
{
    const int32_t k = BinOf(value);
    if (k < 0)
        return;
    ++m_Counts[size_t(k)];
    ++m_nTotal;
    m_fSum += value;
}

uint32_t CVelocityHist::MaxCount() const
{
    uint32_t m = 0;
    for (uint32_t c : m_Counts)
        m = std::max(m, c);
    return m;
}
