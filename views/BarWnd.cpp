/*
 * Keeps one integer per channel and shows these values as the bars of the plot. A preparation
 * notice sizes and zeroes the array and has the plot create as many bars. A block notice carries a
 * first row and a row count; the kernel's rows are fetched for it, added up or converted to a
 * level, and the whole array goes to the plot. Blocks that arrive before a preparation has sized
 * the array are dropped.
 */
#include "BarWnd.h"

#include "GraphWnd.h"
#include "KernelViewWords.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"
#include "ViewMessages.h"
#include "ViewStrings.h"

#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <algorithm>
#include <new>

CBarWnd::CBarWnd() = default;

CBarWnd::~CBarWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void CBarWnd::InitGraph()
{
    if (!m_pGraph)
        return;
    m_pGraph->SetGraphType(m_nWndType == kTypeNoise ? 5 : 2, 0);
    if (m_pScaleY)
        m_pScaleY->EnableLogScale(m_nWndType != kTypeNoise);
    // The ten bars are provisional: OnQueryStart creates them again with the kernel's channel
    // count.
    if (!m_pGraph->CreateBars(10, 1))
        CMsgMan::ErrMsg(viewstr::IDS_NO_MEMORY);
}

int CBarWnd::OnCreate()
{
    if (!RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ||
        !RegisterHandler(HANDLER_LIST_BARS, WM_VIEW_DATA))
        return -1;
    return 0;
}

LRESULT CBarWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_VIEW_DATA)
        return 0;
    // The common notices and the two named codes must be tested first, because whatever remains
    // reaches OnBlock as a row number.
    if (OnCommonViewNotice(wParam))
        return 1;
    switch (wParam) {
    case QUERYSTART:
        OnQueryStart();
        break;
    // Nothing is left to do here, since OnBlock hands the bars to the plot after each block.
    case VIEW_END_OF_BATCH:
        break;
    default:
        OnBlock(wParam, lParam);
        break;
    }
    return 1;
}

void CBarWnd::OnQueryStart()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    m_nChannels = kernel->H_GetMaxChannel();
    // Emptied before the channel count is tested, so that with no channels, or after a failed
    // allocation, OnBlock finds an empty array and adds nothing.
    m_pBars.clear();
    if (m_nChannels >= 1) {
        try {
            m_pBars.assign(m_nChannels, 0);
        } catch (const std::bad_alloc&) {
            kernel->MemFailed(QStringLiteral("CBarWnd::Constructor"), m_nChannels * 4);
            m_nChannels = 0;
            return;
        }
        if (m_pGraph && !m_pGraph->CreateBars(m_nChannels, 0))
            CMsgMan::ErrMsg(viewstr::IDS_NO_MEMORY);
    }
    if (m_pGraph && m_pScaleY)
        m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
    if (m_pScaleX)
        m_pScaleX->SetAutoRange(1);
}

// The checks come before the loop, so a false return leaves the bars untouched. Hits and counts
// add to what earlier blocks left, until OnQueryStart zeroes the array.
bool CBarWnd::AccumulateRows(int wndType, std::vector<int>& bars, unsigned channels, unsigned n,
                             const double* events, const double* tig, const double* noise,
                             const std::function<double(double, unsigned, unsigned, int)>& dB)
{
    if ((wndType == kTypeHits && !events) || (wndType == kTypeCounts && (!events || !tig)) ||
        (wndType == kTypeNoise && !noise))
        return false;
    if (wndType != kTypeHits && wndType != kTypeCounts && wndType != kTypeNoise)
        return false;
    // Rows are one value per channel of the configuration; the bars take as many as they have.
    const unsigned stride = channels;
    const unsigned count = std::min<unsigned>(channels, unsigned(bars.size()));
    const unsigned rows = n == 0 ? 1 : n;
    for (unsigned j = 0; j < rows; ++j)
        for (unsigned i = 0; i < count; ++i) {
            // With 4 channels, channel 1 of row 2 is at 2 * 4 + 1 = 9. The stride stays the full
            // channel count even when there are fewer bars.
            const size_t at = size_t(j) * stride + i;
            if (wndType == kTypeNoise) {
                // One current row converts with row 0 and the current gain; stored rows with their
                // own row and the gain recorded with it. The last row wins.
                const double level =
                    dB ? (n == 0 ? dB(noise[at], i, 0, 0) : dB(noise[at], i, j, 1)) : noise[at];
                bars[i] = RoundToInt(level);
            } else {
                const double value = wndType == kTypeHits ? events[at] : events[at] * tig[at];
                // Each row is rounded before it is added, so two rows of 1.4 add 1 + 1 = 2.
                bars[i] += RoundToInt(value);
            }
        }
    return true;
}

void CBarWnd::OnBlock(WPARAM first, LPARAM rows)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    const UINT row = UINT(first);
    const double* events = nullptr;
    const double* tig = nullptr;
    const double* noise = nullptr;
    switch (m_nWndType) {
    case kTypeHits:
        events = kernel->D_GetAvgEvents(row);
        break;
    case kTypeCounts:
        events = kernel->D_GetAvgEvents(row);
        tig = kernel->D_GetAvgTig(row);
        break;
    case kTypeNoise:
        noise = kernel->D_GetNoiseEvents(row);
        break;
    default:
        return;
    }
    // A negative count would become a huge unsigned one in the call below and read far past the
    // rows.
    if (m_pBars.empty() || rows < 0)
        return;
    const auto dB = [kernel](double v, unsigned channel, unsigned j, int stored) {
        return kernel->Calc_Amp_dB(v, channel, LONG(j), stored);
    };
    if (!AccumulateRows(m_nWndType, m_pBars, m_nChannels, unsigned(rows), events, tig, noise, dB))
        return;
    if (m_pGraph)
        m_pGraph->AddLineValues(1, m_pBars.data());
}
