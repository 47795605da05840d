/*
 * Exercises the window-style messaging layer across threads: handles, sent and posted messages,
 * timers, events, worker threads and registered message ids. Receivers record what reaches them
 * and on which thread, and each test compares that with the expected order, thread and result. The
 * GUI thread takes its messages from the Qt loop, which SpinQtUntil runs, while plain threads
 * pump, run a message loop or sit in a wait that serves messages. Threads publish a handle first
 * and then set an event, so a peer must wait for that event before using the handle.
 */
#include "TestReceiver.h"

#include "platform/PostCall.h"
#include "platform/Win.h"

#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace
{

constexpr UINT MSG_A = WM_USER + 1;
constexpr UINT MSG_B = WM_USER + 2;
constexpr UINT MSG_QUIT_ME = WM_USER + 3;

// Messages a receiver got, in order, from any thread.
struct Log {
    // Guards items and thread while messages may still arrive. Tests read items without it only on
    // the handling thread itself or after that thread has ended.
    std::mutex m;
    std::vector<std::pair<UINT, WPARAM>> items;
    // Holds only the thread of the latest message, as each Add overwrites it.
    std::thread::id thread;
    void Add(UINT msg, WPARAM w)
    {
        std::lock_guard lk(m);
        items.emplace_back(msg, w);
        thread = std::this_thread::get_id();
    }
    size_t Size()
    {
        std::lock_guard lk(m);
        return items.size();
    }
};

HWND AsHwnd(std::atomic<HWND>& h)
{
    return h.load();
}

} // namespace

// ---- Handles ----------------------------------------------------------------------------------

TEST(Handles, AreUniqueNeverReusedAndLiveUntilTheReceiverGoes)
{
    // Keeps the handles of dead receivers too, so a failed insert means that a handle was given
    // out a second time.
    std::set<HWND> issued;
    auto a = std::make_unique<TestReceiver>();
    auto b = std::make_unique<TestReceiver>();
    ASSERT_NE(a->GetSafeHwnd(), nullptr);
    issued.insert(a->GetSafeHwnd());
    issued.insert(b->GetSafeHwnd());
    EXPECT_EQ(issued.size(), 2u);
    EXPECT_TRUE(IsWindow(a->GetSafeHwnd()));
    EXPECT_FALSE(IsWindow(nullptr));

    // Copied before the reset, because the object can no longer be asked for its handle
    // afterwards.
    const HWND ha = a->GetSafeHwnd();
    a.reset(); // TestReceiver revokes in its destructor, the base again: revoking twice is harmless
    EXPECT_FALSE(IsWindow(ha));
    EXPECT_TRUE(IsWindow(b->GetSafeHwnd()));

    // Each receiver dies at the end of its pass, which would free its handle for the next one if
    // handles were recycled.
    for (int i = 0; i < 100; ++i) {
        TestReceiver r;
        EXPECT_TRUE(issued.insert(r.GetSafeHwnd()).second) << "handle reused";
    }
    // A dead handle is not an error to the caller: a send returns 0 at once and a post reports
    // FALSE.
    EXPECT_EQ(SendMessage(ha, MSG_A, 0, 0), 0);
    EXPECT_EQ(PostMessage(ha, MSG_A, 0, 0), FALSE);
}

