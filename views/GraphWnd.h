// The plot area of a 2-D view: the child inside a C2DView that holds the data series of one
// graph, fits their ranges and draws them, with the two (or three) axis strips of its view.
//
// One plot area shows one kind of graph, its graph type: 0 oscillogram buffers, 1 lines of values
// per time block, 2 per-channel bars, 5 noise-level bars, 6 scatter of point rows, 7 histograms,
// 12 spectrum buffers; 3, 4, 9, 10, 11, 13 and 14 are the location layouts. The series are plain
// models (COscBuffers, CGraphLines, CGraphBars, CGraphRows, CImpLine); this class feeds them, fits
// the view's ranges to them through the range steps and paints them (DrawGraph) into the client
// window's picture. New values of lines and points are painted at once on that picture; the whole
// picture is painted again only when a range changes.
//
// How a window feeds it:
// - lines: SetGraphType(1, variant), SetXWindow(step, width), CreateLines(...) when a measurement
//   is prepared, AddLineValues(1, one value per line) at the end of every block, UpdateLineRanges()
//   at the end of a batch;
// - bars: SetGraphType(2 or 5), CreateBars(channels, first), AddLineValues(...) per block;
// - scatter: SetGraphType(6, mode), CreateLinesDiff(rows, 0, all, 1), AddPointXY(...) per hit and
//   DrawNewPoints() once per batch;
// - histogram: SetGraphType(7, cumulative), CreateFullLines(rows, bin width, all), AddHistValue();
// - oscillogram or spectrum: SetGraphType(0 or 12), CreateBuffers(channels), FillBuffer() per
//   channel, ClearBuffers(); per frame GetBufferSamples() (the window writes the pairs),
//   SetBufferThreshold() and SetBufferInfo();
// - additional line: C2DView::SetImportLine with the dialog's record and points.
#pragma once

#include "ClientWnd.h"
#include "GraphBars.h"
#include "GraphLines.h"
#include "GraphRows.h"
#include "LocData.h"
#include "ImpLine.h"
#include "MarkerSpans.h"
#include "OscBuffers.h"
#include "OscLegend.h"
#include "PictureOverlay.h"
#include "ViewRecords.h"

#include "platform/Win.h"

#include <QCursor>
#include <QPen>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CScaleWnd;
class QMenu;
struct SReadoutAxis;

// A rectangle in axis units (the highlighted item of the read-out).
struct SAxisRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CGraphWnd : public CClientWnd
{
    Q_OBJECT
public:
    // Size of the picture-overlay settings record of a view's graph state.
    static constexpr int kPictureSize = int(sizeof(TAGPictureData));
    // The mask of logical positions already marked: 16384 rows of 2048 bits.
    static constexpr size_t kPixelMaskBytes = 0x400000;
    // Points handed to the polyline primitive at once.
    static constexpr int kPolyBatch = 16384;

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

    // ---- Graph type and settings ----
    void SetGraphType(int type, int variant);
    void SetXAutoRange(int autoX, int scroll);
    void SetYAutoRange(int value, int which);
    // The X distance of two values of a line and the width of the X range (the scroll width too).
    void SetXWindow(int step, unsigned width);
    // Fixed X or Y limits (mode non-zero: the range is not fitted to the rows); a maximum equal to
    // the minimum is stored as minimum + 10.
    void SetXLimits(int mode, int min, int max);
    void SetYLimits(int mode, int min, int max);
    void SetAmpUnit(int unit) { m_nAmpUnit = unit; }
    void SetKeepAspect(int keep);
    void SetLocationGeometry(const void* g);
    // The graph part of a page state, and the picture-overlay settings (setting them reloads the
    // picture).
    void GetGraphState(TAGGraphState* out) const;
    void ApplyGraphState(const TAGGraphState* in);
    void GetPictureSettings(void* out) const;
    void SetPictureSettings(const void* in);
    void SetInfoText(const QString& text, int slot);
    int IsLocationView() const;

