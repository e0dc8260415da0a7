// A console reporter that keeps each benchmark's time per iteration, for benchmark programs
// that close their run with the ratios of our times to the engine's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

class kglBenchRatios : public benchmark::ConsoleReporter {
public:
    // The median of repetitions when there are several, else the one run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.function_name)))
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
            if (median)
                medians.insert(run.run_name.function_name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints ours / anchor when both ran.
    void Ratio(const char* ours, const char* anchor)
    {
        if (seconds.count(ours) && seconds.count(anchor))
            std::printf("%s / %s = %.3f\n", ours, anchor, seconds[ours] / seconds[anchor]);
    }

private:
    std::map<std::string, double> seconds;
    std::set<std::string> medians;
};
