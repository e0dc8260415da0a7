// A console reporter that keeps each benchmark's time per iteration, for benchmark programs
// that close their run with the ratios of our times to the engine's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/kglCrashReport.h"

class kglBenchRatios : public benchmark::ConsoleReporter {
public:
    // The median of repetitions when there are several, else the one run.
    // Runs are named by function and arguments: "BM_Facet/4".
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !medians.count(name)))
                seconds[name] = {run.cpu_accumulated_time / double(run.iterations),
                                 run.real_accumulated_time / double(run.iterations)};
            if (median)
                medians.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints ours / anchor by the thread's processor time, which waiting on a busy machine does
    // not charge to either side, and by the wall clock beside it, when both ran.
    void Ratio(const char* ours, const char* anchor)
    {
        if (seconds.count(ours) && seconds.count(anchor))
            std::printf("%s / %s = %.3f (wall %.3f)\n", ours, anchor, seconds[ours].first / seconds[anchor].first,
                        seconds[ours].second / seconds[anchor].second);
    }

private:
    std::map<std::string, std::pair<double, double>> seconds;  // processor, wall
    std::set<std::string> medians;
};

// The entry of such a program: the crash report's handlers, the benchmarks, then each ratio of
// ours to its anchor.
inline int kglBenchRunWithRatios(int argc, char** argv,
                                 std::initializer_list<std::pair<const char*, const char*>> ratios)
{
    kglCrashHandlerInstallAtStart();
    benchmark::Initialize(&argc, argv);
    kglBenchRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [ours, anchor] : ratios)
        reporter.Ratio(ours, anchor);
    benchmark::Shutdown();
    return 0;
}
