// The surface of a 3-D plot with its mouse handling: a rubber band drawn with the left button
// zooms into the model, and a picked model point is dragged to turn it. What a pick, a drag and
// a zoom do belongs to the plot window.
//
// The plot draws with GL into a picture off the screen, in a context of its own on an off-screen
// surface, and paints that picture into this plain widget: a GL widget anywhere in the frame would
// make the toolkit compose every repaint of the frame's whole window through GL, so that each 2-D
// window's repaint paid for it (in the software rasteriser, several times the 2-D window's own
// cost), even with the 3-D window minimised.
#pragma once

#include <QCursor>
#include <QSurfaceFormat>
#include <QWidget>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;

class C3DClientWnd : public QWidget
{
    Q_OBJECT
public:
    explicit C3DClientWnd(QWidget* parent = nullptr);
    ~C3DClientWnd() override;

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

    // The format the context is made with (set before the window first paints).
    void setFormat(const QSurfaceFormat& format) { m_Format = format; }
    QSurfaceFormat format() const { return m_Format; }
    // The window's context once the window has made it (at its first paint), else null; it is not
    // valid when it could not be made.
    QOpenGLContext* context() const { return m_pContext.get(); }
    // Makes the window's context current on its off-screen surface: false without a valid context.
    bool makeCurrent();
    void doneCurrent();

protected:
    // Makes the off-screen surface and the context once; returns the context (null or not valid
    // when it could not be made).
    QOpenGLContext* CreateContext();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    int m_bRubberBand = 0;
    int m_rcBand[4] = {0, 0, 0, 0}; // start x, start y, end x, end y
    int m_bDragging = 0;
    bool m_bCursorPushed = false;
    // The left button went down over this window: a move with it held may draw a band only then.
    bool m_bLeftDown = false;

private:
    QSurfaceFormat m_Format;
    // The surface outlives the context made current on it.
    std::unique_ptr<QOffscreenSurface> m_pSurface;
    std::unique_ptr<QOpenGLContext> m_pContext;
    bool m_bContextTried = false;
};
