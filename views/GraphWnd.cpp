#include "GraphWnd.h"

#include "2DView.h"
#include "ColorRef.h"
#include "GDIContainer.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"

#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <QMdiSubWindow>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Guards the layout of any plot area against re-entry (moving it sends size events to views).
bool g_bLayoutRunning = false;

constexpr uint32_t kNoiseBrush1 = 0xA0A0A0;
constexpr uint32_t kNoiseBrush2 = 0x808080;

} // namespace

CGraphWnd::CGraphWnd()
{
    m_arrInfo = QStringList{QString(), QString(), QString(), QString()};
}

CGraphWnd::~CGraphWnd() = default;

int CGraphWnd::OnCreate()
{
    if (!m_pView)
        return -1;
    SetRole(kRolePlot);
    RecalcLayout();
    return 0;
}

void CGraphWnd::SetScales(CScaleWnd* x, CScaleWnd* y, CScaleWnd* y2)
{
    m_pXScale = x;
    m_pYScale = y;
    m_pY2Scale = y2;
}

bool CGraphWnd::IsLiveWindow(const QWidget* w)
{
    return w != nullptr;
}

void CGraphWnd::RecalcLayout()
{
    if (!m_pView)
        return;
    const QRect place = m_pView->PlotRect();
    if (place != geometry())
        setGeometry(place);
    Invalidate();
}

void CGraphWnd::RecalcLayoutOnce()
{
    if (g_bLayoutRunning)
        return;
    g_bLayoutRunning = true;
    RecalcLayout();
    g_bLayoutRunning = false;
}

void CGraphWnd::SetGraphType(int type, int variant)
{
    m_nGraphType = type;
    m_nVariant = variant;
}

void CGraphWnd::SetXAutoRange(int autoX, int scroll)
{
    m_bXAutoRange = autoX;
    m_bXScroll = scroll;
    if (scroll && m_pXScale)
        m_nXWindow = m_pXScale->m_State.nScrollWidth;
}

void CGraphWnd::SetYAutoRange(int value, int which)
{
    if (which)
        m_bYAutoRange = value;
    else
        m_bY2AutoRange = value;
}

void CGraphWnd::GetGraphState(TAGGraphState* out) const
{
    if (!out)
        return;
    std::memset(out, 0, sizeof(*out));
    out->crBack = m_crBack;
    out->bPoints = m_bPoints;
    out->bGridX = m_bGridX;
    out->bGridY = m_bGridY;
    out->bShapes = m_bShapes;
}

void CGraphWnd::ApplyGraphState(const TAGGraphState* in)
{
    if (!in)
        return;
    bool changed = false;
    if (in->crBack != m_crBack) {
        SetBkColor(in->crBack, 0);
        changed = true;
    }
    if (in->bPoints != m_bPoints) {
        SetPointMode(in->bPoints, 0);
        changed = true;
    }
    if (in->bGridX != m_bGridX || in->bGridY != m_bGridY) {
        SetGrid(in->bGridX, in->bGridY, 0);
        changed = true;
    }
    if (in->bShapes != m_bShapes) {
        SetShapes(in->bShapes, 0);
        changed = true;
    }
    if (changed)
        Invalidate();
}

void CGraphWnd::GetPictureSettings(void* out) const
{
    if (out)
        std::memcpy(out, m_Picture, sizeof(m_Picture));
}

void CGraphWnd::SetPictureSettings(const void* in)
{
    if (in)
        std::memcpy(m_Picture, in, sizeof(m_Picture));
}

void CGraphWnd::SetInfoText(const QString& text, int slot)
{
    if (slot >= 0 && slot < 4) {
        m_arrInfo[slot] = text;
        Invalidate();
    }
}

void CGraphWnd::SetUnitsPerPixel(double x, double y)
{
    CKernel* kernel = GetViewKernel();
    const double f = (kernel ? kernel->H_GetLineThickness() : 0) * 0.125 + 1;
    m_nUnitsPerPixelX = RoundToInt(x);
    m_nMarkX = RoundToInt(x * 2 * f);
    m_nMarkY = RoundToInt(y * 2 * f);
    m_nBigMarkX = 2 * m_nMarkX;
    m_nBigMarkY = 2 * m_nMarkY;
}

void CGraphWnd::ResetSelection()
{
    if (!m_bRegionFixed)
        m_nRegionPoints = 0;
}

void CGraphWnd::resizeEvent(QResizeEvent* event)
{
    CClientWnd::resizeEvent(event);
}

// ---- ranges and bars -------------------------------------------------------------------------------

void CGraphWnd::UpdateBarsShown()
{
    CKernel* kernel = GetViewKernel();
    m_Bars.SetShown([kernel](unsigned i) { return !kernel || kernel->H_IsShowedChannel(int(i)) != 0; });
}

