// The marks of a selected event in a location group's windows: the hits the operator picked are
// fixed as the plot areas' selection, which marks the points and bars they belong to.
#include "LocGroupWindows.h"

#include "views/2DView.h"
#include "views/GraphWnd.h"

void CLocGroupWindows::SetOverlay(int count, const std::vector<int32_t>& pairs)
{
    for (CMyWnd* w : Windows())
        if (auto* view = dynamic_cast<C2DView*>(w); view && view->m_pGraph)
            view->m_pGraph->SetRegion(count, pairs);
}

void CLocGroupWindows::ClearOverlay()
{
    for (CMyWnd* w : Windows())
        if (auto* view = dynamic_cast<C2DView*>(w); view && view->m_pGraph)
            view->m_pGraph->RecalcRegion();
}
