// Throughput of a 96 MB chunk tree of mixed numbers and strings written and read through the
// chunk stream, each beside a POSIX write and read of the same bytes from a buffer touched
// beforehand in the same iteration; files are unlinked before each write. The writer's 1.5 M
// names are made before any timing, so that the stream alone is measured. x_raw is the ratio of
// the thread's processor times, x_raw_wall that of the wall-clock times.
#include "core/kglStream.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/kglBenchClock.h"

namespace {

constexpr int kItems = 1500000; // about 96 MB

std::string TreePath()
{
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/core_stream_bench.bin";
}

std::u16string WidePath() { return kglUtf8ToUtf16(TreePath()); }

const std::vector<kglString>& Names()
{
    static const std::vector<kglString> names = [] {
        std::vector<kglString> made(kItems);
        for (int i = 0; i < kItems; ++i)
            made[size_t(i)].Set(kglUtf8ToUtf16("Élément " + std::to_string(i)));
        return made;
    }();
    return names;
}

// One "item" per record: an index, a weight, a name and a nested "pair" of doubles.
bool WriteTree(kglStream* s)
{
    const std::vector<kglString>& names = Names();
    kglChunk tree(kglChunkId("tree"));
    bool ok = tree.BeginWrite(s);
    for (int i = 0; ok && i < kItems; ++i) {
        kglChunk item(kglChunkId("item")), pair(kglChunkId("pair"));
        ok = item.BeginWrite(s) && kglStreamWriteInt32(s, i) && kglStreamWriteDouble(s, i * 0.5) &&
             kglStreamWriteString(s, names[size_t(i)], 0, 4) && pair.BeginWrite(s) &&
             kglStreamWriteDouble(s, 1.0) && kglStreamWriteDouble(s, -i) && pair.EndWrite(s) && item.EndWrite(s);
    }
    return ok && tree.EndWrite(s);
}

// Reads the tree the way every chunk reader does; answers the sum of the indices.
int64_t ReadTree(kglStream* s)
{
    int64_t sum = 0;
    kglChunk tree;
    if (!tree.BeginRead(s))
        return -1;
    kglString name;
    while (!kglStreamAtLimit(s)) {
        kglChunk item;
        if (!item.BeginRead(s))
            return -1;
        int32_t index = 0;
        double weight = 0, a = 0, b = 0;
        kglStreamReadInt32(s, &index);
        kglStreamReadDouble(s, &weight);
        kglStreamReadString(s, name, 0, 4);
        while (!kglStreamAtLimit(s)) {
            kglChunk pair;
            if (!pair.BeginRead(s))
                return -1;
            kglStreamReadDouble(s, &a);
            kglStreamReadDouble(s, &b);
            pair.EndRead(s);
        }
        item.EndRead(s);
        sum += index;
    }
    tree.EndRead(s);
    return sum;
}

std::vector<char> TreeBytes()
{
    std::vector<char> bytes;
    kglStream* s = kglStreamOpen(WidePath().c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    if (!s || !WriteTree(s) || !kglStreamClose(s))
        return bytes;
    FILE* f = fopen(TreePath().c_str(), "rb");
    fseek(f, 0, SEEK_END);
    bytes.resize(size_t(ftell(f)));
    fseek(f, 0, SEEK_SET);
    if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    fclose(f);
    return bytes;
}

const std::vector<char>& Bytes()
{
    static const std::vector<char> bytes = TreeBytes();
    return bytes;
}

// The 100 MB file goes when the program ends.
struct RemoveTreeAtExit {
    ~RemoveTreeAtExit() { unlink(TreePath().c_str()); }
} removeTreeAtExit;

bool RawWrite(const std::vector<char>& bytes)
{
    unlink(TreePath().c_str());
    int fd = open(TreePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return close(fd) == 0 && ok;
}

bool RawRead(std::vector<char>& buffer)
{
    int fd = open(TreePath().c_str(), O_RDONLY);
    bool ok = fd >= 0 && read(fd, buffer.data(), buffer.size()) == ssize_t(buffer.size());
    close(fd);
    return ok;
}

void ChunkTreeWrite(benchmark::State& state)
{
    const std::vector<char>& bytes = Bytes();
    Names();
    kglBenchTime tree, raw;
    for (auto _ : state) {
        raw += Timed([&] { RawWrite(bytes); });
        kglBenchTime t = Timed([&] {
            unlink(TreePath().c_str());
            kglStream* s = kglStreamOpen(WidePath().c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
            if (!s || !WriteTree(s) || !kglStreamClose(s))
                state.SkipWithError("write failed");
        });
        state.SetIterationTime(t.cpu);
        tree += t;
    }
    state.counters["raw_write_ms"] = raw.cpu * 1000 / double(state.iterations());
    kglBenchRatio(state, "x_raw_write", tree, raw);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void ChunkTreeRead(benchmark::State& state)
{
    std::vector<char> buffer(Bytes().size(), 1);
    kglBenchTime tree, raw;
    for (auto _ : state) {
        raw += Timed([&] { RawRead(buffer); });
        kglBenchTime t = Timed([&] {
            kglStream* s = kglStreamOpen(WidePath().c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
            int64_t sum = ReadTree(s);
            kglStreamClose(s);
            if (sum != int64_t(kItems) * (kItems - 1) / 2)
                state.SkipWithError("read failed");
        });
        state.SetIterationTime(t.cpu);
        tree += t;
    }
    state.counters["raw_read_ms"] = raw.cpu * 1000 / double(state.iterations());
    kglBenchRatio(state, "x_raw_read", tree, raw);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

BENCHMARK(ChunkTreeWrite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ChunkTreeRead)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
