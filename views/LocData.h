// What a location layout of a plot area counts: on a linear scheme the location bars along the
// object, on the planar and unrolled schemes the located points with the density grid of cells
// that counts them for the cluster view, and the sensor images of the scheme. Counts can be
// cleared (and restored) and smoothed with a Gaussian window (and the smoothing undone); both
// keep a backup of the counts from before, into which new events keep being counted.
//
// Clearing needs no smoothing applied, restoring needs a clear and no smoothing, smoothing needs
// no clear and may be repeated (the backup keeps the data from before the first pass), undoing
// needs a smoothing and no clear. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#pragma pack(push, 1)
// One location bar (28 bytes).
struct TAGLocBar {
    int32_t nFrom;     // start along the scheme (inclusive), scheme units
    int32_t nValue;    // events counted, or the value kept in value mode
    int32_t nTo;       // end (exclusive), at least nFrom + 1
    int32_t nBase;     // the bars' base value
    int32_t nReserved; // 0
    int32_t nAveraged; // values averaged into nValue (running mean)
    int32_t nNew;      // events since the last MarkNewEvents
};
// One density-grid cell (8 bytes).
struct TAGLocCell {
    int32_t nShown; // the number shown: count, percentage or value
    int32_t nRaw;   // raw count in the percentage modes; values averaged in running-mean mode
};
#pragma pack(pop)
static_assert(sizeof(TAGLocBar) == 28);
static_assert(sizeof(TAGLocCell) == 8);

// One sensor of the scheme as the layout draws it.
struct TAGSensorImage {
    uint32_t crBrush = 0; // sensor colour (COLORREF)
    int32_t nX = 0;       // position relative to the scheme origin
    int32_t nY = 0;
    int32_t nChannel = 0;
    int32_t nId = 0;
};

// A sensor of the location scheme as the location window hands it over.
struct TAGSchemeSensor {
    int32_t nX = 0; // position on the scheme (not yet relative to the origin)
    int32_t nY = 0;
    uint32_t crColor = 0;
    int32_t nChannel = 0;
    int32_t nId = 0;
};

class CLocData
{
public:
    // Reports a failed allocation (place, bytes asked for); the kernel's MemFailed in the program.
    std::function<void(const char*, uint64_t)> m_fnMemFailed;
    // Progress of a smoothing pass (0 to 100), sent when the whole percentage grows.
    std::function<void(int)> m_fnProgress;

    // The most cells of a density grid (2048 x 2048, more than a screen shows; 32 MB, its backup as
    // much again): a scheme far larger than its cells is reported as a failed allocation of the grid.
    static constexpr uint64_t kMaxGridCells = uint64_t(1) << 22;

    // The most location bars (a bar for every millimetre of a kilometre), reported like the grid.
    static constexpr unsigned kMaxBars = 1u << 20;

    // ---- Set-up ----
    // count bars over length; 0 (nothing changed) for count 0, more than kMaxBars or when memory
    // fails.
    int CreateLocalBars(unsigned count, int length, int base, int offset);
    // The scheme geometry, the sensor images and, for every graph type but 4, the density grid
    // of cells cw x ch (display mode 0 counts, 1 % of the events since the last clear, 2 % of the
    // fullest cell). 0 when memory fails or the grid would have more than kMaxGridCells cells or
    // bounds beyond the int range.
    int PreparePixel(int graphType, int width, int height, const std::vector<TAGSchemeSensor>& sensors,
                     int sensorSize, const int origin[2], int yFrom, int xFrom, int sides, int param,
                     int margin, int valueMode, int combine, int cellWidth, int cellHeight, int displayMode);
    // The sensors' colours (channel -> colour) after the channel colours changed.
    void UpdateSensorColours(const std::function<uint32_t(int)>& colourOf);

