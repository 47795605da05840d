/*
 * Plots up to two points per channel for each finished interval, taken from the kernel's
 * maximum-amplitude and maximum-count pairs. OnQueryStart reads the channel count, sets the ranges
 * and creates one line per channel; the block messages that follow use that count in OnBlocks,
 * which converts the pairs with IntervalPoints and adds them to the channel's line. The
 * end-of-batch notice fits the range.
 */
#include "MaxAmpCountWnd.h"

#include "WndStrings.h"

#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

CMaxAmpCountWnd::CMaxAmpCountWnd() = default;

CMaxAmpCountWnd::~CMaxAmpCountWnd()
{
    UnregisterHandlers();
    DestroyHandle();
}

void CMaxAmpCountWnd::InitWnd()
{
    if (!m_pGraph || !m_pScaleX || !m_pScaleY)
        return;
    m_pGraph->SetGraphType(6, 0);
    // A scatter: single points, never joined.
    m_pGraph->SetPointMode(1, 0);
    m_pScaleY->m_nDecimals = 0;
    m_pScaleY->m_dLabelFactor = 1;
    m_pScaleY->EnableLogScale(1);
    m_pScaleX->m_nDecimals = 1;
    // X is stored in tenths of a dB, so the label factor turns 455 back into 45.5.
    m_pScaleX->m_dLabelFactor = 0.1;
    m_pScaleX->EnableLogScale(0);
}

// Points are packed from the front of out: if only maxCount is usable, it lands in out[0] and
// out[1]. An amplitude of 45.5 dB with 120 counts becomes (455, 120).
int CMaxAmpCountWnd::IntervalPoints(const ZPOINT& maxAmp, const ZPOINT& maxCount,
                                    const std::function<double(int16_t)>& ampDb, double out[4])
{
    int n = 0;
    for (const ZPOINT& p : {maxAmp, maxCount}) {
        // The test is on the raw amplitude code, before the conversion to dB, so a point whose
        // result is 0 dB is still kept.
        if (p.x == 0 || p.y == 0)
            continue;
        out[2 * n] = ampDb(int16_t(p.x)) / 0.1;
        out[2 * n + 1] = double(p.y);
        ++n;
    }
    return n;
}

int CMaxAmpCountWnd::OnCreate()
{
    // A result of -1 reports that the window could not be registered for data messages.
    return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ? 0 : -1;
}

LRESULT CMaxAmpCountWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_VIEW_DATA)
        return 0;
    if (OnCommonViewNotice(wParam))
        return 1;
    switch (wParam) {
    case QUERYSTART:
        OnQueryStart();
        break;
    case VIEW_END_OF_BATCH:
        if (m_pGraph)
            m_pGraph->FitRowsRange();
        break;
    default:
        OnBlocks(lParam);
        break;
    }
    return 1;
}

void CMaxAmpCountWnd::OnQueryStart()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || !m_pScaleX || !m_pScaleY)
        return;
    m_nChannels = kernel->H_GetMaxChannel();
    UINT count = 0;
    kernel->D_GetAvgParam(&count, nullptr, nullptr, nullptr);
    // Without a known number of intervals, room is made for 3600 of them.
    if (count == 0)
        count = 3600;
    m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
    m_pGraph->SetXAutoRange(m_pScaleX->m_State.bAuto, 0);
    int xLow = 0, xHigh = 10, yLow = 0, yHigh = 10;
    // A fixed axis replaces the 0 to 10 start range with its stored limits; the two axes are
    // decided separately.
    if (!m_pScaleX->m_State.bAuto) {
        xLow = m_pScaleX->m_State.nFrom;
        xHigh = m_pScaleX->m_State.nTo;
    }
    if (!m_pScaleY->m_State.bAuto) {
        yLow = m_pScaleY->m_State.nFrom;
        yHigh = m_pScaleY->m_State.nTo;
    }
    // The order is X low, Y high, X high, Y low, so the Y limits are not passed in ascending
    // order.
    SetRanges(xLow, yHigh, xHigh, yLow, 0);
    // Each interval can give two points per channel, hence twice the interval count: 3600
    // intervals need 7200 places.
    if (m_nChannels != 0 && !m_pGraph->CreateLinesDiff(m_nChannels, 2 * count, 0, 0))
        CMsgMan::ErrMsg(dwnd::IDS_NO_MEMORY);
}

void CMaxAmpCountWnd::OnBlocks(LPARAM count)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || count < 0)
        return;
    // A count of 0 stands for one block, so the loop below still runs once, with k = 0.
    const unsigned n = count == 0 ? 1 : unsigned(count);
    // Binds the channel, since the conversion to dB takes the channel number as well as the
    // amplitude.
    const auto ampDb = [kernel](unsigned c) {
        return [kernel, c](int16_t a) { return kernel->Calc_Amp_dB(double(a), c, 0, 0); };
    };
    for (unsigned k = 0; k < n; ++k) {
        const ZPOINT* amp = kernel->D_GetMaxMaxAmp(k);
        const ZPOINT* cnt = kernel->D_GetMaxCount(k);
        // Missing data for one interval ends the whole call; points already added from earlier
        // intervals stay.
        if (!amp || !cnt)
            return;
        for (unsigned c = 0; c < m_nChannels; ++c) {
            double pts[4];
            const int m = IntervalPoints(amp[c], cnt[c], ampDb(c), pts);
            for (int i = 0; i < m; ++i)
                m_pGraph->AddPointXY(c, pts[2 * i], pts[2 * i + 1]);
        }
    }
}
