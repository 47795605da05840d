// The data window of every 2-D graph: a plot area, an X and a Y axis strip and optionally a second
// Y strip on the right. It implements the whole view interface for its subclasses (the parameter-
// against-time, bar, correlation, histogram, criterion, location and calibration windows override
// none of it): the per-page axis and graph states, zoom, ranges, printing and the clipboard copy;
// and it routes keys, wheel, size and activation to its children.
//
// A subclass sets up its plot in its own initialisation after Create, registers for data messages
// in OnCreate and handles them in OnDataMessage.
#pragma once

#include "ClientMapping.h"
#include "MyWnd.h"
#include "ViewRecords.h"

#include <QImage>

#include <cstdint>
#include <vector>

class CGraphWnd;
class CScaleWnd;

class C2DView : public CMyWnd
{
    Q_OBJECT
public:
    C2DView();
    ~C2DView() override;

    // The window with its plot area and two strips; the plot rectangle (the client area when
    // none) and the initial data range (-200, 2048, 200, -2048 when none). 0 when a part cannot be
    // made (the window is removed again).
    int Create(const QString& title, QMdiArea* parent, int classIndex, int wndType,
               const QRect* plotRect = nullptr, const SDataRange* range = nullptr);

    // A second Y axis on the right with its decimals, label factor and name (also put into the
    // title); removal restores the title.
    int AddSecondY(int decimals, double labelFactor, const QString& name);
    void RemoveSecondY();

    // The strips' range changes: the plot's range of that axis (nothing while the view itself sets
    // ranges); the second strip's range.
    void SetAxisRange(int isX, int low, int high);
    void SetSecondAxisRange(int high, int low);
    void SetRowLabel(const QString& text, int index);
    // A metafile picture as the plot's background (the background-picture window, type 33).
    void LoadPicture(const QString& path);
    // Background of the view around its children.
    void SetBackground(uint32_t colour);
    // Scrolling of the X axis on every page.
    void SetScrolling(int flag);
    // The published common axis settings (for an X axis, or a Y axis).
    void SyncScales(int fromScrolling);
    // The time unit the kernel's shared words announce.
    void UpdateTimeUnits();
    // A location view's band in data units; empty otherwise.
    SDataRange GetZoomRect();
    // Lays out the strips (0) or the plot area (1); re-entry from any view is refused.
    void Relayout(int plotOnly);
    // The data notices every plot window answers alike: shown lines changed (the plot rescales
    // unless rescaleOnShow is false), channel colours, strip colours and background colour
    // changed. False for any other notice, which the window handles itself.
    bool OnCommonViewNotice(WPARAM notice, bool rescaleOnShow = true);
    // The image Ctrl+C copies: the view printed onto white, its width rounded up to a multiple
    // of 4, 16 bits per pixel.
    QImage CopyImage();
    void CopyToClipboard();
    // Commands routed to the view: viewcmd::ID_VIEW_SCALE_X and ID_VIEW_SCALE_Y show or hide the
    // X and Y strip, ID_VIEW_GRAPH_PROPERTIES opens the plot's window parameters.
    void OnCommand(UINT command);

    // Where the children lie in the client area, from the strips' visibility, sides and sizes.
    QRect PlotRect() const;
    QRect StripRect(const CScaleWnd* strip) const;

    // ---- The view interface ----
    int SetPageState(const void* record, int size, int page, int keepMinimised) override;
    int SetGraphState(const void* record, int size) override;
    int GetPageState(void* record, int size, int page) override;
    int GetGraphState(void* record, int size) override;
    void ShowPage(int page) override;
    void StorePage(int page) override;
    void SetPageCount(unsigned count) override;
    int RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs) override;
    int GetStateSize() override { return int(sizeof(TAG2DPageState)); }
    int GetGraphStateSize() override;
    void ZoomIn(int applyX, int applyY) override;
    void ZoomBack() override;
    void ResetScales() override;
    void CancelPolygon() override;
    int PrintView(QPainter* dc, const QRect& rect, int headingFont) override;
    void SetRanges(int xFrom, int yTop, int xTo, int yBottom, int keepX) override;
    int IsPolygonClosed() override;

    int m_bLocation = 0;
    CGraphWnd* m_pGraph = nullptr;
    CScaleWnd* m_pScaleX = nullptr;
    CScaleWnd* m_pScaleY = nullptr;
    CScaleWnd* m_pScaleY2 = nullptr;
    uint32_t m_crBrush = 0; // background around the children (COLORREF)
    std::vector<TAGScaleData> m_pScaleStatesX;
    std::vector<TAGScaleData> m_pScaleStatesY;
    std::vector<TAGGraphState> m_pGraphStates;
    int m_bSettingRanges = 0;
    int m_bClosing = 0;
    QRect m_rcPlot;
    SDataRange m_rcDefRange;

protected:
    // The creation step of every window whose X axis is time: the window is marked as a time window
    // (the frame gives it the time markers, the common time-axis settings, the scrolling and the
    // additional line, and its strips offer time units and scrolling) and registers for the 2-D
    // data notices; -1 when the kernel refuses the registration (the window is not created).
    int OnCreateTimeView();
    void OnMdiActivate(bool active) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Allocates the per-page arrays of the page count (zero-filled); false on failure.
    bool AllocPageArrays();
    void FreePageArrays();
    // The second strip's width on the side it stands.
    static bool StripShown(const CScaleWnd* strip);
};
