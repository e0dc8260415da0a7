// A real part (a bracket of 15 faces: planes, rounded corners, a bored boss) imported into a
// surface leaf and exported again with sewing, beside the engine converting the same part's
// faces to B-surfaces and sewing them back; the ratio of our processor time to the engine's
// closes the run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/kglpsBenchExported.h"
#include "bench/main/kglBenchRatios.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kits/pk/bench/occt_anchor.h"
#include "kits/pk/testing/pk_shape_testing.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "scene/kglHostService.h"
#include "scene/kglMainFactories.h"

namespace {

constexpr double kSewTolerance = 0.001;
// The ratio takes the medians of repetitions: the first run pays for the process's first calls
// into the engine (symbol binding, heap growth), whichever side runs first.
constexpr int kRepetitions = 5;

void* Resolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

void BM_ImportAndExportPart(benchmark::State& state)
{
    kglpsPluginProc(-2, reinterpret_cast<intptr_t>(&Resolver), 0);
    kglInitTestNurbsLeafKinds();
    kglGetMainFactories().newNCurve = [] { return new kglNCurve; };
    kglGetMainFactories().newNSurface = [] { return new kglNSurface; };
    kglpsImport importer{kglpsImportOptions()};
    kglpsExportOptions exportOptions;
    exportOptions.SewGapBound = kSewTolerance;
    kglpsExport exporter(exportOptions);
    const int part = pk_testing::EngineBody(pk_testing::EngineShape::Bracket);
    for (auto _ : state) {
        kglTestNurbsLeaf surface(kglTestNurbsSurfKind);
        importer.Import(std::vector<int>{part}, 1, 1.0, surface.leaf);
        std::vector<int> bodies;
        kglpsExport::ExportResult result;
        exporter.Export(*surface.leaf, 1, 1.0, &bodies, &result);
        kglpsBenchCountAndDeleteBodies(state, bodies);
    }
    PK_ENTITY_delete(1, &part);
}
BENCHMARK(BM_ImportAndExportPart)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_AnchorConvertAndSewPart(benchmark::State& state)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "ordalis_bench_bracket.brep";
    pk_testing::WriteEngineShape(pk_testing::EngineShape::Bracket, file.c_str());
    pk_anchor::Shape* part = pk_anchor::ReadBinary(file.c_str());
    std::filesystem::remove(file);
    for (auto _ : state)
        state.counters["faces"] = pk_anchor::ConvertAndSewFaces(part, kSewTolerance);
    pk_anchor::Free(part);
}
BENCHMARK(BM_AnchorConvertAndSewPart)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv)
{
    return kglBenchRunWithRatios(argc, argv, {{"BM_ImportAndExportPart", "BM_AnchorConvertAndSewPart"}});
}
