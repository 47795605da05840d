/*
 * Turns the kernel's data notices into lines of values against time. QUERYSTART makes OnQueryStart
 * read the averaging parameters, prepare m_Values and the value buffer, create the graph's lines
 * and set both axes. Later notices bring interval counts to OnBlocks, which computes one value per
 * line and interval and appends them to the graph; until a start has prepared the buffer it
 * ignores them. Derived windows change the axis setup, the number of lines and the step after new
 * blocks by overriding InitWnd, LineCount and AfterBlocks.
 */
#include "TimeWnd.h"

#include "WndStrings.h"
#include "KernelBlockSource.h"

#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include <algorithm>
#include <cmath>
#include <new>

CTimeWnd::CTimeWnd() = default;

CTimeWnd::~CTimeWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void CTimeWnd::SetYDecimals(int decimals)
{
    if (!m_pScaleY)
        return;
    m_pScaleY->m_nDecimals = decimals;
    // One decimal gives 0.1, so a stored 25 is labelled 2.5. OnQueryStart hands this factor to
    // m_Values, so it has to be set before a measurement starts.
    m_pScaleY->m_dLabelFactor = std::pow(10.0, -decimals);
}

void CTimeWnd::InitWnd()
{
    if (!m_pGraph || !m_pScaleY)
        return;
    const int type = m_nWndType;
    m_pGraph->SetGraphType(1, CBlockValues::IsSummedType(type) ? 1 : 0);
    if (type == 20)
        m_pGraph->SetPointMode(0, 0);
    int decimals = 1;
    if (type == 8 || type == 41)
        decimals = 0;
    SetYDecimals(decimals);
    const bool log = type == 6 || type == 8 || type == 9 || type == 10 || type == 11 || type == 18 ||
                     type == 41 || type == 48;
    m_pScaleY->EnableLogScale(log ? 1 : 0);
}

int CTimeWnd::OnCreate()
{
    return OnCreateTimeView();
}

unsigned CTimeWnd::LineCount()
{
    return CBlockValues::IsSummedType(m_nWndType) ? 1 : m_nChannels;
}

int CTimeWnd::LinesAlwaysShown()
{
    return CBlockValues::IsSummedType(m_nWndType) ? 1 : 0;
}

LRESULT CTimeWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_VIEW_DATA)
        return 0;
    if (OnCommonViewNotice(wParam))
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
        // A notice not handled above means new intervals, with their number in lParam.
        OnBlocks(lParam);
        break;
    }
    return 1;
}