    // ---- Shared services ----
    void SetRegion(int n, const std::vector<int32_t>& hits);
    void RecalcRegion();
    // A time marker at time (seconds from the measurement start) with its number among the
    // frame's markers, by which its text is found: a window opened after some markers were set
    // holds fewer markers than the frame numbers.
    void AddTimeMarker(int time, int number);
    // The frame's text of the window's marker at position i (empty when it has none).
    QString TimeMarkerText(size_t i) const;
    void ClearTimeMarkers();
    void AddPictureItem(void* item);
    void RemovePictureItem(void* item);
    // A picture map (type 13): the highlight marks of its items cleared, redrawn when one was set.
    void ClearPictureHighlight();
    // Paints the whole graph now.
    void RedrawNow();
    // Logical position of a value on the X or Y axis (through the logarithm on a log axis).
    int LogToX(double v) const;
    int LogToY(double v) const;

    // ---- Ranges ----
    // Range fitting of the views: (0, 0) after visibility changes or a new series, (0, 1) to reset
    // X, (1, 0) to reset Y.
    void AutoScale(int fitY, int fitX);
    // End of a batch: the lines' ranges fitted to what they hold.
    void UpdateLineRanges();
    void GrowRowRange(unsigned row, double x, double y) { m_Rows.GrowRowRange(row, x, y); }
    void FitRowsRange();
    void GrowHistRange(unsigned row, double x, double y) { m_Rows.GrowHistRange(row, x, y); }
    void FitHistRange();
    int GetLinesYMax() const { return m_Lines.GetLinesYMax(); }
    int GetBarsYMax() const { return m_Bars.GetBarsYMax(); }
    void GetRowsMax(int out[2]) const;
    int GetRowsScrollXMax() const { return m_Rows.GetRowsScrollXMax(m_nXWindow); }

    // ---- Bars (graph types 2 and 5) ----
    // count bars at 1..count; the first set-up also labels the X strip with channel names, the
    // preparation of a measurement fits the ranges first. 1, or 0 (nothing allocated).
    int CreateBars(unsigned count, int firstSetup);

    // ---- Lines (graph type 1) ----
    int CreateLines(unsigned count, unsigned capacity, int alwaysShown, int extend,
                    const TAGLineColour* colours = nullptr, unsigned colourCount = 0, unsigned short smooth = 0);
    // One set of values per line or bar (graph types 1, 2 and 5).
    void AddLineValues(unsigned perLine, const int* values);
    int SetLinesParamInput(int input) { return m_Lines.SetParamInput(input); }
    void GetLineSeries(int minMax[2], std::vector<TAGLinePoint>& out, unsigned* n, int line) const;

    // ---- Point rows (graph types 6 and 7) ----
    int CreateFullLines(unsigned count, unsigned capacity, int alwaysShown);
    int CreateLinesDiff(unsigned count, unsigned capacity, int alwaysShown, int useArray);
    void AddPointXY(unsigned row, double x, double y, unsigned hits = 0, const int64_t* values = nullptr,
                    const uint16_t* first = nullptr, const uint16_t* second = nullptr);
    void AddHistValue(unsigned row, double x);
    void ReservePoints(unsigned row, size_t points) { m_Rows.ReservePoints(row, points); }
    void SetSinglePoint(unsigned row, double x, double y);
    void DrawNewPoints();
    void RedrawPoints(int keepOld);
    // Between these the new points that AddPointXY draws at once are painted together at the end
    // (one painter for a block of points instead of one per point; the same picture).
    void BeginPointBatch();
    void EndPointBatch();

