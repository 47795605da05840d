// The histogram window of a velocity measurement (velocity, distance or attenuation): the bins of
// a CVelocityHist drawn as bars under the count scale, the value axis below with its unit.
// Dragging the mouse across the plot marks a band of values and zooms the value axis into it
// when the button is released (a band less than a few pixels wide only clears the mark); the
// frame's zoom-back and reset commands take zooms back. Its page state is its placement and the
// value range shown on the page.
#pragma once

#include "VelocityHist.h"
#include "VelocityMeas.h"
#include "VelocityZoom.h"

#include "location/LocalMan.h"
#include "views/PlacedPagesWnd.h"

#include <vector>

class CVelocityHistWnd : public CPlacedPagesWnd, public IVelocityHist, public IVelocityDisplay
{
    Q_OBJECT
public:
    // The placement and the value range (two i32) shown on a page.
    static constexpr int HIST_STATE_SIZE = STATE_SIZE + 8;

    CVelocityHistWnd() = default;

    // ---- IVelocityHist ----
    bool SetupHistogram(int32_t high, int32_t low, int32_t bins, bool attenuation) override;
    void AddValue(int32_t value, const uint64_t* refs) override;
    void MarkNewEvents() override;
    const CVelocityHist& Hist() const { return m_Hist; }
    const CVelocityZoom& Zoom() const { return m_Zoom; }
    // The file positions of the pairs' hits, in the order counted (read from a file only).
    const std::vector<uint64_t>& Refs() const { return m_Refs; }

    // ---- the location windows' display commands ----
    // 1 the plot's background and 2 the axis colours from the application's settings, 4 clears
    // the bars and 5 shows them again; 3 changes nothing (the bars are not channel rows).
    void ViewCommand(int command) override;
    // The colours shown (COLORREF): the plot area, the margins, the axes and their labels.
    uint32_t m_crPlot = 0xFFFFFF, m_crBack = 0xFFFFFF, m_crScale = 0;
    // The plot's rectangle inside a window or print rectangle.
    QRect PlotRect(const QRect& rc) const;

    // ---- the view interface ----
    int SetPageState(const void* record, int size, int page, int keepMinimised) override;
    int GetPageState(void* record, int size, int page) override;
    void ShowPage(int page) override;
    void StorePage(int page) override;
    void SetPageCount(unsigned count) override;
    int RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs) override;
    int GetStateSize() override { return HIST_STATE_SIZE; }
    int SetGraphState(const void*, int) override { return 1; }
    int GetGraphState(void*, int) override { return 1; }
    int GetGraphStateSize() override { return 0; }
    // Zooms the value axis into the marked band (the count axis always shows 0 to the highest bin).
    void ZoomIn(int applyX, int applyY) override;
    void ZoomBack() override;
    void ResetScales() override;
    void CancelPolygon() override {}
    int PrintView(QPainter* dc, const QRect& rect, int headingFont) override;
    // Shows the values xFrom to xTo (the count axis has no range of its own).
    void SetRanges(int xFrom, int yTop, int xTo, int yBottom, int keepX) override;
    int IsPolygonClosed() override { return 0; }

protected:
    int OnCreate() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct SRange {
        int32_t from = 0, to = 0; // to <= from: the whole range
    };
    // Draws with the given axis colour (the screen's, or black on paper).
    void Draw(QPainter& p, const QRect& rc, const QColor& scale);
    void EnsureRanges();

    CVelocityHist m_Hist;
    CVelocityZoom m_Zoom;
    std::vector<uint64_t> m_Refs;
    std::vector<SRange> m_PageRanges; // one per page
    bool m_bBand = false;             // a band is being marked or waits for ZoomIn
    int m_nBandStart = 0, m_nBandEnd = 0;
};
