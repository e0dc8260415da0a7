// Speed of the loft through section curves (interpolation across at averaged chord parameters)
// beside the engine's own lofts on the same 20 cubic sections of 40 points: the B-spline surface
// through curves (GeomFill_NSections) and the B-rep skin (BRepOffsetAPI_ThruSections, a shell,
// not ruled). The counters give the processor times per loft and the ratios (ours / engine's),
// the wall-clock ratios beside them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/loft_anchor.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSLoft.h"

namespace {

constexpr int kSections = 20, kPoints = 40, kOrder = 4;

// Wavy open sections rising in z, each a little turned and swollen.
struct Data {
    std::vector<kglVector4> points;
    std::vector<double> knots;
    Data() {
        for (int k = 0; k < kSections; k++)
            for (int i = 0; i < kPoints; i++) {
                double a = 0.15 * i + 0.05 * k, r = 3 + std::sin(0.4 * k) + 0.3 * std::cos(0.7 * i);
                points.push_back(
                    {r * std::cos(a), r * std::sin(a), 1.5 * k + 0.2 * std::sin(0.5 * i), 1});
            }
        for (int i = 0; i < kPoints + kOrder; i++)
            knots.push_back(std::clamp(i - kOrder + 1, 0, kPoints - kOrder + 1) /
                            double(kPoints - kOrder + 1));
    }
    void Fill(kglNURBS* sections) const {
        for (int k = 0; k < kSections; k++)
            sections[k].Set(&points[size_t(k) * kPoints], knots.data(), kOrder, kPoints, 1, nullptr,
                            0);
    }
};

void BM_Loft(benchmark::State& state) {
    const int reps = 20;
    Data d;
    kglNURBSArray sections = kglNewNURBSArray(kSections);
    d.Fill(sections.get());
    kglNURBS probe;
    kglFastMesh<double> params;
    probe.LoftParameters(&params, sections.get(), kSections);
    gs_loft_anchor::Sections* engine =
        gs_loft_anchor::MakeSections(&d.points[0].x, kSections, kPoints, d.knots.data(), kOrder);
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < reps; r++) {
                kglNURBS s;
                s.Loft(sections.get(), kSections, 4);
                benchmark::DoNotOptimize(s.GetPointsSize());
            }
        });
        kglBenchTime fill = Timed([&] {
            benchmark::DoNotOptimize(gs_loft_anchor::NSections(engine, params.GetItems(), reps));
        });
        kglBenchTime skin =
            Timed([&] { benchmark::DoNotOptimize(gs_loft_anchor::ThruSections(engine, reps)); });
        state.counters["ours_us"] = own.cpu * 1e6 / reps;
        state.counters["nsections_us"] = fill.cpu * 1e6 / reps;
        state.counters["thrusections_us"] = skin.cpu * 1e6 / reps;
        kglBenchRatio(state, "ratio_nsections", own, fill);
        kglBenchRatio(state, "ratio_thrusections", own, skin);
    }
    gs_loft_anchor::Free(engine);
}
BENCHMARK(BM_Loft)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