    // ---- Oscillogram and spectrum buffers (graph types 0 and 12) ----
    int CreateBuffers(unsigned count);
    int FillBuffer(unsigned i, unsigned samples, int channel, int ignored, int threshold, int marker,
                   int xPerSample);
    void SetBufferInfo(unsigned i, int peak, int peakDb, double rms, int extra);
    void SetBufferThreshold(unsigned i, int threshold);
    TAGOscSample* GetBufferSamples(unsigned i) { return m_Buffers.Samples(i); }
    void ClearBuffers(int keepThreshold);
    // The largest amplitude of the shown buffers in the amplitude unit (at least 10).
    int GetMaxBufferAmp() const;
    int GetMaxBufferAmpADC() const { return m_Buffers.MaxAmpADC(); }

    // ---- Additional line ----
    // Sets (or, with the show flag 0, removes) the line: the record, and for a line from a file
    // count points with the range of their values.
    void SetImportLine(const TAGImportLineData* r, unsigned count, const TAGImpPoint* pts, int32_t min,
                       int32_t max);
    int CreateImpLine(unsigned capacity);
    int RebuildImpLine();
    void RefreshImportLine();
    void RenewImpLine();
    // The line's range onto the view's second axis (no line: nothing).
    void ApplyImpLineRange();
    void NiceRange(int32_t min, int32_t max, int32_t* low, int32_t* high) const;

    // ---- Picture overlay ----
    void LoadPicture();
    // A metafile as the background picture of a location layout.
    void LoadBackgroundFile(const QString& path);

    // ---- Location layouts (graph types 3, 4, 9, 10, 11, 13, 14) ----
    int CreateLocalBars(unsigned count, int length, int base, int offset);
    int PreparePixel(int width, int height, const std::vector<TAGSchemeSensor>& sensors, int sensorSize,
                     const int origin[2], int yFrom, int xFrom, int sides, int param, int margin, int valueMode,
                     int combine);
    void AddLocalPoint(int position, int value, unsigned hits = 0, const int32_t* refs = nullptr,
                       const int16_t* first = nullptr, const int16_t* second = nullptr);
    void AddLocalPixel(uint64_t point, int value, unsigned hits = 0, const int32_t* refs = nullptr,
                       const int16_t* first = nullptr, const int16_t* second = nullptr);
    int ClearLocation();
    void RestoreLocation();
    int FitClastMap();
    void UndoSmoothing();
    void MarkNewEvents();
    void UpdateSensorBrushes();
    // Criteria counters: the amplitude class of an event's value and the JB/T event count.
    void LoadAmpCrit(int show, int rule, const int32_t limits[4]);
    void LoadJbtCrit(int show, int mode, const float limits[3]);
    // The same from the frame's criteria settings (none: not shown); done when a location graph
    // type is set and when location bars are made.
    void LoadAmpCrit();
    void LoadJbtCrit();
    void CountAmpClass(int value);

    // ---- Mouse, context menu and commands ----
    // The three read-out panes of the frame's status bar for a cursor at a client point.
    void ShowReadout(QPoint point);
    // The context menu with its texts, checks and grey states (the caller owns it: it is no child
    // of the plot area, so that it outlives the window); each action carries its command number
    // as data.
    QMenu* CreateContextMenu();
    void OnCommand(UINT command);
    // Fills the selection from the rubber band or the drawn polygon.
    void CollectSelectedHits();
    void OnShowPulses();
    void OnProperties();
    void OnToggleXScale();
    void OnToggleYScale();
    void OnToggleY2Scale();
    void OnCopy();
    void OnExportGraph();
    void OnExportMarkers();
    // The exports to a named file (CSV when it ends in ".csv", any case); false when nothing was
    // written (no data, or the file cannot be made).
    bool ExportGraphTo(const QString& path);
    bool ExportMarkersTo(const QString& path);
    // The time-marker tip shown, with its text (empty: none).
    QString TipText() const { return m_strTip; }

    // What the oscillogram window that owns the plot area does: follows a dragged arrival marker
    // (channel, shift) and gives the read-out's third pane when no threshold is dragged.
    std::function<void(int, int)> m_fnMoveArrivalMarker;
    std::function<QString()> m_fnLocationText;

