/*
 * Draws a CVelocityHist as bars and lets the user zoom along the value axis, with a separate range
 * for each page. SetupHistogram starts a new histogram at full range; AddValue counts without
 * repainting, and MarkNewEvents repaints. Dragging with the left button marks a band, and
 * releasing it hands the band to ZoomIn, which changes m_Zoom, the range that Draw shows.
 * m_PageRanges runs parallel to the placements of the base class, so EnsureRanges is called after
 * each base call that may change their number.
 */
#include "VelocityHistWnd.h"

#include "views/ColorRef.h"
#include "views/KernelViewWords.h"
#include "views/ViewFrame.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// A band narrower than this (pixels) is a click, not a zoom.
constexpr int kMinBandPixels = 4;

} // namespace

int CVelocityHistWnd::OnCreate()
{
    if (CPlacedPagesWnd::OnCreate() < 0 || !AllocPages())
        return -1;
    EnsureRanges();
    // The colours of the other location windows.
    ViewCommand(1);
    ViewCommand(2);
    return 0;
}

// Command 1 takes the plot colour from the kernel, 2 the background and scale colours, 4 hides the
// counts so far and 5 shows them again. Without a kernel the colours stay as they are. Other
// commands return without a repaint.
void CVelocityHistWnd::ViewCommand(int command)
{
    CKernel* kernel = GetViewKernel();
    switch (command) {
    case 1:
        if (kernel)
            m_crPlot = kwords::ClrGraph(*kernel);
        break;
    case 2:
        if (kernel) {
            m_crBack = kwords::ClrBack(*kernel);
            m_crScale = kwords::ClrScale(*kernel);
        }
        break;
    case 4:
        m_Hist.ClearShown();
        break;
    case 5:
        m_Hist.RestoreShown();
        break;
    default:
        return;
    }
    update();
}

bool CVelocityHistWnd::SetupHistogram(int32_t high, int32_t low, int32_t bins, bool attenuation)
{
    m_Refs.clear();
    const bool ok = m_Hist.Setup(high, low, bins, attenuation);
    // After a failed Setup there are no edges to read, so the zoom gets the placeholder range 0 to
    // 1.
    if (ok)
        m_Zoom.SetFull(m_Hist.BinLow(0), m_Hist.BinHigh(bins - 1));
    else
        m_Zoom.SetFull(0, 1);
    m_bBand = false;
    update();
    return ok;
}

void CVelocityHistWnd::AddValue(int32_t value, const uint64_t* refs)
{
    m_Hist.Add(value);
    // Two references are stored for a value, also when it lies outside every bin and was not
    // counted, so m_Refs does not line up with the total.
    if (refs)
        m_Refs.insert(m_Refs.end(), refs, refs + 2);
}

void CVelocityHistWnd::MarkNewEvents()
{
    update();
}

// ---- zoom -------------------------------------------------------------------------------------

void CVelocityHistWnd::ZoomIn(int applyX, int)
{
    if (!m_bBand)
        return;
    m_bBand = false;
    const QRect plot = PlotRect(rect());
    // The ends are pixels and are converted with the present plot rectangle and range, so this
    // must happen before the zoom changes. A band of 3 pixels is just dropped, one of 4 zooms.
    if (applyX && std::abs(m_nBandEnd - m_nBandStart) >= kMinBandPixels)
        m_Zoom.ZoomIn(m_Zoom.ToValue(m_nBandStart, plot.left(), plot.width()),
                      m_Zoom.ToValue(m_nBandEnd, plot.left(), plot.width()));
    update();
}

void CVelocityHistWnd::ZoomBack()
{
    m_bBand = false;
    m_Zoom.Back();
    update();
}

void CVelocityHistWnd::ResetScales()
{
    m_bBand = false;
    m_Zoom.Reset();
    update();
}

void CVelocityHistWnd::SetRanges(int xFrom, int, int xTo, int, int)
{
    m_Zoom.Show(xFrom, xTo);
    update();
}

void CVelocityHistWnd::mousePressEvent(QMouseEvent* event)
{
    const QRect plot = PlotRect(rect());
    // Without bins there is nothing to zoom, so such a press goes to the base class like one
    // outside the plot.
    if (event->button() != Qt::LeftButton || !plot.contains(event->position().toPoint()) ||
        m_Hist.Bins() == 0) {
        CPlacedPagesWnd::mousePressEvent(event);
        return;
    }
    m_bBand = true;
    m_nBandStart = m_nBandEnd = event->position().toPoint().x();
    update();
}

void CVelocityHistWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bBand || !(event->buttons() & Qt::LeftButton)) {
        CPlacedPagesWnd::mouseMoveEvent(event);
        return;
    }
    const QRect plot = PlotRect(rect());
    // During a drag the pointer may leave the plot; the band then stops at its edge, so it can be
    // pulled right up to either end.
    m_nBandEnd = std::clamp(event->position().toPoint().x(), plot.left(), plot.right());
    update();
}

void CVelocityHistWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bBand || event->button() != Qt::LeftButton) {
        CPlacedPagesWnd::mouseReleaseEvent(event);
        return;
    }
    ZoomIn(1, 0);
}

