// Speed of the pipe beside the engine's own pipe called directly. The pipe tool sweeps a circle
// of radius 0.5 along a 50-point cubic path (rising in z while it winds) through its recompute
// at its defaults: the path's spans halved, the surface simplified within a tenth of the model
// tolerance and written into its leaf. The engine sweeps the same circle along the same curve
// (GeomFill_Pipe, corrected Frenet frame) and approximates the result within the same 1e-4. The
// counters give the processor times per sweep, the ratio (ours / engine's), the wall-clock ratio
// beside it, and the control points of both surfaces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/kglBenchCurveLeaf.h"
#include "bench/kglBenchToolDocument.h"
#include "kits/gs/bench/pipe_anchor.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "tools/surfaces/MT_SurfPipe.h"

namespace {

constexpr int kPathPoints = 50, kOrder = 4;
constexpr double kRadius = 0.5, kTolerance = 1e-4;

// The path leaves the origin along z, then winds while it rises.
struct PipePath {
    std::vector<kglVector4> points;
    std::vector<double> knots;
    PipePath()
    {
        for (int i = 0; i < kPathPoints; i++) {
            const double a = std::max(i - 1, 0);
            points.push_back({3 * std::sin(0.25 * a), 3 * (1 - std::cos(0.2 * a)), 0.5 * i, 1});
        }
        for (int i = 0; i < kPathPoints + kOrder; i++)
            knots.push_back(std::clamp(i - kOrder + 1, 0, kPathPoints - kOrder + 1));
    }
};

void BM_Pipe(benchmark::State& state)
{
    const int reps = 20;
    PipePath path;
    kglNURBS circle;
    circle.SetCircle({0, 0, 0, 1}, kRadius);
    kglBenchToolDocument doc;
    kglLeaf* profileLeaf = kglBenchCurveLeaf(
        doc.world, &circle.LockPoints()[0].x, int(circle.GetPointsSize()),
        std::vector<double>(circle.LockUKnots(), circle.LockUKnots() + circle.GetUKnotsSize()), 3);
    kglLeaf* pathLeaf = kglBenchCurveLeaf(doc.world, path.points, path.knots, kOrder);
    auto* tool = new MT_SurfPipe;
    tool->Send(MT_MSG_ATTACH, &doc.server, 0);
    tool->params[MT_SurfPipe::PROFILE].value = profileLeaf;
    tool->Send(MT_MSG_CHANGED, MT_SurfPipe::PROFILE);
    tool->params[MT_SurfPipe::PATH].value = pathLeaf;
    gs_pipe_anchor::Pipe* engine =
        gs_pipe_anchor::MakePipe(&path.points[0].x, kPathPoints, path.knots.data(), kOrder, &circle.LockPoints()[0].x,
                                 int(circle.GetPointsSize()), circle.LockUKnots(), 3);
    for (auto _ : state) {
        kglBenchTime own = kglBenchRecomputes(*tool, reps, MT_SurfPipe::PATH);
        int enginePoles = 0;
        kglBenchTime pipe = Timed([&] { enginePoles = gs_pipe_anchor::Sweep(engine, kTolerance, reps); });
        benchmark::DoNotOptimize(enginePoles);
        state.counters["ours_us"] = own.cpu * 1e6 / reps;
        state.counters["geomfill_pipe_us"] = pipe.cpu * 1e6 / reps;
        auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
        state.counters["ours_points"] = surface ? surface->mshPoints.GetCount() : 0;
        state.counters["geomfill_points"] = enginePoles / reps;
        kglBenchRatio(state, "ratio_geomfill_pipe", own, pipe);
    }
    gs_pipe_anchor::Free(engine);
    tool->Send(MT_MSG_END);
}
BENCHMARK(BM_Pipe)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
