// The skinning tools timed beside the engine's skin of the B-rep tools through the same sections,
// with the counters their benchmarks report.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/kglBenchToolDocument.h"
#include "kits/gs/bench/loft_anchor.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

// reps recomputes of the tool and reps engine skins: the processor times per surface, the surfaces
// in the result leaf and the control points of the first, and the ratio (ours / engine's).
inline void kglBenchBesideThruSections(benchmark::State& state, kglModelingTool& tool, kglLeaf& result,
                                       const gs_loft_anchor::Sections* engine, int reps)
{
    const kglBenchTime own = kglBenchRecomputes(tool, reps, -1);
    const kglBenchTime thru = Timed([&] { benchmark::DoNotOptimize(gs_loft_anchor::ThruSections(engine, reps)); });
    state.counters["ours_ms"] = own.cpu * 1e3 / reps;
    state.counters["thrusections_ms"] = thru.cpu * 1e3 / reps;
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(result.SendKernel(LK_MSG_GET_DATA));
    state.counters["ours_surfaces"] = data->mshpSurfs.GetCount();
    state.counters["ours_points"] = data->mshpSurfs.GetCount() ? data->mshpSurfs[0]->mshPoints.GetCount() : 0;
    kglBenchRatio(state, "ratio_thrusections", own, thru);
}
