// Speed of the relative-tolerance polyline of a curve beside the engine's tangential deflection
// called directly, on the same rational cubic of 40 points with the same chord tolerance. The
// counters give both processor times per polyline, their point counts and the ratio (ours /
// engine's), the wall-clock ratio beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/bench/occt_anchor.h"
#include "nurbs/kglCurvePolylines.h"
#include "nurbs/kglNCurve.h"

namespace {

constexpr int kReps = 5000;
constexpr double kFactor = 0.001;

void BM_CurvePolyline(benchmark::State& state) {
    std::vector<kglVector4> points;
    std::vector<double> xyzw, knots;
    for (int i = 0; i < 40; i++) {
        double w = 0.75 + 0.5 * std::sin(1.7 * i) * std::sin(1.7 * i);
        points.push_back({double(i), std::sin(0.4 * i), std::cos(0.3 * i), w});
        xyzw.insert(xyzw.end(), {double(i), std::sin(0.4 * i), std::cos(0.3 * i), w});
    }
    for (int i = 0; i < 44; i++) knots.push_back(std::clamp(i - 3, 0, 37));
    kglNCurve c;
    c.Set(points.data(), 40, knots.data(), 4, 0);
    gs_anchor::Curve* engine = gs_anchor::MakeCurve(xyzw.data(), 40, knots.data(), 4);
    double box[6];
    N_curbox(&c, box);
    const double chord = kFactor * kglBoxDiagonal(box);
    // One cut each first, so that neither timing pays for loading and binding the libraries.
    {
        kglPolylineList warm;
        kglAppendCurvePolyline(&c, kFactor, &warm);
        gs_anchor::TangentialDeflection(engine, chord, 1);
    }
    for (auto _ : state) {
        uint32_t ours = 0;
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < kReps; r++) {
                kglPolylineList list;
                kglAppendCurvePolyline(&c, kFactor, &list);
                ours = list.GetCount() ? list[0].GetCount() : 0;
            }
        });
        int theirs = 0;
        kglBenchTime engineTime = Timed([&] { theirs = gs_anchor::TangentialDeflection(engine, chord, kReps); });
        state.counters["ours_us"] = own.cpu * 1e6 / kReps;
        state.counters["engine_us"] = engineTime.cpu * 1e6 / kReps;
        state.counters["ours_points"] = ours;
        state.counters["engine_points"] = theirs;
        kglBenchRatio(state, "ratio", own, engineTime);
    }
    gs_anchor::Free(engine);
}
BENCHMARK(BM_CurvePolyline)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
