/*
 * Sets a Y label factor of 10, which OnQueryStart in CTimeWnd passes to m_Values, and shows the
 * total after added blocks.
 */
#include "TigSumWnd.h"

#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"

void CTigSumWnd::InitWnd()
{
    if (!m_pGraph || !m_pScaleY)
        return;
    m_pGraph->SetGraphType(1, 0);
    m_pScaleY->m_nDecimals = 0;
    m_pScaleY->m_dLabelFactor = 10;
    m_pScaleY->EnableLogScale(1);
}

void CTigSumWnd::AfterBlocks()
{
    if (CViewFrame* frame = GetViewFrame())
        frame->ShowCountTotal(m_Values.Total());
}
