// Saving and loading a model of 100,000 leaves through the native filter, beside writing and
// reading the same number of bytes through the chunk stream in large blocks: the difference is
// what the model file itself costs.
#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "scene/FF_Native.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLeaves = 100000;
constexpr int32_t kBenchKind = 200;

// A geometry kind of its own whose data is one integer.
class BenchKernel final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override {
        switch (message) {
            case LK_MSG_RELEASE:
                delete this;
                return 0;
            case LK_MSG_CLONE:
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
    int32_t value = 42;
};

kglStream* Open(const std::string& path, bool write) {
    kglString name;
    name.SetUtf8(path.c_str());
    return kglStreamOpen(name.GetBuffer(), write ? KGL_GENERIC_WRITE : KGL_GENERIC_READ,
                         write ? KGL_CREATE_ALWAYS : KGL_OPEN_EXISTING, 0,
                         KGL_FILE_ATTRIBUTE_NORMAL);
}

// One model, saved once, shared by the benchmarks.
struct Fixture {
    Fixture() {
        static BenchKernel prototype;
        kglRegisterLeafKernel(&prototype);
        world.Reset();
        for (int i = 0; i < kLeaves; i++)
            world.GetRootGroup()->AddChild(kglNewLeafByKind(kBenchKind));
        std::string folder = kglString(kglGetEnvironment().tempFolder).ToUtf8();
        model = folder + "ordalis-bench-model.ord";
        raw = folder + "ordalis-bench-raw.bin";
        kglStream* stream = Open(model, true);
        FF_Native::Export(&world, stream);
        size = kglStreamTell(stream);
        kglStreamClose(stream);
    }
    ~Fixture() {
        world.Reset();
        std::remove(model.c_str());
        std::remove(raw.c_str());
    }

    kglWorld world;
    std::string model, raw;
    uint32_t size = 0;
};

Fixture& Model() {
    static Fixture fixture;
    return fixture;
}

void BM_SaveModel(benchmark::State& state) {
    Fixture& f = Model();
    for (auto _ : state) {
        kglStream* stream = Open(f.model, true);
        benchmark::DoNotOptimize(FF_Native::Export(&f.world, stream));
        kglStreamClose(stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}

void BM_LoadModel(benchmark::State& state) {
    Fixture& f = Model();
    kglWorld loaded;
    for (auto _ : state) {
        state.PauseTiming();
        loaded.Reset();
        state.ResumeTiming();
        kglStream* stream = Open(f.model, false);
        if (!FF_Native::Import(loaded.GetRootGroup(), stream))
            state.SkipWithError("the model did not load");
        kglStreamClose(stream);
    }
    loaded.Reset();
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}

void BM_RawWrite(benchmark::State& state) {
    Fixture& f = Model();
    std::vector<uint8_t> block(65536, 0x5A);
    for (auto _ : state) {
        kglStream* stream = Open(f.raw, true);
        for (uint32_t done = 0; done < f.size; done += uint32_t(block.size()))
            kglStreamWrite(stream, block.data(), std::min(uint32_t(block.size()), f.size - done));
        kglStreamClose(stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}

void BM_RawRead(benchmark::State& state) {
    Fixture& f = Model();
    std::vector<uint8_t> block(65536);
    for (auto _ : state) {
        kglStream* stream = Open(f.model, false);
        for (uint32_t done = 0; done < f.size; done += uint32_t(block.size()))
            kglStreamRead(stream, block.data(), std::min(uint32_t(block.size()), f.size - done));
        kglStreamClose(stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}

}  // namespace

BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);
