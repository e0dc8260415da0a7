// Speed of the exact NURBS sphere beside the engine's sphere converted to B-spline faces. The
// sphere tool recomputes a full exact sphere of radius 2 into its leaf (the meridian arc turned
// a whole turn, the tool frame applied); the engine builds the same sphere
// (BRepPrimAPI_MakeSphere) and converts it (BRepBuilderAPI_NurbsConvert). The counters give the
// processor times per sphere and the ratio (ours / engine's), the wall-clock ratio beside it,
// and the control points of either result.
#include <benchmark/benchmark.h>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/primitive_anchor.h"
#include "leaves/kglBuiltInLeaves.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/MT_SolidSphere.h"

namespace {

constexpr double kRadius = 2;

void BM_ExactSphere(benchmark::State& state)
{
    const int reps = 2000;
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server{&world};
    world.modelingServer = &server;
    auto* sphere = new MT_SolidSphere;
    sphere->Send(MT_MSG_ATTACH, &server, 0);
    sphere->representation[0] = 1, sphere->representation[1] = 0;
    sphere->radius = kRadius;
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < reps; r++)
                benchmark::DoNotOptimize(sphere->Send(MT_MSG_CHANGED, MT_SolidSphere::RADIUS));
        });
        int enginePoints = 0;
        kglBenchTime engine = Timed([&] { enginePoints = gs_primitive_anchor::NurbsSpheres(kRadius, reps); });
        state.counters["ours_us"] = own.cpu * 1e6 / reps;
        state.counters["makesphere_nurbs_us"] = engine.cpu * 1e6 / reps;
        auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(sphere->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
        state.counters["ours_points"] = surface ? surface->mshPoints.GetCount() : 0;
        state.counters["engine_points"] = enginePoints;
        kglBenchRatio(state, "ratio_makesphere_nurbs", own, engine);
    }
    sphere->Send(MT_MSG_END);
}
BENCHMARK(BM_ExactSphere)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
