/*
 * Keeps, lays out and draws one axis strip of a plot, on screen and on paper. The shared state is
 * m_State: property changes, scrolling and the kernel's common settings alter it, pass the new
 * range or flags to the view and the graph, and then call Recalc. Recalc places the strip and
 * rebuilds the mapping and the ticks that DrawContent later paints, while Print builds its own for
 * the paper. The view must be attached before OnCreate, and Recalc does nothing until a
 * perpendicular partner is attached too.
 */
#include "ScaleWnd.h"

#include "2DView.h"
#include "ColorRef.h"
#include "GraphWnd.h"
#include "KernelViewWords.h"
#include "ScaleData.h"
#include "ScaleSetupDlg.h"
#include "ViewFrame.h"
#include "ViewMessages.h"
#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Used when the axis is constructed while GetViewKernel gives no kernel; otherwise the kernel's
// colour words decide.
constexpr uint32_t kDefaultBack = 0x707000;
constexpr uint32_t kDefaultScale = 0xC0C0C0;

} // namespace

// Fills the state with default settings and the current colours. No view is needed yet: measuring
// the font and making the scroll bar wait for OnCreate.
CScaleWnd::CScaleWnd(int isX, int xLengths, int yLengths)
{
    CKernel* kernel = GetViewKernel();
    const uint32_t back = kernel ? kwords::ClrBack(*kernel) : kDefaultBack;
    const uint32_t scale = kernel ? kwords::ClrScale(*kernel) : kDefaultScale;
    CScaleData::Init(m_State, back, scale);
    m_bXAxis = isX ? 1 : 0;
    m_bXLengths = xLengths;
    m_bYLengths = yLengths;
    m_crBack = back;
    m_crText = scale;
    SetRole(isX ? 0 : 1);
    m_Pen = QPen(ColorFromRef(scale), 0);
    m_PrintPen = QPen(Qt::black, 0);
}

CScaleWnd::~CScaleWnd() = default;

// Returns -1 when no view is attached and 0 on success. The character sizes measured here are
// reused for each screen drawing, so a later font change would not reach the tick lengths by
// itself.
int CScaleWnd::OnCreate()
{
    if (!m_pView)
        return -1;
    SetTextColor(m_State.crScale, 1);
    m_Pen = QPen(ColorFromRef(m_State.crScale), 0);
    m_PrintPen = QPen(Qt::black, 0);
    const QFontMetrics fm(font());
    m_nCharWidth = std::max(1, fm.averageCharWidth());
    m_nHalfHeight = std::max(1, fm.height() / 2);
    // Room for a label of six digits beside the tick (digits are wider than the average character
    // in most fonts: a logarithmic axis up to 100000 lost its first digit).
    m_nWidth = std::max(7 * m_nCharWidth + 1, fm.horizontalAdvance(QStringLiteral("000000")) + m_nCharWidth + 4);
    m_nHeight = int((fm.height() + fm.leading()) * 1.2);
    m_State.bNearSide = 1;
    // A Y axis gets no scroll bar, so m_ScrollBar stays null there and the scrolling methods test
    // it first. The bar starts with the empty range 0..0.
    if (m_bXAxis) {
        m_ScrollBar = new QScrollBar(Qt::Horizontal, this);
        m_ScrollBar->setRange(0, 0);
        m_ScrollBar->setVisible(m_State.bScrolling != 0);
        // Qt emits valueChanged for changes made by code as well as by the user. Code that moves
        // the bar therefore raises m_bSettingScroll first, and OnScrollValue ignores the signal.
        connect(m_ScrollBar, &QScrollBar::valueChanged, this, [this](int v) { OnScrollValue(v); });
    }
    return 0;
}

// Relatives of this strip are laid out or shown only after this test: the pointer may be null, and
// a strip without a view has nothing to be placed in.
bool CScaleWnd::IsLive(const CScaleWnd* strip) const
{
    return strip && strip->m_pView;
}

// ---- setters and state ---------------------------------------------------------------------------

void CScaleWnd::SetSide(int nearSide)
{
    m_State.bNearSide = nearSide;
    Recalc();
}

// The flag is kept even without a graph. The graph is told the scrolling flag along with an X axis
// and the side along with a Y axis.
void CScaleWnd::SetAutoRange(int flag)
{
    m_State.bAuto = flag;
    if (!m_pGraph)
        return;
    if (m_bXAxis)
        m_pGraph->SetXAutoRange(flag, m_State.bScrolling);
    else
        m_pGraph->SetYAutoRange(flag, m_State.bNearSide);
}

void CScaleWnd::SetScrolling(int flag)
{
    m_State.bScrolling = flag;
    if (!m_ScrollBar)
        return;
    m_ScrollBar->setVisible(flag != 0);
    // Puts the bar back to range 0..0 at position 0, so no position survives from the previous
    // mode.
    SetScrollBar(0, 0, 0);
}

