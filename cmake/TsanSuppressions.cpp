// Linked into every program of a ThreadSanitizer build (-DZK_SANITIZE=thread): the races the
// sanitizer reports inside system libraries whose own locks it cannot see. Only those are dropped
// here: a race reported in the project's own code is a fault to fix, never to suppress.
//
// The system libraries are not built with the sanitizer: Qt's mutexes, semaphores and wait
// conditions wait on futexes it does not see, and so do those of the sound server's client library,
// of GLib and of the GL driver. The memory the threads these libraries start for themselves hand
// each other (the threads of Qt's global pool that convert and scale images for painting, Qt's X
// event reader, the multimedia, D-Bus, sound server's and GLib's threads, the GL driver's rasteriser
// threads, which share the rasteriser's state with the thread that draws) therefore looks unguarded.
// Such a thread is recognised by where it was started: pthread_create below starts every thread that
// one of these libraries asks for under zk_tsan_library_thread, so that this frame lies at the
// bottom of each of its stacks and a race with such a thread on one side is dropped by name.
// A thread the program asks Qt for is the program's, although Qt's library calls pthread_create:
// the program's calls of QThread::start (QThread::create's threads too) and of the thread pool's
// start functions go through functions of the same names below, which tell pthread_create so; so do
// the calls Qt's library of concurrent algorithms makes, which asks a pool for the threads of a map
// or filter the program started (its threads run the program's functions only).
// The program gives Qt's global pool no work of its own (its threads may be ones Qt started for
// itself); asked to, such a call stops the program with a message. So every thread that runs the
// program's code is checked, and a race between the program's own threads stays reported even when
// one side is a call into Qt or into the GL driver (a worker writing a buffer while the window
// thread copies it into a QByteArray, or uploads it with glBufferData: see tests/tsan). Nothing is
// dropped by the library an access was made in: the window thread's calls into the GL driver, Qt's
// X plugin and the D-Bus library (the print dialog) meet the threads those libraries start for
// themselves, dropped by that thread, and the program's own threads, which stay checked.
//
// Qt's core library also hands memory between the program's threads under its futex locks: a
// posted event goes to the thread that delivers it, which then deletes it, and a thread woken
// through a wait condition may end it while its waker still leaves it. The program's own posts are
// shown to the sanitizer as the hand-overs they are (see PostEventSeen below): what a thread did to
// an event before posting it is ordered before the delivery, what it does after posting it meets the
// delivery as a race. The races left are Qt's with itself: the report hook at the end of this file
// drops one only where one access was made by such a function of Qt itself (QtOwnAccess below) and
// the other is Qt's own too or the allocation of the block raced on (BlockAllocation below), as
// when the delivery deletes an event Qt made and posted itself (a deferred deletion, a queued call).
// Where a function of the program made either access the race stays reported: an event class of
// the program's own that Qt destroys, a worker touching an event it has posted, a wait condition
// of the program's own that it ends while another thread wakes it.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" const char* __tsan_default_suppressions()
{
    // The C library's time-zone state is guarded by the library's internal lock (mktime,
    // localtime_r called from several threads).
    // Every race with a thread a system library started for itself on one side (see above).
    // Qt's queue of posted events is guarded by Qt's own futex lock: a program's thread posting an
    // event meets the window thread taking the queue's events inside Qt only (the frame is the
    // program's call of postEvent, see PostEventSeen below).
    return "race:tzset_internal\n"
           "race:zk_tsan_library_thread\n"
           "race:QCoreApplication::postEvent\n";
}

