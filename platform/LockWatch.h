// Locks the window thread takes too, and the rule that keeps them from freezing the program: a
// thread that holds one never waits for the window thread (a message sent there, a call run there,
// a box shown there). The window thread could be asking that very lock meanwhile, and then each
// thread waits for the other for good.
//
// Such a lock is declared as CUiSharedMutex<the mutex> with a name. It works as the mutex it wraps;
// besides, each thread knows which of them it holds. The platform's waits for the window thread
// (SendMessage to a receiver there, the calls run there, message boxes) check before they wait, and
// so do the program's own waits for the window thread (CheckWaitForUi): a wait made while such a lock
// is held is reported with the lock's name and the wait's, whether or not the window thread asks the
// lock this time. The report goes to the handler set (tests fail the test that made it); without one
// it is written to the error output, once for each kind.
#pragma once

#include <QString>

#include <functional>

namespace platform
{

// Bookkeeping of the calling thread's locks (called by CUiSharedMutex).
void NoteUiSharedLockTaken(const void* mutex, const char* name) noexcept;
void NoteUiSharedLockReleased(const void* mutex) noexcept;
// True when the calling thread holds a lock shared with the window thread.
bool HoldsUiSharedLocks() noexcept;
// The names of the locks the calling thread holds, oldest first, separated by ", ".
QString HeldUiSharedLocks();

// To be called by a thread right before it waits for the window thread; what names the wait. Does
// nothing on the window thread or when the thread holds no lock shared with it.
void CheckWaitForUi(const char* what);
void CheckWaitForUi(const std::function<QString()>& what);

// To be called by a thread right before it waits for work other threads do while they take the locks
// shared with the window thread (the window thread's wait for the devices' work); what names the
// wait. Reported on any thread that holds such a lock: the work could never end.
void CheckWaitForWorkers(const char* what);

// Receives each report (from the thread about to wait). Returns the handler set before.
using UiWaitHandler = std::function<void(const QString& report)>;
UiWaitHandler SetUiWaitHandler(UiWaitHandler handler);

// A mutex that the window thread takes too (see above). Mutex is std::mutex, std::recursive_mutex
// or std::shared_mutex; a lock held shared counts as held.
template <class Mutex>
class CUiSharedMutex
{
public:
    explicit CUiSharedMutex(const char* name) noexcept : m_szName(name) {}
    CUiSharedMutex(const CUiSharedMutex&) = delete;
    CUiSharedMutex& operator=(const CUiSharedMutex&) = delete;

    void lock()
    {
        m_Mutex.lock();
        NoteUiSharedLockTaken(this, m_szName);
    }
    bool try_lock()
    {
        if (!m_Mutex.try_lock())
            return false;
        NoteUiSharedLockTaken(this, m_szName);
        return true;
    }
    void unlock()
    {
        NoteUiSharedLockReleased(this);
        m_Mutex.unlock();
    }

    void lock_shared()
        requires requires(Mutex& m) { m.lock_shared(); }
    {
        m_Mutex.lock_shared();
        NoteUiSharedLockTaken(this, m_szName);
    }
    bool try_lock_shared()
        requires requires(Mutex& m) { m.try_lock_shared(); }
    {
        if (!m_Mutex.try_lock_shared())
            return false;
        NoteUiSharedLockTaken(this, m_szName);
        return true;
    }
    void unlock_shared()
        requires requires(Mutex& m) { m.unlock_shared(); }
    {
        NoteUiSharedLockReleased(this);
        m_Mutex.unlock_shared();
    }

    const char* Name() const { return m_szName; }

private:
    Mutex m_Mutex;
    const char* m_szName;
};

} // namespace platform
