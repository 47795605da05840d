/*
 * Sets the graph type and gives the Y axis logarithmic and normalisable display.
 */
#include "RadioParamWnd.h"

#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"

void CRadioParamWnd::InitWnd()
{
    if (!m_pGraph || !m_pScaleY)
        return;
    m_pGraph->SetGraphType(1, 0);
    m_pScaleY->EnableLogScale(1);
    m_pScaleY->SetValueKind(CScaleWnd::kKindNormalisable);
}
