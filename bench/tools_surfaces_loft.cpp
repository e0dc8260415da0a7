// Speed of the current loft through circle sections along a straight path beside the engine's
// skin of the B-rep tools called directly. The loft runs its recompute through 10 circles (exact
// rational quadratics of 9 control points, radii varying) standing at equal positions along a
// straight path of length 9; the engine skins the same circles as wires
// (BRepOffsetAPI_ThruSections, a shell, not ruled). The counters give the processor times per
// loft, the ratio (ours / engine's) with the wall-clock ratio beside it, and the control points
// of our surface.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/kglBenchCurveLeaf.h"
#include "bench/kglBenchThruSections.h"
#include "bench/kglBenchToolDocument.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "tools/surfaces/MT_SurfLoft.h"

namespace {

constexpr int kSections = 10, kPoints = 9, kOrder = 3;

// Circles about the z axis a unit apart: Cartesian control points with their weights beside them.
struct Circles {
    std::vector<double> xyzw;
    std::vector<double> knots{0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    Circles()
    {
        const double corner = std::sqrt(0.5);
        for (int c = 0; c < kSections; c++) {
            const double r = 1 + 0.5 * std::sin(0.7 * c);
            for (int i = 0; i < kPoints; i++) {
                const double a = M_PI / 4 * i;
                const double scale = i % 2 ? 1 / corner : 1;
                xyzw.insert(xyzw.end(), {r * scale * std::cos(a), r * scale * std::sin(a), double(c),
                                         i % 2 ? corner : 1.0});
            }
        }
    }
};

void BM_Loft(benchmark::State& state)
{
    const int reps = 5;
    Circles s;
    kglBenchToolDocument doc;
    auto* tool = new MT_SurfLoft_576;
    tool->Send(MT_MSG_ATTACH, &doc.server, 0);
    for (int c = 0; c < kSections; c++)
        tool->list.Append(kglBenchCurveLeaf(doc.world, &s.xyzw[4 * size_t(c * kPoints)], kPoints, s.knots, kOrder));
    const double path[8] = {0, 0, 0, 1, 0, 0, kSections - 1, 1};
    tool->params[MT_SurfLoft::PATH].value = kglBenchCurveLeaf(doc.world, path, 2, {0, 0, 1, 1}, 2);
    gs_loft_anchor::Sections* engine =
        gs_loft_anchor::MakeSections(s.xyzw.data(), kSections, kPoints, s.knots.data(), kOrder);
    for (auto _ : state)
        kglBenchBesideThruSections(state, *tool, *tool->resultLeaf, engine, reps);
    gs_loft_anchor::Free(engine);
    tool->Send(MT_MSG_END);
}
BENCHMARK(BM_Loft)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
