#include "Logger.h"

#include "KernelTypes.h"
#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

using namespace kernelids;

namespace
{

constexpr UINT kTrayIconId = 234;
constexpr LPARAM kLeftDoubleClick = 0x0203;
constexpr int kTipLength = 127;
// Where the console's last place is remembered in the per-user profile.
const QString kPlaceSection = QStringLiteral("Console");
const QString kPlaceEntry = QStringLiteral("Placement");

// A 16 x 16 round state icon in the given colour.
QIcon MakeStateIcon(const QColor& colour)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return QIcon(pm);
}

// The window's own icon: a framed text area.
QIcon MakeWindowIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 13, 13);
    for (int y = 4; y <= 11; y += 3)
        p.drawLine(4, y, 11, y);
    return QIcon(pm);
}

} // namespace

CLogger::CLogger() = default;

CLogger::~CLogger()
{
    // Senders from other threads get 0 from here on; then the window goes (with the lines queued
    // before).
    DestroyHandle();
    DestroyWindow();
}

BOOL CLogger::Create()
{
    if (m_pWnd)
        return FALSE;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return FALSE;

    m_pWnd = new QWidget(nullptr, Qt::Window);
    m_pWnd->setWindowTitle(QStringLiteral("AE Console."));
    m_pWnd->setWindowIcon(MakeWindowIcon());
    m_pWnd->setAttribute(Qt::WA_QuitOnClose, false);
    m_pWnd->resize(720, 420);
    auto* layout = new QVBoxLayout(m_pWnd);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pEdit = new QPlainTextEdit(m_pWnd);
    m_pEdit->setReadOnly(true);
    m_pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pEdit->setUndoRedoEnabled(false);
    // Black text on white in the text area only; the frame and scroll bars keep the style's colours.
    QPalette palette = m_pEdit->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_pEdit->setPalette(palette);
    layout->addWidget(m_pEdit);
    m_pWnd->installEventFilter(this);
    RestorePlacement();

    m_hIcons[0] = MakeStateIcon(QColor(0x40, 0x70, 0xD0));
    m_hIcons[1] = MakeStateIcon(QColor(0x20, 0xB0, 0x30));
    m_hIcons[3] = MakeStateIcon(QColor(0xE0, 0x20, 0x20));
    m_strTips[0] = zk::LoadString(IDS_STATE_STOPPED).left(kTipLength);
    m_strTips[1] = zk::LoadString(IDS_STATE_RUNNING).left(kTipLength);
    m_strTips[3] = zk::LoadString(IDS_STATE_ERROR).left(kTipLength);
    m_nTrayState = 0;

    // Without a notification area the console works without its icon.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_pTray = new QSystemTrayIcon(m_hIcons[0], this);
        m_pTray->setToolTip(m_strTips[0]);
        connect(m_pTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick)
                WindowProc(WM_TRAY_NOTIFY, kTrayIconId, kLeftDoubleClick);
        });
        m_pTray->show();
    } else {
        // Without a notification area the console lives as a minimised window, so the operator
        // can always reach it.
        m_pWnd->showMinimized();
    }
    return TRUE;
}

void CLogger::RestorePlacement()
{
    const QByteArray geometry = platform::GetProfileBinary(kPlaceSection, kPlaceEntry);
    if (!geometry.isEmpty())
        m_pWnd->restoreGeometry(geometry);
    // A place remembered on a screen that is gone, or larger than the screen now, is pulled back
    // onto the screen the window (mostly) stands on.
    QScreen* screen = QGuiApplication::screenAt(m_pWnd->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    QRect r = m_pWnd->geometry();
    r.setSize(r.size().boundedTo(avail.size() * 9 / 10));
    if (geometry.isEmpty())
        r.moveCenter(avail.center());
    r.moveLeft(std::clamp(r.left(), avail.left(), avail.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), avail.top(), avail.bottom() - r.height() + 1));
    m_pWnd->setGeometry(r);
}

void CLogger::SavePlacement()
{
    if (m_pWnd && m_pWnd->isVisible() && !m_pWnd->isMinimized())
        platform::WriteProfileBinary(kPlaceSection, kPlaceEntry, m_pWnd->saveGeometry());
}

void CLogger::PutAway()
{
    if (!m_pWnd)
        return;
    SavePlacement();
    if (m_pTray)
        m_pWnd->hide();
    else
        m_pWnd->showMinimized();
}