// ---- pages ------------------------------------------------------------------------------------

void CVelocityHistWnd::EnsureRanges()
{
    // Added pages get a default SRange, which ShowPage takes as no stored range.
    if (m_PageRanges.size() != m_pPlacements.size())
        m_PageRanges.resize(m_pPlacements.size());
}

int CVelocityHistWnd::SetPageState(const void* record, int size, int page, int keepMinimised)
{
    // The size is tested first, so a record too short for the range is refused before the base
    // class takes anything from it.
    if (size < HIST_STATE_SIZE || !CPlacedPagesWnd::SetPageState(record, size, page, keepMinimised))
        return FALSE;
    EnsureRanges();
    int32_t r[2];
    // The range follows the STATE_SIZE bytes of the base class as two 32-bit integers, from and
    // to; GetPageState writes the same layout. memcpy is used because the record need not be
    // aligned for them.
    std::memcpy(r, static_cast<const uint8_t*>(record) + STATE_SIZE, sizeof r);
    m_PageRanges[size_t(page)] = {r[0], r[1]};
    return TRUE;
}

int CVelocityHistWnd::GetPageState(void* record, int size, int page)
{
    if (size < HIST_STATE_SIZE || !CPlacedPagesWnd::GetPageState(record, size, page))
        return FALSE;
    EnsureRanges();
    // Writes the range last stored for the page, not the one in m_Zoom.
    const SRange& s = m_PageRanges[size_t(page)];
    const int32_t r[2] = {s.from, s.to};
    std::memcpy(static_cast<uint8_t*>(record) + STATE_SIZE, r, sizeof r);
    return TRUE;
}

void CVelocityHistWnd::ShowPage(int page)
{
    CPlacedPagesWnd::ShowPage(page);
    EnsureRanges();
    if (page < 0 || size_t(page) >= m_PageRanges.size())
        return;
    const SRange& s = m_PageRanges[size_t(page)];
    // An empty stored range, or one that m_Zoom does not accept, shows the whole histogram.
    if (s.to <= s.from || !m_Zoom.Show(s.from, s.to))
        m_Zoom.Reset();
    update();
}

void CVelocityHistWnd::StorePage(int page)
{
    CPlacedPagesWnd::StorePage(page);
    EnsureRanges();
    if (page < 0 || size_t(page) >= m_PageRanges.size())
        return;
    // The whole range is stored as none, so a later histogram with other limits shows all of it.
    m_PageRanges[size_t(page)] = m_Zoom.Zoomed() ? SRange{m_Zoom.From(), m_Zoom.To()} : SRange{};
}

void CVelocityHistWnd::SetPageCount(unsigned count)
{
    // A different number of pages drops all stored ranges, while the same number keeps them. The
    // comparison has to come before the base call, after which the old count can no longer be
    // relied on.
    if (count != m_nPageCount)
        m_PageRanges.clear();
    CPlacedPagesWnd::SetPageCount(count);
    EnsureRanges();
}

int CVelocityHistWnd::RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs)
{
    // The copy lets pages trade places: with the pairs 0 to 1 and 1 to 0, moving ranges within one
    // list would overwrite the second before it was read.
    const std::vector<SRange> old = m_PageRanges;
    if (!CPlacedPagesWnd::RemapPages(newCount, pairCount, pairs))
        return FALSE;
    EnsureRanges();
    std::fill(m_PageRanges.begin(), m_PageRanges.end(), SRange{});
    // The pairs are a flat list of old page, new page. Pairs with a page out of range are skipped,
    // the last one wins when two name the same new page, and pages that no pair names keep an
    // empty range.
    for (unsigned i = 0; pairs && i < pairCount; ++i) {
        const int32_t from = pairs[2 * i], to = pairs[2 * i + 1];
        if (from >= 0 && size_t(from) < old.size() && to >= 0 && size_t(to) < m_PageRanges.size())
            m_PageRanges[size_t(to)] = old[size_t(from)];
    }
    return TRUE;
}

// ---- drawing ----------------------------------------------------------------------------------

int CVelocityHistWnd::PrintView(QPainter* dc, const QRect& rect, int)
{
    if (!dc || rect.isEmpty())
        return 0;
    // Only the frame, bars and texts are printed, in black apart from the bars; the background
    // colours belong to paintEvent.
    Draw(*dc, rect, Qt::black);
    return 1;
}

void CVelocityHistWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ColorFromRef(m_crBack));
    p.fillRect(PlotRect(rect()), ColorFromRef(m_crPlot));
    Draw(p, rect(), ColorFromRef(m_crScale));
    // A band without width, as after a plain press, is not drawn. The ends are sorted because a
    // drag may go to the left.
    if (m_bBand && m_nBandEnd != m_nBandStart) {
        const QRect plot = PlotRect(rect());
        const int a = std::min(m_nBandStart, m_nBandEnd), b = std::max(m_nBandStart, m_nBandEnd);
        p.fillRect(QRect(QPoint(a, plot.top() + 1), QPoint(b, plot.bottom() - 1)), QColor(0, 0, 0, 40));
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(QRect(QPoint(a, plot.top() + 1), QPoint(b, plot.bottom() - 1)));
    }
}

