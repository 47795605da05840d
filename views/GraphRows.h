// The point rows of a plot area: (x, y) pairs per channel or series for the scatter graphs (graph
// type 6) and the value histograms (graph type 7, sorted bins of (value, count)). Each row fits
// its own X and Y bounds through the range steps as points arrive; the plot area turns the rows'
// bounds into its view range. Rows keep their points in plain arrays that grow by half, or in a
// growable array (rows of the correlation windows), with a 64-bit value per point and a flag byte
// per point for the painting.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct TAGDPOINT {
    double x;
    double y;
};
static_assert(sizeof(TAGDPOINT) == 16);

struct TAGGraphRow {
    uint32_t nCapacity = 0;              // points the plain arrays hold
    uint32_t nDrawn = 0;                 // points already drawn by the incremental drawing
    uint32_t nCount = 0;                 // points stored
    std::vector<TAGDPOINT> pPoints;      // the points (the first nCount are real)
    int32_t bShown = 1;                  // channel visibility OR bAlwaysShown
    int32_t bAlwaysShown = 0;            // the row stands for all channels together
    int32_t nXMax = 10;                  // fitted bounds
    int32_t nYMax = 10;
    int32_t nXMin = 0;
    int32_t nYMin = 0;
    int32_t nPeak = 0;                   // scatter: largest X seen; histogram: largest count
    double dPeakScale = 0;               // histogram: 1000 / largest count
    uint32_t nStepXMax = 0, nStepYMax = 0, nStepXMin = 0, nStepYMin = 0;
    int32_t bArray = 0;                  // the points are a growable array
    int32_t bPlain = 0;                  // the points are plain arrays (with values and flags)
    uint32_t nMark = 0;                  // first point shown (count at the last hiding)
    std::vector<int64_t> pPointValues;   // per point: its value (histogram: counts set aside)
    std::vector<uint8_t> pPointFlags;    // per point: marked by the painting
};

class CGraphRows
{
public:
    // Points a plain row compares a new point with while measuring.
    static constexpr uint32_t kDuplicateWindow = 1000;
    // Initial points of a growable array made without a capacity.
    static constexpr uint32_t kDefaultArray = 5000;

    // What an added point did.
    enum AddResult {
        ADD_NONE,     // no row, or the row has no arrays
        ADD_REFUSED,  // a duplicate while measuring, or memory failed
        ADD_PLAIN,    // stored in plain arrays (drawn with the next painting)
        ADD_ARRAY,    // stored in the growable array (drawn at once)
        ADD_NO_MEMORY // the growable array failed: the row lost its points
    };

    // Rows without point storage (histograms); false for 0 rows or 0 capacity. The bounds start at
    // 10 divided by the axes' label factors.
    bool CreateFullLines(unsigned count, unsigned capacity, int alwaysShown, double fx, double fy);
    // Rows with plain arrays of capacity points, or growable arrays (capacity 0: 5000 to start).
    // false for 0 rows or when memory fails.
    bool CreateLinesDiff(unsigned count, unsigned capacity, int alwaysShown, int useArray, double fx, double fy);
    void Clear();
    unsigned Count() const { return unsigned(m_Rows.size()); }
    unsigned Capacity() const { return m_nLineCapacity; }
    TAGGraphRow& operator[](unsigned i) { return m_Rows[i]; }
    const TAGGraphRow& operator[](unsigned i) const { return m_Rows[i]; }

    // The row's bounds grow by (x, y) (scatter rule: both ends of both axes, step table).
    void GrowRowRange(unsigned row, double x, double y);
    // Histogram rule: Y maximum by the step table, peak and peak scale, X maximum without steps.
    void GrowHistRange(unsigned row, double x, double y);

    // Stores a scatter point; running: a measurement runs (duplicates of the last 1000 points of
    // a plain row are refused). values[0] is the point's value; with variant non-zero and hits
    // given, a hit block of hits hits (their values, and the packed first/second numbers) is kept.
    AddResult AddPoint(unsigned row, double x, double y, unsigned hits, const int64_t* values,
                       const uint16_t* first, const uint16_t* second, int variant, bool running);
    // Room for points points of a growable row at once (a file read knows how many hits each
    // channel has): the points stored are those AddPoint stores without it. Nothing when the row
    // has the room or the memory is not there (the row then grows as it fills).
    void ReservePoints(unsigned row, size_t points);
    // Counts a value into the histogram bins of a row (cumulative when variant is non-zero: a bin
    // counts the values at or above it). Returns false when nothing was counted.
    bool AddHistValue(unsigned row, double x, int variant);
    // The row holds exactly one point (x, y) (a moving point).
    bool SetSinglePoint(unsigned row, double x, double y);
    // Hides the points so far (keepOld) or shows all again; the rows' bounds are fitted anew.
    void RedrawPoints(int keepOld, int graphType, double fx, double fy);
    // Recounts m_nPointsTotal and m_nPointsNew from the shown rows with growable arrays.
    void CountPoints();

    // (x, y): the largest X and Y maxima of the rows shown or always shown; 10 / factor each when
    // none is.
    void GetRowsMax(int out[2], double fx, double fy) const;
    // The smallest X and Y minima of those rows (from 0).
    void GetRowsMin(int out[2]) const;
    // Both of them in one walk over the rows (the fit after every new point).
    void GetRowsRange(int mx[2], int mn[2], double fx, double fy) const;
    // The next multiple of half a window strictly above the largest X seen, at least one window.
    int GetRowsScrollXMax(int xWindow) const;

    // The count text of the scatter: "12(40)", "(40)", "40" or nothing.
    static QString CountText(uint32_t total, uint32_t fresh);
    // The packed attribute word of a hit from its two 16-bit numbers, sign-extended from 32 bits.
    static int64_t PackHitWord(uint16_t first, uint16_t second);

    uint32_t m_nPointsTotal = 0;
    uint32_t m_nPointsNew = 0;
    // Per scatter point with hits: n, then per hit its value and its packed word.
    std::vector<std::vector<int64_t>> m_arrPointHits;

private:
    void InitRow(TAGGraphRow& r, int alwaysShown, double fx, double fy) const;
    bool GrowPlain(TAGGraphRow& r);

    std::vector<TAGGraphRow> m_Rows;
    unsigned m_nLineCapacity = 0;
};
