// The geometry of a printed sheet: millimetres in device pixels, the margins of a sheet of data
// windows and of the protocol page, the frame inside the header and footer lines, and the cells of
// one, two or four windows. The painting is the frame's; this class only measures.
#pragma once

#include <QPageLayout>
#include <QRect>
#include <QSizeF>

#include <array>

class QPaintDevice;

class CPrintSheet
{
public:
    // A printable area of sizePx device pixels that measures sizeMm millimetres.
    CPrintSheet(const QSizeF& sizePx, const QSizeF& sizeMm);
    // The printable area of a printer or PDF writer (its painter's origin is the area's corner),
    // or the whole of another paint device.
    static CPrintSheet OfDevice(const QPaintDevice* device);

    int MmX(double mm) const;
    int MmY(double mm) const;

    // The area inside the margins of a sheet of windows: left 15 mm and top 5 mm with two windows
    // a sheet, otherwise left 5 mm and top 15 mm; right and bottom 5 mm.
    QRect WindowsArea(int perSheet) const;
    // The area of the protocol page: left 15 mm, top, right and bottom 5 mm.
    QRect ProtocolArea() const;

    // The frame around the windows: the area less one text height at top and bottom and one
    // average character width at left and right.
    static QRect Framed(const QRect& area, int textHeight, int charWidth);
    // The windows' rectangles in the frame: the whole of it (1), its upper and lower halves (2),
    // its quarters top left, top right, bottom left, bottom right (4). Unused entries are empty.
    static std::array<QRect, 4> Cells(const QRect& frame, int perSheet);
    // Windows a sheet as printed: 2 and 4 stay, anything else is 1.
    static int PerSheet(int perSheet);
    // Two windows a sheet print in portrait, one and four in landscape.
    static QPageLayout::Orientation Orientation(int perSheet);
    // The line step of the channel legend: 1.3 text heights, rounded half away from zero.
    static int LegendStep(int textHeight);
    // Sheets needed for a number of windows.
    static int SheetCount(int windows, int perSheet);

    double m_dPxPerMmX = 1;
    double m_dPxPerMmY = 1;
    QSize m_Size; // the printable area in device pixels
};
