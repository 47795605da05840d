// The picture control of the head and sphere scheme dialogs: shows the dialog's off-screen image,
// which the dialog draws whole before each paint, and hands the left-button mouse events (in
// picture coordinates) back to the dialog.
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
    std::function<void(QPoint)> m_fnPress, m_fnMove, m_fnRelease;

    // The picture as the dialog draws it now, at the canvas's size.
    QImage Render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
