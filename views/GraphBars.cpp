/*
 * Holds one bar per channel, fits each bar's Y maximum to its values, and derives the plot's
 * maximum from the bars that are shown. Create must run first, as AddValues refuses an empty set.
 * SetShown leaves m_nYMax as it was; the next AddValues recomputes it.
 */
#include "GraphBars.h"

#include "RangeSteps.h"

#include <algorithm>

bool CGraphBars::Create(unsigned count)
{
    if (count == 0)
        return false;
    m_Bars.assign(count, TAGGraphBar{});
    for (unsigned i = 0; i < count; ++i) {
        m_Bars[i].nFrom = m_Bars[i].nTo = int32_t(i + 1);
        m_Bars[i].nYMax = 10;
    }
    m_nYMax = 10;
    return true;
}

void CGraphBars::Clear()
{
    m_Bars.clear();
    m_nYMax = 10;
}

bool CGraphBars::AddValues(int graphType, unsigned perLine, const int* values,
                           const std::function<double(unsigned)>& threshold)
{
    if (!values || m_Bars.empty())
        return false;
    const unsigned n = Count();
    for (unsigned i = 0; i < n; ++i) {
        // Values lie position by position: with 4 bars and perLine 3, bar 0 reads values[8], its
        // latest.
        const int v = perLine < 2 ? values[i] : values[i + (perLine - 1) * n];
        TAGGraphBar& bar = m_Bars[i];
        if (graphType == 5) {
            const double t = threshold ? threshold(i) : 0.0;
            // Both the value and the channel's threshold must fit.
            CRangeSteps::Grow(bar.nYMax, bar.nStep, std::max(double(v), t));
        } else {
            // A zero keeps the bar's previous value and maximum.
            if (v == 0)
                continue;
            CRangeSteps::Grow(bar.nYMax, bar.nStep, v);
        }
        bar.nFrom = bar.nTo = int32_t(i + 1);
        bar.nBase = 0;
        bar.nValue = v;
    }
    const int32_t old = m_nYMax;
    m_nYMax = GetBarsYMax();
    // The maximum can also fall, when a tall bar was hidden since the last call; that returns
    // false.
    return m_nYMax > old;
}

void CGraphBars::SetShown(const std::function<bool(unsigned)>& shown)
{
    for (unsigned i = 0; i < Count(); ++i)
        m_Bars[i].bShown = shown && shown(i) ? 1 : 0;
}

int32_t CGraphBars::GetBarsYMax() const
{
    int32_t m = 0;
    bool any = false;
    for (const TAGGraphBar& b : m_Bars)
        if (b.bShown) {
            m = any ? std::max(m, b.nYMax) : b.nYMax;
            any = true;
        }
    return any ? m : 10;
}
