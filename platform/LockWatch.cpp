// The locks shared with the window thread that each thread holds, and the check of its waits for
// the window thread (see LockWatch.h).
#include "LockWatch.h"
#include "WinHub.h"

#include <QSet>

#include <cstdio>
#include <mutex>
#include <thread>

namespace platform
{

namespace
{

// The locks a thread holds, in the order taken (a recursive lock once for each time it is taken).
// Beyond the places kept, locks are only counted.
struct SHeld {
    static constexpr int kPlaces = 32;
    const void* mutex[kPlaces];
    const char* name[kPlaces];
    int count = 0;
};
thread_local SHeld t_held;

struct SHandlerSlot {
    std::mutex m;
    UiWaitHandler handler;
    QSet<QString> told; // reports written by the default handler
};

SHandlerSlot& Slot()
{
    static auto* slot = new SHandlerSlot; // threads may still report while the process exits
    return *slot;
}

void Report(const QString& report);

void ReportWaitForUi(const QString& what)
{
    Report(QStringLiteral("a thread waits for the window thread (%1) while it holds %2, which the window thread "
                          "takes too")
               .arg(what, HeldUiSharedLocks()));
}

void Report(const QString& report)
{
    UiWaitHandler handler;
    {
        std::lock_guard lock(Slot().m);
        handler = Slot().handler;
        if (!handler) {
            if (Slot().told.contains(report))
                return;
            Slot().told.insert(report);
        }
    }
    if (handler)
        handler(report);
    else
        std::fprintf(stderr, "Lock check: %s\n", report.toLocal8Bit().constData());
}

bool OnWindowThread()
{
    return std::this_thread::get_id() == winhub::s_mainThread;
}

} // namespace

void NoteUiSharedLockTaken(const void* mutex, const char* name) noexcept
{
    SHeld& held = t_held;
    if (held.count < SHeld::kPlaces) {
        held.mutex[held.count] = mutex;
        held.name[held.count] = name;
    }
    ++held.count;
}

void NoteUiSharedLockReleased(const void* mutex) noexcept
{
    SHeld& held = t_held;
    if (held.count <= 0)
        return;
    const int kept = std::min(held.count, SHeld::kPlaces);
    // Locks are mostly released in the reverse order; the latest place of this lock goes.
    for (int i = kept - 1; i >= 0; --i) {
        if (held.mutex[i] != mutex)
            continue;
        for (int j = i + 1; j < kept; ++j) {
            held.mutex[j - 1] = held.mutex[j];
            held.name[j - 1] = held.name[j];
        }
        break;
    }
    --held.count;
}

bool HoldsUiSharedLocks() noexcept
{
    return t_held.count > 0;
}

QString HeldUiSharedLocks()
{
    const SHeld& held = t_held;
    QStringList names;
    for (int i = 0; i < std::min(held.count, SHeld::kPlaces); ++i) {
        const QString name = QStringLiteral("\"%1\"").arg(QString::fromUtf8(held.name[i]));
        if (!names.contains(name))
            names.append(name);
    }
    if (held.count > SHeld::kPlaces)
        names.append(QStringLiteral("%1 more").arg(held.count - SHeld::kPlaces));
    return names.join(QStringLiteral(", "));
}

void CheckWaitForUi(const char* what)
{
    if (t_held.count > 0 && !OnWindowThread())
        ReportWaitForUi(QString::fromUtf8(what));
}

void CheckWaitForUi(const std::function<QString()>& what)
{
    if (t_held.count > 0 && !OnWindowThread())
        ReportWaitForUi(what());
}

void CheckWaitForWorkers(const char* what)
{
    if (t_held.count > 0)
        Report(QStringLiteral("a thread waits for other threads' work (%1) while it holds %2, which that work takes")
                   .arg(QString::fromUtf8(what), HeldUiSharedLocks()));
}

UiWaitHandler SetUiWaitHandler(UiWaitHandler handler)
{
    std::lock_guard lock(Slot().m);
    UiWaitHandler previous = std::move(Slot().handler);
    Slot().handler = std::move(handler);
    return previous;
}

} // namespace platform
