// Speed of kglNSurface::FindClosestPoint beside the engine's GeomAPI_ProjectPointOnSurf on the
// same rational bicubic of 10 x 10 points, for 10,000 points scattered over and beside it. The
// engine runs once with a projector per point (what one query of ours stands for) and once with
// one projector set up for all points. The counters give the processor times and the ratios
// (ours / engine's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/nl/bench/occt_surface_anchor.h"
#include "nurbs/kglNSurface.h"
#include "bench/kglBenchKnots.h"

namespace {

constexpr int kPoints = 10000;

void BM_FindClosestPoint(benchmark::State& state) {
    std::vector<kglVector4> points;
    std::vector<double> knots = ClampedUniform(10, 4), xyzw, targets;
    for (int j = 0; j < 10; j++)
        for (int i = 0; i < 10; i++) {
            double w = 0.75 + 0.5 * std::sin(1.7 * (i + 10 * j)) * std::sin(1.7 * (i + 10 * j));
            points.push_back({double(i), double(j), std::sin(0.5 * i) * std::cos(0.4 * j), w});
            xyzw.insert(xyzw.end(), {points.back().x, points.back().y, points.back().z, w});
        }
    kglNSurface surface;
    surface.Set(points.data(), 10, knots.data(), 4, 10, knots.data(), 4, 0, 0);
    std::unique_ptr<nl_anchor::Surface, void (*)(nl_anchor::Surface*)> engine(
        nl_anchor::MakeSurface(xyzw.data(), 10, 10, knots.data(), 4, knots.data(), 4), nl_anchor::Free);
    // A deterministic scatter over [-1, 10] x [-1, 10] x [-2, 2].
    for (int k = 0; k < kPoints; k++)
        targets.insert(targets.end(), {-1 + 11 * std::fmod(k * 0.618034, 1.0), -1 + 11 * std::fmod(k * 0.754878, 1.0),
                                       -2 + 4 * std::fmod(k * 0.569840, 1.0)});
    for (auto _ : state) {
        double ourSum = 0;
        double own = Seconds([&] {
            for (int k = 0; k < kPoints; k++) {
                double uv[2], dist = 0;
                surface.FindClosestPoint({targets[3 * k], targets[3 * k + 1], targets[3 * k + 2], 1}, nullptr, 0,
                                         1e-9, uv, &dist);
                ourSum += dist;
            }
        });
        double perQuerySum = 0, onceSum = 0;
        double perQuery = Seconds([&] { perQuerySum = nl_anchor::ProjectAll(engine.get(), targets.data(), kPoints, true); });
        double once = Seconds([&] { onceSum = nl_anchor::ProjectAll(engine.get(), targets.data(), kPoints, false); });
        state.counters["ours_us"] = own * 1e6 / kPoints;
        state.counters["engine_per_query_us"] = perQuery * 1e6 / kPoints;
        state.counters["engine_once_us"] = once * 1e6 / kPoints;
        state.counters["ratio_per_query"] = own / perQuery;
        state.counters["ratio_once"] = own / once;
        // Ours checks the border as well: its distances are never larger.
        state.counters["mean_dist_ours"] = ourSum / kPoints;
        state.counters["mean_dist_engine"] = perQuerySum / kPoints;
        benchmark::DoNotOptimize(onceSum);
    }
}
BENCHMARK(BM_FindClosestPoint)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
