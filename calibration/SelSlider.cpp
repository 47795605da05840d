/*
 * Paints a translucent highlight band along the groove after the normal slider has been drawn,
 * then draws the thumb again over it. The band is held as two slider values and does not limit the
 * slider itself. A last value below the first means no band, which is also the initial state.
 */
#include "SelSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

CSelSlider::CSelSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksBelow);
}

void CSelSlider::SetSelection(int first, int last)
{
    m_nSelFirst = first;
    m_nSelLast = last;
    update();
}

void CSelSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    if (m_nSelLast < m_nSelFirst || maximum() <= minimum())
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The thumb's centre travels the groove width less one thumb width, starting half a thumb in.
    // Mapping the band the same way puts its ends where the thumb's centre stands at those values.
    const int span = groove.width() - handle.width();
    auto x = [&](int v) {
        return groove.left() + handle.width() / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), v, span, opt.upsideDown);
    };
    // In a range of 0 to 100 a selection of 80 to 150 is drawn as 80 to 100, and one of 120 to 150
    // not at all.
    const int first = std::max(m_nSelFirst, minimum());
    const int last = std::min(m_nSelLast, maximum());
    if (last < first)
        return;
    QPainter p(this);
    QColor band = palette().color(QPalette::Highlight);
    band.setAlpha(110);
    const int y = groove.center().y();
    p.fillRect(QRect(QPoint(x(first), y - 3), QPoint(x(last), y + 3)), band);
    // The handle stays on top of the band.
    opt.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}
