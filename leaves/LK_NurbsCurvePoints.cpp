// The curve kernel's control points: handing them out for editing, the joined ends that follow
// a moved end, the marks, and the pending offsets that preview moves before they are applied.
#include <algorithm>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "leaves/LK_NurbsCurve.h"
#include "leaves/kglNurbsPointEditing.h"

// Rebuilds `out` and `mshSelPoints` in step, so entry k of `out` and record k of `mshSelPoints`
// name the same control point. `PointsMoved` relies on these records later.
intptr_t LK_NurbsCurve::GetSelected(kglFastMesh<kglVector4*>* out)
{
    // This is cleared before the null check, so even a call with no output list forgets the
    // earlier hand-out, and a following `PointsMoved` drags nothing.
    mshSelPoints.Clear();
    if (!out)
        return 0;
    out->Clear();
    for (kglLKLD_NurbsCurveDesc* c : Curves()) {
        // A flag list shorter than the point list leaves the extra points unmarked. For example, 5
        // points with 3 flags only look at points 0 to 2.
        uint32_t n = std::min(c->mshPoints.GetCount(), c->mshPointFlags.GetCount());
        for (uint32_t j = 0; j < n; j++) {
            if (!c->mshPointFlags[j])
                continue;
            if (!out->Append(c->mshPoints.ItemPtr(j)))
                return 0;
            if (!mshSelPoints.Append({c, int32_t(j)})) {
                // Undoing the pointer keeps both lists the same length when the record cannot be
                // stored. The call then returns 0 with the pairs collected so far.
                out->RemoveLast();
                return 0;
            }
        }
    }
    return 1;
}

intptr_t LK_NurbsCurve::CountSelected() const
{
    intptr_t n = 0;
    // Counts every nonzero mark in each curve's flag list, whatever that curve's point count.
    for (const kglLKLD_NurbsCurveDesc* c : lkldData.mshpCurves)
        for (unsigned char mark : c->mshPointFlags)
            n += mark != 0;
    return n;
}

// Only the master side of a join drags the other curve's end along.
intptr_t LK_NurbsCurve::PointsMoved()
{
    for (const CurvePointDesc& p : mshSelPoints) {
        // A record left from before the curve was removed or cut short drags nothing.
        kglLKLD_NurbsCurveDesc* c = p.pDesc;
        if (lkldData.IndexOf(c) < 0 || p.nIndex < 0 || uint32_t(p.nIndex) >= c->mshPoints.GetCount())
            continue;
        uint32_t n = c->mshPoints.GetCount();
        for (int e = 0; e < 2; e++) {
            const kglLKLD_NurbsCurveJoin& join = c->rgJoin[e];
            // Join 0 follows point 0 and join 1 follows point n-1. In a 4-point curve, moving
            // index 3 checks only `rgJoin[1]`. In a 1-point curve, index 0 checks both joins.
            bool atEnd = e == 0 ? p.nIndex == 0 : uint32_t(p.nIndex) == n - 1;
            if (!atEnd || !join.pCurve || !join.bMaster || !join.pCurve->mshPoints.GetCount())
                continue;
            // Only the master side writes the partner's end, so a partner moving its own end does
            // not push this curve back.
            join.pCurve->EndPoint(join.nEnd) = c->mshPoints[uint32_t(p.nIndex)];
        }
    }
    // This runs after all drags, whether or not any took place.
    Invalidate(nullptr, 0);
    return 0;
}

// Appends to `out` without clearing it and records nothing in `mshSelPoints`, so edits through
// these pointers drag no joined ends. A failed append returns 0 and leaves the pointers already
// added in place.
intptr_t LK_NurbsCurve::GetAllPoints(kglFastMesh<kglVector4*>* out)
{
    if (!out)
        return 0;
    for (kglLKLD_NurbsCurveDesc* c : Curves())
        for (uint32_t j = 0; j < c->mshPoints.GetCount(); j++)
            if (!out->Append(c->mshPoints.ItemPtr(j)))
                return 0;
    return 1;
}

intptr_t LK_NurbsCurve::EnumPoints(kglFastMesh<kglVector4>* out)
{
    if (!out)
        return 0;
    intptr_t appended = 0;
    // Uses each curve's points with pending offsets applied. A curve whose insert fails adds
    // nothing to the returned count.
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        kglOffsetPoints scratch{int32_t(i)};
        const kglFastMesh<kglVector4>& points = EffectivePoints(i, scratch);
        if (out->InsertN(out->GetCount(), points.GetItems(), points.GetCount()))
            appended += points.GetCount();
    }
    return appended;
}


