// The entry of the benchmark programs: the crash report's handlers, then Google Benchmark.
#include <benchmark/benchmark.h>

#include "core/kglCrashReport.h"

int main(int argc, char** argv) {
    kglCrashHandlerInstallAtStart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
