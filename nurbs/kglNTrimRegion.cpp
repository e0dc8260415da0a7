// kglNTrimRegion: opening loops, building their curves and dropping holes that stayed empty.
#include "nurbs/kglNTrimRegion.h"

#include <memory>
#include <new>

kglNTrimRegion::kglNTrimRegion() = default;

kglNTrimRegion::~kglNTrimRegion() {
    mshpHoles.Clear();
    mshLoopSizes.Clear();
    mshpOuter.Clear();
}

void kglNTrimRegion::Clear() {
    mshpOuter.Clear();
    mshLoopSizes.Clear();
    mshpHoles.Clear();
}

int kglNTrimRegion::AddLoop() {
    // Until the outer boundary has a curve, no hole is opened, so the first loop's curves go to
    // mshpOuter.
    if (mshpOuter.GetCount() == 0) return 1;
    return mshLoopSizes.Append(0) ? 1 : 0;
}

kglNCurve* kglNTrimRegion::BuildCurve() {
    // The unique_ptr deletes the curve when the append fails, so the region is left unchanged;
    // release hands the curve over once it is stored.
    std::unique_ptr<kglNCurve> curve(new (std::nothrow) kglNCurve);
    if (!curve) return nullptr;
    const uint32_t holes = mshLoopSizes.GetCount();
    if (holes == 0) {
        if (!mshpOuter.Append(curve.get())) return nullptr;
    } else {
        if (!mshpHoles.Append(curve.get())) return nullptr;
        // Counts the new curve into the hole opened last.
        mshLoopSizes[holes - 1]++;
    }
    return curve.release();
}

int kglNTrimRegion::DropEmptyLoop(int) {
    const uint32_t holes = mshLoopSizes.GetCount();
    // Only the last hole can be dropped, and only while its size is 0.
    if (holes && mshLoopSizes[holes - 1] == 0) mshLoopSizes.SetCount(holes - 1, 0);
    return 1;
}

int kglNTrimRegion::IsEmpty() {
    return mshpOuter.GetCount() == 0;
}
