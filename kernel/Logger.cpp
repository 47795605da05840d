#include "Logger.h"

#include "KernelTypes.h"
#include "common/ModuleStrings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

namespace
{

constexpr UINT kTrayIconId = 234;
constexpr LPARAM kLeftDoubleClick = 0x0203;
constexpr int kTipLength = 127;

// Arguments of a line written through the console's message.
struct LineRequest {
    const QString* text;
    bool mark;
};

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
    // Senders from other threads get 0 from here on; then the window goes.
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
    m_pEdit->setPalette(QPalette(Qt::black, Qt::white));
    layout->addWidget(m_pEdit);
    m_pWnd->installEventFilter(this);

    m_hIcons[0] = MakeStateIcon(QColor(0x40, 0x70, 0xD0));
    m_hIcons[1] = MakeStateIcon(QColor(0x20, 0xB0, 0x30));
    m_hIcons[3] = MakeStateIcon(QColor(0xE0, 0x20, 0x20));
    m_strTips[0] = zk::LoadString(49).left(kTipLength);
    m_strTips[1] = zk::LoadString(48).left(kTipLength);
    m_strTips[3] = zk::LoadString(50).left(kTipLength);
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
    }
    return TRUE;
}

void CLogger::DestroyWindow()
{
    if (m_pTray) {
        m_pTray->hide();
        delete m_pTray;
        m_pTray = nullptr;
    }
    for (QIcon& icon : m_hIcons)
        icon = QIcon();
    if (m_pWnd) {
        m_pWnd->removeEventFilter(this);
        delete m_pWnd; // deletes the text area with it
        m_pWnd = nullptr;
        m_pEdit = nullptr;
    }
}

BOOL CLogger::IsConsoleVisible() const
{
    return m_pWnd && m_pWnd->isVisible() ? TRUE : FALSE;
}

BOOL CLogger::WriteLine(const QString& text, int /*kind*/, int mark)
{
    LineRequest request{&text, mark != 0};
    return SendMessage(GetSafeHwnd(), WM_CONSOLE_WRITE, reinterpret_cast<WPARAM>(&request), 0) ? TRUE : FALSE;
}

void CLogger::ChangeTray(int state, int show)
{
    SendMessage(GetSafeHwnd(), WM_CONSOLE_TRAY, WPARAM(intptr_t(state)), LPARAM(show));
}

LRESULT CLogger::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CONSOLE_WRITE: {
        const auto* request = reinterpret_cast<const LineRequest*>(wParam);
        return DoWriteLine(*request->text, request->mark);
    }
    case WM_CONSOLE_TRAY:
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
        m_pWnd->hide();
    else if (show == 1)
        m_pWnd->show();
}

void CLogger::ShowConsole()
{
    if (!m_pWnd)
        return;
    m_pWnd->setWindowState(m_pWnd->windowState() & ~Qt::WindowMinimized);
    m_pWnd->show();
    m_pWnd->raise();
    m_pWnd->activateWindow();
}

bool CLogger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWnd) {
        // Closing or minimising only hides the console; it lives as long as the kernel.
        if (event->type() == QEvent::Close) {
            event->ignore();
            m_pWnd->hide();
            return true;
        }
        if (event->type() == QEvent::WindowStateChange && (m_pWnd->windowState() & Qt::WindowMinimized)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_pWnd) {
                        m_pWnd->hide();
                        m_pWnd->setWindowState(m_pWnd->windowState() & ~Qt::WindowMinimized);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
