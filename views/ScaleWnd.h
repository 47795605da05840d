// The axis strip of a 2-D view: a narrow child beside the plot area that draws the axis line, the
// ticks and their labels, scrolls a time axis, can be hidden or opened in the axis settings
// dialog, and keeps the axis state in one TAGScaleData record, which is also the axis part of the
// view's page state. The strips are linked to each other (partner: the perpendicular strip;
// second: the second Y strip of the X strip) and to the plot area; their ranges are the plot's.
#pragma once

#include "ClientWnd.h"
#include "LengthUnits.h"
#include "TickCalc.h"
#include "ViewRecords.h"

#include <QPen>

#include <vector>

class CGraphWnd;
class QScrollBar;

// Keys of the keyboard scrolling of a time axis.
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_RIGHT = 0x27;

// Scroll-bar codes.
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;

class CScaleWnd : public CClientWnd
{
    Q_OBJECT
public:
    // Value kinds: what the axis shows (the dialog's options and the family of views that share
    // common settings).
    static constexpr int kKindPlain = 0;
    static constexpr int kKindOscAmp = 1;
    static constexpr int kKindNormalisable = 3;
    static constexpr int kKindOscTime = 4;
    static constexpr int kKindSpectrum = 5;
    static constexpr int kKindFixed = 6;

    CScaleWnd(int isX, int xLengths, int yLengths);
    ~CScaleWnd() override;

    // The window's own creation after CClientWnd::Create: colours, pens, text metrics and strip
    // size, near side, the X strip's scroll bar. -1 when the window does not exist.
    int OnCreate();

    // Plain setters: each only stores.
    void SetMin(int from) { m_State.nFrom = from; }
    void SetMax(int to) { m_State.nTo = to; }
    void SetDisplayMin(double v) { m_State.fDisplayFrom = float(v); }
    void SetDisplayMax(double v) { m_State.fDisplayTo = float(v); }
    void EnableLogScale(int allowed) { m_bLogAllowed = allowed; }
    void SetDivisions(int divisions) { m_State.nDivisions = divisions; }
    void SetAutoDivisions(int flag) { m_State.bAutoDivisions = flag; }
    void SetValueKind(int kind) { m_nValueKind = kind; }
    void SetUnits(int units) { m_State.nUnits = units; }
    void SetChannelLabels() { m_bChannelLabels = 1; }
    // Near side (1) or far side (0), then relayout.
    void SetSide(int nearSide);

    // The automatic range, passed on to the plot area.
    void SetAutoRange(int flag);
    void SetScrolling(int flag);
    // pos >= 0: range 0..end at pos; pos < 0: range 0..max at max (the newest data).
    void SetScrollBar(int max, int pos, int end);
    // -1 and max 0 without scrolling; else the position, max = the range's upper end.
    int GetScrollState(int* max) const;
    int IsTimeView() const;
    void GetScaleData(TAGScaleData* rec) const;
    // Applies a state (1), or refuses it with the check's message (0, nothing changed).
    int SetScaleData(TAGScaleData* rec, int autoNow);
    void ApplyAmpUnits(int microvolts);
    void SetTimeUnits(int units);
    // Relayout of the strip (its place in the view, its mapping and ticks).
    void Recalc();
    void ScrollByKey(int key, int count);
    void PublishCommonSettings();
    void ApplyCommonX(int fromScroll);
    void ApplyCommonY(int second);
    void ResetColors();
    void UpdateUnits();
    // Draws the strip into a printer rectangle and takes its room from it; 0 without a painter,
    // with an empty rectangle or for a hidden strip.
    int Print(QPainter* dc, QRect* rect);

    // Commands of the strip's menu.
    void OnProperties();
    void OnHideScale();
    void OnShowOtherScale();

    // The ticks of the current layout.
    void LayoutTicks();
    void CalcTicks();
    // The strip's place in the view's client area.
    QRect CalcPlacement() const;

    // The scroll position a scroll code or key asks for, clamped to 0..upper.
    static int ScrollTarget(int code, int pos, int trackPos, int line, int halfWidth, int upper);
    static int KeyTarget(int key, int count, int pos, int line, int halfWidth, int upper);

    // Not used by a strip.
    void SetUnitsPerPixel(double, double) override {}
    void ResetSelection() override {}

    TAGScaleData m_State;
    std::vector<TAGTick> m_pTicks;
    int m_nTicks = 0;
    QScrollBar* m_ScrollBar = nullptr;
    CGraphWnd* m_pGraph = nullptr;
    CScaleWnd* m_pPartner = nullptr;
    double m_dLabelFactor = 1.0;
    double m_dTimeFactor = 1.0;
    int m_nDecimals = 0;
    int m_nDefDivisions = 5;
    int m_nDivisions = 5;
    double m_dLogA = 0, m_dLogB = 0;
    int m_bXAxis = 0;
    int m_bChannelLabels = 0;
    int m_nValueKind = kKindPlain;
    int m_bLogAllowed = 0;
    int m_nWidth = 40;
    int m_nHeight = 20;
    CScaleWnd* m_pSecond = nullptr;
    int m_bRecalcBusy = 0;
    QPen m_Pen;
    QPen m_PrintPen;
    int m_nCharWidth = 6;
    int m_nHalfHeight = 6;
    CLengthUnits m_LengthUnits;
    int m_bXLengths = 0;
    int m_bYLengths = 0;

protected:
    void DrawContent(QPainter& painter, int printing) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The ticks of the state on a mapping (the screen's, or a printer rectangle's).
    std::vector<TAGTick> TicksFor(const CClientMapping& map);
    // Draws ticks and labels; the strip's rectangle in device units of the painter.
    void DrawTicks(QPainter& painter, const std::vector<TAGTick>& ticks, const CClientMapping& map,
                   const QRect& strip, int printing);
    // A tick's label as drawn (lengths in the current unit).
    QString LabelText(const TAGTick& tick) const;
    // The top of a Y label centred on its tick and kept inside the strip.
    static double LabelTop(double tickY, int textHeight, const QRect& strip);
    // Applies a new scroll position: range, relayout, publication when scrolling is synchronised.
    void ApplyScrollPos(int pos);
    void OnScrollValue(int value);
    // The scroll line: one second in raw units.
    int ScrollLine() const;
    void ApplyColors(uint32_t crBack, uint32_t crScale);
    bool IsLive(const CScaleWnd* strip) const;

    bool m_bSettingScroll = false;
};
