// Speed of kglNURBS knot insertion, refinement and degree elevation beside the engine's own
// B-spline curve (InsertKnot, InsertKnots and IncreaseDegree of Open CASCADE, called directly) on
// the same rational cubic of 40 points: each repetition copies the curve, then inserts 100 knots
// one by one, refines it by a list of 1,000, 10,000 or 100,000 values in one call, or raises the
// degree by one. The surface refinement does the same along u of a rational bicubic whose rows
// are that curve raised step by step, beside the engine's InsertUKnots. The counters give both
// processor times per repetition and their ratio (ours / engine's), the wall-clock ratio beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "bench/kglBenchKnots.h"
#include "kits/gs/bench/occt_anchor.h"
#include "kits/nl/bench/occt_surface_anchor.h"
#include "nurbs/kglNURBS.h"

namespace {

constexpr int kPoints = 40, kOrder = 4, kInserted = 100;

struct Data {
    std::vector<kglVector4> points;
    std::vector<double> knots, inserted;
    Data() {
        for (int i = 0; i < kPoints; i++) {
            double s = std::sin(1.7 * i);
            points.push_back({double(i), std::sin(0.4 * i), std::cos(0.3 * i), 0.75 + 0.5 * s * s});
        }
        for (int i = 0; i < kPoints + kOrder; i++) knots.push_back(std::clamp(i - kOrder + 1, 0, kPoints - kOrder + 1));
        // New values spread over the domain, none on an existing knot.
        for (int i = 0; i < kInserted; i++) inserted.push_back((i + 0.37) * (kPoints - kOrder + 1) / kInserted);
    }
};

void Report(benchmark::State& state, int reps, const kglBenchTime& own, const kglBenchTime& engine) {
    state.counters["ours_us"] = own.cpu * 1e6 / reps;
    state.counters["engine_us"] = engine.cpu * 1e6 / reps;
    kglBenchRatio(state, "ratio", own, engine);
}

gs_anchor::Curve* EngineCurve(const Data& d) {
    return gs_anchor::MakeCurve(&d.points[0].x, kPoints, d.knots.data(), kOrder);
}

void BM_InsertKnots(benchmark::State& state) {
    const int reps = 2000;
    Data d;
    kglNURBS proto;
    proto.Set(d.points.data(), d.knots.data(), kOrder, kPoints, 1, nullptr, 0);
    gs_anchor::Curve* engine = EngineCurve(d);
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < reps; r++) {
                kglNURBS n;
                n.Copy(proto);
                for (double x : d.inserted) n.InsertKnot(x, 1, 0);
                benchmark::DoNotOptimize(n.GetPointsSize());
            }
        });
        kglBenchTime theirs = Timed([&] { gs_anchor::InsertKnots(engine, d.inserted.data(), kInserted, reps); });
        Report(state, reps, own, theirs);
    }
    gs_anchor::Free(engine);
}
BENCHMARK(BM_InsertKnots)->Iterations(1)->Unit(benchmark::kMillisecond);

// Rising values over the domain, none on an existing knot; ours takes the range ends first
// and last, which it maps its list by.
std::vector<double> RefinementValues(int count)
{
    const double end = kPoints - kOrder + 1;
    std::vector<double> values{0};
    for (int i = 0; i < count; i++) values.push_back((i + 0.37) * end / count);
    values.push_back(end);
    return values;
}

// Refines reps fresh copies of the record by the values.
void RefineCopies(const kglNURBS& proto, const std::vector<double>& values, int reps)
{
    for (int r = 0; r < reps; r++) {
        kglNURBS n;
        n.Copy(proto);
        std::vector<double> list = values;
        n.RefineKnots(list.data(), uint32_t(list.size()), 0, 0);
        benchmark::DoNotOptimize(n.GetPointsSize());
    }
}

void BM_RefineKnots(benchmark::State& state) {
    const int count = int(state.range(0)), reps = std::max(1, 100'000 / count);
    Data d;
    kglNURBS proto;
    proto.Set(d.points.data(), d.knots.data(), kOrder, kPoints, 1, nullptr, 0);
    gs_anchor::Curve* engine = EngineCurve(d);
    const std::vector<double> values = RefinementValues(count);
    for (auto _ : state) {
        kglBenchTime own = Timed([&] { RefineCopies(proto, values, reps); });
        kglBenchTime theirs = Timed([&] { gs_anchor::RefineKnots(engine, values.data() + 1, count, reps); });
        Report(state, reps, own, theirs);
    }
    gs_anchor::Free(engine);
}
// Argument: values inserted.
BENCHMARK(BM_RefineKnots)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RefineSurfaceKnots(benchmark::State& state) {
    constexpr int kRows = 8;
    const int count = int(state.range(0)), reps = std::max(1, 100'000 / count);
    Data d;
    std::vector<kglVector4> points;
    for (int j = 0; j < kRows; j++)
        for (const kglVector4& p : d.points) points.push_back({p.x, p.y, p.z + 0.5 * j * p.w, p.w});
    const std::vector<double> vKnots = ClampedUniform(kRows, kOrder);
    kglNURBS proto;
    proto.Set(points.data(), d.knots.data(), kOrder, kPoints, kRows, vKnots.data(), kOrder);
    std::vector<double> xyzw;
    for (const kglVector4& p : points) xyzw.insert(xyzw.end(), {p.x, p.y, p.z, p.w});
    std::unique_ptr<nl_anchor::Surface, void (*)(nl_anchor::Surface*)> engine(
        nl_anchor::MakeSurface(xyzw.data(), kPoints, kRows, d.knots.data(), kOrder, vKnots.data(), kOrder),
        nl_anchor::Free);
    const std::vector<double> values = RefinementValues(count);
    for (auto _ : state) {
        kglBenchTime own = Timed([&] { RefineCopies(proto, values, reps); });
        kglBenchTime theirs = Timed([&] { nl_anchor::RefineUKnots(engine.get(), values.data() + 1, count, reps); });
        Report(state, reps, own, theirs);
    }
}
// Argument: values inserted.
BENCHMARK(BM_RefineSurfaceKnots)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ElevateDegree(benchmark::State& state) {
    const int reps = 20000;
    Data d;
    kglNURBS proto;
    proto.Set(d.points.data(), d.knots.data(), kOrder, kPoints, 1, nullptr, 0);
    gs_anchor::Curve* engine = EngineCurve(d);
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < reps; r++) {
                kglNURBS n;
                n.Copy(proto);
                n.ElevateDegree(1);
                benchmark::DoNotOptimize(n.GetPointsSize());
            }
        });
        kglBenchTime theirs = Timed([&] { gs_anchor::IncreaseDegree(engine, reps); });
        Report(state, reps, own, theirs);
    }
    gs_anchor::Free(engine);
}
BENCHMARK(BM_ElevateDegree)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
