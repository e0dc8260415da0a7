// Writing and reading a polygon mesh of 500,000 quads as its "pmsh" chunk (inside an "ldat"
// chunk, as the leaf kernel saves it), each beside its anchor in the same iteration: a POSIX
// write and read of the same bytes. Ratios and throughputs come from thread processor time, with
// the wall-clock ratios beside them.
//
//   bench_mesh_pmsh --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/kglBenchClock.h"
#include "core/kglFile.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "mesh/testing/kglTestPolyMeshes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Half a million quads; every iteration aborts when the loaded mesh's face count differs from
// this.
constexpr int kQuads = 500000;

// TMPDIR when it is set, else /tmp, so "bench-pmsh.bin" becomes "/tmp/bench-pmsh.bin" without
// TMPDIR.
std::string FilePath(const char* name)
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base ? base : "/tmp") + "/" + name;
}

// The path goes through the kit's string as UTF-8; a write creates or truncates the file, while a
// read needs it to exist already.
kglStream* Open(const std::string& path, bool write)
{
    kglString name;
    name.SetUtf8(path.c_str());
    return kglStreamOpen(name.GetBuffer(), write ? KGL_GENERIC_WRITE : KGL_GENERIC_READ,
                         write ? KGL_CREATE_ALWAYS : KGL_OPEN_EXISTING, 0, KGL_FILE_ATTRIBUTE_NORMAL);
}

// The mesh's own chunk sits inside an outer "ldat" chunk, as the leaf kernel saves it; the &&
// chain stops at the first failing step, and the close runs either way, its result joined with the
// rest.
bool WriteMesh(kglLKLD_PolyMesh& mesh, const std::string& path)
{
    kglStream* s = Open(path, true);
    kglChunk outer(kglChunkId("ldat"));
    const bool ok = s && outer.BeginWrite(s) && mesh.Write(s) && outer.EndWrite(s);
    return kglStreamClose(s) && ok;
}

// Mirrors WriteMesh: it enters the outer chunk, then lets the mesh read its own chunk.
bool ReadMesh(kglLKLD_PolyMesh& mesh, const std::string& path)
{
    kglStream* s = Open(path, false);
    kglChunk outer;
    const bool ok = s && outer.BeginRead(s) && mesh.Read(s);
    return kglStreamClose(s) && ok;
}

// The whole file, sized by seeking to its end; it is empty when the file will not open or the read
// comes up short. The anchor writes exactly these bytes, so both sides move the same amount of
// data.
std::vector<char> Slurp(const std::string& path)
{
    std::vector<char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    std::fclose(f);
    return bytes;
}

// Any failure to open, or a short write, aborts the run.
void PosixWrite(const std::string& path, const std::vector<char>& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::abort();
    close(fd);
}

// Fills the caller's buffer, already sized, in one read of exactly its length.
void PosixRead(const std::string& path, std::vector<char>& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || read(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        std::abort();
    close(fd);
}

void BM_PmshWriteRead(benchmark::State& state)
{
    kglLKLD_PolyMesh mesh;
    kglTestQuadStrip(mesh, kQuads);
    // The two sides use separate files, so neither side's write finds the other's file in place.
    const std::string ours = FilePath("bench-pmsh.bin"), anchor = FilePath("bench-pmsh-anchor.bin");
    if (!WriteMesh(mesh, ours))
        state.SkipWithError("write failed");
    std::vector<char> bytes = Slurp(ours), buffer(bytes.size());
    kglBenchTime write, read, anchorWrite, anchorRead;
    for (auto _ : state) {
        // Both files are removed so each iteration's writes create their files anew.
        unlink(ours.c_str());
        unlink(anchor.c_str());
        write += Timed([&] { WriteMesh(mesh, ours); });
        anchorWrite += Timed([&] { PosixWrite(anchor, bytes); });
        // A fresh mesh each iteration, so every read starts from an empty mesh.
        kglLKLD_PolyMesh loaded;
        read += Timed([&] {
            if (!ReadMesh(loaded, ours))
                std::abort();
        });
        anchorRead += Timed([&] { PosixRead(anchor, buffer); });
        benchmark::DoNotOptimize(buffer.data());
        if (loaded.nFaces != uint32_t(kQuads))
            std::abort();
    }
    // Megabytes moved across all iterations: for example, 3 iterations of a 20 MB file give 60,
    // which is then divided by the summed processor seconds of the writes or reads.
    const double mb = double(bytes.size()) / 1e6 * double(state.iterations());
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["write_MB_s"] = mb / write.cpu;
    state.counters["read_MB_s"] = mb / read.cpu;
    kglBenchRatio(state, "write_ratio", write, anchorWrite);
    kglBenchRatio(state, "read_ratio", read, anchorRead);
    unlink(ours.c_str());
    unlink(anchor.c_str());
}
BENCHMARK(BM_PmshWriteRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
