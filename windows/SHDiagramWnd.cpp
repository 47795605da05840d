/*
 * Shows the S-H points as a view fed by WM_VIEW_DATA. QUERYSTART prepares the graph rows, the
 * calculation and the axes; each later block notice fetches the kernel's averages, runs them
 * through m_Calc and moves the single point of each channel. The channel count taken at QUERYSTART
 * has to match the one m_Calc was prepared for, otherwise blocks are ignored.
 */
#include "SHDiagramWnd.h"

#include "SHKernelSource.h"
#include "WndStrings.h"

#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include "common/MsgMan.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"

CSHDiagramWnd::CSHDiagramWnd() = default;

CSHDiagramWnd::~CSHDiagramWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void CSHDiagramWnd::InitWnd()
{
    if (m_pGraph)
        m_pGraph->SetGraphType(6, 0);
    if (m_pScaleY)
        m_pScaleY->EnableLogScale(0);
    if (m_pScaleX) {
        m_pScaleX->m_dLabelFactor = CSHDiagramCalc::kXFactor;
        m_pScaleX->m_nDecimals = 1;
        m_pScaleX->Recalc();
    }
}

int CSHDiagramWnd::OnCreate()
{
    // Without the registration no data would arrive, so the creation fails with -1.
    return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ? 0 : -1;
}

LRESULT CSHDiagramWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_VIEW_DATA)
        return 0;
    // Notices common to the views are used up here; what remains is specific to this window.
    if (OnCommonViewNotice(wParam))
        return 1;
    switch (wParam) {
    case QUERYSTART:
        OnQueryStart();
        break;
    case VIEW_END_OF_BATCH:
        break;
    default:
        // Any other wParam is a block number, with the number of blocks in lParam.
        OnBlock(wParam, lParam);
        break;
    }
    return 1;
}

void CSHDiagramWnd::OnQueryStart()
{
    // Every preparation starts from zero, also the one for a measurement that runs on past the
    // span of its time limit.
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    m_nChannels = kernel->H_GetMaxChannel();
    if (m_nChannels > 0 && m_pGraph && !m_pGraph->CreateLinesDiff(m_nChannels, 1, 1, 0))
        CMsgMan::ErrMsg(wnds::IDS_NO_MEMORY);
    m_arrPoints.clear();
    if (!m_Calc.Prepare(m_nChannels)) {
        // The block handling needs every array: without them the window shows nothing new.
        kernel->MemFailed(QStringLiteral("CSHDiagramWnd::Constructor"), m_nChannels * 4);
        // Zero makes OnBlock return at once until a later QUERYSTART succeeds.
        m_nChannels = 0;
    }
    if (m_pGraph && m_pScaleX && m_pScaleY) {
        m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
        m_pGraph->SetXAutoRange(m_pScaleX->m_State.bAuto, 0);
        m_pGraph->SetPointMode(0, 0);
        if (m_pScaleY->m_State.bAuto)
            SetRanges(0, 10, 10, 0, 0);
        else
            SetRanges(0, m_pScaleY->m_State.nTo, 10, m_pScaleY->m_State.nFrom, 0);
    }
}

void CSHDiagramWnd::OnBlock(WPARAM block, LPARAM blocks)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || m_nChannels == 0 || m_Calc.Channels() != m_nChannels)
        return;
    // Checked while still signed: a negative count would become huge in the cast to uint32_t.
    if (blocks < 0 || blocks > LPARAM(CSHDiagramCalc::kBatch))
        return;
    const double* counts = kernel->D_GetAvgEvents(UINT(block));
    const double* energies = kernel->D_GetAvgEnergy(UINT(block));
    CSHKernelSource source(*kernel);
    if (!m_Calc.OnBlocks(counts, energies, uint32_t(blocks), source, &m_arrPoints))
        return;
    if (!m_pGraph)
        return;
    for (uint32_t c = 0; c < m_nChannels && c < m_arrPoints.size(); ++c)
        m_pGraph->SetSinglePoint(c, m_arrPoints[c].x, m_arrPoints[c].y);
}
