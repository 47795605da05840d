// Window handles, numbered messages, events and threads with the semantics the system's
// kernel and windows rely on: a handle is an opaque id issued to every object that receives
// messages; SendMessage runs the receiver's handler on the receiver's own thread and returns its
// result; PostMessage queues; a thread that waits keeps serving messages sent to it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// ---- Basic types (Windows widths) ---------------------------------------------------------
using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using BOOL = int32_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
struct HWND__;
using HWND = HWND__*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// ---- Receivers ------------------------------------------------------------------------------
// Every object that receives messages derives from CMsgTarget. Its handle is issued at
// construction and belongs to the constructing thread: messages to it are always handled on
// that thread. The destructor revokes the handle (IsWindow false) and drops queued messages;
// a sender blocked on a message to it gets 0 back.
class CMsgTarget
{
public:
    CMsgTarget();
    virtual ~CMsgTarget();
    CMsgTarget(const CMsgTarget&) = delete;
    CMsgTarget& operator=(const CMsgTarget&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // Handles one message on the owning thread.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    // Revokes the handle before the derived part is gone (call first in derived destructors
    // when the handler touches derived members); safe to call twice.
    void DestroyHandle();

private:
    HWND m_hWnd = nullptr;
};

// True while the receiver of the handle exists.
BOOL IsWindow(HWND hWnd);
// Runs the handler (directly on the owning thread, otherwise queued there while the caller
// blocks, serving messages sent to its own thread meanwhile). 0 for a dead handle.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message to the owning thread and returns at once; FALSE for a dead handle.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT-like message to a thread's queue (no receiver): served by GetMessage.
BOOL PostThreadQuit(int exitCode);
// One id per text, from 0xC000 up, the same for the whole process.
UINT RegisterWindowMessage(const QString& name);

namespace platform
{

// Serves every message waiting for the calling thread (sent ones first, then posted ones).
// Returns FALSE when a quit request was found (it is left for the caller's loop).
BOOL PumpMessages();
// Serves only messages sent (not posted) to the calling thread.
void ServeSentMessages();
// A thread with a Qt event loop gets its queued messages delivered by that loop: call once on
// such a thread (the GUI thread does this itself when a QCoreApplication exists).
void AttachToQtLoop();
// Message loop for a plain thread: serves messages until a quit request; returns its code.
int RunMessageLoop();

// ---- Events ---------------------------------------------------------------------------------
class CEvent
{
public:
    explicit CEvent(bool manualReset = false, bool initialState = false);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    void Set();
    void Reset();
    // WAIT_OBJECT_0 or WAIT_TIMEOUT; an auto-reset event is reset by the wait it ends.
    DWORD Wait(DWORD timeoutMs = INFINITE);
    bool IsSet() const;

private:
    friend struct EventAccess;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Waits for one (waitAll false: returns WAIT_OBJECT_0 + index) or all events.
DWORD WaitForMultipleEvents(const std::vector<CEvent*>& events, bool waitAll, DWORD timeoutMs);
// As WaitForMultipleEvents, but serves messages sent to the calling thread while it waits (and
// posted ones too when servePosted is set). Never deadlocks against a thread that sends to the
// waiter. An empty event list waits only for the time-out.
DWORD MsgWaitForEvents(const std::vector<CEvent*>& events, bool waitAll, DWORD timeoutMs,
                       bool servePosted = false);
// Waits until pred() holds (re-checked after every served message and event change) or the
// time-out passes, serving sent messages meanwhile; returns pred()'s last value.
bool MsgWaitUntil(const std::function<bool()>& pred, DWORD timeoutMs);
// Wakes every waiter to re-check its predicate (call after changing what a predicate reads).
void NotifyWaiters();

// ---- Threads --------------------------------------------------------------------------------
// A worker thread as the kernel and the program use them: created suspended, runs its function once started,
// and (autoDelete) frees itself when done. Join serves sent messages while it waits.
class CWorkerThread
{
public:
    static CWorkerThread* Create(std::function<void()> fn, bool suspended = true, bool autoDelete = true);
    void Resume();
    // Only for threads created without autoDelete. WAIT_OBJECT_0 or WAIT_TIMEOUT.
    DWORD Join(DWORD timeoutMs = INFINITE, bool serveMessages = true);
    bool IsFinished() const;
    ~CWorkerThread();
    // Threads of this class in the process that were started and have not ended: a thread that
    // is joined counts until it is joined, one that nobody joins until its function returned.
    static size_t LiveCount();

private:
    CWorkerThread() = default;
    struct Impl;
    std::shared_ptr<Impl> d;
};

// ---- Time -----------------------------------------------------------------------------------
DWORD GetTickCount();
void Sleep(DWORD ms);

// ---- Timers ---------------------------------------------------------------------------------
// Posts WM_TIMER (wParam = id) to the receiver every period ms; the receiver's thread must run a
// Qt event loop. Setting an existing id restarts it.
UINT SetTimer(HWND hWnd, UINT id, UINT periodMs);
BOOL KillTimer(HWND hWnd, UINT id);

} // namespace platform
