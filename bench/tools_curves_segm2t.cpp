// Speed of the tangent segment's recompute between two plane cubic curves of 20 spans each, side
// by side (chains, picks, the kit's tangent lines of every pair of pieces, the choice along the
// chains, the segment) beside the engine's line tangent to the same curves solved from the same
// start parameters. The counters give both times per recompute, how far apart the two answers'
// touching points lie and the times' ratio (ours / engine's), from the thread's processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchCurveLeaf.h"
#include "bench/kglBenchKnots.h"
#include "kits/gs/bench/tangent_anchor.h"
#include "leaves/kglBuiltInLeaves.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNurbsData.h"
#include "nurbs/kglNurbsFactories.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/curves/MT_Segm2T.h"

namespace {

constexpr int kReps = 20, kPoles = 23;
// Where on each curve the picks lie (and the engine starts): near a line over both curves' bumps,
// so that both answers find the same line.
constexpr double kPickLeft = 7, kPickRight = 6;

// A wavy cubic of 20 spans along x from `from`, its bumps shifted by `phase`.
struct Wavy {
    std::vector<double> xyzw, knots;
    Wavy(double from, double phase) {
        for (int i = 0; i < kPoles; i++)
            xyzw.insert(xyzw.end(), {from + 20.0 * i / (kPoles - 1), 0.5 * std::sin(i + phase), 0, 1});
        knots = ClampedUniform(kPoles, 4);
    }
    kglLeaf* Leaf(kglWorld& world) const {
        return kglBenchCurveLeaf(world, {Points(), Points() + kPoles}, knots, 4);
    }
    const kglVector4* Points() const { return reinterpret_cast<const kglVector4*>(xyzw.data()); }
    kglVector4 At(double t) const {
        kglNCurve curve;
        curve.Set(Points(), kPoles, knots.data(), 4, 0);
        double p[3] = {}, d1[3], d2[3];
        curve.Evaluate(t, p, d1, d2);
        return {p[0], p[1], p[2], 1};
    }
    gs_tangent_anchor::Curve Plain() const { return {xyzw.data(), kPoles, knots.data(), 4}; }
};

void BM_TangentSegmentRecompute(benchmark::State& state) {
    // Keeps the curve kind's place and its data services named.
    benchmark::DoNotOptimize(kglBuiltInLeavesNamed + kglNurbsFactoriesNamed + kglNurbsDataServicesFilled);
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglWorld world;
    kglHeadlessModelingServer server(&world);
    const Wavy left(0, 0), right(25, 1);
    auto* tangent = new MT_Segm2T;
    world.history.Append(tangent);
    tangent->Send(MT_MSG_ATTACH, &server, 0);
    tangent->params[MT_Segm2T::FIRST].value = left.Leaf(world);
    tangent->params[MT_Segm2T::SECOND].value = right.Leaf(world);
    const kglVector4 p = left.At(kPickLeft), q = right.At(kPickRight);
    double on1 = 0, on2 = 0;
    for (auto _ : state) {
        double own = Seconds([&] {
            for (int r = 0; r < kReps; r++) {
                tangent->p = p;
                tangent->q = q;
                benchmark::DoNotOptimize(tangent->Send(MT_MSG_CHANGED, -1));
            }
        });
        int lines = 0;
        double theirs = Seconds([&] {
            lines = gs_tangent_anchor::TangentLines(left.Plain(), right.Plain(), kPickLeft, kPickRight, kReps, on1,
                                                    on2);
        });
        state.counters["segment_made"] = double(tangent->resultLeaf->SendKernel(13));
        // How far our segment's ends lie from the engine's touching points.
        auto* segment = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(tangent->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
        if (segment && segment->mshPoints.GetCount() == 2)
            state.counters["ends_apart"] = std::max(kglLength3(segment->mshPoints[0] - left.At(on1)),
                                                    kglLength3(segment->mshPoints[1] - right.At(on2)));
        state.counters["engine_lines"] = lines;
        state.counters["ours_ms"] = own * 1e3 / kReps;
        state.counters["engine_ms"] = theirs * 1e3 / kReps;
        state.counters["ratio"] = own / theirs;
    }
}
BENCHMARK(BM_TangentSegmentRecompute)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
