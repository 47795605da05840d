/*
 * Builds a child window out of a plot and two scale strips, with an optional second Y strip, and
 * keeps their ranges, layout and stored pages in step. Range changes run both ways between strips
 * and plot, so m_bSettingRanges stops a change from echoing, and g_bRelayoutGuard does the same
 * for layout. Each page has a placement, two axis states and a graph state in parallel arrays:
 * StorePage copies the live window into them and ShowPage puts them back. Create has to come
 * first, since it makes the parts; many methods test the part pointers and do nothing without
 * them.
 */
#include "2DView.h"

#include "ColorRef.h"
#include "GDIContainer.h"
#include "GraphWnd.h"
#include "KernelViewWords.h"
#include "ScaleData.h"
#include "ScaleWnd.h"
#include "ViewFrame.h"
#include "ViewMessages.h"
#include "ViewStrings.h"

#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Guards the layout of the children against re-entry from any view.
bool g_bRelayoutGuard = false;

// Bounds of a stored window rectangle: MDI client coordinates of any real screen.
constexpr int32_t kMaxCoord = 100000;

// Takes an accessor from kwords and reads the colour through it, so the kernel's current value is
// used at each call. The fallback serves when there is no kernel.
uint32_t KernelColour(uint32_t& (*word)(CKernel&), uint32_t fallback)
{
    CKernel* kernel = GetViewKernel();
    return kernel ? word(*kernel) : fallback;
}

// A page state read from a configuration block that can be applied as it stands.
bool IsSanePageState(const TAG2DPageState& s)
{
    // Both limits are inclusive. With the ordering tests below, a rectangle from 700 to 640 is
    // refused although each coordinate is in range, while one of zero width passes.
    auto coord = [](int32_t v) { return v >= -kMaxCoord && v <= kMaxCoord; };
    return s.nShow <= 3 && coord(s.rcLeft) && coord(s.rcTop) && coord(s.rcRight) && coord(s.rcBottom) &&
           s.rcRight >= s.rcLeft && s.rcBottom >= s.rcTop && CScaleData::IsSane(s.X) &&
           CScaleData::IsSane(s.Y);
}

} // namespace

C2DView::C2DView()
{
    // Strong focus lets the window take the keyboard by click, Tab or wheel, which keyPressEvent
    // needs for scrolling and copying.
    setFocusPolicy(Qt::StrongFocus);
}

C2DView::~C2DView()
{
    // Nothing reaches the view through its handle while its parts go.
    UnregisterHandlers();
    DestroyHandle();
    // From here on Relayout returns at once, so a part being deleted cannot start a layout over
    // parts already gone.
    m_bClosing = 1;
    // The strips hold plain pointers to one another. They are cut before the first delete, because
    // the parts go one at a time and a later one would otherwise point at a freed strip.
    for (CScaleWnd* s : {m_pScaleX, m_pScaleY, m_pScaleY2})
        if (s) {
            s->m_pPartner = nullptr;
            s->m_pSecond = nullptr;
        }
    // The view owns the plot and strips. Each pointer is cleared right after its delete, so code
    // that tests it during the remaining teardown sees the part as absent.
    delete m_pGraph;
    m_pGraph = nullptr;
    delete m_pScaleX;
    m_pScaleX = nullptr;
    delete m_pScaleY;
    m_pScaleY = nullptr;
    delete m_pScaleY2;
    m_pScaleY2 = nullptr;
    FreePageArrays();
}

