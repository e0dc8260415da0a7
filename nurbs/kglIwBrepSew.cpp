// Sewing of kit B-reps: on a copy, and in passes from a small tolerance up to the one asked for.
#include "nurbs/kglIwBrepSew.h"

#include <algorithm>
#include <memory>

#include "kits/gs/IwSew.h"

int kglIwSewBrep(IwBrep* brep, double tol, IwSewCallBack* callback) {
    if (!brep || !(tol >= 1e-12)) return 0;
    std::unique_ptr<IwBrep> copy;
    try {
        copy = std::make_unique<IwBrep>(*brep);
    } catch (...) {
        return 0;
    }
    IwSewCallBack fallback;
    // fallback is declared before sew, so whichever callback the conditional picks exists for as
    // long as sew does.
    IwSew sew(callback ? *callback : fallback, tol, 1, 0);
    sew.SetSwitch(IwSew::SAME_PARAMETER, 1);
    sew.SetSwitch(IwSew::COUNT_FREE_EDGES, 1);
    // DoSewing's counts and gaps are filled in here but not read afterwards.
    ULONG sewn = 0, free = 0;
    double gap = 0, vertexGap = 0;
    IwStatus status;
    try {
        status = sew.DoSewing(*copy, nullptr, nullptr, sewn, free, gap, vertexGap);
    } catch (...) {
        // A throw from the kit is turned into a failing status, so the copy is dropped and *brep
        // keeps its old contents.
        status = IW_ERR_KERNEL;
    }
    // The answer below is 1 whenever sewing ran, whatever status it ended with.
    if (status == IW_SUCCESS) *brep = std::move(*copy);
    return 1;
}

IwStatus kglSewBrepProgressive(IwBrep* brep, int* severalRegions, ULONG* sewnTotal,
                               double* largestGap, double* largestVertexGap, double tol) {
    *severalRegions = 0;
    *sewnTotal = 0;
    *largestGap = *largestVertexGap = 0;
    IwExtent3d box;
    IwStatus status = brep->CalculateBoundingBox(box);
    if (status != IW_SUCCESS) return status;
    double diagonal = box.MaximumDistance(box);
    if (diagonal < 1e-16) return IW_ERR_BAD_DATA;
    // Example: B-rep tolerance 0.01, diagonal 100, tol 0.01. The start is min(0.001, 1e-4) = 1e-4.
    // Passes run at 1e-4, 3e-4, 9e-4, 2.7e-3 and 8.1e-3 while free edges remain; then t = 0.0243
    // and the function returns.
    double t = std::min(brep->GetTolerance() / 10, diagonal * 1e-6);
    // Tripling a start of zero or below would never reach tol: such a B-rep tolerance is passed
    // over for the box's own scale.
    if (!(t > 0)) t = diagonal * 1e-6;
    for (bool first = true; t < tol; first = false) {
        IwSewCallBack callback;
        IwSew sew(callback, t, 1, 0);
        sew.SetSwitch(IwSew::SAME_PARAMETER, 1);
        // Only the first pass leaves local tolerances off.
        sew.SetSwitch(IwSew::LOCAL_TOLERANCES, first ? 0 : 1);
        sew.SetSwitch(IwSew::COUNT_FREE_EDGES, 1);
        ULONG sewn = 0, free = 0;
        double gap = 0, vertexGap = 0;
        status = sew.DoSewing(*brep, nullptr, nullptr, sewn, free, gap, vertexGap);
        // Passes sew *brep in place, so what earlier passes joined stays after a later failure;
        // this pass's counts are not added.
        if (status != IW_SUCCESS) return status;
        *sewnTotal += sewn;
        *largestGap = std::max(*largestGap, gap);
        *largestVertexGap = std::max(*largestVertexGap, vertexGap);
        // No free edges left: stop and go on to count regions.
        if (!free) break;
        t *= 3;
        // A tripled tolerance at or past tol returns here, so severalRegions stays 0.
        if (!(tol > t)) return IW_SUCCESS;
    }
    IwTA<IwRegion*> regions;
    brep->GetRegions(regions);
    *severalRegions = regions.GetSize() > 1;
    return IW_SUCCESS;
}
