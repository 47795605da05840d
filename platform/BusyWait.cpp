// The user-interface thread's wait that keeps the program alive (see BusyWait.h).
#include "BusyWait.h"
#include "GuiThread.h"
#include "LockWatch.h"
#include "WinHub.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform
{

namespace
{

// Set on the windows that take the operator's input during the waits (TakeInputDuringWindowWaits).
const char* const kTakesInput = "takesInputDuringWindowWaits";

// The operator's input to the windows shown when the wait began is refused; the windows opened
// meanwhile (and those shown again) take theirs.
class CInputHold : public QObject
{
public:
    CInputHold()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_Before.append(w);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
        // The input method learns that the field it serves takes no text now.
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    ~CInputHold() override
    {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    CInputHold(const CInputHold&) = delete;
    CInputHold& operator=(const CInputHold&) = delete;

    // The arrow over a window opened during the wait that the operator has to answer; the wait
    // cursor otherwise.
    void UpdateCursor()
    {
        QWidget* modal = QApplication::activeModalWidget();
        const Qt::CursorShape shape = modal && !Held(modal) ? Qt::ArrowCursor : Qt::WaitCursor;
        if (const QCursor* c = QApplication::overrideCursor(); c && c->shape() != shape)
            QApplication::changeOverrideCursor(QCursor(shape));
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter sees the pump events other threads post too (made on their side).
        winhub::SeePumpEvents();
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Close:
            // The window system's events: what the program sends itself goes through.
            if (!e->spontaneous() || !Held(OwnerOf(o)))
                return false;
            e->ignore();
            return true;
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::TabletMove:
            // A drag (a move with a button held, whose press was refused or came before the wait)
            // is refused; a plain move goes through (tips, highlights).
            if (!e->spontaneous() || static_cast<QSinglePointEvent*>(e)->buttons() == Qt::NoButton ||
                !Held(OwnerOf(o)))
                return false;
            e->ignore();
            return true;
        case QEvent::InputMethod:
            // Text an input method composes or commits: the platform's input context sends it to
            // the focus widget itself, so it is never marked as the window system's.
            if (!Held(OwnerOf(o)))
                return false;
            e->ignore();
            return true;
        case QEvent::InputMethodQuery:
            // A held field tells the input method that it takes no text.
            if (!Held(OwnerOf(o)))
                return false;
            if (auto* q = static_cast<QInputMethodQueryEvent*>(e); q->queries() & Qt::ImEnabled)
                q->setValue(Qt::ImEnabled, false);
            return true;
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            // A modal window opened or closed: its own loop, not the wait's, serves the events
            // meanwhile (a question box), so the cursor is set here.
            UpdateCursor();
            return false;
        case QEvent::ShortcutOverride:
            // Taken by the window: no shortcut of it is looked for; the key itself is refused.
            if (!Held(OwnerOf(o)))
                return false;
            e->accept();
            return true;
        case QEvent::Shortcut:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (!Held(OwnerOf(o)))
                return false;
            e->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    // The widget an event's receiver belongs to: the receiver itself, the window's widget for the
    // native window that takes the window system's events first, a shortcut's or action's widget
    // or the nearest widget among its parents; null for none.
    static QWidget* OwnerOf(QObject* o)
    {
        if (o && o->isWindowType()) {
            const QList<QWidget*> tops = QApplication::topLevelWidgets();
            const auto it = std::find_if(tops.begin(), tops.end(), [o](QWidget* w) {
                return static_cast<QObject*>(w->windowHandle()) == o;
            });
            return it == tops.end() ? nullptr : *it;
        }
        for (; o; o = o->parent())
            if (o->isWidgetType())
                return static_cast<QWidget*>(o);
        return nullptr;
    }
    // Input to w is refused: w lies in a window shown when the wait began (but for those that
    // take input during waits), or belongs to no window at all (an action or shortcut of the
    // program's own).
    bool Held(QWidget* w) const
    {
        if (!w)
            return true;
        const QWidget* top = w->window();
        if (top->property(kTakesInput).toBool())
            return false;
        return std::any_of(m_Before.begin(), m_Before.end(),
                           [top](const QPointer<QWidget>& p) { return p == top; });
    }

    QList<QPointer<QWidget>> m_Before;
};

} // namespace

void WaitKeepingWindows(const std::function<bool()>& done, DWORD pollMs)
{
    if (done())
        return;
    CheckWaitForWorkers("a wait that keeps the windows going");
    if (!detail::IsGuiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        while (!done())
            MsgWaitForEvents({}, false, pollMs);
        return;
    }
    CInputHold hold;
    // Wakes the wait below at least every pollMs, whatever else comes.
    QTimer poll;
    poll.start(int(pollMs));
    while (!done()) {
        hold.UpdateCursor();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TakeInputDuringWindowWaits(QWidget* window)
{
    if (window)
        window->setProperty(kTakesInput, true);
}

} // namespace platform