double CGraphWnd::ThresholdDb(unsigned channel) const
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !kernel->m_pThresholdDb || channel >= kernel->H_GetMaxChannel())
        return 0.0;
    return kernel->m_pThresholdDb[channel];
}

double CGraphWnd::UnitLevelDb(unsigned channel) const
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !kernel->m_pUnitLevelDb || channel >= kernel->H_GetMaxChannel())
        return 0.0;
    return kernel->m_pUnitLevelDb[channel];
}

void CGraphWnd::AutoScale(int fitY, int fitX)
{
    if (!m_pView)
        return;
    const SDataRange cur = GetDataRange();
    const bool logY = m_pYScale && m_pYScale->m_State.bLog;
    auto fitYCall = [&] {
        m_pView->SetRanges(cur.nXFrom, m_nYMax, cur.nXTo, logY ? 1 : 0, 1);
        Invalidate();
    };
    const bool bars = m_nGraphType == 2 || m_nGraphType == 5;
    if (m_nGraphType == 8)
        return;
    if (fitY) {
        fitYCall();
        return;
    }
    if (fitX) {
        if (bars)
            m_pView->SetRanges(1, cur.nYTop, 1 + int(m_Bars.Count()), cur.nYBottom, 0);
        else if (m_bXAutoRange)
            m_pView->SetRanges(0, cur.nYTop, m_nXMax, cur.nYBottom, 0);
        Invalidate();
        return;
    }
    if (bars) {
        UpdateBarsShown();
        const int old = m_nYMax;
        m_nYMax = m_Bars.GetBarsYMax();
        m_Bars.m_nYMax = m_nYMax;
        if (m_nYMax == old || !m_bYAutoRange) {
            Invalidate();
            return;
        }
        fitYCall();
        return;
    }
    Invalidate();
}

int CGraphWnd::CreateBars(unsigned count, int firstSetup)
{
    if (count == 0)
        return 0;
    try {
        m_Bars.Create(count);
    } catch (const std::bad_alloc&) {
        m_Bars.Clear();
        if (CKernel* kernel = GetViewKernel())
            kernel->MemFailed(QStringLiteral("CGraphWnd::CreateBars"),
                              UINT(std::min<uint64_t>(count * 28ull, UINT32_MAX)));
        return 0;
    }
    m_nYMax = 10;
    if (firstSetup) {
        if (m_pXScale)
            m_pXScale->SetChannelLabels();
    } else {
        AutoScale(0, 0);
    }
    SDataRange r{1, 10, int(count) + 1, 0};
    if (m_pXScale && !m_pXScale->m_State.bAuto) {
        r.nXFrom = m_pXScale->m_State.nFrom;
        r.nXTo = m_pXScale->m_State.nTo;
    }
    if (m_pYScale && !m_pYScale->m_State.bAuto) {
        r.nYBottom = m_pYScale->m_State.nFrom;
        r.nYTop = m_pYScale->m_State.nTo;
    }
    if (m_pView)
        m_pView->SetRanges(r.nXFrom, r.nYTop, r.nXTo, r.nYBottom, 0);
    Invalidate();
    return 1;
}

void CGraphWnd::AddLineValues(unsigned perLine, const int* values)
{
    if (!values || (m_nGraphType != 2 && m_nGraphType != 5) || m_Bars.Count() == 0)
        return;
    const SDataRange cur = GetDataRange();
    m_Bars.m_nYMax = m_nYMax;
    const bool grew =
        m_Bars.AddValues(m_nGraphType, perLine, values, [this](unsigned i) { return ThresholdDb(i); });
    m_nYMax = m_Bars.m_nYMax;
    if (m_bYAutoRange && grew && m_pView) {
        const int yMin = m_nGraphType == 5 ? 0 : (m_pYScale && m_pYScale->m_State.bLog ? 1 : 0);
        m_pView->SetRanges(cur.nXFrom, m_nYMax, cur.nXTo, yMin, 0);
        return;
    }
    const QMdiSubWindow* frame = m_pView ? m_pView->Frame() : nullptr;
    if (!frame || !frame->isMinimized())
        Invalidate();
}

// ---- painting ----------------------------------------------------------------------------------------

double CGraphWnd::ValueToLogicalY(double value) const
{
    if (m_pYScale && m_pYScale->m_State.bLog) {
        if (value < 1)
            return m_Map.YToLogicalD(0);
        return m_Map.YToLogicalD(std::log10(value) * m_pYScale->m_dLogA + m_pYScale->m_dLogB);
    }
    return m_Map.YToLogicalD(value);
}

void CGraphWnd::DrawContent(QPainter& painter, int printing)
{
    DrawGraph(painter, printing);
}

