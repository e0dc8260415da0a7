// Trim data of a surface description for its kglNURBS surface.
#include "nurbs/kglSurfDescTrimData.h"

#include <new>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"

kglSurfDescTrimData::kglSurfDescTrimData() = default;
kglSurfDescTrimData::~kglSurfDescTrimData() = default;

bool kglSurfDescTrimData::Install(kglLKLD_NurbsSurfDesc& desc, kglNURBS& surface, int markedOnly,
                                  const CurveSteps& steps)
{
    kglLKLD_NurbsCurve& trims = desc.lkldTrims;
    // When BuildLoops fails or finds no loops, the call still reports success, but SetTrimData is
    // never called and the surface keeps whatever trim data it had before.
    if (!trims.BuildLoops(&loops, markedOnly) || loops.mshLoopSizes.GetCount() == 0)
        return true;
    const uint32_t n = loops.mshLoopCurves.GetCount();
    // There is one record per loop entry, so curves[e] lines up with loops.mshLoopCurves[e] and
    // with the loop sizes. The nothrow new yields null instead of throwing, which is reported as
    // false.
    curves.reset(new (std::nothrow) kglNURBS[n]);
    if (!curves)
        return false;
    data.nLoops = loops.mshLoopSizes.GetCount();
    // The data fields point into the arrays of loops and curves, so both must stay unchanged for
    // as long as the surface uses data.
    data.pCurvesPerLoop = loops.mshLoopSizes.GetItems();
    data.pLoopFlags = loops.mshLoopClosed.GetItems();
    data.nCurves = n;
    data.pCurves = curves.get();
    data.pCurveFlags = loops.mshLoopReversed.GetItems();
    // This keeps the masked bit itself, so the value is 0 or 4, not 0 or 1.
    data.nShrinkToTrims = desc.nFlags & 4;
    for (uint32_t e = 0; e < n; e++) {
        kglLKLD_NurbsCurveDesc* trim = trims.GetDesc(int(loops.mshLoopCurves[e]));
        // A record that is skipped stays default-constructed, which keeps the indices aligned with
        // the loop tables.
        if (!trim || trim->IsDegenerate(1e-6))
            continue;
        kglNURBS& c = curves[e];
        if (trim->nFlags & NURBS_DESC_PERIODIC) {
            c.Set(trim->mshPoints.GetItems(), trim->mshKnots.GetItems(), uint32_t(trim->nOrder),
                  trim->mshPoints.GetCount(), 1, nullptr, 0);
            c.MakePeriodic(0);
        } else {
            c.Attach(&trim->mshPoints, &trim->mshKnots, uint32_t(trim->nOrder), 1, nullptr, 0);
        }
        c.SetCurveSteps(steps(*trim));
    }
    surface.SetTrimData(&data);
    return true;
}
