// Window handles, thread message queues, events, worker threads and timers.
//
// Everything shared between threads is guarded by one process-wide mutex (the hub). Its
// condition variable is notified on every change a waiter may care about: a message queued, a
// sent message answered, an event set, a thread finished, a handler left. These are control-path
// objects, so one lock and broadcast wake-ups keep the rules simple and the waits deadlock-free:
// a thread that waits serves the messages sent to it from inside the same wait loop.
//
// Each thread gets its queue on first use. A thread running a Qt event loop (the GUI thread, or
// one that called AttachToQtLoop) owns a small QObject; queuing a message posts it an event, and
// handling that event serves the queue from the Qt loop. Other threads serve their queue in the
// platform's own waits and loops.
#include "Win.h"
#include "GuiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace
{

using Clock = std::chrono::steady_clock;

// The thread that loaded the library: the process's main thread, where the GUI lives.
const std::thread::id s_mainThread = std::this_thread::get_id();

class QueuePump;
struct ThreadQueue;
struct TimerRec;

// A message sent to another thread: the sender keeps it on its stack and waits until done.
struct SentItem {
    uintptr_t hWnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<LRESULT()> call; // an internal call in place of a receiver
    LRESULT result = 0;
    bool done = false;
};

struct PostedItem {
    uintptr_t hWnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint64_t seq = 0;
    bool quit = false;
    int exitCode = 0;
    std::function<void()> call;      // an internal call in place of a receiver
    std::shared_ptr<TimerRec> timer; // set on WM_TIMER items
};

struct ThreadQueue {
    std::thread::id thread;
    bool isMain = false;
    bool alive = true;
    std::deque<SentItem*> sent;
    std::deque<PostedItem> posted;
    uint64_t nextSeq = 1;
    QueuePump* pump = nullptr; // set while a Qt loop delivers this queue
    bool pumpScheduled = false;
};

struct Entry {
    CMsgTarget* target = nullptr;
    std::shared_ptr<ThreadQueue> owner;
    int busy = 0;       // handlers of this receiver running now
    bool dying = false; // revoked; waiting for a running handler to leave
};

struct TimerRec {
    uintptr_t hWnd = 0;
    UINT id = 0;
    std::shared_ptr<ThreadQueue> owner;
    UINT period = 0;
    QTimer* timer = nullptr; // lives on the owner thread
    bool pending = false;    // a WM_TIMER of this timer is queued
    bool killed = false;
};

struct Hub {
    std::mutex m;
    std::condition_variable cv;
    uint64_t generation = 0;
    uint64_t nextHandle = 0x10000;
    std::unordered_map<uintptr_t, Entry> handles;
    std::map<std::pair<uintptr_t, UINT>, std::shared_ptr<TimerRec>> timers;
    std::shared_ptr<ThreadQueue> mainQueue;
    QCoreApplication* pumpApp = nullptr; // the application whose end detaches the main queue's pump
    size_t liveThreads = 0;              // worker threads started and not yet joined or ended
};

// Never destroyed: detached worker threads may still use it while the process exits.
Hub& hub()
{
    static Hub* h = new Hub;
    return *h;
}

void NotifyLocked()
{
    ++hub().generation;
    hub().cv.notify_all();
}

struct Deadline {
    bool infinite = true;
    Clock::time_point at;
    explicit Deadline(DWORD timeoutMs)
    {
        if (timeoutMs != INFINITE) {
            infinite = false;
            at = Clock::now() + std::chrono::milliseconds(timeoutMs);
        }
    }
};

enum class Serve { None, Sent, SentAndPosted };

QEvent::Type PumpEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void ServeFromQtLoop();

// Pump events posted so far.
std::atomic<uint64_t> s_pumpEvents{0};

// Lives on a thread with a Qt event loop; each pump event serves that thread's queue.
class QueuePump final : public QObject
{
public:
    bool event(QEvent* e) override
    {
        // Pairs with the count SchedulePumpLocked raises before it posts: this thread reads a pump
        // event only after the thread that made it, in a way the race detector sees (the lock of
        // Qt's own event queue is inside Qt).
        s_pumpEvents.load(std::memory_order_acquire);
        if (e->type() == PumpEventType()) {
            ServeFromQtLoop();
            return true;
        }
        return QObject::event(e);
    }
};

std::shared_ptr<ThreadQueue> MainQueueLocked()
{
    auto& h = hub();
    if (!h.mainQueue) {
        h.mainQueue = std::make_shared<ThreadQueue>();
        h.mainQueue->thread = s_mainThread;
        h.mainQueue->isMain = true;
    }
    return h.mainQueue;
}

void ThreadEnded(const std::shared_ptr<ThreadQueue>& q);

struct QueueHolder {
    std::shared_ptr<ThreadQueue> q;
    ~QueueHolder()
    {
        if (q && !q->isMain)
            ThreadEnded(q);
    }
};
thread_local QueueHolder t_queue;

// The calling thread's queue, made on first use. Do not call with the hub locked.
const std::shared_ptr<ThreadQueue>& CurrentQueuePtr()
{
    auto& holder = t_queue;
    if (!holder.q) {
        if (std::this_thread::get_id() == s_mainThread) {
            std::lock_guard lk(hub().m);
            holder.q = MainQueueLocked();
        } else {
            auto q = std::make_shared<ThreadQueue>();
            q->thread = std::this_thread::get_id();
            holder.q = std::move(q);
        }
    }
    return holder.q;
}

ThreadQueue& CurrentQueue()
{
    return *CurrentQueuePtr();
}

void DetachMainPump()
{
    QueuePump* pump = nullptr;
    {
        std::lock_guard lk(hub().m);
        auto& h = hub();
        if (h.mainQueue) {
            pump = h.mainQueue->pump;
            h.mainQueue->pump = nullptr;
            h.mainQueue->pumpScheduled = false;
        }
        h.pumpApp = nullptr;
    }
    delete pump;
}

// The GUI thread's queue gets its pump as soon as a QCoreApplication exists, whichever thread
// queues to it first (the pump is made here and moved to the GUI thread).
void EnsurePumpLocked(ThreadQueue& q)
{
    if (q.pump || !q.isMain || !q.alive)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto* pump = new QueuePump;
    if (std::this_thread::get_id() != s_mainThread)
        pump->moveToThread(app->thread());
    q.pump = pump;
    auto& h = hub();
    if (h.pumpApp != app) {
        h.pumpApp = app;
        QObject::connect(app, &QObject::destroyed, [] { DetachMainPump(); });
    }
}

void SchedulePumpLocked(ThreadQueue& q)
{
    EnsurePumpLocked(q);
    if (q.pump && !q.pumpScheduled) {
        q.pumpScheduled = true;
        auto* e = new QEvent(PumpEventType());
        s_pumpEvents.fetch_add(1, std::memory_order_release);
        QCoreApplication::postEvent(q.pump, e);
    }
}

void PostLocked(ThreadQueue& q, PostedItem item)
{
    item.seq = q.nextSeq++;
    q.posted.push_back(std::move(item));
    SchedulePumpLocked(q);
    NotifyLocked();
}

// A live receiver's entry, or nullptr.
Entry* FindLocked(uintptr_t h)
{
    auto it = hub().handles.find(h);
    if (it == hub().handles.end() || it->second.dying)
        return nullptr;
    return &it->second;
}

// Runs the receiver's handler on its owning thread (the caller); 0 when it is gone.
LRESULT Dispatch(uintptr_t h, UINT message, WPARAM wParam, LPARAM lParam)
{
    CMsgTarget* target = nullptr;
    {
        std::lock_guard lk(hub().m);
        Entry* e = FindLocked(h);
        if (!e)
            return 0;
        target = e->target;
        ++e->busy;
    }
    struct Leave {
        uintptr_t h;
        ~Leave()
        {
            std::lock_guard lk(hub().m);
            auto it = hub().handles.find(h);
            if (it != hub().handles.end() && --it->second.busy == 0 && it->second.dying)
                NotifyLocked();
        }
    } leave{h};
    return target->WindowProc(message, wParam, lParam);
}

// Serves the oldest message sent to q (the calling thread's queue); false when there is none.
bool ServeOneSent(ThreadQueue& q)
{
    SentItem* item = nullptr;
    {
        std::lock_guard lk(hub().m);
        if (q.sent.empty())
            return false;
        item = q.sent.front();
        q.sent.pop_front();
    }
    // The sender is released even if the handler throws.
    struct Answer {
        SentItem* item;
        LRESULT result = 0;
        ~Answer()
        {
            std::lock_guard lk(hub().m);
            item->result = result;
            item->done = true;
            NotifyLocked();
        }
    } answer{item};
    answer.result =
        item->call ? item->call() : Dispatch(item->hWnd, item->message, item->wParam, item->lParam);
    return true;
}

enum class PostedResult { None, Served, Quit };

// Serves the oldest posted message queued before limitSeq, stopping at a quit request.
PostedResult ServeOnePosted(ThreadQueue& q, uint64_t limitSeq)
{
    PostedItem item;
    {
        std::lock_guard lk(hub().m);
        if (q.posted.empty() || q.posted.front().seq >= limitSeq)
            return PostedResult::None;
        if (q.posted.front().quit)
            return PostedResult::Quit;
        item = std::move(q.posted.front());
        q.posted.pop_front();
        if (item.timer)
            item.timer->pending = false;
    }
    if (item.call)
        item.call();
    else
        Dispatch(item.hWnd, item.message, item.wParam, item.lParam);
    return PostedResult::Served;
}

// Waits, with the hub locked through lk, until ready() holds (checked under the lock) or the
// deadline passes; serves the calling thread's messages meanwhile as asked. Returns ready().
template <class Ready>
bool WaitLocked(std::unique_lock<std::mutex>& lk, ThreadQueue* self, Serve serve, const Deadline& dl,
                Ready ready)
{
    for (;;) {
        if (ready())
            return true;
        if (self && serve != Serve::None) {
            if (!self->sent.empty()) {
                lk.unlock();
                ServeOneSent(*self);
                lk.lock();
                continue;
            }
            if (serve == Serve::SentAndPosted && !self->posted.empty() && !self->posted.front().quit) {
                lk.unlock();
                ServeOnePosted(*self, UINT64_MAX);
                lk.lock();
                continue;
            }
        }
        if (dl.infinite)
            hub().cv.wait(lk);
        else if (hub().cv.wait_until(lk, dl.at) == std::cv_status::timeout)
            return ready();
    }
}

// Queues a sent item to q and waits for its answer, serving the caller's own sent messages.
LRESULT SendAndWaitLocked(std::unique_lock<std::mutex>& lk, ThreadQueue& self, ThreadQueue& q, SentItem& item)
{
    q.sent.push_back(&item);
    SchedulePumpLocked(q);
    NotifyLocked();
    WaitLocked(lk, &self, Serve::Sent, Deadline(INFINITE), [&] { return item.done; });
    return item.result;
}

void ServeFromQtLoop()
{
    ThreadQueue& q = CurrentQueue();
    {
        std::lock_guard lk(hub().m);
        q.pumpScheduled = false;
    }
    if (platform::PumpMessages())
        return;
    // A quit request ends this thread's Qt loop.
    int code = 0;
    {
        std::lock_guard lk(hub().m);
        if (q.posted.empty() || !q.posted.front().quit)
            return;
        code = q.posted.front().exitCode;
        q.posted.pop_front();
        if (!q.posted.empty() || !q.sent.empty())
            SchedulePumpLocked(q);
    }
    if (q.isMain)
        QCoreApplication::exit(code);
    else if (QThread* t = QThread::currentThread())
        t->exit(code);
}

void DisposeTimer(QTimer* t, bool onOwnerThread)
{
    if (!t)
        return;
    if (onOwnerThread)
        delete t;
    else
        t->deleteLater();
}

// Stops a timer record (removed from the table by the caller); returns its QTimer to dispose of.
QTimer* KillTimerLocked(TimerRec& rec, std::deque<PostedItem>& dropped)
{
    rec.killed = true;
    QTimer* t = std::exchange(rec.timer, nullptr);
    auto& posted = rec.owner->posted;
    for (auto it = posted.begin(); it != posted.end();) {
        if (it->timer.get() == &rec) {
            dropped.push_back(std::move(*it));
            it = posted.erase(it);
        } else {
            ++it;
        }
    }
    return t;
}

// The calling thread ends: senders waiting on it are released with 0, its posted messages and
// timers go. Its receivers stay valid handles until they are destroyed.
void ThreadEnded(const std::shared_ptr<ThreadQueue>& q)
{
    std::deque<PostedItem> dropped;
    std::vector<QTimer*> timers;
    QueuePump* pump = nullptr;
    {
        std::lock_guard lk(hub().m);
        auto& h = hub();
        q->alive = false;
        for (SentItem* s : q->sent) {
            s->result = 0;
            s->done = true;
        }
        q->sent.clear();
        for (auto it = h.timers.begin(); it != h.timers.end();) {
            if (it->second->owner == q) {
                timers.push_back(KillTimerLocked(*it->second, dropped));
                it = h.timers.erase(it);
            } else {
                ++it;
            }
        }
        dropped.insert(dropped.end(), std::make_move_iterator(q->posted.begin()),
                       std::make_move_iterator(q->posted.end()));
        q->posted.clear();
        pump = std::exchange(q->pump, nullptr);
        NotifyLocked();
    }
    for (QTimer* t : timers)
        delete t;
    delete pump;
}

void OnTimerTick(const std::weak_ptr<TimerRec>& weak)
{
    std::shared_ptr<TimerRec> rec = weak.lock();
    if (!rec)
        return;
    std::lock_guard lk(hub().m);
    // One WM_TIMER at a time per timer: a slow receiver is not flooded.
    if (rec->killed || rec->pending || !rec->owner->alive || !FindLocked(rec->hWnd))
        return;
    rec->pending = true;
    PostedItem item;
    item.hWnd = rec->hWnd;
    item.message = WM_TIMER;
    item.wParam = rec->id;
    item.timer = rec;
    PostLocked(*rec->owner, std::move(item));
}

// Creates or restarts the QTimer of rec; runs on the owner thread.
void ApplyTimer(const std::shared_ptr<TimerRec>& rec)
{
    QTimer* t = nullptr;
    UINT period = 0;
    {
        std::lock_guard lk(hub().m);
        if (rec->killed)
            return;
        t = rec->timer;
        period = rec->period;
    }
    if (!t) {
        t = new QTimer;
        std::weak_ptr<TimerRec> weak = rec;
        QObject::connect(t, &QTimer::timeout, t, [weak] { OnTimerTick(weak); });
        std::unique_lock lk(hub().m);
        if (rec->killed) {
            lk.unlock();
            delete t;
            return;
        }
        rec->timer = t;
    }
    t->start(int(std::min<UINT>(period, INT_MAX)));
}

DWORD WaitEvents(const std::vector<platform::CEvent*>& events, bool waitAll, DWORD timeoutMs, Serve serve);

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
    m_hWnd = reinterpret_cast<HWND>(id);
}

