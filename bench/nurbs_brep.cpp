// Speed of the conversion of surface descriptions into a sewn kit B-rep beside the engine's own
// face making and sewing on the same data: a 10 x 10 grid of bicubic patches whose borders meet
// exactly, sewn within the model tolerance. The counters give both processor times and their
// ratio (ours / engine's), the wall-clock ratio beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/kglBenchClock.h"
#include "kits/gs/IwBrep.h"
#include "kits/gs/bench/brep_anchor.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglSurfacesToIwBrep.h"

namespace {

constexpr int kGrid = 10;
constexpr double kTolerance = 0.001;

struct Grid {
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> descs;
    std::vector<double> xyz;  // 16 points per patch, first parameter fastest

    Grid() {
        for (int a = 0; a < kGrid; a++)
            for (int b = 0; b < kGrid; b++) {
                auto d = std::make_unique<kglLKLD_NurbsSurfDesc>();
                for (int l = 0; l < 4; l++)
                    for (int k = 0; k < 4; k++) {
                        double x = a + k / 3.0, y = b + l / 3.0, z = 0.3 * std::sin(x) * std::cos(y);
                        d->mshPoints.Append(kglVector4(x, y, z, 1));
                        xyz.insert(xyz.end(), {x, y, z});
                    }
                for (double t : {0, 0, 0, 0, 1, 1, 1, 1}) {
                    d->mshKnotsU.Append(t);
                    d->mshKnotsV.Append(t);
                }
                d->nOrderU = d->nOrderV = 4;
                d->nPointsU = d->nPointsV = 4;
                descs.Append(d.release());
            }
    }
};

// The range argument 1 gives the engine B-spline patches, the same data as ours; 0 Bezier patches.
void BM_SurfacesToBrep(benchmark::State& state) {
    const bool bspline = state.range(0) != 0;
    Grid grid;
    kglBenchTime own, engine;
    int runs = 0;
    for (auto _ : state) {
        own += Timed([&] {
            IwBrep brep;
            benchmark::DoNotOptimize(kglSurfacesToIwBrep(&grid.descs, kTolerance, &brep, 0));
        });
        engine += Timed([&] {
            benchmark::DoNotOptimize(
                gs_brep_anchor::SewPatches(grid.xyz.data(), kGrid * kGrid, kTolerance, bspline));
        });
        runs++;
    }
    state.counters["ours_ms"] = own.cpu * 1e3 / runs;
    state.counters["engine_ms"] = engine.cpu * 1e3 / runs;
    kglBenchRatio(state, "ratio", own, engine);
}
BENCHMARK(BM_SurfacesToBrep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