void CGraphWnd::DrawGraph(QPainter& painter, int printing)
{
    painter.save();
    DrawGrid(painter);
    if (m_pXScale && m_pYScale && !m_pXScale->m_pTicks.empty() && !m_pYScale->m_pTicks.empty()) {
        if (m_bPolyClosed)
            FillPolygon(painter);
        if (m_nGraphType == 2 || m_nGraphType == 5)
            DrawBars(painter);
    }
    (void)printing;
    painter.restore();
}

void CGraphWnd::DrawGrid(QPainter& p)
{
    if (!m_pXScale || !m_pYScale || m_pXScale->m_pTicks.empty() || m_pYScale->m_pTicks.empty())
        return;
    const SDataRange& r = GetDataRange();
    const double x0 = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(std::min(r.nXFrom, r.nXTo)));
    const double x1 = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(std::max(r.nXFrom, r.nXTo)));
    const double y0 = m_Map.LogicalToDeviceY(m_Map.YToLogicalD(std::min(r.nYTop, r.nYBottom)));
    const double y1 = m_Map.LogicalToDeviceY(m_Map.YToLogicalD(std::max(r.nYTop, r.nYBottom)));
    p.setPen(QPen(ColorFromRef(m_crGrid), 0));
    if (m_bGridY)
        for (const TAGTick& t : m_pYScale->m_pTicks) {
            const double y = m_Map.LogicalToDeviceY(t.nPos);
            p.drawLine(QPointF(x0, y), QPointF(x1, y));
        }
    if (m_bGridX)
        for (const TAGTick& t : m_pXScale->m_pTicks) {
            const double x = m_Map.LogicalToDeviceX(t.nPos);
            p.drawLine(QPointF(x, y0), QPointF(x, y1));
        }
}

void CGraphWnd::DrawBars(QPainter& p)
{
    const unsigned n = m_Bars.Count();
    if (n == 0)
        return;
    const SDataRange& r = GetDataRange();
    const int xMin = std::min(r.nXFrom, r.nXTo), xMax = std::max(r.nXFrom, r.nXTo);
    const int yMin = std::min(r.nYTop, r.nYBottom), yMax = std::max(r.nYTop, r.nYBottom);
    const double narrow = 0.25 / double(7 / n + 1);
    const double wide = 0.5 / double(7 / n + 1);
    CViewFrame* frame = GetViewFrame();
    CGDIContainer* gdi = frame ? &frame->GDIContainer() : nullptr;
    auto barRect = [&](const TAGGraphBar& bar, double half, double bottom, double top) {
        const double left = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(bar.nFrom + 0.5 - half));
        const double right = m_Map.LogicalToDeviceX(m_Map.XToLogicalD(bar.nTo + 0.5 + half));
        const double b = m_Map.LogicalToDeviceY(ValueToLogicalY(bottom));
        const double t = m_Map.LogicalToDeviceY(ValueToLogicalY(top));
        return QRectF(QPointF(left, t), QPointF(right, b)).normalized();
    };
    p.setPen(Qt::NoPen);
    for (unsigned i = 0; i < n; ++i) {
        const TAGGraphBar& bar = m_Bars[i];
        if (bar.nTo < xMin || bar.nFrom > xMax || !bar.bShown || bar.nValue < yMin)
            continue;
        const QBrush brush = gdi ? gdi->GetChannelBrush(i) : QBrush(ColorFromRef(0xE1FFFF));
        if (m_nGraphType == 2) {
            if (bar.nValue == bar.nBase)
                continue;
            double top = std::min<double>(bar.nValue, yMax);
            // A tiny count stays visible: at least a two-hundredth of the range.
            if (yMin == 0 && bar.nValue != 0 && bar.nValue < yMax / 200)
                top = yMax / 200.0;
            p.fillRect(barRect(bar, narrow, yMin, top), brush);
            continue;
        }
        // Noise levels: the level of one ADC unit and the detection threshold behind the bar.
        auto capped = [yMax](double level) { return std::trunc(level) >= yMax ? double(yMax) : level; };
        p.fillRect(barRect(bar, wide, 0, capped(UnitLevelDb(i))), ColorFromRef(kNoiseBrush1));
        p.fillRect(barRect(bar, narrow, 0, capped(ThresholdDb(i))), ColorFromRef(kNoiseBrush2));
        p.fillRect(barRect(bar, narrow, yMin, std::min<double>(bar.nValue, yMax)), brush);
    }
}

void CGraphWnd::PrintGraph(QPainter* dc, const QRect& target, int)
{
    if (!dc || !ApplyPrintMapping(GetDataRange(), target, 1))
        return;
    DrawGraph(*dc, 1);
    ApplyMapping();
}
