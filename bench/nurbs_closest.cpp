// Speed of kglNSurface::FindClosestPoint beside the engine's GeomAPI_ProjectPointOnSurf on the
// same rational bicubic of 10 x 10, 30 x 30 and 100 x 100 points, for 2,000 points scattered
// over and beside it. The engine runs with one projector set up for all points, which is what
// ours, keeping its kit surface between queries, stands for, and with a projector per point for
// the first 50 points (a projector costs up to a tenth of a second on the largest net). The counters give the processor times and the ratios (ours / engine's), the
// wall-clock ratios beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchKnots.h"
#include "kits/nl/bench/occt_surface_anchor.h"
#include "nurbs/kglNSurface.h"

namespace {

constexpr int kPoints = 2000, kPerQueryPoints = 50;

void BM_FindClosestPoint(benchmark::State& state) {
    const int side = int(state.range(0));
    std::vector<kglVector4> points;
    std::vector<double> knots = ClampedUniform(side, 4), xyzw, targets;
    for (int j = 0; j < side; j++)
        for (int i = 0; i < side; i++) {
            double w = 0.75 + 0.5 * std::sin(1.7 * (i + 10 * j)) * std::sin(1.7 * (i + 10 * j));
            points.push_back({double(i), double(j), std::sin(0.5 * i) * std::cos(0.4 * j), w});
            xyzw.insert(xyzw.end(), {points.back().x, points.back().y, points.back().z, w});
        }
    kglNSurface surface;
    surface.Set(points.data(), uint32_t(side), knots.data(), 4, uint32_t(side), knots.data(), 4, 0, 0);
    std::unique_ptr<nl_anchor::Surface, void (*)(nl_anchor::Surface*)> engine(
        nl_anchor::MakeSurface(xyzw.data(), side, side, knots.data(), 4, knots.data(), 4), nl_anchor::Free);
    // A deterministic scatter over [-1, side] x [-1, side] x [-2, 2].
    for (int k = 0; k < kPoints; k++)
        targets.insert(targets.end(), {-1 + (side + 1) * std::fmod(k * 0.618034, 1.0),
                                       -1 + (side + 1) * std::fmod(k * 0.754878, 1.0),
                                       -2 + 4 * std::fmod(k * 0.569840, 1.0)});
    for (auto _ : state) {
        double ourSum = 0;
        kglBenchTime own = Timed([&] {
            for (int k = 0; k < kPoints; k++) {
                double uv[2], dist = 0;
                surface.FindClosestPoint({targets[3 * k], targets[3 * k + 1], targets[3 * k + 2], 1}, nullptr, 0,
                                         1e-9, uv, &dist);
                ourSum += dist;
            }
        });
        double onceSum = 0;
        kglBenchTime once = Timed([&] { onceSum = nl_anchor::ProjectAll(engine.get(), targets.data(), kPoints, false); });
        kglBenchTime perQuery = Timed([&] {
            benchmark::DoNotOptimize(nl_anchor::ProjectAll(engine.get(), targets.data(), kPerQueryPoints, true));
        });
        perQuery.cpu *= double(kPoints) / kPerQueryPoints;
        perQuery.wall *= double(kPoints) / kPerQueryPoints;
        state.counters["ours_us"] = own.cpu * 1e6 / kPoints;
        state.counters["engine_per_query_us"] = perQuery.cpu * 1e6 / kPoints;
        state.counters["engine_once_us"] = once.cpu * 1e6 / kPoints;
        kglBenchRatio(state, "ratio_per_query", own, perQuery);
        kglBenchRatio(state, "ratio_once", own, once);
        // Ours checks the border as well: its distances are never larger.
        state.counters["mean_dist_ours"] = ourSum / kPoints;
        state.counters["mean_dist_engine"] = onceSum / kPoints;
    }
}
// Argument: points per side.
BENCHMARK(BM_FindClosestPoint)->Arg(10)->Arg(30)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
