/*
 * Paints the dialog's picture and passes mouse events on through callbacks, each of which may be
 * left unset. A companion widget tells the dialog when the room for the picture changes size.
 */
#include "SchemeCanvas.h"

#include <QMouseEvent>
#include <QPainter>

CSchemeCanvas::CSchemeCanvas(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held, and m_fnMove would miss
    // plain hovering.
    setMouseTracking(true);
    setMinimumSize(200, 120);
}

QImage CSchemeCanvas::Render()
{
    // An image of zero width or height is null and cannot be painted on, hence at least 1 by 1.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(QColor(190, 190, 190));
    if (m_fnDraw)
        m_fnDraw(image);
    return image;
}

void CSchemeCanvas::paintEvent(QPaintEvent*)
{
    if (m_fnImage) {
        const QImage& image = m_fnImage();
        QPainter p(this);
        p.drawImage(0, 0, image);
        return;
    }
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

void CSchemeCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_fnPress)
        m_fnPress(event->position().toPoint());
}

void CSchemeCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_fnRelease)
        m_fnRelease(event->position().toPoint());
}

void CSchemeCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_fnMove)
        m_fnMove(event->position().toPoint());
}

CCanvasRoom::CCanvasRoom(QWidget* parent, std::function<void()> resized)
    : QWidget(parent), m_fnResized(std::move(resized))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CCanvasRoom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fnResized)
        m_fnResized();
}
