/*
 * Connects the kernel, the entropy calculation and the plot. QueryStart starts the calculation and
 * sizes the graph's lines, CalcAxisRanges hands over the file's extremes, and OnNewData passes on
 * each block of hits; finished samples come back through the AddPoint callback. Kernel,
 * calculator, graph and scales may each be absent, so the methods test for them before use.
 */
#include "EntropyWnd.h"

#include "WndStrings.h"

#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include "common/MsgMan.h"
#include "kernel/DataMan.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"

#include <algorithm>
#include <vector>

namespace
{

// Display factors: X the entropy in thousandths, Y the parameter's value in tenths.
constexpr double kXFactor = 0.001;
constexpr double kYFactor = 0.1;

} // namespace

CEntropyWnd::CEntropyWnd()
{
    if (CKernel* kernel = GetViewKernel()) {
        m_pValues = std::make_unique<CEntropyHitValues>(*kernel);
        // The calculator is given *m_pValues, so that object is made first; being declared later,
        // the calculator is also destroyed before it.
        m_pCalc = std::make_unique<CEntropyCalc>(*m_pValues, [this](int row, int x, int y) { AddPoint(row, x, y); });
    }
}

CEntropyWnd::~CEntropyWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void CEntropyWnd::InitWnd()
{
    if (m_pGraph)
        m_pGraph->SetGraphType(6, 0);
    if (m_pScaleY) {
        m_pScaleY->m_dLabelFactor = kYFactor;
        m_pScaleY->m_nDecimals = 1;
        m_pScaleY->SetAutoRange(1);
        // Without a record the key falls back to 5, which has no logarithmic scale, so the axis is
        // set up linear.
        const int key = m_pParams ? m_pParams->nYParam : 5;
        if (CEntropySettings::OffersLogScale(key)) {
            m_pScaleY->EnableLogScale(1);
        } else {
            // Switched back to linear as well as withdrawing the option, or a scale left
            // logarithmic by an earlier parameter would keep that state.
            m_pScaleY->m_State.bLog = 0;
            m_pScaleY->EnableLogScale(0);
        }
        m_pScaleY->Recalc();
    }
    if (m_pScaleX) {
        m_pScaleX->m_dLabelFactor = kXFactor;
        m_pScaleX->m_nDecimals = 3;
        m_pScaleX->SetAutoRange(0);
        m_pScaleX->Recalc();
    }
}

int CEntropyWnd::OnCreate()
{
    return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ? 0 : -1;
}

LRESULT CEntropyWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_VIEW_DATA)
        return 0;
    if (OnCommonViewNotice(wParam))
        return 1;
    switch (wParam) {
    case QUERYSTART:
        UpdateTitles();
        break;
    case VIEW_END_OF_BATCH:
        if (m_pGraph)
            m_pGraph->UpdateLineRanges();
        break;
    default:
        break;
    }
    return 1;
}

void CEntropyWnd::QueryStart(const SEntropyStartInfo& measurement)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pCalc)
        return;
    // Works on a copy: the caller's times and hit total are kept, while channels, file state and
    // hit counts are replaced by the kernel's.
    SEntropyStartInfo info = measurement;
    info.nChannels = kernel->H_GetMaxChannel();
    info.bFileLoaded = kernel->m_bFileLoaded;
    info.fileHits.clear();
    if (info.bFileLoaded && kernel->m_pHitCounts) {
        // The smaller count keeps the copy inside the kernel's hit count table when there are more
        // channels than table entries.
        const UINT n = std::min(info.nChannels, kernel->GetTableChannels());
        info.fileHits.assign(kernel->m_pHitCounts, kernel->m_pHitCounts + n);
    }
    m_pCalc->Start(m_pParams, info);
    // Read after Start, which receives the file's hit counts. A live measurement passes 0, as no
    // samples are computed for it.
    const uint32_t capacity = info.bFileLoaded ? m_pCalc->EstimatedSamples() : 0;
    if (info.nChannels > 0 && m_pGraph && !m_pGraph->CreateLinesDiff(info.nChannels, capacity, 1, 1))
        CMsgMan::ErrMsg(wnds::IDS_NO_MEMORY);
}

