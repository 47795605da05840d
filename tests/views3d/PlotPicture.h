// The picture a 3-D plot window shows, painted as the window paints it (the GL picture with its
// texts and rubber band over it), without the scroll bars and the button over its edges, in device
// pixels.
#pragma once

#include <QImage>
#include <QWidget>

inline QImage PlotPicture(QWidget* plot)
{
    const double dpr = plot->devicePixelRatioF();
    QImage image(plot->size() * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    plot->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}
