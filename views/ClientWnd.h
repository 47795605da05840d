// The common base of the two kinds of child window inside a 2-D view, the plot area and the axis
// strips: creation with one of four window classes (cursors), the background and text colours,
// the mapping of data values onto the logical square of 2047 x 2047 units and the client area,
// and, in the plot area, the mouse work: the rubber band with its zoom history, panning, and the
// polygon drawn with the region tool.
//
// What the window shows is painted into a backing image (DrawContent), drawn again only when
// Invalidate is called; the rubber band and the polygon are painted over it on every paint, so
// moving them never redraws the data.
#pragma once

#include "ClientMapping.h"
#include "ZoomHistory.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>

class C2DView;
class CScaleWnd;
class QPainter;

class CClientWnd : public QWidget
{
    Q_OBJECT
public:
    // Window classes: 0 plot area, 1 X strip, 2 Y strip, 3 second Y strip.
    static constexpr int kClassPlot = 0;
    static constexpr int kClassX = 1;
    static constexpr int kClassY = 2;
    static constexpr int kClassY2 = 3;
    // The role of the plot area, the only one with mouse selection; strips take 0 (X) or 1 (Y).
    static constexpr int kRolePlot = 2;

    CClientWnd();
    ~CClientWnd() override;

    // Makes the window a visible child of the view with the window rectangle (10, 10, 200, 200
    // when none), the data range (all zero when none), the background (0x464646 for 0) and the
    // text colour, and the cursor of the window class. 1; string 20137 and 0 without a view.
    int Create(C2DView* parent, const QRect* rect, const SDataRange* range, uint32_t crBack, uint32_t crText,
               int wndClass);
    C2DView* View() const { return m_pView; }

    // The data range (x from, y top, x to, y bottom) and its mapping onto the client area.
    void SetDataRange(int xFrom, int yTop, int xTo, int yBottom);
    SDataRange GetDataRange() const { return m_rcRange; }
    // Maps the data range onto the client area; nothing for an empty range or area.
    bool ApplyMapping();
    // Maps a range onto a target rectangle of another device (printing, copying): units per
    // pixel 6000 / size when printing, else 2047 / size. ApplyMapping restores the screen's.
    bool ApplyPrintMapping(const SDataRange& range, const QRect& target, int printing);
    const CClientMapping& Mapping() const { return m_Map; }

    // Data to logical units and back (CClientMapping).
    int XToLogical(int value, int subtractOrigin) const
    {
        return m_Map.XToLogical(value, subtractOrigin, m_nRole);
    }
    int XToLogicalD(double value) const { return m_Map.XToLogicalD(value); }
    int YToLogical(int value, int subtractOrigin) const { return m_Map.YToLogical(value, subtractOrigin); }
    int YToLogicalD(double value) const { return m_Map.YToLogicalD(value); }
    // Logical to data with the view's logarithmic axes.
    QPoint LogicalToData(QPoint logical) const;

    void SetBkColor(uint32_t colour, int redraw);
    void SetTextColor(uint32_t colour, int redraw);
    void SetGrid(int x, int y, int redraw);
    void SetShapes(int shapes, int redraw);
    void SetPointMode(int points, int redraw);
    void SetRole(int role) { m_nRole = role; }

    // The rubber band in data units of the view's axes.
    SDataRange GetBandRect() const;
    // Zooms the view to the band (X, Y or both); steps back through the zoom history.
    void ZoomIn(int applyX, int applyY);
    void ZoomBack();
    CZoomHistory& ZoomHistory() { return m_arrZoom; }
    // Ends the polygon being drawn: with 3 or more points and cancel 0 it closes; otherwise it
    // is dropped and the frame's point list emptied.
    void EndPolygon(int cancel);
    // Fills a polygon of 3 or more points with the inverted background colour (alternate fill).
    void FillPolygon(QPainter& painter);
    // Copies this window's mapping into the frame's polygon mapping record.
    void StorePolygonMapping();
    // Removes a shown rubber band.
    void EraseBand();

    // Logical units per device pixel after every change of the mapping.
    virtual void SetUnitsPerPixel(double x, double y) = 0;
    // After a zoom or a polygon change.
    virtual void ResetSelection() = 0;

    // The picture must be drawn again.
    void Invalidate();

    int m_bBand = 0;
    int m_bPolyDrawing = 0;
    int m_bPolyClosed = 0;
    QRect m_rcClient;
    int m_nCenterY = 0, m_nCenterX = 0;
    SDataRange m_rcRange;
    QPoint m_rcBandStart, m_rcBandEnd; // the band's corners, logical units
    QPoint m_ptLast;                   // last mouse point, logical units
    int m_bPanning = 0;
    // The left button went down over this window: a move with it held may draw a band only then.
    bool m_bLeftDown = false;
    int m_nRole = kRolePlot;
    uint32_t m_crText = 0;
    uint32_t m_crBack = 0x464646;
    int m_bPoints = 0;
    int m_bGridX = 1, m_bGridY = 1;
    int m_bShapes = 0;
    CZoomHistory m_arrZoom;

protected:
    // Paints what the window shows, in device coordinates of the painter through the current
    // mapping (printing: onto the print target). The backing image is already filled with the
    // background on screen.
    virtual void DrawContent(QPainter& painter, int printing);
    // Paints the marks that come and go with the mouse over the picture (device coordinates).
    virtual void DrawOverlay(QPainter& painter) { (void)painter; }
    // Called when the picture is to be drawn again (new ranges, size, colours or data): marks over
    // the picture that belong to the old one go here. Painting more onto the kept picture does
    // not call it.
    virtual void PictureChanged() {}
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The marks painted over the picture.
    void DrawBand(QPainter& painter) const;
    void DrawPolygon(QPainter& painter) const;
    // Paints at once on the kept picture (what is added between two full paintings) and shows it;
    // false when there is no valid picture to paint on: the next full painting draws it all.
    bool PaintOnBacking(const std::function<void(QPainter&)>& draw);
    // Whether the kept picture is there to paint on (until the next full painting, which draws it
    // all, it is not).
    bool BackingValid() const { return m_bBackingValid; }
    // Both axes of the view as the band conversion needs them.
    SAxisRange AxisOf(const CScaleWnd* scale) const;

    CClientMapping m_Map;
    C2DView* m_pView = nullptr;

private:
    // The kept picture is out of date: the next painting draws it all again.
    void DropPicture();

    QImage m_Backing;
    bool m_bBackingValid = false;
};
