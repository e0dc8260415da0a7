// Speed of the one-rail multi-rail sweep beside the engine's pipe shell called directly. A
// circle of radius 0.5 (exact rational quadratic spans) is swept along a 20-point cubic rail
// winding along y: ours through the tool's recompute (leaves read, profile seated on the rail,
// the kit sweeper, the surface written into the result leaf), the engine's on the same two
// curves as wires (BRepOffsetAPI_MakePipeShell, corrected Frenet frame). The counters give the
// processor times per sweep, the ratio (ours / engine's) and the wall-clock ratio beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/kglBenchCurveLeaf.h"
#include "bench/kglBenchToolDocument.h"
#include "kits/gs/bench/pipe_shell_anchor.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "tools/surfaces/MT_MultiSweep.h"

namespace {

constexpr int kRailPoints = 20, kRailOrder = 4;

struct FlatCurve {
    std::vector<double> xyzw, knots;
    int order = 0;
    int Count() const { return int(xyzw.size() / 4); }
};

FlatCurve Rail()
{
    FlatCurve c;
    for (int i = 0; i < kRailPoints; i++)
        c.xyzw.insert(c.xyzw.end(), {0.8 * std::sin(0.4 * i), 1.0 * i, 0.5 * std::cos(0.3 * i), 1});
    for (int i = 0; i < kRailPoints + kRailOrder; i++)
        c.knots.push_back(std::clamp(i - kRailOrder + 1, 0, kRailPoints - kRailOrder + 1));
    c.order = kRailOrder;
    return c;
}

// The circle in the xz plane about the rail's first point.
FlatCurve Circle(double cx, double cz)
{
    kglNURBS arc;
    arc.SetArc(0, 360, 0.5, 0, 0);
    FlatCurve c;
    for (const kglVector4& p : *arc.GetPoints())
        c.xyzw.insert(c.xyzw.end(), {cx + p.x, 0, cz + p.y, p.w});
    for (double k : *arc.GetUKnots())
        c.knots.push_back(k);
    c.order = int(arc.GetUOrder());
    return c;
}

void BM_OneRailSweep(benchmark::State& state)
{
    const int reps = 20;
    const FlatCurve rail = Rail(), profile = Circle(rail.xyzw[0], rail.xyzw[2]);
    kglBenchToolDocument doc;
    auto* tool = new MT_MultiSweep;
    tool->Send(MT_MSG_ATTACH, &doc.server, 0);
    tool->profiles.Append(kglBenchCurveLeaf(doc.world, profile.xyzw.data(), profile.Count(), profile.knots, profile.order));
    tool->rails.Append(kglBenchCurveLeaf(doc.world, rail.xyzw.data(), rail.Count(), rail.knots, rail.order));
    tool->Send(MT_MSG_CHANGED, 0);
    gs_pipe_shell_anchor::Pipe* engine =
        gs_pipe_shell_anchor::Make(profile.xyzw.data(), profile.Count(), profile.knots.data(), profile.order,
                             rail.xyzw.data(), rail.Count(), rail.knots.data(), rail.order);
    for (auto _ : state) {
        kglBenchTime own = kglBenchRecomputes(*tool, reps, 0);
        kglBenchTime pipe = Timed([&] { benchmark::DoNotOptimize(gs_pipe_shell_anchor::Sweep(engine, reps)); });
        state.counters["ours_us"] = own.cpu * 1e6 / reps;
        state.counters["pipeshell_us"] = pipe.cpu * 1e6 / reps;
        auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
        state.counters["ours_points"] = surface ? surface->mshPoints.GetCount() : 0;
        kglBenchRatio(state, "ratio_pipeshell", own, pipe);
    }
    gs_pipe_shell_anchor::Free(engine);
    tool->Send(MT_MSG_END);
    // The tool lets go of its inputs before the document goes.
    tool->Release();
}
BENCHMARK(BM_OneRailSweep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