// No loop or pump runs in this test, so the handler can only have been called from inside
// SendMessage. The result 40 + 2 = 42 also shows that both parameters arrive; another message
// number would give -1.
TEST(Handles, SendOnTheOwningThreadCallsTheHandlerDirectly)
{
    std::thread::id handlerThread;
    TestReceiver r([&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        handlerThread = std::this_thread::get_id();
        return msg == MSG_A ? LRESULT(w) + l : -1;
    });
    EXPECT_EQ(SendMessage(r.GetSafeHwnd(), MSG_A, 40, 2), 42);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(Handles, DestroyingFromAnotherThreadWaitsForTheRunningHandler)
{
    // All four are manual-reset, so a Set that comes before the matching Wait is not lost and the
    // event stays set afterwards.
    CEvent ready(true), inHandler(true), release(true), stop(true);
    std::atomic<bool> handlerLeft{false}, leftBeforeDestroyed{false};
    // A plain pointer is enough: the owner thread stores it before setting ready, and this thread
    // reads it only after waiting for ready.
    TestReceiver* r = nullptr;
    // The two flags after the function are "start suspended" and "delete itself when finished".
    // With both false the thread starts at once and the test must delete the object.
    auto* owner = CWorkerThread::Create(
        [&] {
            r = new TestReceiver([&](UINT, WPARAM, LPARAM) -> LRESULT {
                inHandler.Set();
                release.Wait();
                handlerLeft = true;
                return 0;
            });
            ready.Set();
            // The last argument lets this wait handle posted messages, so the MSG_A posted below
            // runs on this thread. The thread stays here until stop is set.
            MsgWaitForEvents({&stop}, false, INFINITE, true);
        },
        false, false);
    ASSERT_EQ(ready.Wait(20000), WAIT_OBJECT_0);
    const HWND h = r->GetSafeHwnd();
    PostMessage(h, MSG_A, 0, 0);
    // From here the handler is known to be running, held inside release.Wait(), so the delete
    // below meets a busy receiver.
    ASSERT_EQ(inHandler.Wait(20000), WAIT_OBJECT_0);

    auto* destroyer = CWorkerThread::Create(
        [&] {
            delete r;
            // Sampled right after the delete returns: it is true only if the delete waited for the
            // handler to leave.
            leftBeforeDestroyed = handlerLeft.load();
        },
        false, false);
    // The handle is revoked at once; the object stays until its handler has returned.
    EXPECT_TRUE(MsgWaitUntil([&] { return !IsWindow(h); }, 20000));
    EXPECT_FALSE(destroyer->IsFinished());
    // Must come before the join: the destroyer waits for the handler, and the handler waits for
    // this event.
    release.Set();
    ASSERT_EQ(destroyer->Join(20000), WAIT_OBJECT_0);
    EXPECT_TRUE(leftBeforeDestroyed.load());
    stop.Set();
    ASSERT_EQ(owner->Join(20000), WAIT_OBJECT_0);
    delete destroyer;
    delete owner;
}

// ---- Delivery by the Qt loop of the GUI thread ------------------------------------------------

TEST(QtLoop, SendFromWorkerBlocksUntilTheGuiThreadHandledIt)
{
    std::atomic<bool> handled{false};
    std::thread::id handlerThread;
    TestReceiver r([&](UINT, WPARAM w, LPARAM) -> LRESULT {
        handlerThread = std::this_thread::get_id();
        handled = true;
        return LRESULT(w) * 2;
    });
    const HWND h = r.GetSafeHwnd();
    std::atomic<bool> done{false};
    std::atomic<LRESULT> result{0};
    std::atomic<bool> handledBeforeReturn{false};
    // The send needs this thread's Qt loop, so the loop must spin until done is set. Joining first
    // would block both threads, as std::thread::join serves no messages.
    std::thread worker([&] {
        result = SendMessage(h, MSG_A, 21, 0);
        // Read as the first step after the send, to show that the handler had already run when
        // SendMessage returned.
        handledBeforeReturn = handled.load();
        done = true;
    });
    ASSERT_TRUE(SpinQtUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(handledBeforeReturn.load());
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(QtLoop, PostedMessagesArriveInPostOrder)
{
    Log log;
    TestReceiver r([&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
        log.Add(msg, w);
        return 0;
    });
    const HWND h = r.GetSafeHwnd();
    constexpr int count = 300;
    std::thread worker([&] {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(PostMessage(h, MSG_A, WPARAM(i), 0));
    });
    // Joined before the loop runs, so all 300 messages are queued first. This also shows that a
    // post does not wait for its handler.
    worker.join();
    ASSERT_TRUE(SpinQtUntil([&] { return log.Size() >= count; }));
    ASSERT_EQ(log.items.size(), size_t(count));
    // The parameter is the post index, so a lost, doubled or swapped message shows up at its
    // position.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(log.items[i].second, WPARAM(i));
    EXPECT_EQ(log.thread, std::this_thread::get_id());
}

// Calls another thread queues for the window thread run there, in the order queued, with what that
// thread gave them: the other thread raises only a relaxed flag, so the hand-over the thread
// sanitizer sees is the platform queue's. A call whose object has gone meanwhile is dropped.
TEST(QtLoop, CallsQueuedForTheWindowThreadRunThereInOrderWhileTheirObjectLives)
{
    QObject context;
    auto gone = std::make_unique<QObject>();
    std::vector<std::pair<std::string, std::thread::id>> runs; // the window thread's
    std::atomic<bool> queued{false};
    // The raw pointer is taken here, on the test's thread, because the worker must not touch the
    // unique_ptr that is reset below. The object stays alive until queued is raised, after the
    // worker's last use of the pointer.
    std::thread worker([&, goneObject = gone.get()] {
        for (int i = 0; i < 3; ++i)
            PostToWindowThread(&context, [&runs, text = "call " + std::to_string(i)] {
                runs.emplace_back(text, std::this_thread::get_id());
            });
        PostToWindowThread(goneObject, [&runs] { runs.emplace_back("gone", std::this_thread::get_id()); });
        PostToWindowThread(&context, [&runs] { runs.emplace_back("last", std::this_thread::get_id()); });
        queued.store(true, std::memory_order_relaxed);
    });
    // Yielding does not run the Qt loop, so the calls are still waiting when their object is
    // destroyed below. Spinning the loop here would let the "gone" call run.
    while (!queued.load(std::memory_order_relaxed))
        std::this_thread::yield();
    gone.reset();
    // The vector needs no lock, since the queued calls append to it on this same thread.
    ASSERT_TRUE(SpinQtUntil([&] { return runs.size() >= 4; }));
    worker.join();
    const std::thread::id self = std::this_thread::get_id();
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, std::thread::id>>{
                        {"call 0", self}, {"call 1", self}, {"call 2", self}, {"last", self}}));
}

// A call for the Qt loop runs from the window thread's Qt loop only, never from the platform's own
// pumps, and only while its object lives.
TEST(QtLoop, CallsForTheQtLoopRunOnlyFromItWhileTheirObjectLives)
{
    QObject context;
    auto gone = std::make_unique<QObject>();
    std::vector<std::string> runs;
    // Joined at once, so all three calls are queued before the second object is destroyed.
    std::thread([&, goneObject = gone.get()] {
        PostToQtLoop(&context, [&runs] { runs.emplace_back("first"); });
        PostToQtLoop(goneObject, [&runs] { runs.emplace_back("gone"); });
        PostToQtLoop(&context, [&runs] { runs.emplace_back("second"); });
    }).join();
    gone.reset();
    // Both platform pumps are tried with calls waiting; the runs stay empty until the Qt loop
    // itself is spun below.
    EXPECT_TRUE(PumpMessages());
    ServeSentMessages();
    EXPECT_TRUE(runs.empty());
    ASSERT_TRUE(SpinQtUntil([&] { return runs.size() >= 2; }));
    // The "gone" call was queued between the other two, so had it run, it would stand in the
    // middle here.
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
}

TEST(QtLoop, TimersPostWmTimerToTheReceiverUntilKilled)
{
    Log log;
    auto r = std::make_unique<TestReceiver>([&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
        log.Add(msg, w);
        return 0;
    });
    const HWND h = r->GetSafeHwnd();
    // A tick arrives as WM_TIMER with the timer id in the first parameter, so counting equal pairs
    // separates the timers.
    auto ticks = [&](WPARAM id) {
        std::lock_guard lk(log.m);
        return std::count(log.items.begin(), log.items.end(), std::make_pair(WM_TIMER, id));
    };

    // A successful SetTimer returns the id it was given, and 0 means failure.
    EXPECT_EQ(SetTimer(h, 5, 1), 5u);
    ASSERT_TRUE(SpinQtUntil([&] { return ticks(5) >= 3; }));
    EXPECT_EQ(KillTimer(h, 5), TRUE);
    // The first kill removed the timer, so the second finds nothing and says so.
    EXPECT_EQ(KillTimer(h, 5), FALSE);

    // Set from another thread: the timer is made on the receiver's thread. Killed from another
    // thread, it is deleted there.
    std::thread([&] { EXPECT_EQ(SetTimer(h, 8, 1), 8u); }).join();
    // The setting thread was joined without this thread's loop running, so SetTimer returned
    // before any tick could be handled. The ticks come only now, while the loop spins.
    ASSERT_TRUE(SpinQtUntil([&] { return ticks(8) >= 2; }));
    std::thread([&] { EXPECT_EQ(KillTimer(h, 8), TRUE); }).join();
    // Timer 8 is dead by now. Timer 6 then serves as a clock: once it has ticked twice through the
    // same loop, the count for 8 must still be the same.
    const qsizetype killed = ticks(8);
    std::thread([&] { EXPECT_EQ(SetTimer(h, 6, 1), 6u); }).join();
    ASSERT_TRUE(SpinQtUntil([&] { return ticks(6) >= 2; }));
    EXPECT_EQ(ticks(8), killed);

    // The receiver goes with its timer running: nothing more reaches it.
    r.reset();
    // Runs the loop for 20 ms, many periods of the 1 ms timer, to give a leftover tick the chance
    // to show itself.
    const QDeadlineTimer settle(20);
    SpinQtUntil([&] { return settle.hasExpired(); });
    // The timer went with its receiver, so there is nothing to kill, and a dead handle cannot get
    // a new one.
    EXPECT_EQ(KillTimer(h, 6), FALSE);
    EXPECT_EQ(SetTimer(h, 7, 1), 0u);

    // A receiver on a thread without a Qt loop cannot have a timer.
    std::thread([] {
        TestReceiver plain;
        EXPECT_EQ(SetTimer(plain.GetSafeHwnd(), 1, 1), 0u);
    }).join();
}

TEST(QtLoop, AttachedWorkerThreadGetsItsMessagesFromItsOwnLoopAndQuits)
{
    Log log;
    std::atomic<HWND> h{nullptr};
    CEvent ready(true);
    std::atomic<int> loopCode{-1};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Ties this thread's messages to its Qt loop before the receiver exists and before the
        // loop below starts.
        AttachToQtLoop();
        TestReceiver r([&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
            log.Add(msg, w);
            if (msg == MSG_QUIT_ME)
                PostThreadQuit(3);
            return 0;
        });
        // Published before ready is set, so the test thread never posts to a null handle. The
        // posts may arrive before exec() starts and must then wait in the queue.
        h = r.GetSafeHwnd();
        ready.Set();
        QEventLoop loop;
        // Returns the code given to PostThreadQuit in the handler, 3, which shows that the quit
        // ends a Qt loop too.
        loopCode = loop.exec();
    }));
    thread->start();
    ASSERT_EQ(ready.Wait(20000), WAIT_OBJECT_0);
    PostMessage(AsHwnd(h), MSG_A, 1, 0);
    PostMessage(AsHwnd(h), MSG_B, 2, 0);
    PostMessage(AsHwnd(h), MSG_QUIT_ME, 3, 0);
    ASSERT_TRUE(thread->wait(QDeadlineTimer(20000)));
    EXPECT_EQ(loopCode.load(), 3);
    // The thread has ended, so the log is read without its lock.
    ASSERT_EQ(log.items.size(), 3u);
    EXPECT_EQ(log.items[0], std::make_pair(MSG_A, WPARAM(1)));
    EXPECT_EQ(log.items[2], std::make_pair(MSG_QUIT_ME, WPARAM(3)));
    EXPECT_NE(log.thread, std::this_thread::get_id());
}

