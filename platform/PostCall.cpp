// Calls queued for the window thread (see PostCall.h).
#include "PostCall.h"
#include "WinHub.h"

#include <QPointer>

namespace platform
{

void PostToWindowThread(QObject* context, std::function<void()> fn)
{
    winhub::PostedItem item;
    // The guard is tested when the call runs, so a context destroyed while the call is queued
    // makes it do nothing.
    item.call = [guard = QPointer<QObject>(context), fn = std::move(fn)] {
        if (guard)
            fn();
    };
    // Held across both finding the queue and posting to it.
    std::lock_guard lk(winhub::hub().m);
    winhub::PostLocked(*winhub::MainQueueLocked(), std::move(item));
}

void PostToQtLoop(QObject* context, std::function<void()> fn)
{
    std::lock_guard lk(winhub::hub().m);
    winhub::PostToQtLoopLocked(context, std::move(fn));
}

} // namespace platform
