// Events and the waits on them (serving the waiting thread's messages meanwhile).
#include "WinHub.h"
#include "GuiThread.h"

#include <algorithm>

using namespace winhub;

namespace platform
{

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

namespace winhub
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

} // namespace winhub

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

} // namespace platform