CMsgTarget::~CMsgTarget()
{
    DestroyHandle();
}

void CMsgTarget::DestroyHandle()
{
    const auto h = reinterpret_cast<uintptr_t>(m_hWnd);
    if (!h)
        return;
    std::deque<PostedItem> dropped;
    std::vector<std::pair<QTimer*, bool>> timers;
    std::unique_lock lk(hub().m);
    auto& hb = hub();
    auto it = hb.handles.find(h);
    if (it == hb.handles.end() || it->second.dying)
        return;
    it->second.dying = true;
    std::shared_ptr<ThreadQueue> owner = it->second.owner;
    const bool onOwner = owner->thread == std::this_thread::get_id();

    // Senders waiting on this receiver get 0; its posted messages and timers go.
    for (auto s = owner->sent.begin(); s != owner->sent.end();) {
        if ((*s)->hWnd == h) {
            (*s)->result = 0;
            (*s)->done = true;
            s = owner->sent.erase(s);
        } else {
            ++s;
        }
    }
    for (auto p = owner->posted.begin(); p != owner->posted.end();) {
        if (p->hWnd == h && !p->quit) {
            dropped.push_back(std::move(*p));
            p = owner->posted.erase(p);
        } else {
            ++p;
        }
    }
    for (auto t = hb.timers.begin(); t != hb.timers.end();) {
        if (t->first.first == h) {
            timers.emplace_back(KillTimerLocked(*t->second, dropped), onOwner);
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
        ThreadQueue& self = CurrentQueue();
        lk.lock();
        WaitLocked(lk, &self, Serve::Sent, Deadline(INFINITE), [&] { return hb.handles.at(h).busy == 0; });
    }
    hb.handles.erase(h);
    lk.unlock();
    for (auto& [t, owned] : timers)
        DisposeTimer(t, owned);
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
    ThreadQueue& self = CurrentQueue();
    std::unique_lock lk(hub().m);
    Entry* e = FindLocked(h);
    if (!e)
        return 0;
    std::shared_ptr<ThreadQueue> owner = e->owner;
    if (owner.get() == &self) {
        lk.unlock();
        return Dispatch(h, message, wParam, lParam);
    }
    if (!owner->alive)
        return 0;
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
    static std::mutex* m = new std::mutex;
    static auto* ids = new QHash<QString, UINT>;
    if (name.isEmpty())
        return 0;
    std::lock_guard lk(*m);
    auto it = ids->constFind(name);
    if (it != ids->constEnd())
        return *it;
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
        hub().cv.wait(lk);
    }
}

