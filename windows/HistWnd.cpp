/*
 * Sorts the hits of each data block into histogram bins drawn by the graph. SetDescriptor stores
 * code, step and summing mode and then restarts through QueryStart, which creates empty lines and
 * sets the axes. OnNewData then walks the kernel's current block, turns each hit into a value
 * through m_Values and adds it to its channel's line or to the common one.
 */
#include "HistWnd.h"

#include "WndStrings.h"
#include "KernelHitConv.h"
#include "PostWnd.h"

#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

CHistWnd::CHistWnd() = default;

CHistWnd::~CHistWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

int CHistWnd::OnCreate()
{
    return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ? 0 : -1;
}

void CHistWnd::SetDescriptor(const CHistWin& d)
{
    // Set directly because QueryStart below hands this same code back to Setup, together with the
    // step.
    m_Values.m_nCode = d.nX;
    m_bSummed = d.bSummed;
    m_fStep = d.fStepX;
    if (m_pScaleX && m_pScaleY) {
        m_pScaleX->EnableLogScale(0);
        m_pScaleY->EnableLogScale(1);
        m_pScaleY->SetValueKind(CScaleWnd::kKindNormalisable);
        if (CHistValues::InThousandths(d.nX)) {
            m_pScaleX->m_nDecimals = 1;
            // Values are counted in thousandths, so 45500 is labelled 45.5.
            m_pScaleX->m_dLabelFactor = 0.001;
        }
    }
    if (m_pGraph)
        m_pGraph->SetGraphType(7, d.nDistribution);
    QueryStart(TRUE);
}

int CHistWnd::QueryStart(int resetAxes)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || !m_pScaleX || !m_pScaleY)
        return FALSE;
    // Without resetAxes, ranges the user has fixed outlive the restart and are applied again
    // below.
    if (resetAxes) {
        m_pScaleX->SetAutoRange(1);
        m_pScaleY->SetAutoRange(1);
    }
    m_nChannels = kernel->H_GetMaxChannel();
    m_Values.Setup(m_Values.m_nCode, m_fStep, m_nChannels);
    m_nCounted = 0;
    const uint32_t width = m_Values.m_nBinWidth;
    // Ten bins wide until the counted values widen it.
    const int xMax = int(std::min<uint64_t>(uint64_t(width) * 10, INT32_MAX));
    // A summed histogram needs a single line, whatever the number of channels.
    if (m_nChannels >= 1 && !m_pGraph->CreateFullLines(m_bSummed ? 1 : m_nChannels, width, m_bSummed)) {
        CMsgMan::ErrMsg(dwnd::IDS_NO_MEMORY);
        return FALSE;
    }
    m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
    m_pGraph->SetXAutoRange(m_pScaleX->m_State.bAuto, 0);
    m_pGraph->SetXWindow(10, unsigned(xMax));
    int xl = 0, xh = xMax, yl = 0, yh = 10;
    if (!m_pScaleX->m_State.bAuto) {
        xl = m_pScaleX->m_State.nFrom;
        xh = m_pScaleX->m_State.nTo;
    }
    if (!m_pScaleY->m_State.bAuto) {
        yl = m_pScaleY->m_State.nFrom;
        yh = m_pScaleY->m_State.nTo;
    }
    SetRanges(xl, yh, xh, yl, 0);
    m_pGraph->SetPointMode(1, 0);
    return TRUE;
}

void CHistWnd::OnNewData(uint32_t flags)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph)
        return;
    const SPostBlock block = CPostWnd::KernelBlock(*kernel);
    CKernelHitConv conv(*kernel);
    // The block may cover a different number of channels than the last restart, so only those
    // known to both are read.
    const unsigned channels = unsigned(std::min<size_t>(m_nChannels, block.hitCounts.size()));
    for (unsigned c = 0; c < channels; ++c) {
        const TAG_EV_DATA_OUT* hits = block.hits[c];
        if (!hits)
            continue;
        for (uint32_t i = 0; i < block.hitCounts[c]; ++i) {
            // Hits must be taken in block order, as code 61 measures each against the one before.
            // Hits without a usable value come back as 0 and are still added.
            const int64_t v = m_Values.Value(conv, hits[i], flags);
            // With a width of 500 a value of 1234 goes in as 1000.
            m_pGraph->AddHistValue(m_bSummed ? 0 : c, double(m_Values.BinStart(v)));
            ++m_nCounted;
        }
    }
    // One repaint request serves the whole block.
    m_pGraph->Invalidate();
}

// Handles only the notices common to all views; hits are counted solely by a call to OnNewData.
LRESULT CHistWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_VIEW_DATA)
        return 0;
    if (OnCommonViewNotice(wParam))
        return 1;
    switch (wParam) {
    default:
        break;
    }
    return 1;
}