// ---- Queues of plain threads ------------------------------------------------------------------

TEST(PlainThread, PumpKeepsPostOrderAndSkipsReceiversDestroyedMeanwhile)
{
    // A fresh thread that never attaches to a Qt loop, so its messages wait until PumpMessages is
    // called.
    std::thread([] {
        Log log;
        auto a = std::make_unique<TestReceiver>([&](UINT, WPARAM w, LPARAM) -> LRESULT {
            log.Add(MSG_A, w);
            return 0;
        });
        TestReceiver b([&](UINT, WPARAM w, LPARAM) -> LRESULT {
            log.Add(MSG_B, w);
            return 0;
        });
        PostMessage(a->GetSafeHwnd(), MSG_A, 1, 0);
        PostMessage(b.GetSafeHwnd(), MSG_B, 2, 0);
        PostMessage(a->GetSafeHwnd(), MSG_A, 3, 0);
        PostMessage(b.GetSafeHwnd(), MSG_B, 4, 0);
        // Messages 1 and 3 are still queued for this receiver. The pump must drop them and go on,
        // leaving 2 and 4 for the other one in that order.
        a.reset();
        EXPECT_EQ(PumpMessages(), TRUE);
        const std::vector<std::pair<UINT, WPARAM>> expected{{MSG_B, 2}, {MSG_B, 4}};
        EXPECT_EQ(log.items, expected);
    }).join();
}

