/*
 * Hosts one 3-D plot and its three axes in an MDI child and keeps a graph state, a placement and
 * three axis records for each page. StorePage copies the live window into a page's slot and
 * ShowPage copies a slot back, while GetPageState and SetPageState exchange slots with packed
 * records and leave the display alone. Page arrays are sized from m_nPageCount, so that count has
 * to be set before they are allocated. Zooming, copying, printing and axis toggles are passed on
 * to the plot, which reads the axes through plain pointers.
 */
#include "3DView.h"

#include "kernel/Kernel.h"
#include "views/ViewFrame.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>

#include <cstring>

C3DView::C3DView()
{
    m_b3D = 1;
}

C3DView::~C3DView()
{
    // The plot reads the axes while it goes: it goes first.
    delete m_pGraph;
    // The axes are unique_ptr members and are released only after this body, so the plot's
    // pointers to them stay valid until it is gone.
    m_pGraph = nullptr;
}

bool C3DView::Create(const QString& title, QMdiArea* parent, int classIndex, int schemeKind, int param,
                     const QRect* rect)
{
    if (!CMyWnd::Create(title, parent, classIndex, schemeKind == 7 ? param : 0, rect))
        return false;
    m_pGraph = new C3DGraphWnd(this);
    m_pGraph->m_pKernel = GetViewKernel();
    // The axes are linked in both directions before the plot window is created: the view owns
    // them, the plot borrows them, and each axis knows the plot as its owner.
    for (int a = 0; a < 3; ++a) {
        m_pScales[a] = std::make_unique<C3DScale>(a, GetViewKernel());
        m_pScales[a]->m_pOwner = m_pGraph;
        m_pGraph->m_pScales[a] = m_pScales[a].get();
    }
    switch (schemeKind) {
    case 2:
        m_pGraph->SetGraphMode(GRAPH3D_CYLINDER, param);
        break;
    case 3:
        m_pGraph->SetGraphMode(GRAPH3D_SPHERE, param);
        break;
    case 4:
        m_pGraph->SetGraphMode(GRAPH3D_BOTTOM, param);
        break;
    case 5:
        m_pGraph->SetGraphMode(GRAPH3D_VOLUME, 0);
        break;
    case 7:
        m_pGraph->SetGraphMode(GRAPH3D_VOLUME, 1);
        break;
    case 8:
        m_pGraph->SetGraphMode(GRAPH3D_CONE, param);
        break;
    default:
        break;
    }
    // The plot is a child of this window, so only the size of rect counts and its position in the
    // MDI area is dropped.
    const QRect plot = rect ? QRect(QPoint(0, 0), rect->size()) : this->rect();
    const CKernel* kernel = GetViewKernel();
    const uint32_t back = kernel ? uint32_t(kernel->m_crBackAll) : 0;
    if (!m_pGraph->Create(this, &plot, back)) {
        DiscardFrame();
        return false;
    }
    if (!AllocPages() || !AllocPageArrays())
        return false;
    // Fills the current page's slot at once, so that a later ShowPage finds a real state there and
    // not the zeroed one.
    StorePage(m_nCurPage);
    return true;
}

bool C3DView::AllocPageArrays()
{
    try {
        // Assigning resets every page to zeroed records. ShowPage takes such records as never
        // stored.
        m_pGraphStates.assign(m_nPageCount, TAG3DGraphState{});
        for (auto& s : m_pScaleStates)
            s.assign(m_nPageCount, TAGScaleData{});
    } catch (const std::bad_alloc&) {
        // Emptying all arrays keeps them consistent after a partial allocation: the size checks in
        // StorePage and ShowPage then turn down every page number.
        m_pGraphStates.clear();
        for (auto& s : m_pScaleStates)
            s.clear();
        return false;
    }
    return true;
}

bool C3DView::LoadMeshFile(const QString& name)
{
    return m_pGraph && m_pGraph->LoadMesh(name);
}

void C3DView::InvalidateGraph()
{
    if (m_pGraph)
        m_pGraph->InvalidateIfPending();
}

void C3DView::SetAxisRanges(int32_t minimums[3], const int32_t maximums[3])
{
    for (int a = 0; a < 3; ++a) {
        // Only automatic axes follow the data; a range fixed by the user stays, and its entry in
        // minimums is left unchanged.
        C3DScale* s = m_pScales[a].get();
        if (!s || !s->m_Data.bAuto)
            continue;
        if (s->IsLog() && minimums[a] < 1)
            minimums[a] = 1;
        TAGScaleData d;
        // Starts from the axis's present record so that only the range changes. A logarithmic axis
        // given 0 to 500 takes 1 to 500, and the caller sees the 1 too.
        s->GetScaleData(&d);
        d.nFrom = minimums[a];
        d.nTo = maximums[a];
        s->SetScaleData(d, 0);
    }
}

bool C3DView::AxisCommandEnabled() const
{
    return m_pGraph && !m_pGraph->AxisTogglesDisabled();
}

