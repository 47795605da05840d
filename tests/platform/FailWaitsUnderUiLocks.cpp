// Linked into every test program: a thread that waits for the window thread while it holds a lock
// the window thread takes too fails the test that made it, with the lock's name and the wait's
// (platform/LockWatch.h), whether or not the window thread asked the lock that time.
#include "platform/LockWatch.h"

#include <gtest/gtest.h>

namespace
{

const bool s_bInstalled = [] {
    platform::SetUiWaitHandler(
        [](const QString& report) { ADD_FAILURE() << "Lock check: " << report.toStdString(); });
    return true;
}();

} // namespace