// Two posts surround one send. The quit is posted from the handler of the last message, so
// RunMessageLoop has served all three when it returns 7, and the code is read only after the join.
TEST(PlainThread, MessageLoopServesUntilQuitAndReturnsItsCode)
{
    Log log;
    std::atomic<HWND> h{nullptr};
    CEvent ready(true);
    int code = -1;
    auto* worker = CWorkerThread::Create(
        [&] {
            TestReceiver r([&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
                log.Add(msg, w);
                if (msg == MSG_QUIT_ME)
                    PostThreadQuit(7);
                return LRESULT(w) * 10;
            });
            h = r.GetSafeHwnd();
            ready.Set();
            code = RunMessageLoop();
        },
        false, false);
    ASSERT_EQ(ready.Wait(20000), WAIT_OBJECT_0);
    PostMessage(AsHwnd(h), MSG_A, 1, 0);
    // Blocks until the worker's loop has answered, 2 * 10 = 20, so MSG_QUIT_ME is posted only
    // after that and cannot end the loop first.
    EXPECT_EQ(SendMessage(AsHwnd(h), MSG_B, 2, 0), 20);
    PostMessage(AsHwnd(h), MSG_QUIT_ME, 3, 0);
    ASSERT_EQ(worker->Join(20000), WAIT_OBJECT_0);
    delete worker;
    EXPECT_EQ(code, 7);
    // Sent messages may overtake posted ones; posted ones keep their order.
    std::vector<std::pair<UINT, WPARAM>> posted;
    for (const auto& item : log.items)
        if (item.first != MSG_B)
            posted.push_back(item);
    const std::vector<std::pair<UINT, WPARAM>> expected{{MSG_A, 1}, {MSG_QUIT_ME, 3}};
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(log.items.size(), 3u);
}

