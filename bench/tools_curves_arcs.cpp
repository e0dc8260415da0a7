// Speed of the line-and-arc chain's recompute through 400 vertices (199 segments of each kind,
// every arc leaving along the segment before it) beside the engine's arcs of circle made from
// the same start points, tangents and end points, bare and converted to B-spline curves as our
// leaf holds them. The counters give the times per recompute and the ratios (ours / engine's),
// from the thread's processor time, with the wall-clock ratios beside.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/arc_anchor.h"
#include "leaves/kglBuiltInLeaves.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNurbsData.h"
#include "nurbs/kglNurbsFactories.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_ArcMixed.h"

namespace {

constexpr int kReps = 20, kVertices = 400;

// The arcs of the recomputed chain as the engine takes them: start, tangent there, end.
struct EngineArcs {
    std::vector<double> starts, tangents, ends;
    int count = 0;

    explicit EngineArcs(MT_ArcMixed& chain) {
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(chain.resultLeaf->SendKernel(LK_MSG_GET_DATA));
        for (uint32_t k = 0; k + 1 < chain.vertices.GetCount(); k++) {
            const kglLKLD_NurbsCurveDesc& arc = *data->GetDesc(int(k));
            if (arc.nOrder != 3)
                continue;
            const kglVector4 &s = chain.vertices[k], &e = chain.vertices[k + 1];
            const uint32_t n = arc.mshPoints.GetCount();
            // A major arc runs from its end back to S.
            const bool fromS = arc.mshPoints[0].DistanceSquared(s) < 1e-12;
            const kglVector4 t = fromS ? arc.mshPoints[1] - arc.mshPoints[0] : arc.mshPoints[n - 2] - arc.mshPoints[n - 1];
            starts.insert(starts.end(), {s.x, s.y, s.z});
            tangents.insert(tangents.end(), {t.x, t.y, t.z});
            ends.insert(ends.end(), {e.x, e.y, e.z});
            count++;
        }
    }
    double Make(bool toBSpline) const {
        return gs_arc_anchor::ArcsFromTangents(starts.data(), tangents.data(), ends.data(), count, toBSpline, kReps);
    }
};

void BM_ArcMixedRecompute(benchmark::State& state) {
    // Keeps the curve kind's place and its data services named.
    benchmark::DoNotOptimize(kglBuiltInLeavesNamed + kglNurbsFactoriesNamed + kglNurbsDataServicesFilled);
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server(&world);
    auto* chain = new MT_ArcMixed;
    world.history.Append(chain);
    chain->Send(MT_MSG_ATTACH, &server, 0);
    for (int i = 0; i < kVertices; i++) {
        chain->vertices.Append({2.0 * i, 1.5 * std::sin(0.7 * i), 0, 1});
        chain->marks.Append(0);
    }
    chain->Send(MT_MSG_CHANGED, -1);
    const EngineArcs arcs(*chain);
    for (auto _ : state) {
        const kglBenchTime own = Timed([&] {
            for (int r = 0; r < kReps; r++) benchmark::DoNotOptimize(chain->Send(MT_MSG_CHANGED, -1));
        });
        const kglBenchTime bare = Timed([&] { benchmark::DoNotOptimize(arcs.Make(false)); });
        const kglBenchTime spline = Timed([&] { benchmark::DoNotOptimize(arcs.Make(true)); });
        state.counters["arcs"] = arcs.count;
        state.counters["ours_ms"] = own.cpu * 1e3 / kReps;
        state.counters["engine_ms"] = bare.cpu * 1e3 / kReps;
        state.counters["engine_bspline_ms"] = spline.cpu * 1e3 / kReps;
        kglBenchRatio(state, "ratio", own, bare);
        kglBenchRatio(state, "ratio_bspline", own, spline);
    }
}
BENCHMARK(BM_ArcMixedRecompute)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
