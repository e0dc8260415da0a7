// Speed of a chain of 500 interpolated curves with end conditions, each starting on the curve
// before it with that curve's tangent: moving a point of the first curve recomputes all of them
// through the history, beside telling each tool in order to recompute with the history
// switched off, and beside the engine's interpolation called directly through the same points.
// The counters give the time per tool and the ratios from the thread's processor time, with the
// wall-clock ratios beside them.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/occt_fit_anchor.h"
#include "leaves/kglBuiltInLeaves.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_CurveInterp.h"

namespace {

constexpr int kChain = 500;

MT_CurveInterp_559* Link(kglWorld& world, kglModelingServer& server, int k, kglLeaf* previous) {
    auto* tool = new MT_CurveInterp_559;
    world.history.Append(tool);
    tool->Send(MT_MSG_ATTACH, &server, 0);
    const double x = 3.0 * k;
    for (kglVector4 p : {kglVector4{x, 0, 0, 1}, kglVector4{x + 1, 2, 0, 1}, kglVector4{x + 2, -1, 0, 1},
                         kglVector4{x + 3, 0, 0, 1}})
        tool->points.Append(p);
    if (previous) {
        kglInterpEnd& start = tool->ends[0];
        start.condition[0] = 0;
        start.condition[2] = 1;
        start.fraction = 1;
        tool->params[MT_CurveInterp_559::START + MT_CurveInterp_559::REFERENCE].value = previous;
    }
    tool->Send(MT_MSG_CHANGED, -1);
    return tool;
}

void BM_InterpChainPropagation(benchmark::State& state) {
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server(&world);
    std::vector<MT_CurveInterp_559*> chain;
    for (int k = 0; k < kChain; k++) chain.push_back(Link(world, server, k, k ? chain.back()->resultLeaf : nullptr));
    std::vector<double> xyz;
    for (const kglVector4& p : chain[0]->points) xyz.insert(xyz.end(), {p.x, p.y, p.z});
    MT_CurveInterp_559* first = chain.front();
    double lift = 0;
    for (auto _ : state) {
        lift += 0.01;
        first->points[1].y = 2 + lift;
        const kglBenchTime propagated = Timed([&] { first->Send(MT_MSG_CHANGED, kglCurveInterpTool::POINTS); });
        kglSetHistoryUpdate(0);
        const kglBenchTime direct = Timed([&] {
            for (MT_CurveInterp_559* tool : chain) benchmark::DoNotOptimize(tool->Send(MT_MSG_CHANGED, -1));
        });
        kglSetHistoryUpdate(1);
        const kglBenchTime engine = Timed(
            [&] { benchmark::DoNotOptimize(gs_fit_anchor::Interpolate(xyz.data(), int(xyz.size() / 3), kChain)); });
        state.counters["propagated_us_per_tool"] = propagated.cpu * 1e6 / kChain;
        state.counters["direct_us_per_tool"] = direct.cpu * 1e6 / kChain;
        state.counters["engine_us_per_curve"] = engine.cpu * 1e6 / kChain;
        kglBenchRatio(state, "propagated_over_direct", propagated, direct);
        kglBenchRatio(state, "propagated_over_engine", propagated, engine);
    }
}
BENCHMARK(BM_InterpChainPropagation)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