// ---- Senders released when the receiver cannot answer ------------------------------------------

// The receiver's thread W is blocked without serving while the main thread sends to it. A third
// thread learns that the send is queued (the main thread serves its message only while it waits
// in that send) and lets W destroy the receiver, or end without destroying it.
class DyingReceiver : public ::testing::TestWithParam<bool>
{
};

// The steps form a chain: the send to W blocks this thread, which then serves the probe, which
// sets queued, which frees W to destroy the receiver or end. Only that may release the send, with
// 0; a result of 99 would mean that the handler ran.
TEST_P(DyingReceiver, ReleasesTheWaitingSenderWithZero)
{
    const bool destroyReceiver = GetParam();
    std::atomic<bool> handlerRan{false};
    TestReceiver* receiver = nullptr;
    std::atomic<HWND> h{nullptr};
    CEvent ready(true), queued(true);

    auto* w = CWorkerThread::Create(
        [&] {
            receiver = new TestReceiver([&](UINT, WPARAM, LPARAM) -> LRESULT {
                handlerRan = true;
                return 99;
            });
            h = receiver->GetSafeHwnd();
            ready.Set();
            queued.Wait(); // plain wait: sent messages stay queued
            if (destroyReceiver) {
                delete receiver;
                // Cleared so that the delete at the end of the test does nothing in this case. In
                // the other case the object outlives its thread and is deleted there.
                receiver = nullptr;
            }
        },
        false, false);
    ASSERT_EQ(ready.Wait(20000), WAIT_OBJECT_0);

    // Lives on the test's thread, so its handler can run only while this thread serves messages,
    // that is, inside the send below.
    TestReceiver probe([&](UINT, WPARAM, LPARAM) -> LRESULT {
        queued.Set();
        return 0;
    });
    auto* signaller =
        CWorkerThread::Create([&] { SendMessage(probe.GetSafeHwnd(), MSG_B, 0, 0); }, false, false);

    EXPECT_EQ(SendMessage(AsHwnd(h), MSG_A, 0, 0), 0);
    EXPECT_FALSE(handlerRan.load());
    ASSERT_EQ(w->Join(20000), WAIT_OBJECT_0);
    ASSERT_EQ(signaller->Join(20000), WAIT_OBJECT_0);
    delete w;
    delete signaller;

    // Afterwards: a receiver whose thread ended is still a window but takes no messages.
    EXPECT_EQ(IsWindow(AsHwnd(h)), destroyReceiver ? FALSE : TRUE);
    EXPECT_EQ(SendMessage(AsHwnd(h), MSG_A, 0, 0), 0);
    EXPECT_EQ(PostMessage(AsHwnd(h), MSG_A, 0, 0), FALSE);
    // In the ThreadEnded case this runs on another thread than the receiver's own, which is gone
    // by now. It must still return and revoke the handle.
    delete receiver;
    EXPECT_FALSE(IsWindow(AsHwnd(h)));
    EXPECT_FALSE(handlerRan.load());
}