// Returns 1 when the window, the plot, both strips and the page arrays all exist, otherwise 0.
// Without plotRect the plot starts on the whole client area, and without range it gets the default
// one. Once the base window is made, each failure goes through DiscardFrame.
int C2DView::Create(const QString& title, QMdiArea* parent, int classIndex, int wndType,
                    const QRect* plotRect, const SDataRange* range)
{
    if (!CMyWnd::Create(title, parent, classIndex, wndType, nullptr))
        return 0;
    m_crBrush = KernelColour(kwords::ClrBack, 0x707000);
    // A kernel colour of 0 means that none is chosen here, not black: the palette's highlight
    // colour takes its place.
    if (m_crBrush == 0)
        m_crBrush = RefFromColor(QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    m_rcPlot = plotRect ? *plotRect : rect();
    m_rcDefRange = range ? *range : SDataRange{-200, 2048, 200, -2048};

    m_pGraph = new CGraphWnd;
    m_pScaleX = new CScaleWnd(1, m_nScaleOptX, m_nScaleOptY);
    m_pScaleY = new CScaleWnd(0, m_nScaleOptX, m_nScaleOptY);
    // Links are set before the Create calls below, so the parts already know each other when their
    // creation code runs. The second Y strip is absent until AddSecondY.
    m_pGraph->SetScales(m_pScaleX, m_pScaleY, nullptr);
    m_pScaleX->m_pPartner = m_pScaleY;
    m_pScaleY->m_pPartner = m_pScaleX;
    m_pScaleX->m_pGraph = m_pGraph;
    m_pScaleY->m_pGraph = m_pGraph;

    const uint32_t back = KernelColour(kwords::ClrBack, 0x707000);
    const uint32_t scale = KernelColour(kwords::ClrScale, 0xC0C0C0);
    // The chain stops at the first failure, so no later part is created after one that failed.
    // Create reports success with a nonzero value, OnCreate with 0.
    const bool made =
        m_pGraph->Create(this, &m_rcPlot, &m_rcDefRange, KernelColour(kwords::ClrGraph, 0xC0C0C0), 0x808000,
                         CClientWnd::kClassPlot) &&
        m_pGraph->OnCreate() == 0 &&
        m_pScaleX->Create(this, nullptr, nullptr, back, scale, CClientWnd::kClassX) &&
        m_pScaleX->OnCreate() == 0 &&
        m_pScaleY->Create(this, nullptr, nullptr, back, scale, CClientWnd::kClassY) &&
        m_pScaleY->OnCreate() == 0;
    if (!made) {
        DiscardFrame();
        return 0;
    }
    // The strips take the plot's initial range.
    SetRanges(m_rcDefRange.nXFrom, m_rcDefRange.nYTop, m_rcDefRange.nXTo, m_rcDefRange.nYBottom, 0);
    m_pScaleY->Recalc();
    m_pScaleX->Recalc();
    if (!AllocPages() || !AllocPageArrays()) {
        DiscardFrame();
        return 0;
    }
    // Records the window as just built on the current page, so that page holds real axis ranges
    // rather than the blank records from AllocPageArrays.
    StorePage(m_nCurPage);
    return 1;
}

// Gives each page a blank record in the three arrays. If memory runs out in any of them, all three
// are emptied, so they never stay at different lengths after a failure.
bool C2DView::AllocPageArrays()
{
    try {
        m_pScaleStatesX.assign(m_nPageCount, TAGScaleData{});
        m_pScaleStatesY.assign(m_nPageCount, TAGScaleData{});
        m_pGraphStates.assign(m_nPageCount, TAGGraphState{});
    } catch (const std::bad_alloc&) {
        FreePageArrays();
        return false;
    }
    return true;
}

void C2DView::FreePageArrays()
{
    m_pScaleStatesX.clear();
    m_pScaleStatesY.clear();
    m_pGraphStates.clear();
}

// ---- second axis -----------------------------------------------------------------------------------

int C2DView::AddSecondY(int decimals, double labelFactor, const QString& name)
{
    if (m_pScaleY2 || !m_pScaleX || !m_pGraph)
        return 0;
    const QString title = GetTitle();
    const qsizetype slash = title.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        SetTitle(title.left(slash + 1) + QLatin1Char(' ') + name + QLatin1Char('/') + title.mid(slash + 1));
    m_pScaleY2 = new CScaleWnd(0, 0, 0);
    m_pGraph->SetScales(m_pScaleX, m_pScaleY, m_pScaleY2);
    m_pScaleX->m_pPartner = m_pScaleY;
    // The X strip keeps the first Y strip as its partner and reaches the new one through
    // m_pSecond. RemoveSecondY has to clear that link when the strip is deleted.
    m_pScaleX->m_pSecond = m_pScaleY2;
    m_pScaleY2->m_pPartner = m_pScaleX;
    m_pScaleY2->m_dLabelFactor = labelFactor;
    m_pScaleY2->m_nDecimals = decimals;
    m_pScaleY2->m_pGraph = m_pGraph;
    if (!m_pScaleY2->Create(this, nullptr, nullptr, KernelColour(kwords::ClrBack, 0x707000),
                            KernelColour(kwords::ClrScale, 0xC0C0C0), CClientWnd::kClassY2) ||
        m_pScaleY2->OnCreate() != 0) {
        RemoveSecondY();
        return 0;
    }
    m_pScaleX->Recalc();
    m_pScaleY->Recalc();
    m_pScaleY2->SetSide(0);
    return 1;
}

// Undoes AddSecondY and does nothing when there is no second strip, so it can be called twice. The
// plot and the X strip are told to forget the strip before they are recalculated.
void C2DView::RemoveSecondY()
{
    if (!m_pScaleY2)
        return;
    const QString title = GetTitle();
    const qsizetype last = title.lastIndexOf(QLatin1Char('/'));
    if (last >= 0) {
        const QString before = title.left(last);
        // Keeps the text before the first slash and the text from the last one on: "A/ N/B" gives
        // "A" and "/B", hence "A/B".
        SetTitle(before.section(QLatin1Char('/'), 0, 0) + title.mid(last));
    }
    delete m_pScaleY2;
    m_pScaleY2 = nullptr;
    if (m_pScaleX)
        m_pScaleX->m_pSecond = nullptr;
    if (m_pGraph)
        m_pGraph->SetScales(m_pScaleX, m_pScaleY, nullptr);
    if (m_pScaleX)
        m_pScaleX->Recalc();
    if (m_pScaleY)
        m_pScaleY->Recalc();
}

// ---- ranges ------------------------------------------------------------------------------------------

void C2DView::SetAxisRange(int isX, int low, int high)
{
    if (m_bSettingRanges || !m_pGraph)
        return;
    SDataRange r = m_pGraph->GetDataRange();
    if (isX) {
        r.nXFrom = low;
        r.nXTo = high;
    } else {
        r.nYBottom = low;
        r.nYTop = high;
    }
    m_pGraph->SetDataRange(r.nXFrom, r.nYTop, r.nXTo, r.nYBottom);
}

// The order here is high, then low, the reverse of SetAxisRange. Equal bounds are refused and a
// reversed pair changes nothing. The plot's own data range is not touched.
void C2DView::SetSecondAxisRange(int high, int low)
{
    if (!m_pScaleY2 || high == low)
        return;
    m_bSettingRanges = 1;
    TAGScaleData rec;
    // The record is read first so that everything in it except the two bounds goes back unchanged.
    m_pScaleY2->GetScaleData(&rec);
    rec.nFrom = low;
    rec.nTo = high;
    if (low < high)
        m_pScaleY2->SetScaleData(&rec, 0);
    m_bSettingRanges = 0;
}

// Sets the plot's range and then the strips to match. With keepX nonzero the X strip keeps its
// range while the plot still takes the new one.
void C2DView::SetRanges(int xFrom, int yTop, int xTo, int yBottom, int keepX)
{
    if (!m_pGraph || !m_pScaleX || !m_pScaleY)
        return;
    m_bSettingRanges = 1;
    // A logarithmic axis cannot start at zero or below, so its lower bound is raised to 1: a range
    // of -200 to 2048 becomes 1 to 2048. This comes before the plot is set, so plot and strip get
    // the same bound.
    if (xFrom < 1 && m_pScaleX->m_State.bLog)
        xFrom = 1;
    if (yBottom < 1 && m_pScaleY->m_State.bLog)
        yBottom = 1;
    m_pGraph->SetDataRange(xFrom, yTop, xTo, yBottom);
    // The strips take only increasing ranges: a range the plot draws mirrored is not an error of
    // the operator's.
    if (!keepX && xFrom < xTo) {
        TAGScaleData rec;
        m_pScaleX->GetScaleData(&rec);
        rec.nFrom = xFrom;
        rec.nTo = xTo;
        m_pScaleX->SetScaleData(&rec, 0);
    }
    if (yBottom < yTop) {
        TAGScaleData rec;
        m_pScaleY->GetScaleData(&rec);
        rec.nFrom = yBottom;
        rec.nTo = yTop;
        m_pScaleY->SetScaleData(&rec, 0);
    }
    m_bSettingRanges = 0;
}

void C2DView::SetRowLabel(const QString& text, int index)
{
    if (m_pGraph)
        m_pGraph->SetInfoText(text, index);
}

void C2DView::LoadPicture(const QString& path)
{
    if (m_pGraph)
        m_pGraph->LoadBackgroundFile(path);
}

void C2DView::SetBackground(uint32_t colour)
{
    m_crBrush = colour;
    update();
}

void C2DView::SetScrolling(int flag)
{
    // The flag goes into each page's stored X state as well as the live strip. Otherwise ShowPage
    // would bring the old flag back with the page's record.
    for (TAGScaleData& s : m_pScaleStatesX)
        s.bScrolling = flag;
    if (m_pScaleX)
        m_pScaleX->SetScrolling(flag);
}

// Applies the common scale to one strip only. The kernel's common X setting comes first; failing
// that, a time view uses its second Y strip and other views their first. Without a kernel nothing
// happens.
void C2DView::SyncScales(int fromScrolling)
{
    CKernel* kernel = GetViewKernel();
    if (!kernel)
        return;
    if (kwords::ComForX(*kernel)) {
        if (m_pScaleX)
            m_pScaleX->ApplyCommonX(fromScrolling);
    } else if (m_bTimeAxis) {
        if (m_pScaleY2)
            m_pScaleY2->ApplyCommonY(1);
    } else if (m_pScaleY) {
        m_pScaleY->ApplyCommonY(0);
    }
}

void C2DView::UpdateTimeUnits()
{
    CKernel* kernel = GetViewKernel();
    if (!kernel || !m_pScaleX)
        return;
    const int units = kwords::ComKind(*kernel);
    m_pScaleX->SetUnits(units);
    m_pScaleX->SetTimeUnits(units);
    m_pScaleX->Recalc();
}

// Gives the plot's selection band only in a location view whose band is active; in other cases the
// range is value-initialised.
SDataRange C2DView::GetZoomRect()
{
    if (m_bLocation && m_pGraph && m_pGraph->m_bBand)
        return m_pGraph->GetBandRect();
    return {};
}

// ---- layout ----------------------------------------------------------------------------------------

bool C2DView::StripShown(const CScaleWnd* strip)
{
    return strip && strip->m_State.bVisible;
}

// Computes where a strip belongs from the client area and the visible strips. Take a client of 800
// by 600, a near Y strip 50 wide, a far one 40 wide and a near X strip 30 high. X gets left 50,
// top 570, width 710; the Y strips get lefts 0 and 760, both 570 high.
QRect C2DView::StripRect(const CScaleWnd* strip) const
{
    const QRect client = rect();
    const int hx = StripShown(m_pScaleX) ? m_pScaleX->m_nHeight : 0;
    const bool xNear = !m_pScaleX || m_pScaleX->m_State.bNearSide;
    int left = 0, right = 0;
    for (const CScaleWnd* y : {m_pScaleY, m_pScaleY2})
        if (StripShown(y))
            (y->m_State.bNearSide ? left : right) += y->m_nWidth;
    if (strip == m_pScaleX)
        return QRect(client.left() + left, xNear ? client.bottom() + 1 - m_pScaleX->m_nHeight : client.top(),
                     std::max(client.width() - left - right, 1), m_pScaleX->m_nHeight);
    const int top = xNear ? client.top() : client.top() + hx;
    const int height = std::max(client.height() - hx, 1);
    // Y strips on one side stand side by side, the first outermost.
    int nearX = client.left(), farX = client.right() + 1;
    // A hidden strip still gets a rectangle but takes no room, so the next strip on its side
    // starts at the same edge. farX is one past the last pixel, because QRect::right() is itself
    // inside the rectangle.
    for (const CScaleWnd* y : {m_pScaleY, m_pScaleY2}) {
        if (!y)
            continue;
        const bool shown = StripShown(y);
        if (y->m_State.bNearSide) {
            if (y == strip)
                return QRect(nearX, top, y->m_nWidth, height);
            nearX += shown ? y->m_nWidth : 0;
        } else {
            if (y == strip)
                return QRect(farX - y->m_nWidth, top, y->m_nWidth, height);
            farX -= shown ? y->m_nWidth : 0;
        }
    }
    // A strip that is none of this view's own keeps the geometry it has.
    return strip ? strip->geometry() : QRect();
}

// The plot gets what the visible strips leave, by the same sums as StripRect, so the two must
// change together. In the example there it is left 50, top 0, 710 by 570. Width and height never
// drop below 1, even when the strips fill the window.
QRect C2DView::PlotRect() const
{
    const QRect client = rect();
    const int hx = StripShown(m_pScaleX) ? m_pScaleX->m_nHeight : 0;
    const bool xNear = !m_pScaleX || m_pScaleX->m_State.bNearSide;
    int left = 0, right = 0;
    for (const CScaleWnd* y : {m_pScaleY, m_pScaleY2})
        if (StripShown(y))
            (y->m_State.bNearSide ? left : right) += y->m_nWidth;
    return QRect(client.left() + left, xNear ? client.top() : client.top() + hx,
                 std::max(client.width() - left - right, 1), std::max(client.height() - hx, 1));
}

// With plotOnly 0 the strips recalculate; otherwise only the plot does. The guard is shared by all
// views, so a layout started from within another one, in this or a different view, returns without
// doing anything.
void C2DView::Relayout(int plotOnly)
{
    if (m_bClosing || g_bRelayoutGuard)
        return;
    g_bRelayoutGuard = true;
    if (!plotOnly) {
        if (m_pScaleY)
            m_pScaleY->Recalc();
        if (m_pScaleX && m_pScaleX->m_State.bVisible)
            m_pScaleX->Recalc();
        if (m_pScaleY2)
            m_pScaleY2->Recalc();
    } else if (m_pGraph) {
        m_pGraph->RecalcLayoutOnce();
    }
    g_bRelayoutGuard = false;
}

// ---- pages -------------------------------------------------------------------------------------------

int C2DView::GetGraphStateSize()
{
    return CGraphWnd::kPictureSize;
}

// Stores an outside record as the state of one page without changing the window; ShowPage applies
// it later. Returns 0 and leaves the page as it was when the record is missing, too short or
// damaged, or the page does not exist.
int C2DView::SetPageState(const void* record, int size, int page, int keepMinimised)
{
    if (!record || size < GetStateSize() || page < 0 || size_t(page) >= m_pPlacements.size() ||
        size_t(page) >= m_pScaleStatesX.size())
        return 0;
    TAG2DPageState s;
    // Copying into a local makes the bytes usable whatever the alignment of the caller's buffer,
    // and the checks and the stored values then come from the same copy.
    std::memcpy(&s, record, sizeof(s));
    // A damaged state counts as missing: the window is then not on that page.
    if (!IsSanePageState(s))
        return 0;
    m_pScaleStatesX[size_t(page)] = s.X;
    m_pScaleStatesY[size_t(page)] = s.Y;
    m_pGraphStates[size_t(page)] = s.Graph;
    m_pPlacements[size_t(page)] =
        PlacementOfPageState(s.rcLeft, s.rcTop, s.rcRight, s.rcBottom, s.nShow, keepMinimised);
    return 1;
}

int C2DView::GetPageState(void* record, int size, int page)
{
    // The arrays hold the current page as it was last stored, so the live window is saved first.
    // This happens even if the request is then refused.
    StorePage(m_nCurPage);
    if (!record || size < GetStateSize() || page < 0 || size_t(page) >= m_pPlacements.size() ||
        size_t(page) >= m_pScaleStatesX.size())
        return 0;
    TAG2DPageState s;
    // Clears padding too, so equal states give equal bytes in the caller's buffer.
    std::memset(&s, 0, sizeof(s));
    s.X = m_pScaleStatesX[size_t(page)];
    s.Y = m_pScaleStatesY[size_t(page)];
    s.Graph = m_pGraphStates[size_t(page)];
    const TAGWindowPlacement& wp = m_pPlacements[size_t(page)];
    s.rcLeft = wp.rcLeft;
    s.rcTop = wp.rcTop;
    s.rcRight = wp.rcRight;
    s.rcBottom = wp.rcBottom;
    // The location manager, not the page, decides whether a location view is shown.
    s.nShow = PageShowByte(wp, m_bLocation ? 0 : 3);
    std::memcpy(record, &s, sizeof(s));
    return 1;
}

// Returns 0 only for a size that is too small. With enough room it returns 1, also when there is
// no plot or no record and nothing was applied. GetGraphState answers in the same way.
int C2DView::SetGraphState(const void* record, int size)
{
    if (size < GetGraphStateSize())
        return 0;
    if (m_pGraph && record)
        m_pGraph->SetPictureSettings(record);
    return 1;
}

int C2DView::GetGraphState(void* record, int size)
{
    if (size < GetGraphStateSize())
        return 0;
    if (m_pGraph && record)
        m_pGraph->GetPictureSettings(record);
    return 1;
}

// Brings a stored page to the screen: axis states first, then the graph state, then the window
// placement. A page stored as hidden only hides the frame and leaves the axes alone.
void C2DView::ShowPage(int page)
{
    if (page < 0 || size_t(page) >= m_pPlacements.size() || size_t(page) >= m_pScaleStatesX.size())
        return;
    const TAGWindowPlacement wp = m_pPlacements[size_t(page)];
    if (wp.showCmd == SW_HIDE) {
        if (Frame())
            Frame()->hide();
        return;
    }
    // A page whose axis states were never stored keeps the current ones.
    TAGScaleData x = m_pScaleStatesX[size_t(page)], y = m_pScaleStatesY[size_t(page)];
    if (m_pScaleX && x.nFrom < x.nTo)
        m_pScaleX->SetScaleData(&x, 1);
    if (m_pScaleY && y.nFrom < y.nTo)
        m_pScaleY->SetScaleData(&y, 1);
    // A graph state still equal to the blank record of AllocPageArrays was never stored. It is
    // skipped, so the plot keeps its current state.
    static const TAGGraphState kNever{};
    if (m_pGraph && std::memcmp(&m_pGraphStates[size_t(page)], &kNever, sizeof(kNever)) != 0)
        m_pGraph->ApplyGraphState(&m_pGraphStates[size_t(page)]);
    SetWindowPlacement(wp);
}

// Copies the live window into the page's records and overwrites what was there. A page number
// outside the arrays is ignored, which also covers arrays left empty after a failed allocation.
void C2DView::StorePage(int page)
{
    if (page < 0 || size_t(page) >= m_pPlacements.size() || size_t(page) >= m_pScaleStatesX.size())
        return;
    if (m_pScaleX)
        m_pScaleX->GetScaleData(&m_pScaleStatesX[size_t(page)]);
    if (m_pScaleY)
        m_pScaleY->GetScaleData(&m_pScaleStatesY[size_t(page)]);
    if (m_pGraph)
        m_pGraph->GetGraphState(&m_pGraphStates[size_t(page)]);
    m_pPlacements[size_t(page)] = GetWindowPlacement();
    // The placement alone may not tell that the window is off the screen, so the page is marked
    // hidden here; ShowPage tests this mark.
    if (!IsVisibleOnScreen())
        m_pPlacements[size_t(page)].showCmd = SW_HIDE;
}

// Sets the number of pages, at least 1, and then writes the live state into all of them, so
// earlier page contents are lost. A caller that needs them, such as RemapPages, must copy them
// first. If memory runs out, the arrays stay empty and the page methods refuse each page number.
void C2DView::SetPageCount(unsigned count)
{
    if (count == 0)
        count = 1;
    if (count != m_nPageCount || m_pPlacements.size() != count || m_pScaleStatesX.size() != count) {
        FreePages();
        FreePageArrays();
        m_nPageCount = count;
        if (!AllocPages() || !AllocPageArrays()) {
            FreePages();
            FreePageArrays();
            return;
        }
    }
    for (unsigned p = 0; p < count; ++p)
        StorePage(int(p));
}

// Changes the page count and moves stored pages by pairs of old and new numbers. Without pairs
// only the count changes. Returns 0 if the old pages cannot be copied, in which case nothing has
// changed yet.
int C2DView::RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs)
{
    if (pairCount == 0 || !pairs) {
        SetPageCount(newCount);
        RemoveFromAllPages();
        return 1;
    }
    // Copies are needed because SetPageCount overwrites the arrays. They also let pairs cross:
    // (0,1) and (1,0) swap two pages, as each source is read from the old state.
    std::vector<TAGWindowPlacement> placements;
    std::vector<TAGScaleData> xs, ys;
    std::vector<TAGGraphState> graphs;
    try {
        placements = m_pPlacements;
        xs = m_pScaleStatesX;
        ys = m_pScaleStatesY;
        graphs = m_pGraphStates;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    SetPageCount(newCount);
    // If two pairs name the same target, the later one wins. A target that no pair names keeps the
    // live state SetPageCount gave it.
    for (unsigned i = 0; i < pairCount; ++i) {
        const int32_t from = pairs[2 * i], to = pairs[2 * i + 1];
        // Pairs naming pages that do not exist (on either side) are skipped.
        if (from < 0 || to < 0 || size_t(from) >= placements.size() || size_t(from) >= xs.size() ||
            size_t(to) >= m_pPlacements.size() || size_t(to) >= m_pScaleStatesX.size())
            continue;
        m_pScaleStatesX[size_t(to)] = xs[size_t(from)];
        m_pScaleStatesY[size_t(to)] = ys[size_t(from)];
        m_pGraphStates[size_t(to)] = graphs[size_t(from)];
        m_pPlacements[size_t(to)] = placements[size_t(from)];
    }
    RemoveFromAllPages();
    return 1;
}

// ---- zoom, scales, polygon ---------------------------------------------------------------------------

void C2DView::ZoomIn(int applyX, int applyY)
{
    if (m_pGraph)
        m_pGraph->ZoomIn(applyX, applyY);
}

void C2DView::ZoomBack()
{
    if (m_pGraph)
        m_pGraph->ZoomBack();
}

// Returns both main axes to their default divisions and to automatic range, and forgets the zoom
// steps, which belong to the old ranges. The plot rescales after each axis is switched, X before
// Y. The second Y strip is only recalculated.
void C2DView::ResetScales()
{
    if (!m_pGraph || !m_pScaleX || !m_pScaleY)
        return;
    m_pGraph->ZoomHistory().Clear();
    m_pScaleX->m_State.nDivisions = m_pScaleX->m_nDivisions = m_pScaleX->m_nDefDivisions;
    m_pScaleX->SetAutoRange(1);
    m_pGraph->AutoScale(0, 1);
    m_pScaleY->m_State.nDivisions = m_pScaleY->m_nDivisions = m_pScaleY->m_nDefDivisions;
    m_pScaleY->SetAutoRange(1);
    m_pGraph->AutoScale(1, 1);
    for (CScaleWnd* s : {m_pScaleX, m_pScaleY, m_pScaleY2})
        if (s)
            s->Recalc();
    m_pGraph->Invalidate();
}

// Ends a polygon whether it is still being drawn or already closed, and resets the selection even
// when there was none. OnMdiActivate calls it only for an unfinished one.
void C2DView::CancelPolygon()
{
    if (!m_pGraph)
        return;
    if (m_pGraph->m_bPolyDrawing || m_pGraph->m_bPolyClosed)
        m_pGraph->EndPolygon(1);
    m_pGraph->ResetSelection();
}

int C2DView::IsPolygonClosed()
{
    return m_pGraph ? m_pGraph->m_bPolyClosed : 0;
}

// ---- printing and copying ----------------------------------------------------------------------------

int C2DView::PrintView(QPainter* dc, const QRect& rect, int headingFont)
{
    if (!dc || rect.isEmpty())
        return 0;
    dc->save();
    QRect r = rect;
    r.setTop(r.top() + 3);
    dc->setPen(Qt::black);
    if (headingFont && GetViewFrame()) {
        dc->save();
        dc->setFont(GetViewFrame()->GDIContainer().m_fontUser[3]);
        dc->drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, GetTitle());
        dc->restore();
    } else {
        dc->drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, GetTitle());
    }
    r.setTop(r.top() + QFontMetrics(dc->font()).lineSpacing());
    // Each direction has its own rectangle, which the strips may change through the pointer. Both
    // Y strips share ry, so the second starts from what the first left. The plot then takes its
    // sides from ry and its top and bottom from rx.
    QRect rx = r, ry = r;
    if (m_pScaleX)
        m_pScaleX->Print(dc, &rx);
    if (m_pScaleY)
        m_pScaleY->Print(dc, &ry);
    if (m_pScaleY2)
        m_pScaleY2->Print(dc, &ry);
    const QRect plot(QPoint(ry.left(), rx.top()), QPoint(ry.right(), rx.bottom()));
    if (m_pGraph && plot.isValid()) {
        dc->save();
        dc->setClipRect(plot);
        m_pGraph->PrintGraph(dc, plot, headingFont);
        dc->restore();
    }
    Relayout(0);
    dc->restore();
    return 1;
}

