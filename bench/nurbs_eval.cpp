// Speed of kglNURBS evaluation along rising parameters beside the engine's own B-spline
// evaluation (D0 of Open CASCADE's curve and surface, reached through the geometry kit) on the
// same data: a rational cubic of 40 points and a rational bicubic of 10 x 10 points, a million
// samples each. The counters give both processor times per sample and their ratio (ours /
// engine's), the wall-clock ratio beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/IwSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "bench/kglBenchKnots.h"

namespace {

constexpr int kSamples = 1'000'000;
constexpr int kSide = 1000;  // the surface is sampled on kSide x kSide points

double Weight(int i) {
    return 0.75 + 0.5 * std::sin(1.7 * i) * std::sin(1.7 * i);
}

void Report(benchmark::State& state, const kglBenchTime& own, const kglBenchTime& engine) {
    state.counters["ours_ns"] = own.cpu * 1e9 / kSamples;
    state.counters["engine_ns"] = engine.cpu * 1e9 / kSamples;
    kglBenchRatio(state, "ratio", own, engine);
}

void BM_RationalCubicCurve(benchmark::State& state) {
    std::vector<kglVector4> pts;
    for (int i = 0; i < 40; i++) pts.push_back({double(i), std::sin(0.4 * i), std::cos(0.3 * i), Weight(i)});
    auto knots = ClampedUniform(40, 4);
    kglNURBS n;
    n.Set(pts.data(), knots.data(), 4, 40, 1, nullptr, 0);
    IwBSplineCurve* raw = nullptr;
    kglNurbsToIwCurve(&n, &raw);
    std::unique_ptr<IwBSplineCurve> kit(raw);
    n.Prepare();
    double end = knots.back();
    for (auto _ : state) {
        kglVector4 out;
        IwPoint3d p;
        kglBenchTime own = Timed([&] {
            uint32_t hint = 3;
            for (int i = 0; i < kSamples; i++) {
                n.EvaluateCurve(&hint, end * i / (kSamples - 1), &out);
                benchmark::DoNotOptimize(out);
            }
        });
        kglBenchTime engine = Timed([&] {
            for (int i = 0; i < kSamples; i++) {
                kit->EvaluatePoint(end * i / (kSamples - 1), p);
                benchmark::DoNotOptimize(p);
            }
        });
        Report(state, own, engine);
    }
}
BENCHMARK(BM_RationalCubicCurve)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RationalBicubicSurface(benchmark::State& state) {
    std::vector<kglVector4> pts;
    for (int j = 0; j < 10; j++)
        for (int i = 0; i < 10; i++)
            pts.push_back({double(i), double(j), std::sin(0.5 * i) * std::cos(0.4 * j), Weight(i + 10 * j)});
    auto knots = ClampedUniform(10, 4);
    kglNURBS n;
    n.Set(pts.data(), knots.data(), 4, 10, 10, knots.data(), 4);
    IwBSplineSurface* raw = nullptr;
    kglNurbsToIwSurface(&n, &raw);
    std::unique_ptr<IwBSplineSurface> kit(raw);
    n.Prepare();
    double end = knots.back();
    for (auto _ : state) {
        kglVector4 out;
        IwPoint3d p;
        kglBenchTime own = Timed([&] {
            uint32_t vHint = 3;
            for (int j = 0; j < kSide; j++) {
                uint32_t uHint = 3;
                double v = end * j / (kSide - 1);
                for (int i = 0; i < kSide; i++) {
                    n.EvaluateSurface(&uHint, &vHint, end * i / (kSide - 1), v, &out);
                    benchmark::DoNotOptimize(out);
                }
            }
        });
        kglBenchTime engine = Timed([&] {
            for (int j = 0; j < kSide; j++) {
                double v = end * j / (kSide - 1);
                for (int i = 0; i < kSide; i++) {
                    kit->EvaluatePoint({v, end * i / (kSide - 1)}, p);  // the kit's first direction is v
                    benchmark::DoNotOptimize(p);
                }
            }
        });
        Report(state, own, engine);
    }
}
BENCHMARK(BM_RationalBicubicSurface)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
