// The GL surface of a 3-D plot with its mouse handling: a rubber band drawn with the left button
// zooms into the model, and a picked model point is dragged to turn it. What a pick, a drag and
// a zoom do belongs to the plot window.
#pragma once

#include <QCursor>
#include <QOpenGLWidget>

class C3DClientWnd : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit C3DClientWnd(QWidget* parent = nullptr);

    // The main frame's options: turn 3-D models with the mouse, zoom them with a rectangle.
    static int s_bMouseTurn;
    static int s_bRectZoom;

    // Applies an active rubber band (the view's zoom-in command).
    void ApplyRubberBand();
    // Takes an active rubber band off the screen.
    void EraseRubberBand();
    // Drops an active rubber band without zooming.
    void ClearRubberBand()
    {
        m_bRubberBand = 0;
        update();
    }
    bool HasRubberBand() const { return m_bRubberBand != 0; }
    QRect RubberBand() const;

    virtual void UpdateZoom(bool reset) = 0;
    virtual void DragToPoint(QPoint point) = 0;
    virtual bool PickPoint(QPoint point) = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    int m_bRubberBand = 0;
    int m_rcBand[4] = {0, 0, 0, 0}; // start x, start y, end x, end y
    int m_bDragging = 0;
    bool m_bCursorPushed = false;
};