QImage C2DView::CopyImage()
{
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    // The width is rounded up to a multiple of 4, for example 101 to 104. The view is drawn at its
    // real width, so the added columns stay white.
    QImage image((w + 3) & ~3, h, QImage::Format_RGB16);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font());
    PrintView(&p, QRect(0, 0, w, h), 0);
    return image;
}

void C2DView::CopyToClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(CopyImage());
}

// ---- events ----------------------------------------------------------------------------------------

void C2DView::OnCommand(UINT command)
{
    switch (command) {
    case viewcmd::ID_VIEW_SCALE_X:
        if (m_pScaleX)
            m_pScaleX->OnHideScale();
        update();
        break;
    case viewcmd::ID_VIEW_SCALE_Y:
        if (m_pScaleY)
            m_pScaleY->OnHideScale();
        update();
        break;
    case viewcmd::ID_VIEW_GRAPH_PROPERTIES:
        if (m_pGraph)
            m_pGraph->OnProperties();
        break;
    default:
        break;
    }
}

// On losing activation the band is erased and the frame's region mode is switched off; on gaining
// it the frame's title is restored.
void C2DView::OnMdiActivate(bool active)
{
    CViewFrame* frame = GetViewFrame();
    if (!active) {
        if (m_pGraph)
            m_pGraph->EraseBand();
        if (frame) {
            // A polygon still being drawn goes; a closed one stays with the window, so that the
            // filters of a stored-data view (another window) can use it as their region.
            if (m_pGraph && m_pGraph->m_bPolyDrawing)
                CancelPolygon();
            frame->RegionMode() = 0;
        }
    } else if (frame) {
        frame->RestoreTitle();
    }
}

