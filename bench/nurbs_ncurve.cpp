// Speed of kglNCurve evaluation beside the engine's own B-spline curve called directly, on the
// same cubic of 10, 100 and 1000 points (polynomial, and rational with varied weights): half a
// million samples each for the point, the point with the first derivative and the point with
// both derivatives. The counters give both processor times per sample and their ratio (ours /
// engine's), the wall-clock ratio beside it; a ratio that stays flat as the curve grows shows an
// evaluation whose cost does not depend on the number of points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchKnots.h"
#include "kits/gs/bench/occt_anchor.h"
#include "nurbs/kglNCurve.h"

namespace {

constexpr int kSamples = 500'000;
constexpr int kRounds = 4;

void BM_NCurveEvaluate(benchmark::State& state) {
    const int count = int(state.range(0)), order = int(state.range(1));
    const bool rational = state.range(2) != 0;
    std::vector<kglVector4> points;
    std::vector<double> xyzw;
    for (int i = 0; i < count; i++) {
        const double w = rational ? 0.75 + 0.5 * std::sin(1.7 * i) * std::sin(1.7 * i) : 1.0;
        points.push_back({double(i), std::sin(0.4 * i), std::cos(0.3 * i), w});
        xyzw.insert(xyzw.end(), {points.back().x, points.back().y, points.back().z, w});
    }
    const std::vector<double> knots = ClampedUniform(count, 4);
    kglNCurve c;
    c.Set(points.data(), uint32_t(count), knots.data(), 4, 0);
    gs_anchor::Curve* engine = gs_anchor::MakeCurve(xyzw.data(), count, knots.data(), 4);
    double t0, t1;
    c.GetDomain(&t0, &t1);
    for (auto _ : state) {
        kglBenchTime own, theirs;
        for (int round = 0; round < kRounds; round++) {
            own += Timed([&] {
                double p[3], d1[3], d2[3];
                for (int i = 0; i < kSamples; i++) {
                    c.Evaluate(t0 + (t1 - t0) * i / (kSamples - 1), p, order >= 1 ? d1 : nullptr,
                               order >= 2 ? d2 : nullptr);
                    benchmark::DoNotOptimize(p);
                }
            });
            theirs += Timed([&] { benchmark::DoNotOptimize(gs_anchor::EvaluateMany(engine, kSamples, order)); });
        }
        state.counters["ours_ns"] = own.cpu * 1e9 / (kRounds * kSamples);
        state.counters["engine_ns"] = theirs.cpu * 1e9 / (kRounds * kSamples);
        kglBenchRatio(state, "ratio", own, theirs);
    }
    gs_anchor::Free(engine);
}
// Arguments: points, derivative order, rational.
BENCHMARK(BM_NCurveEvaluate)
    ->ArgsProduct({{10, 100, 1000}, {0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