intptr_t LK_NurbsCurve::SetPointFlag(intptr_t global, unsigned char value)
{
    // `global` counts points across all curves in order. An index that `kglFindMark` cannot place
    // returns 0.
    unsigned char* mark = kglFindMark(lkldData.mshpCurves, global);
    if (!mark)
        return 0;
    *mark = value;
    return 1;
}

intptr_t LK_NurbsCurve::GetPointFlag(intptr_t global)
{
    const unsigned char* mark = kglFindMark(lkldData.mshpCurves, global);
    // An unknown index reads as 0, the same as an unmarked point.
    return mark ? *mark : 0;
}

intptr_t LK_NurbsCurve::SetAllPointFlags(unsigned char value)
{
    kglSetAllMarks(lkldData.mshpCurves, value);
    return 0;
}

intptr_t LK_NurbsCurve::GetPointFlags(kglFastMesh<unsigned char>* out)
{
    return kglAppendMarks(lkldData.mshpCurves, out);
}


const kglFastMesh<kglVector4>& LK_NurbsCurve::EffectivePoints(uint32_t i, kglOffsetPoints& scratch)
{
    // The returned list may be `scratch`'s own, so it stays usable only while `scratch` lives.
    scratch.index = int32_t(i);
    return *kglEffectivePoints(lkldData.mshpCurves, lkldData.smshOffsets, &scratch);
}

intptr_t LK_NurbsCurve::SetOffset(const kglPointOffset* offset)
{
    // A curve index outside the list is refused before anything is stored. Both outcomes return 0.
    if (!offset || offset->nDesc < 0 || uint32_t(offset->nDesc) >= Curves().GetCount() ||
        !kglSetPointOffset(lkldData.smshOffsets, *offset))
        return 0;
    // Only the curve whose offset changed is invalidated.
    Invalidate(Curves()[uint32_t(offset->nDesc)], 0);
    return 0;
}

intptr_t LK_NurbsCurve::ApplyOffsets()
{
    // Invalidation runs only when `kglApplyOffsets` reports a change. `LK_INVALIDATE_KEEP_BODIES`
    // is passed with it.
    if (kglApplyOffsets(lkldData.mshpCurves, lkldData.smshOffsets))
        Invalidate(nullptr, LK_INVALIDATE_KEEP_BODIES);
    return 0;
}

intptr_t LK_NurbsCurve::GetOffsetPoints(kglOffsetPoints* points)
{
    return kglMsgArg(kglEffectivePoints(lkldData.mshpCurves, lkldData.smshOffsets, points));
}

intptr_t LK_NurbsCurve::GetOffsets(kglFastMesh<kglPointOffset>* out, bool markedOnly)
{
    return kglCollectOffsets(lkldData.mshpCurves, lkldData.smshOffsets, out, markedOnly);
}

intptr_t LK_NurbsCurve::GetOffset(kglPointOffset* offset)
{
    if (offset && offset->nDesc >= 0 && offset->nPoint >= 0)
        offset->vOffset = kglGetPointOffset(lkldData.smshOffsets, offset->nDesc, offset->nPoint);
    return 0;
}

intptr_t LK_NurbsCurve::GetDescOffsets(intptr_t index)
{
    // An out-of-range index gives 0 instead of a record pointer.
    if (index < 0 || uintptr_t(index) >= lkldData.smshOffsets.GetCount())
        return 0;
    return kglMsgArg(lkldData.smshOffsets.ItemPtr(uint32_t(index)));
}

intptr_t LK_NurbsCurve::AddDescOffsets(intptr_t index, kglFastMesh<kglVector4>* points)
{
    if (points)
        kglAddOffsets(lkldData.smshOffsets, index, points->GetItems(), points->GetCount());
    return 0;
}

intptr_t LK_NurbsCurve::CopyOffsetsTo(kglLeaf* other)
{
    // Only leaves of kind id 0, the curve kind, take the copy.
    if (!other || other->kindId != 0)
        return 0;
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(other->SendKernel(LK_MSG_GET_DATA));
    // Replaces the other leaf's pending offsets wholesale. A leaf whose data is this kernel's own
    // is left untouched.
    if (data && data != &lkldData)
        data->smshOffsets = lkldData.smshOffsets;
    return 0;
}
