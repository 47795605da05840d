// Races on what Qt's core library hands between threads under its own futex locks, which the
// sanitizer cannot see: an event a worker posts, which the window thread's delivery deletes, and a
// wait condition one thread wakes while another ends it. The project's suppressions drop such a
// race only where Qt's function itself made one of its accesses; where the program's code made them
// (a function of the program that Qt calls, the program's own calls of a wait condition), it must
// stay reported:
//   event      an event class of the program's own, whose destructor reads the value the worker
//              gave it when Qt's delivery deletes it;
//   condition  a wait condition of the program's own, ended by this thread once the worker has
//              woken it;
//   qtevent    Qt's own event class, which Qt's delivery deletes: dropped (run with
//              ZK_TSAN_PRINT_DROPPED set, the suppressions name it).
// The worker raises a relaxed flag when it is done and this thread waits for the flag: nothing the
// sanitizer sees orders the two. The events are delivered by sendPostedEvents alone, so that no
// wake-up of the event loop (a write the sanitizer sees) orders them either.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{

int g_nRead = 0;
std::atomic<int> g_nDone{0};

// An event of the program's own: carries a value to the thread that delivers it.
class CValueEvent : public QEvent
{
public:
    explicit CValueEvent(int value) : QEvent(QEvent::Type(QEvent::User + 1)), m_nValue(value) {}
    ~CValueEvent() override { g_nRead = m_nValue; }

private:
    int m_nValue;
};

void WaitUntilDone()
{
    while (g_nDone.load(std::memory_order_relaxed) == 0)
        QThread::yieldCurrentThread();
}

// The worker posts the event made by make to a receiver of this thread, which delivers it.
template <class Make> void PostAndDeliver(int argc, char** argv, Make make)
{
    QCoreApplication app(argc, argv);
    QObject receiver;
    std::thread worker([&] {
        QCoreApplication::postEvent(&receiver, make());
        g_nDone.store(1, std::memory_order_relaxed);
    });
    WaitUntilDone();
    QCoreApplication::sendPostedEvents();
    worker.join();
}

} // namespace

int main(int argc, char** argv)
{
    const char* kind = argc > 1 ? argv[1] : "";
    if (std::strcmp(kind, "event") == 0) {
        PostAndDeliver(argc, argv, [] { return new CValueEvent(42); });
    } else if (std::strcmp(kind, "qtevent") == 0) {
        PostAndDeliver(argc, argv, [] { return new QEvent(QEvent::User); });
    } else if (std::strcmp(kind, "condition") == 0) {
        auto* condition = new QWaitCondition;
        std::thread worker([condition] {
            condition->wakeAll();
            g_nDone.store(1, std::memory_order_relaxed);
        });
        WaitUntilDone();
        delete condition;
        worker.join();
    } else {
        std::fprintf(stderr, "usage: %s event|condition|qtevent\n", argv[0]);
        return 2;
    }
    std::printf("ended, read %d\n", g_nRead);
    return 0;
}
