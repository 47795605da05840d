// The plot area of a 2-D view: the child inside a C2DView that holds the data series of one
// graph, fits their ranges and draws them, with the two (or three) axis strips of its view.
//
// This is the plot area's frame as the view, the axis strips and the bar windows use it: graph
// type, graph state and picture settings of the page states, the automatic-range flags, the
// per-channel bars (graph types 2 and 5) with their range fitting, layout, grid and printing. The
// other series (oscillogram and spectrum buffers, lines, point rows, location data, the additional
// line, pictures) and the plot's own mouse, read-out and menu join this class; every operation
// here keeps its name and meaning for them.
#pragma once

#include "ClientWnd.h"
#include "GraphBars.h"
#include "ViewRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CScaleWnd;

class CGraphWnd : public CClientWnd
{
    Q_OBJECT
public:
    // Size of the picture-overlay settings record of a view's graph state.
    static constexpr int kPictureSize = 288;

    CGraphWnd();
    ~CGraphWnd() override;

    // The window's own creation after CClientWnd::Create: plot role, layout, grid pen.
    int OnCreate();
    void SetScales(CScaleWnd* x, CScaleWnd* y, CScaleWnd* y2);
    // Places the plot between the visible strips; RecalcLayoutOnce does nothing while a layout
    // of any plot area runs.
    void RecalcLayout();
    void RecalcLayoutOnce();
    static bool IsLiveWindow(const QWidget* w);

    void SetGraphType(int type, int variant);
    void SetXAutoRange(int autoX, int scroll);
    void SetYAutoRange(int value, int which);
    void SetAmpUnit(int unit) { m_nAmpUnit = unit; }
    // The graph part of a page state, and the picture-overlay settings.
    void GetGraphState(TAGGraphState* out) const;
    void ApplyGraphState(const TAGGraphState* in);
    void GetPictureSettings(void* out) const;
    void SetPictureSettings(const void* in);
    void SetInfoText(const QString& text, int slot);

    // Range fitting of the views: (0, 0) after visibility changes or a new series, (0, 1) to reset
    // X, (1, 0) to reset Y.
    void AutoScale(int fitY, int fitX);
    // Bars: count bars at 1..count; the first set-up also labels the X strip with channel names,
    // the preparation of a measurement fits the ranges first. 1, or 0 (nothing allocated).
    int CreateBars(unsigned count, int firstSetup);
    // One set of values per bar (graph types 2 and 5).
    void AddLineValues(unsigned perLine, const int* values);
    // The largest oscillogram buffer amplitude (no buffers: 0); the additional line's range onto
    // the second axis (no line: nothing).
    int GetMaxBufferAmp() const { return 0; }
    void ApplyImpLineRange() {}
    // The plot's window-parameters dialog.
    void OnProperties() {}

    // Paints the whole graph; printing draws into a target rectangle of another painter.
    void DrawGraph(QPainter& painter, int printing);
    void PrintGraph(QPainter* dc, const QRect& target, int flag);

    void SetUnitsPerPixel(double x, double y) override;
    void ResetSelection() override;

    int m_nGraphType = 1;
    int m_nVariant = 0;
    CScaleWnd* m_pXScale = nullptr;
    CScaleWnd* m_pYScale = nullptr;
    CScaleWnd* m_pY2Scale = nullptr;
    uint32_t m_crGrid = 0x727260;
    int m_bYAutoRange = 1;
    int m_bY2AutoRange = 0;
    int m_bXAutoRange = 1;
    int m_bXScroll = 0;
    int m_nAmpUnit = 0;
    int m_nYMax = 10;
    int m_nXMax = 60;
    int m_nXWindow = 60;
    int m_nYMin = 0;
    int m_nXMin = 0;
    int m_nRegionPoints = 0;
    int m_bRegionFixed = 0;
    int m_nUnitsPerPixelX = 1;
    int m_nMarkX = 0, m_nMarkY = 0;
    int m_nBigMarkX = 0, m_nBigMarkY = 0;
    CGraphBars m_Bars;
    uint8_t m_Picture[kPictureSize] = {};
    QStringList m_arrInfo;
    int m_bKeepAspect = 0;

protected:
    void DrawContent(QPainter& painter, int printing) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawGrid(QPainter& painter);
    void DrawBars(QPainter& painter);
    // Each bar shown as the kernel shows its channel.
    void UpdateBarsShown();
    // The kernel's detection threshold of a channel in dB (0 when unknown).
    double ThresholdDb(unsigned channel) const;
    double UnitLevelDb(unsigned channel) const;
    // The logical Y of a value on the Y axis (through the logarithm on a logarithmic axis).
    double ValueToLogicalY(double value) const;
};
