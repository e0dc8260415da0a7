// Speed of the surface of rotation and of the draft extrusion beside the engine's own sweeps
// called directly. The surface of rotation turns a 200-point cubic profile a full exact turn
// through the tool's recompute (the surface written into its leaf), the engine revolves an edge
// on the same curve (BRepPrimAPI_MakeRevol). The draft extrusion sweeps a closed 32-sided polygon
// 2 along z with a 5 degree draft into trimmed surfaces of a leaf, the engine drafts the same
// polygon as a wire (BRepOffsetAPI_MakeDraft). The counters give the processor times per sweep
// and the ratios (ours / engine's), the wall-clock ratios beside them, and the control points of
// our surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/sweep_anchor.h"
#include "leaves/kglBuiltInLeaves.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/MT_SurfRev.h"
#include "tools/surfaces/kglDraftExtrudeCurves.h"

namespace {

constexpr int kProfilePoints = 200, kOrder = 4, kSides = 32;

// A wavy profile beside the z axis.
struct Profile {
    std::vector<kglVector4> points;
    std::vector<double> knots;
    Profile()
    {
        for (int i = 0; i < kProfilePoints; i++)
            points.push_back({1.5 + 0.3 * std::sin(0.2 * i), 0, 0.05 * i, 1});
        for (int i = 0; i < kProfilePoints + kOrder; i++)
            knots.push_back(std::clamp(i - kOrder + 1, 0, kProfilePoints - kOrder + 1));
    }
};

// A document with a headless server, as the tools meet it.
struct Document {
    kglWorld world;
    kglHeadlessModelingServer server{&world};
    Document()
    {
        kglInitLeafKernels(kglBuiltInLeafKernels());
        world.modelingServer = &server;
    }
    kglLeaf* Add(int kind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }
};

kglLKLD_NurbsCurveDesc* NewCurve(kglLeaf* leaf)
{
    return reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
}

void BM_SurfaceOfRotation(benchmark::State& state)
{
    const int reps = 50;
    Profile p;
    Document doc;
    kglLeaf* curve = doc.Add(0);
    kglLKLD_NurbsCurveDesc* desc = NewCurve(curve);
    for (const kglVector4& q : p.points)
        desc->mshPoints.Append(q);
    for (double k : p.knots)
        desc->mshKnots.Append(k);
    desc->nOrder = kOrder;
    auto* tool = new MT_SurfRev;
    tool->Send(MT_MSG_ATTACH, &doc.server, 0);
    tool->params[MT_SurfRev::CURVE].value = curve;
    tool->Send(MT_MSG_CHANGED, MT_SurfRev::CURVE);
    tool->axisStart = {0, 0, 0, 1};
    tool->axisEnd = {0, 0, 1, 1};
    tool->start = 0, tool->end = 360;
    tool->representation[0] = 1, tool->representation[1] = 0;
    gs_sweep_anchor::Profile* engine =
        gs_sweep_anchor::MakeCurve(&p.points[0].x, kProfilePoints, p.knots.data(), kOrder);
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < reps; r++)
                benchmark::DoNotOptimize(tool->Send(MT_MSG_CHANGED, MT_SurfRev::START));
        });
        kglBenchTime revol = Timed([&] { benchmark::DoNotOptimize(gs_sweep_anchor::Revolve(engine, reps)); });
        state.counters["ours_us"] = own.cpu * 1e6 / reps;
        state.counters["revol_us"] = revol.cpu * 1e6 / reps;
        auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
        state.counters["ours_points"] = surface ? surface->mshPoints.GetCount() : 0;
        kglBenchRatio(state, "ratio_revol", own, revol);
    }
    gs_sweep_anchor::Free(engine);
    tool->Send(MT_MSG_END);
}
BENCHMARK(BM_SurfaceOfRotation)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DraftExtrusion(benchmark::State& state)
{
    const int reps = 10;
    Document doc;
    kglLeaf* curves = doc.Add(0);
    kglLKLD_NurbsCurveDesc* desc = NewCurve(curves);
    std::vector<double> xyz;
    desc->mshKnots.Append(0);
    for (int i = 0; i <= kSides; i++) {
        const double a = 2 * M_PI * (i % kSides) / kSides;
        desc->mshPoints.Append({2 * std::cos(a), 2 * std::sin(a), 0, 1});
        desc->mshKnots.Append(i);
        if (i < kSides)
            xyz.insert(xyz.end(), {2 * std::cos(a), 2 * std::sin(a), 0});
    }
    desc->mshKnots.Append(kSides);
    desc->nOrder = 2;
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(curves->SendKernel(LK_MSG_GET_DATA));
    kglLeaf* target = doc.Add(1);
    const double up[3] = {0, 0, 1};
    gs_sweep_anchor::Profile* engine = gs_sweep_anchor::MakePolygon(xyz.data(), kSides);
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < reps; r++)
                benchmark::DoNotOptimize(kglDraftExtrudeCurves(data, 2.0, up, 5.0, target));
        });
        kglBenchTime draft = Timed([&] { benchmark::DoNotOptimize(gs_sweep_anchor::Draft(engine, 2.0, 5.0, reps)); });
        state.counters["ours_us"] = own.cpu * 1e6 / reps;
        state.counters["makedraft_us"] = draft.cpu * 1e6 / reps;
        kglBenchRatio(state, "ratio_makedraft", own, draft);
    }
    gs_sweep_anchor::Free(engine);
}
BENCHMARK(BM_DraftExtrusion)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
