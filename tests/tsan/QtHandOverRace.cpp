// Races on what Qt's core library hands between threads under its own futex locks, which the
// sanitizer cannot see: an event a worker posts, which this thread's delivery deletes, and a wait
// condition one thread wakes while another ends it. The project's suppressions show the sanitizer
// the program's post as the hand-over it is, and drop a race only where Qt's function itself made
// one of its accesses and the other one is Qt's own too or the allocation of the block raced on;
// where the program's code made either (a worker touching an event it has posted, a function of the
// program that Qt calls, the program's own calls of a wait condition), it must stay reported:
//   event      an event class of the program's own, whose destructor reads the value the worker
//              gives it after posting it, when Qt's delivery deletes it;
//   touch      Qt's own event class, which the worker marks refused after posting it while Qt's
//              delivery deletes it;
//   condition  a wait condition of the program's own, ended by this thread once the worker has
//              woken it;
//   setup      the event class of the program's own, given its value before it is posted: no race;
//   qtevent    Qt's own event, which Qt makes and posts when the worker asks for an object of this
//              thread to be deleted later, deleted by its delivery: dropped (run with
//              ZK_TSAN_PRINT_DROPPED set, the suppressions name it).
// The worker raises a relaxed flag when it is done and this thread waits for the flag: nothing the
// sanitizer sees orders the two but the post. The events are delivered by sendPostedEvents alone,
// so that no wake-up of the event loop (a write the sanitizer sees) orders them either.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace
{

int g_nRead = 0;
std::atomic<int> g_nDone{0};

// An event of the program's own: carries a value to the thread that delivers it.
class CValueEvent : public QEvent
{
public:
    CValueEvent() : QEvent(QEvent::Type(QEvent::User + 1)) {}
    ~CValueEvent() override { g_nRead = m_nValue; }
    void SetValue(int value) { m_nValue = value; }

private:
    int m_nValue = 0;
};

void WaitUntilDone()
{
    while (g_nDone.load(std::memory_order_relaxed) == 0)
        QThread::yieldCurrentThread();
}

// The worker runs work with an object of this thread; then this thread delivers the events posted
// (those of the type given alone, when not 0) and deletes the object, unless its delivery did.
void RunAndDeliver(int argc, char** argv, const std::function<void(QObject*)>& work, int type = 0)
{
    QCoreApplication app(argc, argv);
    auto* receiver = new QObject;
    std::thread worker([&] {
        work(receiver);
        g_nDone.store(1, std::memory_order_relaxed);
    });
    WaitUntilDone();
    QCoreApplication::sendPostedEvents(nullptr, type);
    worker.join();
    if (type != QEvent::DeferredDelete)
        delete receiver;
}

__attribute__((noinline)) void GiveValueAfterPosting(QObject* receiver)
{
    auto* event = new CValueEvent;
    QCoreApplication::postEvent(receiver, event);
    event->SetValue(42);
}

__attribute__((noinline)) void RefuseAfterPosting(QObject* receiver)
{
    auto* event = new QEvent(QEvent::User);
    QCoreApplication::postEvent(receiver, event);
    event->setAccepted(false);
}

__attribute__((noinline)) void GiveValueBeforePosting(QObject* receiver)
{
    auto* event = new CValueEvent;
    event->SetValue(42);
    QCoreApplication::postEvent(receiver, event);
}

} // namespace

int main(int argc, char** argv)
{
    const char* kind = argc > 1 ? argv[1] : "";
    if (std::strcmp(kind, "event") == 0) {
        RunAndDeliver(argc, argv, GiveValueAfterPosting);
    } else if (std::strcmp(kind, "touch") == 0) {
        RunAndDeliver(argc, argv, RefuseAfterPosting);
    } else if (std::strcmp(kind, "setup") == 0) {
        RunAndDeliver(argc, argv, GiveValueBeforePosting);
    } else if (std::strcmp(kind, "qtevent") == 0) {
        RunAndDeliver(
            argc, argv, [](QObject* receiver) { receiver->deleteLater(); }, QEvent::DeferredDelete);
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
        std::fprintf(stderr, "usage: %s event|touch|condition|setup|qtevent\n", argv[0]);
        return 2;
    }
    std::printf("ended, read %d\n", g_nRead);
    return 0;
}
