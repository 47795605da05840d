/*
 * Gives the time view one line per service channel; without a kernel, or with a count below 1,
 * there are no lines.
 */
#include "ServDataWnd.h"

#include "kernel/Kernel.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"

void CServDataWnd::InitWnd()
{
    if (!m_pGraph || !m_pScaleY)
        return;
    m_pGraph->SetGraphType(1, 3);
    m_pScaleY->EnableLogScale(1);
}

unsigned CServDataWnd::LineCount()
{
    CKernel* kernel = GetViewKernel();
    const int n = kernel ? kernel->GetMaxServ() : 0;
    return n > 0 ? unsigned(n) : 0;
}
