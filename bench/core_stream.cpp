// Throughput of a 100 MB chunk tree of mixed numbers and strings written and read through the
// chunk stream, beside a plain write and read of the same bytes.
#include "core/kglStream.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kItems = 1500000; // about 100 MB

std::string TreePath()
{
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/core_stream_bench.bin";
}

std::u16string WidePath() { return kglUtf8ToUtf16(TreePath()); }

// One "item" per record: an index, a weight, a name and a nested "pair" of doubles.
bool WriteTree(kglStream* s)
{
    kglChunk tree(kglChunkId("tree"));
    bool ok = tree.BeginWrite(s);
    kglString name;
    for (int i = 0; ok && i < kItems; ++i) {
        kglChunk item(kglChunkId("item")), pair(kglChunkId("pair"));
        name.Set(kglUtf8ToUtf16("Élément " + std::to_string(i)));
        ok = item.BeginWrite(s) && kglStreamWriteInt32(s, i) && kglStreamWriteDouble(s, i * 0.5) &&
             kglStreamWriteString(s, name, 0, 4) && pair.BeginWrite(s) && kglStreamWriteDouble(s, 1.0) &&
             kglStreamWriteDouble(s, -i) && pair.EndWrite(s) && item.EndWrite(s);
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

void ChunkTreeWrite(benchmark::State& state)
{
    for (auto _ : state) {
        kglStream* s = kglStreamOpen(WidePath().c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
        if (!s || !WriteTree(s) || !kglStreamClose(s))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes().size()));
}

void ChunkTreeRead(benchmark::State& state)
{
    Bytes();
    for (auto _ : state) {
        kglStream* s = kglStreamOpen(WidePath().c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        int64_t sum = ReadTree(s);
        kglStreamClose(s);
        if (sum != int64_t(kItems) * (kItems - 1) / 2)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes().size()));
}

void RawWrite(benchmark::State& state)
{
    const std::vector<char>& bytes = Bytes();
    for (auto _ : state) {
        int fd = open(TreePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            state.SkipWithError("write failed");
        close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void RawRead(benchmark::State& state)
{
    const std::vector<char>& bytes = Bytes();
    std::vector<char> buffer(bytes.size());
    for (auto _ : state) {
        int fd = open(TreePath().c_str(), O_RDONLY);
        if (fd < 0 || read(fd, buffer.data(), buffer.size()) != ssize_t(buffer.size()))
            state.SkipWithError("read failed");
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

BENCHMARK(ChunkTreeWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ChunkTreeRead)->Unit(benchmark::kMillisecond);
BENCHMARK(RawRead)->Unit(benchmark::kMillisecond);

} // namespace
