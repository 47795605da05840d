/*
 * Stores a growing series of values per channel and fits the Y and X ranges of the plot to them.
 * Create allocates every array up front, Store appends to them, and GrowY steps each line's own
 * maximum before taking the plot's maximum from the shown lines. FitStoredY does the stepping from
 * what is already stored, without touching m_nYMax. GrowX keeps no state: the caller passes the
 * current X maximum in and takes the new one back.
 */
#include "GraphLines.h"

#include "RangeSteps.h"

#include "common/TextField.h"

#include <algorithm>
#include <climits>
#include <new>

// With extend, count, alwaysShown and the colour arguments are not applied: existing lines keep
// their settings and values, and the added room is zero-filled.
bool CGraphLines::Create(unsigned count, unsigned capacity, int alwaysShown, int extend, const TAGLineColour* colours,
                         unsigned colourCount, unsigned short smooth)
{
    if (count == 0 || capacity == 0)
        return false;
    try {
        if (extend) {
            // Added in 64 bits so that a total beyond 32 bits is refused instead of wrapping to a
            // small capacity.
            const uint64_t grown = uint64_t(m_nLineCapacity) + capacity;
            if (grown > UINT32_MAX)
                return false;
            for (TAGGraphLine& l : m_Lines) {
                l.pValues.resize(size_t(grown), 0);
                // An empty pRaw marks a line without smoothing, which Store tests, so it has to
                // stay empty here.
                if (!l.pRaw.empty())
                    l.pRaw.resize(size_t(grown), 0);
                l.pDrawn.resize(size_t(grown), 0);
            }
            m_nLineCapacity = unsigned(grown);
        } else {
            Clear();
            m_Lines.resize(count);
            m_nLineCapacity = capacity;
            for (unsigned i = 0; i < count; ++i) {
                TAGGraphLine& l = m_Lines[i];
                l.bAlwaysShown = alwaysShown;
                l.pValues.assign(capacity, 0);
                l.pDrawn.assign(capacity, 0);
                if (colours && i < kColouredLines && i < colourCount) {
                    l.bOwnPen = 1;
                    l.crOwn = colours[i].crColor;
                    l.nSmooth = smooth;
                    if (smooth)
                        l.pRaw.assign(capacity, 0);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // An extend may fail with some lines already resized and others not, while all share one
        // capacity, so everything is dropped.
        Clear();
        return false;
    }
    m_nYMax = 10;
    return true;
}

void CGraphLines::Clear()
{
    m_Lines.clear();
    m_nLineCapacity = 0;
    m_nYMax = 10;
}

// Averages the smooth raw values ending at l, so l + 1 must be at least smooth or the unsigned
// start index wraps. The 64-bit sum cannot overflow on large values.
int CGraphLines::SmoothedValue(const int32_t* raw, unsigned l, unsigned smooth)
{
    if (smooth == 0)
        return raw[l];
    int64_t sum = 0;
    for (unsigned k = l + 1 - smooth; k <= l; ++k)
        sum += raw[k];
    return RoundToInt(double(sum) / double(smooth));
}

uint32_t CGraphLines::Store(unsigned perLine, const int* values)
{
    const uint32_t before = m_Lines.empty() ? 0 : m_Lines.back().nCount;
    if (!values || perLine == 0)
        return before;
    const size_t lines = m_Lines.size();
    for (size_t i = 0; i < lines; ++i) {
        TAGGraphLine& line = m_Lines[i];
        // A full line is skipped whole, never partly filled; its count stays as it is while other
        // lines may still take their values.
        if (line.pValues.empty() || uint64_t(line.nCount) + perLine > m_nLineCapacity)
            continue;
        const uint32_t l = line.nCount;
        if (perLine == 1) {
            const int v = values[i];
            if (!line.pRaw.empty()) {
                line.pRaw[l] = v;
                const unsigned smooth = unsigned(std::max(line.nSmooth, 0));
                if (l < smooth)
                    line.pValues[l] = v;
                else
                    line.pValues[l - smooth / 2] = SmoothedValue(line.pRaw.data(), l, smooth);
            } else {
                line.pValues[l] = v;
            }
        } else {
            for (unsigned k = 0; k < perLine; ++k)
                line.pValues[l + k] = values[i + k * lines];
        }
        line.nCount += perLine;
    }
    return before;
}

bool CGraphLines::GrowY(const int* values, unsigned perLine)
{
    if (!values)
        return false;
    const size_t lines = m_Lines.size();
    for (size_t i = 0; i < lines; ++i) {
        int largest = values[i];
        for (size_t k = 1; k < perLine; ++k)
            largest = std::max(largest, values[i + k * lines]);
        // Hidden lines step too, so their own maximum already fits when they are shown again.
        CRangeSteps::Grow(m_Lines[i].nYMax, m_Lines[i].nStep, largest);
    }
    const int32_t old = m_nYMax;
    m_nYMax = GetLinesYMax();
    return m_nYMax > old;
}

void CGraphLines::FitStoredY()
{
    // A line stepped by an earlier value still grows with the larger values a batch brought (its
    // own bound is not a value: it is not covered again).
    for (TAGGraphLine& l : m_Lines) {
        // A line still at step 0 includes its starting bound in the search; a stepped line starts
        // from INT32_MIN so that only its values count.
        int32_t m = l.nStep == 0 ? l.nYMax : INT32_MIN;
        for (uint32_t j = 0; j < l.nCount && j < l.pValues.size(); ++j)
            m = std::max(m, l.pValues[j]);
        // INT32_MIN is left when a stepped line has no stored value above it, and then there is
        // nothing to cover.
        if (m != INT32_MIN)
            CRangeSteps::Grow(l.nYMax, l.nStep, m);
    }
}

int32_t CGraphLines::GetLinesYMax() const
{
    int32_t m = 0;
    bool any = false;
    for (const TAGGraphLine& l : m_Lines)
        if (l.bShown) {
            m = any ? std::max(m, l.nYMax) : l.nYMax;
            any = true;
        }
    return any ? m : 10;
}

int CGraphLines::SetParamInput(int input)
{
    for (TAGGraphLine& l : m_Lines)
        l.nParamInput = input;
    return int(m_Lines.size());
}

void CGraphLines::GetLineSeries(int minMax[2], std::vector<TAGLinePoint>& out, unsigned line, int xStep) const
{
    minMax[0] = minMax[1] = 0;
    out.clear();
    if (m_Lines.empty() || line >= m_Lines.size())
        return;
    const TAGGraphLine& l = m_Lines[line];
    const uint32_t n = std::min<uint32_t>(l.nCount, uint32_t(l.pValues.size()));
    if (n == 0)
        return;
    out.reserve(n);
    // The origin takes the first place, so n stored values give n points and the last value is not
    // among them: with n 3 and xStep 5, the points are (0, 0), (5, value 0) and (10, value 1). The
    // range starts from 0, so it always includes 0.
    out.push_back({0, 0});
    for (uint32_t i = 1; i < n; ++i) {
        const int32_t v = l.pValues[i - 1];
        out.push_back({int32_t(int64_t(i) * xStep), v});
        minMax[0] = std::min(minMax[0], v);
        minMax[1] = std::max(minMax[1], v);
    }
}

// The break conditions also keep the repeat loop finite: a half window of 0, or a maximum of 0 to
// be doubled, would never advance, and the INT_MAX tests stop before overflow.
int CGraphLines::GrowX(int xMax, int xStep, int xWindow, int scroll, unsigned n, bool repeat)
{
    if (xStep <= 0)
        return xMax;
    do {
        const int64_t q = xMax / xStep;
        if (scroll) {
            const int half = xWindow / 2;
            // With xMax 100, xStep 1, xWindow 40 and n 130, 132 places are wanted, so repeat goes
            // to 120 and then 140.
            if (half <= 0 || q >= int64_t(n) + 2 || xMax > INT_MAX - half)
                break;
            xMax += half;
        } else {
            // With xMax 100 and xStep 1, n 90 needs 99 places and fits, while n 95 needs 104 and
            // doubles the maximum to 200.
            const int64_t need = int64_t(double(n) * 1.1);
            if (q >= need || xMax <= 0 || xMax > INT_MAX / 2)
                break;
            xMax *= 2;
        }
    } while (repeat);
    return xMax;
}
