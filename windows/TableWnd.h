// The zone table window of a zonal location group: one tab per sensor (the first-hit sensor) and
// a grid of how many events had each other sensor second (columns) and third (rows), with the
// column totals and the grand total. The counts are CZoneCounts; the window shows the table of the
// selected tab and prints it. It has no graph; its page state is its placement.
#pragma once

#include "ZoneCounts.h"

#include "views/PlacedPagesWnd.h"

#include <cstdint>

class CGridDlg;
class CGridCtrl;
class QTabBar;

class CTableWnd : public CPlacedPagesWnd
{
    Q_OBJECT
public:
    CTableWnd();
    ~CTableWnd() override;

    // The MDI child with its tab strip and grid; 1, or 0 when a part cannot be made.
    int Create(const QString& title, QMdiArea* parent, int classIndex, const QRect* rect = nullptr);
    // The tables of n sensors and one tab per sensor (once); 1, or 0 when memory fails (reported)
    // or the window was prepared already.
    int PrepareStorages(uint32_t n, const int32_t* channels, int pairs);
    // An event's sensors in arrival order; the index of the counter raised (-1: not counted).
    int AddEvent(const int32_t* sensors, uint32_t hits);
    // Rewrites the grid (labels too with the flag).
    void Refresh(int labels);
    int ResetCounts();
    int CurrentTab() const { return m_nCurTab; }
    void SelectTab(int tab);
    const CZoneCounts& Counts() const { return m_Counts; }

    // ---- the view interface ----
    int SetGraphState(const void*, int) override { return 1; }
    // The placement; a window taken off the page is stored as hidden there.
    int GetPageState(void* record, int size, int page) override;
    int GetGraphState(void*, int) override { return 1; }
    int GetGraphStateSize() override { return 0; }
    void ZoomIn(int, int) override {}
    void ZoomBack() override {}
    void ResetScales() override {}
    void CancelPolygon() override {}
    int PrintView(QPainter* dc, const QRect& rect, int headingFont) override;
    void SetRanges(int, int, int, int, int) override {}
    int IsPolygonClosed() override { return 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void OnMdiActivate(bool active) override;

private:
    QString ChannelName(uint32_t sensor) const;
    CGridCtrl& Grid();

    int m_nTabHeight = 20;
    CGridDlg* m_pGridDlg = nullptr;
    QTabBar* m_pTab = nullptr;
    CZoneCounts m_Counts;
    int m_nCurTab = 0;
    bool m_bPrepared = false;
};
