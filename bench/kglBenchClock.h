// The processor time of the calling thread, for benchmarks that run our code and the engine's
// on one thread: on a machine busy with other work the wall clock would charge either side for
// the waiting.
#pragma once

#include <ctime>

inline double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

template <class F>
double Seconds(F&& f) {
    const double start = ThreadSeconds();
    f();
    return ThreadSeconds() - start;
}
