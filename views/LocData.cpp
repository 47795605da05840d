/*
 * Sorts located events into bins for a plot: bars along a line for graph type 4, a grid of cells
 * for other types. CreateLocalBars and PreparePixel lay the bins out, then AddLocalPoint and
 * AddLocalPixel count events or combine values in them and store the hits behind each. Clearing
 * and smoothing share one backup of the bins, so each is refused while the other is in force. New
 * events go into the backup as well, which lets RestoreLocation and UndoSmoothing bring back
 * totals that include them.
 */
#include "LocData.h"

#include "RangeSteps.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <limits>

void CLocData::Failed(const char* place, uint64_t bytes) const
{
    if (m_fnMemFailed)
        m_fnMemFailed(place, bytes);
}

// ---- set-up --------------------------------------------------------------------------------------

int CLocData::CreateLocalBars(unsigned count, int length, int base, int offset)
{
    if (count == 0)
        return 0;
    if (count > kMaxBars) {
        Failed("CGraphWnd::CreateLocalBars", uint64_t(count) * sizeof(TAGLocBar));
        return 0;
    }
    // The bars are built aside and swapped in below, so a failed allocation here leaves the old
    // bars and their backup as they were.
    std::vector<TAGLocBar> bars;
    try {
        bars.assign(count, TAGLocBar{});
    } catch (const std::bad_alloc&) {
        Failed("CGraphWnd::CreateLocalBars", uint64_t(count) * sizeof(TAGLocBar));
        return 0;
    }
    m_pLocBarsBackup.clear();
    m_bHasBackup = 1;
    m_nLocCells = int(count);
    // One hit block per bar, each starting as the single word 0, its hit count.
    m_arrPointHits.assign(count, std::vector<int32_t>{0});
    const double s = double(length) / count;
    for (unsigned i = 0; i < count; ++i) {
        TAGLocBar& b = bars[i];
        // Edges come from the index, not from adding widths, so rounding errors don't pile up and
        // neighbours share an edge. Length 10 in 4 bars with offset 0 gives s = 2.5 and the bars
        // 0-3, 3-5, 5-8 and 8-10.
        b.nFrom = int(s * i + 0.5) - offset;
        b.nTo = int(s * (i + 1) + 0.5) - offset;
        // With more bars than units some intervals come out empty, and BarAt could never match
        // them. Widening may make bars overlap: length 2 in 4 bars gives 0-1, 1-2, 1-2 and 2-3,
        // and position 1 then goes to the first match, bar 1.
        if (b.nTo == b.nFrom)
            ++b.nTo;
        b.nBase = b.nValue = base;
    }
    m_pLocBars.swap(bars);
    m_nBars = count;
    m_nLocBarBase = base;
    // The starting range and table step from which GrowLocRange climbs.
    m_nYMax = 10;
    m_nLocStep = 0;
    m_nLocEvents = 0;
    // Fresh bars carry no clear or smoothing of the old ones.
    m_nLocEventsMark = 0;
    m_bCleared = 0;
    m_bSmoothed = 0;
    m_nSmoothPass = 0;
    m_nFirstNew = -1;
    return 1;
}

