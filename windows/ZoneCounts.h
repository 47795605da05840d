// The counts of the zone table window: for n sensors, n square tables of n x n counters, one per
// first-hit sensor. An event counts in the table of its first sensor, in the column of its second
// and the row of its third (the second again for a two-hit event, on the diagonal). Rows and
// columns 1 to n - 1 stand for the sensors other than the table's own, in the group's order.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CZoneCounts
{
public:
    // The tables for n sensors; false when memory fails (the tables are then empty).
    bool Prepare(uint32_t n, const int32_t* channels, int pairs);
    void Reset();
    // An event of h >= 2 hits (sensor indices in arrival order); the element index of the counter
    // raised, or -1 for indices out of range or fewer than two hits.
    int AddEvent(const int32_t* sensors, uint32_t h);

    uint32_t Sensors() const { return m_nChannels; }
    int32_t Channel(uint32_t k) const { return k < m_Channels.size() ? m_Channels[k] : -1; }
    int Pairs() const { return m_bPairs; }
    // The sensor shown at display position d (1 to n - 1) of table t.
    uint32_t SensorAt(uint32_t t, uint32_t d) const { return d <= t ? d - 1 : d; }
    // The display position of sensor k in table t (k != t).
    static uint32_t DisplayIndex(uint32_t t, uint32_t k) { return k < t ? k + 1 : k; }
    uint32_t Counter(uint32_t t, uint32_t row, uint32_t col) const;
    // The column's total (rows 1 to n - 1) and the table's grand total.
    uint64_t ColumnTotal(uint32_t t, uint32_t col) const;
    uint64_t Total(uint32_t t) const;
    // The text of a body cell (row, col in 1 .. n - 1): empty for 0, the bar mark on the diagonal
    // in three-hit mode; of a total (row n) and of the grand total (row n, col n).
    QString CellText(uint32_t t, uint32_t row, uint32_t col) const;

private:
    uint32_t m_nChannels = 0;
    std::vector<int32_t> m_Channels;
    std::vector<std::vector<uint32_t>> m_Counts; // column-major: row r, column c at r + c * n
    int m_bPairs = 1;
};
