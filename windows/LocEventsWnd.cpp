#include "LocEventsWnd.h"

#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"
#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include <algorithm>
#include <cmath>
#include <vector>

CLocEventsWnd::CLocEventsWnd() = default;

CLocEventsWnd::~CLocEventsWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void CLocEventsWnd::SetLogWnd()
{
    if (m_pGraph)
        m_pGraph->SetGraphType(1, 0);
    if (m_pScaleY)
        m_pScaleY->EnableLogScale(1);
    if (CKernel* kernel = GetViewKernel())
        kernel->L_DirectMsg(QString(), QStringLiteral("SetLogWnd"), 1);
}

void CLocEventsWnd::AddValues(const int* values, unsigned count)
{
    if (!m_pGraph || !values || m_nLines == 0)
        return;
    if (count >= m_nLines) {
        AppendPoint(*this, values);
        return;
    }
    std::vector<int> all(m_nLines, 0);
    std::copy(values, values + count, all.begin());
    AppendPoint(*this, all.data());
}

void CLocEventsWnd::AppendPoint(C2DView& w, const int* values)
{
    CGraphWnd* g = w.m_pGraph;
    if (!g || !values || g->m_Lines.Count() == 0)
        return;
    // A measurement longer than the lines were made for (an unlimited one, or one whose interval
    // count was not known yet when the group restarted): room for as many intervals again.
    const unsigned lines = g->m_Lines.Count(), capacity = g->m_Lines.Capacity();
    if (g->m_Lines[lines - 1].nCount >= capacity && !g->CreateLines(lines, std::max(capacity, 1u), 0, 1))
        CMsgMan::ErrMsg(locwnd::IDS_NO_MEMORY);
    g->AddLineValues(1, values);
}

int CLocEventsWnd::Restart()
{
    CKernel* kernel = GetViewKernel();
    m_nLines = kernel ? kernel->H_GetMaxChannel() : 0;
    PrepareTimeLines(*this, m_nLines, nullptr, 0, 0, true);
    return 1;
}

void CLocEventsWnd::PrepareTimeLines(C2DView& w, unsigned lines, const TAGLineColour* colours,
                                     unsigned colourCount, unsigned short smooth, bool firstInterval)
{
    CKernel* kernel = GetViewKernel();
    if (!w.m_pGraph || !w.m_pScaleX || !w.m_pScaleY)
        return;
    UINT count = 0, mantissa = 0, measTime = 0, decimals = 0;
    if (kernel)
        kernel->D_GetAvgParam(&count, &mantissa, &measTime, &decimals);
    // Room for the intervals of the whole measurement time at least: the kernel may not know its
    // interval count yet when the group restarts (the lines grow later when they fill up).
    const double xFactor = std::pow(10.0, -int(decimals));
    const unsigned width = unsigned(std::max(1, int(std::lround(double(measTime) / xFactor))));
    const unsigned capacity = count == 0 ? 0 : std::max<unsigned>(count, width / std::max<UINT>(mantissa, 1) + 1);
    if (lines != 0 && !w.m_pGraph->CreateLines(lines, capacity, 0, 0, colours, colourCount, smooth))
        CMsgMan::ErrMsg(locwnd::IDS_NO_MEMORY);
    w.m_pGraph->SetYAutoRange(w.m_pScaleY->m_State.bAuto, 1);
    w.m_pScaleX->SetAutoRange(1);
    w.m_pGraph->SetXAutoRange(1, w.m_pScaleX->m_State.bScrolling);
    w.m_pScaleX->m_nDecimals = int(decimals);
    w.m_pScaleX->m_dTimeFactor = xFactor;
    w.UpdateTimeUnits();
    // The whole measurement is the visible width, in the axis's units, as in the program's other
    // time windows.
    w.m_pGraph->SetXWindow(int(mantissa), width);
    int yLow = 0, yHigh = 10;
    if (!w.m_pScaleY->m_State.bAuto) {
        yLow = w.m_pScaleY->m_State.nFrom;
        yHigh = w.m_pScaleY->m_State.nTo;
    }
    // The accumulation window starts on its first interval and widens as its points come (a
    // kernel that names no interval leaves it the whole measurement).
    const int xTo = firstInterval && mantissa > 0 ? int(std::min<UINT>(mantissa, INT32_MAX)) : int(width);
    w.SetRanges(0, yHigh, xTo, yLow, 0);
}

LRESULT CLocEventsWnd::TimeGraphMessage(C2DView& w, WPARAM wParam)
{
    CKernel* kernel = GetViewKernel();
    switch (wParam) {
    case VIEW_END_OF_BATCH:
        if (w.m_pGraph)
            w.m_pGraph->UpdateLineRanges();
        break;
    case VIEW_SHOW_CHANGED:
        if (w.m_pGraph)
            w.m_pGraph->AutoScale(0, 0);
        break;
    case VIEW_CHANNEL_COLORS:
        if (w.m_pGraph)
            w.m_pGraph->Invalidate();
        break;
    case VIEW_COLOR_ALL:
        for (CScaleWnd* s : {w.m_pScaleX, w.m_pScaleY, w.m_pScaleY2})
            if (s)
                s->ResetColors();
        break;
    case VIEW_BACKCOLOR_ALL:
        if (w.m_pGraph && kernel)
            w.m_pGraph->SetBkColor(kwords::ClrGraph(*kernel), 1);
        break;
    default:
        // Points come only from the group.
        break;
    }
    return 1;
}

int CLocEventsWnd::OnCreate()
{
    return OnCreateTimeView();
}

LRESULT CLocEventsWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_VIEW_DATA)
        return 0;
    return TimeGraphMessage(*this, wParam);
}