// ---- Events -----------------------------------------------------------------------------------

struct CEvent::Impl {
    bool manualReset = false;
    bool signaled = false;
    // Woken with the hub's condition when the event is set: a thread that waits for this event
    // alone waits here, so that the hub's other changes (every post, every other event) do not
    // wake it.
    std::condition_variable cv;
};

struct EventAccess {
    static CEvent::Impl& Of(CEvent* e) { return *e->d; }
};

CEvent::CEvent(bool manualReset, bool initialState) : d(std::make_unique<Impl>())
{
    d->manualReset = manualReset;
    d->signaled = initialState;
}

CEvent::~CEvent() = default;

void CEvent::Set()
{
    std::lock_guard lk(hub().m);
    d->signaled = true;
    NotifyLocked();
    d->cv.notify_all();
}

void CEvent::Reset()
{
    std::lock_guard lk(hub().m);
    d->signaled = false;
}

DWORD CEvent::Wait(DWORD timeoutMs)
{
    const Deadline dl(timeoutMs);
    std::unique_lock lk(hub().m);
    for (;;) {
        if (d->signaled) {
            if (!d->manualReset)
                d->signaled = false;
            return WAIT_OBJECT_0;
        }
        if (dl.infinite) {
            d->cv.wait(lk);
        } else if (d->cv.wait_until(lk, dl.at) == std::cv_status::timeout) {
            if (!d->signaled)
                return WAIT_TIMEOUT;
        }
    }
}