bool C3DView::AxisCommandChecked(int command) const
{
    // Any id other than X or Y is read as Z here, so callers should pass only the three axis ids.
    // OnAxisCommand is stricter and ignores unknown ids.
    const int axis = command == ID_SCALE_X ? 0 : command == ID_SCALE_Y ? 1 : 2;
    return AxisCommandEnabled() && m_pScales[axis] && m_pScales[axis]->IsShown();
}

void C3DView::OnAxisCommand(int command)
{
    if (command == ID_WND_PARAMS) {
        if (m_pGraph)
            m_pGraph->ShowProperties();
        return;
    }
    const int axis = command == ID_SCALE_X ? 0 : command == ID_SCALE_Y ? 1 : command == ID_SCALE_Z ? 2 : -1;
    if (axis >= 0 && m_pGraph)
        m_pGraph->ToggleAxis(axis);
}

// ---- Pages -------------------------------------------------------------------------------------

void C3DView::StorePage(int page)
{
    // The sign is tested before the casts, since a negative page would become a huge size_t. Both
    // arrays are checked because they are allocated separately.
    if (page < 0 || size_t(page) >= m_pPlacements.size() || size_t(page) >= m_pGraphStates.size())
        return;
    for (int a = 0; a < 3; ++a)
        if (m_pScales[a])
            m_pScales[a]->GetScaleData(&m_pScaleStates[a][size_t(page)]);
    if (m_pGraph)
        m_pGraph->GetGraphState(m_pGraphStates[size_t(page)]);
    m_pPlacements[size_t(page)] = GetWindowPlacement();
    // The placement alone need not tell that the window is hidden, so this is recorded in showCmd,
    // where ShowPage looks for it.
    if (!IsVisibleOnScreen())
        m_pPlacements[size_t(page)].showCmd = SW_HIDE;
}

void C3DView::ShowPage(int page)
{
    if (page < 0 || size_t(page) >= m_pPlacements.size() || size_t(page) >= m_pGraphStates.size())
        return;
    const TAGWindowPlacement wp = m_pPlacements[size_t(page)];
    // A page on which the window is hidden leaves the axes and the plot as they are; only the
    // frame disappears.
    if (wp.showCmd == SW_HIDE) {
        if (Frame())
            Frame()->hide();
        return;
    }
    for (int a = 0; a < 3; ++a) {
        // Works on a copy because SetScaleData may correct the record in place, and the stored
        // page should not change by being shown. A zeroed record fails the test, as 0 < 0 is
        // false.
        TAGScaleData d = m_pScaleStates[a][size_t(page)];
        // A page whose axis states were never stored keeps the current ones.
        if (m_pScales[a] && d.nFrom < d.nTo)
            m_pScales[a]->SetScaleData(d, 1);
    }
    // A graph state that is zero in every byte marks a page never stored; applying it would
    // replace the current view with zeros.
    static const TAG3DGraphState kNever{};
    if (m_pGraph && std::memcmp(&m_pGraphStates[size_t(page)], &kNever, sizeof(kNever)) != 0)
        m_pGraph->ApplyGraphState(m_pGraphStates[size_t(page)]);
    SetWindowPlacement(wp);
}

int C3DView::GetPageState(void* record, int size, int page)
{
    // Refreshes the current page first, since its slot may lag behind what the user has changed on
    // screen. This happens even when the request is then refused.
    StorePage(m_nCurPage);
    if (!record || size < GetStateSize() || page < 0 || size_t(page) >= m_pPlacements.size() ||
        size_t(page) >= m_pGraphStates.size())
        return 0;
    TAG3DPageState s;
    std::memset(&s, 0, sizeof(s));
    s.Graph = m_pGraphStates[size_t(page)];
    const TAGWindowPlacement& wp = m_pPlacements[size_t(page)];
    s.rcLeft = wp.rcLeft;
    s.rcTop = wp.rcTop;
    s.rcRight = wp.rcRight;
    s.rcBottom = wp.rcBottom;
    s.nShow = PageShowByte(wp, m_bLocationWnd ? 0 : 3);
    s.X = m_pScaleStates[0][size_t(page)];
    s.Y = m_pScaleStates[1][size_t(page)];
    s.Z = m_pScaleStates[2][size_t(page)];
    std::memcpy(record, &s, sizeof(s));
    return 1;
}

int C3DView::SetPageState(const void* record, int size, int page, int keepMinimised)
{
    // Accepts records that end before the axis part: 69 bytes are enough for the graph state and
    // the placement.
    if (!record || size < int(offsetof(TAG3DPageState, X)) || page < 0 ||
        size_t(page) >= m_pPlacements.size() || size_t(page) >= m_pGraphStates.size())
        return 0;
    TAG3DPageState s;
    std::memset(&s, 0, sizeof(s));
    std::memcpy(&s, record, size_t(std::min<int>(size, int(sizeof(s)))));
    m_pGraphStates[size_t(page)] = s.Graph;
    m_pPlacements[size_t(page)] =
        PlacementOfPageState(s.rcLeft, s.rcTop, s.rcRight, s.rcBottom, s.nShow, keepMinimised);
    // Axis records are taken only from a full 441-byte record. With 300 bytes X would be complete,
    // yet all three axes keep their stored states, so a page never gets a mixed set.
    if (size >= int(sizeof(TAG3DPageState))) {
        m_pScaleStates[0][size_t(page)] = s.X;
        m_pScaleStates[1][size_t(page)] = s.Y;
        m_pScaleStates[2][size_t(page)] = s.Z;
    }
    return 1;
}

