// Linked into every program of a ThreadSanitizer build (-DZK_SANITIZE=thread): races the sanitizer
// reports inside system libraries whose own locks it cannot see. Only those are named here: a race
// reported in the project's own code is a fault to fix, never to suppress.
extern "C" const char* __tsan_default_suppressions()
{
    // The C library's time-zone state is guarded by the library's internal lock (mktime,
    // localtime_r called from several threads).
    // Qt's libraries are not built with the sanitizer: their mutexes, semaphores and atomics wait
    // on futexes the sanitizer does not see, so the memory their own worker threads (the GUI
    // thread pool that converts and scales images for painting) hand each other looks unguarded.
    // The same holds for the sound server's client library and its threads, which play the alarms,
    // and for GLib, whose allocator the threads of Qt's event dispatcher share.
    // The OpenGL tests draw through Mesa's software rasteriser, whose worker threads share the
    // rasteriser's state under Mesa's own locks, on an X server reached through Qt's xcb plugin,
    // whose event-reader thread hands the events it reads to the window thread. Their calls stay
    // seen (the X libraries' locks are taken in one library and released in another); only the
    // races reported with those libraries on the stack are dropped.
    // The print dialog asks the print system over D-Bus, whose library shares its connection
    // between the threads that use it under its own locks: its races are dropped the same way.
    // Only the accesses made inside those libraries are ignored; the project's code stays checked.
    return "race:tzset_internal\n"
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Multimedia.so.6\n"
           "called_from_lib:libpulse.so.0\n"
           "called_from_lib:libpulsecommon-16.1.so\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "race:swrast_dri.so\n"
           "race:libQt6XcbQpa.so.6\n"
           "race:libdbus-1.so.3\n";
}
