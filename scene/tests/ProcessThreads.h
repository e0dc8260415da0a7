// How many threads the test process runs now, as /proc/self/task lists them.
#pragma once

#include <dirent.h>

inline int ThreadsInProcess()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                n++;
        closedir(d);
    }
    return n;
}
