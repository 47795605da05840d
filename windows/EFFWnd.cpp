/*
 * Plots the hit counts of three clusters per interval as time lines, scaled by the Y axis's label
 * factor. InitWnd has to set m_bBuffer before AddValues does anything. Restart prepares the
 * coloured, smoothed lines through CLocEventsWnd, AddValues turns each block of counts into one
 * point, and OnDataMessage hands view data messages to the same helper class.
 */
#include "EFFWnd.h"

#include "EfCalc.h"
#include "LocEventsWnd.h"

#include "kernel/Kernel.h"
#include "views/GraphLines.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include <cstring>

namespace
{

void ClusterColours(const int32_t clusters[3][5], TAGLineColour out[3])
{
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k)
            out[i].nWords[k] = uint32_t(clusters[i][k]);
        out[i].crColor = uint32_t(clusters[i][4]);
    }
}

} // namespace


CEFFWnd::CEFFWnd() = default;

CEFFWnd::~CEFFWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

int CEFFWnd::InitWnd()
{
    if (m_pGraph)
        m_pGraph->SetGraphType(1, 4);
    if (m_pScaleY) {
        m_pScaleY->m_nDecimals = 2;
        m_pScaleY->m_dLabelFactor = 0.01;
        m_pScaleY->EnableLogScale(1);
    }
    m_bBuffer = true;
    return 1;
}

int CEFFWnd::Restart(const int32_t clusters[3][5], unsigned short smoothing)
{
    UINT count = 0, mantissa = 0, measTime = 0, decimals = 0;
    if (CKernel* kernel = GetViewKernel())
        kernel->D_GetAvgParam(&count, &mantissa, &measTime, &decimals);
    m_nIntervals = count;
    m_nMantissa = mantissa;
    m_nMeasTime = measTime;
    TAGLineColour colours[3];
    ClusterColours(clusters, colours);
    CLocEventsWnd::PrepareTimeLines(*this, 3, colours, 3, smoothing);
    return 1;
}

void CEFFWnd::AddValues(int32_t counts[3])
{
    // Before InitWnd the call ends here and the caller's counts stay uncleared.
    if (!m_bBuffer)
        return;
    // Without a Y scale, or with a factor that is not positive, 0.01 applies: a count of 3 becomes
    // 300.
    const double factor = m_pScaleY && m_pScaleY->m_dLabelFactor > 0 ? m_pScaleY->m_dLabelFactor : 0.01;
    CEfCalc::RateLines(counts, factor, m_pLast);
    CLocEventsWnd::AppendPoint(*this, m_pLast);
    std::memset(counts, 0, 3 * sizeof(int32_t));
}

int CEFFWnd::OnCreate()
{
    return OnCreateTimeView();
}

LRESULT CEFFWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    return message == WM_VIEW_DATA ? CLocEventsWnd::TimeGraphMessage(*this, wParam) : 0;
}
