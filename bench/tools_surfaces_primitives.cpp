// Speed of the exact NURBS sphere beside the engine's sphere converted to B-spline faces. The
// sphere tool recomputes a full exact sphere of radius 2 into its leaf (the meridian arc turned
// a whole turn, the tool frame applied); the engine builds the same sphere
// (BRepPrimAPI_MakeSphere) and converts it (BRepBuilderAPI_NurbsConvert). The counters give the
// processor times per sphere and the ratio (ours / engine's), the wall-clock ratio beside it,
// and the control points of either result.
// Likewise the extrusion of a 200-point cubic curve: the extrusion tool recomputes its strip
// from the curve object, the engine makes the curve, its edge and the prism
// (BRepPrimAPI_MakePrism) of the same vector.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/primitive_anchor.h"
#include "leaves/kglBuiltInLeaves.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/MT_Extrusion.h"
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

// A wave of 200 poles in z = 0, as x, y, z triples.
std::vector<double> WavePoles()
{
    std::vector<double> poles;
    for (int i = 0; i < 200; i++)
        poles.insert(poles.end(), {i * 0.05, std::sin(i * 0.3), 0});
    return poles;
}

void BM_CurveExtrusion(benchmark::State& state)
{
    const int reps = 2000;
    const double height = 2;
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server{&world};
    world.modelingServer = &server;
    const std::vector<double> poles = WavePoles();
    const int count = int(poles.size() / 3);
    kglLeaf* curve = kglNewLeafByKind(kglCurveToolCurveKind);
    world.GetRootGroup()->AddChild(curve);
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(curve->SendKernel(LK_MSG_NEW_DESC, nullptr));
    for (int i = 0; i < count; i++)
        desc->mshPoints.Append({poles[3 * i], poles[3 * i + 1], poles[3 * i + 2], 1});
    kglSetClampedKnots(desc->mshKnots, uint32_t(count), 4);
    desc->nOrder = 4;
    auto* extrusion = new MT_Extrusion;
    extrusion->Send(MT_MSG_ATTACH, &server, 0);
    extrusion->params[MT_Extrusion::CURVE].value = curve;
    extrusion->Send(MT_MSG_CHANGED, MT_Extrusion::CURVE);
    extrusion->length = height;
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < reps; r++)
                benchmark::DoNotOptimize(extrusion->Send(MT_MSG_CHANGED, MT_Extrusion::LENGTH));
        });
        int engineFaces = 0;
        kglBenchTime engine =
            Timed([&] { engineFaces = gs_primitive_anchor::CubicPrisms(poles.data(), count, height, reps); });
        state.counters["ours_us"] = own.cpu * 1e6 / reps;
        state.counters["makeprism_us"] = engine.cpu * 1e6 / reps;
        auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(extrusion->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
        state.counters["ours_points"] = surface ? surface->mshPoints.GetCount() : 0;
        state.counters["engine_faces"] = engineFaces;
        kglBenchRatio(state, "ratio_makeprism", own, engine);
    }
    extrusion->Send(MT_MSG_END);
}
BENCHMARK(BM_CurveExtrusion)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