QRect CVelocityHistWnd::PlotRect(const QRect& rc) const
{
    // Leaves room on the left for the count labels, below for two lines of text, the values and
    // the caption, and on the right for the half of the last label that passes the plot's edge.
    // The mouse code uses this rectangle too, so a pixel means the same value there as in the
    // drawing.
    const QFontMetrics fm(font());
    const int left = rc.left() + fm.horizontalAdvance(QStringLiteral("00000")) + 8;
    const int bottom = rc.bottom() - 2 * fm.height() - 4;
    const int top = rc.top() + fm.height() + 6;
    const int right = rc.right() - fm.horizontalAdvance(QStringLiteral("00000")) / 2 - 6;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void CVelocityHistWnd::Draw(QPainter& p, const QRect& rc, const QColor& scale)
{
    p.setFont(font());
    const QFontMetrics fm(p.font());
    const QRect plot = PlotRect(rc);
    const int left = plot.left(), right = plot.right(), top = plot.top(), bottom = plot.bottom();
    if (right <= left + 10 || bottom <= top + 10)
        return;
    p.setPen(scale);
    p.drawRect(plot);

    const int32_t bins = m_Hist.Bins();
    const bool atten = m_Hist.Attenuation();
    // Attenuation values are held in thousandths, so 12500 reads 12.5. Others are rounded to whole
    // numbers, so a middle of 2.5 reads 3.
    auto label = [atten](double v) {
        return atten ? QString::number(v / 1000.0, 'f', 1) : QString::number(std::lround(v));
    };
    if (bins > 0) {
        // The count scale reaches the highest bin shown.
        uint32_t maxCount = 1;
        // A bin that only touches the range is left out: for 10 to 20, the bin 0 to 10 does not
        // count. Starting from 1 keeps the division below from being by zero.
        for (int32_t k = 0; k < bins; ++k)
            if (m_Hist.BinHigh(k) > m_Zoom.From() && m_Hist.BinLow(k) < m_Zoom.To())
                maxCount = std::max(maxCount, m_Hist.Shown(k));
        const QColor bar(0x30, 0x60, 0xC0);
        p.save();
        // Bars of bins that are partly in range reach past the plot, so they are clipped inside
        // the frame. The clip is lifted again before the labels, which lie outside it.
        p.setClipRect(plot.adjusted(1, 1, -1, -1));
        for (int32_t k = 0; k < bins; ++k) {
            const uint32_t c = m_Hist.Shown(k);
            if (!c || m_Hist.BinHigh(k) <= m_Zoom.From() || m_Hist.BinLow(k) >= m_Zoom.To())
                continue;
            const int x0 = int(std::floor(m_Zoom.ToPixel(m_Hist.BinLow(k), left, plot.width())));
            const int x1 = int(std::floor(m_Zoom.ToPixel(m_Hist.BinHigh(k), left, plot.width())));
            // With a highest count of 8 and a plot 202 pixels high, a count of 2 gives 2 / 8 * 200
            // = 50 pixels.
            const int h = int(double(std::min(c, maxCount)) / maxCount * (plot.height() - 2));
            // A bar ends one pixel before the next begins: 40 to 45 fills columns 40 to 44. A bin
            // narrower than a pixel still gets one column.
            p.fillRect(QRect(QPoint(x0, bottom - h), QPoint(std::max(x0, x1 - 1), bottom - 1)), bar);
        }
        p.restore();
        // Value axis: the ends and the middle of the range shown.
        const double lo = m_Zoom.From(), hi = m_Zoom.To();
        const int w = fm.horizontalAdvance(QStringLiteral("0000000")) + 8;
        p.drawText(QRect(left - w / 2, bottom + 2, w, fm.height()), Qt::AlignHCenter, label(lo));
        p.drawText(QRect(left + plot.width() / 2 - w / 2, bottom + 2, w, fm.height()), Qt::AlignHCenter,
                   label((lo + hi) / 2));
        p.drawText(QRect(right - w / 2, bottom + 2, w, fm.height()), Qt::AlignHCenter, label(hi));
        p.drawText(QRect(rc.left(), top - fm.height() / 2, left - rc.left() - 4, fm.height()), Qt::AlignRight,
                   QString::number(maxCount));
        p.drawText(QRect(rc.left(), bottom - fm.height(), left - rc.left() - 4, fm.height()), Qt::AlignRight,
                   QStringLiteral("0"));
    }
    // The axis caption is the part of the title after the slash.
    const QString title = GetTitle();
    // The first slash counts: a title "a/b/c" gives the caption "b/c", and one without a slash
    // gives none.
    const int slash = title.indexOf(QLatin1Char('/'));
    const QString unit = slash >= 0 ? title.mid(slash + 1) : QString();
    p.drawText(QRect(left, bottom + fm.height() + 2, plot.width(), fm.height()), Qt::AlignHCenter, unit);
}
