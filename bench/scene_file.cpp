// Saving and loading a model of 100,000 leaves through the native filter, each measured beside
// its anchor in the same iteration: a POSIX write and read of the same bytes from a buffer
// touched beforehand (and a read that bypasses the page cache). Files are unlinked before each
// write. The first load of a fresh process (memory not yet faulted in) runs in a child process
// of this program and is reported apart, with the child's peak memory and its reset.
//
//   bench_scene_file --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "core/kglCrashReport.h"
#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "scene/FF_Native.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, passed unchanged to the spawned child so that it runs with the same
// settings as this process.
extern char** environ;

namespace {

// The number of leaves in the model. Each leaf is one BenchKernel, so the file size and the save
// and load times grow with this count.
constexpr int kLeaves = 100000;
// The kind id under which the prototype is registered and by which the fixture creates leaves with
// kglNewLeafByKind.
constexpr int32_t kBenchKind = 200;

// A geometry kind of its own whose data is one integer.
class BenchKernel final : public kglLeafKernel {
public:
    // On save and load, the kernel streams its single integer, so each leaf adds one int32 to
    // whatever the native filter writes around it.
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override {
        switch (message) {
            case LK_MSG_RELEASE:
                delete this;
                return 0;
            case LK_MSG_CLONE:
                // The clone copies the whole kernel, value included.
                return kglMsgArg(new BenchKernel(*this));
            case LK_MSG_SAVE:
                return kglStreamWriteInt32(reinterpret_cast<kglStream*>(a), value);
            case LK_MSG_LOAD:
                return kglStreamReadInt32(reinterpret_cast<kglStream*>(a), &value);
            case LK_MSG_GET_CLASS:
                return LEAF_CLASS_GEOMETRY;
            case LK_MSG_GET_KIND:
                return kBenchKind;
            case LK_MSG_DEFAULT_NAME:
                return kglMsgArg(u"Bench");
            default:
                return DefaultProc(message, a, b);
        }
    }
    // The leaf's only data. Save writes it and load overwrites it. Every new leaf starts at 42, so
    // the saved model holds the same value throughout.
    int32_t value = 42;
};

// The prototype is a function-local static, so the registered pointer stays valid for the rest of
// the process. Both the fixture and LoadOnce call this before they make or read leaves of
// kBenchKind.
void RegisterKind() {
    static BenchKernel prototype;
    kglRegisterLeafKernel(&prototype);
}

// Steady-clock time in seconds. Only differences are used, so the epoch does not matter.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The wall-clock seconds of one call of work, blocking I/O included. The benchmarks hand this to
// the manual timer.
template <class Work>
double Seconds(Work work) {
    double start = Now();
    work();
    return Now() - start;
}

// A write opens with create-always, so any existing file is replaced. A read needs the file to
// exist. The UTF-8 path is converted to a kglString for the stream API.
kglStream* Open(const std::string& path, bool write) {
    kglString name;
    name.SetUtf8(path.c_str());
    return kglStreamOpen(name.GetBuffer(), write ? KGL_GENERIC_WRITE : KGL_GENERIC_READ,
                         write ? KGL_CREATE_ALWAYS : KGL_OPEN_EXISTING, 0,
                         KGL_FILE_ATTRIBUTE_NORMAL);
}

// Imports into the world's root group. The result is false if the stream did not open or Import
// returned zero, and the stream is closed on both paths.
bool Load(kglWorld& world, const std::string& path) {
    kglStream* stream = Open(path, false);
    int read = stream && FF_Native::Import(world.GetRootGroup(), stream);
    kglStreamClose(stream);
    return read;
}

// The file is unlinked first, so each save creates a new file. The result is true only when both
// the export and the close succeed.
bool Save(kglWorld& world, const std::string& path) {
    unlink(path.c_str());
    kglStream* stream = Open(path, true);
    int written = stream && FF_Native::Export(&world, stream);
    return kglStreamClose(stream) && written;
}

// The same unlink and create as Save, then a single write of all the bytes. A short write counts
// as a failure.
bool RawWrite(const std::string& path, const std::vector<char>& bytes) {
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return close(fd) == 0 && ok;
}

// A single read into the preallocated buffer. It succeeds only when the read fills the buffer
// exactly, and the fixture sizes that buffer to the model file.
bool RawRead(const std::string& path, std::vector<char>& buffer) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && read(fd, buffer.data(), buffer.size()) == ssize_t(buffer.size());
    close(fd);
    return ok;
}

