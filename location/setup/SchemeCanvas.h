// The picture control of the scheme dialogs: shows the dialog's picture, which the dialog draws
// whole before each paint (m_fnDraw) or keeps in an off-screen image of its own (m_fnImage), and
// hands the left-button and mouse-move events (in picture coordinates) back to the dialog.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class CSchemeCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit CSchemeCanvas(QWidget* parent);

    // Draws the picture into an image of the canvas's size.
    std::function<void(QImage& image)> m_fnDraw;
    // Or: the dialog's own image, brought up to date; shown in place of the drawn one when set.
    std::function<const QImage&()> m_fnImage;
    std::function<void(QPoint)> m_fnPress, m_fnMove, m_fnRelease;

    // The picture as the dialog draws it now, at the canvas's size.
    QImage Render();

    // Serves a dialog with Redraw(), m_Bitmap, OnLButtonDown, OnLButtonUp and OnMouseMove.
    template <class Owner>
    void Follow(Owner& owner)
    {
        m_fnImage = [&owner]() -> const QImage& {
            owner.Redraw();
            return owner.m_Bitmap;
        };
        m_fnPress = [&owner](QPoint p) { owner.OnLButtonDown(p); };
        m_fnRelease = [&owner](QPoint p) { owner.OnLButtonUp(p); };
        m_fnMove = [&owner](QPoint p) { owner.OnMouseMove(p); };
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The room a dialog's layout gives its picture: the picture is a child of the room, outside the
// layout, and the dialog sizes it within the room whenever the room's size changes. A picture
// sized by hand inside the layout would set the dialog's least size from the dialog's own size,
// and the dialog would grow on every resize.
class CCanvasRoom : public QWidget
{
public:
    CCanvasRoom(QWidget* parent, std::function<void()> resized);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> m_fnResized;
};
