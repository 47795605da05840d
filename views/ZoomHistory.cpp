/*
 * Keeps a stack of ranges whose bottom entry is the state before the first zoom. Push lays that
 * entry down together with the first zoomed range, and Back empties the stack on returning to it,
 * so the history holds either nothing or at least two entries.
 */
#include "ZoomHistory.h"

void CZoomHistory::Push(const SDataRange& current, bool autoX, bool autoY, const SDataRange& r)
{
    if (m_arrZoom.empty()) {
        m_arrZoom.push_back(current);
        m_bSavedAutoX = autoX;
        m_bSavedAutoY = autoY;
    }
    m_arrZoom.push_back(r);
}

CZoomHistory::SBack CZoomHistory::Back()
{
    SBack back;
    const size_t n = m_arrZoom.size();
    if (n < 2)
        return back;
    back.bApply = true;
    if (n == 2) {
        back.range = m_arrZoom.front();
        back.bFirst = true;
        back.bAutoX = m_bSavedAutoX;
        back.bAutoY = m_bSavedAutoY;
        m_arrZoom.clear();
        return back;
    }
    // With entries A, B and C the view returns to B, and A and B remain.
    back.range = m_arrZoom[n - 2];
    m_arrZoom.pop_back();
    return back;
}

SDataRange CZoomHistory::Zoomed(const SDataRange& current, const SDataRange& r, bool applyX, bool applyY)
{
    SDataRange z = current;
    if (applyX) {
        z.nXFrom = r.nXFrom;
        z.nXTo = r.nXTo;
    }
    if (applyY) {
        z.nYTop = r.nYTop;
        z.nYBottom = r.nYBottom;
    }
    return z;
}
