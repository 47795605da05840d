// Counting the pixels of a rendered picture that pass a colour test (the GL picture tests).
#pragma once

#include <QImage>

#include <functional>

inline int Count(const QImage& image, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y));
    return n;
}
