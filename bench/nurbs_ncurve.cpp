// Speed of kglNCurve evaluation beside the engine's own B-spline curve called directly, on the
// same rational cubic of 40 points: a million samples each for the point, the point with the
// first derivative and the point with both derivatives. The counters give both times per
// sample and their ratio (ours / engine's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "kits/gs/bench/occt_anchor.h"
#include "nurbs/kglNCurve.h"

namespace {

constexpr int kSamples = 1'000'000;

struct Data {
    std::vector<kglVector4> points;
    std::vector<double> xyzw, knots;
    Data() {
        for (int i = 0; i < 40; i++) {
            double w = 0.75 + 0.5 * std::sin(1.7 * i) * std::sin(1.7 * i);
            points.push_back({double(i), std::sin(0.4 * i), std::cos(0.3 * i), w});
            xyzw.insert(xyzw.end(), {double(i), std::sin(0.4 * i), std::cos(0.3 * i), w});
        }
        for (int i = 0; i < 44; i++) knots.push_back(std::clamp(i - 3, 0, 37));
    }
};

template <class F>
double Seconds(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_NCurveEvaluate(benchmark::State& state) {
    const int order = int(state.range(0));
    Data data;
    kglNCurve c;
    c.Set(data.points.data(), 40, data.knots.data(), 4, 0);
    gs_anchor::Curve* engine = gs_anchor::MakeCurve(data.xyzw.data(), 40, data.knots.data(), 4);
    double t0, t1;
    c.GetDomain(&t0, &t1);
    for (auto _ : state) {
        double own = Seconds([&] {
            double p[3], d1[3], d2[3];
            for (int i = 0; i < kSamples; i++) {
                c.Evaluate(t0 + (t1 - t0) * i / (kSamples - 1), p, order >= 1 ? d1 : nullptr,
                           order >= 2 ? d2 : nullptr);
                benchmark::DoNotOptimize(p);
            }
        });
        double theirs = Seconds([&] {
            benchmark::DoNotOptimize(gs_anchor::EvaluateMany(engine, kSamples, order));
        });
        state.counters["ours_ns"] = own * 1e9 / kSamples;
        state.counters["engine_ns"] = theirs * 1e9 / kSamples;
        state.counters["ratio"] = own / theirs;
    }
    gs_anchor::Free(engine);
}
BENCHMARK(BM_NCurveEvaluate)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
