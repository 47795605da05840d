// A race on the program's own buffer whose other side is a Qt call: a worker fills the buffer
// while this thread copies it into a QByteArray (the copy is made inside Qt's library). Nothing
// orders the two (the flag is relaxed), so the ThreadSanitizer build must report the race with
// the project's suppressions linked in: they may drop races inside Qt, never this one.
#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <thread>

int main()
{
    static char buffer[256];
    std::atomic<int> filled{0};
    std::thread worker([&] {
        for (char& c : buffer)
            c = 'x';
        filled.store(1, std::memory_order_relaxed);
    });
    while (filled.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();
    const QByteArray copy(buffer, sizeof buffer);
    worker.join();
    std::printf("copied %d bytes\n", int(copy.size()));
    return 0;
}
