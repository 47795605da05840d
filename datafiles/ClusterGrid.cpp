/*
 * Counts hits per cell of a regular grid whose bounds and steps come from a measurement header.
 * Build lays out the grid, Allocate then provides zeroed counters, Count adds hits, Divide scales
 * the totals once, and Value looks up the count of a hit's cell. Count and Value share CellOf, so
 * both map a hit to the same cell.
 */
#include "ClusterGrid.h"

#include "files/FileHeaders.h"
#include "kernel/KernelRecords.h"

#include <new>
#include <stdexcept>

namespace
{

// Lower bound aligned on the step: one more step down when it is not a multiple of the step.
int64_t AlignDown(int64_t low, int64_t step)
{
    // Division truncates toward zero: with step 10, -25 gives -30, while 25 gives 10, a full step
    // below the nearest lower multiple.
    return low % step == 0 ? low : step * (low / step - 1);
}

} // namespace

bool CClusterGrid::Build(const TAG_MEAS_HEADER& h)
{
    // Cleared first so that after any early return CellOf gives -1 for every hit.
    m_bGrid = false;
    m_arCounts.clear();
    const int32_t a = int32_t(h.dwLocScheme[0]), b = int32_t(h.dwLocScheme[1]);
    const int32_t c = int32_t(h.dwLocScheme[2]), d = int32_t(h.dwLocScheme[3]);
    m_nStepX = int32_t(h.dwLocScheme[4]);
    m_nStepY = int32_t(h.dwLocScheme[5]);
    const int32_t third = int32_t(h.dwLocScheme[6]);
    const uint32_t layout = h.dwLocMask & 0xFF;
    m_nVolume = h.dwLocType == 5 ? 1 : 0;
    // Steps below 0 make no cells.
    if (m_nStepX <= 0)
        return false;
    // A Y step of 0 means a single row: Y is then not range-checked and adds nothing to the index.
    if (m_nStepY < 0)
        m_nStepY = 0;
    if (m_nVolume) {
        m_nLowX = -int64_t(a), m_nHighX = 2 * int64_t(a);
        m_nLowY = -int64_t(b), m_nHighY = 2 * int64_t(b);
        m_nLowZ = -int64_t(d), m_nHighZ = 2 * int64_t(d);
        m_nStepZ = third != 0 ? third : m_nStepX;
        if (m_nStepZ <= 0)
            return false;
        m_nLowZ = AlignDown(m_nLowZ, m_nStepZ);
        if (m_nHighZ < m_nLowZ)
            return false;
        m_nCellsZ = uint64_t(m_nHighZ - m_nLowZ) / uint64_t(m_nStepZ) + 1;
        m_nHighZ = m_nLowZ + m_nStepZ * int64_t(m_nCellsZ);
    } else {
        m_nHighX = int64_t(a) + third, m_nLowX = int64_t(d) - third;
        m_nHighY = int64_t(b) + third, m_nLowY = int64_t(c) - third;
        m_nLowZ = m_nHighZ = 0;
        m_nStepZ = 1;
        m_nCellsZ = 1;
    }
    m_nLowX = AlignDown(m_nLowX, m_nStepX);
    m_nLowY = m_nStepY ? AlignDown(m_nLowY, m_nStepY) : 0;
    if (m_nHighX < m_nLowX || (m_nStepY && m_nHighY < m_nLowY))
        return false;
    m_nCellsX = uint64_t(m_nHighX - m_nLowX) / uint64_t(m_nStepX) + 1;
    m_nCellsY = m_nStepY ? uint64_t(m_nHighY - m_nLowY) / uint64_t(m_nStepY) + 1 : 1;
    // The upper bounds become exclusive and fall on a cell edge. With low -20, high 110 and step
    // 20 there are 130 / 20 + 1 = 7 cells, so high becomes 120 and a hit at 110 lands in cell 6.
    m_nHighX = m_nLowX + m_nStepX * int64_t(m_nCellsX);
    m_nHighY = m_nLowY + m_nStepY * int64_t(m_nCellsY);
    if (m_nVolume)
        m_nDivisor = 5;
    else if (!m_nStepY)
        m_nDivisor = 2;
    else
        m_nDivisor = (layout & 3) == 3 ? 4 : 3;
    m_bGrid = true;
    return true;
}

bool CClusterGrid::Allocate(uint64_t* bytes)
{
    m_arCounts.clear();
    const uint64_t cells = CellCount();
    // Each factor is below 2^34 (32-bit bounds over a step of at least 1): check the product
    // without overflowing.
    const bool tooMany = m_nCellsX > kMaxCells || m_nCellsY > kMaxCells || m_nCellsZ > kMaxCells ||
                         m_nCellsX * m_nCellsY > kMaxCells || cells > kMaxCells;
    // The size is reported even when the call then fails; UINT64_MAX stands for too many cells.
    if (bytes)
        *bytes = tooMany ? UINT64_MAX : cells * sizeof(uint32_t);
    if (!m_bGrid || tooMany)
        return false;
    try {
        m_arCounts.assign(size_t(cells), 0);
    } catch (const std::exception&) {
        m_arCounts.clear();
        return false;
    }
    return true;
}

void CClusterGrid::Free()
{
    // The grid layout stays, so Allocate can follow without another Build.
    m_arCounts.clear();
    m_arCounts.shrink_to_fit();
}

int64_t CClusterGrid::CellOf(const TAG_EV_DATA_OUT& hit) const
{
    if (!m_bGrid)
        return -1;
    const int64_t x = hit.nResult[0], y = hit.nResult[1], z = hit.nResult[2];
    if (x == HIT_TAKEN || y == HIT_TAKEN || x < m_nLowX || x >= m_nHighX)
        return -1;
    const uint64_t ix = uint64_t(x - m_nLowX) / uint64_t(m_nStepX);
    uint64_t iy = 0;
    if (m_nStepY) {
        if (y < m_nLowY || y >= m_nHighY)
            return -1;
        iy = uint64_t(y - m_nLowY) / uint64_t(m_nStepY);
    }
    if (m_nVolume) {
        if (z == HIT_TAKEN || z < m_nLowZ || z >= m_nHighZ)
            return -1;
        const uint64_t iz = uint64_t(z - m_nLowZ) / uint64_t(m_nStepZ);
        // Y varies fastest, then Z, then X: with 4 Z cells and 5 Y cells, ix 1, iz 2, iy 3 gives
        // (1 * 4 + 2) * 5 + 3 = 33.
        return int64_t((ix * m_nCellsZ + iz) * m_nCellsY + iy);
    }
    return int64_t(ix * m_nCellsY + iy);
}

void CClusterGrid::Count(const TAG_EV_DATA_OUT& hit)
{
    const int64_t cell = CellOf(hit);
    // The size test also drops hits while no counters are allocated.
    if (cell >= 0 && uint64_t(cell) < m_arCounts.size())
        ++m_arCounts[size_t(cell)];
}

void CClusterGrid::Divide()
{
    // Integer division drops the remainder, so 7 by 3 leaves 2; a second call would divide again.
    for (uint32_t& n : m_arCounts)
        n /= m_nDivisor;
}

uint32_t CClusterGrid::Value(const TAG_EV_DATA_OUT& hit) const
{
    const int64_t cell = CellOf(hit);
    return cell >= 0 && uint64_t(cell) < m_arCounts.size() ? m_arCounts[size_t(cell)] : 0;
}
