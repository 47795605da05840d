// Races on the program's own data between this thread and a thread the program asks Qt for: one
// made by QThread::create, or one of a thread pool of the program's own. Qt's core library starts
// both, yet they run the program's code: the ThreadSanitizer build must report the race with the
// project's suppressions linked in, as it does for a std::thread. The worker writes a value and
// raises a relaxed flag; this thread waits for the flag and reads the value: nothing orders the
// two. Work for Qt's global pool is refused instead (its threads may be Qt's own).
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

int g_nValue = 0;
std::atomic<int> g_nWritten{0};

void Write()
{
    g_nValue = 42;
    g_nWritten.store(1, std::memory_order_relaxed);
}

int ReadWhenWritten()
{
    while (g_nWritten.load(std::memory_order_relaxed) == 0)
        QThread::yieldCurrentThread();
    return g_nValue;
}

} // namespace

int main(int argc, char** argv)
{
    const char* kind = argc > 1 ? argv[1] : "";
    int read = 0;
    if (std::strcmp(kind, "create") == 0) {
        std::unique_ptr<QThread> thread(QThread::create(Write));
        thread->start();
        read = ReadWhenWritten();
        thread->wait();
    } else if (std::strcmp(kind, "pool") == 0) {
        QThreadPool pool;
        pool.start(Write);
        read = ReadWhenWritten();
        pool.waitForDone();
    } else if (std::strcmp(kind, "global") == 0) {
        QThreadPool::globalInstance()->start(Write);
        read = ReadWhenWritten();
        QThreadPool::globalInstance()->waitForDone();
    } else {
        std::fprintf(stderr, "usage: %s create|pool|global\n", argv[0]);
        return 2;
    }
    std::printf("read %d\n", read);
    return 0;
}
