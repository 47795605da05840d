/*
 * Counts events by their first two or three channel indexes and renders the counts as table cells.
 * Prepare sizes one n by n table per first channel and must succeed before AddEvent can count;
 * CellText reads the counters back through Counter, ColumnTotal and Total. Rows and columns are
 * display indexes from DisplayIndex; index 0 is left out of the totals and shown blank.
 */
#include "ZoneCounts.h"

#include <algorithm>
#include <new>

bool CZoneCounts::Prepare(uint32_t n, const int32_t* channels, int pairs)
{
    // Stays 0 until both allocations succeed, so after a failed Prepare AddEvent refuses events
    // and Counter returns 0.
    m_nChannels = 0;
    m_Channels.clear();
    m_Counts.clear();
    m_bPairs = pairs;
    try {
        m_Channels.assign(channels, channels + n);
        // Memory grows with the cube of n: 32 channels take 32768 counters, 128 KiB.
        m_Counts.assign(n, std::vector<uint32_t>(size_t(n) * n, 0));
    } catch (const std::bad_alloc&) {
        m_Channels.clear();
        m_Counts.clear();
        return false;
    }
    m_nChannels = n;
    return true;
}

void CZoneCounts::Reset()
{
    for (auto& t : m_Counts)
        std::fill(t.begin(), t.end(), 0u);
}

int CZoneCounts::AddEvent(const int32_t* s, uint32_t h)
{
    const uint32_t n = m_nChannels;
    if (h < 2 || !s)
        return -1;
    // A two-hit event is read only up to s[1]; hits after the third are ignored.
    const uint32_t last = h < 3 ? 2 : 3;
    for (uint32_t i = 0; i < last; ++i)
        if (s[i] < 0 || uint32_t(s[i]) >= n)
            return -1;
    const uint32_t t = uint32_t(s[0]);
    if (uint32_t(s[1]) == t || (h >= 3 && (uint32_t(s[2]) == t)))
        return -1;
    const uint32_t col = DisplayIndex(t, uint32_t(s[1]));
    // Two-hit events land on the diagonal. With n = 4, row 3 and column 2 give index 3 + 2 * 4 =
    // 11.
    const uint32_t row = h < 3 ? col : DisplayIndex(t, uint32_t(s[2]));
    const uint32_t index = row + col * n;
    ++m_Counts[t][index];
    return int(index);
}

uint32_t CZoneCounts::Counter(uint32_t t, uint32_t row, uint32_t col) const
{
    const uint32_t n = m_nChannels;
    if (t >= n || row >= n || col >= n)
        return 0;
    return m_Counts[t][row + size_t(col) * n];
}

uint64_t CZoneCounts::ColumnTotal(uint32_t t, uint32_t col) const
{
    uint64_t sum = 0;
    for (uint32_t r = 1; r < m_nChannels; ++r)
        sum += Counter(t, r, col);
    return sum;
}

uint64_t CZoneCounts::Total(uint32_t t) const
{
    uint64_t sum = 0;
    for (uint32_t c = 1; c < m_nChannels; ++c)
        sum += ColumnTotal(t, c);
    return sum;
}

QString CZoneCounts::CellText(uint32_t t, uint32_t row, uint32_t col) const
{
    const uint32_t n = m_nChannels;
    if (t >= n || row == 0 || col == 0 || row > n || col > n)
        return QString();
    uint64_t v = 0;
    // Index n lies one past the counters: with n = 4, row 4 column 2 is that column's total, row 4
    // column 4 the whole table's, and row 2 column 4 is blank.
    if (row == n && col == n)
        v = Total(t);
    else if (row == n)
        v = ColumnTotal(t, col);
    else if (col == n)
        return QString();
    else if (row == col && !m_bPairs)
        return QStringLiteral("|||||||||");
    else
        v = Counter(t, row, col);
    return v == 0 ? QString() : QString::number(v);
}
