// Threads of the test process, to show that the code under test leaves none behind. The platform
// counts its worker threads exactly (started and not yet joined or ended). The process's threads
// are read from /proc/self/task, leaving out Qt's global worker pool (it starts threads when a
// window is first painted and ends them on its own timer); a thread that was just joined can stay
// listed there for a moment while the system completes its exit, so that count is awaited rather
// than read once.
#pragma once

#include "platform/Win.h"

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace zktest
{

inline size_t WorkerThreads()
{
    return platform::CWorkerThread::LiveCount();
}

inline int ProcessThreads()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            char name[32] = {};
            const std::string path = std::string("/proc/self/task/") + e->d_name + "/comm";
            if (std::FILE* f = std::fopen(path.c_str(), "r")) {
                if (!std::fgets(name, sizeof name, f))
                    name[0] = 0;
                std::fclose(f);
            }
            if (std::strncmp(name, "Thread (pooled)", 15) != 0)
                ++n;
        }
        closedir(d);
    }
    return n;
}

// Waits up to timeoutMs for the process's thread count to come down to at most n. The bound only
// ends a failing wait: a thread left behind never leaves the list, while one that has ended may
// take long to leave it on a machine busy with other work, so the bound is generous.
inline bool ProcessThreadsDownTo(int n, DWORD timeoutMs = 60000)
{
    const DWORD start = platform::GetTickCount();
    while (ProcessThreads() > n) {
        if (platform::GetTickCount() - start > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace zktest
