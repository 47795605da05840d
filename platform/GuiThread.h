// Calls onto the GUI thread through the platform's message queues, for the stand-ins that must
// run there (message boxes). A caller on another thread waits as for SendMessage: it keeps serving
// messages sent to its own thread, and the GUI thread serves the call even while it waits itself.
#pragma once

#include "Win.h"

#include <functional>

namespace platform::detail
{

// True on the thread of the QCoreApplication (when one exists).
bool IsGuiThread();
// Runs fn on the GUI thread and returns its result (directly when already there); what names the
// call for the check of waits made under locks the GUI thread takes (LockWatch.h).
LRESULT CallOnGuiThread(const std::function<LRESULT()>& fn, const char* what);

} // namespace platform::detail
