#include "VelocityHistWnd.h"

#include <QPainter>

#include <algorithm>

bool CVelocityHistWnd::SetupHistogram(int32_t high, int32_t low, int32_t bins, bool attenuation)
{
    m_Refs.clear();
    const bool ok = m_Hist.Setup(high, low, bins, attenuation);
    update();
    return ok;
}

void CVelocityHistWnd::AddValue(int32_t value, const uint64_t* refs)
{
    m_Hist.Add(value);
    if (refs)
        m_Refs.insert(m_Refs.end(), refs, refs + 2);
}

void CVelocityHistWnd::MarkNewEvents()
{
    update();
}

int CVelocityHistWnd::PrintView(QPainter* dc, const QRect& rect, int)
{
    if (!dc || rect.isEmpty())
        return 0;
    Draw(*dc, rect);
    return 1;
}

void CVelocityHistWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    Draw(p, rect());
}

void CVelocityHistWnd::Draw(QPainter& p, const QRect& rc)
{
    const QFontMetrics fm(p.font());
    const int left = rc.left() + fm.horizontalAdvance(QStringLiteral("00000")) + 8;
    const int bottom = rc.bottom() - 2 * fm.height() - 4;
    const int top = rc.top() + fm.height() + 6;
    const int right = rc.right() - fm.horizontalAdvance(QStringLiteral("00000")) / 2 - 6;
    if (right <= left + 10 || bottom <= top + 10)
        return;
    const QRect plot(QPoint(left, top), QPoint(right, bottom));
    p.setPen(Qt::black);
    p.drawRect(plot);

    const int32_t bins = m_Hist.Bins();
    const bool atten = m_Hist.Attenuation();
    auto label = [atten](int32_t v) {
        return atten ? QString::number(v / 1000.0, 'f', 1) : QString::number(v);
    };
    if (bins > 0) {
        const uint32_t maxCount = std::max<uint32_t>(1, m_Hist.MaxCount());
        const double lo = m_Hist.BinLow(0);
        const double span = std::max(1.0, double(m_Hist.BinHigh(bins - 1)) - lo);
        const QColor bar(0x30, 0x60, 0xC0);
        for (int32_t k = 0; k < bins; ++k) {
            const uint32_t c = m_Hist.Count(k);
            if (!c)
                continue;
            const int x0 = left + int((m_Hist.BinLow(k) - lo) / span * plot.width());
            const int x1 = left + int((m_Hist.BinHigh(k) - lo) / span * plot.width());
            const int h = int(double(c) / maxCount * (plot.height() - 2));
            p.fillRect(QRect(QPoint(x0, bottom - h), QPoint(std::max(x0, x1 - 1), bottom - 1)), bar);
        }
        // Value axis: the ends and the middle.
        const int32_t mid = int32_t(lo + span / 2);
        p.drawText(QRect(left - 40, bottom + 2, 80, fm.height()), Qt::AlignHCenter, label(int32_t(lo)));
        p.drawText(QRect(left + plot.width() / 2 - 40, bottom + 2, 80, fm.height()), Qt::AlignHCenter,
                   label(mid));
        p.drawText(QRect(right - 40, bottom + 2, 80, fm.height()), Qt::AlignHCenter,
                   label(int32_t(lo + span)));
        p.drawText(QRect(rc.left(), top - fm.height() / 2, left - rc.left() - 4, fm.height()), Qt::AlignRight,
                   QString::number(maxCount));
        p.drawText(QRect(rc.left(), bottom - fm.height(), left - rc.left() - 4, fm.height()), Qt::AlignRight,
                   QStringLiteral("0"));
    }
    // The axis caption is the part of the title after the slash.
    const QString title = GetTitle();
    const int slash = title.indexOf(QLatin1Char('/'));
    const QString unit = slash >= 0 ? title.mid(slash + 1) : QString();
    p.drawText(QRect(left, bottom + fm.height() + 2, plot.width(), fm.height()), Qt::AlignHCenter, unit);
}
