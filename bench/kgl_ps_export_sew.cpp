// A surface leaf of 200 trimmed bicubic patches exported with sewing, beside the same faces
// made and sewn by the engine directly; the ratio of our processor time to the engine's closes the
// run (other work on the machine would charge either side for its waiting).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/kglpsBenchExported.h"
#include "bench/main/kglBenchRatios.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/bench/occt_anchor.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglMainFactories.h"

namespace {

constexpr int kPatchesU = 20, kPatchesV = 10;
constexpr double kMissingWeight = -1.7976931348623157e308;
constexpr double kSewTolerance = 0.001;
// The ratio takes the medians of repetitions: the first run pays for the process's first calls
// into the engine (symbol binding, heap growth), whichever side runs first.
constexpr int kRepetitions = 5;

class SurfaceKernel final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message == LK_MSG_RELEASE) {
            delete this;
            return 0;
        }
        return message == LK_MSG_GET_DATA ? kglMsgArg(&data) : DefaultProc(message, a, b);
    }
    kglLKLD_NurbsSurf data;
};

// Patch (i, j) over [i, i + 1] x [j, j + 1], bicubic on the engine's wavy sheet, trimmed by
// the boundary of its domain: one loop of four line trims, the engine side's four edges.
kglLKLD_NurbsSurfDesc* Patch(int i, int j)
{
    auto* desc = new kglLKLD_NurbsSurfDesc;
    for (int b = 0; b < 4; ++b)
        for (int a = 0; a < 4; ++a) {
            double x = i + a / 3.0, y = j + b / 3.0;
            desc->GetPoints()->Append(kglVector4(x, y, pk_anchor::WavyHeight(x, y), kMissingWeight));
        }
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
        desc->GetKnotsU()->Append(k);
        desc->GetKnotsV()->Append(k);
    }
    *desc->GetOrderU() = *desc->GetOrderV() = 4;
    *desc->GetCountU() = *desc->GetCountV() = 4;
    const kglVector4 corners[5] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        auto* trim = new kglLKLD_NurbsCurveDesc;
        trim->GetPoints()->Append(corners[k]);
        trim->GetPoints()->Append(corners[k + 1]);
        for (double t : {0.0, 0.0, 1.0, 1.0})
            trim->GetKnots()->Append(t);
        *trim->GetOrder() = 2;
        *trim->GetFlags() = NURBS_DESC_CLOSING;
        desc->GetTrims()->Append(trim);
    }
    desc->GetTrims()->FindJoins2D(1e-3, 1e-3);
    *desc->GetFlags() = 4;
    return desc;
}

void* Resolver(int service, int, int) { return service == 18 ? reinterpret_cast<void*>(&kglGetMain) : nullptr; }

void BM_ExportTrimmedLeafWithSewing(benchmark::State& state)
{
    kglpsPluginProc(-2, reinterpret_cast<intptr_t>(&Resolver), 0);
    kglGetMainFactories().newNCurve = [] { return new kglNCurve; };
    kglGetMainFactories().newNSurface = [] { return new kglNSurface; };
    kglpsExportOptions options;
    options.SewGapBound = kSewTolerance;
    options.CheckGeomBody = 0;
    kglpsExport exporter(options);
    kglLeaf leaf;
    leaf.kindId = 1;
    auto* kernel = new SurfaceKernel;
    leaf.kernel = kernel;
    for (int i = 0; i < kPatchesU; ++i)
        for (int j = 0; j < kPatchesV; ++j)
            kernel->data.GetList()->Append(Patch(i, j));
    for (auto _ : state) {
        std::vector<int> bodies;
        kglpsExport::ExportResult result;
        exporter.Export(leaf, 1, 1.0, &bodies, &result);
        kglpsBenchCountAndDeleteBodies(state, bodies);
    }
}
BENCHMARK(BM_ExportTrimmedLeafWithSewing)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_AnchorMakeAndSewFaces(benchmark::State& state)
{
    for (auto _ : state)
        state.counters["faces"] = pk_anchor::SewTrimmedBicubics(kPatchesU, kPatchesV, kSewTolerance, false);
}
BENCHMARK(BM_AnchorMakeAndSewFaces)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The same with the check of each sheet's trims the export asks the kernel for.
void BM_AnchorMakeCheckAndSewFaces(benchmark::State& state)
{
    for (auto _ : state)
        state.counters["faces"] = pk_anchor::SewTrimmedBicubics(kPatchesU, kPatchesV, kSewTolerance, true);
}
BENCHMARK(BM_AnchorMakeCheckAndSewFaces)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv)
{
    return kglBenchRunWithRatios(argc, argv, {{"BM_ExportTrimmedLeafWithSewing", "BM_AnchorMakeAndSewFaces"},
                                             {"BM_ExportTrimmedLeafWithSewing", "BM_AnchorMakeCheckAndSewFaces"}});
}
