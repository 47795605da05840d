/*
 * Shows a scatter of one value against another and feeds it from the kernel's finished blocks.
 * SetDescriptor stores the two codes and restarts through QueryStart, which fixes the axis units,
 * hands the matching factors to m_Values and rebuilds the rows. OnNewData then has m_Values walk a
 * block and adds each point it reports, while AddEvent adds one point for a located event. Unless
 * a file is being read, both finish with PostRedraw, which queues a single request that
 * OnDataMessage answers by drawing the new points.
 */
#include "PostWnd.h"

#include "WndStrings.h"
#include "KernelHitConv.h"

#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/ScaleWnd.h"
#include "views/ViewFrame.h"
#include "views/ViewMessages.h"

#include <cmath>

namespace
{

// Codes whose automatic range in QueryStart is worked out through the axis factor instead of being
// a plain 0 to 10.
bool TimeScaledRange(int code)
{
    return code == 1 || code == 5 || code == 6 || code == 8 || code == 11 || code == 29;
}

// SetAxisByCode passes the answer on for either outcome, so changing to a code outside this list
// also takes the logarithmic scale away again.
bool LogAllowed(int code)
{
    switch (code) {
    case 4: case 6: case 8: case 10: case 12: case 13: case 14: case 15: case 16: case 62: case 81:
        return true;
    default:
        return false;
    }
}

} // namespace

CPostWnd::CPostWnd(int singleRow) : m_bSingleRow(singleRow) {}

CPostWnd::~CPostWnd()
{
    // Leaving the handler lists comes first, so that no notice is sent to a handle that is already
    // destroyed.
    UnregisterHandlers();
    DestroyHandle();
}

SPostBlock CPostWnd::KernelBlock(CKernel& kernel)
{
    SPostBlock b;
    CDataMan* dm = kernel.GetDataManPtr();
    if (!dm)
        return b;
    // The shorter of the two lists decides, so every hit pointer in the block has its count.
    const size_t n = std::min(dm->m_arHitBuf.size(), dm->m_arHitCount.size());
    b.hits.assign(dm->m_arHitBuf.begin(), dm->m_arHitBuf.begin() + std::ptrdiff_t(n));
    b.hitCounts.assign(dm->m_arHitCount.begin(), dm->m_arHitCount.begin() + std::ptrdiff_t(n));
    // From here on the block only borrows the data manager's buffers; it must not be kept after
    // the notice in which it was built.
    b.avg = dm->m_arAvg.data();
    b.avgCount = uint32_t(dm->m_arAvg.size());
    b.param = dm->m_arParam.data();
    b.paramCount = uint32_t(dm->m_arParam.size());
    b.uni = dm->m_arUniParam.data();
    b.uniCount = uint32_t(dm->m_arUniParam.size());
    return b;
}

int CPostWnd::OnCreate()
{
    return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ? 0 : -1;
}

void CPostWnd::SetDescriptor(const CPostWin& d)
{
    UpdateTitleUnits();
    m_nXCode = d.nX;
    m_nYCode = d.nY;
    m_nChannel = unsigned(std::max(d.nChannel, 0));
    if (m_pGraph) {
        m_pGraph->SetGraphType(6, m_bSingleRow);
        // A scatter: single points, never joined.
        m_pGraph->SetPointMode(1, 0);
    }
    m_bTimeAxis = m_nXCode == 1 ? 1 : 0;
    m_bTimeParam = m_nXCode == 1 || m_nYCode == 1 ? 1 : 0;
    // This restart sets the time origin to 0, so SetStartTime has to come after SetDescriptor or
    // its origin is lost.
    QueryStart(0, TRUE, 0, 0);
}

void CPostWnd::SetStartTime(uint32_t origin)
{
    // The origin is held both here and in m_Values, and the two must agree. Points already in the
    // graph keep their coordinates.
    m_nOrigin = origin;
    m_Values.SetOrigin(origin);
}

void CPostWnd::SetAxisByCode(CScaleWnd* axis, int code, int isX)
{
    if (!axis)
        return;
    CKernel* kernel = GetViewKernel();
    const double oldFactor = axis->m_dLabelFactor > 0 ? axis->m_dLabelFactor : 1.0;
    // Stays -1 for a code without a fixed number of decimals. Otherwise the factor is ten to the
    // minus decimals: 3 decimals give 0.001, so an axis position of 12345 stands for 12.345.
    int decimals = -1;
    switch (code) {
    case 5: case 11: case 13: case 14: case 62: case 8: case 29:
        decimals = 1;
        break;
    case 81: case 1:
        decimals = 3;
        break;
    default:
        if (CPostValues::IsParamCode(code))
            decimals = kernel && kernel->zknxm_get_hard_version() == 0xA201 ? 3 : 1;
        break;
    }
    // A scaled code that matches none of these branches keeps the factor the axis already has.
    if (code == 10) {
        axis->m_dLabelFactor = 1000000;
    } else if (decimals >= 0) {
        axis->m_nDecimals = decimals;
        axis->m_dLabelFactor = std::pow(10.0, -decimals);
    } else if (!CPostValues::IsScaled(code)) {
        // Unscaled codes are drawn as they are.
        axis->m_dLabelFactor = std::pow(10.0, -axis->m_nDecimals);
    }
    axis->EnableLogScale(LogAllowed(code) ? 1 : 0);
    if (isX && code == 1) {
        axis->m_dTimeFactor = axis->m_dLabelFactor;
        // A minute of the time axis is its scroll width.
        axis->m_State.nScrollWidth = RoundToInt(60 / oldFactor);
    }
}

