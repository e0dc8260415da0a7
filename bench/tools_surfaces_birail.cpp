// Speed of the birail beside the engine's pipe shell called directly. The later birail sweeps an
// arch between two wavy 20-point cubic rails through the tool's recompute (both rails read and
// joined, one section per rail control point, the surface written into its leaf); the engine
// sweeps the same arch along rail 1 with rail 2 as the auxiliary spine
// (BRepOffsetAPI_MakePipeShell). The counters give the processor times per sweep and the ratio
// (ours / engine's), the wall-clock ratio beside it, and the control points of our surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/kglBenchCurveLeaf.h"
#include "bench/kglBenchToolDocument.h"
#include "kits/gs/bench/birail_anchor.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "tools/surfaces/MT_SurfBirail.h"

namespace {

constexpr int kRailPoints = 20, kRailOrder = 4;

// A curve as flat arrays, in the form both sides take.
struct FlatCurve {
    std::vector<kglVector4> points;
    std::vector<double> knots;
    int order;
    gs_birail_anchor::Curve Engine() const
    {
        return {&points[0].x, int(points.size()), knots.data(), order};
    }
};

// A clamped cubic through wavy points along y, starting at x = base.
FlatCurve Rail(double base, double wave)
{
    FlatCurve c{{}, {}, kRailOrder};
    for (int i = 0; i < kRailPoints; i++)
        c.points.push_back({base + 0.3 * std::sin(wave * i), 0.5 * i, 0.1 * std::cos(wave * i) - 0.1, 1});
    for (int i = 0; i < kRailPoints + kRailOrder; i++)
        c.knots.push_back(std::clamp(i - kRailOrder + 1, 0, kRailPoints - kRailOrder + 1));
    return c;
}

void BM_Birail(benchmark::State& state)
{
    const int reps = 20;
    const FlatCurve arch{{{0, 0, 0, 1}, {1, 0, 1, 1}, {2, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3};
    const FlatCurve rail1 = Rail(0, 0.5), rail2 = Rail(2, 0.4);
    kglBenchToolDocument doc;
    auto* tool = new MT_SurfBirail_576;
    tool->Send(MT_MSG_ATTACH, &doc.server, 0);
    tool->params[MT_SurfBirail::PROFILE].value = kglBenchCurveLeaf(doc.world, arch.points, arch.knots, arch.order);
    tool->params[MT_SurfBirail::RAIL1].value = kglBenchCurveLeaf(doc.world, rail1.points, rail1.knots, rail1.order);
    tool->params[MT_SurfBirail::RAIL2].value = kglBenchCurveLeaf(doc.world, rail2.points, rail2.knots, rail2.order);
    gs_birail_anchor::Rails* engine = gs_birail_anchor::Make(arch.Engine(), rail1.Engine(), rail2.Engine());
    for (auto _ : state) {
        kglBenchTime own = kglBenchRecomputes(*tool, reps, -1);
        kglBenchTime pipe = Timed([&] { benchmark::DoNotOptimize(gs_birail_anchor::Sweep(engine, reps)); });
        state.counters["ours_us"] = own.cpu * 1e6 / reps;
        state.counters["pipeshell_us"] = pipe.cpu * 1e6 / reps;
        state.counters["pipeshell_faces"] = gs_birail_anchor::Sweep(engine, 1);
        auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
        state.counters["ours_points"] = surface ? surface->mshPoints.GetCount() : 0;
        kglBenchRatio(state, "ratio_pipeshell", own, pipe);
    }
    gs_birail_anchor::Free(engine);
    tool->Send(MT_MSG_END);
}
BENCHMARK(BM_Birail)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
