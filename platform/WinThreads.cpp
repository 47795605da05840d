// Worker threads, the tick count, timers and calls made on the GUI thread.
#include "WinHub.h"
#include "GuiThread.h"
#include "LockWatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>

using namespace winhub;

namespace platform
{

// ---- Threads ----------------------------------------------------------------------------------

struct CWorkerThread::Impl {
    std::function<void()> fn;
    bool autoDelete = true;
    bool started = false;
    bool finished = false;
    bool detached = false; // deleted by its own function: nobody joins it
    std::thread thread;
};

CWorkerThread* CWorkerThread::Create(std::function<void()> fn, bool suspended, bool autoDelete)
{
    auto* t = new CWorkerThread;
    t->d = std::make_shared<Impl>();
    t->d->fn = std::move(fn);
    t->d->autoDelete = autoDelete;
    if (!suspended)
        t->Resume(); // an auto-deleting thread may be gone when this returns
    return t;
}

void CWorkerThread::Resume()
{
    std::shared_ptr<Impl> impl = d;
    CWorkerThread* self = this;
    // The thread is made under the hub lock, so it cannot report its end before it is recorded;
    // an auto-deleting object may be freed by the thread at once, so nothing here touches it after.
    std::lock_guard lk(hub().m);
    if (impl->started)
        return;
    impl->started = true;
    ++hub().liveThreads;
    std::thread th([impl, self] {
        impl->fn();
        impl->fn = nullptr;
        {
            std::lock_guard lk(hub().m);
            impl->finished = true;
            // A thread nobody joins counts as ended here; a joined one when it is joined.
            if (impl->autoDelete || impl->detached)
                --hub().liveThreads;
            NotifyLocked();
        }
        if (impl->autoDelete)
            delete self;
    });
    if (impl->autoDelete)
        th.detach();
    else
        impl->thread = std::move(th);
}

DWORD CWorkerThread::Join(DWORD timeoutMs, bool serveMessages)
{
    if (d->autoDelete)
        return WAIT_FAILED;
    // A thread still running is waited for (the check is made outside the hub's lock, as its
    // report may run a handler).
    bool running = false;
    {
        std::lock_guard lk(hub().m);
        running = d->started && !d->finished && d->thread.get_id() != std::this_thread::get_id();
    }
    if (running)
        CheckWaitForWorkers("a thread's end");
    ThreadQueue* self = serveMessages ? &CurrentQueue() : nullptr;
    std::unique_lock lk(hub().m);
    if (d->thread.get_id() == std::this_thread::get_id())
        return WAIT_FAILED; // a thread cannot wait for itself
    if (!d->started && timeoutMs == INFINITE)
        return WAIT_FAILED; // never started: it would never end
    const bool ended = WaitLocked(lk, self, serveMessages ? Serve::Sent : Serve::None, Deadline(timeoutMs),
                                  [&] { return d->finished; });
    if (!ended)
        return WAIT_TIMEOUT;
    std::thread th = std::move(d->thread);
    lk.unlock();
    if (th.joinable()) {
        th.join();
        lk.lock();
        --hub().liveThreads;
        NotifyLocked();
    }
    return WAIT_OBJECT_0;
}

bool CWorkerThread::IsFinished() const
{
    std::lock_guard lk(hub().m);
    return d->finished;
}

size_t CWorkerThread::LiveCount()
{
    std::lock_guard lk(hub().m);
    return hub().liveThreads;
}

CWorkerThread::~CWorkerThread()
{
    if (!d || d->autoDelete)
        return; // an auto-deleting thread is detached (and frees this itself)
    bool started = false;
    {
        std::lock_guard lk(hub().m);
        started = d->started;
        if (d->thread.get_id() == std::this_thread::get_id()) {
            d->thread.detach(); // deleted by its own function
            d->detached = true;
            return;
        }
    }
    if (started)
        Join(INFINITE, true);
}

// ---- Time -------------------------------------------------------------------------------------

DWORD GetTickCount()
{
    using namespace std::chrono;
    return DWORD(uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()));
}

void Sleep(DWORD ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- Timers -----------------------------------------------------------------------------------

UINT SetTimer(HWND hWnd, UINT id, UINT periodMs)
{
    const auto h = reinterpret_cast<uintptr_t>(hWnd);
    if (!h || id == 0)
        return 0;
    std::shared_ptr<TimerRec> rec;
    bool onOwner = false;
    {
        std::lock_guard lk(hub().m);
        Entry* e = FindLocked(h);
        if (!e || !e->owner->alive)
            return 0;
        ThreadQueue& owner = *e->owner;
        EnsurePumpLocked(owner);
        if (!owner.pump)
            return 0; // the receiver's thread runs no Qt loop to drive the timer
        auto& slot = hub().timers[{h, id}];
        if (!slot) {
            slot = std::make_shared<TimerRec>();
            slot->hWnd = h;
            slot->id = id;
            slot->owner = e->owner;
        }
        slot->period = std::max<UINT>(periodMs, 1);
        rec = slot;
        onOwner = owner.thread == std::this_thread::get_id();
        if (!onOwner) {
            // The QTimer must live on the receiver's thread: let that thread make it.
            PostedItem item;
            item.call = [rec] { ApplyTimer(rec); };
            PostLocked(owner, std::move(item));
        }
    }
    if (onOwner)
        ApplyTimer(rec);
    return id;
}

BOOL KillTimer(HWND hWnd, UINT id)
{
    const auto h = reinterpret_cast<uintptr_t>(hWnd);
    std::deque<PostedItem> dropped;
    QTimer* t = nullptr;
    std::shared_ptr<ThreadQueue> owner;
    {
        std::lock_guard lk(hub().m);
        auto it = hub().timers.find({h, id});
        if (it == hub().timers.end())
            return FALSE;
        std::shared_ptr<TimerRec> rec = it->second;
        hub().timers.erase(it);
        t = KillTimerLocked(*rec, dropped);
        owner = rec->owner;
    }
    DisposeTimer(t, owner);
    return TRUE;
}

} // namespace platform

// ---- GUI-thread calls ---------------------------------------------------------------------------

namespace platform::detail
{

bool IsGuiThread()
{
    return std::this_thread::get_id() == s_mainThread && QCoreApplication::instance() != nullptr;
}

LRESULT CallOnGuiThread(const std::function<LRESULT()>& fn, const char* what)
{
    if (std::this_thread::get_id() == s_mainThread)
        return fn();
    CheckWaitForUi(what);
    ThreadQueue& self = CurrentQueue();
    std::unique_lock lk(hub().m);
    std::shared_ptr<ThreadQueue> gui = MainQueueLocked();
    SentItem item;
    item.call = fn;
    return SendAndWaitLocked(lk, self, *gui, item);
}

} // namespace platform::detail

