// The zoom history of a plot area: the ranges before the first zoom (with the automatic-range
// flags the axes had then) followed by every zoomed range; zooming back steps through it.
#pragma once

#include "ClientMapping.h"

#include <vector>

class CZoomHistory
{
public:
    // What a step back asks of the view.
    struct SBack {
        bool bApply = false; // set the range below
        SDataRange range;    // (x from, y top, x to, y bottom)
        bool bFirst = false; // back to the ranges before the first zoom: default divisions
                             // and the automatic flags below are restored
        bool bAutoX = false;
        bool bAutoY = false;
    };

    // A zoom to r from the current ranges: the first zoom also keeps the current ranges and the
    // axes' automatic flags.
    void Push(const SDataRange& current, bool autoX, bool autoY, const SDataRange& r);
    // One step back: none with fewer than 2 entries; with 2 the first entry and the saved flags
    // (the history is emptied); otherwise the entry before the last (the last is removed).
    SBack Back();
    void Clear() { m_arrZoom.clear(); }
    int Count() const { return int(m_arrZoom.size()); }
    const SDataRange& At(int i) const { return m_arrZoom[size_t(i)]; }

    // The ranges after a zoom to r: the directions not applied keep the current range.
    static SDataRange Zoomed(const SDataRange& current, const SDataRange& r, bool applyX, bool applyY);

    bool m_bSavedAutoX = false;
    bool m_bSavedAutoY = false;

private:
    std::vector<SDataRange> m_arrZoom;
};
