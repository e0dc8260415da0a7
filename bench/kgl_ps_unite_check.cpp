// The bridge's unite with feature-id tracking and its body check of a 500-face body, each
// beside the engine called directly (Fuse with its history, the shape analyzer); the ratios
// of our time to the engine's close the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "bench/main/kglBenchRatios.h"
#include "core/kglCrashReport.h"
#include "kgl_ps/kglpsSession.h"
#include "kgl_ps/kglpsUtils.h"
#include "kits/pk/bench/occt_anchor.h"

namespace {

constexpr int kBumps = 10;  // 6 + 5 x 100 faces

int Block(double x, double y, double z, double cx, double cy, double cz)
{
    PK_VECTOR_t corner{{cx, cy, cz}};
    int body = 0;
    PK_BODY_create_solid_block(x, y, z, &corner, &body);
    return body;
}

int BumpyBlock()
{
    int base = Block(2.0 * kBumps, 2.0 * kBumps, 1, 0, 0, 0);
    std::vector<int> bumps;
    for (int i = 0; i < kBumps; ++i)
        for (int j = 0; j < kBumps; ++j)
            bumps.push_back(Block(1, 1, 1, 2.0 * i + 0.5, 2.0 * j + 0.5, 0.5));
    PK_BODY_boolean_o_t options{1, PK_boolean_unite_c};
    PK_BODY_boolean_2(base, int(bumps.size()), bumps.data(), &options, nullptr);
    return base;
}

void BM_UniteWithTracking(benchmark::State& state)
{
    kglpsSession::Start(nullptr);
    PK_BODY_boolean_o_t options{1, PK_boolean_unite_c};
    for (auto _ : state) {
        int a = Block(1, 1, 1, 0, 0, 0), b = Block(0.5, 2, 0.5, 0.25, -0.5, 0.25);
        PK_TOPOL_track_r_t tracking;
        PK_BODY_boolean_2(a, 1, &b, &options, &tracking);
        kglpsUtils::TrackFID(tracking);
        PK_TOPOL_track_r_f(&tracking);
        PK_ENTITY_delete(1, &a);
    }
    kglpsSession::Stop();
}
BENCHMARK(BM_UniteWithTracking)->Unit(benchmark::kMillisecond);

void BM_AnchorFuseWithHistory(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pk_anchor::UniteBlocksWithHistory());
}
BENCHMARK(BM_AnchorFuseWithHistory)->Unit(benchmark::kMillisecond);

void BM_BodyCheck(benchmark::State& state)
{
    kglpsSession::Start(nullptr);
    int body = BumpyBlock();
    int faces = 0;
    PK_BODY_ask_faces(body, &faces, nullptr);
    state.counters["faces"] = faces;
    for (auto _ : state) {
        std::vector<PK_check_fault_s> faults;
        benchmark::DoNotOptimize(kglpsUtils::CheckBody(body, &faults));
    }
    kglpsSession::Stop();
}
BENCHMARK(BM_BodyCheck)->Unit(benchmark::kMillisecond);

void BM_AnchorShapeAnalyzer(benchmark::State& state)
{
    pk_anchor::Shape* shape = pk_anchor::MakeBumpyBlock(kBumps);
    state.counters["faces"] = pk_anchor::FaceCount(shape);
    for (auto _ : state)
        benchmark::DoNotOptimize(pk_anchor::CheckShape(shape));
    pk_anchor::Free(shape);
}
BENCHMARK(BM_AnchorShapeAnalyzer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    kglCrashHandlerInstallAtStart();
    benchmark::Initialize(&argc, argv);
    kglBenchRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Ratio("BM_UniteWithTracking", "BM_AnchorFuseWithHistory");
    reporter.Ratio("BM_BodyCheck", "BM_AnchorShapeAnalyzer");
    benchmark::Shutdown();
}
