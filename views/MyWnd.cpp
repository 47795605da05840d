#include "MyWnd.h"

#include "PlacementRect.h"
#include "ViewFrame.h"
#include "ViewMessages.h"
#include "ViewStrings.h"

#include "common/MsgMan.h"
#include "kernel/Kernel.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstring>
#include <new>

namespace
{

// Default size of a window made without a rectangle, and the cascade step of their positions.
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 320;
constexpr int kCascadeStep = 24;

// Draws the glyph of a window class: what kind of data its windows show.
QPixmap ClassGlyph(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 96), 1));
    p.setBrush(QColor(255, 255, 240));
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    switch (index) {
    case 1: { // values against time
        p.setPen(QPen(QColor(0, 128, 0), 1.5));
        QPainterPath path(QPointF(2, 13));
        const double ys[] = {11, 12, 8, 9, 5, 7, 3};
        for (int i = 0; i < 7; ++i)
            path.lineTo(QPointF(3 + 2 * i, ys[i]));
        p.drawPath(path);
        break;
    }
    case 2: // per-channel bars
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(2.5 + 3 * i, 13 - (3 + 2 * i % 7), 2, 3 + 2 * i % 7), QColor(0, 64, 192));
        break;
    case 3: // scatter
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(160, 0, 0));
        for (const QPointF pt :
             {QPointF(4, 11), QPointF(7, 8), QPointF(9, 10), QPointF(11, 5), QPointF(6, 5)})
            p.drawEllipse(pt, 1.2, 1.2);
        break;
    case 4: { // oscillogram
        p.setPen(QPen(QColor(0, 96, 0), 1));
        QPainterPath path(QPointF(1, 8));
        for (int x = 1; x <= 14; ++x)
            path.lineTo(QPointF(x + 1, 8 - 5 * std::sin(x * 1.4) * std::exp(-0.15 * x)));
        p.drawPath(path);
        break;
    }
    case 5: // maximum values
        p.setPen(QPen(QColor(192, 0, 0), 1.5));
        p.drawLine(QPointF(3, 4), QPointF(13, 4));
        p.setPen(QPen(QColor(0, 64, 192), 1));
        p.drawPolyline(QPolygonF({QPointF(2, 13), QPointF(6, 9), QPointF(9, 11), QPointF(13, 5)}));
        break;
    case 6: // location
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.setBrush(QColor(192, 0, 0));
        p.drawEllipse(QPointF(9, 7), 1.5, 1.5);
        break;
    case 7: // histogram
        p.setPen(QPen(QColor(96, 0, 96), 1));
        p.drawPolyline(
            QPolygonF({QPointF(2, 14), QPointF(2, 10), QPointF(5, 10), QPointF(5, 5), QPointF(8, 5),
                       QPointF(8, 8), QPointF(11, 8), QPointF(11, 12), QPointF(14, 12), QPointF(14, 14)}));
        break;
    case 10: // tables
        p.setPen(QPen(QColor(96, 96, 96), 1));
        for (int y = 5; y < 15; y += 3)
            p.drawLine(QPointF(1, y), QPointF(15, y));
        p.drawLine(QPointF(6, 1), QPointF(6, 15));
        break;
    default: // plain 2-D window
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.drawLine(QPointF(3, 2), QPointF(3, 13));
        p.drawLine(QPointF(3, 13), QPointF(14, 13));
        break;
    }
    return pm;
}

// The window area a data window is kept in, in the coordinates of its MDI child: the MDI area's
// inside (it has no scroll bars, so a window beyond it is out of reach). Empty while the area has
// not been laid out yet: a window is then placed as stored.
QRect WindowArea(const QMdiSubWindow* frame)
{
    const QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || !area->testAttribute(Qt::WA_Resized))
        return QRect();
    // Taken from the area, not its viewport: before the frame is first shown the viewport keeps
    // its first size until the area is shown.
    return QRect(QPoint(0, 0), area->contentsRect().size());
}

} // namespace

QIcon CMyWnd::ClassIcon(int classIndex)
{
    // The icons are made once for the whole program; slots 8 and 9 have none.
    static QIcon icons[kClassCount];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kClassCount; ++i)
            if (i != 8 && i != 9)
                icons[i] = QIcon(ClassGlyph(i));
        made = true;
    }
    if (classIndex < 0 || classIndex >= kClassCount)
        classIndex = 0;
    return icons[classIndex];
}

CMyWnd::CMyWnd() : QWidget(nullptr) {}

CMyWnd::~CMyWnd()
{
    // The kernel must not send to a window that is going.
    UnregisterHandlers();
    DestroyHandle();
    // The MDI child is deleting this window (DestroyWindow, or the MDI area going): only its
    // object part may be touched now.
    if (m_pFrame)
        m_pFrame->removeEventFilter(this);
}