// A position of 0 or more uses the range 0..end and ignores max. A negative position means "stand
// at the end": the range becomes 0..max and the bar goes to max. For example (500, -1, 0) gives
// range 0..500 with value 500, while (0, 120, 800) gives range 0..800 with value 120.
void CScaleWnd::SetScrollBar(int max, int pos, int end)
{
    if (!m_ScrollBar)
        return;
    // Both setRange and setValue can emit valueChanged; without the flag each would come back
    // through OnScrollValue as a user scroll and move the axis range.
    m_bSettingScroll = true;
    if (pos >= 0) {
        m_ScrollBar->setRange(0, std::max(end, 0));
        m_ScrollBar->setValue(pos);
    } else {
        m_ScrollBar->setRange(0, std::max(max, 0));
        m_ScrollBar->setValue(max);
    }
    // ScrollLine can round to 0 when one stored unit is longer than two seconds, and a width below
    // 2 halves to 0; the lower limit of 1 keeps the arrows and pages moving. A page is half the
    // visible width: 600 units give 300.
    m_ScrollBar->setSingleStep(std::max(ScrollLine(), 1));
    m_ScrollBar->setPageStep(std::max(m_State.nScrollWidth / 2, 1));
    m_bSettingScroll = false;
}

// Without active scrolling the result is -1 and the maximum 0, so a caller can tell "not
// scrolling" from position 0.
int CScaleWnd::GetScrollState(int* max) const
{
    if (!m_State.bScrolling || !m_ScrollBar) {
        if (max)
            *max = 0;
        return -1;
    }
    if (max)
        *max = m_ScrollBar->maximum();
    return m_ScrollBar->value();
}

int CScaleWnd::IsTimeView() const
{
    return m_pView ? m_pView->m_bTimeAxis : 0;
}

void CScaleWnd::GetScaleData(TAGScaleData* rec) const
{
    if (rec)
        *rec = m_State;
}

// Changes the pen, the text and the background but not the colours in m_State, which the caller
// must store itself. Both are needed: tick lines use m_Pen, while labels take m_State.crScale. The
// plot's background follows the X axis alone, so the view is not recoloured once per strip.
void CScaleWnd::ApplyColors(uint32_t crBack, uint32_t crScale)
{
    SetBkColor(crBack, 0);
    m_Pen = QPen(ColorFromRef(crScale), 0);
    SetTextColor(crScale, 1);
    if (m_bXAxis && m_pView)
        m_pView->SetBackground(crBack);
}

// Takes over a whole record and writes the accepted state back into it. Returns 0 for a null
// record or one that Check refuses, after its message, and then neither the state nor the caller's
// record has changed. With autoNow set, an automatic axis is also rescaled at once.
int CScaleWnd::SetScaleData(TAGScaleData* rec, int autoNow)
{
    if (!rec)
        return 0;
    // An identical record skips the whole block but still gets the visibility, layout and repaint
    // below, so calling with the current state acts as a refresh.
    if (std::memcmp(rec, &m_State, sizeof(m_State)) != 0) {
        TAGScaleData r = *rec;
        if (const uint32_t msg = CScaleData::Check(r)) {
            CMsgMan::ErrMsg(msg);
            return 0;
        }
        if (r.crBack != m_State.crBack || r.crScale != m_State.crScale)
            ApplyColors(r.crBack, r.crScale);
        if (m_bXAxis && IsTimeView()) {
            // A unit outside seconds to hours becomes 0, which SetTimeUnits treats as seconds.
            if (r.nUnits < SCALE_UNITS_SEC || r.nUnits > SCALE_UNITS_HOUR)
                r.nUnits = 0;
            m_State.nUnits = r.nUnits;
            SetTimeUnits(r.nUnits);
        }
        if (!m_bXAxis && m_nValueKind == kKindOscAmp) {
            if (r.nUnits > SCALE_UNITS_DB)
                r.nUnits = 0;
            m_State.nUnits = r.nUnits;
            // Labels are not scaled for amplitude units; the graph is told the unit instead, as 1
            // for MKV, 2 for DB and 0 for ADC.
            m_dLabelFactor = 1.0;
            if (m_pGraph)
                m_pGraph->SetAmpUnit(r.nUnits == SCALE_UNITS_MKV ? 1 : r.nUnits == SCALE_UNITS_DB ? 2 : 0);
            if (m_pView) {
                const uint32_t id = r.nUnits == SCALE_UNITS_MKV  ? viewstr::IDS_OSC_MKV_TITLE
                                    : r.nUnits == SCALE_UNITS_DB ? viewstr::IDS_OSC_DB_TITLE
                                                                 : viewstr::IDS_OSC_ADC_TITLE;
                // Keeps the text before the first dot and replaces the rest with the unit's title:
                // "A. old" becomes "A. new". A title without a dot is kept whole and gets the unit
                // appended.
                const QString title = m_pView->GetTitle();
                m_pView->SetTitle(
                    QStringLiteral("%1. %2").arg(title.section(QLatin1Char('.'), 0, 0), zk::LoadString(id)));
            }
            // An automatic amplitude range is symmetric about zero. Its half-height is the largest
            // amplitude in the buffer when the kernel autoscales and a graph exists, otherwise the
            // kernel's ADC maximum. A result of 2048 gives -2048..2048; zero or less, or no
            // kernel, leaves the range of the record.
            if (r.bAuto) {
                CKernel* kernel = GetViewKernel();
                int a = 0;
                if (kernel)
                    a = kernel->H_IsOSCAutoScale() && m_pGraph ? m_pGraph->GetMaxBufferAmp()
                                                               : int(kernel->H_GetSdoMaxADCBit());
                if (a > 0) {
                    r.nFrom = -a;
                    r.nTo = a;
                }
            }
        }
        if (r.bLog) {
            // A logarithm needs a positive start, so the lower end is raised to 1 before the
            // coefficients are derived.
            if (r.nFrom < 1)
                r.nFrom = 1;
            const double a = r.nFrom, b = r.nTo;
            if (b > a) {
                // Chooses A and B so that A*log10(v)+B gives a at v=a and b at v=b; logarithmic
                // positions then fill the same range as linear ones. For 1..1000, l is 3, A is 333
                // and B is 1, so 10 lands at 334 and 100 at 667. An empty or reversed range keeps
                // the old coefficients, as l would be zero or negative.
                const double l = std::log10(b / a);
                m_dLogA = (b - a) / l;
                m_dLogB = (std::log10(b) * a - std::log10(a) * b) / l;
            }
        }
        // Both marks compare the new record with the old state, so they must be taken before
        // m_State is overwritten below.
        const bool displayMark = r.wNormalise != m_State.wNormalise || r.wMarker != m_State.wMarker;
        const bool scrollMark = r.bScrolling != m_State.bScrolling || r.nScrollWidth != m_State.nScrollWidth;
        // The side held before this call picks the branch. A near-side axis passes its range and
        // automatic flag to the view and the graph. A far-side one passes no range, and an
        // automatic far-side Y axis asks the graph for the ApplyImpLineRange scaling instead.
        if (m_State.bNearSide) {
            const bool yMark = !m_bXAxis && r.bAuto && autoNow;
            const bool xMark = m_bXAxis && r.bAuto && autoNow;
            if (autoNow && r.bAuto)
                m_nDefDivisions = r.nDivisions;
            m_nDivisions = r.nDivisions;
            // Stored before the view and the graph are called, so anything they read back from
            // this strip is already the new state.
            m_State = r;
            if (m_pView)
                m_pView->SetAxisRange(m_bXAxis, r.nFrom, r.nTo);
            if (m_pGraph) {
                if (m_bXAxis)
                    m_pGraph->SetXAutoRange(r.bAuto, r.bScrolling);
                else
                    m_pGraph->SetYAutoRange(r.bAuto, r.bNearSide);
                if (yMark)
                    m_pGraph->AutoScale(1, 0);
                if (xMark)
                    m_pGraph->AutoScale(0, 1);
            }
        } else {
            m_nDivisions = r.nDivisions;
            m_State = r;
            if (!m_bXAxis && r.bAuto && autoNow && m_pGraph)
                m_pGraph->ApplyImpLineRange();
        }
        if (m_pGraph && displayMark)
            m_pGraph->AutoScale(0, 0);
        // Switching scrolling or changing its width alters which stretch is shown, so the graph
        // rescales X even when autoNow is 0.
        if (scrollMark) {
            if (m_pGraph)
                m_pGraph->AutoScale(0, 1);
            if (m_ScrollBar)
                m_ScrollBar->setVisible(m_State.bScrolling != 0);
        }
        *rec = m_State;
    }
    // m_State already holds the new visibility, so the show or hide event raised here finds
    // nothing to change and starts no layout of its own.
    setVisible(m_State.bVisible != 0);
    for (CScaleWnd* other : {m_pPartner, m_pSecond})
        if (IsLive(other))
            other->Recalc();
    Recalc();
    if (m_pGraph)
        m_pGraph->Invalidate();
    return 1;
}