// The same read past the page cache, into a buffer aligned for it.
bool DirectRead(const std::string& path, char* buffer, size_t size) {
    // O_DIRECT needs aligned lengths, so each request is rounded up to a multiple of 4096. For
    // example, with size 10000 the first read asks for (10000 + 4095) / 4096 * 4096 = 12288 bytes.
    // The loop repeats after short reads until size is reached or read returns 0 or an error.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    if (fd < 0) return false;
    size_t done = 0;
    for (ssize_t n; done < size && (n = read(fd, buffer + done, (size - done + 4095) / 4096 * 4096)) > 0;)
        done += size_t(n);
    close(fd);
    // The last read can return fewer bytes than it asked for at the end of the file, so success
    // means at least size bytes arrived.
    return done >= size;
}

// One model, saved once; its bytes in a buffer touched beforehand for the anchors.
struct Fixture {
    // Builds kLeaves leaves, saves them once to the temp folder, and reads the saved file back
    // into bytes. The raw-write anchor writes exactly those bytes, so it moves as many bytes as
    // Save.
    Fixture() {
        RegisterKind();
        world.Reset();
        for (int i = 0; i < kLeaves; i++)
            world.GetRootGroup()->AddChild(kglNewLeafByKind(kBenchKind));
        std::string folder = kglString(kglGetEnvironment().tempFolder).ToUtf8();
        model = folder + "ordalis-bench-model.ord";
        raw = folder + "ordalis-bench-raw.bin";
        Save(world, model);
        bytes.resize(4096);
        FILE* file = fopen(model.c_str(), "rb");
        fseek(file, 0, SEEK_END);
        // ftell at the end of the file gives the model's size in bytes.
        bytes.resize(size_t(ftell(file)));
        fseek(file, 0, SEEK_SET);
        if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
        fclose(file);
        // buffer and direct are filled with ones here, so their pages are already faulted in
        // before any anchor is timed.
        buffer.assign(bytes.size(), 1);
        // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded
        // up the same way DirectRead rounds its requests.
        direct = static_cast<char*>(aligned_alloc(4096, (bytes.size() + 4095) / 4096 * 4096));
        memset(direct, 1, (bytes.size() + 4095) / 4096 * 4096);
    }
    ~Fixture() {
        // The leaves are released, then both temporary files are removed and the aligned buffer is
        // freed.
        world.Reset();
        std::remove(model.c_str());
        std::remove(raw.c_str());
        free(direct);
    }

    kglWorld world;
    std::string model, raw;
    std::vector<char> bytes, buffer;
    char* direct = nullptr;
};

// Built on first use, outside any timed loop, by whichever benchmark runs first. It is shared by
// all of them and destroyed at exit.
Fixture& Model() {
    static Fixture fixture;
    return fixture;
}

