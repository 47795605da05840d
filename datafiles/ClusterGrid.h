// The cluster grid of the "Событий в кластере" condition: cells over the location area of a
// located data file (from the location fields of its measurement settings record), a count of
// the located hits in each cell taken in a preparatory pass over the file, divided by the number
// of hits that make one located event, and the count of a hit's cell as the hit's value.
#pragma once

#include <cstdint>
#include <vector>

struct TAG_EV_DATA_OUT;
struct TAG_MEAS_HEADER;

class CClusterGrid
{
public:
    // Largest number of cells the grid takes (a settings record asking for more is refused as a
    // failed allocation rather than exhausting the memory).
    static constexpr uint64_t kMaxCells = uint64_t(1) << 28;

    // The grid of a settings record; false when the record gives none (no X step, or steps and
    // bounds that make no cells): every hit's value is then 0.
    bool Build(const TAG_MEAS_HEADER& h);
    bool HasGrid() const { return m_bGrid; }
    uint64_t CellCount() const { return m_bGrid ? m_nCellsX * m_nCellsY * m_nCellsZ : 0; }
    // The zeroed count table; false when it cannot be had, with *bytes the size asked for.
    bool Allocate(uint64_t* bytes);
    void Free();
    bool IsAllocated() const { return !m_arCounts.empty(); }

    // Counts a hit in its cell (nothing for a hit outside the grid or not located).
    void Count(const TAG_EV_DATA_OUT& hit);
    // After the counting: every count divided by the hits that make one located event.
    void Divide();
    // The count of the hit's cell; 0 outside the grid, without a grid or a table.
    uint32_t Value(const TAG_EV_DATA_OUT& hit) const;

    // The grid (for tests and the echo): bounds, steps and cells.
    int64_t m_nLowX = 0, m_nHighX = 0, m_nLowY = 0, m_nHighY = 0, m_nLowZ = 0, m_nHighZ = 0;
    int64_t m_nStepX = 0, m_nStepY = 0, m_nStepZ = 0;
    uint64_t m_nCellsX = 0, m_nCellsY = 0, m_nCellsZ = 0;
    uint32_t m_nVolume = 0;  // the location kind is volumetric (5)
    uint32_t m_nDivisor = 1; // hits per located event

private:
    // The cell of a hit, -1 when it has none.
    int64_t CellOf(const TAG_EV_DATA_OUT& hit) const;

    bool m_bGrid = false;
    std::vector<uint32_t> m_arCounts;
};