int CMyWnd::Create(const QString& title, QMdiArea* parent, int classIndex, int wndType, const QRect* rect)
{
    m_nWndType = wndType;
    if (!parent || m_pFrame) {
        CMsgMan::ErrMsg(viewstr::IDS_CANNOT_CREATE_WND);
        return 0;
    }
    auto* frame = new QMdiSubWindow;
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->setWidget(this);
    frame->setWindowIcon(ClassIcon(classIndex));
    m_pFrame = frame;
    parent->addSubWindow(frame);
    frame->hide();
    if (rect && rect->isValid()) {
        frame->setGeometry(*rect);
    } else {
        const int n = int(parent->subWindowList().size()) - 1;
        frame->setGeometry(
            QRect(kCascadeStep * (n % 10), kCascadeStep * (n % 10), kDefaultWidth, kDefaultHeight));
    }
    m_rcNormal = frame->geometry();
    frame->installEventFilter(this);
    connect(frame, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                const bool wasActive = before & Qt::WindowActive, isActive = now & Qt::WindowActive;
                if (wasActive != isActive)
                    OnMdiActivate(isActive);
            });
    SetTitle(title.left(255));
    UpdateTitleUnits();
    if (OnCreate() == -1) {
        DiscardFrame();
        return 0;
    }
    return 1;
}

void CMyWnd::DiscardFrame()
{
    UnregisterHandlers();
    QMdiSubWindow* frame = m_pFrame;
    if (!frame)
        return;
    frame->removeEventFilter(this);
    m_pFrame = nullptr;
    frame->setWidget(nullptr);
    setParent(nullptr);
    delete frame;
}

void CMyWnd::DestroyWindow()
{
    UnregisterHandlers();
    DestroyHandle();
    m_bDestroying = true;
    if (QMdiSubWindow* frame = m_pFrame) {
        frame->hide();
        frame->deleteLater();
    } else {
        deleteLater();
    }
}

void CMyWnd::SetTitle(const QString& title)
{
    m_strTitle = title;
    setWindowTitle(title);
    if (m_pFrame)
        m_pFrame->setWindowTitle(title);
}

void CMyWnd::UpdateTitleUnits()
{
    m_LengthUnits.Update();
    SetTitle(m_LengthUnits.RelabelText(m_strTitle));
}

int CMyWnd::RegisterHandler(UINT list, UINT message)
{
    CKernel* kernel = GetViewKernel();
    const UINT handle = kernel ? kernel->D_RegisterHandler(list, GetSafeHwnd(), message) : 0;
    if (handle == 0) {
        CMsgMan::ErrMsg(viewstr::IDS_CANNOT_REGISTER);
        return 0;
    }
    m_arrHandlers.push_back(handle);
    return 1;
}

void CMyWnd::UnregisterHandlers()
{
    if (CKernel* kernel = GetViewKernel())
        for (UINT handle : m_arrHandlers)
            kernel->D_UnRegisterHandler(handle);
    m_arrHandlers.clear();
}

LRESULT CMyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return OnDataMessage(message, wParam, lParam);
}

LRESULT CMyWnd::OnDataMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CMyWnd::OnMdiActivate(bool) {}

// ---- pages -----------------------------------------------------------------------------------

int CMyWnd::AllocPages()
{
    if (!m_pPlacements.empty())
        return 1;
    try {
        m_pPlacements.assign(m_nPageCount, TAGWindowPlacement{});
    } catch (const std::bad_alloc&) {
        m_pPlacements.clear();
        return 0;
    }
    return 1;
}

void CMyWnd::FreePages()
{
    m_pPlacements.clear();
    m_pPlacements.shrink_to_fit();
}

UINT CMyWnd::IsOnPage(int page) const
{
    return page >= 0 && size_t(page) < m_pPlacements.size() ? m_pPlacements[size_t(page)].showCmd : 0;
}

void CMyWnd::AddToPage(int page, int showNow)
{
    if (page < 0 || size_t(page) >= m_pPlacements.size())
        return;
    if (m_pPlacements[size_t(page)].showCmd == 0)
        m_pPlacements[size_t(page)].showCmd = SW_SHOWNORMAL;
    if (showNow)
        ShowPage(page);
}

void CMyWnd::RemoveFromPage(int page)
{
    if (page >= 0 && unsigned(page) < m_nPageCount && size_t(page) < m_pPlacements.size())
        m_pPlacements[size_t(page)].showCmd = 0;
}

void CMyWnd::RemoveFromAllPages()
{
    for (TAGWindowPlacement& wp : m_pPlacements)
        wp.showCmd = 0;
}

void CMyWnd::SwitchPage(int page, int keepUnstored)
{
    if (!keepUnstored) {
        StorePage(m_nCurPage);
        if (IsMaximized())
            RestoreNormal();
    }
    m_nCurPage = page;
    ShowPage(page);
}

void CMyWnd::SetCurPage(int page)
{
    m_nCurPage = page;
    ShowPage(page);
}

void CMyWnd::StoreCurPage()
{
    StorePage(m_nCurPage);
    if (IsMaximized())
        RestoreNormal();
}