    // ---- Painting ----
    // Paints the whole graph; printing draws into a target rectangle of another painter.
    void DrawGraph(QPainter& painter, int printing);
    void PrintGraph(QPainter* dc, const QRect& target, int flag);
    int DrawInfoTexts(QPainter* painter, int top);
    // A (multi-line) label at a data point; its rectangle in device units.
    QRect DrawLabel(QPainter& painter, const QString& text, uint32_t colour, double x, double y, int frame,
                    int alignment);

    void SetUnitsPerPixel(double x, double y) override;
    void ResetSelection() override;
    int IsLocationType() const;
    // The bars (type 4) or located points whose hits are all among the collected hits fixed by the
    // pulses command; empty while the selection is not fixed.
    std::vector<unsigned> FixedSelectionItems() const;
    // The scatter points (type 6) of the hits fixed by the pulses command, as (row, point): per
    // collected hit in order, the first point within the range that carries its reference (a
    // point's own value, or a hit of the point's hit block when the scatter keeps them); a match
    // in a hidden row ends that hit's search unmarked. Empty while the selection is not fixed.
    std::vector<std::pair<unsigned, uint32_t>> FixedSelectionXYPoints() const;
    // The JB/T(H) zone lines and labels as painted (Y of the boundaries in data units and the
    // labels with the Y of their middles); empty when the zones are not drawn.
    struct SJbtZone {
        double dLine;   // the boundary's value, or NaN when only a label is drawn
        QString strLabel;
        double dLabelY; // the middle the label is centred on, NaN when no label
    };
    std::vector<SJbtZone> JbtZones() const;

    // The item coordinate of a hit that carries none: the float -916.8437 (bits 0xC46535FF).
    static const double kHitNone;

