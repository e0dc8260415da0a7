// Speed of kglNSurface beside the engine on the same data: a million evaluations of a rational
// bicubic of 10 x 10, 30 x 30 and 100 x 100 points for the point, the first and the second
// derivatives (D0, D1 and D2 of Open CASCADE's surface), and the tessellation of the 10 x 10
// surface trimmed by a circular hole beside BRepMesh on the same face at the same deflection.
// The counters give both processor times and their ratio (ours / engine's), the wall-clock
// ratio beside it; an evaluation ratio that stays flat as the net grows shows a cost that does
// not depend on the number of points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/nl/bench/occt_surface_anchor.h"
#include "nurbs/kglNSurface.h"
#include "bench/kglBenchKnots.h"

namespace {

constexpr int kSide = 1000;  // kSide x kSide evaluations
constexpr int kMeshRuns = 10;
constexpr double kDeflection = 0.001;

// A rational bicubic of side x side points.
struct Data {
    std::vector<kglVector4> points;
    std::vector<double> knots;
    kglNSurface surface;
    std::unique_ptr<nl_anchor::Surface, void (*)(nl_anchor::Surface*)> engine{nullptr, nl_anchor::Free};

    explicit Data(int side) : knots(ClampedUniform(side, 4)) {
        for (int j = 0; j < side; j++)
            for (int i = 0; i < side; i++) {
                double w = 0.75 + 0.5 * std::sin(1.7 * (i + 10 * j)) * std::sin(1.7 * (i + 10 * j));
                points.push_back({double(i), double(j), std::sin(0.5 * i) * std::cos(0.4 * j), w});
            }
        surface.Set(points.data(), uint32_t(side), knots.data(), 4, uint32_t(side), knots.data(), 4, 0, 0);
        std::vector<double> xyzw;
        for (const kglVector4& p : points) xyzw.insert(xyzw.end(), {p.x, p.y, p.z, p.w});
        engine.reset(nl_anchor::MakeSurface(xyzw.data(), side, side, knots.data(), 4, knots.data(), 4));
    }
};

void Report(benchmark::State& state, const kglBenchTime& own, const kglBenchTime& engine, double per) {
    state.counters["ours_ns"] = own.cpu * 1e9 / per;
    state.counters["engine_ns"] = engine.cpu * 1e9 / per;
    kglBenchRatio(state, "ratio", own, engine);
}

void BM_Evaluate(benchmark::State& state) {
    const int order = int(state.range(1));
    Data d(int(state.range(0)));
    const double end = d.knots.back();
    for (auto _ : state) {
        double p[3], su[3], sv[3], suu[3], svv[3], suv[3];
        kglBenchTime own = Timed([&] {
            for (int j = 0; j < kSide; j++) {
                const double v = end * j / (kSide - 1);
                for (int i = 0; i < kSide; i++) {
                    const double u = end * i / (kSide - 1);
                    if (order == 0)
                        d.surface.Evaluate(u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                    else if (order == 1)
                        d.surface.Evaluate(u, v, p, nullptr, su, sv, nullptr, nullptr, nullptr);
                    else
                        d.surface.Evaluate(u, v, p, nullptr, su, sv, suu, svv, suv);
                    benchmark::DoNotOptimize(p);
                    benchmark::DoNotOptimize(su);
                    benchmark::DoNotOptimize(suu);
                }
            }
        });
        kglBenchTime engine = Timed([&] { benchmark::DoNotOptimize(nl_anchor::EvaluateGrid(d.engine.get(), kSide, order)); });
        Report(state, own, engine, double(kSide) * kSide);
    }
}
// Arguments: points per side, derivative order.
BENCHMARK(BM_Evaluate)->ArgsProduct({{10, 30, 100}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TessellateWithHole(benchmark::State& state) {
    Data d(10);
    kglNTrimRegion* r = d.surface.GetTrimRegion();
    r->AddLoop();
    const kglVector4 corners[5] = {{0, 0, 0, 1}, {7, 0, 0, 1}, {7, 7, 0, 1}, {0, 7, 0, 1}, {0, 0, 0, 1}};
    const double k[7] = {0, 0, 1, 2, 3, 4, 4};
    r->BuildCurve()->Set(corners, 5, k, 2, 0);
    r->DropEmptyLoop(0);
    r->AddLoop();
    kglNCurve* hole = r->BuildCurve();
    hole->SetCircle({3.5, 3.5, 0, 1}, 2);
    r->DropEmptyLoop(0);
    // The engine's face gets the same hole curve.
    std::vector<double> xyw;
    for (int32_t i = 0; i <= hole->pol->n; i++) {
        const gwNLib::hpoint& h = hole->pol->Pw[i];
        const double w = h.w == gwNLib::NL_W0 ? 1.0 : h.w;
        xyw.insert(xyw.end(), {h.x / w, h.y / w, w});
    }
    std::unique_ptr<nl_anchor::Face, void (*)(nl_anchor::Face*)> face(
        nl_anchor::MakeFaceWithHole(d.engine.get(), xyw.data(), hole->pol->n + 1, hole->knt->U, hole->p + 1),
        nl_anchor::Free);
    for (auto _ : state) {
        // Runs alternate, so that a machine busy with other work weighs on both alike.
        kglBenchTime own, engine;
        int triangles = 0;
        for (int i = 0; i < kMeshRuns; i++) {
            own += Timed([&] { d.surface.Tessellate(kDeflection, 0, 0); });
            engine += Timed([&] { triangles = nl_anchor::Mesh(face.get(), kDeflection); });
        }
        Report(state, own, engine, kMeshRuns);
        state.counters["vertices"] = d.surface.GetTess()->GetCount();
        state.counters["engine_triangles"] = triangles;
    }
}
BENCHMARK(BM_TessellateWithHole)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
