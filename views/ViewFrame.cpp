#include "ViewFrame.h"

namespace
{
CViewFrame* g_pViewFrame = nullptr;
}

CViewFrame* GetViewFrame()
{
    return g_pViewFrame;
}

void SetViewFrame(CViewFrame* frame)
{
    g_pViewFrame = frame;
}

CKernel* GetViewKernel()
{
    return g_pViewFrame ? &g_pViewFrame->ViewKernel() : nullptr;
}
