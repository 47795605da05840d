// The marks of a selected event in a location group's windows: the hits the operator picked are
// fixed as the plot areas' selection, which marks the points and bars they belong to.
#include "LocGroupWindows.h"

#include "views/2DView.h"
#include "views/GraphWnd.h"

// The windows that show located points: the location map, the amplitude and correlation windows.
void CLocGroupWindows::SetOverlay(int count, const std::vector<int32_t>& pairs)
{
    for (C2DView* view : {static_cast<C2DView*>(m_pMap.data()), static_cast<C2DView*>(m_pAmp.data()),
                          static_cast<C2DView*>(m_pCorr.data())})
        if (view && view->m_pGraph)
            view->m_pGraph->SetRegion(count, pairs);
}

void CLocGroupWindows::ClearOverlay()
{
    for (C2DView* view : {static_cast<C2DView*>(m_pMap.data()), static_cast<C2DView*>(m_pAmp.data()),
                          static_cast<C2DView*>(m_pCorr.data())})
        if (view && view->m_pGraph)
            view->m_pGraph->RecalcRegion();
}
