// Linked into every program of a ThreadSanitizer build (-DZK_SANITIZE=thread): races the sanitizer
// reports inside system libraries whose own locks it cannot see. The project's code has none.
extern "C" const char* __tsan_default_suppressions()
{
    // The C library's time-zone state is guarded by the library's internal lock (mktime,
    // localtime_r called from several threads).
    return "race:tzset_internal\n";
}