void C2DView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ColorFromRef(m_crBrush));
}

void C2DView::resizeEvent(QResizeEvent*)
{
    // The strips go first and the plot second, in two calls, because one call handles either the
    // strips or the plot.
    Relayout(0);
    Relayout(1);
    if (CViewFrame* frame = GetViewFrame())
        frame->RestoreTitle();
}

// Ctrl+C copies the picture. The paging, Home, End and left and right keys are turned into their
// Windows codes and scroll the X strip. Other keys go to the base class, so its own handling still
// works.
void C2DView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        CopyToClipboard();
        return;
    }
    int key = 0;
    switch (event->key()) {
    case Qt::Key_PageUp:
        key = VK_PRIOR;
        break;
    case Qt::Key_PageDown:
        key = VK_NEXT;
        break;
    case Qt::Key_End:
        key = VK_END;
        break;
    case Qt::Key_Home:
        key = VK_HOME;
        break;
    case Qt::Key_Left:
        key = VK_LEFT;
        break;
    case Qt::Key_Right:
        key = VK_RIGHT;
        break;
    default:
        CMyWnd::keyPressEvent(event);
        return;
    }
    if (m_pScaleX)
        m_pScaleX->ScrollByKey(key, 1);
}

void C2DView::wheelEvent(QWheelEvent* event)
{
    // Towards the user scrolls on, away scrolls back, half a window each.
    if (m_pScaleX)
        m_pScaleX->ScrollByKey(event->angleDelta().y() < 1 ? VK_NEXT : VK_PRIOR, 1);
    // Accepting the event keeps Qt from passing it on to the parent widget, which could scroll as
    // well.
    event->accept();
}

