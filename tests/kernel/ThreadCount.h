// The threads of the process that the code under test may have started: Qt's global worker pool
// is left out (it starts threads when a window is first painted and ends them on its own timer).
#pragma once

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>

inline int ThreadCount()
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
