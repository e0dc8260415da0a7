// Speed of the skin through section curves beside the engine's skin of the B-rep tools called
// directly. The current skin tool (interpolating kind, seams found automatically, pieces joined)
// runs its recompute through 20 closed wavy cubic sections of 24 control points each; the engine
// skins the same curves as wires (BRepOffsetAPI_ThruSections, a shell, not ruled). The counters
// give the processor times per skin, the ratio (ours / engine's) with the wall-clock ratio
// beside it, and the control points of our surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/kglBenchCurveLeaf.h"
#include "bench/kglBenchThruSections.h"
#include "bench/kglBenchToolDocument.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "tools/surfaces/MT_SurfSkin_495.h"

namespace {

constexpr int kSections = 20, kPoints = 24, kOrder = 4;

// Wavy closed cubics about the z axis, one a unit up from the other, each turned a little from
// the one below; the last control point repeats the first.
struct Sections {
    std::vector<double> xyzw;
    std::vector<double> knots;
    Sections()
    {
        for (int c = 0; c < kSections; c++)
            for (int i = 0; i < kPoints; i++) {
                const double a = 2 * M_PI * (i % (kPoints - 1)) / (kPoints - 1) + 0.05 * c;
                const double r = 2 + 0.3 * std::sin(3 * a + 0.2 * c) + 0.1 * c;
                xyzw.insert(xyzw.end(), {r * std::cos(a), r * std::sin(a), double(c), 1});
            }
        for (int i = 0; i < kPoints + kOrder; i++)
            knots.push_back(std::clamp(i - kOrder + 1, 0, kPoints - kOrder + 1));
    }
};

void BM_Skin(benchmark::State& state)
{
    const int reps = 5;
    Sections s;
    kglBenchToolDocument doc;
    auto* tool = new MT_SurfSkin_576;
    tool->Send(MT_MSG_ATTACH, &doc.server, 0);
    for (int c = 0; c < kSections; c++)
        tool->list.Append(kglBenchCurveLeaf(doc.world, &s.xyzw[4 * size_t(c * kPoints)], kPoints, s.knots, kOrder));
    gs_loft_anchor::Sections* engine =
        gs_loft_anchor::MakeSections(s.xyzw.data(), kSections, kPoints, s.knots.data(), kOrder);
    for (auto _ : state)
        kglBenchBesideThruSections(state, *tool, *tool->resultLeaf, engine, reps);
    gs_loft_anchor::Free(engine);
    tool->Send(MT_MSG_END);
}
BENCHMARK(BM_Skin)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
