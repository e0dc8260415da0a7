// Start to main frame shown: Ordalis.exe from its process creation until its frame "Ordalis90"
// is visible, beside the smallest winelib program with a window; both closed through their
// frames after each run. Run with a warm Wine prefix (the null driver's, as the tests use); the
// budget of a start is 3 s.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdio>

namespace {

double Seconds()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// Starts the program, waits for its frame, closes it; the seconds until the frame was shown,
// or a negative number when it never was.
double StartToFrame(const char* unixPath, const WCHAR* frameClass)
{
    WCHAR* path = wine_get_dos_file_name(unixPath);
    WCHAR line[MAX_PATH + 4];
    wsprintfW(line, L"\"%s\"", path);
    HeapFree(GetProcessHeap(), 0, path);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const double start = Seconds();
    if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    double shown = -1;
    HWND frame = nullptr;
    for (int i = 0; i < 60000 && shown < 0; ++i) {
        frame = FindWindowW(frameClass, nullptr);
        if (frame && IsWindowVisible(frame))
            shown = Seconds() - start;
        else if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0)
            break;
    }
    if (frame)
        PostMessageW(frame, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return shown;
}

// The mean seconds to the frame of each program, for the closing ratio.
double emptyMean = 0, ordalisMean = 0;

void Start(benchmark::State& state, const char* program, const WCHAR* frameClass, double& mean)
{
    StartToFrame(program, frameClass);  // warms the prefix and the file cache
    double total = 0;
    for (auto _ : state) {
        double seconds = StartToFrame(program, frameClass);
        if (seconds < 0) {
            state.SkipWithError("the frame was never shown");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    mean = state.iterations() ? total / double(state.iterations()) : 0;
}

void EmptyWinelibProgram(benchmark::State& state)
{
    Start(state, ORDALIS_BENCH_EMPTY, L"OrdalisEmptyFrame", emptyMean);
}
BENCHMARK(EmptyWinelibProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void OrdalisToMainFrame(benchmark::State& state)
{
    Start(state, ORDALIS_BENCH_PROGRAM, L"Ordalis90", ordalisMean);
}
BENCHMARK(OrdalisToMainFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (emptyMean > 0 && ordalisMean > 0)
        printf("Ordalis to main frame %.3f s, %.2f x the empty winelib program's %.3f s (budget 3 s: %s)\n",
               ordalisMean, ordalisMean / emptyMean, emptyMean, ordalisMean <= 3.0 ? "kept" : "exceeded");
    return 0;
}