void CTimeWnd::OnQueryStart(LPARAM restart)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || !m_pScaleX || !m_pScaleY)
        return;
    UINT count = 0, mantissa = 0, measTime = 0, decimals = 0;
    kernel->D_GetAvgParam(&count, &mantissa, &measTime, &decimals);
    m_nChannels = kernel->H_GetMaxChannel();
    const unsigned lines = LineCount();
    if (restart != 0) {
        // The interval storage starts again during an unlimited measurement: room for as many
        // intervals again, the drawn points kept.
        if (lines >= 1 && count != 0 && !m_pGraph->CreateLines(lines, count, LinesAlwaysShown(), 1))
            CMsgMan::ErrMsg(dwnd::IDS_NO_MEMORY);
        return;
    }
    m_nIntervals = count;
    m_nMantissa = mantissa;
    m_nMeasTime = measTime;
    // With decimals = 1 the factor is 0.1, and a measTime of 60 makes the visible width below 600
    // axis units.
    const double xFactor = std::pow(10.0, -int(decimals));
    const double yFactor = m_pScaleY->m_dLabelFactor > 0 ? m_pScaleY->m_dLabelFactor : 1.0;
    m_Values.Prepare(m_nWndType, m_nChannels, lines, mantissa, xFactor, yFactor);
    m_Values.SetPercent(m_pScaleY->m_nValueKind == CScaleWnd::kKindNormalisable && m_pScaleY->m_State.wNormalise);
    // Emptied first, so that a failed allocation or zero lines leaves it empty and OnBlocks
    // returns early.
    m_pValues.clear();
    if (lines >= 1) {
        try {
            m_pValues.assign(lines, 0);
        } catch (const std::bad_alloc&) {
            kernel->MemFailed(QStringLiteral("CTimeWnd::Constructor"), lines * 4);
            return;
        }
        if (count == 0 || !m_pGraph->CreateLines(lines, count, LinesAlwaysShown(), 0))
            CMsgMan::ErrMsg(dwnd::IDS_NO_MEMORY);
    }
    m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
    m_pScaleX->SetAutoRange(1);
    m_pGraph->SetXAutoRange(1, m_pScaleX->m_State.bScrolling);
    m_pScaleX->m_nDecimals = int(decimals);
    m_pScaleX->m_dTimeFactor = xFactor;
    UpdateTimeUnits();
    // The whole measurement time is the visible width, in the axis's units.
    const unsigned width = unsigned(std::max(1, RoundToInt(double(measTime) / xFactor)));
    m_pGraph->SetXWindow(int(mantissa), width);
    int yLow = 0, yHigh = 10;
    // With the automatic range off, the saved limits replace the starting 0 to 10.
    if (!m_pScaleY->m_State.bAuto) {
        yLow = m_pScaleY->m_State.nFrom;
        yHigh = m_pScaleY->m_State.nTo;
    }
    AfterPrepare(yLow, yHigh);
    SetRanges(0, yHigh, int(width), yLow, 0);
}

void CTimeWnd::OnBlocks(LPARAM count)
{
    CKernel* kernel = GetViewKernel();
    const unsigned lines = m_Values.Lines();
    if (!kernel || !m_pGraph || lines == 0 || m_pValues.empty() || count < 0)
        return;
    // A count of 0 still means one interval, read with position 0 and stored 0; a positive count
    // reads positions 0 to count - 1.
    const unsigned n = count == 0 ? 1 : unsigned(count);
    // The buffer only grows here. It holds one run of line values per interval: with 4 lines,
    // interval 2 starts at index 8.
    if (m_pValues.size() < size_t(lines) * n) {
        try {
            m_pValues.resize(size_t(lines) * n);
        } catch (const std::bad_alloc&) {
            kernel->MemFailed(QStringLiteral("CTimeWnd::QUERYSTART"), UINT(lines * n * 4));
            return;
        }
    }
    CKernelBlockSource src(*kernel);
    for (unsigned k = 0; k < n; ++k) {
        // A one-pass load converts with the gain stored for each interval.
        const int position = count == 0 ? 0 : int(k);
        const int stored = count == 0 ? 0 : 1;
        // One failed interval keeps the whole batch off the graph, since values are added only
        // after the loop.
        if (!m_Values.Block(src, k, position, stored, m_pValues.data() + size_t(k) * lines))
            return;
    }
    MakeRoomFor(*m_pGraph, lines, n, m_nIntervals, LinesAlwaysShown());
    m_pGraph->AddLineValues(n, m_pValues.data());
    AfterBlocks();
}

void CTimeWnd::MakeRoomFor(CGraphWnd& graph, unsigned lines, unsigned n, unsigned step, int alwaysShown)
{
    const CGraphLines& stored = graph.m_Lines;
    const uint32_t have = stored.Count() != 0 ? stored[0].nCount : 0;
    if (uint64_t(have) + n <= stored.Capacity())
        return;
    if (!graph.CreateLines(lines, std::max({n, step, 1u}), alwaysShown, 1))
        CMsgMan::ErrMsg(dwnd::IDS_NO_MEMORY);
}

void CTimeWnd::AfterBlocks()
{
    // Of the types handled here, type 8 alone reports a total; CTigSumWnd overrides this to show
    // its own.
    if (m_nWndType != 8)
        return;
    if (CViewFrame* frame = GetViewFrame())
        frame->ShowHitTotal(int64_t(m_Values.Total()));
}