// A nonzero argument forces unit 1 over the stored unit without changing m_State.nUnits; with 0
// the stored unit decides. Does nothing for an X axis or for another kind of value.
void CScaleWnd::ApplyAmpUnits(int microvolts)
{
    if (m_bXAxis || m_nValueKind != kKindOscAmp)
        return;
    m_dLabelFactor = 1.0;
    if (m_pGraph)
        m_pGraph->SetAmpUnit(microvolts || m_State.nUnits == SCALE_UNITS_MKV ? 1
                             : m_State.nUnits == SCALE_UNITS_DB              ? 2
                                                                             : 0);
}

// A stored value times m_dTimeFactor is in seconds, so minutes and hours divide the factor by 60
// or 3600. With a factor of 0.5, stored 240 is labelled 120 in seconds and 2 in minutes. Any other
// unit code counts as seconds.
void CScaleWnd::SetTimeUnits(int units)
{
    uint32_t id = viewstr::IDS_TIME_SEC;
    m_dLabelFactor = m_dTimeFactor;
    if (units == SCALE_UNITS_MIN) {
        m_dLabelFactor = m_dTimeFactor / 60;
        id = viewstr::IDS_TIME_MIN;
    } else if (units == SCALE_UNITS_HOUR) {
        m_dLabelFactor = m_dTimeFactor / 3600;
        id = viewstr::IDS_TIME_HOUR;
    }
    if (!m_pView)
        return;
    const QString title = m_pView->GetTitle();
    // The unit in the title stands after the last slash and one more character: "t / s" keeps "t /
    // " and gets the new unit. Without a slash just the first character is kept.
    const qsizetype slash = title.lastIndexOf(QLatin1Char('/'));
    const QString head = slash >= 0 ? title.left(slash + 2) : title.left(1);
    m_pView->SetTitle(head + zk::LoadString(id));
}

// ---- layout and ticks ------------------------------------------------------------------------------

QRect CScaleWnd::CalcPlacement() const
{
    return m_pView ? m_pView->StripRect(this) : geometry();
}

