/*
 * Turns left-button input into either a drag of the model or a rubber band, and owns the
 * off-screen GL context the plot draws with. The press chooses through PickPoint, moves then feed
 * DragToPoint or stretch the band, and the release ends the drag or hands a large enough band to
 * UpdateZoom. makeCurrent succeeds only after CreateContext has made a valid context.
 */
#include "3DClientWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <algorithm>

int C3DClientWnd::s_bMouseTurn = 1;
int C3DClientWnd::s_bRectZoom = 1;

C3DClientWnd::C3DClientWnd(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // The plot paints its whole rectangle: no background is filled under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

C3DClientWnd::~C3DClientWnd()
{
    // The context is released from the thread before it and its surface are destroyed.
    if (m_pContext && QOpenGLContext::currentContext() == m_pContext.get())
        m_pContext->doneCurrent();
    m_pContext.reset();
    m_pSurface.reset();
}

QOpenGLContext* C3DClientWnd::CreateContext()
{
    // One attempt only: after a failure the same invalid context is returned, not made anew at
    // each call.
    if (m_bContextTried)
        return m_pContext.get();
    m_bContextTried = true;
    m_pSurface = std::make_unique<QOffscreenSurface>();
    m_pSurface->setFormat(m_Format);
    m_pSurface->create();
    m_pContext = std::make_unique<QOpenGLContext>();
    m_pContext->setFormat(m_Format);
    // A context that cannot be made stays, not valid, for the surface check to tell.
    if (m_pSurface->isValid())
        m_pContext->create();
    return m_pContext.get();
}

bool C3DClientWnd::makeCurrent()
{
    return m_pContext && m_pContext->isValid() && m_pSurface && m_pContext->makeCurrent(m_pSurface.get());
}

void C3DClientWnd::doneCurrent()
{
    if (m_pContext && QOpenGLContext::currentContext() == m_pContext.get())
        m_pContext->doneCurrent();
}

QRect C3DClientWnd::RubberBand() const
{
    // A band drawn up or to the left has its end before its start, so the corners are put in
    // order.
    return QRect(QPoint(m_rcBand[0], m_rcBand[1]), QPoint(m_rcBand[2], m_rcBand[3])).normalized();
}

void C3DClientWnd::ApplyRubberBand()
{
    if (!m_bRubberBand)
        return;
    // Only the flag is cleared: m_rcBand still holds the corners while UpdateZoom runs.
    m_bRubberBand = 0;
    UpdateZoom(false);
}

void C3DClientWnd::EraseRubberBand()
{
    if (m_bRubberBand)
        update();
}

void C3DClientWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bLeftDown = true;
    m_bRubberBand = 0;
    if (s_bMouseTurn && PickPoint(event->position().toPoint())) {
        m_bDragging = 1;
        QApplication::setOverrideCursor(Qt::SizeAllCursor);
        // Qt stacks override cursors, so the push is remembered for the release to undo it once.
        m_bCursorPushed = true;
    }
    update();
}

void C3DClientWnd::mouseMoveEvent(QMouseEvent* event)
{
    // A move with the button held whose press this window never received (it went to another
    // window, or was refused while the program waited) draws nothing.
    if (!(event->buttons() & Qt::LeftButton) || !m_bLeftDown)
        return;
    const QPoint p = event->position().toPoint();
    if (m_bDragging) {
        DragToPoint(p);
    } else if (!m_bRubberBand) {
        // The band is anchored at the first move after the press, not at the press itself.
        m_bRubberBand = 1;
        m_rcBand[0] = p.x();
        m_rcBand[1] = p.y();
        m_rcBand[2] = p.x() + 1;
        m_rcBand[3] = p.y() + 1;
    } else {
        m_rcBand[2] = p.x();
        m_rcBand[3] = p.y();
    }
    update();
}

void C3DClientWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bLeftDown = false;
    if (m_bDragging) {
        m_bDragging = 0;
        if (m_bCursorPushed) {
            QApplication::restoreOverrideCursor();
            m_bCursorPushed = false;
        }
        return;
    }
    if (!m_bRubberBand)
        return;
    // Normalised in place: the start the upper left corner, the end the lower right one.
    const int left = std::min(m_rcBand[0], m_rcBand[2]), right = std::max(m_rcBand[0], m_rcBand[2]);
    const int top = std::min(m_rcBand[1], m_rcBand[3]), bottom = std::max(m_rcBand[1], m_rcBand[3]);
    m_rcBand[0] = left;
    m_rcBand[1] = top;
    m_rcBand[2] = right;
    m_rcBand[3] = bottom;
    // These are coordinate differences; the QRect of RubberBand includes both corners and is one
    // pixel larger each way.
    const int w = right - left, h = bottom - top;
    // Both sides must reach 10 pixels, so a band of 40 by 9 is dropped. With s_bRectZoom off, a
    // large band stays active for ApplyRubberBand.
    if (w >= 10 && h >= 10) {
        if (s_bRectZoom) {
            m_bRubberBand = 0;
            UpdateZoom(false);
        }
    } else {
        m_bRubberBand = 0;
    }
    update();
}
