// The bridge's unite with feature-id tracking and its body check of a 500-face body, each
// beside the engine called directly (Fuse with its history, the shape analyzer); the ratios
// of our processor time to the engine's, with the wall-clock ones beside, close the run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/kglpsBenchBlocks.h"
#include "bench/main/kglBenchRatios.h"
#include "kgl_ps/kglpsSession.h"
#include "kgl_ps/kglpsUtils.h"
#include "kits/pk/bench/occt_anchor.h"

namespace {

constexpr int kBumps = 10;  // 6 + 5 x 100 faces

void BM_UniteWithTracking(benchmark::State& state)
{
    kglpsSession::Start(nullptr);
    PK_BODY_boolean_o_t options{1, PK_boolean_unite_c};
    for (auto _ : state) {
        int a = kglpsBenchBlock(1, 1, 1, 0, 0, 0), b = kglpsBenchBlock(0.5, 2, 0.5, 0.25, -0.5, 0.25);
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
    int body = kglpsBenchBumpyBlock(kBumps);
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
    return kglBenchRunWithRatios(argc, argv,
                                 {{"BM_UniteWithTracking", "BM_AnchorFuseWithHistory"},
                                  {"BM_BodyCheck", "BM_AnchorShapeAnalyzer"}});
}
