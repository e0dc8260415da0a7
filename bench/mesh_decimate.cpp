// Decimating a polygon mesh of a 200,000-triangle sphere to half its triangles through the
// kit, beside OpenMesh's quadric decimater with the same flip guard called directly on the
// same triangles in the same iteration; the decimation tool taking 50 percent off a sphere of
// 200 x 200 faces (on a new pick, and again with its prepared kit B-rep) beside the decimater on
// that sphere's triangles; and building a polygon mesh of 1,000,000 quads from indexed polygons.
// Ratios come from thread processor time.
//
//   bench_mesh_decimate --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "bench/kglBenchClock.h"
#include "kits/gs/bench/openmesh_anchor.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tools/MT_Decimator.h"
#include "mesh/tools/kglMeshTools.h"
#include "KGL_Lorix/kglRecordingLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// A latitude-longitude sphere: nu meridians, nv - 1 rings of quads cut in two, fans at the
// poles; 2 nu (nv - 1) triangles.
void Sphere(unsigned nu, unsigned nv, std::vector<double>& xyz, std::vector<unsigned>& corners)
{
    const double pi = std::numbers::pi;
    xyz = {0, 0, 1};
    for (unsigned j = 1; j < nv; ++j)
        for (unsigned i = 0; i < nu; ++i) {
            const double t = pi * j / nv, p = 2 * pi * i / nu;
            xyz.insert(xyz.end(), {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
        }
    xyz.insert(xyz.end(), {0, 0, -1});
    const unsigned south = unsigned(xyz.size() / 3 - 1);
    auto ring = [&](unsigned j, unsigned i) { return 1 + (j - 1) * nu + i % nu; };
    for (unsigned i = 0; i < nu; ++i) {
        corners.insert(corners.end(), {0, ring(1, i), ring(1, i + 1)});
        corners.insert(corners.end(), {south, ring(nv - 1, i + 1), ring(nv - 1, i)});
    }
    for (unsigned j = 1; j + 1 < nv; ++j)
        for (unsigned i = 0; i < nu; ++i) {
            corners.insert(corners.end(), {ring(j, i), ring(j + 1, i), ring(j + 1, i + 1)});
            corners.insert(corners.end(), {ring(j, i), ring(j + 1, i + 1), ring(j, i + 1)});
        }
}

void BM_DecimateQuadric(benchmark::State& state)
{
    std::vector<double> xyz;
    std::vector<unsigned> corners;
    Sphere(500, 201, xyz, corners);
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices;
    for (size_t i = 0; i < xyz.size(); i += 3)
        points.Append({xyz[i], xyz[i + 1], xyz[i + 2], 1});
    indices.SetFrom(corners.data(), uint32_t(corners.size()));
    kglLKLD_PolyMesh mesh;
    if (!mesh.BuildFromTriangles(&points, &indices, nullptr, nullptr) || mesh.GetFaceCount() != 200000)
        std::abort();
    kglBenchTime ours, anchor;
    size_t oursFaces = 0, anchorFaces = 0;
    for (auto _ : state) {
        kglLKLD_PolyMesh target;
        ours += Timed([&] { mesh.Decimate(0.5, 0, 0, 0, 0, 0, 0, 1, &target); });
        anchor += Timed([&] { anchorFaces = gs_openmesh_anchor::DecimateQuadric(xyz, corners, 0.5); });
        oursFaces = target.GetFaceCount();
    }
    state.counters["faces"] = double(oursFaces);
    state.counters["anchor_faces"] = double(anchorFaces);
    state.counters["ratio"] = ours.cpu / anchor.cpu;
    state.counters["wall_ratio"] = ours.wall / anchor.wall;
}
BENCHMARK(BM_DecimateQuadric)->Unit(benchmark::kMillisecond)->Iterations(2);

// The tool's first reduction after a pick (the kit B-rep prepared) and a later one that reuses
// it, each beside the decimater on the same triangles.
void BM_DecimatorTool(benchmark::State& state)
{
    const bool repick = state.range(0) != 0;
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglRecordingLorix display;
    kglSetLorix(&display);
    kglWorld world;
    kglHeadlessModelingServer server(&world);
    world.modelingServer = &server;
    kglLeaf* sphere = kglNewLeafByKind(MT_KIND_POLYMESH);
    world.GetRootGroup()->AddChild(sphere);
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    kglTestUVSphere(200, 200, points, indices, sizes);
    // The same sphere as triangles for the decimater: quads cut along their first diagonal.
    std::vector<double> xyz;
    for (const kglVector4& p : points)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    std::vector<unsigned> corners;
    for (uint32_t f = 0, at = 0; f < sizes.GetCount(); at += sizes[f++])
        for (uint32_t k = 1; k + 1 < sizes[f]; ++k)
            corners.insert(corners.end(), {indices[at], indices[at + k], indices[at + k + 1]});
    if (!kglPolyMeshOf(sphere)->BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr))
        std::abort();
    auto* tool = new MT_Decimator;
    if (tool->Send(MT_MSG_ATTACH, &server, 0) != 1)
        std::abort();
    tool->reduction = 50;
    tool->params[MT_Decimator::INPUT].value = sphere;
    tool->Send(MT_MSG_CHANGED, MT_Decimator::INPUT);
    kglBenchTime ours, anchor;
    size_t anchorFaces = 0;
    for (auto _ : state) {
        ours += Timed([&] { tool->Send(MT_MSG_CHANGED, repick ? -1 : int(MT_Decimator::REDUCTION)); });
        anchor += Timed([&] { anchorFaces = gs_openmesh_anchor::DecimateQuadric(xyz, corners, 0.5); });
    }
    state.counters["faces"] = double(tool->resultFaces);
    state.counters["anchor_faces"] = double(anchorFaces);
    state.counters["preparations"] = double(tool->preparations);
    state.counters["ratio"] = ours.cpu / anchor.cpu;
    state.counters["wall_ratio"] = ours.wall / anchor.wall;
    tool->Release();
    kglSetLorix(nullptr);
}
BENCHMARK(BM_DecimatorTool)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BuildFromPolygonsMillionQuads(benchmark::State& state)
{
    constexpr unsigned n = 1000;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    kglTestQuadGrid(n, points, indices, sizes);
    double seconds = 0;
    for (auto _ : state) {
        kglLKLD_PolyMesh mesh;
        seconds += Seconds([&] { mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr); });
        if (mesh.GetFaceCount() != n * n)
            std::abort();
    }
    state.counters["cpu_s"] = seconds / double(state.iterations());
}
BENCHMARK(BM_BuildFromPolygonsMillionQuads)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
