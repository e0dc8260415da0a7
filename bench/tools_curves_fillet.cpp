// Speed of the curve fillet's recompute between two plane cubic curves of 20 spans each that
// meet at a corner (chains, offsets, their crossings, touching points, the arc) beside the
// engine's plane fillet of the same curves as edges. The counters give both times per
// recompute and their ratio (ours / engine's), from the thread's processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchCurveLeaf.h"
#include "bench/kglBenchKnots.h"
#include "kits/gs/bench/fillet_anchor.h"
#include "leaves/kglBuiltInLeaves.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNurbsData.h"
#include "nurbs/kglNurbsFactories.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_FilletCurves.h"

namespace {

constexpr int kReps = 20, kPoles = 23;

// A wavy cubic of 20 spans along the axis from 20 units out into the corner at the origin
// (axis 0: in from -x; axis 1: out along +y).
struct Wavy {
    std::vector<double> xyz, knots;
    explicit Wavy(int axis) {
        for (int i = 0; i < kPoles; i++) {
            const double along = 20.0 * i / (kPoles - 1), across = i == 0 || i == kPoles - 1 ? 0 : 0.2 * std::sin(i);
            const double s = axis == 0 ? along - 20 : 20 - along;
            xyz.insert(xyz.end(), axis == 0 ? std::initializer_list<double>{s, across, 0}
                                            : std::initializer_list<double>{across, 20 - s, 0});
        }
        if (axis == 1)  // from the corner outwards
            for (int i = 0; i < kPoles / 2; i++)
                for (int k = 0; k < 3; k++) std::swap(xyz[3 * i + k], xyz[3 * (kPoles - 1 - i) + k]);
        knots = ClampedUniform(kPoles, 4);
    }
    kglLeaf* Leaf(kglWorld& world) const {
        std::vector<kglVector4> points;
        for (int i = 0; i < kPoles; i++) points.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], 1});
        return kglBenchCurveLeaf(world, points, knots, 4);
    }
};

void BM_FilletRecompute(benchmark::State& state) {
    // Keeps the curve kind's place and its data services named.
    benchmark::DoNotOptimize(kglBuiltInLeavesNamed + kglNurbsFactoriesNamed + kglNurbsDataServicesFilled);
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server(&world);
    const Wavy in(0), out(1);
    auto* fillet = new MT_FilletCurves;
    world.history.Append(fillet);
    fillet->Send(MT_MSG_ATTACH, &server, 0);
    fillet->params[MT_FilletCurves::FIRST].value = in.Leaf(world);
    fillet->params[MT_FilletCurves::SECOND].value = out.Leaf(world);
    fillet->p = {-5, 0, 0, 1};
    fillet->q = {0, 5, 0, 1};
    fillet->arcForm[0] = 1;
    fillet->arcForm[1] = 0;
    const double corner[3] = {0, 0, 0};
    const gs_fillet_anchor::Spline a{in.xyz.data(), kPoles, in.knots.data()}, b{out.xyz.data(), kPoles, out.knots.data()};
    for (auto _ : state) {
        double own = Seconds([&] {
            for (int r = 0; r < kReps; r++) benchmark::DoNotOptimize(fillet->Send(MT_MSG_CHANGED, -1));
        });
        double theirs = Seconds([&] { benchmark::DoNotOptimize(gs_fillet_anchor::Fillet(a, b, 1.0, corner, kReps)); });
        state.counters["arc_made"] = double(fillet->resultLeaf->SendKernel(13));
        state.counters["sweep_deg"] = fillet->sweep;
        state.counters["ours_ms"] = own * 1e3 / kReps;
        state.counters["engine_ms"] = theirs * 1e3 / kReps;
        state.counters["ratio"] = own / theirs;
    }
}
BENCHMARK(BM_FilletRecompute)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