INSTANTIATE_TEST_SUITE_P(Platform, DyingReceiver, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Destroyed" : "ThreadEnded"; });

// ---- Waits that serve sent messages -----------------------------------------------------------

TEST(Waits, ThreadsSendingToEachOtherDoNotDeadlock)
{
    std::atomic<HWND> ha{nullptr}, hb{nullptr};
    CEvent aReady(true), bReady(true), done(true);
    std::atomic<LRESULT> pingResult{0}, crossA{0}, crossB{0};
    std::atomic<bool> aServedCross{false}, bServedCross{false};
    std::atomic<DWORD> aWait{WAIT_FAILED};

    // First part: B sends MSG_A and waits, A answers from inside its event wait by sending MSG_B
    // back, and B serves that while still waiting. B gives 7, A adds 1, so B's ping returns 8. In
    // the second part both send at once, with MSG_QUIT_ME as a mere third number that quits
    // nothing.
    auto* a = CWorkerThread::Create(
        [&] {
            TestReceiver r([&](UINT msg, WPARAM, LPARAM) -> LRESULT {
                if (msg == MSG_A) // ping: ask B back while B waits for this answer
                    return SendMessage(AsHwnd(hb), MSG_B, 0, 0) + 1;
                aServedCross = true;
                return 1;
            });
            ha = r.GetSafeHwnd();
            aReady.Set();
            aWait = MsgWaitForEvents({&done}, false, INFINITE);
            // Both send to each other at once; each stays until it has answered the other.
            bReady.Wait();
            crossA = SendMessage(AsHwnd(hb), MSG_QUIT_ME, 0, 0);
            // The receiver is a local of this function. Leaving before B's message was answered
            // would destroy it, and B's send would return 0 instead of 1.
            MsgWaitUntil([&] { return aServedCross.load(); }, INFINITE);
        },
        false, false);
    auto* b = CWorkerThread::Create(
        [&] {
            TestReceiver r([&](UINT msg, WPARAM, LPARAM) -> LRESULT {
                if (msg == MSG_B)
                    return 7;
                bServedCross = true;
                return 2;
            });
            hb = r.GetSafeHwnd();
            // Needed before the ping, since A's handle is null until A has made its receiver.
            aReady.Wait();
            pingResult = SendMessage(AsHwnd(ha), MSG_A, 0, 0);
            // Ends A's first wait, which runs without a time limit; bReady then lets A go on to
            // its own send.
            done.Set();
            bReady.Set();
            crossB = SendMessage(AsHwnd(ha), MSG_QUIT_ME, 0, 0);
            MsgWaitUntil([&] { return bServedCross.load(); }, INFINITE);
        },
        false, false);

    ASSERT_EQ(a->Join(20000), WAIT_OBJECT_0);
    ASSERT_EQ(b->Join(20000), WAIT_OBJECT_0);
    delete a;
    delete b;
    EXPECT_EQ(pingResult.load(), 8);
    EXPECT_EQ(aWait.load(), WAIT_OBJECT_0);
    EXPECT_EQ(crossA.load(), 2);
    EXPECT_EQ(crossB.load(), 1);
}

// The GUI thread blocked in each kind of serving wait still answers a worker that sends to it.
struct GuiWaitCase {
    // Becomes the suffix of the test name, so it may hold only letters and digits.
    const char* name;
    // Waits (on the GUI thread) until the worker is done; the worker sets `finished` after its send.
    std::function<bool(CWorkerThread& worker, CEvent& finished, std::atomic<bool>& flag)> wait;
};

class GuiThreadWaits : public ::testing::TestWithParam<GuiWaitCase>
{
};

// The worker's send can finish only if the wait under test serves it. A wait that does not serve
// would hang, as the three cases wait without a time limit.
TEST_P(GuiThreadWaits, ServeMessagesSentByTheWorker)
{
    std::thread::id handlerThread;
    TestReceiver r([&](UINT, WPARAM, LPARAM l) -> LRESULT {
        handlerThread = std::this_thread::get_id();
        return l * 2;
    });
    const HWND h = r.GetSafeHwnd();
    CEvent finished(true);
    std::atomic<bool> flag{false};
    std::atomic<LRESULT> result{0};
    CWorkerThread* worker = CWorkerThread::Create(
        [&] {
            result = SendMessage(h, MSG_A, 0, 21);
            // The flag is raised before NotifyWaiters, because the woken waiter checks its
            // condition again and must then find it true.
            flag = true;
            NotifyWaiters();
            finished.Set();
        },
        true, false);
    worker->Resume();
    EXPECT_TRUE(GetParam().wait(*worker, finished, flag));
    // In the Join case this is a second join of a finished thread, which must succeed as well. It
    // also orders the read of result after the worker's last write.
    EXPECT_EQ(worker->Join(20000), WAIT_OBJECT_0);
    delete worker;
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(
    Platform, GuiThreadWaits,
    ::testing::Values(GuiWaitCase{"Join", [](CWorkerThread& w, CEvent&,
                                             std::atomic<bool>&) { return w.Join() == WAIT_OBJECT_0; }},
                      GuiWaitCase{"MsgWaitForEvents",
                                  [](CWorkerThread&, CEvent& e, std::atomic<bool>&) {
                                      return MsgWaitForEvents({&e}, false, INFINITE) == WAIT_OBJECT_0;
                                  }},
                      GuiWaitCase{"MsgWaitUntil",
                                  [](CWorkerThread&, CEvent&, std::atomic<bool>& flag) {
                                      return MsgWaitUntil([&] { return flag.load(); }, INFINITE);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Waits, DestroyingAnUnfinishedThreadObjectJoinsItServingMessages)
{
    std::atomic<LRESULT> result{0};
    TestReceiver r([](UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    const HWND h = r.GetSafeHwnd();
    // The worker cannot finish before the main thread serves its send, which happens only in the
    // destructor's join.
    auto* worker = CWorkerThread::Create([&] { result = SendMessage(h, MSG_A, 0, 0); }, false, false);
    delete worker;
    EXPECT_EQ(result.load(), 5);
}

// With no events to wait for, both calls can end only by timeout after 1 ms. The last argument
// decides whether the posted message is handled meanwhile: got stays 0 without it and becomes 1
// with it.
TEST(Waits, MsgWaitForEventsServesPostedMessagesWhenAsked)
{
    std::thread([] {
        int got = 0;
        TestReceiver r([&](UINT, WPARAM, LPARAM) -> LRESULT {
            ++got;
            return 0;
        });
        PostMessage(r.GetSafeHwnd(), MSG_A, 0, 0);
        EXPECT_EQ(MsgWaitForEvents({}, false, 1, false), WAIT_TIMEOUT);
        EXPECT_EQ(got, 0);
        EXPECT_EQ(MsgWaitForEvents({}, false, 1, true), WAIT_TIMEOUT);
        EXPECT_EQ(got, 1);
    }).join();
}

// The setter may run before or after the wait begins, and both orders must end the wait. The
// second wait has a condition that never holds, so it returns false after 2 ms.
TEST(Waits, MsgWaitUntilRechecksAfterNotifyAndTimesOut)
{
    std::atomic<bool> flag{false};
    std::thread setter([&] {
        flag = true;
        NotifyWaiters();
    });
    EXPECT_TRUE(MsgWaitUntil([&] { return flag.load(); }, 20000));
    setter.join();
    EXPECT_FALSE(MsgWaitUntil([] { return false; }, 2));
}

// ---- Events -----------------------------------------------------------------------------------

TEST(Events, ManualStaysSetAutoResetsWithTheWaitThatEndsAndTimeOuts)
{
    // The arguments are manual reset and initially set.
    CEvent manual(true, true);
    EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
    EXPECT_TRUE(manual.IsSet());
    manual.Reset();
    EXPECT_EQ(manual.Wait(1), WAIT_TIMEOUT);

    CEvent autoReset(false, true);
    // A successful wait on an auto-reset event takes the signal, so one Set lets one wait through.
    EXPECT_EQ(autoReset.Wait(0), WAIT_OBJECT_0);
    EXPECT_FALSE(autoReset.IsSet());
    EXPECT_EQ(autoReset.Wait(1), WAIT_TIMEOUT);

    // Set by another thread ends an unbounded wait.
    std::thread setter([&] { autoReset.Set(); });
    EXPECT_EQ(autoReset.Wait(), WAIT_OBJECT_0);
    setter.join();
    EXPECT_FALSE(autoReset.IsSet());
}

// The wait for any returns WAIT_OBJECT_0 plus the position of the event that ended it; the wait
// for all returns plain WAIT_OBJECT_0. Both take auto-reset events and leave the manual one set.
TEST(Events, WaitForMultipleAnyOrAll)
{
    CEvent e0(false), e1(false), m2(true);
    std::vector<CEvent*> all{&e0, &e1, &m2};

    e1.Set();
    // Only e1 is set, at position 1, hence the + 1.
    EXPECT_EQ(WaitForMultipleEvents(all, false, 0), WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(e1.IsSet());

    // Waiting for all takes nothing until all are set.
    e0.Set();
    m2.Set();
    // e1 was used up by the wait above, so the set is incomplete, and e0 must not be taken on the
    // way to the timeout.
    EXPECT_EQ(WaitForMultipleEvents(all, true, 1), WAIT_TIMEOUT);
    EXPECT_TRUE(e0.IsSet());
    e1.Set();
    EXPECT_EQ(WaitForMultipleEvents(all, true, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(e0.IsSet());
    EXPECT_FALSE(e1.IsSet());
    EXPECT_TRUE(m2.IsSet());

    // Bad lists fail at once: one with a null entry, and an empty one, which could never be
    // signalled and would otherwise wait forever.
    EXPECT_EQ(WaitForMultipleEvents({&e0, nullptr}, false, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleEvents({}, false, INFINITE), WAIT_FAILED);
}

// ---- Threads ----------------------------------------------------------------------------------

TEST(Threads, SuspendedRunsOnlyAfterResumeAndAutoDeleteFreesItself)
{
    std::atomic<bool> ran{false};
    auto* t = CWorkerThread::Create([&] { ran = true; }, true, false);
    // A bounded join of a suspended thread just times out; the unbounded one is refused on the
    // next line.
    EXPECT_EQ(t->Join(0), WAIT_TIMEOUT);
    EXPECT_EQ(t->Join(INFINITE), WAIT_FAILED); // would never end
    EXPECT_FALSE(t->IsFinished());
    EXPECT_FALSE(ran.load());
    t->Resume();
    // A second Resume must do no harm: the thread still runs and can be joined.
    t->Resume();
    EXPECT_EQ(t->Join(), WAIT_OBJECT_0);
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(t->IsFinished());
    delete t;

    // Never started: destroying it does not run the function.
    delete CWorkerThread::Create([&] { ran = false; }, true, false);
    // The deleted thread's function would have set this to false.
    EXPECT_TRUE(ran.load());

    // Auto-deleting: the function and its captures are released by the thread itself.
    CEvent released(true);
    // Its destructor sets the event, which makes the release of the last shared reference visible
    // to the test.
    struct Token {
        explicit Token(CEvent* e) : e(e) {}
        ~Token() { e->Set(); }
        CEvent* e;
    };
    auto token = std::make_shared<Token>(&released);
    // The returned pointer is not kept, because the thread object may be gone as soon as the
    // function ends.
    CWorkerThread::Create([token] {}, false, true);
    // Drops the test's own reference, so the last one is the copy captured by the thread's
    // function. The event is then set only once that function has been destroyed.
    token.reset();
    EXPECT_EQ(released.Wait(20000), WAIT_OBJECT_0);
}

// ---- Registered messages and time ---------------------------------------------------------------

TEST(RegisteredMessages, OneStableIdPerTextFromC000)
{
    // Ids run from 0xC000 to 0xFFFF, clear of the WM_USER based numbers used above, and the same
    // text gives the same id each time.
    const UINT err = RegisterWindowMessage(QStringLiteral("AE: Err Message"));
    const UINT other = RegisterWindowMessage(QStringLiteral("AE: Other"));
    EXPECT_GE(err, 0xC000u);
    EXPECT_LE(err, 0xFFFFu);
    EXPECT_NE(err, other);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("AE: Err Message")), err);
    EXPECT_EQ(RegisterWindowMessage(QString()), 0u);

    // Threads registering the same texts at once agree on the ids.
    std::vector<std::vector<UINT>> seen(4);
    std::vector<std::thread> threads;
    for (auto& ids : seen)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 50; ++i)
                ids.push_back(RegisterWindowMessage(QStringLiteral("race %1").arg(i)));
        });
    for (auto& t : threads)
        t.join();
    for (auto& ids : seen)
        EXPECT_EQ(ids, seen[0]);
    // Equal lists alone could hide two texts sharing one id; 50 distinct values rule that out.
    EXPECT_EQ(std::set<UINT>(seen[0].begin(), seen[0].end()).size(), 50u);
}