int CLocData::PreparePixel(int graphType, int width, int height, const std::vector<TAGSchemeSensor>& sensors,
                           int sensorSize, const int origin[2], int yFrom, int xFrom, int sides, int param,
                           int margin, int valueMode, int combine, int cellWidth, int cellHeight,
                           int displayMode)
{
    // Allocated before any member is written, so a failure here leaves the previous layout
    // untouched.
    std::vector<TAGSensorImage> images;
    try {
        images.resize(sensors.size());
    } catch (const std::bad_alloc&) {
        Failed("CGraphWnd::PreparePixel", uint64_t(sensors.size()) * 32);
        return 0;
    }
    m_nSensors = unsigned(sensors.size());
    m_nSensorSize = sensorSize;
    m_nOriginX = origin[0];
    m_nOriginY = origin[1];
    // Positions are held relative to the origin from here on. With yFrom 100, height 200 and an
    // origin y of 40, the range is 60 to 260.
    m_nLocYMin = yFrom - m_nOriginY;
    m_nLocXMin = xFrom - m_nOriginX;
    m_nLocXMax = width + m_nLocXMin;
    m_nYMax = yFrom + height - m_nOriginY;
    m_nSchemeSides = sides;
    m_nSchemeParam = param;
    m_dSchemeHalfHeight = height * 0.5;
    // Zero sides would divide by zero. For 4 sides and height 200 the half height is 100, the step
    // 100 * 4 / 4 = 100 and the radius 100 / 0.8 = 125.
    if (sides != 0) {
        m_dSchemeStep = m_dSchemeHalfHeight * 4 / sides;
        m_dSchemeRadius = m_dSchemeHalfHeight / std::sin(2 * std::atan(2.0 / sides));
    }
    for (size_t i = 0; i < sensors.size(); ++i) {
        images[i].nX = sensors[i].nX - m_nOriginX;
        images[i].nY = sensors[i].nY - m_nOriginY;
        images[i].crBrush = sensors[i].crColor;
        images[i].nChannel = sensors[i].nChannel;
        images[i].nId = sensors[i].nId;
    }
    m_pSensors.swap(images);
    m_bValueMode = valueMode;
    m_nValueCombine = combine;

    if (graphType != 4) {
        // A cell is at least one unit wide and high.
        const int cw = std::max(cellWidth, 1), ch = std::max(cellHeight, 1);
        m_nCellWidth = cw;
        m_nCellHeight = ch;
        m_nDisplayMode = displayMode;
        // In 64 bits: a cell of a size near the int range makes bounds beyond it on the way (a
        // grid of two such cells ends two cell sizes from its start).
        int64_t gx = int64_t(m_nLocXMin) - margin, gy = int64_t(m_nLocYMin) - margin;
        // Moves the start down to a multiple of the cell size, so cell edges don't depend on the
        // margin. Division truncates towards zero, hence the extra -1: a start of -7 with cells of
        // 5 gives 5 * (-1 - 1) = -10.
        if (gx % cw != 0)
            gx = cw * (gx / cw - 1);
        if (gy % ch != 0)
            gy = ch * (gy / ch - 1);
        // The added cell covers the remainder of the division and the far edge. From -10 to 20
        // with margin 2 and cells of 5 there are 32 / 5 + 1 = 7 cells, ending at 25. A reversed
        // range gives no cells instead of a negative count.
        const int64_t cellsX = std::max<int64_t>((margin + int64_t(m_nLocXMax) - gx) / cw + 1, 0);
        const int64_t cellsY = std::max<int64_t>((margin + int64_t(m_nYMax) - gy) / ch + 1, 0);
        const int64_t xMax = gx + cw * cellsX, yMax = gy + ch * cellsY;
        std::vector<TAGLocCell> grid;
        const uint64_t cells = uint64_t(cellsX) * uint64_t(cellsY);
        // The plot keeps the grid's bounds as ints: a grid that reaches beyond them is refused as
        // one of too many cells is.
        const auto fits = [](int64_t v) {
            return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        };
        if (cells > kMaxGridCells || !fits(gx) || !fits(gy) || !fits(xMax) || !fits(yMax)) {
            Failed("CGraphWnd::PrepareSensorImage", cells * sizeof(TAGLocCell));
            return 0;
        }
        try {
            grid.assign(size_t(cells), TAGLocCell{});
        } catch (const std::exception&) {
            Failed("CGraphWnd::PrepareSensorImage", cells * sizeof(TAGLocCell));
            return 0;
        }
        m_nGridXMin = int(gx);
        m_nGridYMin = int(gy);
        m_nCellsX = int(cellsX);
        m_nCellsY = int(cellsY);
        m_nGridXMax = int(xMax);
        m_nGridYMax = int(yMax);
        m_nLocCells = std::min(width / cw, height / ch) + 1;
        m_pGrid.swap(grid);
        m_pGridBackup.clear();
        m_bHasBackup = 0;
        m_nCellMax = m_nCellMaxBackup = 0;
        m_nPercentBase = 0;
        m_bCleared = 0;
        m_bSmoothed = 0;
        m_nSmoothPass = 0;
    } else if (margin == 2 && m_nSensors >= 2 && m_nBars > 0) {
        // The bars are laid out between the sensors, the same number in every gap.
        const unsigned u = m_nBars / (m_nSensors - 1);
        for (unsigned k = 0; u > 0 && k + 1 < m_nSensors; ++k) {
            const double c = double(m_pSensors[k + 1].nX - m_pSensors[k].nX) / u;
            for (unsigned j = 0; j < u; ++j) {
                TAGLocBar& b = m_pLocBars[k * u + j];
                // Four bars between sensors at 100 and 160 are 15 wide, the first from 100 to 115.
                // The sensors must come in ascending x, since BarAt finds nothing in a bar whose
                // end lies before its start.
                b.nFrom = RoundToInt(j * c) + m_pSensors[k].nX;
                b.nTo = RoundToInt((j + 1) * c) + m_pSensors[k].nX;
                if (b.nTo == b.nFrom)
                    ++b.nTo;
            }
        }
    }
    return 1;
}