void CScaleWnd::Recalc()
{
    // An axis without a perpendicular partner or a view is not laid out here, so early setters may
    // call Recalc before the strips are joined.
    if (!m_pPartner || !m_pView)
        return;
    // The perpendicular strips first (each skips the strip that is relaying it out), then the
    // plot area, then this strip.
    for (CScaleWnd* other : {m_pPartner, m_pSecond})
        if (IsLive(other) && !other->m_bRecalcBusy && !m_bRecalcBusy) {
            // The flag stops endless recursion between strips. While X is busy, the Recalc of its
            // Y partner sees the flag and skips X, lays itself out and returns. The flag is
            // dropped before the plot area is arranged.
            m_bRecalcBusy = 1;
            other->Recalc();
            m_bRecalcBusy = 0;
        }
    m_pView->Relayout(1);
    const QRect place = CalcPlacement();
    // A changed size may already lay out the ticks through resizeEvent; the call below is still
    // needed, because a new range or unit leaves the geometry as it was.
    if (place != geometry())
        setGeometry(place);
    LayoutTicks();
}

// Gives the strip a logical rectangle with the axis values along it and pixels across it. Across,
// 0 lies on the edge facing the plot, so the far side swaps the two ends. On a Y axis nTo is at
// the top, which makes values grow upwards.
void CScaleWnd::LayoutTicks()
{
    const int w = width(), h = height();
    if (m_bXAxis) {
        m_rcRange = m_State.bNearSide ? SDataRange{m_State.nFrom, 0, m_State.nTo, h}
                                      : SDataRange{m_State.nFrom, h, m_State.nTo, 0};
        // The bar takes the lower third of the strip: a height of 30 puts it at 20 with a height
        // of 10.
        if (m_ScrollBar)
            m_ScrollBar->setGeometry(0, h - h / 3, w, std::max(h / 3, 1));
    } else {
        m_rcRange = m_State.bNearSide ? SDataRange{w, m_State.nTo, 0, m_State.nFrom}
                                      : SDataRange{0, m_State.nTo, w, m_State.nFrom};
    }
    ApplyMapping();
    CalcTicks();
}

void CScaleWnd::CalcTicks()
{
    m_pTicks = TicksFor(m_Map);
    m_nTicks = int(m_pTicks.size());
    Invalidate();
}

// The mapping is a parameter because tick places depend on the device: CalcTicks passes the
// screen's mapping and Print the paper's, and printing leaves the stored screen ticks alone.
std::vector<TAGTick> CScaleWnd::TicksFor(const CClientMapping& map)
{
    CTickCalc::SParams p;
    p.nDivisions = m_nDivisions;
    p.nDecimals = m_nDecimals;
    p.dLabelFactor = m_dLabelFactor;
    p.dTimeFactor = m_dTimeFactor;
    p.dLogA = m_dLogA;
    p.dLogB = m_dLogB;
    p.bXAxis = m_bXAxis != 0;
    p.bChannelLabels = m_bChannelLabels != 0;
    const bool isX = m_bXAxis != 0;
    p.toLogical = [&map, isX](int v) { return isX ? map.XToLogical(v, true, 0) : map.YToLogical(v, true); };
    // Gives an empty name for a negative index or when there is no kernel.
    p.channelName = [](int index) {
        CKernel* kernel = GetViewKernel();
        return kernel && index >= 0 ? kernel->H_GetChanString(UINT(index), 0, 0, -1) : QString();
    };
    try {
        return CTickCalc::Calc(m_State, p);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported and leaves the axis without ticks; DrawTicks then
        // returns at once on the empty list.
        CMsgMan::ErrMsg(viewstr::IDS_TICKS_NO_MEMORY);
        return {};
    }
}

void CScaleWnd::resizeEvent(QResizeEvent*)
{
    LayoutTicks();
}

// Catches a strip shown by a direct call from elsewhere and brings m_State into line. This class
// sets the state before it calls show or setVisible, so its own changes do not cause a second
// layout here.
void CScaleWnd::showEvent(QShowEvent*)
{
    if (m_State.bVisible != 1) {
        m_State.bVisible = 1;
        Recalc();
    }
}

void CScaleWnd::hideEvent(QHideEvent*)
{
    // Only an explicit hide of the strip counts (not a hidden window around it).
    if (isHidden() && m_State.bVisible != 0) {
        m_State.bVisible = 0;
        Recalc();
    }
}

// ---- drawing -----------------------------------------------------------------------------------------

QString CScaleWnd::LabelText(const TAGTick& tick) const
{
    // Length labels are made from the finished decimal text, parsed back and formatted in the
    // current length unit, so they carry the rounding of that text. Blank labels are passed
    // through, since there is no number to parse.
    QString text = CTickCalc::Label(tick);
    const bool lengths = m_bXAxis ? m_bXLengths : m_bYLengths;
    if (lengths && !text.trimmed().isEmpty())
        text = m_LengthUnits.FormatLength(zk::ParseDecimal(text), 0);
    return text;
}

// Centres the text on its tick, then pushes it inside the strip. With text 16 high and a strip
// from 0 to 99, a tick at 2 would give -6 and becomes 0, while a tick at 98 would give 90 and
// becomes 84.
double CScaleWnd::LabelTop(double tickY, int textHeight, const QRect& strip)
{
    return std::clamp(tickY - textHeight / 2.0, double(strip.top()), double(strip.bottom() + 1 - textHeight));
}

void CScaleWnd::DrawContent(QPainter& painter, int printing)
{
    DrawTicks(painter, m_pTicks, m_Map, rect(), printing);
}

