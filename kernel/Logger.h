// The kernel console "AE Console.": a top-level window (hidden, or minimised where the desktop
// has no notification area) with a read-only text area that
// shows every kernel log and protocol line, and an icon in the notification area (where the
// platform has one) that tells whether the system is stopped, running or in error. The
// console belongs to the thread that created it (the user-interface thread). Lines from other
// threads are queued and shown by that thread in the order written: a writer never waits for the
// user-interface thread (it may hold a lock that thread asks for meanwhile). Tray changes from
// other threads reach it as sent messages, after the lines queued before them.
#pragma once

#include "ConsoleText.h"
#include "platform/Win.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <deque>
#include <mutex>
#include <thread>

class QPlainTextEdit;
class QSystemTrayIcon;
class QWidget;

class CLogger : public QObject, public CMsgTarget
{
    Q_OBJECT
public:
    CLogger();
    ~CLogger() override;

    // Creates the console window with its text area and tray icon: hidden, or minimised without a
    // tray, at its last place on screen. FALSE when there is
    // no GUI application on the calling thread or the window cannot be made.
    virtual BOOL Create();
    // Appends text and a line break; mark non-zero makes it the marked line that trimming keeps
    // (kind has no effect). From any thread: on the console's own thread the lines queued before are
    // shown first, then this one, and TRUE tells that the whole line was taken; from another the
    // line is queued for the console's thread and TRUE tells that it was.
    BOOL WriteLine(const QString& text, int kind, int mark);
    // Shows the lines other threads queued (on the console's thread; elsewhere nothing happens).
    void ShowQueuedLines();
    // Lines queued and not yet shown.
    size_t QueuedLines() const;
    // Tray state 0 (stopped), 1 (running) or 3 (error; any other state is ignored); then show 0
    // hides the console (minimises it without a tray), 1 shows it, any other value leaves it as
    // it is. From any thread.
    void ChangeTray(int state, int show);
    // Removes the tray icon and destroys the window (lines written afterwards are dropped).
    void DestroyWindow();

    // Text limit of the console in characters (a line break counts two).
    void SetTextLimit(int limit) { m_Text.SetLimit(limit); }

    int GetTrayState() const { return m_nTrayState; }
    // Shown and not minimised.
    BOOL IsConsoleVisible() const;
    QWidget* GetWindow() const { return m_pWnd; }
    QPlainTextEdit* GetEdit() const { return m_pEdit; }
    // The console's text; on the console's thread the lines other threads queued so far are shown
    // first, as the thread's next served message would.
    const CConsoleText& GetText()
    {
        ShowQueuedLines();
        return m_Text;
    }
    BOOL HasTrayIcon() const { return m_pTray != nullptr; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BOOL DoWriteLine(const QString& text, bool mark);
    bool OnOwnerThread() const { return std::this_thread::get_id() == m_Owner; }
    void DoChangeTray(int state, int show);
    void ShowConsole();
    // Hidden where a tray icon can bring the console back, else minimised.
    void PutAway();
    // The last place of the console from the profile, kept on a screen; and its saving.
    void RestorePlacement();
    void SavePlacement();

    QPlainTextEdit* m_pEdit = nullptr; // the read-only text area, a child of the window
    QIcon m_hIcons[4];                 // icon of tray state 0, 1, 2 (none) and 3
    int32_t m_nTrayState = 0;
    QString m_strTips[4];
    QWidget* m_pWnd = nullptr;
    QSystemTrayIcon* m_pTray = nullptr;
    CConsoleText m_Text;

    // Lines written by other threads, waiting for the console's thread (m_PendingLock is held only
    // to queue or take them); a drain message is on its way while m_bDrainPosted is set.
    struct SPendingLine {
        QString text;
        bool mark = false;
    };
    const std::thread::id m_Owner = std::this_thread::get_id();
    mutable std::mutex m_PendingLock;
    std::deque<SPendingLine> m_Pending;
    bool m_bDrainPosted = false;
};