// Forgets the points but leaves bars and grid cells alone. m_arrLocPoints keeps its storage, and
// AddLocalPixel overwrites it from the front. With the hit blocks gone, AddLocalPoint still counts
// events but stores no hits until CreateLocalBars makes new blocks.
void CLocData::ResetPoints()
{
    m_arrPointHits.clear();
    m_nLocPoints = 0;
    m_nLocPointsMark = 0;
    m_nFirstNew = -1;
    m_nPercentBase = 0;
    m_nCellMax = 0;
    m_nCellMaxBackup = 0;
}

void CLocData::UpdateSensorColours(const std::function<uint32_t(int)>& colourOf)
{
    // Sensors whose channel is outside 0 to m_nSensors - 1 keep their colour, and colourOf is not
    // asked about them.
    for (TAGSensorImage& s : m_pSensors)
        if (s.nChannel >= 0 && unsigned(s.nChannel) < m_nSensors)
            s.crBrush = colourOf(s.nChannel);
}

// ---- events --------------------------------------------------------------------------------------

void CLocData::AppendHits(std::vector<int32_t>& block, unsigned hits, const int32_t* refs,
                          const int16_t* first, const int16_t* second)
{
    if (hits == 0 || !refs)
        return;
    const size_t old = block.empty() ? 0 : size_t(uint32_t(block[0]));
    // The longer block is built aside and swapped in, so on failure the old one stays whole with a
    // count that matches its contents. Two old hits and one new make 1 + 2 * 3 = 7 words.
    std::vector<int32_t> grown;
    try {
        grown.reserve(1 + 2 * (old + hits));
    } catch (const std::exception&) {
        Failed("CGraphWnd::AddLocalPoint", (1 + 2 * (uint64_t(old) + hits)) * 4);
        return;
    }
    grown.push_back(int32_t(old + hits));
    grown.insert(grown.end(), block.begin() + (block.empty() ? 0 : 1), block.end());
    for (unsigned k = 0; k < hits; ++k) {
        grown.push_back(refs[k]);
        // Packs second into the high and first into the low 16 bits. The uint16_t casts stop a
        // negative first from spreading its sign into the high half: first -1 and second 2 give
        // 0x0002FFFF. Without first the word is 0, even if second is given.
        const uint32_t pair =
            first ? (uint32_t(uint16_t(second ? second[k] : 0)) << 16) | uint16_t(first[k]) : 0;
        grown.push_back(int32_t(pair));
    }
    block.swap(grown);
}

void CLocData::CombineValue(int32_t& shown, int32_t& averaged, int value, int combine)
{
    if (combine == 0) {
        shown = std::max(shown, int32_t(value));
    } else if (combine == 1) {
        // A running mean that needs just the mean so far and its count. With 10 shown after one
        // value, 20 gives (20 + 1 * 10) / 2 = 15, and then 30 gives (30 + 2 * 15) / 3 = 20. At a
        // count of 0 the old shown value has no weight, so the first value replaces it.
        const double n = averaged;
        shown = RoundToInt((value + n * shown) / (n + 1));
        ++averaged;
    }
}

