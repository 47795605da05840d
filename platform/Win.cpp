// Window handles (receivers), posting and sending messages, thread queues and message loops.
#include "WinHub.h"
#include "GuiThread.h"
#include "LockWatch.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

using namespace winhub;

namespace
{

// The class of an object, as the program's source names it.
QString ClassName(const std::type_info& type)
{
    int status = 0;
    // The name comes back in a malloc'd buffer that this function must free, after QString has
    // copied it. If demangling fails, the raw type name is used.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && name ? name : type.name());
    std::free(name);
    return text;
}

// A thread other than the window thread that holds a lock the window thread takes is about to
// wait for a handler that runs on the window thread: reported (LockWatch.h).
void CheckSendToWindowThread(uintptr_t h, UINT message)
{
    if (!platform::HoldsUiSharedLocks() || std::this_thread::get_id() == s_mainThread)
        return;
    QString receiver;
    {
        // The receiver is looked at only under the hub lock, which its destruction must take as
        // well. The report below works from the copied name with the lock released.
        std::lock_guard lk(hub().m);
        Entry* e = FindLocked(h);
        if (!e || !e->owner->isMain)
            return;
        receiver = ClassName(typeid(*e->target));
    }
    platform::CheckWaitForUi([&] {
        return QStringLiteral("SendMessage of message 0x%1 to %2").arg(message, 4, 16, QLatin1Char('0')).arg(receiver);
    });
}

} // namespace

// ---- Receivers ------------------------------------------------------------------------------

CMsgTarget::CMsgTarget()
{
    std::shared_ptr<ThreadQueue> owner = CurrentQueuePtr();
    std::lock_guard lk(hub().m);
    auto& h = hub();
    const uintptr_t id = h.nextHandle++; // never reused in the life of the process
    Entry e;
    e.target = this;
    e.owner = std::move(owner);
    h.handles.emplace(id, std::move(e));
    // The handle is the number itself in pointer form; it points at nothing and must not be
    // dereferenced.
    m_hWnd = reinterpret_cast<HWND>(id);
}

CMsgTarget::~CMsgTarget()
{
    // The derived part is already gone here. If a derived destructor has revoked the handle
    // itself, this call finds no entry and returns.
    DestroyHandle();
}

void CMsgTarget::DestroyHandle()
{
    const auto h = reinterpret_cast<uintptr_t>(m_hWnd);
    if (!h)
        return;
    // Declared before the lock, so the messages taken out are destroyed only after the lock is
    // released.
    std::deque<PostedItem> dropped;
    std::vector<QTimer*> timers;
    std::unique_lock lk(hub().m);
    auto& hb = hub();
    auto it = hb.handles.find(h);
    // m_hWnd keeps its number, so a repeated call is caught here: by the missing entry, or by the
    // dying mark while the first call waits unlocked further down.
    if (it == hb.handles.end() || it->second.dying)
        return;
    it->second.dying = true;
    // A counted reference of its own: the queue is still needed for the timers after the entry has
    // been erased.
    std::shared_ptr<ThreadQueue> owner = it->second.owner;
    // On the owner's thread there is no wait for a running handler: one that destroys its own
    // receiver would wait for itself.
    const bool onOwner = owner->thread == std::this_thread::get_id();

    // Senders waiting on this receiver get 0; its posted messages and timers go.
    for (auto s = owner->sent.begin(); s != owner->sent.end();) {
        if ((*s)->hWnd == h) {
            (*s)->result = 0;
            (*s)->done = true;
            // The item is a local of the blocked SendMessage call. Once done is set and the lock
            // is free that call may return, so the queue must not keep the pointer.
            s = owner->sent.erase(s);
        } else {
            ++s;
        }
    }
    for (auto p = owner->posted.begin(); p != owner->posted.end();) {
        // A quit request belongs to the thread, not to a receiver, and stays queued.
        if (p->hWnd == h && !p->quit) {
            dropped.push_back(std::move(*p));
            p = owner->posted.erase(p);
        } else {
            ++p;
        }
    }
    for (auto t = hb.timers.begin(); t != hb.timers.end();) {
        if (t->first.first == h) {
            timers.push_back(KillTimerLocked(*t->second, dropped));
            t = hb.timers.erase(t);
        } else {
            ++t;
        }
    }
    NotifyLocked();

    // Destroyed from another thread while the owner runs its handler: wait for the handler to
    // leave before the object goes, serving messages sent to this thread meanwhile.
    if (!onOwner && it->second.busy > 0) {
        lk.unlock();
        if (owner->isMain)
            platform::CheckWaitForUi("the end of a handler running on the window thread, for the receiver's destruction");
        ThreadQueue& self = CurrentQueue();
        lk.lock();
        // The entry is looked up afresh at each check because the map can change while the lock is
        // given up. The dying mark keeps a second DestroyHandle from erasing it meanwhile.
        WaitLocked(lk, &self, Serve::Sent, Deadline(INFINITE), [&] { return hb.handles.at(h).busy == 0; });
    }
    hb.handles.erase(h);
    lk.unlock();
    for (QTimer* t : timers)
        DisposeTimer(t, owner);
}