void CEntropyWnd::CalcAxisRanges()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pCalc || !m_pParams)
        return;
    using namespace zk::hitstat;
    const double* d = kernel->m_dHitStat;
    const UINT* w = kernel->m_nHitStat;
    SEntropyExtremes e;
    // In the kernel's array each maximum is at its own index and the matching minimum D_MIN
    // entries further on.
    e.dAmpMin = d[D_MIN + D_AMP_MKV];
    e.dAmpMax = d[D_AMP_MKV];
    e.dEnergyMin = d[D_MIN + D_ENERGY_J];
    e.dEnergyMax = d[D_ENERGY_J];
    e.dRmsMin = d[D_MIN + D_RMS];
    e.dRmsMax = d[D_RMS];
    e.dRatioMin = d[D_MIN + D_PEAK_RMS];
    e.dRatioMax = d[D_PEAK_RMS];
    e.dDurRiseMin = d[D_MIN + D_DUR_RISE];
    e.dDurRiseMax = d[D_DUR_RISE];
    // Duration, rise time, counts and frequency follow one another from W_MIN_DURATION and from
    // W_MAX_DURATION, hence the offsets 1 to 3 below.
    e.nDurationMin = w[W_MIN_DURATION];
    e.nDurationMax = w[W_MAX_DURATION];
    e.nRiseMin = w[W_MIN_DURATION + 1];
    e.nRiseMax = w[W_MAX_DURATION + 1];
    e.nCountsMin = w[W_MIN_DURATION + 2];
    e.nCountsMax = w[W_MAX_DURATION + 2];
    e.nFreqMin = w[W_MIN_DURATION + 3];
    e.nFreqMax = w[W_MAX_DURATION + 3];
    e.nIntervalMin = w[W_MIN_INTERVAL];
    e.nIntervalMax = w[W_MAX_INTERVAL];
    m_pCalc->CalcAxisRanges(*m_pParams, e);
}

void CEntropyWnd::OnNewData(int final)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pCalc || !kernel->m_pDataMan)
        return;
    const CDataMan& dm = *kernel->m_pDataMan;
    std::vector<SEntropyChannelHits> block(dm.m_arHitBuf.size());
    for (size_t c = 0; c < block.size(); ++c) {
        block[c].pHits = dm.m_arHitBuf[c];
        // A channel without a buffer, or beyond the end of the count list, is passed with 0 hits,
        // so block keeps one entry per channel and its index stays the channel number.
        block[c].nCount = c < dm.m_arHitCount.size() && dm.m_arHitBuf[c] ? dm.m_arHitCount[c] : 0;
        block[c].nCapacity = c < dm.m_arHitCapacity.size() ? dm.m_arHitCapacity[c] : 0;
    }
    m_pCalc->OnNewData(block, final, kernel->m_bFileLoaded);
}

// Takes whole display units: x 853 is shown as 0.853 and y 455 as 45.5.
void CEntropyWnd::AddPoint(int row, int x, int y)
{
    if (m_pGraph)
        m_pGraph->AddPointXY(unsigned(row), x, y);
}

void CEntropyWnd::UpdateTitles()
{
    if (!m_pParams)
        return;
    CKernel* kernel = GetViewKernel();
    if (m_pGraph && m_pScaleY) {
        m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
        m_pGraph->SetPointMode(0, 0);
    }
    SetTitle(CEntropySettings::WindowCaption(*m_pParams, kernel ? kernel->GetSystemType() : 0));
    // For key 5 the Y limit of 100 becomes 1000 tenths; the X limit of 1000 thousandths is an
    // entropy of 1, the top of the normalised range.
    SetRanges(0, 10 * CEntropySettings::YAxisLimit(m_pParams->nYParam), 1000, 0, 0);
}

void CEntropyWnd::ClearAccumulation(LPARAM code)
{
    if (!m_pGraph)
        return;
    // RedrawPoints takes 1 to hide and 0 to show.
    if (code == 4)
        m_pGraph->RedrawPoints(1);
    else if (code == 5)
        m_pGraph->RedrawPoints(0);
}
