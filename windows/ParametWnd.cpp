/*
 * Adapts the common time window to one parametric input. InitWnd sets the graph up, UpdateTitle
 * builds the title from the input's name, and AfterPrepare ties the lines to m_nInput and widens
 * an automatic Y range.
 */
#include "ParametWnd.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"

#include <algorithm>
#include <cstdint>

void CParametWnd::InitWnd()
{
    if (!m_pGraph)
        return;
    m_pGraph->SetGraphType(1, 0);
    SetYDecimals(3);
}

void CParametWnd::UpdateTitle()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    QString name;
    kernel->H_GetParName(&name, UINT(m_nInput));
    // Both marks are replaced in one pass, so a name that itself contains %2 is left intact.
    SetTitle(QStringLiteral("%1 / %2").arg(name, zk::LoadString(dwnd::IDS_TIME)));
}

void CParametWnd::AfterPrepare(int& yLow, int& yHigh)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || !m_pScaleY)
        return;
    m_pGraph->SetLinesParamInput(m_nInput);
    // A fixed Y scale, or no channels, leaves the caller's limits as they came.
    if (!m_pScaleY->m_State.bAuto || m_nChannels == 0)
        return;
    // The Y range covers every channel's scale of the input (the axis counts thousandths).
    int low = 0, high = 10;
    for (unsigned c = 0; c < m_nChannels; ++c) {
        const ZPOINT s = kernel->H_GetParScale(c, UINT(m_nInput));
        low = std::min(low, s.x);
        high = std::max(high, s.y);
    }
    // Scales 0 to 100 and -5 to 50 give -5000 to 100000. The product is formed in 64 bits and
    // clamped, since 3000000 x 1000 does not fit an int.
    yLow = int(std::clamp<int64_t>(int64_t(low) * 1000, INT32_MIN, INT32_MAX));
    yHigh = int(std::clamp<int64_t>(int64_t(high) * 1000, INT32_MIN, INT32_MAX));
}