bool CLocData::AddLocalPoint(int position, int value, unsigned hits, const int32_t* refs,
                             const int16_t* first, const int16_t* second)
{
    if (m_pLocBars.empty())
        return false;
    const int i = BarAt(position);
    if (i < 0)
        return false;
    TAGLocBar& b = m_pLocBars[size_t(i)];
    // Null unless a backup holds this bar. With base 0, a bar cleared at 80 that then counts 5
    // events shows 5, while its backup reaches 85 for RestoreLocation.
    TAGLocBar* backup = size_t(i) < m_pLocBarsBackup.size() ? &m_pLocBarsBackup[size_t(i)] : nullptr;
    if (m_bValueMode) {
        CombineValue(b.nValue, b.nAveraged, value, m_nValueCombine);
        if (backup)
            CombineValue(backup->nValue, backup->nAveraged, value, m_nValueCombine);
    } else {
        ++b.nValue;
        if (backup)
            ++backup->nValue;
        ++m_nLocEvents;
    }
    // Counted in both modes, because MarkNewEvents looks for the bar with the most new events.
    ++b.nNew;
    if (size_t(i) < m_arrPointHits.size())
        AppendHits(m_arrPointHits[size_t(i)], hits, refs, first, second);
    return true;
}

bool CLocData::AddLocalPixel(int x, int y, int value, unsigned hits, const int32_t* refs,
                             const int16_t* first, const int16_t* second)
{
    if (m_pGrid.empty() || x < m_nGridXMin || x > m_nGridXMax || y < m_nGridYMin || y > m_nGridYMax)
        return false;
    const size_t at = size_t(m_nLocPoints);
    if (m_arrLocPoints.size() < 2 * (at + 1))
        m_arrLocPoints.resize(2 * (at + 1));
    m_arrLocPoints[2 * at] = x;
    m_arrLocPoints[2 * at + 1] = y;
    if (m_bValueMode) {
        if (m_arrPointValues.size() < at + 1)
            m_arrPointValues.resize(at + 1);
        m_arrPointValues[at] = int16_t(value);
    }
    ++m_nLocPoints;
    if (hits != 0 && refs) {
        // Block i must belong to point i. Points without hits are padded with empty blocks when a
        // later one has some: hits for points 0 and 3 leave 1 and 2 empty, and HitBlock returns
        // null for those.
        if (m_arrPointHits.size() < at)
            m_arrPointHits.resize(at);
        std::vector<int32_t> block{0};
        AppendHits(block, hits, refs, first, second);
        if (m_arrPointHits.size() == at)
            m_arrPointHits.push_back(std::move(block));
        else
            m_arrPointHits[at] = std::move(block);
    }
    const int cell = CellIndex(x, y);
    if (cell < 0)
        return true;
    TAGLocCell& c = m_pGrid[size_t(cell)];
    TAGLocCell* b = size_t(cell) < m_pGridBackup.size() ? &m_pGridBackup[size_t(cell)] : nullptr;
    // The meaning of nRaw depends on the mode: here it is the number of values averaged, in the
    // percentage displays the event count behind nShown. In display mode 0 nShown is itself the
    // count.
    if (m_bValueMode) {
        CombineValue(c.nShown, c.nRaw, value, m_nValueCombine);
        if (b)
            CombineValue(b->nShown, b->nRaw, value, m_nValueCombine);
    } else if (m_nDisplayMode == 0) {
        ++c.nShown;
        if (b)
            ++b->nShown;
    } else {
        m_nCellMax = std::max(m_nCellMax, ++c.nRaw);
        if (b)
            m_nCellMaxBackup = std::max(m_nCellMaxBackup, ++b->nRaw);
        // One more event changes the divisor, so the percentages of all filled cells are worked
        // out again, after the maximum is updated. The live grid is measured against the points
        // since the last clearing, the backup against all points.
        RecomputePercent(m_pGrid, m_nLocPoints - m_nPercentBase, m_nCellMax);
        if (!m_pGridBackup.empty())
            RecomputePercent(m_pGridBackup, m_nLocPoints, m_nCellMaxBackup);
    }
    return true;
}

void CLocData::RecomputePercent(std::vector<TAGLocCell>& grid, int points, int cellMax) const
{
    // Mode 1 gives the share of all points, mode 2 the share of the fullest cell: 3 events are 25
    // among 12 points, or 75 beside a fullest cell of 4. Filled cells get at least 1, so one event
    // among 1000 doesn't vanish.
    const int divisor = m_nDisplayMode == 1 ? points : cellMax;
    if (divisor == 0 || (m_nDisplayMode != 1 && m_nDisplayMode != 2))
        return;
    for (TAGLocCell& c : grid)
        if (c.nRaw != 0)
            c.nShown = std::max(RoundToInt(c.nRaw * 100.0 / divisor), 1);
}

