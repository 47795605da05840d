// The hub: the queues of the threads, their pumps on Qt event loops, serving sent and posted
// messages, and the timers' bookkeeping.
#include "WinHub.h"
#include "GuiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>

namespace winhub
{
// The thread that loaded the library: the process's main thread, where the GUI lives.
const std::thread::id s_mainThread = std::this_thread::get_id();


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


QEvent::Type PumpEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void ServeFromQtLoop();

// Pump events posted so far.
std::atomic<uint64_t> s_pumpEvents{0};

void SeePumpEvents()
{
    s_pumpEvents.load(std::memory_order_acquire);
}

QEvent::Type QtLoopCallType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// A call for the window thread's Qt loop, made on any thread.
class CQtLoopCall final : public QEvent
{
public:
    CQtLoopCall(QObject* context, std::function<void()> fn)
        : QEvent(QtLoopCallType()), m_Context(context), m_Fn(std::move(fn))
    {
    }
    void Run()
    {
        if (m_Context)
            m_Fn();
    }

private:
    QPointer<QObject> m_Context;
    std::function<void()> m_Fn;
};

bool QueuePump::event(QEvent* e)
{
    SeePumpEvents();
    if (e->type() == QtLoopCallType()) {
        static_cast<CQtLoopCall*>(e)->Run();
        return true;
    }
    if (e->type() == PumpEventType()) {
        ServeFromQtLoop();
        return true;
    }
    return QObject::event(e);
}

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

void PostToQtLoopLocked(QObject* context, std::function<void()> fn)
{
    std::shared_ptr<ThreadQueue> q = MainQueueLocked();
    EnsurePumpLocked(*q);
    if (!q->pump)
        return; // no application (or it has ended): nothing would run it
    auto* e = new CQtLoopCall(context, std::move(fn));
    s_pumpEvents.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(q->pump, e);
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
    if (item.disposeTimer)
        delete item.disposeTimer;
    else if (item.call)
        item.call();
    else
        Dispatch(item.hWnd, item.message, item.wParam, item.lParam);
    return PostedResult::Served;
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

void DisposeTimer(QTimer* t, const std::shared_ptr<ThreadQueue>& owner)
{
    if (!t)
        return;
    if (owner->thread == std::this_thread::get_id()) {
        delete t;
        return;
    }
    std::lock_guard lk(hub().m);
    if (!owner->alive)
        return; // the owner thread has ended: its objects are not touched from another thread
    PostedItem item;
    item.disposeTimer = t;
    PostLocked(*owner, std::move(item));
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
    // Stopped timers whose deletion was queued to this (ending) thread.
    for (PostedItem& item : dropped)
        delete item.disposeTimer;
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

} // namespace winhub