    // Members (the names the windows and dialogs use).
    double m_dDragThreshold = 0;
    int m_nDragAnchor = 0;
    int m_nGraphType = 1;
    int m_nVariant = 0;
    int m_nBufferXRange = 1000;
    CScaleWnd* m_pXScale = nullptr;
    CScaleWnd* m_pYScale = nullptr;
    CScaleWnd* m_pY2Scale = nullptr;
    uint32_t m_crGrid = 0x727260;
    int m_bYAutoRange = 1;
    int m_bY2AutoRange = 0;
    int m_bXAutoRange = 1;
    int m_bXScroll = 0;
    int m_nAmpUnit = 0;
    int m_nXStep = 0;
    int m_nXLimitMode = 0;
    int m_nYLimitMode = 0;
    int m_nHotBuffer = -1;
    int m_bDragThreshold = 0;
    int m_nHotItem = -1;
    int m_bDragItem = 0;
    QRect m_rcHit;
    int m_bReadout = 0;
    SAxisRect m_rcReadout;
    std::vector<int64_t> m_arrRegion;
    int m_nRegionPoints = 0;
    int m_bRegionFixed = 0;
    std::vector<QPointF> m_arrRegionPix; // (x, y) of the item a hit came from; HIT_NONE none
    int m_bSmoothed = 0;
    COscBuffers m_Buffers;
    CGraphLines m_Lines;
    CGraphRows m_Rows;
    CGraphBars m_Bars;
    int m_nYMax = 10;
    int m_nXMax = 60;
    int m_nXWindow = 60;
    int m_nRowsXMax = 10;
    int m_nYMin = 0;
    int m_nXMin = 0;
    std::unique_ptr<uint8_t[]> m_pPixelMask;
    TAGImportLineData m_ImportLine{};
    std::unique_ptr<CImpLine> m_pImpLine;
    TAGPictureData m_Picture{};
    CPictureOverlay m_PictureImage;
    unsigned m_nPictureItems = 0;
    std::vector<void*> m_arrPictureItems;
    int m_nUnitsPerPixelX = 1;
    int m_nMarkX = 0, m_nMarkY = 0;
    int m_nBigMarkX = 0, m_nBigMarkY = 0;
    std::vector<int32_t> m_arrTimeMarkers;
    std::vector<int32_t> m_arrMarkerNumbers; // in step with m_arrTimeMarkers: each marker's number
    COscLegend m_Legend;
    int m_nNameSlot = 0;
    QSize m_szText;
    int m_bKeepAspect = 0;
    uint8_t m_LocGeometry[36] = {};
    QStringList m_arrInfo;
    CLocData m_Loc;
    QCursor m_hOldCursor;
    QCursor m_hMoveCursor;
    // Criteria counters of the location layouts.
    int m_nAmpClass = 0, m_nAmpCountLow = 0, m_nAmpCountHigh = 0;
    int m_bAmpCritShow = 0, m_nAmpCritRule = 0;
    int32_t m_nAmpLimit[4] = {};
    float m_fJbtLimit[3] = {-1, -1, -1};
    int m_nJbtCount = 0;

protected:
    void DrawContent(QPainter& painter, int printing) override;
    void DrawOverlay(QPainter& painter) override;
    // The time-marker tip belongs to the picture and the cursor it was shown for: the picture drawn
    // again or the cursor leaving the plot takes it away; new data painted onto the picture keeps
    // it (the next move replaces it anyway).
    void PictureChanged() override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Layers and graph types.
    void DrawGrid(QPainter& painter);
    void DrawTimeMarkers(QPainter& painter);
    void DrawPicture(QPainter& painter);
    void DrawAddLine(QPainter& painter);
    void DrawBars(QPainter& painter);
    void DrawBuffers(QPainter& painter);
    void DrawSpectra(QPainter& painter);
    void DrawOscLegend(QPainter& painter, int printing);
    void DrawLines(QPainter& painter);
    void DrawLocalDynamicClasses(QPainter& painter);
    void DrawLineLabel(QPainter& painter, unsigned line, int anchorRight, int anchorTop);
    void DrawScatter(QPainter& painter);
    void DrawHistograms(QPainter& painter);
    void DrawCountText(QPainter& painter, const QString& text, bool erase);
    // The series of a new block or batch painted on the kept picture.
    void DrawNewLinePiece(const std::vector<uint32_t>& before, unsigned perLine);
    void DrawNewRowPoint(unsigned row);
    void FlushPointBatch();
    // Fills markers at logical points with a brush (one call over their union).
    void FillMarkers(QPainter& painter, const std::vector<int32_t>& logicalXY, const QBrush& brush);
    // Draws a polyline of logical points in batches.
    void DrawPolyline(QPainter& painter, const std::vector<QPointF>& logical);
    // Right-aligned text whose top right corner is at a logical point.
    QRect TextRect(QPainter& painter, const QString& text, int logicalRight, int logicalTop) const;

    // Each bar, line, row or buffer shown as the kernel shows its channel.
    void UpdateBarsShown();
    // The kernel's detection threshold of a channel in dB (0 when unknown).
    double ThresholdDb(unsigned channel) const;
    double UnitLevelDb(unsigned channel) const;
    // The logical Y of a value on the Y axis (through the logarithm on a logarithmic axis).
    double ValueToLogicalY(double value) const;
    // A value's logical Y clamped into the Y range (above it: the maximum + 1).
    int ClampY(double v) const;
    // Sets the bit of a logical position in the mask; false when it was set already.
    bool MarkPosition(int lx, int ly);
    // Amplitude of an oscillogram sample in the unit of the amplitude axis.
    int SampleAmplitude(int y, int channel) const;
    int ThresholdInUnit(int threshold, int channel) const;
    // Pens and brushes of the shared container, with the kernel's colours where it has none.
    QPen ChannelPen(int channel) const;
    QBrush ChannelBrush(int channel) const;
    QPen TotalPen() const;
    QBrush TotalBrush() const;
    QPen LinePen(unsigned line) const;
    QBrush LineBrush(unsigned line) const;
    bool IsDeferred() const;
    bool IsFrameMinimised() const;
    double LabelFactorX() const;
    double LabelFactorY() const;
    // Range growth of the lines after new values (not while drawing is deferred).
    // The ranges grown for perLine values per line, as if they came one per call.
    void GrowLineRanges(const int* values, uint32_t countBefore, unsigned perLine);
    void SetLineRanges(bool yGrew, bool xGrew);