void CLocData::MarkNewEvents(int graphType)
{
    // For bars m_nFirstNew becomes the bar with the most events since the last call, the first one
    // on a tie, or -1 if there were none. For the grid it is the index of the first point added
    // since then, equal to m_nLocPoints if none was.
    if (graphType == 4) {
        int best = -1;
        for (unsigned i = 0; i < m_nBars && i < m_pLocBars.size(); ++i)
            if (m_pLocBars[i].nNew > 0 && (best < 0 || m_pLocBars[i].nNew > m_pLocBars[size_t(best)].nNew))
                best = int(i);
        m_nFirstNew = best;
        for (TAGLocBar& b : m_pLocBars)
            b.nNew = 0;
    } else {
        m_nFirstNew = m_nLocPointsMark;
    }
    m_nLocPointsMark = m_nLocPoints;
}

// ---- clear, restore, smooth, undo ----------------------------------------------------------------

bool CLocData::TakeBackup(int graphType, const char* place)
{
    // An empty backup means none is held; an existing one is kept. Replacing it on a second clear
    // or smoothing pass would save bins already altered and lose the original.
    try {
        if (graphType == 4) {
            if (m_pLocBarsBackup.empty())
                m_pLocBarsBackup = m_pLocBars;
        } else if (m_pGridBackup.empty()) {
            m_pGridBackup = m_pGrid;
            return true;
        }
    } catch (const std::exception&) {
        Failed(place, graphType == 4 ? uint64_t(m_pLocBars.size()) * sizeof(TAGLocBar)
                                     : uint64_t(m_pGrid.size()) * sizeof(TAGLocCell));
        return false;
    }
    return true;
}

int CLocData::ClearLocation(int graphType)
{
    if (m_bSmoothed)
        return 0;
    if (graphType == 4) {
        if (!TakeBackup(4, "CGraphWnd::CreateLocalbarsOriginal"))
            return 0;
        // In counting mode, bars without events since the last clearing already stand at the base
        // and are left alone. Values don't raise m_nLocEvents, so value mode resets each time.
        if (m_bValueMode || m_nLocEvents != m_nLocEventsMark) {
            for (TAGLocBar& b : m_pLocBars) {
                b.nValue = m_nLocBarBase;
                b.nAveraged = 0;
            }
            m_nLocEventsMark = m_nLocEvents;
        }
        m_nYMax = 10;
        m_nLocStep = 0;
    } else {
        // Must be read before TakeBackup fills the backup. A second clearing would otherwise
        // overwrite the saved maximum with the smaller one reached since the first.
        const bool fresh = m_pGridBackup.empty();
        if (!TakeBackup(graphType, "CGraphWnd::CreateLocCounterOriginal"))
            return 0;
        if (fresh)
            m_nCellMaxBackup = m_nCellMax;
        std::fill(m_pGrid.begin(), m_pGrid.end(), TAGLocCell{});
        // Percentages restart with the cleared grid: with 100 points before and 20 after, the
        // divisor is 20.
        m_nPercentBase = m_nLocPoints;
        m_nCellMax = 0;
    }
    m_bCleared = 1;
    return 1;
}

int CLocData::RestoreLocation(int graphType)
{
    if (m_bSmoothed || !m_bCleared)
        return 0;
    if (graphType == 4) {
        if (!m_pLocBarsBackup.empty())
            m_pLocBars.swap(m_pLocBarsBackup);
        m_pLocBarsBackup.clear();
        m_nLocEventsMark = 0;
        // Clearing put the range back to 10, so it has to grow again to hold the restored bars.
        int largest = 0;
        for (const TAGLocBar& b : m_pLocBars)
            largest = std::max(largest, b.nValue);
        GrowLocRange(largest);
    } else {
        if (!m_pGridBackup.empty())
            m_pGrid.swap(m_pGridBackup);
        m_pGridBackup.clear();
        // The restored cells count all points again, so none may be left out of the divisor.
        m_nPercentBase = 0;
        m_nCellMax = m_nCellMaxBackup;
        m_nCellMaxBackup = 0;
    }
    m_bHasBackup = 0;
    m_bCleared = 0;
    return 1;
}

