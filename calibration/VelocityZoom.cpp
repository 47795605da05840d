/*
 * Keeps a visible stretch inside a full integer range. ZoomIn and Show both pass requests through
 * Clip, but only ZoomIn stacks the previous stretch for Back. The pixel mappings read the visible
 * stretch alone.
 */
#include "VelocityZoom.h"

#include <algorithm>
#include <cmath>

void CVelocityZoom::SetFull(int32_t from, int32_t to)
{
    m_nFullFrom = std::min(from, to);
    // Equal ends such as 5 and 5 become 5..6, so ToPixel has no zero span to divide by.
    m_nFullTo = std::max(std::max(from, to), m_nFullFrom + 1);
    Reset();
}

bool CVelocityZoom::Clip(int32_t from, int32_t to, int32_t* a, int32_t* b) const
{
    const int64_t lo = std::max<int64_t>(std::min(from, to), m_nFullFrom);
    const int64_t hi = std::min<int64_t>(std::max(from, to), m_nFullTo);
    // For a full range 0..100, a request of 150..200 gives 150 and 100: the negative difference
    // refuses it.
    if (hi - lo < 1)
        return false;
    *a = int32_t(lo);
    *b = int32_t(hi);
    return true;
}

bool CVelocityZoom::ZoomIn(int32_t from, int32_t to)
{
    int32_t a = 0, b = 0;
    // An unchanged range is refused too, so Back has no step that shows nothing new.
    if (!Clip(from, to, &a, &b) || (a == m_nFrom && b == m_nTo))
        return false;
    m_History.push_back({m_nFrom, m_nTo});
    m_nFrom = a;
    m_nTo = b;
    return true;
}

bool CVelocityZoom::Back()
{
    if (m_History.empty())
        return false;
    m_nFrom = m_History.back().from;
    m_nTo = m_History.back().to;
    m_History.pop_back();
    return true;
}

void CVelocityZoom::Reset()
{
    m_History.clear();
    m_nFrom = m_nFullFrom;
    m_nTo = m_nFullTo;
}

bool CVelocityZoom::Show(int32_t from, int32_t to)
{
    int32_t a = 0, b = 0;
    if (!Clip(from, to, &a, &b))
        return false;
    // Cleared only after Clip accepts, so a refused range leaves view and history intact.
    m_History.clear();
    m_nFrom = a;
    m_nTo = b;
    return true;
}

double CVelocityZoom::ToPixel(double value, int left, int width) const
{
    return left + (value - m_nFrom) / double(int64_t(m_nTo) - m_nFrom) * width;
}

int32_t CVelocityZoom::ToValue(int x, int left, int width) const
{
    if (width <= 0)
        return m_nFrom;
    const double f = std::clamp(double(x - left) / width, 0.0, 1.0);
    // With 0..10 over 100 pixels, 25 pixels in gives 2.5, rounded to 3; the right edge gives m_nTo
    // itself.
    return int32_t(std::lround(m_nFrom + f * double(int64_t(m_nTo) - m_nFrom)));
}
