// The location manager's marks of a selected event in every group's windows.
#include "LocalMan.h"

#include "LocGroupViews.h"

void CLocalMan::SetWindowsOverlay(int count, const int64_t* pairs)
{
    if (count <= 0 || !pairs)
        return;
    // The plot areas keep a hit's reference and its attribute word as 32-bit values.
    std::vector<int32_t> words(2 * size_t(count));
    for (size_t k = 0; k < words.size(); ++k)
        words[k] = int32_t(uint32_t(uint64_t(pairs[k])));
    for (CLocGroupViews* v : m_Views)
        if (v)
            v->SetOverlay(count, words);
}

void CLocalMan::ClearWindowsOverlay()
{
    for (CLocGroupViews* v : m_Views)
        if (v)
            v->ClearOverlay();
}
