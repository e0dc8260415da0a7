// Start to main frame shown: Ordalis.exe from its process creation until its frame "Ordalis90"
// is visible, beside the smallest winelib program with a window; both closed through their
// frames after each run. And a batch conversion of a sample model (every built-in kind, saved
// by the leaf kinds' tests) from process creation to exit. Run with a warm Wine prefix (the null
// driver's, as the tests use); the budget of a start is 3 s, of a batch conversion 5 s.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

double Seconds()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// The Windows name of a file of the tree, quoted.
std::u16string Quoted(const char* unixPath)
{
    WCHAR* path = wine_get_dos_file_name(unixPath);
    std::u16string quoted = u"\"" + std::u16string(reinterpret_cast<const char16_t*>(path)) + u"\"";
    HeapFree(GetProcessHeap(), 0, path);
    return quoted;
}

bool Launch(std::u16string line, PROCESS_INFORMATION& process)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessW(nullptr, reinterpret_cast<WCHAR*>(line.data()), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process);
}

// Starts the program, waits for its frame, closes it; the seconds until the frame was shown,
// or a negative number when it never was.
double StartToFrame(const char* unixPath, const WCHAR* frameClass)
{
    PROCESS_INFORMATION process = {};
    const double start = Seconds();
    if (!Launch(Quoted(unixPath), process))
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

// A batch conversion of the sample model; the seconds until the program ended, or a negative
// number when it did not end well.
double ConvertSample()
{
    char output[MAX_PATH];
    GetTempPathA(MAX_PATH, output);
    lstrcatA(output, "ordalis-bench-converted.ord");
    DeleteFileA(output);
    const std::u16string line = Quoted(ORDALIS_BENCH_PROGRAM) + u" -input " + Quoted(ORDALIS_BENCH_SAMPLE) +
                                u" -output \"" + std::u16string(output, output + lstrlenA(output)) + u"\" -shutdown";
    PROCESS_INFORMATION process = {};
    const double start = Seconds();
    if (!Launch(line, process))
        return -1;
    DWORD code = 1;
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.hProcess, &code);
    const double seconds = Seconds() - start;
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    const bool written = GetFileAttributesA(output) != INVALID_FILE_ATTRIBUTES;
    DeleteFileA(output);
    return ended && code == 0 && written ? seconds : -1;
}

// The mean seconds of each run, for the closing ratios.
double emptyMean = 0, ordalisMean = 0, batchMean = 0;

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

void OrdalisBatchConversion(benchmark::State& state)
{
    ConvertSample();  // warms the prefix and the file cache
    double total = 0;
    for (auto _ : state) {
        const double seconds = ConvertSample();
        if (seconds < 0) {
            state.SkipWithError("the sample model was not converted");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    batchMean = state.iterations() ? total / double(state.iterations()) : 0;
}
BENCHMARK(OrdalisBatchConversion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (emptyMean > 0 && ordalisMean > 0)
        printf("Ordalis to main frame %.3f s, %.2f x the empty winelib program's %.3f s (budget 3 s: %s)\n",
               ordalisMean, ordalisMean / emptyMean, emptyMean, ordalisMean <= 3.0 ? "kept" : "exceeded");
    if (emptyMean > 0 && batchMean > 0)
        printf("Batch conversion of the sample model %.3f s, %.2f x the empty winelib program's start (budget 5 s: %s)\n",
               batchMean, batchMean / emptyMean, batchMean <= 5.0 ? "kept" : "exceeded");
    return 0;
}
