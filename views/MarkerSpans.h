// The union of many small filled rectangles (the markers of a dense point graph) on a pixel grid,
// turned into horizontal runs: the markers of a million points are painted as one call over at
// most a few runs per pixel row, with exactly the pixels filling each marker would give.
#pragma once

#include <QRect>
#include <QVector>

#include <cstdint>
#include <vector>

class CMarkerSpans
{
public:
    // An empty grid of w x h pixels (reused between calls).
    void Begin(int w, int h);
    // Adds the pixels x0..x1-1 by y0..y1-1, clipped to the grid.
    void Add(int x0, int y0, int x1, int y1);
    // A w x h marker at each (x, y) of the array: x - w / 2 .. and y - h / 2 ..
    void AddMarkers(const int32_t* xy, size_t count, int w, int h);
    // The covered pixels as runs one pixel high, top row first; vertically repeated runs are joined
    // into taller rectangles.
    void Runs(QVector<QRect>& out) const;
    bool IsEmpty() const { return m_nTop > m_nBottom; }

private:
    int m_nWidth = 0, m_nHeight = 0, m_nWords = 0;
    int m_nTop = 0, m_nBottom = -1; // rows touched
    std::vector<uint64_t> m_Bits;
};
