/*
 * Keeps one window placement per page in m_pPlacements and moves it between that list, the live
 * window and a 17-byte page record. SetPageState fills a stored slot without touching the window;
 * ShowPage puts a slot on the window and StorePage takes the window's placement back into a slot.
 * GetPageState stores the current page first, so its record matches the window as it stands.
 */
#include "PlacedPagesWnd.h"

#include <cstring>
#include <new>

int CPlacedPagesWnd::SetPageState(const void* record, int size, int page, int keepMinimised)
{
    if (!record || size < STATE_SIZE || page < 0 || size_t(page) >= m_pPlacements.size())
        return FALSE;
    int32_t rc[4];
    // Copied byte by byte because the record pointer need not be aligned for int32_t; the show
    // byte follows the four edges, at offset 16.
    std::memcpy(rc, record, sizeof(rc));
    const uint8_t show = static_cast<const uint8_t*>(record)[16];
    m_pPlacements[size_t(page)] = PlacementOfPageState(rc[0], rc[1], rc[2], rc[3], show, keepMinimised);
    return TRUE;
}

int CPlacedPagesWnd::GetPageState(void* record, int size, int page)
{
    // Until it is stored, the current page's slot may lag behind the window.
    StorePage(m_nCurPage);
    if (!record || size < STATE_SIZE || page < 0 || size_t(page) >= m_pPlacements.size())
        return FALSE;
    const TAGWindowPlacement& wp = m_pPlacements[size_t(page)];
    const int32_t rc[4] = {wp.rcLeft, wp.rcTop, wp.rcRight, wp.rcBottom};
    std::memcpy(record, rc, sizeof(rc));
    static_cast<uint8_t*>(record)[16] = PageShowByte(wp, 0);
    return TRUE;
}

void CPlacedPagesWnd::ShowPage(int page)
{
    if (page < 0 || size_t(page) >= m_pPlacements.size())
        return;
    // A page without the window (show command 0) hides it.
    SetWindowPlacement(m_pPlacements[size_t(page)]);
}

void CPlacedPagesWnd::StorePage(int page)
{
    if (page < 0 || size_t(page) >= m_pPlacements.size())
        return;
    TAGWindowPlacement wp = GetWindowPlacement();
    // A window that cannot be seen is stored as hidden, so showing this page later hides it again.
    if (!IsVisibleOnScreen())
        wp.showCmd = SW_HIDE;
    m_pPlacements[size_t(page)] = wp;
}

void CPlacedPagesWnd::SetPageCount(unsigned count)
{
    if (count != m_nPageCount) {
        FreePages();
        m_nPageCount = count;
        AllocPages();
    }
    // Runs for an unchanged count too: each page then holds the window's present placement.
    for (unsigned p = 0; p < m_nPageCount; ++p)
        StorePage(int(p));
}

int CPlacedPagesWnd::RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs)
{
    if (pairCount == 0 || !pairs) {
        SetPageCount(newCount);
    } else {
        std::vector<TAGWindowPlacement> old;
        try {
            // SetPageCount overwrites the slots, so the pairs read from this copy. Pairs (0,1) and
            // (1,0) therefore swap two pages.
            old = m_pPlacements;
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        SetPageCount(newCount);
        for (unsigned i = 0; i < pairCount; ++i) {
            const int32_t from = pairs[2 * i], to = pairs[2 * i + 1];
            if (from >= 0 && size_t(from) < old.size() && to >= 0 && size_t(to) < m_pPlacements.size())
                m_pPlacements[size_t(to)] = old[size_t(from)];
        }
    }
    RemoveFromAllPages();
    return TRUE;
}
