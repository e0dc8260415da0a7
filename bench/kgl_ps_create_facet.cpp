// Entity creation and faceting through the kernel, each beside the engine's own calls for the same
// work: a bare block made and deleted; slabs of 2 x 2, 4 x 4 and 6 x 6 bumps (26, 86 and 186
// faces) faceted into tables fresh, and again once faceted at the same tolerances. The ratios of
// our processor time to the engine's, with the wall-clock ones beside, close the run.
#include <benchmark/benchmark.h>

#include "bench/kglpsBenchBlocks.h"
#include "bench/main/kglBenchRatios.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/bench/occt_anchor.h"

namespace {

constexpr double kChord = 0.01, kAngle = 0.3490658503988;

void BM_CreateBlock(benchmark::State& state)
{
    kglpsSession::Start(nullptr);
    for (auto _ : state) {
        const int body = kglpsBenchBlock(1, 2, 3, 0, 0, 0);
        PK_ENTITY_delete(1, &body);
    }
    kglpsSession::Stop();
}
BENCHMARK(BM_CreateBlock)->Unit(benchmark::kMicrosecond);

void BM_AnchorMakeBox(benchmark::State& state)
{
    for (auto _ : state) pk_anchor::MakeAndFreeBlock();
}
BENCHMARK(BM_AnchorMakeBox)->Unit(benchmark::kMicrosecond);

// Every table, as the program's faceting asks them.
PK_TOPOL_facet_2_o_t FacetOptions()
{
    PK_TOPOL_facet_2_o_t o{};
    o.control.chord_tolerance = {PK_LOGICAL_true, kChord};
    o.control.angular_tolerance = {PK_LOGICAL_true, kAngle};
    for (PK_LOGICAL_t& want : o.choice.want)
        want = PK_LOGICAL_true;
    return o;
}

int Facet(int body, const PK_TOPOL_facet_2_o_t& options)
{
    PK_TOPOL_facet_2_r_t tables{};
    PK_TOPOL_facet_2(1, &body, nullptr, &options, &tables);
    const int count = tables.number_of_tables;
    PK_TOPOL_facet_2_r_f(&tables);
    return count;
}

// The body faceted once before the timing when meshed is asked: the kernel's second request at
// the same tolerances beside the engine's mesher finding its mesh in place. A fresh request
// facets a copy never faceted, made and deleted outside the timing, as the engine meshes a copy.
void Facets(benchmark::State& state, bool meshed)
{
    kglpsSession::Start(nullptr);
    const int body = kglpsBenchBumpyBlock(int(state.range(0)));
    const PK_TOPOL_facet_2_o_t options = FacetOptions();
    if (meshed)
        Facet(body, options);
    for (auto _ : state) {
        int faceted = body;
        if (!meshed) {
            state.PauseTiming();
            PK_ENTITY_copy(body, &faceted);
            state.ResumeTiming();
        }
        state.counters["tables"] = Facet(faceted, options);
        if (!meshed) {
            state.PauseTiming();
            PK_ENTITY_delete(1, &faceted);
            state.ResumeTiming();
        }
    }
    kglpsSession::Stop();
}

void AnchorMeshes(benchmark::State& state, bool meshed)
{
    pk_anchor::Shape* shape = pk_anchor::MakeBumpyBlock(int(state.range(0)));
    if (meshed)
        pk_anchor::MeshAndRead(shape, kChord, kAngle);
    for (auto _ : state)
        state.counters["triangles"] = meshed ? pk_anchor::MeshAndRead(shape, kChord, kAngle)
                                             : pk_anchor::MeshCopyAndRead(shape, kChord, kAngle);
    pk_anchor::Free(shape);
}

void BM_FacetFresh(benchmark::State& state) { Facets(state, false); }
void BM_AnchorMeshFresh(benchmark::State& state) { AnchorMeshes(state, false); }
void BM_FacetMeshed(benchmark::State& state) { Facets(state, true); }
void BM_AnchorMeshMeshed(benchmark::State& state) { AnchorMeshes(state, true); }
BENCHMARK(BM_FacetFresh)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorMeshFresh)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacetMeshed)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorMeshMeshed)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kglBenchRunWithRatios(argc, argv,
                                 {{"BM_CreateBlock", "BM_AnchorMakeBox"},
                                  {"BM_FacetFresh/2", "BM_AnchorMeshFresh/2"},
                                  {"BM_FacetFresh/4", "BM_AnchorMeshFresh/4"},
                                  {"BM_FacetFresh/6", "BM_AnchorMeshFresh/6"},
                                  {"BM_FacetMeshed/2", "BM_AnchorMeshMeshed/2"},
                                  {"BM_FacetMeshed/4", "BM_AnchorMeshMeshed/4"},
                                  {"BM_FacetMeshed/6", "BM_AnchorMeshMeshed/6"}});
}