namespace
{

struct SThreadStart {
    void* (*routine)(void*);
    void* arg;
};

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Above 0 while this thread runs a call of the program that asks Qt to start a thread.
thread_local int t_nProgramStarts = 0;

// The file name of the module the code at the address belongs to, without its folder; null when
// unknown.
const char* ModuleName(const void* address, const char** path = nullptr)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return nullptr;
    if (path)
        *path = info.dli_fname;
    const char* name = std::strrchr(info.dli_fname, '/');
    return name ? name + 1 : info.dli_fname;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Whether the code at the address belongs to a system library that starts threads of its own (Qt's
// libraries and plugins, and the GL drivers, which the GL vendor library loads from a "dri" folder,
// or from the gallium library that newer driver releases share, among them).
bool InSystemLibrary(const void* address)
{
    const char* path = nullptr;
    const char* name = ModuleName(address, &path);
    if (!name)
        return false;
    if (std::strstr(path, "/qt6/plugins/") || std::strstr(path, "/dri/"))
        return true;
    for (const char* library :
         {"libQt6", "libglib-2.0.so", "libgio-2.0.so", "libpulse", "libdbus-1.so", "libgallium-"})
        if (StartsWith(name, library))
            return true;
    return false;
}

// Whether a call that asks Qt for a thread is the program's: made by the program's own code, or by
// Qt's library of concurrent algorithms, whose engine asks the pool it was given for the threads of
// a map or filter from inside that library (it runs only what the program gave it).
bool RequestFromProgram(const void* caller)
{
    if (!InSystemLibrary(caller))
        return true;
    const char* name = ModuleName(caller);
    return name && StartsWith(name, "libQt6Concurrent.so");
}

// For the length of a call that asks Qt to start a thread: when the call is the program's, the
// threads started meanwhile on this thread are the program's.
class CThreadRequest
{
public:
    explicit CThreadRequest(const void* caller) : m_bProgram(RequestFromProgram(caller))
    {
        if (m_bProgram)
            ++t_nProgramStarts;
    }
    ~CThreadRequest()
    {
        if (m_bProgram)
            --t_nProgramStarts;
    }
    CThreadRequest(const CThreadRequest&) = delete;
    CThreadRequest& operator=(const CThreadRequest&) = delete;
    bool FromProgram() const { return m_bProgram; }

private:
    bool m_bProgram;
};

template <class F> F NextFunction(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Work of the program for Qt's global pool would run on threads Qt may have started for itself.
void RefuseGlobalPool(const void* pool, const CThreadRequest& request)
{
    if (!request.FromProgram())
        return;
    static const auto global = NextFunction<void* (*)()>("_ZN11QThreadPool14globalInstanceEv");
    if (global && pool == global()) {
        std::fputs("ThreadSanitizer build: the program gives Qt's global thread pool work; its threads are "
                   "not checked (Qt starts them for itself): use a pool of the program's own\n",
                   stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

// Runs the library's thread function; the call from zk_tsan_library_thread is the frame that
// names the thread in the sanitizer's stacks (a function the sanitizer instruments must be called
// for the caller to show).
__attribute__((noinline)) void* RunLibraryThread(const SThreadStart& start)
{
    return start.routine(start.arg);
}

} // namespace

extern "C" __attribute__((noinline)) void* zk_tsan_library_thread(void* data)
{
    const SThreadStart start = *static_cast<SThreadStart*>(data);
    std::free(data);
    void* result = RunLibraryThread(start);
    __atomic_signal_fence(__ATOMIC_SEQ_CST); // keeps the call above from becoming a jump
    return result;
}

// The program's calls of QCoreApplication::postEvent go through this function of the same name, so
// that its name shows in the stacks of the accesses Qt makes on that call (Qt's own frames carry no
// names the sanitizer can read); Qt's calls from inside itself are not affected.
//
// Such a call also hands the event to the thread that delivers it under the lock of Qt's queue of
// posted events, which the sanitizer cannot see: the call releases the event's address to the
// sanitizer before Qt takes the event, and the delivery acquires it before the receiver gets the
// event (DeliveryAcquires below), so what the program did to the event before posting it is
// ordered before the delivery, the receiver's handler and the event's deletion after it, as Qt's
// lock orders them. What the program does to the event after posting it is not, and meets them as
// the race it is.
class QObject;
class QEvent;
using PostEvent = void (*)(QObject*, QEvent*, int);
void PostEventSeen(QObject* receiver, QEvent* event, int priority) __asm__("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");

extern "C" {
void __tsan_acquire(void* address);
void __tsan_release(void* address);
}

namespace
{
__attribute__((noinline)) void CallPostEvent(PostEvent post, QObject* receiver, QEvent* event, int priority)
{
    post(receiver, event, priority);
}

// Called by Qt's core library for every event it sends a receiver, on the receiver's thread before
// the receiver gets it (the arguments: receiver, event, the result); false lets the event on.
bool DeliveryAcquires(void** arguments)
{
    if (arguments[1])
        __tsan_acquire(arguments[1]);
    return false;
}

// Has Qt's core library call DeliveryAcquires for every event it sends, when the program uses that
// library: while the program starts, as Qt's list of such functions has no lock of its own.
__attribute__((constructor)) void WatchDeliveries()
{
    using Register = bool (*)(int, bool (*)(void**));
    const auto enroll = reinterpret_cast<Register>(
        dlsym(RTLD_DEFAULT, "_ZN9QInternal16registerCallbackENS_8CallbackEPFbPPvE"));
    if (enroll)
        enroll(0 /* QInternal::EventNotifyCallback */, DeliveryAcquires);
}
} // namespace

__attribute__((noinline)) void PostEventSeen(QObject* receiver, QEvent* event, int priority)
{
    static const auto next =
        reinterpret_cast<PostEvent>(dlsym(RTLD_NEXT, "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi"));
    if (event)
        __tsan_release(event);
    CallPostEvent(next, receiver, event, priority);
    __atomic_signal_fence(__ATOMIC_SEQ_CST); // keeps the call above from becoming a jump
}

// The program's requests for threads: QThread::start and the thread pool's functions that start
// threads. Each is a function of the Qt function's own name that calls it (Qt's calls from inside
// its core library do not come here; those from its other libraries and plugins do, and stay Qt's).
// Member functions take the object first; a std::function argument comes as its address.
#define ZK_THREAD_REQUEST(result, symbol, params, args, pool)                                                \
    result symbol##Seen params __asm__(#symbol);                                                           \
    __attribute__((noinline)) result symbol##Seen params                                                   \
    {                                                                                                      \
        static const auto next = NextFunction<result(*) params>(#symbol);                                  \
        const CThreadRequest request(__builtin_return_address(0));                                         \
        if (pool)                                                                                          \
            RefuseGlobalPool(self, request);                                                               \
        return next args;                                                                                  \
    }

ZK_THREAD_REQUEST(void, _ZN7QThread5startENS_8PriorityE, (void* self, int priority), (self, priority), false)
ZK_THREAD_REQUEST(void, _ZN11QThreadPool5startEP9QRunnablei, (void* self, void* runnable, int priority),
                  (self, runnable, priority), true)
ZK_THREAD_REQUEST(void, _ZN11QThreadPool5startESt8functionIFvvEEi, (void* self, void* function, int priority),
                  (self, function, priority), true)
ZK_THREAD_REQUEST(bool, _ZN11QThreadPool8tryStartEP9QRunnable, (void* self, void* runnable), (self, runnable), true)
ZK_THREAD_REQUEST(bool, _ZN11QThreadPool8tryStartESt8functionIFvvEE, (void* self, void* function),
                  (self, function), true)
ZK_THREAD_REQUEST(void, _ZN11QThreadPool21startOnReservedThreadEP9QRunnable, (void* self, void* runnable),
                  (self, runnable), true)
ZK_THREAD_REQUEST(void, _ZN11QThreadPool21startOnReservedThreadESt8functionIFvvEE, (void* self, void* function),
                  (self, function), true)
ZK_THREAD_REQUEST(void, _ZN11QThreadPool17setMaxThreadCountEi, (void* self, int count), (self, count), true)
ZK_THREAD_REQUEST(void, _ZN11QThreadPool13releaseThreadEv, (void* self), (self), true)

#undef ZK_THREAD_REQUEST

// Every thread goes on to the sanitizer's own pthread_create; those a system library starts for
// itself run under zk_tsan_library_thread.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg)
{
    static const auto next = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    if (t_nProgramStarts > 0 || !InSystemLibrary(__builtin_return_address(0)))
        return next(thread, attr, routine, arg);
    auto* start = static_cast<SThreadStart*>(std::malloc(sizeof(SThreadStart)));
    if (!start)
        return EAGAIN;
    *start = SThreadStart{routine, arg};
    const int result = next(thread, attr, zk_tsan_library_thread, start);
    if (result != 0)
        std::free(start);
    return result;
}

// ---- Races of Qt's core library with itself ----------------------------------------------------
//
// A suppression names a function found in any frame of any stack of a report, so it would drop the
// races of the program's functions that Qt calls as well (an event class's destructor that
// sendPostedEvents calls). These races are dropped by the sanitizer runtime's report hook instead
// (__tsan::OnReport, which the runtime calls before it prints a report and which a program may
// replace), which looks at the frames themselves.

// The program's calls of the wait condition's functions Qt's own races are dropped by: each goes
// through a function of the Qt function's name here, which calls Qt's through a function of its own,
// so that the frame of the program's call shows right below Qt's (a call Qt makes from inside its
// library does not come here).
class QWaitCondition;
using ConditionCall = void (*)(QWaitCondition*);

namespace
{
__attribute__((noinline)) void CallConditionFunction(ConditionCall call, QWaitCondition* condition)
{
    call(condition);
    __atomic_signal_fence(__ATOMIC_SEQ_CST); // keeps the call above from becoming a jump
}
} // namespace

#define ZK_CONDITION_CALL(symbol)                                                                           \
    void symbol##Seen(QWaitCondition* self) __asm__(#symbol);                                              \
    __attribute__((noinline)) void symbol##Seen(QWaitCondition* self)                                      \
    {                                                                                                      \
        static const auto next = NextFunction<ConditionCall>(#symbol);                                     \
        CallConditionFunction(next, self);                                                                 \
        __atomic_signal_fence(__ATOMIC_SEQ_CST);                                                           \
    }

ZK_CONDITION_CALL(_ZN14QWaitCondition7wakeAllEv)
ZK_CONDITION_CALL(_ZN14QWaitConditionD1Ev)
ZK_CONDITION_CALL(_ZN14QWaitConditionD2Ev)

#undef ZK_CONDITION_CALL

namespace __tsan
{
struct ReportDesc;
bool OnReport(const ReportDesc* report, bool suppressed);
} // namespace __tsan

extern "C" {
void* __tsan_get_current_report();
int __tsan_get_report_data(void* report, const char** description, int* count, int* stackCount, int* mopCount,
                           int* locCount, int* mutexCount, int* threadCount, int* uniqueTidCount,
                           void** sleepTrace, unsigned long traceSize);
int __tsan_get_report_mop(void* report, unsigned long index, int* tid, void** address, int* size, int* write,
                          int* atomic, void** trace, unsigned long traceSize);
int __tsan_get_report_loc(void* report, unsigned long index, const char** type, void** address,
                          unsigned long* start, unsigned long* size, int* tid, int* fd, int* suppressable,
                          void** trace, unsigned long traceSize);
void __sanitizer_symbolize_pc(void* pc, const char* format, char* out, unsigned long size);
}

namespace
{

// The functions of Qt's core library that hand their own memory between threads under Qt's futex
// locks: the window thread's delivery of posted events deletes each event (one a worker made, a
// pump event or a deferred deletion), and a thread woken through a wait condition (a QThread's
// waiter) may end it while its waker still leaves it.
constexpr const char* kQtOwnHandOvers[] = {
    "QCoreApplicationPrivate::sendPostedEvents(",
    "QWaitCondition::wakeAll(",
    "QWaitCondition::~QWaitCondition(",
};

// With ZK_TSAN_PRINT_DROPPED set, each race dropped so is named on the error output (read at start,
// not while the sanitizer reports).
const bool g_bPrintDropped = std::getenv("ZK_TSAN_PRINT_DROPPED") != nullptr;

// The frames of a stack kept: the sanitizer's own stacks are not longer (a longer one is cut alike).
constexpr unsigned long kTraceFrames = 64;

// An access of a report: the thread that made it, its address and its stack, innermost frame first
// (the rest of the array null).
struct SAccess {
    int tid = 0;
    void* address = nullptr;
    void* trace[kTraceFrames] = {};
};

bool ReadAccess(void* report, unsigned long mop, SAccess& access)
{
    int size = 0, write = 0, atomic = 0;
    return __tsan_get_report_mop(report, mop, &access.tid, &access.address, &size, &write, &atomic,
                                 access.trace, kTraceFrames) != 0;
}

// A frame of a report's stack: its function and the file name of its module.
struct SFrame {
    char text[1024];
    const char* function = "";
    const char* module = "";
};

void Symbolize(void* pc, SFrame& frame)
{
    __sanitizer_symbolize_pc(pc, "%f\t%m", frame.text, sizeof frame.text);
    char* tab = std::strchr(frame.text, '\t');
    frame.function = frame.text;
    frame.module = "";
    if (tab) {
        *tab = '\0';
        const char* slash = std::strrchr(tab + 1, '/');
        frame.module = slash ? slash + 1 : tab + 1;
    }
}

// Whether the access was made by one of those functions of Qt itself: the first frame that is not
// the sanitizer's own (its free, memcpy or pthread function that Qt's code called) is that function
// in Qt's core library, and the frame below it is not the program's call of it (the function of the
// same name above). A function of the program that Qt calls makes its accesses in its own frame.
// The function's frame is left in frame.
bool QtOwnAccess(const SAccess& access, SFrame& frame)
{
    unsigned long i = 0;
    for (; i < kTraceFrames && access.trace[i]; ++i) {
        Symbolize(access.trace[i], frame);
        if (!StartsWith(frame.module, "libtsan.so"))
            break;
    }
    if (i >= kTraceFrames || !access.trace[i] || !StartsWith(frame.module, "libQt6Core.so"))
        return false;
    const char* own = nullptr;
    for (const char* function : kQtOwnHandOvers)
        if (StartsWith(frame.function, function))
            own = function;
    if (!own)
        return false;
    if (i + 1 < kTraceFrames && access.trace[i + 1]) {
        SFrame caller;
        Symbolize(access.trace[i + 1], caller);
        if (StartsWith(caller.function, own) && !StartsWith(caller.module, "libQt6Core.so"))
            return false;
    }
    return true;
}

// Whether the code at the address is the sanitizer's allocator: one of its functions that allocate
// a block and free none (realloc, which may free one, is not among them).
bool InAllocator(void* pc)
{
    SFrame frame;
    Symbolize(pc, frame);
    if (!StartsWith(frame.module, "libtsan.so"))
        return false;
    if (StartsWith(frame.function, "operator new"))
        return true;
    const char* name = frame.function;
    if (StartsWith(name, "__interceptor_"))
        name += std::strlen("__interceptor_");
    for (const char* allocator :
         {"malloc", "calloc", "aligned_alloc", "posix_memalign", "memalign", "valloc", "pvalloc"})
        if (std::strcmp(name, allocator) == 0)
            return true;
    return false;
}

// Whether the access is the allocation of the heap block raced on. The sanitizer counts a block's
// allocation as a write of the whole block by the allocating thread, made in its allocator with the
// stack it keeps as the block's allocation stack; that write replaces whatever the block's memory
// held before, so an allocation the report gives as an access at an address is the allocation of
// the block that lies there. Where the report still describes the block (a race met before the
// block's free, which forgets the block first), the access must also be that block's allocation by
// its thread and allocation stack, frame for frame. The allocation is all the sanitizer sees of
// the construction of an object of Qt's class (Qt's constructors are not instrumented). An access
// of the program's code to the block, in a constructor of its own or a setter, before or after the
// block was handed over, is made in its own frame, never in the allocator, and is not the
// allocation.
bool BlockAllocation(void* report, int locations, const SAccess& access)
{
    if (!access.trace[0] || !InAllocator(access.trace[0]))
        return false;
    const auto at = reinterpret_cast<unsigned long>(access.address);
    for (int i = 0; i < locations; ++i) {
        const char* type = nullptr;
        void* address = nullptr;
        unsigned long start = 0, size = 0;
        int tid = 0, fd = 0, suppressable = 0;
        void* trace[kTraceFrames] = {};
        if (!__tsan_get_report_loc(report, static_cast<unsigned long>(i), &type, &address, &start, &size,
                                   &tid, &fd, &suppressable, trace, kTraceFrames))
            continue;
        if (type && std::strcmp(type, "heap") == 0 && at - start < size)
            return tid == access.tid && std::memcmp(trace, access.trace, sizeof trace) == 0;
    }
    return true;
}

} // namespace

// Every report comes here before it is printed; true drops it. A data race is dropped when one of
// its accesses was made by one of Qt's functions above and the other one is Qt's own too (a wait
// condition's waker and the thread that ends it, both inside Qt) or is the allocation of the heap
// block raced on (an event Qt made and posted on a worker, deleted by its delivery). Whatever else
// made the other access is the program's and the race stays reported: a worker touching an event
// it has posted, a function of the program that Qt calls. The sanitizer reports one race of an
// access, the first it finds, and an unordered allocation is found before the later accesses to the
// block; so an event the program posts, whose allocation its post orders, shows such a touch, and
// a drop hides only what happened to an event Qt keeps to itself.
bool __tsan::OnReport(const ReportDesc*, bool suppressed)
{
    if (suppressed)
        return true;
    void* report = __tsan_get_current_report();
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
    void* sleep = nullptr;
    if (!report || !__tsan_get_report_data(report, &description, &count, &stacks, &mops, &locations, &mutexes,
                                           &threads, &tids, &sleep, 1))
        return false;
    if (!description || std::strcmp(description, "data-race") != 0 || mops != 2)
        return false;
    SAccess accesses[2];
    if (!ReadAccess(report, 0, accesses[0]) || !ReadAccess(report, 1, accesses[1]))
        return false;
    for (int own = 0; own < 2; ++own) {
        SFrame frame, other;
        if (!QtOwnAccess(accesses[own], frame))
            continue;
        const SAccess& second = accesses[1 - own];
        const bool allocation = BlockAllocation(report, locations, second);
        if (!allocation && !QtOwnAccess(second, other))
            continue;
        if (g_bPrintDropped)
            std::fprintf(stderr, "ThreadSanitizer build: dropped a data race of Qt's own %s with %s%s\n",
                         frame.function, allocation ? "the allocation of the block" : "Qt's own ",
                         allocation ? "" : other.function);
        return true;
    }
    return false;
}