    // Mouse handlers.
    void OnMouseMove(QMouseEvent* event);
    void OnLButtonDown(QMouseEvent* event);
    void OnLButtonUp(QMouseEvent* event);
    void OnRButtonDown(QMouseEvent* event);
    // The threshold lines and arrival markers of an oscillogram under the cursor (steps of a
    // move); true when a threshold line is hot.
    bool HoverThreshold(QPoint pt, double y, double ky, int yTo);
    void HoverArrivalMarker(QPoint pt, double x, double kx, int xFrom);
    // The time-marker tip under the cursor; DropTip takes a shown one away.
    void ShowMarkerTip(QPoint pt, double kx, int xFrom);
    void DropTip();
    // The item under the cursor that carries hits (scatter points, located points, location bars).
    void FindHighlight(int x1, int x2, int y1, int y2);
    // A value of the Y axis' unit in ADC units of a channel (the end of a threshold drag).
    int UnitToAdc(int value, int channel) const;
    bool HighlightsItems() const;
    // Appends n hits (two words each) with one item each to the selection; the hits of a location
    // bar or point, of a scatter point (false: it has none).
    void AppendRegionHits(const int64_t* words, size_t n, QPointF item);
    void AppendLocHits(size_t index, QPointF item);
    bool AppendRowHits(unsigned row, uint32_t point, QPointF item);
    SReadoutAxis ReadoutAxis(const CScaleWnd* strip, bool xAxis) const;
    // Location painting.
    void DrawLocation(QPainter& painter, int printing);
    void DrawLocShape(QPainter& painter);
    void DrawLocMesh(QPainter& painter);
    void DrawSensors(QPainter& painter);
    void DrawLocBars(QPainter& painter, int printing);
    void DrawLocPoints(QPainter& painter);
    void UpdateClassTexts();
    // The items of a picture scheme (type 13), their texts, then the sensors.
    void DrawPictureItems(QPainter& painter, int printing);
    // The JB/T(H) zones over the hit-count bars of the bar window (window type 7) in H mode.
    void DrawJbtZones(QPainter& painter);
    // The marks of the hits fixed by the pulses command: the bars, or the points, all of whose
    // hits are among the collected ones, inverted (overlapping marks of points stay visible).
    void HighlightLocBars(QPainter& painter, int printing);
    void HighlightLocPoints(QPainter& painter);
    // The scatter's marks of the collected hits, inverted like those of located points.
    void HighlightXYPoints(QPainter& painter);
    // Inverted big and small marks at logical positions; marks closer than one mark are drawn
    // once, and the overlap of two big marks is inverted back so both stay visible.
    void InvertMarks(QPainter& painter, const std::vector<QPoint>& positions);
    // The Y range of location bars after a count grew.
    void GrowLocRange(double v);
    // With the keep-shape option and both strips automatic, a location map's tighter axis is
    // widened so that a millimetre is as long across as up (on resize, after its ranges were set).
    void ApplyEqualScales();
    int m_nEqualScalesDepth = 0;

    CMarkerSpans m_Spans;
    QString m_strTip;
    std::vector<int32_t> m_arrWork; // device points of the marker painting
    // The point batch: its depth and the new points (row, index) waiting to be painted.
    int m_nPointBatch = 0;
    // In a point batch: the last range fit moved no range (it returned before rescaling) and only
    // points that moved no bound of their row came since, so a fit now would do nothing.
    bool m_bFitSettled = false;
    std::vector<std::pair<unsigned, uint32_t>> m_arrBatchPoints;
};