int CLocData::FitClastMap(int graphType)
{
    const int r = m_nSmoothRadius;
    if (m_bCleared || (graphType == 4 && r <= 0))
        return 0;
    ++m_nSmoothPass;
    // A Gaussian with a standard deviation of a third of the radius. With r = 2 a neighbour one
    // bin away weighs exp(-1.125), about 0.32, and one at distance r about 0.01.
    auto weight = [r](int sq) { return float(std::exp(-float(sq) * 4.5f / float(r * r))); };
    if (graphType == 4) {
        if (!TakeBackup(4, "CGraphWnd::FitClastMap"))
            return 0;
        // Sums are taken from a copy; otherwise bars already smoothed would feed into their
        // neighbours.
        std::vector<int32_t> before;
        try {
            before.resize(m_pLocBars.size());
        } catch (const std::exception&) {
            Failed("CGraphWnd::FitClastMap", uint64_t(m_pLocBars.size()) * 4);
            m_bHasBackup = 0;
            return 0;
        }
        for (size_t i = 0; i < m_pLocBars.size(); ++i)
            before[i] = m_pLocBars[i].nValue;
        const int n = int(m_pLocBars.size());
        int shown = 0;
        for (int i = 0; i < n; ++i) {
            float sum = 0, weights = 0;
            // The window is cut off at the ends, and dividing by the weights really used keeps the
            // outer bars from sinking. The bar itself weighs 1, so the divisor is never 0. With r
            // = 1, the bars 0, 100, 0 become 1, 97, 1 after truncation.
            for (int j = std::max(0, i - r); j <= std::min(n - 1, i + r); ++j) {
                const float w = weight((j - i) * (j - i));
                sum += w * float(before[size_t(j)]);
                weights += w;
            }
            m_pLocBars[size_t(i)].nValue = int32_t(sum / weights);
            // Progress is reported when the whole percentage rises, not for each bar. It stays
            // below 100, since i never reaches n.
            const int pos = int(double(i) / n * 100);
            if (pos > shown && m_fnProgress)
                m_fnProgress(shown = pos);
        }
    } else {
        if (!TakeBackup(graphType, "CGraphWnd::FitClastMap"))
            return 0;
        if (r > 0 && !m_pGrid.empty()) {
            std::vector<TAGLocCell> copy;
            try {
                copy = m_pGrid;
            } catch (const std::exception&) {
                Failed("CGraphWnd::FitClastMap", uint64_t(m_pGrid.size()) * sizeof(TAGLocCell));
                m_bHasBackup = 0;
                return 0;
            }
            // The counts are smoothed in the percentage displays (the percentages follow), the
            // shown numbers otherwise; values are smoothed as values.
            const bool raw = m_nDisplayMode != 0 && !m_bValueMode;
            auto word = [raw](const TAGLocCell& c) { return raw ? c.nRaw : c.nShown; };
            const int nx = m_nCellsX, ny = m_nCellsY;
            const double total = double(nx) * ny;
            int shown = 0;
            for (int ix = 0; ix < nx; ++ix)
                for (int iy = 0; iy < ny; ++iy) {
                    float sum = 0, weights = 0;
                    // The window is a square of up to 2r + 1 cells a side, so the time per cell
                    // grows with the square of the radius. Results go into copy while m_pGrid
                    // stays the unsmoothed source.
                    for (int a = std::max(0, ix - r); a <= std::min(nx - 1, ix + r); ++a)
                        for (int b = std::max(0, iy - r); b <= std::min(ny - 1, iy + r); ++b) {
                            const float w = weight((a - ix) * (a - ix) + (b - iy) * (b - iy));
                            sum += w * float(word(m_pGrid[size_t(a) * size_t(ny) + size_t(b)]));
                            weights += w;
                        }
                    TAGLocCell& c = copy[size_t(ix) * size_t(ny) + size_t(iy)];
                    (raw ? c.nRaw : c.nShown) = int32_t(sum / weights);
                    const int pos = int((double(ix) * ny + iy) / total * 100);
                    if (pos > shown && m_fnProgress)
                        m_fnProgress(shown = pos);
                }
            m_pGrid.swap(copy);
            if (raw) {
                // Smoothing usually lowers the peak, so the maximum is found anew before display
                // mode 2 divides by it.
                m_nCellMax = 0;
                for (const TAGLocCell& c : m_pGrid)
                    m_nCellMax = std::max(m_nCellMax, c.nRaw);
                RecomputePercent(m_pGrid, m_nLocPoints - m_nPercentBase, m_nCellMax);
            }
        }
    }
    m_bSmoothed = 1;
    return 1;
}

