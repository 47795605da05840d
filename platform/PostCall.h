// Calls queued for the window thread from any thread, as a posted message is queued.
#pragma once

#include <QObject>

#include <functional>

namespace platform
{

// Queues fn for the window thread (the thread of the QCoreApplication) and returns at once: fn
// runs there when the thread serves its posted messages or runs its Qt loop, after what was queued
// before it, and only if context still lives then. The call is handed over through the platform's
// message queue, under its lock. A queued call of Qt's made on another thread
// (QMetaObject::invokeMethod) hands its event over under a lock inside Qt instead, which the thread
// sanitizer cannot see, so the window thread's code that looks at that event (an event filter of
// the application, the call's own function object) would read it unordered.
void PostToWindowThread(QObject* context, std::function<void()> fn);

// As PostToWindowThread, but fn runs only from the window thread's Qt event loop (a modal window's
// loop included), never from the platform's own pumps and waits: for a call that must not run inside
// the program's work that serves the platform's queue meanwhile.
void PostToQtLoop(QObject* context, std::function<void()> fn);

} // namespace platform
