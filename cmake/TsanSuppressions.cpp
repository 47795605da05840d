// Linked into every program of a ThreadSanitizer build (-DZK_SANITIZE=thread): the races the
// sanitizer reports inside system libraries whose own locks it cannot see. Only those are named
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
// start functions go through functions of the same names below, which tell pthread_create so.
// The program gives Qt's global pool no work of its own (its threads may be ones Qt started for
// itself); asked to, such a call stops the program with a message. So every thread that runs the
// program's code is checked, and a race between the program's own threads stays reported even when
// one side is a call into Qt or into the GL driver (a worker writing a buffer while the window
// thread copies it into a QByteArray, or uploads it with glBufferData: see tests/tsan). Nothing is
// dropped by the library an access was made in: the window thread's calls into the GL driver, Qt's
// X plugin and the D-Bus library (the print dialog) meet the threads those libraries start for
// themselves, dropped by that thread, and the program's own threads, which stay checked.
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
    return "race:tzset_internal\n"
           "race:zk_tsan_library_thread\n"
           // Qt's queue of posted events and its wait conditions are guarded by Qt's own futex
           // locks: a program's thread posting an event while the window thread takes the queue's
           // events (and deletes each event once delivered), or waking a condition while its
           // waiter ends it, meet only inside Qt.
           "race:QCoreApplication::postEvent\n"
           "race:QCoreApplicationPrivate::sendPostedEvents\n"
           "race:QWaitCondition::wakeAll\n"
           "race:QWaitCondition::~QWaitCondition\n";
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

// Whether the code at the address belongs to a system library that starts threads of its own (Qt's
// libraries and plugins, and the GL drivers, which the GL vendor library loads from a "dri" folder,
// or from the gallium library that newer driver releases share, among them).
bool InSystemLibrary(const void* address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return false;
    if (std::strstr(info.dli_fname, "/qt6/plugins/") || std::strstr(info.dli_fname, "/dri/"))
        return true;
    const char* name = std::strrchr(info.dli_fname, '/');
    name = name ? name + 1 : info.dli_fname;
    for (const char* library :
         {"libQt6", "libglib-2.0.so", "libgio-2.0.so", "libpulse", "libdbus-1.so", "libgallium-"})
        if (std::strncmp(name, library, std::strlen(library)) == 0)
            return true;
    return false;
}

// For the length of a call that asks Qt to start a thread: when the caller is the program, the
// threads started meanwhile on this thread are the program's.
class CThreadRequest
{
public:
    explicit CThreadRequest(const void* caller) : m_bProgram(!InSystemLibrary(caller))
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
class QObject;
class QEvent;
using PostEvent = void (*)(QObject*, QEvent*, int);
void PostEventSeen(QObject* receiver, QEvent* event, int priority) __asm__("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");

namespace
{
__attribute__((noinline)) void CallPostEvent(PostEvent post, QObject* receiver, QEvent* event, int priority)
{
    post(receiver, event, priority);
}
} // namespace

__attribute__((noinline)) void PostEventSeen(QObject* receiver, QEvent* event, int priority)
{
    static const auto next =
        reinterpret_cast<PostEvent>(dlsym(RTLD_NEXT, "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi"));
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
