// Internals shared by the platform's handles, queues, events, threads and timers.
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
#pragma once

#include "Win.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QObject>

class QCoreApplication;
class QEvent;
class QTimer;

namespace winhub
{

using Clock = std::chrono::steady_clock;

// The thread that loaded the library: the process's main thread, where the GUI lives.
extern const std::thread::id s_mainThread;

// Pairs with the count SchedulePumpLocked raises before it posts a pump event: called before a
// thread looks at an event it is given, it reads a pump event only after the thread that made it, in
// a way the race detector sees (the lock of Qt's own event queue is inside Qt, where it cannot).
void SeePumpEvents();
// Queues fn to run from the window thread's Qt event loop (not from the platform's own pumps and
// waits) while context lives; the hand-over is seen as SeePumpEvents tells.
void PostToQtLoopLocked(QObject* context, std::function<void()> fn);

// Lives on a thread with a Qt event loop; each pump event serves that thread's queue.
class QueuePump final : public QObject
{
public:
    bool event(QEvent* e) override;
};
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
    QTimer* disposeTimer = nullptr;  // a stopped timer the owner thread deletes (also at its end)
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
Hub& hub();
void NotifyLocked();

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

enum class PostedResult { None, Served, Quit };

// The calling thread's queue, made on first use. Do not call with the hub locked.
const std::shared_ptr<ThreadQueue>& CurrentQueuePtr();
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> MainQueueLocked();
void DetachMainPump();
void EnsurePumpLocked(ThreadQueue& q);
void SchedulePumpLocked(ThreadQueue& q);
void PostLocked(ThreadQueue& q, PostedItem item);
// A live receiver's entry, or nullptr.
Entry* FindLocked(uintptr_t h);
// Runs the receiver's handler on its owning thread (the caller); 0 when it is gone.
LRESULT Dispatch(uintptr_t h, UINT message, WPARAM wParam, LPARAM lParam);
// Serves the oldest message sent to q (the calling thread's queue); false when there is none.
bool ServeOneSent(ThreadQueue& q);
// Serves the oldest posted message queued before limitSeq, stopping at a quit request.
PostedResult ServeOnePosted(ThreadQueue& q, uint64_t limitSeq);
// Queues a sent item to q and waits for its answer, serving the caller's own sent messages.
LRESULT SendAndWaitLocked(std::unique_lock<std::mutex>& lk, ThreadQueue& self, ThreadQueue& q, SentItem& item);
void ServeFromQtLoop();
// Deletes a stopped timer on its owner thread: at once when called there, else through the owner's
// queue (Qt's own deferred deletion would make its event on the calling thread, handed over under
// Qt's lock, which the race detector cannot see). Do not call with the hub locked.
void DisposeTimer(QTimer* t, const std::shared_ptr<ThreadQueue>& owner);
QTimer* KillTimerLocked(TimerRec& rec, std::deque<PostedItem>& dropped);
void ThreadEnded(const std::shared_ptr<ThreadQueue>& q);
void OnTimerTick(const std::weak_ptr<TimerRec>& weak);
void ApplyTimer(const std::shared_ptr<TimerRec>& rec);
DWORD WaitEvents(const std::vector<platform::CEvent*>& events, bool waitAll, DWORD timeoutMs, Serve serve);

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

} // namespace winhub
