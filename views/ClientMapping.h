// The mapping of a client window (plot area or axis strip) from data values to a logical square of
// 2047 x 2047 units and on to the client area, and the pure arithmetic of the mouse work on it:
// the rubber band in data units, the closing of a drawn polygon and equal scales.
//
// A range is given as (x from, y top, x to, y bottom); y top is normally the larger value, so that
// it lies at the top edge. Logical x = (x - x from) * 2047 / width, logical y = (y - y top) *
// 2047 / height; the device position is logical * (client size - 1) / 2047 with the sign of the
// range's direction (the ends of the range on the first and the last pixel), so a range with
// x to < x from is drawn mirrored.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <cstdlib>

// A data range or rectangle in the order the windows pass it.
struct SDataRange {
    int32_t nXFrom = 0;
    int32_t nYTop = 0;
    int32_t nXTo = 0;
    int32_t nYBottom = 0;
    bool operator==(const SDataRange&) const = default;
};

// What the band conversion needs of one axis: its range and logarithmic mapping.
struct SAxisRange {
    int32_t nFrom = 0;
    int32_t nTo = 0;
    bool bLog = false;
    double dLogA = 0; // position = A * log10(v) + B
    double dLogB = 0;
};

class CClientMapping
{
public:
    static constexpr int kExtent = 2047;
    // A drawn polygon closes when released this close (logical units, both directions) to its
    // first point.
    static constexpr int kCloseDistance = 20;
    // A rubber band smaller than this (logical units) in either direction is discarded.
    static constexpr int kMinBand = 10;

    // Applies the range to a client area of w x h pixels; false (nothing changed) when the range
    // or the area is empty in either direction.
    bool Apply(const SDataRange& range, int w, int h);

    // Data to logical. The integer forms subtract the origin only when asked to; the X form never
    // does on an axis strip of role 1 (a Y strip).
    int XToLogical(int value, bool subtractOrigin, int role = 2) const;
    int XToLogicalD(double value) const;
    int YToLogical(int value, bool subtractOrigin) const;
    int YToLogicalD(double value) const;
    // Logical to data, rounded; a logarithmic axis maps the value through 10^((v - B) / A).
    QPoint LogicalToData(QPoint logical, const SAxisRange* logX = nullptr,
                         const SAxisRange* logY = nullptr) const;

    // Logical to device (pixels of the client area) and back.
    QPointF LogicalToDevice(QPointF logical) const;
    double LogicalToDeviceX(double x) const { return m_ptOrigin.x() + x * m_nViewportX / double(kExtent); }
    double LogicalToDeviceY(double y) const { return m_ptOrigin.y() + y * m_nViewportY / double(kExtent); }
    QPoint DeviceToLogical(QPoint device) const;
    // Where logical 0, 0 lies on the device (the client area's corner on screen; the target
    // rectangle's corner when printing).
    void SetDeviceOrigin(QPointF origin) { m_ptOrigin = origin; }

    // The rubber band (logical corners) as a data rectangle (x from, y top, x to, y bottom) of the
    // given axes on a client area of w x h pixels, clipped to the axes' ranges; an empty width or
    // height is widened by 1.
    SDataRange BandToData(QPoint logicalA, QPoint logicalB, const SAxisRange& x, const SAxisRange& y) const;

    // True when a polygon whose first point is first and that is released at point closes.
    static bool ClosesPolygon(QPoint first, QPoint point, int pointCount);
    // True when a band with these logical corners is large enough to zoom.
    static bool IsBandLarge(QPoint a, QPoint b);

    // Equal scales of a location layout on a w x h client area: the tighter axis is widened so
    // that one unit has the same length in both directions. In: the X and Y ends; out: the new
    // range (x from, y top, x to, y bottom).
    static SDataRange EqualScales(int xMin, int xMax, int yMin, int yMax, int w, int h);

    const SDataRange& Range() const { return m_Range; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    double ScaleX() const { return m_dScaleX; }
    double ScaleY() const { return m_dScaleY; }
    int OrgX() const { return m_nOrgX; }
    int OrgY() const { return m_nOrgY; }
    // Logical units per device pixel in x and y.
    double UnitsPerPixelX() const { return m_nWidth ? double(kExtent) / std::abs(m_nViewportX) : 0; }
    double UnitsPerPixelY() const { return m_nHeight ? double(kExtent) / std::abs(m_nViewportY) : 0; }

private:
    SDataRange m_Range;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nViewportX = kExtent, m_nViewportY = kExtent; // signed client size
    double m_dScaleX = 1.0, m_dScaleY = 1.0;
    int m_nOrgX = 0, m_nOrgY = 0;
    QPointF m_ptOrigin;
};
