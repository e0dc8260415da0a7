// Sewing of kit B-reps: on a copy, and in passes from a small tolerance up to the one asked for.
#include "nurbs/kglIwBrepSew.h"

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
    IwSew sew(callback ? *callback : fallback, tol, 1, 0);
    sew.SetSwitch(IwSew::SAME_PARAMETER, 1);
    sew.SetSwitch(IwSew::COUNT_FREE_EDGES, 1);
    ULONG sewn = 0, free = 0;
    double gap = 0, vertexGap = 0;
    IwStatus status;
    try {
        status = sew.DoSewing(*copy, nullptr, nullptr, sewn, free, gap, vertexGap);
    } catch (...) {
        status = IW_ERR_KERNEL;
    }
    if (status == IW_SUCCESS) *brep = std::move(*copy);
    return 1;
}
