// Speed of the helix tool's rebuild (sampling, interpolation, writing the leaf's curve) beside
// the engine's point interpolation called directly through the same points: 20 turns at 200
// points per turn, 4,001 points. The counters give both times per rebuild and their ratio
// (ours / engine's), from the thread's processor time.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/occt_fit_anchor.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_RegPolyHelix.h"

namespace {

constexpr int kReps = 20;

void BM_HelixRebuild(benchmark::State& state) {
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server(&world);
    auto* helix = new MT_Helix;
    world.history.Append(helix);
    helix->turns = 20;
    helix->pointsPerTurn = 200;
    helix->Send(MT_MSG_ATTACH, &server, 0);
    kglFastMesh<kglVector4> samples = helix->Samples();
    std::vector<double> xyz;
    for (const kglVector4& p : samples) xyz.insert(xyz.end(), {p.x, p.y, p.z});
    for (auto _ : state) {
        double own = Seconds([&] {
            for (int r = 0; r < kReps; r++) benchmark::DoNotOptimize(helix->Send(MT_MSG_CHANGED, -1));
        });
        double theirs = Seconds([&] {
            benchmark::DoNotOptimize(gs_fit_anchor::Interpolate(xyz.data(), int(samples.GetCount()), kReps));
        });
        state.counters["points"] = samples.GetCount();
        state.counters["ours_ms"] = own * 1e3 / kReps;
        state.counters["engine_ms"] = theirs * 1e3 / kReps;
        state.counters["ratio"] = own / theirs;
    }
}
BENCHMARK(BM_HelixRebuild)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
