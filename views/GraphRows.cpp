/*
 * Stores the points of the scatter graphs and the bins of the histograms, and fits bounds to them
 * row by row. A scatter point takes two calls, GrowRowRange for the bounds and AddPoint for the
 * storage, while AddHistValue counts a value and grows the bounds itself. The range getters then
 * merge the bounds of the visible rows into one range for the axes. nCount, not the length of the
 * arrays, says how many points of a row are real, and the steps kept beside each bound must be
 * reset together with it, as RedrawPoints does.
 */
#include "GraphRows.h"

#include "RangeSteps.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <new>

// The start bounds are ten label units turned back into stored units: a factor of 0.5 gives 20. A
// factor of 0 counts as 1, so nothing is divided by zero.
void CGraphRows::InitRow(TAGGraphRow& r, int alwaysShown, double fx, double fy) const
{
    r = TAGGraphRow{};
    r.bAlwaysShown = alwaysShown;
    r.nXMax = RoundToInt(10.0 / (fx != 0 ? fx : 1.0));
    r.nYMax = RoundToInt(10.0 / (fy != 0 ? fy : 1.0));
}

bool CGraphRows::CreateFullLines(unsigned count, unsigned capacity, int alwaysShown, double fx, double fy)
{
    if (count == 0 || capacity == 0)
        return false;
    // Bad arguments return above and leave the old rows alone; from here on the old rows are gone,
    // even if the new ones cannot be made.
    Clear();
    try {
        m_Rows.resize(count);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    m_nLineCapacity = capacity;
    for (TAGGraphRow& r : m_Rows)
        InitRow(r, alwaysShown, fx, fy);
    return true;
}

bool CGraphRows::CreateLinesDiff(unsigned count, unsigned capacity, int alwaysShown, int useArray, double fx,
                                 double fy)
{
    if (count == 0)
        return false;
    Clear();
    try {
        m_Rows.resize(count);
        // A failure in any row drops all of them, so callers never meet a half-built set.
        for (TAGGraphRow& r : m_Rows) {
            InitRow(r, alwaysShown, fx, fy);
            r.nCapacity = capacity;
            if (useArray) {
                r.bArray = 1;
                // Only room is reserved; the vector stays empty and AddPoint appends to it.
                r.pPoints.reserve(capacity ? capacity : kDefaultArray);
            } else {
                r.bPlain = 1;
                // Plain rows get real elements, because AddPoint writes them by index. Capacity 0
                // is allowed: the first point then grows the arrays from 0 to 1.
                r.pPoints.assign(capacity, TAGDPOINT{0, 0});
                r.pPointValues.assign(capacity, 0);
                r.pPointFlags.assign(capacity, 0);
            }
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    m_nLineCapacity = capacity;
    return true;
}

void CGraphRows::Clear()
{
    m_Rows.clear();
    m_arrPointHits.clear();
    m_nLineCapacity = 0;
    m_nPointsTotal = m_nPointsNew = 0;
}

void CGraphRows::GrowRowRange(unsigned row, double x, double y)
{
    if (row >= m_Rows.size())
        return;
    TAGGraphRow& r = m_Rows[row];
    // Each coordinate's need is worked out once and serves both ends of its axis.
    const int64_t ny = CRangeSteps::Needed(y), nx = CRangeSteps::Needed(x);
    CRangeSteps::GrowTo(r.nYMax, r.nStepYMax, ny);
    CRangeSteps::GrowDownTo(r.nYMin, r.nStepYMin, ny);
    CRangeSteps::GrowTo(r.nXMax, r.nStepXMax, nx);
    CRangeSteps::GrowDownTo(r.nXMin, r.nStepXMin, nx);
    // Below the peak x rounds to it at most (NaN takes the rounding, as before).
    if (!(x < double(r.nPeak)))
        r.nPeak = std::max(r.nPeak, RoundToInt(x));
}

void CGraphRows::GrowHistRange(unsigned row, double x, double y)
{
    if (row >= m_Rows.size())
        return;
    TAGGraphRow& r = m_Rows[row];
    CRangeSteps::Grow(r.nYMax, r.nStepYMax, y);
    const int peak = RoundToInt(y);
    // nPeak starts at 0, so a higher peak means y is above zero and the division is defined. The
    // scale brings the tallest bin to 1000: a count of 4 gives 250.
    if (peak > r.nPeak) {
        r.nPeak = peak;
        r.dPeakScale = 1000.0 / y;
    }
    const int64_t xq = CRangeSteps::Needed(x);
    // Only a bin with a count widens X, and the 64-bit need is capped before it goes into the
    // 32-bit bound.
    if (y > 0 && xq > r.nXMax)
        r.nXMax = int32_t(std::min<int64_t>(xq, INT32_MAX));
}

bool CGraphRows::GrowPlain(TAGGraphRow& r)
{
    // A count of 10 grows to 15. The second term makes sure of at least one more place, which
    // matters for 0, where half as much again is still 0.
    const uint64_t grown = std::max<uint64_t>(uint64_t(RoundToInt(r.nCount * 1.5)), uint64_t(r.nCount) + 1);
    if (grown > UINT32_MAX / 2)
        return false;
    try {
        // The three arrays are grown as copies and swapped in only when all have succeeded, so a
        // failure leaves the row as it was, with its lengths still equal.
        std::vector<TAGDPOINT> p(r.pPoints);
        std::vector<int64_t> v(r.pPointValues);
        std::vector<uint8_t> f(r.pPointFlags);
        p.resize(size_t(grown), TAGDPOINT{0, 0});
        v.resize(size_t(grown), 0);
        f.resize(size_t(grown), 0);
        r.pPoints.swap(p);
        r.pPointValues.swap(v);
        r.pPointFlags.swap(f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    r.nCapacity = uint32_t(grown);
    return true;
}

int64_t CGraphRows::PackHitWord(uint16_t first, uint16_t second)
{
    // The second number fills the upper half: first 1 and second 2 give 131073. A second number of
    // 32768 or more makes the result negative.
    return int64_t(int32_t(uint32_t(second) << 16 | uint32_t(first)));
}

CGraphRows::AddResult CGraphRows::AddPoint(unsigned row, double x, double y, unsigned hits, const int64_t* values,
                                           const uint16_t* first, const uint16_t* second, int variant, bool running)
{
    if (row >= m_Rows.size())
        return ADD_NONE;
    TAGGraphRow& r = m_Rows[row];
    if (r.bArray) {
        try {
            r.pPoints.push_back({x, y});
        } catch (const std::bad_alloc&) {
            // The row also stops being an array row, so later points for it end in ADD_NONE.
            r.pPoints = {};
            r.bArray = 0;
            r.nCount = 0;
            return ADD_NO_MEMORY;
        }
        r.nCount = uint32_t(r.pPoints.size());
        if (r.bShown) {
            ++m_nPointsTotal;
            ++m_nPointsNew;
        }
        return ADD_ARRAY;
    }
    if (!r.bPlain)
        return ADD_NONE;
    // The comparison starts once more than 1000 points are stored and needs both coordinates to be
    // exactly equal.
    if (running && r.nCount > kDuplicateWindow) {
        for (uint32_t k = r.nCount - kDuplicateWindow; k < r.nCount; ++k)
            if (r.pPoints[k].x == x && r.pPoints[k].y == y)
                return ADD_REFUSED;
    }
    if (r.nCount >= r.nCapacity && !GrowPlain(r))
        return ADD_REFUSED;
    r.pPoints[r.nCount] = {x, y};
    r.pPointValues[r.nCount] = values ? values[0] : 0;
    r.pPointFlags[r.nCount] = 0;
    ++r.nCount;
    if (variant && hits && values) {
        // The point itself is stored already; if memory fails here, only its hit block is left
        // out.
        try {
            std::vector<int64_t> block;
            block.reserve(2 * size_t(hits) + 1);
            block.push_back(hits);
            for (unsigned k = 0; k < hits; ++k) {
                block.push_back(values[k]);
                block.push_back(first && second ? PackHitWord(first[k], second[k]) : 0);
            }
            m_arrPointHits.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
        }
    }
    return ADD_PLAIN;
}

bool CGraphRows::AddHistValue(unsigned row, double x, int variant)
{
    if (row >= m_Rows.size() || x < 0)
        return false;
    TAGGraphRow& r = m_Rows[row];
    // Bins are sorted by x, and one pass both finds the place and, in cumulative mode, raises each
    // bin below x. With bins 10:3 and 20:1, adding 15 raises the first to 4 and inserts 15 with 1
    // + 1 = 2.
    const uint32_t n = std::min<uint32_t>(r.nCount, uint32_t(r.pPoints.size()));
    uint32_t at = n;
    for (uint32_t i = 0; i < n; ++i) {
        TAGDPOINT& bin = r.pPoints[i];
        if (bin.x == x) {
            bin.y += 1;
            // In cumulative mode the first bin holds the largest count, so it sets the peak.
            GrowHistRange(row, x, variant ? r.pPoints[0].y : bin.y);
            return true;
        }
        if (bin.x > x) {
            at = i;
            break;
        }
        if (variant)
            bin.y += 1;
    }
    try {
        r.pPoints.insert(r.pPoints.begin() + at, TAGDPOINT{x, 1});
        r.pPointValues.resize(n);
        r.pPointValues.insert(r.pPointValues.begin() + at, 0);
        r.pPointFlags.resize(n + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The new bin also counts everything above it, which is what its right neighbour holds. A bin
    // added at the end keeps its 1.
    if (variant && at + 1 <= n)
        r.pPoints[at].y = r.pPoints[at + 1].y + 1;
    r.nCount = n + 1;
    r.nCapacity = r.nCount;
    r.bPlain = 1;
    GrowHistRange(row, x, variant ? r.pPoints[0].y : r.pPoints[at].y);
    return true;
}

bool CGraphRows::SetSinglePoint(unsigned row, double x, double y)
{
    if (row >= m_Rows.size())
        return false;
    TAGGraphRow& r = m_Rows[row];
    r.nCount = 1;
    // An array row may still be empty and gets its first element; a plain row without storage
    // cannot take the point.
    if (r.pPoints.empty()) {
        if (!r.bArray)
            return false;
        r.pPoints.push_back({x, y});
    }
    r.pPoints[0] = {x, y};
    r.nXMax = 1000;
    r.nYMax = 150;
    return true;
}

void CGraphRows::RedrawPoints(int keepOld, int graphType, double fx, double fy)
{
    for (TAGGraphRow& r : m_Rows) {
        r.nXMax = RoundToInt(10.0 / (fx != 0 ? fx : 1.0));
        r.nYMax = RoundToInt(10.0 / (fy != 0 ? fy : 1.0));
        r.nStepXMax = r.nStepYMax = 0;
        r.nPeak = 0;
    }
    if (graphType == 6) {
        m_nPointsNew = keepOld ? 0 : m_nPointsTotal;
        for (unsigned i = 0; i < m_Rows.size(); ++i) {
            TAGGraphRow& r = m_Rows[i];
            // The mark moves to the end of the row, so with keepOld the loop below sees no points
            // and the maxima stay at their start values.
            r.nMark = keepOld ? r.nCount : 0;
            const uint32_t n = std::min<uint32_t>(r.nCount, uint32_t(r.pPoints.size()));
            for (uint32_t k = r.nMark; k < n; ++k)
                GrowRowRange(i, r.pPoints[k].x, r.pPoints[k].y);
        }
    } else if (graphType == 7) {
        for (unsigned i = 0; i < m_Rows.size(); ++i) {
            TAGGraphRow& r = m_Rows[i];
            const uint32_t n = std::min<uint32_t>(r.nCount, uint32_t(r.pPoints.size()));
            if (r.pPointValues.size() < n)
                r.pPointValues.resize(n, 0);
            for (uint32_t k = 0; k < n; ++k) {
                TAGDPOINT& bin = r.pPoints[k];
                // Hiding moves the counts aside and showing adds them back: a bin of 7 is hidden,
                // collects 2 more, and returns as 9. Hiding twice adds up.
                if (keepOld) {
                    r.pPointValues[k] += RoundToInt(bin.y);
                    bin.y = 0;
                } else {
                    bin.y += double(r.pPointValues[k]);
                    r.pPointValues[k] = 0;
                }
                GrowHistRange(i, bin.x, bin.y);
            }
        }
    }
}

void CGraphRows::CountPoints()
{
    m_nPointsTotal = m_nPointsNew = 0;
    for (const TAGGraphRow& r : m_Rows)
        if (r.bArray && r.bShown) {
            m_nPointsTotal += r.nCount;
            // The smaller of the two is taken off, so a mark beyond the count gives 0 instead of
            // wrapping round.
            m_nPointsNew += r.nCount - std::min(r.nMark, r.nCount);
        }
}

void CGraphRows::GetRowsMax(int out[2], double fx, double fy) const
{
    bool any = false;
    int x = 0, y = 0;
    for (const TAGGraphRow& r : m_Rows)
        if (r.bShown || r.bAlwaysShown) {
            // The first visible row sets the maxima outright, so the zeros above never take part.
            x = any ? std::max(x, r.nXMax) : r.nXMax;
            y = any ? std::max(y, r.nYMax) : r.nYMax;
            any = true;
        }
    if (!any) {
        x = RoundToInt(10.0 / (fx != 0 ? fx : 1.0));
        y = RoundToInt(10.0 / (fy != 0 ? fy : 1.0));
    }
    out[0] = x;
    out[1] = y;
}

void CGraphRows::GetRowsMin(int out[2]) const
{
    out[0] = out[1] = 0;
    for (const TAGGraphRow& r : m_Rows)
        if (r.bShown || r.bAlwaysShown) {
            out[0] = std::min(out[0], r.nXMin);
            out[1] = std::min(out[1], r.nYMin);
        }
}

void CGraphRows::GetRowsRange(int mx[2], int mn[2], double fx, double fy) const
{
    bool any = false;
    int x = 0, y = 0, xMin = 0, yMin = 0;
    // Must choose rows and merge bounds just as GetRowsMax and GetRowsMin do, or the two ways of
    // fitting would disagree.
    for (const TAGGraphRow& r : m_Rows)
        if (r.bShown || r.bAlwaysShown) {
            x = any ? std::max(x, r.nXMax) : r.nXMax;
            y = any ? std::max(y, r.nYMax) : r.nYMax;
            xMin = std::min(xMin, r.nXMin);
            yMin = std::min(yMin, r.nYMin);
            any = true;
        }
    if (!any) {
        x = RoundToInt(10.0 / (fx != 0 ? fx : 1.0));
        y = RoundToInt(10.0 / (fy != 0 ? fy : 1.0));
    }
    mx[0] = x;
    mx[1] = y;
    mn[0] = xMin;
    mn[1] = yMin;
}

int CGraphRows::GetRowsScrollXMax(int xWindow) const
{
    int a = 0;
    for (const TAGGraphRow& r : m_Rows)
        a = std::max(a, r.nPeak);
    const int h = xWindow / 2;
    if (h <= 0)
        return xWindow;
    // With a window of 100 and a peak of 120 this gives 120 + 50 - 20 = 150; a peak of 30 gives
    // 50, raised to the full window of 100. The sum is 64-bit, so a peak near the int limit does
    // not overflow.
    const int64_t next = int64_t(a) + h - (a % h);
    return int(std::clamp<int64_t>(next, xWindow, INT32_MAX));
}

QString CGraphRows::CountText(uint32_t total, uint32_t fresh)
{
    if (total != fresh)
        return fresh ? QStringLiteral("%1(%2)").arg(fresh).arg(total) : QStringLiteral("(%1)").arg(total);
    return total ? QString::number(total) : QString();
}
