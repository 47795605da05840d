/*
 * Converts between data values, logical units and device pixels of a plot area. Apply derives the
 * scales, the origin and the signed pixel spans from a range and an area size, and the conversions
 * in both directions work from these, so it has to succeed first. The polygon, band size and equal
 * scale helpers use only their arguments.
 */
#include "ClientMapping.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// A linear axis value, or on a logarithmic axis the value whose position it is.
double AxisValue(double v, const SAxisRange* axis)
{
    // Inverts position = A * log10(value) + B: with A = 100 and B = 0, position 200 gives 100. A
    // zero A would divide by zero, so the value is then returned as it is.
    if (axis && axis->bLog && axis->dLogA != 0)
        return std::pow(10.0, (v - axis->dLogB) / axis->dLogA);
    return v;
}

} // namespace

// A zero span or an empty area is refused before anything is stored, so the previous mapping stays
// in force. The spans are taken in 64 bits because the difference of two int values can overflow
// 32.
bool CClientMapping::Apply(const SDataRange& range, int w, int h)
{
    const int64_t rw = std::llabs(int64_t(range.nXTo) - range.nXFrom);
    const int64_t rh = std::llabs(int64_t(range.nYBottom) - range.nYTop);
    if (rw == 0 || rh == 0 || w <= 0 || h <= 0)
        return false;
    m_Range = range;
    m_nWidth = w;
    m_nHeight = h;
    m_dScaleX = double(kExtent) / double(rw);
    m_dScaleY = double(kExtent) / double(rh);
    m_nOrgX = range.nXFrom;
    m_nOrgY = range.nYTop;
    // The range spans the pixels from the first to the last one of the area (w - 1 pixels wide),
    // so a value at either end of it lies on a pixel of the area, never one beyond it.
    const int spanX = std::max(w - 1, 1), spanY = std::max(h - 1, 1);
    // The scales are positive, so the direction of an axis lies in these signs. With top 200,
    // bottom -200 and 101 pixels, value -200 becomes logical -kExtent, and the span of -100 turns
    // that into pixel +100.
    m_nViewportX = range.nXTo < range.nXFrom ? -spanX : spanX;
    m_nViewportY = range.nYBottom < range.nYTop ? -spanY : spanY;
    return true;
}

int CClientMapping::XToLogical(int value, bool subtractOrigin, int role) const
{
    // Without the origin only the scale is applied, as a distance needs; role 1 skips the origin
    // whatever the flag says.
    const double v = subtractOrigin && role != 1 ? double(value) - m_nOrgX : double(value);
    return RoundToInt(v * m_dScaleX);
}

int CClientMapping::XToLogicalD(double value) const
{
    return RoundToInt((value - m_nOrgX) * m_dScaleX);
}

int CClientMapping::YToLogical(int value, bool subtractOrigin) const
{
    const double v = double(value) - (subtractOrigin ? double(m_nOrgY) : 0.0);
    return RoundToInt(v * m_dScaleY);
}

int CClientMapping::YToLogicalD(double value) const
{
    return RoundToInt((value - m_nOrgY) * m_dScaleY);
}

QPoint CClientMapping::LogicalToData(QPoint logical, const SAxisRange* logX, const SAxisRange* logY) const
{
    // Scale and origin are undone before the logarithm, because both apply to axis positions, not
    // to the values behind them.
    const double x = logical.x() / m_dScaleX + m_nOrgX;
    const double y = logical.y() / m_dScaleY + m_nOrgY;
    return QPoint(RoundToInt(AxisValue(x, logX)), RoundToInt(AxisValue(y, logY)));
}

QPointF CClientMapping::LogicalToDevice(QPointF logical) const
{
    return QPointF(LogicalToDeviceX(logical.x()), LogicalToDeviceY(logical.y()));
}

QPoint CClientMapping::DeviceToLogical(QPoint device) const
{
    return QPoint(RoundToInt((device.x() - m_ptOrigin.x()) * double(kExtent) / m_nViewportX),
                  RoundToInt((device.y() - m_ptOrigin.y()) * double(kExtent) / m_nViewportY));
}

SDataRange CClientMapping::BandToData(QPoint a, QPoint b, const SAxisRange& x, const SAxisRange& y) const
{
    const QPointF da = LogicalToDevice(a) - m_ptOrigin, db = LogicalToDevice(b) - m_ptOrigin;
    const double w = std::abs(m_nViewportX), h = std::abs(m_nViewportY);
    const double xSpan = double(x.nTo) - x.nFrom, ySpan = double(y.nTo) - y.nFrom;
    // Offsets count from the plot's origin. On an axis from 0 to 1000 over 200 pixels, offsets 50
    // and 100 give 250 and 500, whichever corner was set first.
    auto xAt = [&](double dev) { return RoundToInt(AxisValue(dev * xSpan / w + x.nFrom, &x)); };
    auto yAt = [&](double dev) { return RoundToInt(AxisValue(y.nTo - dev * ySpan / h, &y)); };
    SDataRange r;
    r.nXFrom = std::max(xAt(std::min(da.x(), db.x())), x.nFrom);
    r.nXTo = std::min(xAt(std::max(da.x(), db.x())), x.nTo);
    // Device y grows downwards, so the larger offset yields the lower value.
    r.nYBottom = std::max(yAt(std::max(da.y(), db.y())), y.nFrom);
    r.nYTop = std::min(yAt(std::min(da.y(), db.y())), y.nTo);
    // A band that rounds to a single value is widened by one unit, since Apply refuses a zero
    // span.
    if (r.nXTo == r.nXFrom)
        ++r.nXTo;
    if (r.nYTop == r.nYBottom)
        ++r.nYTop;
    return r;
}

bool CClientMapping::ClosesPolygon(QPoint first, QPoint point, int pointCount)
{
    // The distance is tested per axis, so the closing area is a square around the first point.
    return pointCount > 2 && std::abs(point.x() - first.x()) <= kCloseDistance &&
           std::abs(point.y() - first.y()) <= kCloseDistance;
}

bool CClientMapping::IsBandLarge(QPoint a, QPoint b)
{
    return std::abs(b.x() - a.x()) >= kMinBand && std::abs(b.y() - a.y()) >= kMinBand;
}

SDataRange CClientMapping::EqualScales(int xMin, int xMax, int yMin, int yMax, int w, int h)
{
    SDataRange r{xMin, yMax, xMax, yMin};
    // The products in 64 bits: a wide layout on a large client area overflows 32.
    const int64_t num = (int64_t(yMax) - yMin) * w;
    const int64_t den = (int64_t(xMax) - xMin) * h;
    if (num == 0 || den == 0)
        return r;
    // Compares the data units per pixel of Y with those of X and enlarges the finer axis. With
    // both axes 0 to 100 on 200 by 100 pixels the ratio is 2, and X becomes 0 to 200, one unit per
    // pixel like Y.
    const double ratio = double(num) / double(den);
    if (ratio > 1) {
        r.nXFrom = RoundToInt(xMin * ratio);
        r.nXTo = RoundToInt(xMax * ratio);
    } else if (ratio < 1) {
        r.nYBottom = RoundToInt(yMin / ratio);
        r.nYTop = RoundToInt(yMax / ratio);
    }
    return r;
}