void C3DView::SetPageCount(unsigned count)
{
    if (count == 0)
        count = 1;
    // Reallocates when the count changes or when an earlier failure left an array at another size.
    if (count != m_nPageCount || m_pPlacements.size() != count || m_pGraphStates.size() != count) {
        FreePages();
        m_nPageCount = count;
        if (!AllocPages() || !AllocPageArrays()) {
            FreePages();
            return;
        }
    }
    // Every page, not just the current one, receives the window's present state; what the pages
    // held before is lost. RemapPages therefore takes its copies beforehand.
    for (unsigned p = 0; p < count; ++p)
        StorePage(int(p));
}

int C3DView::RemapPages(unsigned newCount, unsigned pairCount, const int32_t* pairs)
{
    if (pairCount == 0 || !pairs) {
        SetPageCount(newCount);
        RemoveFromAllPages();
        return 1;
    }
    std::vector<TAGWindowPlacement> placements;
    std::vector<TAG3DGraphState> graphs;
    std::vector<TAGScaleData> scales[3];
    // The old pages are copied before SetPageCount overwrites them. If memory runs out here,
    // nothing has changed yet and 0 is returned.
    try {
        placements = m_pPlacements;
        graphs = m_pGraphStates;
        for (int a = 0; a < 3; ++a)
            scales[a] = m_pScaleStates[a];
    } catch (const std::bad_alloc&) {
        return 0;
    }
    SetPageCount(newCount);
    for (unsigned i = 0; i < pairCount; ++i) {
        // Each pair is old page, new page: {0, 2, 1, 0} moves page 0 to 2 and page 1 to 0. Reading
        // from the copies lets pages swap places. Pairs out of range are skipped, and new pages
        // not named keep the present state from SetPageCount.
        const int32_t from = pairs[2 * i], to = pairs[2 * i + 1];
        if (from < 0 || to < 0 || size_t(from) >= placements.size() || size_t(from) >= graphs.size() ||
            size_t(to) >= m_pPlacements.size() || size_t(to) >= m_pGraphStates.size())
            continue;
        for (int a = 0; a < 3; ++a)
            m_pScaleStates[a][size_t(to)] = scales[a][size_t(from)];
        m_pGraphStates[size_t(to)] = graphs[size_t(from)];
        m_pPlacements[size_t(to)] = placements[size_t(from)];
    }
    RemoveFromAllPages();
    return 1;
}

// ---- Zoom, print, window events ----------------------------------------------------------------

void C3DView::ZoomIn(int, int)
{
    if (m_pGraph)
        m_pGraph->ApplyRubberBand();
}

void C3DView::ZoomBack()
{
    if (m_pGraph)
        m_pGraph->UpdateZoom(true);
}

int C3DView::PrintView(QPainter* dc, const QRect& rect, int headingFont)
{
    if (!dc || rect.isEmpty())
        return 0;
    dc->save();
    if (headingFont) {
        QFont font = dc->font();
        font.setPointSize(10);
        dc->setFont(font);
    }
    QRect r = rect.adjusted(0, 3, 0, 0);
    // Measured after the font is set, as the height decides where the plot begins. With a sheet
    // top of 0 and a line height of 15, the title starts at 3 and the plot at 18.
    const int h = dc->fontMetrics().height();
    dc->drawText(QRect(r.left(), r.top(), r.width(), h), Qt::AlignHCenter | Qt::TextSingleLine, GetTitle());
    r.setTop(r.top() + h);
    dc->setClipRect(r);
    // Only the title on the sheet is no print of the window.
    const bool drawn = m_pGraph && m_pGraph->PrintGraph(dc, r);
    dc->restore();
    return drawn ? 1 : 0;
}

void C3DView::resizeEvent(QResizeEvent* event)
{
    CMyWnd::resizeEvent(event);
    // A resize can arrive before the plot exists, so the pointer is tested.
    if (m_pGraph) {
        m_pGraph->setGeometry(rect());
        m_pGraph->UpdateLayout();
    }
}

void C3DView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) && m_pGraph) {
        m_pGraph->CopyToClipboard();
        return;
    }
    CMyWnd::keyPressEvent(event);
}

void C3DView::OnMdiActivate(bool active)
{
    CMyWnd::OnMdiActivate(active);
    // A rubber band still open when the window loses activation is erased and dropped, so it does
    // not wait there for the next activation.
    if (!active && m_pGraph && m_pGraph->HasRubberBand()) {
        m_pGraph->EraseRubberBand();
        m_pGraph->ClearRubberBand();
    }
}