void CPostWnd::QueryStart(uint32_t origin, int resetAxes, int xLow, int xHigh)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || !m_pScaleX || !m_pScaleY)
        return;
    if (resetAxes) {
        m_pScaleX->SetAutoRange(1);
        m_pScaleY->SetAutoRange(1);
        m_pScaleX->SetAutoDivisions(1);
        m_pScaleY->SetAutoDivisions(1);
    }
    m_nOrigin = origin;
    m_nRows = m_bSingleRow ? 1 : kernel->H_GetMaxChannel();
    // The axes' units first: the ranges below are in them.
    SetAxisByCode(m_pScaleX, m_nXCode, 1);
    SetAxisByCode(m_pScaleY, m_nYCode, 0);
    const double fx = m_pScaleX->m_dLabelFactor > 0 ? m_pScaleX->m_dLabelFactor : 1.0;
    const double fy = m_pScaleY->m_dLabelFactor > 0 ? m_pScaleY->m_dLabelFactor : 1.0;
    m_Values.Setup(m_nXCode, m_nYCode, m_nChannel, m_nRows, m_bSingleRow);
    m_Values.SetOrigin(origin);
    // Only scaled codes are divided by their factor; a factor of 1 lets the other values through
    // unchanged.
    m_Values.SetFactors(CPostValues::IsScaled(m_nXCode) ? fx : 1.0, CPostValues::IsScaled(m_nYCode) ? fy : 1.0);
    m_Values.SetLocation(-1);
    m_nPoints = 0;
    if (m_nRows >= 1 && !m_pGraph->CreateLinesDiff(m_nRows, 1000, m_bSingleRow, 1))
        CMsgMan::ErrMsg(dwnd::IDS_NO_MEMORY);

    m_pGraph->SetXAutoRange(m_pScaleX->m_State.bAuto, m_pScaleX->m_State.bScrolling);
    m_pGraph->SetYAutoRange(m_pScaleY->m_State.bAuto, 1);
    UINT measTime = 0;
    kernel->D_GetAvgParam(nullptr, nullptr, &measTime, nullptr);
    // The measuring time in axis positions: 60 at a factor of 0.001 gives 60000. With the factor
    // 1000000 of code 10 the same 60 rounds to 0, hence the lower bound of 1.
    const int timeWidth = std::max(1, RoundToInt(double(measTime) / fx));
    m_pGraph->SetXWindow(1, unsigned(timeWidth));

    // The location extents: none known here, so a pair of equal ends spans 10.
    int ext[3][2] = {{xLow, xHigh != 0 ? xHigh : 10}, {0, 10}, {0, 10}};
    // Works out an automatic range in axis positions. With code 1 on X, a measuring time of 60 and
    // a factor of 0.001 it gives 0 to 60000; code 5 on Y has a factor of 0.1 and gets 0 to 100,
    // which is 10 in the axis's units. Codes 20 to 22 pick their row of ext by code minus 20.
    const auto rangeOf = [&](int code, bool isX, int& low, int& high) {
        if (TimeScaledRange(code)) {
            low = 0;
            high = isX ? RoundToInt(double(measTime) / fx) : RoundToInt(10 / fy);
        } else if (code >= 20 && code <= 22) {
            low = ext[code - 20][0];
            high = ext[code - 20][1];
        } else {
            low = 0;
            high = 10;
        }
        if (low == high)
            high = low + 10;
    };
    int xl = 0, xh = 10, yl = 0, yh = 10;
    if (m_pScaleX->m_State.bAuto)
        rangeOf(m_nXCode, true, xl, xh);
    else {
        xl = m_pScaleX->m_State.nFrom;
        xh = m_pScaleX->m_State.nTo;
    }
    if (m_pScaleY->m_State.bAuto)
        rangeOf(m_nYCode, false, yl, yh);
    else {
        yl = m_pScaleY->m_State.nFrom;
        yh = m_pScaleY->m_State.nTo;
    }
    // Ranges taken from an axis's own settings have not passed through rangeOf, so an empty one is
    // widened here: 5 to 5 becomes 5 to 15.
    if (xl == xh)
        xh = xl + 10;
    if (yl == yh)
        yh = yl + 10;
    if (m_nXCode >= 20 && m_nXCode <= 22)
        m_pGraph->SetXLimits(1, ext[m_nXCode - 20][0], ext[m_nXCode - 20][1]);
    else
        m_pGraph->SetXLimits(0, 0, RoundToInt(10 / fx));
    if (m_nYCode >= 20 && m_nYCode <= 22)
        m_pGraph->SetYLimits(1, ext[m_nYCode - 20][0], ext[m_nYCode - 20][1]);
    else
        m_pGraph->SetYLimits(0, 0, RoundToInt(10 / fy));
    CancelPolygon();
    SetRanges(xl, yh, xh, yl, 0);
}

