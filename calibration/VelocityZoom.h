// CVelocityZoom: the value range a velocity histogram window shows, without widgets: the whole
// range of its bins, the zoomed stretch, the zoom history (each zoom-in can be taken back) and the
// mapping between the plot's pixels and values.
#pragma once

#include <cstdint>
#include <vector>

class CVelocityZoom
{
public:
    // A new histogram: the whole range shows and the history is empty.
    void SetFull(int32_t from, int32_t to);
    // Shows [from, to) clipped to the whole range (ends in any order); a range narrower than one
    // value or outside the whole range is refused. The range shown before is kept for Back.
    bool ZoomIn(int32_t from, int32_t to);
    // The range shown before the last zoom-in; false when there is none.
    bool Back();
    // The whole range again, with an empty history.
    void Reset();
    // A range taken from a stored page (clipped like a zoom, no history); false when refused.
    bool Show(int32_t from, int32_t to);

    int32_t From() const { return m_nFrom; }
    int32_t To() const { return m_nTo; }
    int32_t FullFrom() const { return m_nFullFrom; }
    int32_t FullTo() const { return m_nFullTo; }
    bool Zoomed() const { return m_nFrom != m_nFullFrom || m_nTo != m_nFullTo; }
    size_t Depth() const { return m_History.size(); }

    // Pixel x of a plot [left, left + width) for a value, and back (clamped to the plot).
    double ToPixel(double value, int left, int width) const;
    int32_t ToValue(int x, int left, int width) const;

private:
    bool Clip(int32_t from, int32_t to, int32_t* a, int32_t* b) const;

    struct SRange {
        int32_t from, to;
    };
    int32_t m_nFullFrom = 0, m_nFullTo = 1;
    int32_t m_nFrom = 0, m_nTo = 1;
    std::vector<SRange> m_History;
};