int CLocData::UndoSmoothing(int graphType)
{
    if (m_bCleared || !m_bSmoothed)
        return 0;
    if (graphType == 4) {
        // The backup dates from before the first pass, so one call undoes however many passes were
        // made.
        if (!m_pLocBarsBackup.empty())
            m_pLocBars.swap(m_pLocBarsBackup);
        m_pLocBarsBackup.clear();
    } else {
        if (!m_pGridBackup.empty())
            m_pGrid.swap(m_pGridBackup);
        m_pGridBackup.clear();
        // Taken from the restored cells, because FitClastMap doesn't save the old maximum in
        // m_nCellMaxBackup.
        m_nCellMax = 0;
        for (const TAGLocCell& c : m_pGrid)
            m_nCellMax = std::max(m_nCellMax, c.nRaw);
    }
    m_bHasBackup = 0;
    m_bSmoothed = 0;
    m_nSmoothPass = 0;
    return 1;
}

// ---- queries -------------------------------------------------------------------------------------

int CLocData::CellColumn(int64_t x) const
{
    if (m_nCellsX <= 0 || x < m_nGridXMin || x > m_nGridXMax)
        return -1;
    // The far edge counts as inside, but dividing there gives one column too many: from -10 with 7
    // cells of 5, x = 25 gives 7 and is pulled back to 6.
    return int(std::min<int64_t>((x - m_nGridXMin) / m_nCellWidth, m_nCellsX - 1));
}

int CLocData::CellRow(int64_t y) const
{
    if (m_nCellsY <= 0 || y < m_nGridYMin || y > m_nGridYMax)
        return -1;
    return int(std::min<int64_t>((y - m_nGridYMin) / m_nCellHeight, m_nCellsY - 1));
}

int CLocData::CellIndex(int64_t x, int64_t y) const
{
    const int col = CellColumn(x), row = CellRow(y);
    if (col < 0 || row < 0 || m_pGrid.empty())
        return -1;
    // Cells are stored column by column, with y running fastest. FitClastMap computes the same
    // index by hand, so the two must change together.
    return col * m_nCellsY + row;
}

int CLocData::BarAt(double position) const
{
    // Intervals are half open, so a position on a shared edge belongs to the bar that starts
    // there. Positions outside the bars or in a gap give -1.
    for (unsigned i = 0; i < m_nBars && i < m_pLocBars.size(); ++i)
        if (m_pLocBars[i].nFrom <= position && position < m_pLocBars[i].nTo)
            return int(i);
    return -1;
}

// The index is a bar for bars and a point for the grid. A block shorter than its count promises is
// withheld, so callers can read two words per hit unchecked. The pointer holds until
// m_arrPointHits next changes.
const std::vector<int32_t>* CLocData::HitBlock(size_t index) const
{
    if (index >= m_arrPointHits.size() || m_arrPointHits[index].empty())
        return nullptr;
    const std::vector<int32_t>& b = m_arrPointHits[index];
    // A block holds its count and two words per hit.
    if (b.size() < 1 + 2 * size_t(uint32_t(b[0])))
        return nullptr;
    return &b;
}

bool CLocData::GrowLocRange(double v)
{
    const int before = m_nYMax;
    // Leaves 5 % of headroom: a value of 100 needs a range of at least 105. The step stops at 25,
    // so the table must have an entry for that index; beyond it the range stays as it is.
    while (m_nYMax < RoundToInt(v * 1.05) && m_nLocStep <= 24) {
        ++m_nLocStep;
        m_nYMax = CRangeSteps::kTable[m_nLocStep];
    }
    return m_nYMax > before;
}
