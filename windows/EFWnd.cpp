/*
 * Plots the Ef indices or the bearing-capacity indices against time. Restart stores the bearing
 * settings and prepares three coloured lines; AddValues lets CEfCalc::IndexLines turn the counts
 * into three values and appends them as one point. m_Bearing decides what the lines mean, so
 * Restart has to come before a measurement's points.
 */
#include "EFWnd.h"

#include "LocEventsWnd.h"

#include "kernel/Kernel.h"
#include "views/GraphLines.h"
#include "views/GraphWnd.h"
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

void ReadAvg(uint32_t* intervals, uint32_t* mantissa, uint32_t* measTime)
{
    UINT count = 0, m = 0, t = 0, decimals = 0;
    if (CKernel* kernel = GetViewKernel())
        kernel->D_GetAvgParam(&count, &m, &t, &decimals);
    *intervals = count;
    *mantissa = m;
    *measTime = t;
}

} // namespace

CEFWnd::CEFWnd() = default;

CEFWnd::~CEFWnd()
{
    // Both calls run while the object is still a CEFWnd; after this body virtual calls no longer
    // reach its OnDataMessage.
    UnregisterHandlers();
    DestroyHandle();
}

void CEFWnd::InitGraph()
{
    if (m_pGraph)
        m_pGraph->SetGraphType(1, 4);
}

int CEFWnd::Restart(const int32_t clusters[3][5], const SEfBearing& bearing)
{
    ReadAvg(&m_nIntervals, &m_nMantissa, &m_nMeasTime);
    TAGLineColour colours[3];
    ClusterColours(clusters, colours);
    CLocEventsWnd::PrepareTimeLines(*this, 3, colours, 3, 0);
    m_Bearing = bearing;
    return 1;
}

// The counts are cumulative, so the block is left uncleared.
void CEFWnd::AddValues(const int32_t counts[4])
{
    int values[3];
    CEfCalc::IndexLines(counts, m_Bearing, values);
    CLocEventsWnd::AppendPoint(*this, values);
}

int CEFWnd::OnCreate()
{
    return OnCreateTimeView();
}

LRESULT CEFWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    return message == WM_VIEW_DATA ? CLocEventsWnd::TimeGraphMessage(*this, wParam) : 0;
}