bool CEvent::IsSet() const
{
    std::lock_guard lk(hub().m);
    return d->signaled;
}

} // namespace platform

namespace
{

DWORD WaitEvents(const std::vector<platform::CEvent*>& events, bool waitAll, DWORD timeoutMs, Serve serve)
{
    using platform::EventAccess;
    if (std::find(events.begin(), events.end(), nullptr) != events.end())
        return WAIT_FAILED;
    if (events.empty() && serve == Serve::None)
        return WAIT_FAILED;
    ThreadQueue* self = serve == Serve::None ? nullptr : &CurrentQueue();
    const Deadline dl(timeoutMs);
    DWORD result = WAIT_TIMEOUT;
    // Checked under the hub lock; takes the events it ends the wait with (auto-reset ones reset).
    auto ready = [&] {
        if (events.empty())
            return false;
        if (waitAll) {
            for (auto* e : events)
                if (!EventAccess::Of(e).signaled)
                    return false;
            for (auto* e : events)
                if (!EventAccess::Of(e).manualReset)
                    EventAccess::Of(e).signaled = false;
            result = WAIT_OBJECT_0;
            return true;
        }
        for (size_t i = 0; i < events.size(); ++i) {
            auto& ev = EventAccess::Of(events[i]);
            if (ev.signaled) {
                if (!ev.manualReset)
                    ev.signaled = false;
                result = WAIT_OBJECT_0 + DWORD(i);
                return true;
            }
        }
        return false;
    };
    std::unique_lock lk(hub().m);
    WaitLocked(lk, self, serve, dl, ready);
    return result;
}

} // namespace

