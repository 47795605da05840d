/*
 * Measures a print device once, as a pixel size and a pixels-per-millimetre scale for each axis,
 * and derives every margin from these. An area from WindowsArea can go through Framed and then
 * Cells to give the window rectangles. The functions that take a windows-per-sheet number pass it
 * through PerSheet first, so margins, cells, orientation and sheet count agree even for an
 * unsupported number.
 */
#include "PrintSheet.h"

#include "common/TextField.h"

#include <QPagedPaintDevice>
#include <QPaintDevice>

CPrintSheet::CPrintSheet(const QSizeF& sizePx, const QSizeF& sizeMm)
    : m_Size(RoundToInt(sizePx.width()), RoundToInt(sizePx.height()))
{
    // A device that reports no size in millimetres counts one pixel a millimetre rather than
    // dividing by zero.
    if (sizeMm.width() > 0 && sizePx.width() > 0)
        m_dPxPerMmX = sizePx.width() / sizeMm.width();
    if (sizeMm.height() > 0 && sizePx.height() > 0)
        m_dPxPerMmY = sizePx.height() / sizeMm.height();
}

CPrintSheet CPrintSheet::OfDevice(const QPaintDevice* device)
{
    // A null device also fails this cast and reaches the check below, which yields an empty sheet
    // at one pixel a millimetre.
    if (const auto* paged = dynamic_cast<const QPagedPaintDevice*>(device)) {
        const QPageLayout layout = paged->pageLayout();
        // Pixels and millimetres come from the same layout rectangle, so their ratio is the true
        // scale without the page margins.
        const QRect px = layout.paintRectPixels(paged->logicalDpiX());
        const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
        return CPrintSheet(QSizeF(px.size()), mm.size());
    }
    if (!device)
        return CPrintSheet(QSizeF(), QSizeF());
    return CPrintSheet(QSizeF(device->width(), device->height()),
                       QSizeF(device->widthMM(), device->heightMM()));
}

int CPrintSheet::MmX(double mm) const
{
    return RoundToInt(mm * m_dPxPerMmX);
}

int CPrintSheet::MmY(double mm) const
{
    return RoundToInt(mm * m_dPxPerMmY);
}

QRect CPrintSheet::WindowsArea(int perSheet) const
{
    const bool two = PerSheet(perSheet) == 2;
    const int left = MmX(two ? 15 : 5);
    const int top = MmY(two ? 5 : 15);
    // A QRect built from two points includes both corners, hence the -1: at 10 pixels a millimetre
    // and 2100 pixels wide, the right edge is 2100 - 50 - 1 = 2049.
    return QRect(QPoint(left, top), QPoint(m_Size.width() - MmX(5) - 1, m_Size.height() - MmY(5) - 1));
}

QRect CPrintSheet::ProtocolArea() const
{
    return QRect(QPoint(MmX(15), MmY(5)), QPoint(m_Size.width() - MmX(5) - 1, m_Size.height() - MmY(5) - 1));
}

QRect CPrintSheet::Framed(const QRect& area, int textHeight, int charWidth)
{
    return area.adjusted(charWidth, textHeight, -charWidth, -textHeight);
}

std::array<QRect, 4> CPrintSheet::Cells(const QRect& frame, int perSheet)
{
    std::array<QRect, 4> cells{};
    const int n = PerSheet(perSheet);
    if (n == 1) {
        cells[0] = frame;
        return cells;
    }
    // The halving lines belong to both sides, as the drawn lines do.
    const int midY = frame.top() + frame.height() / 2;
    // For a frame from 0 to 99 the middle is 50, giving halves 0-50 and 50-99.
    const int midX = frame.left() + frame.width() / 2;
    if (n == 2) {
        cells[0] = QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), midY));
        cells[1] = QRect(QPoint(frame.left(), midY), frame.bottomRight());
        return cells;
    }
    cells[0] = QRect(frame.topLeft(), QPoint(midX, midY));
    cells[1] = QRect(QPoint(midX, frame.top()), QPoint(frame.right(), midY));
    cells[2] = QRect(QPoint(frame.left(), midY), QPoint(midX, frame.bottom()));
    cells[3] = QRect(QPoint(midX, midY), frame.bottomRight());
    return cells;
}

int CPrintSheet::PerSheet(int perSheet)
{
    return perSheet == 2 || perSheet == 4 ? perSheet : 1;
}

QPageLayout::Orientation CPrintSheet::Orientation(int perSheet)
{
    return PerSheet(perSheet) == 2 ? QPageLayout::Portrait : QPageLayout::Landscape;
}

int CPrintSheet::LegendStep(int textHeight)
{
    return RoundToInt(textHeight * 1.3);
}

int CPrintSheet::SheetCount(int windows, int perSheet)
{
    const int n = PerSheet(perSheet);
    // Rounds up: 5 windows at 4 a sheet give (5 + 3) / 4 = 2 sheets.
    return windows <= 0 ? 0 : (windows + n - 1) / n;
}
