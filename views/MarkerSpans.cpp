/*
 * Merges overlapping rectangles into a bitmap, one bit per pixel packed into 64-bit words, so a
 * pixel covered many times is painted once. Begin sets the size, Add sets bits and widens the
 * range of touched rows, and Runs scans just that range and turns the bits into rectangles. Begin
 * has to come first, since Add clips to its size.
 */
#include "MarkerSpans.h"

#include <algorithm>
#include <bit>
#include <cstring>

void CMarkerSpans::Begin(int w, int h)
{
    m_nWidth = std::max(w, 0);
    m_nHeight = std::max(h, 0);
    m_nWords = (m_nWidth + 63) / 64;
    const size_t n = size_t(m_nWords) * size_t(m_nHeight);
    if (m_Bits.size() != n)
        m_Bits.assign(n, 0);
    else if (m_nTop <= m_nBottom)
        std::memset(m_Bits.data() + size_t(m_nTop) * m_nWords, 0,
                    size_t(m_nBottom - m_nTop + 1) * size_t(m_nWords) * sizeof(uint64_t));
    // An inverted range means empty; the first Add that covers a pixel sets both ends through min
    // and max.
    m_nTop = m_nHeight;
    m_nBottom = -1;
}

void CMarkerSpans::Add(int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_nWidth);
    y1 = std::min(y1, m_nHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    m_nTop = std::min(m_nTop, y0);
    m_nBottom = std::max(m_nBottom, y1 - 1);
    // Uses the last covered pixel, x1 - 1: with x1 = 64 the run ends in word 0, not in word 1,
    // which may lie past the row.
    const int w0 = x0 >> 6, w1 = (x1 - 1) >> 6;
    const uint64_t first = ~uint64_t(0) << (x0 & 63);
    // For x0 = 3 and x1 = 10, first holds bits 3 to 63 and last bits 0 to 9; their intersection is
    // pixels 3 to 9.
    const uint64_t last = ~uint64_t(0) >> (63 - ((x1 - 1) & 63));
    for (int y = y0; y < y1; ++y) {
        uint64_t* row = m_Bits.data() + size_t(y) * m_nWords;
        if (w0 == w1) {
            row[w0] |= first & last;
        } else {
            row[w0] |= first;
            for (int w = w0 + 1; w < w1; ++w)
                row[w] = ~uint64_t(0);
            row[w1] |= last;
        }
    }
}

void CMarkerSpans::AddMarkers(const int32_t* xy, size_t count, int w, int h)
{
    const int hw = w / 2, hh = h / 2;
    for (size_t i = 0; i < count; ++i) {
        const int x = xy[2 * i] - hw, y = xy[2 * i + 1] - hh;
        Add(x, y, x + w, y + h);
    }
}

void CMarkerSpans::Runs(QVector<QRect>& out) const
{
    out.clear();
    if (IsEmpty())
        return;
    // Runs of the previous row still open for joining: (x0, x1, index in out).
    struct Open {
        int x0, x1;
        qsizetype index;
    };
    std::vector<Open> previous, current;
    for (int y = m_nTop; y <= m_nBottom; ++y) {
        const uint64_t* row = m_Bits.data() + size_t(y) * m_nWords;
        current.clear();
        size_t match = 0;
        int x = 0;
        while (x < m_nWidth) {
            // The next set bit from x.
            int w = x >> 6;
            uint64_t bits = row[w] & (~uint64_t(0) << (x & 63));
            while (!bits && ++w < m_nWords)
                bits = row[w];
            if (!bits)
                break;
            const int start = w * 64 + std::countr_zero(bits);
            // The next clear bit from start.
            w = start >> 6;
            uint64_t clear = ~row[w] & (~uint64_t(0) << (start & 63));
            while (!clear && ++w < m_nWords)
                clear = ~row[w];
            // A run that fills the final word up to the grid's edge finds no clear bit, so it ends
            // at the width.
            const int end = clear ? std::min(w * 64 + std::countr_zero(clear), m_nWidth) : m_nWidth;
            // The same run one row up grows downwards instead of starting a new rectangle.
            while (match < previous.size() && previous[match].x0 < start)
                ++match;
            // Both rows' runs are ordered by x, so match moves only forward. Both ends must agree:
            // 3 to 9 above 3 to 10 starts a new rectangle.
            if (match < previous.size() && previous[match].x0 == start && previous[match].x1 == end) {
                out[previous[match].index].setBottom(y);
                current.push_back(previous[match]);
            } else {
                out.append(QRect(QPoint(start, y), QPoint(end - 1, y)));
                current.push_back({start, end, out.size() - 1});
            }
            x = end;
        }
        // A row without runs leaves previous empty, so nothing joins across a gap.
        previous.swap(current);
    }
}
