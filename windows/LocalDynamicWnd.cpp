/*
 * Feeds the kernel's averaged hit counts and the frame's additional line to m_Calc and plots the
 * results. QUERYSTART must come first: it sets the channel count, prepares m_Calc and creates the
 * graph line. Each later block message reads the counts, takes a fresh copy of the line, appends
 * the values to m_arrValues and hands them to Plot. The end-of-batch notice then refreshes the
 * graph's ranges.
 */
#include "LocalDynamicWnd.h"

#include "TimeWnd.h"
#include "WndStrings.h"

#include "views/GraphWnd.h"
#include "views/ImpLine.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include "common/MsgMan.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"

#include <algorithm>
#include <cmath>

CLocalDynamicWnd::CLocalDynamicWnd() = default;

CLocalDynamicWnd::~CLocalDynamicWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void CLocalDynamicWnd::InitWnd()
{
    if (m_pGraph) {
        m_pGraph->SetGraphType(1, 2);
        m_pGraph->SetPointMode(0, 0);
    }
    if (m_pScaleY) {
        m_pScaleY->m_dLabelFactor = CLocalDynamicCalc::kYFactor;
        m_pScaleY->m_nDecimals = 2;
        m_pScaleY->Recalc();
    }
}

// The points are copied on each call, so a line changed in the frame takes effect from the next
// block. A hidden line comes back without points.
SLoadingLinePoints CLocalDynamicWnd::LinePoints()
{
    SLoadingLinePoints line;
    const TAGImportLineData* record = nullptr;
    const std::vector<TAGImpPoint>* points = nullptr;
    CViewFrame* frame = GetViewFrame();
    if (!frame || !frame->AdditionalLine(&record, &points) || !record)
        return line;
    line.bShown = record->bShow;
    if (line.bShown && points) {
        line.points.reserve(points->size());
        for (const TAGImpPoint& p : *points)
            line.points.emplace_back(uint32_t(p.x), p.y);
    }
    return line;
}

int CLocalDynamicWnd::OnCreate()
{
    return OnCreateTimeView();
}

LRESULT CLocalDynamicWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_VIEW_DATA)
        return 0;
    // Notices common to the views are handled first; otherwise the default branch below would take
    // them for block numbers.
    if (OnCommonViewNotice(wParam, false))
        return 1;
    switch (wParam) {
    case QUERYSTART:
        OnQueryStart(lParam);
        break;
    case VIEW_END_OF_BATCH:
        if (m_pGraph)
            m_pGraph->UpdateLineRanges();
        break;
    default:
        OnBlock(wParam, lParam);
        break;
    }
    return 1;
}

void CLocalDynamicWnd::OnQueryStart(LPARAM lParam)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    // The defaults describe a one-second interval, 1 x 10^0.
    UINT intervals = 0, mantissa = 1, measTime = 0, exponent = 0;
    kernel->D_GetAvgParam(&intervals, &mantissa, &measTime, &exponent);
    if (m_pScaleX)
        m_pScaleX->m_nDecimals = int(exponent);
    m_nChannels = kernel->H_GetMaxChannel();
    m_nIntervals = intervals;
    // A zero lParam starts a new measurement. Otherwise the values, the calculation and the axis
    // settings are kept, and CreateLines gets 1 instead of 0 as its last argument.
    const bool fresh = lParam == 0;
    m_Calc.Prepare(lParam, mantissa, exponent, kernel->m_bFastRead != 0);
    if (fresh)
        m_arrValues.clear();
    if (m_nChannels > 0 && m_pGraph && !m_pGraph->CreateLines(1, std::max<UINT>(intervals, 1), 1, fresh ? 0 : 1))
        CMsgMan::ErrMsg(wnds::IDS_NO_MEMORY);
    if (!fresh)
        return;
    if (m_pGraph && m_pScaleX && m_pScaleY) {
        m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
        m_pScaleX->SetAutoRange(1);
        // Exponent 2 gives a factor of 0.01, so X positions count hundredths of a second, in line
        // with the raw mantissa passed to SetXWindow.
        m_pScaleX->m_dTimeFactor = std::pow(10.0, -double(exponent));
        m_pGraph->SetXWindow(int(mantissa), measTime);
        // With automatic Y the range starts at 0 to 10, which the label factor of 0.01 shows as 0
        // to 0.10.
        if (m_pScaleY->m_State.bAuto)
            SetRanges(0, 10, int(measTime), 0, 0);
        else
            SetRanges(0, m_pScaleY->m_State.nTo, int(measTime), m_pScaleY->m_State.nFrom, 0);
    }
}

void CLocalDynamicWnd::OnBlock(WPARAM block, LPARAM blocks)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || m_nChannels == 0)
        return;
    const double* counts = kernel->D_GetAvgEvents(UINT(block));
    const SLoadingLinePoints line = LinePoints();
    // Zero means a single block, numbered by wParam; a positive number is the size of a batch
    // whose counts start at that block.
    if (blocks == 0) {
        int32_t value = 0;
        if (!m_Calc.OnBlock(counts, m_nChannels, line, &value))
            return;
        m_arrValues.push_back(value);
        Plot(1, &value);
        return;
    }
    // The range is checked while the number is still an LPARAM, before the cast to uint32_t could
    // wrap it.
    if (blocks < 0 || blocks > LPARAM(CLocalDynamicCalc::kBatch))
        return;
    std::vector<int32_t> values;
    if (!m_Calc.OnBatch(counts, m_nChannels, uint32_t(blocks), line, &values))
        return;
    m_arrValues.insert(m_arrValues.end(), values.begin(), values.end());
    if (!values.empty())
        Plot(unsigned(values.size()), values.data());
}

void CLocalDynamicWnd::Plot(unsigned n, const int32_t* values)
{
    if (!m_pGraph)
        return;
    // A stored file may hold more intervals than its header's span: the line grows as the other
    // time windows' lines do.
    CTimeWnd::MakeRoomFor(*m_pGraph, 1, n, m_nIntervals, 1);
    // Room has to be made before the values are added. The values are already in m_arrValues, so a
    // missing graph loses only the drawing.
    m_pGraph->AddLineValues(n, values);
}
