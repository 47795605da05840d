/*
 * Builds tool bar icons whose disabled image is a faded grey copy of the normal one.
 */
#include "ToolIcons.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>

QImage FadedToolImage(const QImage& image)
{
    // This format keeps colour and alpha apart, so each can be changed without rescaling the
    // other.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            // Grey, a third of its darkness left, at half its opacity.
            const int grey = 255 - (255 - qGray(c)) / 3;
            // Opaque black becomes grey 170 (255 - 255 / 3) at alpha 127; white stays 255.
            line[x] = qRgba(grey, grey, grey, qAlpha(c) / 2);
        }
    }
    return out;
}

QIcon ToolBarIcon(const QIcon& source)
{
    QIcon icon;
    for (const int side : {16, 32}) {
        const QPixmap normal = source.pixmap(QSize(side, side), 1.0, QIcon::Normal, QIcon::Off);
        // A size the source cannot supply is left out.
        if (normal.isNull())
            continue;
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(normal, QIcon::Active);
        icon.addPixmap(normal, QIcon::Selected);
        icon.addPixmap(QPixmap::fromImage(FadedToolImage(normal.toImage())), QIcon::Disabled);
    }
    return icon;
}