// In each iteration the raw write runs first and then the save. Only the save's time goes to the
// manual timer, and x_raw_write is the total save time over the total raw-write time.
void BM_SaveModel(benchmark::State& state) {
    Fixture& f = Model();
    double save = 0, raw = 0;
    for (auto _ : state) {
        double r = Seconds([&] { RawWrite(f.raw, f.bytes); });
        double s = Seconds([&] {
            if (!Save(f.world, f.model)) state.SkipWithError("the model was not saved");
        });
        state.SetIterationTime(s);
        save += s;
        raw += r;
    }
    state.counters["raw_write_ms"] = raw * 1000 / double(state.iterations());
    state.counters["x_raw_write"] = save / raw;
    // Bytes per iteration are the file's size, so the report shows the save's throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

// One untimed load runs before the loop, so costs paid by a process's first load fall outside the
// measurement.
void BM_LoadModelWarm(benchmark::State& state) {
    Fixture& f = Model();
    kglWorld loaded;
    Load(loaded, f.model);  // the process has loaded a model before
    double load = 0, raw = 0, direct = 0;
    for (auto _ : state) {
        // The world is reset before every load, so each timed load starts from an empty world.
        loaded.Reset();
        // The raw and direct reads of the same file come right before the load, so the load and
        // the raw read both find the file in the page cache.
        double r = Seconds([&] { RawRead(f.model, f.buffer); });
        double d = Seconds([&] { DirectRead(f.model, f.direct, f.bytes.size()); });
        double l = Seconds([&] {
            if (!Load(loaded, f.model)) state.SkipWithError("the model did not load");
        });
        state.SetIterationTime(l);
        load += l;
        raw += r;
        direct += d;
    }
    loaded.Reset();
    state.counters["raw_read_ms"] = raw * 1000 / double(state.iterations());
    state.counters["direct_read_ms"] = direct * 1000 / double(state.iterations());
    state.counters["x_raw_read"] = load / raw;
    state.counters["x_direct_read"] = load / direct;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

// Only Reset is timed, because each iteration's load is excluded by pausing the timer.
void BM_ResetLoadedModel(benchmark::State& state) {
    Fixture& f = Model();
    kglWorld loaded;
    for (auto _ : state) {
        state.PauseTiming();
        Load(loaded, f.model);
        state.ResumeTiming();
        loaded.Reset();
    }
}

// In a fresh child process: the first load, the reset, a second load, and the peak memory.
void BM_FirstLoadFreshProcess(benchmark::State& state) {
    // Each iteration re-executes this program with --load-once and the model path, its stdout
    // piped back. The child's four printed numbers become the iteration time and the counters.
    Fixture& f = Model();
    double first = 0, reset = 0, second = 0, peak = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) state.SkipWithError("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // /proc/self/exe is this same binary, so main dispatches the child to LoadOnce.
        std::string self = "/proc/self/exe";
        char* argv[] = {self.data(), const_cast<char*>("--load-once"), f.model.data(), nullptr};
        pid_t child = 0;
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its copy of the write end, so the read sees end of file if the child
        // exits without printing.
        close(out[1]);
        char text[256] = {};
        // A single read of at most 255 bytes. The zero-initialised array keeps the text terminated
        // for sscanf.
        ssize_t n = read(out[0], text, sizeof text - 1);
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        double t[4] = {};
        if (n <= 0 || sscanf(text, "%lf %lf %lf %lf", &t[0], &t[1], &t[2], &t[3]) != 4) {
            state.SkipWithError("the child did not load");
            break;
        }
        state.SetIterationTime(t[0]);
        first += t[0];
        reset += t[1];
        second += t[2];
        peak += t[3];
    }
    double runs = double(state.iterations());
    state.counters["reset_ms"] = reset * 1000 / runs;
    state.counters["second_load_ms"] = second * 1000 / runs;
    // peak is in bytes. Averaged over the runs, it is shown in units of 2^20 bytes and as a
    // multiple of the file size.
    state.counters["peak_MB"] = peak / runs / (1 << 20);
    state.counters["peak_x_file"] = peak / runs / double(f.bytes.size());
}

// The child's side: first load, reset, second load, peak resident bytes of the first load.
int LoadOnce(const std::string& path) {
    // The child starts fresh, so it registers the kind itself before loading.
    RegisterKind();
    kglWorld world;
    world.Reset();
    double first = Seconds([&] { Load(world, path); });
    // The high-water mark of this process's own memory (getrusage would count the parent's,
    // which the spawn shared until the exec).
    double peak = 0;
    // VmHWM is read right after the first load, so it reflects that load's peak rather than the
    // later reset and reload. The line gives kilobytes, hence the multiplication by 1024 when
    // printing.
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    while (status && fgets(line, sizeof line, status))
        if (sscanf(line, "VmHWM: %lf kB", &peak) == 1) break;
    if (status) fclose(status);
    double reset = Seconds([&] { world.Reset(); });
    double second = Seconds([&] { Load(world, path); });
    world.Reset();
    // The order must match the parent's sscanf: first load, reset, second load, then peak bytes.
    printf("%f %f %f %f\n", first, reset, second, peak * 1024);
    return 0;
}

}  // namespace

// Manual-time benchmarks report what SetIterationTime set. The fresh-process benchmark is held to
// 3 iterations, each of which spawns a child.
BENCHMARK(BM_SaveModel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadModelWarm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLoadFreshProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResetLoadedModel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    kglCrashHandlerInstallAtStart();
    // The child's flag is checked before benchmark::Initialize, so it never reaches the benchmark
    // library's flag parsing.
    if (argc == 3 && std::strcmp(argv[1], "--load-once") == 0) return LoadOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
