// The processor time of the calling thread, for benchmarks that run our code and the engine's
// on one thread: on a machine busy with other work the wall clock would charge either side for
// the waiting. Ratios of ours to the engine's come from it, with the wall-clock ratio beside.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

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

// Both clocks over one run.
struct kglBenchTime {
    double cpu = 0, wall = 0;
    kglBenchTime& operator+=(const kglBenchTime& other) {
        cpu += other.cpu;
        wall += other.wall;
        return *this;
    }
};

template <class F>
kglBenchTime Timed(F&& f) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ThreadSeconds();
    f();
    return {ThreadSeconds() - cpu, std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count()};
}

// The counter name: ours / theirs by thread processor time; name_wall: the same by the wall clock.
inline void kglBenchRatio(benchmark::State& state, const std::string& name, const kglBenchTime& ours,
                          const kglBenchTime& theirs) {
    state.counters[name] = ours.cpu / theirs.cpu;
    state.counters[name + "_wall"] = ours.wall / theirs.wall;
}