// Draws ticks and labels for both the screen and paper. Printing measures the painter's own font,
// because the sizes cached by OnCreate belong to the screen. An empty label marks a minor tick.
// The painter's state is saved and restored around the work.
void CScaleWnd::DrawTicks(QPainter& p, const std::vector<TAGTick>& all, const CClientMapping& map,
                          const QRect& strip, int printing)
{
    if (all.empty())
        return;
    size_t count = all.size();
    if (printing && m_bXAxis)
        --count; // the last tick of a printed X axis stands at the corner
    if (count == 0)
        return;
    p.save();
    p.setPen(printing ? m_PrintPen : m_Pen);
    const QFontMetrics fm(p.font());
    const int charW = printing ? std::max(fm.averageCharWidth(), 1) : m_nCharWidth;
    const int half = printing ? std::max(fm.height() / 2, 1) : m_nHalfHeight;
    const int textH = fm.height();
    const bool nearSide = m_State.bNearSide != 0;
    const QColor textColour = printing ? QColor(Qt::black) : ColorFromRef(m_State.crScale);
    // The labels' places first: an axis too short for all of them leaves some out rather than
    // drawing them over each other.
    std::vector<CTickCalc::SExtent> extents;
    std::vector<size_t> labelled;
    // Measures each label exactly where it will be drawn, along the axis: its width for X, its
    // height for Y after the shift into the strip. Changing the drawing offsets below without
    // these would make the overlap test judge the wrong places.
    for (size_t i = 0; i < count; ++i) {
        const TAGTick& t = all[i];
        if (t.szLabel[0] == 0)
            continue;
        if (m_bXAxis) {
            const double x = map.LogicalToDeviceX(t.nPos) + charW / 2.0;
            extents.push_back({x, x + fm.horizontalAdvance(LabelText(t))});
        } else {
            const double top = LabelTop(map.LogicalToDeviceY(t.nPos), textH, strip);
            extents.push_back({top, top + textH});
        }
        labelled.push_back(i);
    }
    const std::vector<bool> shownLabels = CTickCalc::LabelsShown(extents, m_bXAxis ? charW : 0);
    std::vector<bool> drawLabel(count, false);
    // The answers are numbered by labelled tick, not by tick; this spreads them back. With labels
    // on ticks 0, 5 and 10, the second answer goes to drawLabel[5].
    for (size_t k = 0; k < labelled.size(); ++k)
        drawLabel[labelled[k]] = shownLabels[k];

    if (m_bXAxis) {
        // The half pixel puts the line in the middle of a pixel row. The near side uses the top
        // edge and the far side the bottom edge, the one that faces the plot in each case.
        const double lineY = nearSide ? strip.top() + 0.5 : strip.bottom() + 0.5;
        // On paper Print draws the axis line itself.
        if (!printing)
            p.drawLine(QPointF(strip.left(), lineY), QPointF(strip.right() + 1, lineY));
        for (size_t i = 0; i < count; ++i) {
            const TAGTick& t = all[i];
            const bool minor = t.szLabel[0] == 0;
            const double x = map.LogicalToDeviceX(t.nPos);
            // Minor ticks are half as long on a logarithmic axis; on a linear one they are as long
            // as the labelled ticks.
            const double len = minor && m_State.bLog ? half / 2.0 : half;
            p.setPen(printing ? m_PrintPen : m_Pen);
            p.drawLine(QPointF(x, lineY), QPointF(x, nearSide ? lineY + len : lineY - len));
            if (minor || !drawLabel[i])
                continue;
            p.setPen(textColour);
            const double top = nearSide ? lineY + 1 : lineY - 1 - textH;
            // The width of 1000 is just ample room: the text is left-aligned and unclipped, so a
            // long label is not cut.
            p.drawText(QRectF(x + charW / 2.0, top, 1000, textH),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, LabelText(t));
        }
    } else {
        const double lineX = nearSide ? strip.right() + 0.5 : strip.left() + 0.5;
        if (!printing)
            p.drawLine(QPointF(lineX, strip.top()), QPointF(lineX, strip.bottom() + 1));
        for (size_t i = 0; i < count; ++i) {
            const TAGTick& t = all[i];
            const bool minor = t.szLabel[0] == 0;
            const double y = map.LogicalToDeviceY(t.nPos);
            const double len = minor && m_State.bLog ? charW / 2.0 : charW;
            p.setPen(printing ? m_PrintPen : m_Pen);
            p.drawLine(QPointF(lineX, y), QPointF(nearSide ? lineX - len : lineX + len, y));
            if (minor || !drawLabel[i])
                continue;
            p.setPen(textColour);
            // Labels centred on their tick, kept inside the strip; near-side labels end at one
            // distance from the axis line.
            const double top = LabelTop(y, textH, strip);
            if (nearSide)
                p.drawText(QRectF(strip.left(), top, lineX - charW - 2 - strip.left(), textH),
                           Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, LabelText(t));
            else
                p.drawText(QRectF(lineX + charW + 2, top, 1000, textH),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, LabelText(t));
        }
    }
    p.restore();
}