    // ---- Events ----
    // A located event of a linear scheme at a position; true when a bar took it.
    bool AddLocalPoint(int position, int value, unsigned hits, const int32_t* refs, const int16_t* first,
                       const int16_t* second);
    // A located event of a planar scheme; false when it lies outside the grid (dropped).
    bool AddLocalPixel(int x, int y, int value, unsigned hits, const int32_t* refs, const int16_t* first,
                       const int16_t* second);
    // The newest events from here on (the bar with most new events, or the points since the
    // last mark).
    void MarkNewEvents(int graphType);

    // ---- Clear, restore, smooth, undo (graph type 4: the bars, otherwise the grid) ----
    int ClearLocation(int graphType);
    int RestoreLocation(int graphType);
    int FitClastMap(int graphType);
    int UndoSmoothing(int graphType);

    // ---- Queries ----
    // The cell of a grid point, -1 outside the grid; a point on the upper bound belongs to the
    // last cell (never one beyond it).
    int CellIndex(int64_t x, int64_t y) const;
    int CellColumn(int64_t x) const;
    int CellRow(int64_t y) const;
    // The first bar with nFrom <= position < nTo, -1 none.
    int BarAt(double position) const;
    // The hit block of a bar or point (n, then 2n words), null when there is none.
    const std::vector<int32_t>* HitBlock(size_t index) const;
    bool HasBackup() const { return m_bHasBackup != 0; }
    // Forgets the located points with their hit blocks and the counters that refer to them.
    void ResetPoints();
    // The Y range grows to cover a bar count (location-bar steps); true when m_nYMax grew.
    bool GrowLocRange(double v);

    // Bars.
    std::vector<TAGLocBar> m_pLocBars;
    std::vector<TAGLocBar> m_pLocBarsBackup;
    unsigned m_nBars = 0;
    int m_nLocBarBase = 0;
    int m_nLocCells = 0;
    int m_nLocEvents = 0;
    int m_nLocEventsMark = 0;
    uint32_t m_nLocStep = 0;
    int m_nYMax = 10;
    // Grid.
    std::vector<TAGLocCell> m_pGrid;
    std::vector<TAGLocCell> m_pGridBackup;
    int m_nCellsX = 0, m_nCellsY = 0;
    int m_nGridXMin = 0, m_nGridXMax = 0, m_nGridYMin = 0, m_nGridYMax = 0;
    int m_nCellWidth = 200, m_nCellHeight = 200;
    int m_nDisplayMode = 0;
    int m_nCellMax = 0, m_nCellMaxBackup = 0;
    int m_nPercentBase = 0;
    // Points and hits.
    std::vector<int32_t> m_arrLocPoints; // x, y pairs
    int m_nLocPoints = 0;
    std::vector<int16_t> m_arrPointValues;
    int m_nLocPointsMark = 0;
    int m_nFirstNew = -1;
    std::vector<std::vector<int32_t>> m_arrPointHits;
    // Scheme geometry and sensors.
    std::vector<TAGSensorImage> m_pSensors;
    unsigned m_nSensors = 0;
    int m_nSensorSize = 0;
    int m_nOriginX = 0, m_nOriginY = 0;
    int m_nLocXMin = 0, m_nLocXMax = 0, m_nLocYMin = 0;
    int m_nSchemeSides = 0, m_nSchemeParam = 0;
    double m_dSchemeHalfHeight = 0, m_dSchemeStep = 0, m_dSchemeRadius = 0;
    int m_bValueMode = 0;
    int m_nValueCombine = 0;
    // State.
    int m_bHasBackup = 0;
    int m_bCleared = 0;
    int m_bSmoothed = 0;
    int m_nSmoothRadius = 2;
    int m_nSmoothPass = 0;

private:
    void AppendHits(std::vector<int32_t>& block, unsigned hits, const int32_t* refs, const int16_t* first,
                    const int16_t* second);
    // Display percentages of a grid from its raw counts (mode 1 or 2).
    void RecomputePercent(std::vector<TAGLocCell>& grid, int points, int cellMax) const;
    static void CombineValue(int32_t& shown, int32_t& averaged, int value, int combine);
    bool TakeBackup(int graphType, const char* place);
    void Failed(const char* place, uint64_t bytes) const;
};
