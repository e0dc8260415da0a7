// Speed of the move tool's apply step over 10,000 selected curve leaves (each leaf's new
// placement, its distance snap and the history told) beside 10,000 bare matrix products, the
// least any placement write costs. The counters give both times per apply and their ratio
// (ours / products), from the thread's processor time.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchCurveLeaf.h"
#include "scene/history/kglModelingServer.h"
#include "tools/transform/MT_Translate.h"

namespace {

constexpr int kLeaves = 10000;
constexpr int kReps = 20;

class SelectionServer : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    kglFastMesh<kglNode*>* GetSelection() override { return &chosen; }
    kglFastMesh<kglNode*> chosen;
};

void BM_TranslateApply(benchmark::State& state) {
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    SelectionServer server(&world);
    world.modelingServer = &server;
    for (int i = 0; i < kLeaves; i++) {
        kglLeaf* leaf = kglBenchCurveLeaf(world, {{0, 0, 0, 1}, {1, double(i), 0, 1}}, {0, 0, 1, 1}, 2);
        leaf->matrix.Translate({double(i), 0, 0, 1});
        server.chosen.Append(leaf);
    }
    auto* tool = new MT_Translate;
    tool->Send(MT_MSG_ATTACH, &server, 0);
    std::vector<kglMatrix44> matrices(kLeaves);
    kglMatrix44 step;
    step.Translate({0.001, 0, 0, 1});
    for (auto _ : state) {
        double own = Seconds([&] {
            for (int r = 0; r < kReps; r++) {
                tool->translation = {0.001 * r, 0, 0, 1};
                tool->Send(MT_MSG_CHANGING, MT_Translate::TRANSLATION);
            }
        });
        double products = Seconds([&] {
            for (int r = 0; r < kReps; r++)
                for (kglMatrix44& m : matrices) {
                    m.PreMultiply(step);
                    benchmark::DoNotOptimize(m);
                }
        });
        state.counters["leaves"] = kLeaves;
        state.counters["ours_ms"] = own * 1e3 / kReps;
        state.counters["products_ms"] = products * 1e3 / kReps;
        state.counters["ratio"] = own / products;
    }
    tool->Send(MT_MSG_END);
    tool->Release();
}
BENCHMARK(BM_TranslateApply)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