// Draws the axis along its edge of rect and then shrinks rect to the area left over. Returns 0 and
// leaves rect alone when there is nothing to draw on, the axis is hidden or it has no partner.
int CScaleWnd::Print(QPainter* dc, QRect* rect)
{
    if (!dc || !rect || rect->isEmpty() || !m_State.bVisible || !m_pPartner)
        return 0;
    dc->save();
    const QFontMetrics fm(dc->font());
    const int lineH = std::max(fm.height(), 1);
    const int avgW = std::max(fm.averageCharWidth(), 1);
    const bool nearSide = m_State.bNearSide != 0;
    QRect strip;
    CClientMapping map;
    if (m_bXAxis) {
        // The depth of three text lines here must match what a Y axis leaves free below, just as
        // the Y width of eight characters must match what the X axis leaves. With lines of 16 and
        // characters of 7 that is 48 and 56; different numbers would make the strips overlap or
        // gape at the corners.
        const int h = 3 * lineH;
        strip = nearSide ? QRect(rect->left(), rect->bottom() + 1 - h, rect->width(), h)
                         : QRect(rect->left(), rect->top(), rect->width(), h);
        for (const CScaleWnd* y : {m_pPartner, m_pSecond}) {
            if (!IsLive(y) || !y->m_State.bVisible)
                continue;
            // A near-side Y axis stands at the left and a far-side one at the right, so each
            // visible one shortens the X strip at its own end.
            if (y->m_State.bNearSide)
                strip.setLeft(strip.left() + 8 * avgW);
            else
                strip.setRight(strip.right() - 8 * avgW);
        }
        map.Apply(nearSide ? SDataRange{m_State.nFrom, 0, m_State.nTo, strip.height()}
                           : SDataRange{m_State.nFrom, strip.height(), m_State.nTo, 0},
                  strip.width(), strip.height());
    } else {
        const int w = 8 * avgW;
        strip = nearSide ? QRect(rect->left(), rect->top(), w, rect->height())
                         : QRect(rect->right() + 1 - w, rect->top(), w, rect->height());
        if (IsLive(m_pPartner) && m_pPartner->m_State.bVisible) {
            if (m_pPartner->m_State.bNearSide)
                strip.setBottom(strip.bottom() - 3 * lineH);
            else
                strip.setTop(strip.top() + 3 * lineH);
        }
        map.Apply(nearSide ? SDataRange{strip.width(), m_State.nTo, 0, m_State.nFrom}
                           : SDataRange{0, m_State.nTo, strip.width(), m_State.nFrom},
                  strip.width(), strip.height());
    }
    // The mapping was built for a strip starting at 0,0; this moves it to the strip's place on the
    // page, so it must come before the ticks are calculated and drawn.
    map.SetDeviceOrigin(QPointF(strip.topLeft()));
    const std::vector<TAGTick> ticks = TicksFor(map);
    DrawTicks(*dc, ticks, map, strip, 1);
    // The axis line along the edge facing the plot; doubled on the near side.
    dc->setPen(m_PrintPen);
    if (m_bXAxis) {
        const double y = nearSide ? strip.top() + 0.5 : strip.bottom() + 0.5;
        dc->drawLine(QPointF(strip.left(), y), QPointF(strip.right() + 1, y));
        // The second line lies one unit outside the strip, on the plot's side.
        if (nearSide)
            dc->drawLine(QPointF(strip.left(), y - 1), QPointF(strip.right() + 1, y - 1));
    } else {
        const double x = nearSide ? strip.right() + 0.5 : strip.left() + 0.5;
        dc->drawLine(QPointF(x, strip.top()), QPointF(x, strip.bottom() + 1));
        if (nearSide)
            dc->drawLine(QPointF(x + 1, strip.top()), QPointF(x + 1, strip.bottom() + 1));
    }
    if (m_bXAxis) {
        if (nearSide)
            rect->setBottom(strip.top() - 1);
        else
            rect->setTop(strip.bottom() + 1);
    } else {
        if (nearSide)
            rect->setLeft(strip.right() + 1);
        else
            rect->setRight(strip.left() - 1);
    }
    dc->restore();
    return 1;
}

// ---- scrolling -----------------------------------------------------------------------------------

int CScaleWnd::ScrollLine() const
{
    // One arrow step is one second in stored units: a time factor of 0.01 gives 100. A factor of
    // zero or less cannot be divided by and gives 1.
    return m_dTimeFactor > 0 ? RoundToInt(1.0 / m_dTimeFactor) : 1;
}

// Works in 64 bits so that adding a step near the integer limit cannot overflow, then limits the
// result to 0..upper. From 10, a page left with half-width 30 gives -20 and so 0. A negative upper
// counts as 0.
int CScaleWnd::ScrollTarget(int code, int pos, int trackPos, int line, int halfWidth, int upper)
{
    int64_t target = pos;
    switch (code) {
    case SB_LINELEFT:
        target = int64_t(pos) - line;
        break;
    case SB_LINERIGHT:
        target = int64_t(pos) + line;
        break;
    case SB_PAGELEFT:
        target = int64_t(pos) - halfWidth;
        break;
    case SB_PAGERIGHT:
        target = int64_t(pos) + halfWidth;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        target = trackPos;
        break;
    default: // SB_TOP, SB_BOTTOM, SB_ENDSCROLL and codes from 9 up keep the position
        break;
    }
    return int(std::clamp<int64_t>(target, 0, std::max(upper, 0)));
}

int CScaleWnd::KeyTarget(int key, int count, int pos, int line, int halfWidth, int upper)
{
    int64_t target = pos;
    switch (key) {
    case VK_PRIOR:
        target = int64_t(pos) - halfWidth;
        break;
    case VK_NEXT:
        target = int64_t(pos) + halfWidth;
        break;
    case VK_END:
        target = upper;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_LEFT:
        target = int64_t(pos) - int64_t(count) * line;
        break;
    case VK_RIGHT:
        target = int64_t(pos) + int64_t(count) * line;
        break;
    default:
        break;
    }
    return int(std::clamp<int64_t>(target, 0, std::max(upper, 0)));
}