void CMyWnd::OnSysCommand(UINT command)
{
    if (command != SC_CLOSE)
        return;
    if (IsMaximized())
        RestoreNormal();
    if (m_pFrame)
        m_pFrame->hide();
    if (m_nCurPage >= 0 && size_t(m_nCurPage) < m_pPlacements.size())
        m_pPlacements[size_t(m_nCurPage)].showCmd = 0;
    if (CViewFrame* frame = GetViewFrame())
        frame->RefreshPage();
}

// ---- placement -------------------------------------------------------------------------------

bool CMyWnd::IsMaximized() const
{
    return m_pFrame && m_pFrame->isMaximized();
}

bool CMyWnd::IsMinimized() const
{
    return m_pFrame && m_pFrame->isMinimized();
}

bool CMyWnd::IsVisibleOnScreen() const
{
    return m_pFrame && !m_pFrame->isHidden();
}

void CMyWnd::RestoreNormal()
{
    if (m_pFrame && (m_pFrame->isMaximized() || m_pFrame->isMinimized()))
        m_pFrame->showNormal();
}

TAGWindowPlacement CMyWnd::GetWindowPlacement() const
{
    TAGWindowPlacement wp{};
    wp.length = sizeof(wp);
    wp.showCmd = IsMaximized() ? SW_SHOWMAXIMIZED : IsMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    wp.ptMinX = wp.ptMinY = wp.ptMaxX = wp.ptMaxY = -1;
    const QRect rc = m_rcNormal.isValid() ? m_rcNormal : (m_pFrame ? m_pFrame->geometry() : QRect());
    wp.rcLeft = rc.left();
    wp.rcTop = rc.top();
    wp.rcRight = rc.left() + rc.width();
    wp.rcBottom = rc.top() + rc.height();
    return wp;
}

void CMyWnd::SetWindowPlacement(const TAGWindowPlacement& wp)
{
    if (!m_pFrame)
        return;
    if (wp.showCmd == SW_HIDE) {
        m_pFrame->hide();
        return;
    }
    // A placement without a rectangle (a page the window was added to before any state was
    // stored) keeps the current one. A kept placement is applied as it is: a window the operator
    // left partly beyond a frame made smaller keeps its place and size when a page is shown again
    // (only a state read from a store is brought inside the area, PlacementOfPageState).
    const QRect rc = PlacementRect(wp.rcLeft, wp.rcTop, wp.rcRight, wp.rcBottom);
    if (!rc.isEmpty()) {
        RestoreNormal();
        m_pFrame->setGeometry(rc);
        m_rcNormal = rc;
    }
    switch (wp.showCmd) {
    case SW_SHOWMAXIMIZED:
        m_pFrame->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        m_pFrame->showMinimized();
        break;
    default:
        m_pFrame->showNormal();
        break;
    }
}

TAGWindowPlacement CMyWnd::PlacementOfPageState(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                                uint32_t show, int keepMinimised) const
{
    TAGWindowPlacement wp = GetWindowPlacement();
    wp.rcLeft = left;
    wp.rcTop = top;
    wp.rcRight = right;
    wp.rcBottom = bottom;
    // A stored rectangle beyond the window area as it now stands (stored with a larger frame or
    // screen) is brought inside it, as the system's placement brings a window back: the area has
    // no scroll bars, and a window beyond it is out of reach. The window then stands, and is
    // stored again, where it now is. One that lies inside keeps its stored edges.
    const QRect stored = PlacementRect(left, top, right, bottom);
    const QRect rc = BoundToArea(stored, WindowArea(m_pFrame));
    if (rc != stored) {
        wp.rcLeft = rc.left();
        wp.rcTop = rc.top();
        wp.rcRight = rc.left() + rc.width();
        wp.rcBottom = rc.top() + rc.height();
    }
    switch (show) {
    case 1:
        wp.showCmd = keepMinimised ? SW_MINIMIZE : SW_SHOWNORMAL;
        break;
    case 2:
        wp.showCmd = SW_SHOWMAXIMIZED;
        break;
    case 3:
        wp.showCmd = SW_HIDE;
        break;
    default:
        wp.showCmd = SW_SHOWNORMAL;
        break;
    }
    return wp;
}

uint8_t CMyWnd::PageShowByte(const TAGWindowPlacement& wp, uint8_t hiddenByte)
{
    switch (wp.showCmd) {
    case SW_SHOWMAXIMIZED:
        return 2;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return 1;
    case SW_HIDE:
        return hiddenByte;
    default:
        return 0;
    }
}

bool CMyWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pFrame) {
        switch (event->type()) {
        case QEvent::Close:
            if (!m_bDestroying) {
                event->ignore();
                OnSysCommand(SC_CLOSE);
                return true;
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!m_pFrame->isMaximized() && !m_pFrame->isMinimized())
                m_rcNormal = m_pFrame->geometry();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