void CLogger::DestroyWindow()
{
    ShowQueuedLines();
    if (m_pTray) {
        m_pTray->hide();
        delete m_pTray;
        m_pTray = nullptr;
    }
    for (QIcon& icon : m_hIcons)
        icon = QIcon();
    if (m_pWnd) {
        SavePlacement();
        m_pWnd->removeEventFilter(this);
        delete m_pWnd; // deletes the text area with it
        m_pWnd = nullptr;
        m_pEdit = nullptr;
    }
}

BOOL CLogger::IsConsoleVisible() const
{
    return m_pWnd && m_pWnd->isVisible() && !m_pWnd->isMinimized() ? TRUE : FALSE;
}

BOOL CLogger::WriteLine(const QString& text, int /*kind*/, int mark)
{
    if (OnOwnerThread()) {
        ShowQueuedLines();
        return DoWriteLine(text, mark != 0);
    }
    bool post = false;
    {
        std::lock_guard lock(m_PendingLock);
        m_Pending.push_back(SPendingLine{text, mark != 0});
        post = !std::exchange(m_bDrainPosted, true);
    }
    if (post && !PostMessage(GetSafeHwnd(), WM_CONSOLE_DRAIN, 0, 0)) {
        // The console is gone: nothing shows the line any more.
        std::lock_guard lock(m_PendingLock);
        m_Pending.clear();
        m_bDrainPosted = false;
        return FALSE;
    }
    return TRUE;
}

void CLogger::ShowQueuedLines()
{
    if (!OnOwnerThread())
        return;
    std::deque<SPendingLine> lines;
    {
        std::lock_guard lock(m_PendingLock);
        lines.swap(m_Pending);
        m_bDrainPosted = false;
    }
    for (const SPendingLine& line : lines)
        DoWriteLine(line.text, line.mark);
}

size_t CLogger::QueuedLines() const
{
    std::lock_guard lock(m_PendingLock);
    return m_Pending.size();
}

void CLogger::ChangeTray(int state, int show)
{
    SendMessage(GetSafeHwnd(), WM_CONSOLE_TRAY, WPARAM(intptr_t(state)), LPARAM(show));
}

LRESULT CLogger::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CONSOLE_DRAIN:
        ShowQueuedLines();
        return 0;
    case WM_CONSOLE_TRAY:
        ShowQueuedLines();
        DoChangeTray(int(intptr_t(wParam)), int(lParam));
        return 0;
    case WM_TRAY_NOTIFY:
        if (lParam == kLeftDoubleClick)
            ShowConsole();
        return 1;
    default:
        return 0;
    }
}

BOOL CLogger::DoWriteLine(const QString& text, bool mark)
{
    if (!m_pEdit)
        return FALSE;
    CConsoleText::Change change;
    const bool whole = m_Text.WriteLine(text, mark, &change);

    QTextDocument* doc = m_pEdit->document();
    if (change.nRemoveFirst >= 0) {
        QTextCursor cursor(doc->findBlockByNumber(change.nRemoveFirst));
        cursor.setPosition(doc->findBlockByNumber(change.nRemoveEnd).position(), QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("\n"));
    }
    if (!change.strAppended.isEmpty()) {
        QTextCursor cursor(doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(change.strAppended);
    }
    if (QScrollBar* bar = m_pEdit->verticalScrollBar())
        bar->setValue(bar->maximum());
    return whole ? TRUE : FALSE;
}

void CLogger::DoChangeTray(int state, int show)
{
    if (state == 0 || state == 1 || state == 3) {
        m_nTrayState = state;
        if (m_pTray) {
            m_pTray->setIcon(m_hIcons[state]);
            m_pTray->setToolTip(m_strTips[state]);
        }
    }
    if (!m_pWnd)
        return;
    if (show == 0)
        PutAway();
    else if (show == 1)
        ShowConsole();
}

void CLogger::ShowConsole()
{
    if (!m_pWnd)
        return;
    if (m_pWnd->isMinimized())
        m_pWnd->showNormal();
    else
        m_pWnd->show();
    m_pWnd->raise();
    m_pWnd->activateWindow();
}

bool CLogger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWnd) {
        // Closing only puts the console away; it lives as long as the kernel.
        if (event->type() == QEvent::Close) {
            event->ignore();
            PutAway();
            return true;
        }
        // With a tray icon a minimised console leaves the task bar (the icon brings it back);
        // it is hidden once the minimise has finished, so no empty frame stays behind.
        if (event->type() == QEvent::WindowStateChange && m_pTray && m_pWnd->isMinimized())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_pWnd && m_pWnd->isMinimized())
                        m_pWnd->hide();
                },
                Qt::QueuedConnection);
        if (event->type() == QEvent::Hide || event->type() == QEvent::WindowStateChange)
            SavePlacement();
    }
    return QObject::eventFilter(watched, event);
}