void CScaleWnd::ScrollByKey(int key, int count)
{
    if (!m_State.bScrolling || !m_ScrollBar)
        return;
    ApplyScrollPos(KeyTarget(key, count, m_ScrollBar->value(), ScrollLine(), m_State.nScrollWidth / 2,
                             m_ScrollBar->maximum()));
}

void CScaleWnd::OnScrollValue(int value)
{
    // Skips the signals raised while code moves the bar; just the user's own moves go on to
    // ApplyScrollPos.
    if (m_bSettingScroll || !m_State.bScrolling)
        return;
    ApplyScrollPos(value);
}

// Moves the visible window to start at pos with its width unchanged: position 1200 with width 600
// shows 1200..1800. Both dragging and keys end here.
void CScaleWnd::ApplyScrollPos(int pos)
{
    if (!m_ScrollBar)
        return;
    pos = std::clamp(pos, 0, std::max(m_ScrollBar->maximum(), 0));
    // Both tests are needed: after a drag the bar already stands at pos but the range does not,
    // and after a key press neither does.
    if (pos == m_State.nFrom && pos == m_ScrollBar->value())
        return;
    m_bSettingScroll = true;
    m_ScrollBar->setValue(pos);
    m_bSettingScroll = false;
    m_State.nFrom = pos;
    // Added in 64 bits and capped, since a position near the integer limit plus the width would
    // overflow.
    m_State.nTo = int(std::min<int64_t>(int64_t(pos) + m_State.nScrollWidth, INT32_MAX));
    if (m_pView)
        m_pView->SetAxisRange(m_bXAxis, m_State.nFrom, m_State.nTo);
    Recalc();
    if (m_pGraph)
        m_pGraph->Invalidate();
    CKernel* kernel = GetViewKernel();
    // With synchronised scrolling the new range is offered to the other axes. They move their bars
    // through SetScrollBar, under its flag, so they do not publish in turn.
    if (kernel && kernel->m_bSyncScroll)
        PublishCommonSettings();
}

// ---- common settings -------------------------------------------------------------------------------

void CScaleWnd::PublishCommonSettings()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    // The shared words hold values times the time factor, so axes with different factors can
    // exchange them. A start of 1200 at 0.01 is published as 12, and an axis with factor 0.5 reads
    // it back as 24. Rounding to whole numbers loses fractions.
    const double tf = m_dTimeFactor;
    kwords::ComForX(*kernel) = m_bXAxis ? 1 : 0;
    kwords::ComFrom(*kernel) = RoundToInt(m_State.nFrom * tf);
    kwords::ComTo(*kernel) = RoundToInt(m_State.nTo * tf);
    kwords::ComScrollWidth(*kernel) = RoundToInt(m_State.nScrollWidth * tf);
    int max = 0;
    const int pos = GetScrollState(&max);
    kwords::ComScrollPos(*kernel) = RoundToInt(pos * tf);
    kwords::ComScrollMax(*kernel) = RoundToInt(max * tf);
    // Notified last, when the words are complete, because the receivers read the range from the
    // words.
    if (CViewFrame* frame = GetViewFrame())
        frame->PostNotify(FRAME_NOTIFY_COMMON_AXIS, 1);
}

// Takes the shared range over, converted to this axis's units. After a scroll, an axis that does
// not scroll ignores it and a scrolling one takes the range and width; otherwise divisions,
// automatic mode and scrolling are copied as well.
void CScaleWnd::ApplyCommonX(int fromScroll)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || (fromScroll && !m_State.bScrolling))
        return;
    // The factor is a divisor here, so zero or less is replaced by 1.
    const double tf = m_dTimeFactor > 0 ? m_dTimeFactor : 1.0;
    const int from = RoundToInt(kwords::ComFrom(*kernel) / tf);
    const int to = RoundToInt(kwords::ComTo(*kernel) / tf);
    const int width = RoundToInt(kwords::ComScrollWidth(*kernel) / tf);
    bool changed = false;
    if (fromScroll) {
        changed = width != m_State.nScrollWidth;
    } else {
        m_State.nDivisions = m_nDivisions = kwords::ComDivisions(*kernel);
        if (kwords::ComAuto(*kernel))
            m_nDefDivisions = kwords::ComDivisions(*kernel);
        // Compared before the next lines overwrite the old flags. Turning automatic mode on,
        // switching scrolling or a new width calls for rescaling; turning automatic mode off does
        // not.
        changed = (!m_State.bAuto && kwords::ComAuto(*kernel)) ||
                  m_State.bScrolling != kwords::ComScrolling(*kernel) || width != m_State.nScrollWidth;
        m_State.bAuto = kwords::ComAuto(*kernel);
        m_State.bScrolling = kwords::ComScrolling(*kernel);
    }
    m_State.nScrollWidth = width;
    // An empty or reversed shared range is ignored and the axis keeps its own.
    if (from < to) {
        m_State.nFrom = from;
        m_State.nTo = to;
    }
    if (m_pView)
        m_pView->SetAxisRange(1, m_State.nFrom, m_State.nTo);
    if (m_pGraph)
        m_pGraph->SetXAutoRange(m_State.bAuto, m_State.bScrolling);
    if (m_State.bScrolling)
        SetScrollBar(from, RoundToInt(kwords::ComScrollPos(*kernel) / tf),
                     RoundToInt(kwords::ComScrollMax(*kernel) / tf));
    if (m_ScrollBar)
        m_ScrollBar->setVisible(m_State.bScrolling != 0);
    if (changed && m_pGraph)
        m_pGraph->AutoScale(0, 1);
    setVisible(m_State.bVisible != 0);
    for (CScaleWnd* other : {m_pPartner, m_pSecond})
        if (IsLive(other))
            other->Recalc();
    Recalc();
    if (m_pGraph)
        m_pGraph->Invalidate();
    // Writes back the range this axis ended up with, which can differ from the one received when
    // that was refused or the graph rescaled.
    kwords::ComFrom(*kernel) = RoundToInt(m_State.nFrom * tf);
    kwords::ComTo(*kernel) = RoundToInt(m_State.nTo * tf);
}

