/*
 * Counts pairs of hit values into bins on the rows of the plot and has the picture redrawn through
 * a posted message. SetDescriptor fixes the parameters, bin widths and scales and ends in
 * QueryStart, which empties the plot, makes its rows and prepares the two converters; blocks are
 * counted only once rows exist. A block then goes from OnNewData through CountBlock to
 * CountValues, and the message posted at the end comes back to OnDataMessage, which updates the
 * plot.
 */
#include "3DHistWnd.h"

#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"
#include "views/ViewStrings.h"
#include "windows/KernelHitConv.h"
#include "windows/PostWnd.h"

#include <algorithm>
#include <cmath>

C3DHistWnd::C3DHistWnd() = default;

C3DHistWnd::~C3DHistWnd()
{
    UnregisterHandlers();
}

int C3DHistWnd::OnCreate()
{
    m_b3D = 1;
    return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ? 0 : -1;
}

bool C3DHistWnd::SetDescriptor(const CHistWin& d)
{
    m_nXParam = d.nX;
    m_nYParam = d.nY;
    m_bCumulative = d.nDistribution;
    m_bSummed = d.bSummed;
    m_pScales[0]->SetLogAllowed(0);
    m_pScales[1]->SetLogAllowed(0);
    m_pScales[2]->SetLogAllowed(1);
    m_pScales[2]->SetAxisKind(3);
    // Gives the bin width in stored units, at least 1 because CountValues divides by it. For a
    // parameter in thousandths a width of 0.05 becomes 0.05 / 0.001 = 50, and the scale factor
    // 0.001 turns 50 back into 0.05 on the axis.
    auto setup = [](C3DScale& s, int parameter, float width) {
        if (CHistValues::InThousandths(parameter)) {
            s.m_nDecimals = 1;
            s.m_dValueScale = s.m_dTimeScale = 0.001;
            return std::max(1, RoundToInt(width / 0.001));
        }
        return std::max(1, RoundToInt(width));
    };
    m_nBinX = setup(*m_pScales[0], d.nX, d.fStepX);
    m_nBinY = setup(*m_pScales[1], d.nY, d.fStepY);
    QueryStart(1);
    return true;
}

bool C3DHistWnd::QueryStart(int resetAxes)
{
    if (resetAxes) {
        for (int a : {1, 0, 2}) {
            m_pScales[a]->SetAuto(1);
            m_pScales[a]->SetRestartFlag(1);
        }
    }
    CKernel* kernel = GetViewKernel();
    m_nChannels = kernel ? kernel->H_GetMaxChannel() : 1;
    m_pGraph->ResetPlot(POINT3D_CELLS);
    if (m_nChannels) {
        // When summed there is a single row, so CountBlock must send the hits of all channels to
        // row 0.
        const unsigned rows = m_bSummed ? 1 : m_nChannels;
        if (!m_pGraph->CreateFullLines(rows, uint32_t(m_nBinX), uint32_t(m_nBinY), m_bCumulative,
                                       m_bSummed)) {
            CMsgMan::ErrMsg(viewstr::IDS_NO_MEMORY);
            return false;
        }
    }
    // Each value keeps the time of its channel's last hit (interval parameter).
    m_ValuesX.Setup(m_nXParam, 1.0f, m_nChannels);
    m_ValuesY.Setup(m_nYParam, 1.0f, m_nChannels);
    int32_t minimums[3] = {0, 0, 0};
    const int32_t maximums[3] = {10, 10, 10};
    SetAxisRanges(minimums, maximums);
    return true;
}

void C3DHistWnd::CountValues(unsigned row, double x, double y)
{
    m_dLastX = x;
    m_dLastY = y;
    // The bin number is rounded and multiplied back, so a bin is named by its centre: with a width
    // of 50 the value 130 gives 2.6, then 3, then 150.
    const int32_t bx = RoundToInt(x / m_nBinX) * m_nBinX;
    const int32_t by = RoundToInt(y / m_nBinY) * m_nBinY;
    m_pGraph->AddHistValue(row, bx, by);
}

void C3DHistWnd::CountBlock(IHitConv& conv, const SPostBlock& block, uint32_t flags)
{
    if (!m_pGraph || m_pGraph->RowCount() == 0)
        return;
    // Takes the smallest of the three sizes, so a block with more channels than QueryStart made
    // rows for is cut short.
    const unsigned channels = unsigned(std::min<size_t>({m_nChannels, block.hitCounts.size(), block.hits.size()}));
    for (unsigned c = 0; c < channels; ++c) {
        const TAG_EV_DATA_OUT* hits = block.hits[c];
        if (!hits)
            continue;
        for (uint32_t i = 0; i < block.hitCounts[c]; ++i)
            CountValues(m_bSummed ? 0 : c, double(m_ValuesX.Value(conv, hits[i], flags)),
                        double(m_ValuesY.Value(conv, hits[i], flags)));
    }
}

void C3DHistWnd::OnNewData(uint32_t flags)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || m_pGraph->RowCount() == 0)
        return;
    CKernelHitConv conv(*kernel);
    CountBlock(conv, CPostWnd::KernelBlock(*kernel), flags);
    // A data file read at once (not replayed) is drawn when it ends: the kernel tells the end.
    if (kernel->m_bFileLoaded && kernel->m_bFastRead)
        return;
    // Posted rather than drawn here, so the update runs later from the message queue.
    PostMessage(GetSafeHwnd(), WM_VIEW_DATA, VIEW_SHOW_CHANGED, 0);
}

LRESULT C3DHistWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_VIEW_DATA || !m_pGraph)
        return 1;
    CKernel* kernel = GetViewKernel();
    switch (wParam) {
    case VIEW_SHOW_CHANGED:
    // The end of a data file read in its fast mode, whose blocks drew nothing: refitted and drawn
    // once.
    case VIEW_END_OF_BATCH:
        m_pGraph->UpdateShownChannels();
        break;
    case VIEW_CHANNEL_COLORS:
        m_pGraph->Invalidate();
        break;
    case VIEW_COLOR_ALL:
        for (auto& s : m_pScales)
            s->ResetColors();
        break;
    case VIEW_BACKCOLOR_ALL:
        if (kernel)
            m_pGraph->SetBackColor(uint32_t(kernel->m_crBackAll));
        break;
    default:
        break;
    }
    return 1;
}
