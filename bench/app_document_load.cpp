// The document's load of a 20 MB native model (the load message's work: the tolerances read
// first, the world's import, the application's chunks, the bounds and the first layer) beside
// the native filter's import of the same file alone, each measured in the same iteration on the
// thread's processor time. The model is 2,000 leaves of a kind of its own with 10 kB of data
// each, saved once by the document itself.
//
//   bench_app_document_load --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "UI/App/document/AppModelFile.h"
#include "bench/kglBenchClock.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "scene/FF_Native.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLeaves = 2000;
constexpr int kValuesPerLeaf = 1250;  // 10 kB of doubles
constexpr int32_t kBenchKind = 201;

// A geometry kind whose data is a block of numbers.
class BlockKernel final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        auto* stream = reinterpret_cast<kglStream*>(a);
        switch (message) {
        case LK_MSG_RELEASE:
            delete this;
            return 0;
        case LK_MSG_CLONE:
            return kglMsgArg(new BlockKernel(*this));
        case LK_MSG_SAVE:
            return kglStreamWrite(stream, values.data(), uint32_t(values.size() * sizeof(double))) != 0;
        case LK_MSG_LOAD:
            return kglStreamRead(stream, values.data(), uint32_t(values.size() * sizeof(double))) != 0;
        case LK_MSG_GET_CLASS:
            return LEAF_CLASS_GEOMETRY;
        case LK_MSG_GET_KIND:
            return kBenchKind;
        case LK_MSG_DEFAULT_NAME:
            return kglMsgArg(u"Block");
        default:
            return DefaultProc(message, a, b);
        }
    }
    std::vector<double> values = std::vector<double>(kValuesPerLeaf, 0.5);
};

class BenchApplication : public kglApplication {};

struct Fixture {
    Fixture()
    {
        static BlockKernel prototype;
        kglRegisterLeafKernel(&prototype);
        world.Reset();
        app.world = &world;
        for (int i = 0; i < kLeaves; ++i)
            world.GetRootGroup()->AddChild(kglNewLeafByKind(kBenchKind));
        model = kglString(kglGetEnvironment().tempFolder).ToUtf8() + "ordalis-bench-document.ord";
        path.SetUtf8(model.c_str());
        saved = file.Save(path.GetBuffer(), 0);
        world.Reset();
        if (FILE* f = fopen(model.c_str(), "rb")) {
            fseek(f, 0, SEEK_END);
            bytes = ftell(f);
            fclose(f);
        }
    }
    ~Fixture()
    {
        world.Reset();
        std::remove(model.c_str());
    }

    kglWorld world;
    BenchApplication app;
    AppRenderOptions render = AppNewRenderOptions();
    AppModelFile file{app, render};
    std::string model;
    kglString path;
    int saved = 0;
    long bytes = 0;
};

bool ImportAlone(kglWorld& world, const kglString& path)
{
    kglStream* stream = kglStreamOpen(path.GetBuffer(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ, 0);
    const int read = stream && FF_Native::Import(world.GetRootGroup(), stream);
    kglStreamClose(stream);
    return read;
}

void BM_DocumentLoad20MB(benchmark::State& state)
{
    static Fixture f;
    if (!f.saved) {
        state.SkipWithError("the model was not saved");
        return;
    }
    double load = 0, import = 0;
    for (auto _ : state) {
        f.world.Reset();
        const double l = Seconds([&] {
            if (!f.file.Load(f.path.GetBuffer(), 0, 0))
                state.SkipWithError("the document did not load");
        });
        f.world.Reset();
        const double i = Seconds([&] {
            if (!ImportAlone(f.world, f.path))
                state.SkipWithError("the filter did not import");
        });
        state.SetIterationTime(l);
        load += l;
        import += i;
    }
    f.world.Reset();
    state.counters["MB"] = double(f.bytes) / (1 << 20);
    state.counters["import_alone_ms"] = import * 1000 / double(state.iterations());
    state.counters["x_import_alone"] = load / import;
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}
BENCHMARK(BM_DocumentLoad20MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
