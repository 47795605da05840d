// Races on the program's own data between this thread and a thread the program asks Qt for: one
// made by QThread::create, or one of a thread pool of the program's own. Qt's core library starts
// both, yet they run the program's code: the ThreadSanitizer build must report the race with the
// project's suppressions linked in, as it does for a std::thread. The worker writes a value and
// raises a relaxed flag; this thread waits for the flag and reads the value: nothing orders the
// two. Work for Qt's global pool is refused instead (its threads may be Qt's own).
// A concurrent map over the pool of the program's own: its first thread comes from the program's
// call, the next ones are asked for from inside Qt's library of concurrent algorithms. Two of them
// each take one item and write the value, once both have come in (a relaxed count, which orders
// nothing either).
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

// The map's work on one item: waits (a while at most) until a second thread has come in too.
std::atomic<int> g_nInside{0};
void WriteWhenBothInside(int& item)
{
    g_nInside.fetch_add(1, std::memory_order_relaxed);
    for (int spin = 0; g_nInside.load(std::memory_order_relaxed) < 2 && spin < 10000000; ++spin)
        QThread::yieldCurrentThread();
    g_nValue = item;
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
    } else if (std::strcmp(kind, "concurrent") == 0) {
        QThreadPool pool;
        pool.setMaxThreadCount(2);
        std::vector<int> items{1, 2};
        QtConcurrent::blockingMap(&pool, items, WriteWhenBothInside);
        read = g_nValue;
    } else if (std::strcmp(kind, "global") == 0) {
        QThreadPool::globalInstance()->start(Write);
        read = ReadWhenWritten();
        QThreadPool::globalInstance()->waitForDone();
    } else {
        std::fprintf(stderr, "usage: %s create|pool|concurrent|global\n", argv[0]);
        return 2;
    }
    std::printf("read %d\n", read);
    return 0;
}