// The range words are used as they are, without a time factor. With second set, the shared range
// is not applied, and newly enabled automatic mode uses the graph's ApplyImpLineRange instead of
// AutoScale.
void CScaleWnd::ApplyCommonY(int second)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    const int from = kwords::ComFrom(*kernel), to = kwords::ComTo(*kernel);
    m_State.nDivisions = m_nDivisions = kwords::ComDivisions(*kernel);
    // Must be read before m_State.bAuto is overwritten; rescaling happens just on the change from
    // off to on.
    const bool switchedOn = !m_State.bAuto && kwords::ComAuto(*kernel);
    m_State.bAuto = kwords::ComAuto(*kernel);
    if (m_pGraph)
        m_pGraph->SetYAutoRange(m_State.bAuto, m_State.bNearSide);
    if (switchedOn && m_pGraph) {
        if (second)
            m_pGraph->ApplyImpLineRange();
        else
            m_pGraph->AutoScale(1, 0);
    }
    // Comes after the automatic scaling, so a valid shared range is the last one the view
    // receives.
    if (!second && m_pView && from < to)
        m_pView->SetAxisRange(0, from, to);
    setVisible(m_State.bVisible != 0);
    for (CScaleWnd* other : {m_pPartner, m_pSecond})
        if (IsLive(other))
            other->Recalc();
    Recalc();
    if (m_pGraph)
        m_pGraph->Invalidate();
}

void CScaleWnd::ResetColors()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    const uint32_t back = kwords::ClrBack(*kernel), scale = kwords::ClrScale(*kernel);
    // ApplyColors does not store the colours, and labels are drawn from m_State, so both fields
    // are set here.
    m_State.crBack = back;
    m_State.crScale = scale;
    ApplyColors(back, scale);
}

// A repaint is enough: the ticks stay where they are, and LabelText converts lengths while
// drawing.
void CScaleWnd::UpdateUnits()
{
    m_LengthUnits.Update();
    Invalidate();
}

// ---- menu commands ------------------------------------------------------------------------------------

void CScaleWnd::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is not a child of the axis: the window may go while the menu waits (a notice of the
    // kernel served in the menu's loop closes it), and then nothing of it is touched.
    QMenu menu;
    const QPointer<CScaleWnd> self(this);
    QAction* properties = menu.addAction(zk::LoadString(viewstr::IDS_SCALE_PROPERTIES));
    QAction* hide = menu.addAction(zk::LoadString(viewstr::IDS_SCALE_HIDE));
    QAction* other = menu.addAction(zk::LoadString(viewstr::IDS_SCALE_SHOW_OTHER));
    // Offered just while the partner is hidden, although the command then shows the second strip
    // too.
    other->setEnabled(IsLive(m_pPartner) && m_pPartner->isHidden());
    QAction* chosen = menu.exec(event->globalPos());
    if (!self)
        return;
    // A dismissed menu returns null, which matches none of the three actions.
    if (chosen == properties)
        OnProperties();
    else if (chosen == hide)
        OnHideScale();
    else if (chosen == other)
        OnShowOtherScale();
}

void CScaleWnd::OnProperties()
{
    // The dialog is no child of the strip and ends when the strip goes while it is open; nothing
    // of the strip is touched then.
    const QPointer<CScaleWnd> self(this);
    CScaleSetupDlg dlg(this);
    dlg.m_nValueKind = m_nValueKind;
    dlg.m_bLogAllowed = m_bLogAllowed;
    const int answer = dlg.DoModal();
    if (self && answer == IDOK && m_pGraph) {
        // The plot area relays itself out once the dialog has gone.
        QPointer<CGraphWnd> graph = m_pGraph;
        // A zero delay runs the call on the next pass of the event loop. The graph is also the
        // timer's context object, so the call is dropped if the graph is destroyed first.
        QTimer::singleShot(0, graph, [graph] {
            if (graph)
                graph->RecalcLayout();
        });
    }
}

void CScaleWnd::OnHideScale()
{
    // The state changes before setVisible, so hideEvent or showEvent finds it already matching and
    // the layout below runs from here.
    m_State.bVisible = m_State.bVisible ? 0 : 1;
    setVisible(m_State.bVisible != 0);
    for (CScaleWnd* other : {m_pPartner, m_pSecond})
        if (IsLive(other))
            other->Recalc();
    Recalc();
    if (m_pGraph)
        m_pGraph->Invalidate();
}

void CScaleWnd::OnShowOtherScale()
{
    bool any = false;
    for (CScaleWnd* other : {m_pPartner, m_pSecond})
        if (IsLive(other)) {
            // Set before show for the same reason; one Recalc afterwards lays out the strips
            // together.
            other->m_State.bVisible = 1;
            other->show();
            any = true;
        }
    if (any) {
        Recalc();
        if (m_pGraph)
            m_pGraph->Invalidate();
    }
}
