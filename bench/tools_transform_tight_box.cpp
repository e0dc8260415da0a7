// Speed of the tight box of a leaf: a bicubic surface of 20 x 20 spans measured on its
// tessellation at the model tolerance, beside Open CASCADE's optimal box of the same surface at
// the same tolerance. The counters give both processor times, their ratio (ours / engine's)
// and the wall-clock ratio beside it, and how far the two boxes lie apart.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchKnots.h"
#include "core/kglBBox.h"
#include "kits/nl/bench/occt_surface_anchor.h"
#include "leaves/kglBuiltInLeaves.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglLeafTightBox.h"

namespace {

constexpr int kSpans = 20;
constexpr int kPoints = kSpans + 3;

void BM_TightBoxOfABicubic(benchmark::State& state) {
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglLeaf* leaf = kglNewLeafByKind(1);
    world.GetRootGroup()->AddChild(leaf);
    auto* desc = new kglLKLD_NurbsSurfDesc;
    std::vector<double> xyzw;
    for (int j = 0; j < kPoints; j++)
        for (int i = 0; i < kPoints; i++) {
            const kglVector4 p(i, j, 2 * std::sin(0.5 * i) * std::cos(0.4 * j), 1);
            desc->mshPoints.Append(p);
            xyzw.insert(xyzw.end(), {p.x, p.y, p.z, p.w});
        }
    const std::vector<double> knots = ClampedUniform(kPoints, 4);
    for (double k : knots) {
        desc->mshKnotsU.Append(k);
        desc->mshKnotsV.Append(k);
    }
    desc->nOrderU = desc->nOrderV = 4;
    desc->nPointsU = desc->nPointsV = kPoints;
    reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA))->mshpSurfs.Append(desc);
    std::unique_ptr<nl_anchor::Surface, void (*)(nl_anchor::Surface*)> engine(
        nl_anchor::MakeSurface(xyzw.data(), kPoints, kPoints, knots.data(), 4, knots.data(), 4), nl_anchor::Free);

    // The tolerance the tight box tessellates to: the model tolerance relative to the leaf's size.
    kglBBox kindBox, ours, unused;
    leaf->SendKernel(LK_MSG_BOUNDING_BOX, &kindBox, nullptr);
    const double tolerance = kindBox.GetDiagonal() * kglGetMain()->GetTolerance();
    double theirs[6] = {};
    kglBenchTime own, engineTime;
    for (auto _ : state) {
        own += Timed([&] { benchmark::DoNotOptimize(kglGetLeafTightBox(&ours, &unused, leaf, nullptr)); });
        engineTime += Timed([&] { nl_anchor::OptimalBox(engine.get(), tolerance, theirs); });
    }
    const double gap = std::max({std::abs(ours.vMin.x - theirs[0]), std::abs(ours.vMin.y - theirs[1]),
                                 std::abs(ours.vMin.z - theirs[2]), std::abs(ours.vMax.x - theirs[3]),
                                 std::abs(ours.vMax.y - theirs[4]), std::abs(ours.vMax.z - theirs[5])});
    state.counters["ours_ms"] = own.cpu * 1e3 / double(state.iterations());
    state.counters["engine_ms"] = engineTime.cpu * 1e3 / double(state.iterations());
    state.counters["largest_gap"] = gap;
    kglBenchRatio(state, "ratio", own, engineTime);
}
BENCHMARK(BM_TightBoxOfABicubic)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