namespace platform
{

DWORD WaitForMultipleEvents(const std::vector<CEvent*>& events, bool waitAll, DWORD timeoutMs)
{
    return WaitEvents(events, waitAll, timeoutMs, Serve::None);
}

DWORD MsgWaitForEvents(const std::vector<CEvent*>& events, bool waitAll, DWORD timeoutMs, bool servePosted)
{
    return WaitEvents(events, waitAll, timeoutMs, servePosted ? Serve::SentAndPosted : Serve::Sent);
}

bool MsgWaitUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
    ThreadQueue& self = CurrentQueue();
    const Deadline dl(timeoutMs);
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard lk(hub().m);
            seen = hub().generation;
        }
        // The predicate runs unlocked: it may read events and handles itself.
        if (pred())
            return true;
        std::unique_lock lk(hub().m);
        if (!self.sent.empty()) {
            lk.unlock();
            ServeOneSent(self);
            continue;
        }
        if (hub().generation != seen)
            continue; // something changed since the predicate looked
        if (dl.infinite) {
            hub().cv.wait(lk);
        } else if (hub().cv.wait_until(lk, dl.at) == std::cv_status::timeout) {
            lk.unlock();
            return pred();
        }
    }
}

void NotifyWaiters()
{
    std::lock_guard lk(hub().m);
    NotifyLocked();
}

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
    bool onOwner = false;
    {
        std::lock_guard lk(hub().m);
        auto it = hub().timers.find({h, id});
        if (it == hub().timers.end())
            return FALSE;
        std::shared_ptr<TimerRec> rec = it->second;
        hub().timers.erase(it);
        t = KillTimerLocked(*rec, dropped);
        onOwner = rec->owner->thread == std::this_thread::get_id();
    }
    DisposeTimer(t, onOwner);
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

LRESULT CallOnGuiThread(const std::function<LRESULT()>& fn)
{
    if (std::this_thread::get_id() == s_mainThread)
        return fn();
    ThreadQueue& self = CurrentQueue();
    std::unique_lock lk(hub().m);
    std::shared_ptr<ThreadQueue> gui = MainQueueLocked();
    SentItem item;
    item.call = fn;
    return SendAndWaitLocked(lk, self, *gui, item);
}

} // namespace platform::detail
