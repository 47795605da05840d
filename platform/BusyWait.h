// A wait on the user-interface thread that does not freeze the program: what the program's windows
// need goes on (painting, timers, the messages other threads post and send), the operator sees the
// wait cursor, and the operator's own input to the windows that were open when the wait began is
// refused until it ends, so that no command of theirs runs inside it. Windows opened meanwhile
// (progress windows, questions) take the operator's input as usual.
#pragma once

#include "Win.h"

#include <functional>

class QWidget;

namespace platform
{

// Waits until done() holds, asking it every pollMs (and after the events served). On any other
// thread than the user-interface one it serves the messages sent to the calling thread meanwhile.
void WaitKeepingWindows(const std::function<bool()>& done, DWORD pollMs = 20);

// The window (a progress window) takes the operator's input during such waits also when it was open
// before the wait began.
void TakeInputDuringWindowWaits(QWidget* window);

} // namespace platform