// Marks the view as having a time axis, which makes SyncScales use the second Y strip, and
// registers it for data messages. Returns 0 on success and -1 on failure, as a Windows OnCreate
// does.
int C2DView::OnCreateTimeView()
{
    m_bTimeAxis = 1;
    return RegisterHandler(HANDLER_LIST_VIEW, WM_VIEW_DATA) ? 0 : -1;
}

// Handles the notices that views have in common. True means the notice was recognised, even if a
// missing plot left nothing to do; false leaves it to the caller. Rescaling on a show change
// happens only when the caller asks for it.
bool C2DView::OnCommonViewNotice(WPARAM notice, bool rescaleOnShow)
{
    switch (notice) {
    case VIEW_SHOW_CHANGED:
        if (rescaleOnShow && m_pGraph)
            m_pGraph->AutoScale(0, 0);
        return true;
    case VIEW_CHANNEL_COLORS:
        if (m_pGraph)
            m_pGraph->Invalidate();
        return true;
    case VIEW_COLOR_ALL:
        for (CScaleWnd* s : {m_pScaleX, m_pScaleY, m_pScaleY2})
            if (s)
                s->ResetColors();
        return true;
    case VIEW_BACKCOLOR_ALL:
        if (CKernel* kernel = GetViewKernel(); m_pGraph && kernel)
            m_pGraph->SetBkColor(kwords::ClrGraph(*kernel), 1);
        return true;
    default:
        return false;
    }
}
