// The crash report of a 30-frame stack (the frames walked, each named from debug information
// with its module, function, offset, file and line, and the whole report written to /dev/null)
// beside libbacktrace's bare walk of the same stack naming each frame (x_bare is the ratio).
#include "core/kglCrashReport.h"

#include <backtrace.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "bench/kglBenchClock.h"

namespace {

constexpr int kDepth = 30;

void IgnoreError(void*, const char*, int) {}

int CountFrame(void* data, uintptr_t, const char*, int, const char*) {
    ++*static_cast<int*>(data);
    return 0;
}

struct Frames {
    uintptr_t pcs[64];
    int count;
};

int TakeFrame(void* data, uintptr_t pc) {
    auto* f = static_cast<Frames*>(data);
    if (pc == ~uintptr_t(0) || f->count == 64) return 1;
    f->pcs[f->count++] = pc;
    return 0;
}

// Runs the body at the bottom of a stack the given number of frames deep.
__attribute__((noinline)) void AtDepth(int depth, const std::function<void()>& body) {
    if (depth <= 1) {
        body();
        return;
    }
    AtDepth(depth - 1, body);
    benchmark::DoNotOptimize(depth);
}

// libbacktrace's own state, its debug information read before anything is timed, as the
// report's is at install.
backtrace_state* BareState() {
    static backtrace_state* bare = [] {
        backtrace_state* made = backtrace_create_state(nullptr, 0, IgnoreError, nullptr);
        int named = 0;
        backtrace_full(made, 0, CountFrame, IgnoreError, &named);
        return made;
    }();
    return bare;
}

void CrashReport30Frames(benchmark::State& state) {
    kglCrashHandlerInstall(0);
    backtrace_state* bare = BareState();
    int sink = open("/dev/null", O_WRONLY);
    double report = 0, walk = 0;
    for (auto _ : state) {
        AtDepth(kDepth, [&] {
            report += Seconds([&] {
                Frames frames{{}, 0};
                backtrace_simple(bare, 0, TakeFrame, IgnoreError, &frames);
                kglCrashReportWrite(sink, 0xC0000005, nullptr, frames.pcs, frames.count);
            });
            walk += Seconds([&] {
                int named = 0;
                backtrace_full(bare, 0, CountFrame, IgnoreError, &named);
                benchmark::DoNotOptimize(named);
            });
        });
    }
    close(sink);
    state.counters["report_us"] = report * 1e6 / double(state.iterations());
    state.counters["bare_walk_us"] = walk * 1e6 / double(state.iterations());
    state.counters["x_bare"] = report / walk;
}
BENCHMARK(CrashReport30Frames);

}  // namespace
