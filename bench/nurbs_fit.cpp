// Speed of kglNCurve::FitInterpolate beside the engine's own point interpolation called
// directly, on the same 1,000 points of a helix (cubic, chord-length parameters). The counters
// give both processor times per fit and their ratio (ours / engine's), the wall-clock ratio
// beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/occt_fit_anchor.h"
#include "nurbs/kglNCurve.h"

namespace {

constexpr int kPoints = 1000;
constexpr int kReps = 200;

void BM_FitInterpolateHelix(benchmark::State& state) {
    std::vector<kglVector4> points;
    std::vector<double> xyz;
    for (int i = 0; i < kPoints; i++) {
        const double t = 0.02 * i;
        points.push_back({std::cos(t), std::sin(t), 0.05 * t, 1});
        xyz.insert(xyz.end(), {std::cos(t), std::sin(t), 0.05 * t});
    }
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < kReps; r++) {
                kglNCurve c;
                c.FitInterpolate(points.data(), kPoints, 1);
                benchmark::DoNotOptimize(c.pol);
            }
        });
        kglBenchTime theirs = Timed([&] { benchmark::DoNotOptimize(gs_fit_anchor::Interpolate(xyz.data(), kPoints, kReps)); });
        state.counters["ours_ms"] = own.cpu * 1e3 / kReps;
        state.counters["engine_ms"] = theirs.cpu * 1e3 / kReps;
        kglBenchRatio(state, "ratio", own, theirs);
    }
}
BENCHMARK(BM_FitInterpolateHelix)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
