/*
 * Paints one colour cell beside each visible row of a tree list. The row colour and the optional
 * inset come from callbacks asked at paint time, so the strip stores no colours. Scrolling and
 * item changes in the list trigger the repaint.
 */
#include "ColorStrip.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>

namespace
{

QColor FromColorRef(uint32_t c)
{
    // The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

CColorStrip::CColorStrip(QTreeWidget* list, std::function<uint32_t(int)> colour, std::function<bool(int)> inset,
                         QWidget* parent)
    : QWidget(parent), m_pList(list), m_fnColour(std::move(colour)), m_fnInset(std::move(inset))
{
    setFixedWidth(14);
    // Repaint whenever the list scrolls or changes.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(list, &QTreeWidget::itemChanged, this, qOverload<>(&QWidget::update));
}

void CColorStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int headerH = m_pList->header()->isVisible() ? m_pList->header()->height() : 17;
    // The header cell at the top.
    p.fillRect(QRect(0, 0, width(), headerH), palette().button());
    p.setPen(palette().mid().color());
    p.drawRect(QRect(0, 0, width() - 1, headerH - 1));
    // Strip and viewport are different widgets, so the viewport's top is converted through global
    // coordinates to line the cells up.
    const int top = mapFromGlobal(m_pList->viewport()->mapToGlobal(QPoint(0, 0))).y();
    const int w = width() - 2;
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        const QRect r = m_pList->visualItemRect(m_pList->topLevelItem(row));
        if (!r.isValid() || r.bottom() < 0)
            continue;
        const int y0 = top + r.top() + 1;
        // Rows run downwards, so the first one below the strip ends the loop.
        if (y0 >= height())
            break;
        const int y1 = std::min(top + r.bottom(), height() - 1);
        QRect cell(1, y0, w, y1 - y0 + 1);
        if (m_fnInset && m_fnInset(row)) {
            p.fillRect(cell, QColor(192, 192, 192));
            cell.adjust(3, 3, -3, -3);
        }
        p.fillRect(cell, FromColorRef(m_fnColour(row)));
    }
}
