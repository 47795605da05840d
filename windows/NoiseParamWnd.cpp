/*
 * Sets the noise graph's type and one decimal for Y.
 */
#include "NoiseParamWnd.h"

#include "views/GraphWnd.h"

void CNoiseParamWnd::InitWnd()
{
    if (!m_pGraph)
        return;
    m_pGraph->SetGraphType(1, 0);
    SetYDecimals(1);
}
