// Speed of the polygon sphere's rebuild at 200 x 200 segments beside Open CASCADE's sphere meshed
// by BRepMesh_IncrementalMesh at the deflection that gives about as many triangles (found once,
// before timing). The ratio of processor times (ours / the engine's) closes the run.
#include <benchmark/benchmark.h>

#include "bench/main/kglBenchRatios.h"
#include "kits/gs/bench/primitive_anchor.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "mesh/tools/MT_PolyPrimitives.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

constexpr int32_t kSegments = 200;

// The triangles the quads and pole fans of the sphere come to.
uint32_t TriangleCount(kglLKLD_PolyMesh& mesh)
{
    uint32_t triangles = 0;
    kglRingForEach(mesh.GetFirstFace(), [&](kglLKLD_PM_WFace* f) { triangles += f->nLinks - 2; });
    return triangles;
}

// The engine's deflection for about the triangle count: a sphere's triangles grow as the inverse
// of the deflection, so two corrections from a coarse first mesh come close.
double DeflectionFor(int triangles)
{
    double deflection = 1e-3;
    for (int step = 0; step < 2; step++)
        deflection *= double(gs_primitive_anchor::MeshedSpheres(1.0, deflection, 1)) / triangles;
    return deflection;
}

void BM_PolySphereRebuild(benchmark::State& state)
{
    if (!kglBuiltInMeshKindsNamed)
        state.SkipWithError("mesh kinds");
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server(&world);
    world.modelingServer = &server;
    auto* sphere = new MT_PolySphere;
    sphere->longitudes = sphere->latitudes = kSegments;
    sphere->Send(MT_MSG_ATTACH, &server, 0);
    world.history.Append(sphere);
    for (auto _ : state)
        benchmark::DoNotOptimize(sphere->Send(MT_MSG_CHANGED, MT_PolySphere::LATITUDES));
    state.counters["triangles"] = TriangleCount(*sphere->mesh);
    world.Reset();
}
BENCHMARK(BM_PolySphereRebuild)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_OcctSphereMesh(benchmark::State& state)
{
    const int ours = 2 * kSegments * (kSegments - 2) + 2 * kSegments;
    const double deflection = DeflectionFor(ours);
    int triangles = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(triangles = gs_primitive_anchor::MeshedSpheres(1.0, deflection, 1));
    state.counters["triangles"] = triangles;
    state.counters["deflection"] = deflection;
}
BENCHMARK(BM_OcctSphereMesh)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    return kglBenchRunWithRatios(argc, argv, {{"BM_PolySphereRebuild", "BM_OcctSphereMesh"}});
}
