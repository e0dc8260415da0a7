// Speed of the surface kernel's curvature texture: DrawCurvatureMap of a 16 x 16 bicubic at its
// full 256 x 256 samples (Gaussian curvature, rebuilt every run) beside Open CASCADE's local
// properties (GeomLProp_SLProps) at the same samples. The counters give both processor times
// and their ratio (ours / engine's), the wall-clock ratio beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "bench/kglBenchClock.h"
#include "kits/nl/bench/occt_surface_anchor.h"
#include "scene/draw/kglDrawHooks.h"
#include "leaves/LK_NurbsSurf.h"
#include "leaves/kglSurfaceAnalysis.h"
#include "bench/kglBenchKnots.h"

namespace {

constexpr int kPoints = 16;
constexpr int kSide = 256;

void BM_CurvatureMap(benchmark::State& state) {
    kglRecordingLorix display;
    kglSetLorix(&display);
    LK_NurbsSurf kernel;
    auto* surface = new kglLKLD_NurbsSurfDesc;
    std::vector<double> xyzw;
    for (int j = 0; j < kPoints; j++)
        for (int i = 0; i < kPoints; i++) {
            const kglVector4 p(i, j, std::sin(0.5 * i) * std::cos(0.4 * j), 1);
            surface->mshPoints.Append(p);
            xyzw.insert(xyzw.end(), {p.x, p.y, p.z, p.w});
        }
    const std::vector<double> knots = ClampedUniform(kPoints, 4);
    for (double k : knots) {
        surface->mshKnotsU.Append(k);
        surface->mshKnotsV.Append(k);
    }
    surface->nOrderU = surface->nOrderV = 4;
    surface->nPointsU = surface->nPointsV = kPoints;
    kernel.lkldData.mshpSurfs.Append(surface);
    std::unique_ptr<nl_anchor::Surface, void (*)(nl_anchor::Surface*)> engine(
        nl_anchor::MakeSurface(xyzw.data(), kPoints, kPoints, knots.data(), 4, knots.data(), 4), nl_anchor::Free);

    kglBenchTime own, theirs;
    double sum = 0;
    for (auto _ : state) {
        surface->nDrawState |= 4;
        own += Timed([&] { kernel.DrawCurvatureMap(CURVATURE_GAUSSIAN, 0, nullptr, nullptr); });
        theirs += Timed([&] { sum += nl_anchor::CurvatureGrid(engine.get(), kSide); });
    }
    benchmark::DoNotOptimize(sum);
    state.counters["ours_ms"] = own.cpu * 1e3 / double(state.iterations());
    state.counters["engine_ms"] = theirs.cpu * 1e3 / double(state.iterations());
    kglBenchRatio(state, "ratio", own, theirs);
    kglSetLorix(nullptr);
}
BENCHMARK(BM_CurvatureMap)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
