/*
 * Sets the graph type and one Y decimal once a graph exists.
 */
#include "EnergySumWnd.h"

#include "views/GraphWnd.h"

void CEnergySumWnd::InitWnd()
{
    if (!m_pGraph)
        return;
    m_pGraph->SetGraphType(1, 0);
    SetYDecimals(1);
}