BOOL IsWindow(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    std::lock_guard lk(hub().m);
    return FindLocked(reinterpret_cast<uintptr_t>(hWnd)) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto h = reinterpret_cast<uintptr_t>(hWnd);
    if (!h)
        return 0;
    CheckSendToWindowThread(h, message);
    ThreadQueue& self = CurrentQueue();
    std::unique_lock lk(hub().m);
    Entry* e = FindLocked(h);
    if (!e)
        return 0;
    std::shared_ptr<ThreadQueue> owner = e->owner;
    if (owner.get() == &self) {
        // The handler runs without the hub lock, since it may send, post or create receivers
        // itself. From here on e may dangle, so Dispatch gets the handle.
        lk.unlock();
        return Dispatch(h, message, wParam, lParam);
    }
    if (!owner->alive)
        return 0;
    // Lives in this frame, so the call must not return while the owner's queue still refers to it.
    SentItem item;
    item.hWnd = h;
    item.message = message;
    item.wParam = wParam;
    item.lParam = lParam;
    return SendAndWaitLocked(lk, self, *owner, item);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto h = reinterpret_cast<uintptr_t>(hWnd);
    std::lock_guard lk(hub().m);
    Entry* e = FindLocked(h);
    if (!e || !e->owner->alive)
        return FALSE;
    PostedItem item;
    item.hWnd = h;
    item.message = message;
    item.wParam = wParam;
    item.lParam = lParam;
    PostLocked(*e->owner, std::move(item));
    return TRUE;
}

BOOL PostThreadQuit(int exitCode)
{
    // The request goes to the calling thread's own queue; a thread cannot end another one's loop
    // with it.
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lk(hub().m);
    PostedItem item;
    item.quit = true;
    item.exitCode = exitCode;
    PostLocked(q, std::move(item));
    return TRUE;
}

UINT RegisterWindowMessage(const QString& name)
{
    // Neither the lock nor the table is ever freed, so a call made while the process exits still
    // finds them.
    static std::mutex* m = new std::mutex;
    static auto* ids = new QHash<QString, UINT>;
    if (name.isEmpty())
        return 0;
    std::lock_guard lk(*m);
    auto it = ids->constFind(name);
    if (it != ids->constEnd())
        return *it;
    // The count of names gives the next id: the first gets 0xC000, the second 0xC001, and 16384
    // fit. This stays unique only as long as names are never removed.
    const UINT next = 0xC000 + UINT(ids->size());
    if (next > 0xFFFF)
        return 0; // the range of registered messages is used up
    ids->insert(name, next);
    return next;
}

// ---- Queues -----------------------------------------------------------------------------------

namespace platform
{

BOOL PumpMessages()
{
    ThreadQueue& q = CurrentQueue();
    uint64_t limit = 0;
    {
        std::lock_guard lk(hub().m);
        limit = q.nextSeq; // messages posted while pumping wait for the next pump
    }
    for (;;) {
        // Sent messages are drained again before each posted one, because their senders are
        // blocked. The limit holds for posted messages only.
        while (ServeOneSent(q)) {
        }
        switch (ServeOnePosted(q, limit)) {
        case PostedResult::None:
            return TRUE;
        case PostedResult::Quit:
            return FALSE;
        case PostedResult::Served:
            break;
        }
    }
}

void ServeSentMessages()
{
    ThreadQueue& q = CurrentQueue();
    while (ServeOneSent(q)) {
    }
}

void AttachToQtLoop()
{
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lk(hub().m);
    if (q.pump)
        return;
    if (q.isMain)
        EnsurePumpLocked(q); // needs the QCoreApplication; otherwise it attaches once one exists
    else
        q.pump = new QueuePump;
    // Messages queued before there was a pump need this push to be delivered. On the main thread
    // the pump can still be missing here.
    if (q.pump && (!q.sent.empty() || !q.posted.empty()))
        SchedulePumpLocked(q);
}

int RunMessageLoop()
{
    ThreadQueue& q = CurrentQueue();
    std::unique_lock lk(hub().m);
    for (;;) {
        if (!q.sent.empty()) {
            lk.unlock();
            ServeOneSent(q);
            lk.lock();
            continue;
        }
        if (!q.posted.empty()) {
            // Only the front is tested, so messages posted ahead of the quit are served first. The
            // request is removed here, whereas PumpMessages leaves it for this loop.
            if (q.posted.front().quit) {
                const int code = q.posted.front().exitCode;
                q.posted.pop_front();
                return code;
            }
            lk.unlock();
            ServeOnePosted(q, UINT64_MAX);
            lk.lock();
            continue;
        }
        // Both queues were found empty under the lock that the wait gives up in one step with
        // going to sleep, so a message arriving in between is not missed. A wake without work just
        // loops.
        hub().cv.wait(lk);
    }
}

} // namespace platform
