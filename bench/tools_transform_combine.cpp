// Speed of the combine tool rebuilding its result from 1,000 curve leaves of 16 points, each at
// its own placement, beside copying the same raw points and taking each leaf's copy into the
// result's space with one matrix. The counters give the time per point, the ratio from the
// thread's processor time and the wall-clock ratio beside it.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchCurveLeaf.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingServer.h"
#include "tools/transform/MT_Merge.h"

namespace {

constexpr int kLeaves = 1000;
constexpr int kPoints = 16;

void BM_CombineCurveLeaves(benchmark::State& state) {
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server(&world);
    world.modelingServer = &server;
    std::vector<double> knots;
    for (int i = 0; i < kPoints + 4; i++) knots.push_back(i < 4 ? 0 : i >= kPoints ? kPoints - 3 : i - 3);
    auto* tool = new MT_Merge;
    if (!tool->Send(MT_MSG_ATTACH, &server, 0)) {
        state.SkipWithError("the combine tool did not attach");
        tool->Release();
        return;
    }
    // Kept in the history, as the page leaves a tool that made its result: the world releases it.
    world.history.Append(tool);
    std::vector<kglVector4> raw;
    std::vector<kglMatrix44> placements;
    for (int k = 0; k < kLeaves; k++) {
        std::vector<kglVector4> points;
        for (int i = 0; i < kPoints; i++) points.push_back({double(i), 0.5 * i * i, 0, 1});
        kglLeaf* leaf = kglBenchCurveLeaf(world, points, knots, 4);
        leaf->matrix.Translate({double(k % 10), double(k / 10), 0, 1});
        tool->objects.Append(leaf);
        raw.insert(raw.end(), points.begin(), points.end());
        placements.push_back(leaf->matrix);
    }
    if (!tool->Send(MT_MSG_CHANGED, 0)) {
        state.SkipWithError("the combine tool did not build its result");
        return;
    }
    std::vector<kglVector4> copy(raw.size());
    for (auto _ : state) {
        const kglBenchTime ours = Timed([&] { benchmark::DoNotOptimize(tool->Send(MT_MSG_CHANGED, -1)); });
        const kglBenchTime bare = Timed([&] {
            copy = raw;
            for (int k = 0; k < kLeaves; k++) placements[k].TransformPointsInPlace(&copy[size_t(k) * kPoints], kPoints);
            benchmark::DoNotOptimize(copy.data());
        });
        state.counters["combine_ns_per_point"] = ours.cpu * 1e9 / double(raw.size());
        state.counters["copy_ns_per_point"] = bare.cpu * 1e9 / double(raw.size());
        kglBenchRatio(state, "combine_over_copy", ours, bare);
    }
}
BENCHMARK(BM_CombineCurveLeaves)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
