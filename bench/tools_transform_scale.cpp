// Speed of the scale tool applying a factor of 2 to 10,000 directly edited curve leaves of 16
// points each, beside transforming the same raw points by one matrix. The counters give the
// time per point and the ratio from the thread's processor time, the ratio summed over every
// iteration so one disturbed iteration does not decide it, with the wall-clock ratio beside it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchCurveLeaf.h"
#include "scene/history/kglModelingServer.h"
#include "tools/transform/MT_Scale.h"

namespace {

constexpr int kLeaves = 10000;
constexpr int kPoints = 16;

// The headless server with a selection the benchmark fills.
class SelectionServer : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    kglFastMesh<kglNode*>* GetSelection() override { return &chosen; }
    kglFastMesh<kglNode*> chosen;
};

void BM_ScaleCurveLeaves(benchmark::State& state) {
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    SelectionServer server(&world);
    world.modelingServer = &server;
    std::vector<double> knots;
    for (int i = 0; i < kPoints + 4; i++) knots.push_back(i < 4 ? 0 : i >= kPoints ? kPoints - 3 : i - 3);
    std::vector<kglVector4> raw;
    for (int k = 0; k < kLeaves; k++) {
        std::vector<kglVector4> points;
        for (int i = 0; i < kPoints; i++) points.push_back({double(i), double(k % 100), double(k / 100), 1});
        kglLeaf* leaf = kglBenchCurveLeaf(world, points, knots, 4);
        server.chosen.Append(leaf);
        raw.insert(raw.end(), points.begin(), points.end());
    }
    auto* tool = new MT_Scale;
    if (!tool->Send(MT_MSG_ATTACH, &server, 0)) {
        state.SkipWithError("the scale tool did not attach");
        tool->Release();
        return;
    }
    kglMatrix44 scale;
    scale.Scale({2, 2, 2, 1});
    std::vector<kglVector4> out(raw.size());
    kglBenchTime oursSum, matrixSum;
    for (auto _ : state) {
        tool->factor = 2;
        const kglBenchTime ours = Timed([&] { benchmark::DoNotOptimize(tool->Send(MT_MSG_CHANGED, MT_Scale::FACTOR)); });
        const kglBenchTime matrix = Timed([&] {
            scale.TransformPoints(raw.data(), out.data(), unsigned(raw.size()));
            benchmark::DoNotOptimize(out.data());
        });
        state.counters["scale_ns_per_point"] = ours.cpu * 1e9 / double(raw.size());
        state.counters["matrix_ns_per_point"] = matrix.cpu * 1e9 / double(raw.size());
        oursSum += ours;
        matrixSum += matrix;
        kglBenchRatio(state, "scale_over_matrix", oursSum, matrixSum);
    }
    tool->Send(MT_MSG_END);
    tool->Release();
}
BENCHMARK(BM_ScaleCurveLeaves)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
