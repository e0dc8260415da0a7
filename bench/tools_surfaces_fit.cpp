// Speed and closeness of the point-cloud fit (N_fitsr1, as the point-cloud surface tool calls
// it) beside the engine's own surface approximation called directly, on one grid of 100 x 100
// points of a smooth relief at degree 3: ours with 10 x 10 control points (counts 9 and 9), the
// engine with the net it chooses for the tolerance 10^-argument (0.001, then 0.00001 to come
// near our closeness). The counters give both processor times per fit,
// their ratio (ours / engine's) with the wall-clock ratio beside it, the farthest distance of a
// point from each surface and the engine's control-point counts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/nl/bench/occt_surface_anchor.h"
#include "kits/nl/gwNLib.h"

namespace {

constexpr int kSide = 100;
constexpr int kCount = 9;
constexpr int kReps = 20;

struct Grid {
    std::vector<gwNLib::point> points;
    std::vector<double> u, v, xyz;
};

Grid Relief()
{
    Grid g;
    for (int j = 0; j < kSide; j++)
        for (int i = 0; i < kSide; i++) {
            const double x = double(i) / (kSide - 1), y = double(j) / (kSide - 1);
            const double z = 0.3 * std::sin(3 * x) * std::cos(2 * y) + 0.2 * x * y;
            g.points.push_back({x, y, z});
            g.u.push_back(x);
            g.v.push_back(y);
            g.xyz.insert(g.xyz.end(), {x, y, z});
        }
    return g;
}

bool Fit(const Grid& g, gwNLib::surface& s, gwNLib::context& ctx)
{
    return N_fitsr1(g.points.data(), nullptr, g.u.data(), g.v.data(), int32_t(g.points.size()) - 1, nullptr, nullptr,
                    kCount, kCount, 3, 3, 0, nullptr, 1, 2, 1, 0, &s, &ctx) == gwNLib::NL_OK;
}

// Our fitted record as the engine's surface, to measure both by one projector.
nl_anchor::Surface* AsEngineSurface(const gwNLib::surface& s)
{
    const int nu = s.net->n + 1, nv = s.net->m + 1;
    std::vector<double> xyzw;
    for (int j = 0; j < nv; j++)
        for (int i = 0; i < nu; i++) {
            const gwNLib::hpoint& p = s.net->Pw[i][j];
            xyzw.insert(xyzw.end(), {p.x, p.y, p.z, 1});
        }
    return nl_anchor::MakeSurface(xyzw.data(), nu, nv, s.knu->U, s.p + 1, s.knv->U, s.q + 1);
}

void BM_FitGridBesideEngine(benchmark::State& state)
{
    const Grid g = Relief();
    const double tolerance = std::pow(10.0, -double(state.range(0)));
    for (auto _ : state) {
        kglBenchTime own = Timed([&] {
            for (int r = 0; r < kReps; r++) {
                kglNLibScope scope;
                gwNLib::surface s;
                benchmark::DoNotOptimize(Fit(g, s, scope.ctx));
            }
        });
        int poles[2] = {0, 0};
        kglBenchTime theirs = Timed([&] {
            for (int r = 0; r < kReps; r++)
                nl_anchor::Free(nl_anchor::FitGrid(g.xyz.data(), kSide, kSide, 3, tolerance, poles));
        });
        state.counters["ours_ms"] = own.cpu * 1e3 / kReps;
        state.counters["engine_ms"] = theirs.cpu * 1e3 / kReps;
        kglBenchRatio(state, "ratio", own, theirs);

        kglNLibScope scope;
        gwNLib::surface s;
        if (!Fit(g, s, scope.ctx)) {
            state.SkipWithError("the fit failed");
            return;
        }
        nl_anchor::Surface* ours = AsEngineSurface(s);
        nl_anchor::Surface* engine = nl_anchor::FitGrid(g.xyz.data(), kSide, kSide, 3, tolerance, poles);
        state.counters["ours_farthest"] = nl_anchor::FarthestDistance(ours, g.xyz.data(), kSide * kSide);
        state.counters["engine_farthest"] = engine ? nl_anchor::FarthestDistance(engine, g.xyz.data(), kSide * kSide) : -1;
        state.counters["engine_poles_u"] = poles[0];
        state.counters["engine_poles_v"] = poles[1];
        nl_anchor::Free(ours);
        nl_anchor::Free(engine);
    }
}
BENCHMARK(BM_FitGridBesideEngine)->Arg(3)->Arg(5)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