void CPostWnd::OnNewData(uint32_t flags, int final)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph)
        return;
    CDataMan* dm = kernel->GetDataManPtr();
    const SPostBlock block = KernelBlock(*kernel);
    // File positions can be attached only while a file is loaded, since they come from the data
    // manager's m_arParallel lists.
    const bool positions = kernel->m_bFileLoaded != 0 && dm;
    CKernelHitConv conv(*kernel);
    // Until the first point of a loaded file, each row is given room for its channel's hits in
    // the file (the single row for all of them) instead of growing with them.
    if (m_nPoints == 0 && kernel->m_bFileLoaded && kernel->m_pHitCounts) {
        uint64_t all = 0;
        for (unsigned c = 0; c < kernel->GetTableChannels(); ++c) {
            all += kernel->m_pHitCounts[c];
            // The table may have more channels than the graph has rows, so channels beyond the
            // last row are skipped.
            if (!m_bSingleRow && c < m_nRows)
                m_pGraph->ReservePoints(c, kernel->m_pHitCounts[c]);
        }
        if (m_bSingleRow)
            m_pGraph->ReservePoints(0, size_t(all));
    }
    // The block's new points are painted together when the walk is done.
    m_pGraph->BeginPointBatch();
    m_Values.Walk(conv, block, flags, [&](unsigned row, double x, double y, int channel, int index) {
        ++m_nPoints;
        // m_arParallel runs beside the hit buffers: the same channel and index lead to the hit's
        // position in the file. Points without a hit come with channel -1 and are added without a
        // position.
        if (positions && channel >= 0 && size_t(channel) < dm->m_arParallel.size() && dm->m_arParallel[size_t(channel)]) {
            const int64_t pos = int64_t(dm->m_arParallel[size_t(channel)][index]);
            m_pGraph->AddPointXY(row, x, y, 1, &pos);
        } else {
            m_pGraph->AddPointXY(row, x, y);
        }
    });
    m_pGraph->EndPointBatch();
    if (final)
        m_pGraph->RefreshImportLine();
    // While a file is still being read no redraw is requested for the single block.
    if (!(kernel->m_bFileLoaded && kernel->m_bReadingFile))
        PostRedraw();
}

void CPostWnd::AddEvent(const TAG_EV_DATA_OUT* hit, int hitCount, const uint64_t* positions,
                        const uint16_t* locAmps, const int16_t* attens)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pGraph || !hit)
        return;
    CKernelHitConv conv(*kernel);
    // The event brings no block with it, so this empty one offers no averaged or parametric
    // records to look values up in.
    const SPostBlock none;
    double x = 0, y = 0;
    // Flags word 1: the hit's location amplitude is not one of the values here.
    if (!m_Values.HitValue(conv, none, *hit, 0, hit->wChannel, 1, &x) ||
        !m_Values.HitValue(conv, none, *hit, 1, hit->wChannel, 1, &y))
        return;
    ++m_nPoints;
    if (kernel->m_bFileLoaded && hitCount > 0 && positions) {
        const size_t n = size_t(hitCount);
        // The three member buffers are refilled for each event, so their storage is reused. They
        // must have the same length n, because the graph is given one count for all three.
        m_EventRefs.assign(positions, positions + n);
        m_EventAmps.assign(n, 0);
        m_EventAttens.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (locAmps)
                m_EventAmps[i] = locAmps[i];
            // A negative attenuation keeps its bit pattern: -5 is stored as 65531 and must be read
            // back as a signed word.
            if (attens)
                m_EventAttens[i] = uint16_t(attens[i]);
        }
        m_pGraph->AddPointXY(0, x, y, unsigned(n), m_EventRefs.data(), m_EventAmps.data(), m_EventAttens.data());
    } else {
        m_pGraph->AddPointXY(0, x, y);
    }
    if (!(kernel->m_bFileLoaded && kernel->m_bReadingFile))
        PostRedraw();
}

void CPostWnd::PostRedraw()
{
    // Many blocks may arrive before the queue is served; while the flag is set they share the
    // request already waiting.
    if (m_bRedrawPending)
        return;
    m_bRedrawPending = 1;
    PostMessage(GetSafeHwnd(), WM_VIEW_DATA, VIEW_END_OF_BATCH, 0);
}

LRESULT CPostWnd::OnDataMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_VIEW_DATA)
        return 0;
    if (OnCommonViewNotice(wParam))
        return 1;
    switch (wParam) {
    case VIEW_END_OF_BATCH:
        // Cleared before drawing, so that points arriving afterwards can post a new request.
        m_bRedrawPending = 0;
        if (m_pGraph)
            m_pGraph->DrawNewPoints();
        break;
    default:
        // Blocks and restarts come from the window manager.
        break;
    }
    return 1;
}
