// The lines of a plot area (graph type 1): one curve per channel of values per time block, each in
// a preallocated array of the line capacity, with its own fitted Y maximum, an optional moving-mean
// smoothing, and the marks and value text the painting keeps. Value j lies at X (j + 1) * step in
// the lines mode and j * step in the points mode.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct TAGGraphLine {
    uint32_t nCount = 0;             // values stored
    std::vector<int32_t> pValues;    // the values, capacity entries
    int32_t bShown = 1;              // shown (channel visibility OR bAlwaysShown)
    int32_t bAlwaysShown = 0;        // shown whatever the channel visibility
    int32_t nYMax = 10;              // the line's own fitted Y maximum
    uint32_t nStep = 0;              // its index in the range step table
    int32_t nParamInput = -1;        // parametric input whose value text is shown, -1 none
    int32_t bShowValue = 1;          // the latest value is written at the top right
    int32_t bOwnPen = 0;             // the line has its own pen and brush (colour crOwn)
    uint32_t crOwn = 0;              // COLORREF of its own pen and brush
    std::vector<int32_t> pRaw;       // unsmoothed values when smoothing is on
    int32_t nSmooth = 0;             // smoothing window length, 0 off
    QString szValueText;             // the value text last drawn, kept to erase it
    std::vector<uint8_t> pDrawn;     // per value: its marker is drawn (points mode painting)
};

// The colour record of a line creation: four words the caller keeps and the colour.
struct TAGLineColour {
    uint32_t nWords[4];
    uint32_t crColor;
};

// One point of a line copied out for the additional line.
struct TAGLinePoint {
    int32_t x;
    int32_t y;
};

class CGraphLines
{
public:
    // Only the first lines take the colour records, their own pens and the smoothing.
    static constexpr unsigned kColouredLines = 3;

    // count lines of capacity values (or, with extend, every line grows by capacity keeping its
    // values). false for 0 lines or 0 capacity, or when memory fails (the lines are then empty).
    bool Create(unsigned count, unsigned capacity, int alwaysShown, int extend, const TAGLineColour* colours,
                unsigned colourCount, unsigned short smooth);
    void Clear();
    unsigned Count() const { return unsigned(m_Lines.size()); }
    unsigned Capacity() const { return m_nLineCapacity; }
    TAGGraphLine& operator[](unsigned i) { return m_Lines[i]; }
    const TAGGraphLine& operator[](unsigned i) const { return m_Lines[i]; }

    // Stores perLine values per line (value of line i at position k: values[i + k * lines]); a
    // line without room for all of them is skipped. Returns the count of the last line before.
    uint32_t Store(unsigned perLine, const int* values);
    // Each line's Y maximum steps up to cover its values of the call (values laid out as for
    // Store; a batch of perLine positions is covered whole, as if they came one per call); true
    // when the shown lines' maximum grew (m_nYMax follows it).
    bool GrowY(const int* values, unsigned perLine = 1);
    // End of a batch: every line steps up to cover its largest stored value (a bound only grows).
    void FitStoredY();
    // The largest Y maximum of the shown lines, 10 when none is shown.
    int32_t GetLinesYMax() const;
    // Sets the parametric input of every line; the number of lines.
    int SetParamInput(int input);
    // One line as (i * step, value i - 1) pairs from (0, 0) on, with the range of those values.
    void GetLineSeries(int minMax[2], std::vector<TAGLinePoint>& out, unsigned line, int xStep) const;

    // The X maximum of lines holding n values: doubles when the values no longer fit 10 % short
    // of it, or grows by half the window when scrolling and fewer than two places are left;
    // repeat makes it grow until they fit. Returns the new maximum.
    static int GrowX(int xMax, int xStep, int xWindow, int scroll, unsigned n, bool repeat);
    // The moving mean a smoothed line stores at position l - smooth / 2.
    static int SmoothedValue(const int32_t* raw, unsigned l, unsigned smooth);

    int32_t m_nYMax = 10;

private:
    std::vector<TAGGraphLine> m_Lines;
    unsigned m_nLineCapacity = 0;
};
