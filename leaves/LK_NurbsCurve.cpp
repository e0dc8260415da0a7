// The curve kernel's message procedure, its life (clone, reset, copy, record), its entities
// (adding, removing, naming, selecting), invalidation, the box and merging leaves.
#include "leaves/LK_NurbsCurve.h"

#include <cstring>
#include <iterator>
#include <new>
#include <typeinfo>

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "core/kglStream.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/kglDefaultName.h"
#include "leaves/kglNurbsLeafBodies.h"
#include "leaves/kglNurbsLeafDraw.h"

namespace {

char16_t curveName[64];  // the default name last handed out
constexpr int32_t kCurveKind = 0;

// Shared by every curve kernel: a name stays valid until the next one is asked for.

bool LeafSelected(kglLeaf* leaf) { return leaf && (leaf->flags & NODE_FLAG_SELECTED); }

}  // namespace

intptr_t LK_NurbsCurve::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case LK_MSG_RELEASE:
            // Release passes through the reset message, so the removal of every curve is notified
            // before the kernel is deleted.
            Proc(LK_MSG_RESET, 0, 0);
            delete this;
            return 0;
        case LK_MSG_CLONE: return Clone();
        case LK_MSG_RESET: return ResetMsg();
        case LK_MSG_SAVE: return Save(reinterpret_cast<kglStream*>(a));
        case LK_MSG_LOAD: return Load(reinterpret_cast<kglStream*>(a));
        case LK_MSG_GET_SELECTED: return GetSelected(reinterpret_cast<kglFastMesh<kglVector4*>*>(a));
        case LK_MSG_RELEASE_SELECTED:
        // Both messages clear only the list of selected points; the curves and their selection
        // flags stay.
        case LK_MSG_RELEASE_ALL_POINTS: mshSelPoints.Clear(); return 0;
        case LK_MSG_COUNT_SELECTED: return CountSelected();
        case LK_MSG_GET_DATA: return kglMsgArg(&lkldData);
        case LK_MSG_GET_CLASS: return LEAF_CLASS_GEOMETRY;
        case LK_MSG_GET_KIND: return kCurveKind;
        case LK_MSG_DEFAULT_NAME: return DefaultName();
        case LK_MSG_DESC_COUNT: return Curves().GetCount();
        // An index at or past the curve count gives 0 instead of a curve.
        case LK_MSG_GET_DESC: return uintptr_t(a) < Curves().GetCount() ? kglMsgArg(Curves()[uint32_t(a)]) : 0;
        case LK_MSG_REMOVE_DESC: return RemoveDesc(Curve(a));
        case LK_MSG_NEW_DESC: return NewDesc(Curve(a));
        case LK_MSG_POINTS_MOVED: return PointsMoved();
        case LK_MSG_SET_LEAF: pLeaf = reinterpret_cast<kglLeaf*>(a); return 0;
        case LK_MSG_GET_DESC_NAME: return a ? kglMsgArg(Curve(a)->strName.GetBuffer()) : 0;
        case LK_MSG_SET_DESC_NAME: return a ? Curve(a)->strName.Set(reinterpret_cast<const char16_t*>(b)) : 0;
        case LK_MSG_INVALIDATE: return InvalidateMsg(Curve(a), b);
        case LK_MSG_COUNT_SELECTED_DESCS: return CountSelectedDescs();
        case LK_MSG_GET_SELECTED_DESCS:
            return GetSelectedDescs(reinterpret_cast<kglFastMesh<kglLKLD_NurbsCurveDesc*>*>(a));
        case LK_MSG_IS_DESC_SELECTED: return a ? Curve(a)->bSelected : 0;
        case LK_MSG_SELECT_DESC: return SelectDesc(Curve(a), int32_t(b));
        case LK_MSG_TOGGLE_DESC: return a ? SelectDesc(Curve(a), !Curve(a)->bSelected) : 0;
        case LK_MSG_SELECT_ALL_DESCS: return SelectAllDescs(int32_t(a), b != 0);
        case LK_MSG_DESC_INDEX: return lkldData.IndexOf(Curve(a));
        // Setting a tag reports 1 even when no curve is passed.
        case LK_MSG_SET_DESC_TAG:
            if (a)
                Curve(a)->nTag = int32_t(b);
            return 1;
        case LK_MSG_GET_DESC_TAG: return a ? Curve(a)->nTag : 0;
        // Each curve is announced as added, with its index, the way ResetMsg announces removals.
        case LK_MSG_INSERTED:
            for (uint32_t i = 0; i < Curves().GetCount(); i++)
                Notify(WORLD_EVENT_ENTITY_ADDED, Curves()[i], int32_t(i));
            return 0;
        // This box message returns 0 and LK_MSG_GET_BOUNDING_BOX returns 1; both unite the same
        // cached box.
        case LK_MSG_BOUNDING_BOX: BoundingBox(reinterpret_cast<kglBBox*>(a), reinterpret_cast<const kglMatrix44*>(b)); return 0;
        case LK_MSG_COPY_FROM: return CopyFromMsg(reinterpret_cast<const LK_NurbsCurve*>(a));
        case LK_MSG_CREATE_DESC: return CreateDesc(a);
        case LK_MSG_ENUM_POINTS: return EnumPoints(reinterpret_cast<kglFastMesh<kglVector4>*>(a));
        case LK_MSG_OWNS_DESC: return a && lkldData.IndexOf(Curve(a)) >= 0;
        case LK_MSG_MERGE_SELECTED: return MergeSelected(reinterpret_cast<kglLeaf*>(a));
        case LK_MSG_DELETE_SELECTED: return DeleteSelected(true);
        // Both pick filters accept everything.
        case LK_MSG_PICK_FILTER_A:
        case LK_MSG_PICK_FILTER_B: return 1;
        case LK_MSG_PICK_RAY: return PickRay(reinterpret_cast<const kglVector4*>(a), reinterpret_cast<kglVector4*>(b));
        case LK_MSG_PICK_TANGENT:
            return PickTangent(reinterpret_cast<const kglVector4*>(a), reinterpret_cast<kglVector4*>(b));
        case LK_MSG_GET_ALL_POINTS: return GetAllPoints(reinterpret_cast<kglFastMesh<kglVector4*>*>(a));
        // The kernel passes itself as a one-element list, so only its own curves are invalidated.
        case LK_MSG_ALL_POINTS_MOVED: {
            kglLeafKernel* self = this;
            MarkAllPointsMoved(&self, 1);
            return 0;
        }
        case LK_MSG_SET_POINT_FLAG: return SetPointFlag(a, static_cast<unsigned char>(b));
        case LK_MSG_GET_POINT_FLAG: return GetPointFlag(a);
        case LK_MSG_SET_ALL_POINT_FLAGS: return SetAllPointFlags(static_cast<unsigned char>(a));
        case LK_MSG_GET_POINT_FLAGS: return GetPointFlags(reinterpret_cast<kglFastMesh<unsigned char>*>(a));
        case LK_MSG_REPAIR: lkldData.Repair(); return 0;
        case LK_MSG_DELETE_UNSELECTED: return DeleteUnselected();
        case LK_MSG_COPY_DESC: return a && b ? Curve(a)->Copy(Curve(b)) : 0;
        case LK_MSG_SET_OFFSET: return SetOffset(reinterpret_cast<const kglPointOffset*>(a));
        case LK_MSG_APPLY_OFFSETS: return ApplyOffsets();
        case LK_MSG_CLEAR_OFFSETS:
            // The offsets go first, so the invalidation that follows frees the PK bodies built
            // with them.
            lkldData.smshOffsets.Clear();
            Invalidate(nullptr, 0);
            return 0;
        case LK_MSG_GET_OFFSET_POINTS: return GetOffsetPoints(reinterpret_cast<kglOffsetPoints*>(a));
        case LK_MSG_GET_SELECTED_OFFSETS: return GetOffsets(reinterpret_cast<kglFastMesh<kglPointOffset>*>(a), true);
        case LK_MSG_GET_ALL_OFFSETS: return GetOffsets(reinterpret_cast<kglFastMesh<kglPointOffset>*>(a), false);
        case LK_MSG_GET_OFFSET: return GetOffset(reinterpret_cast<kglPointOffset*>(a));
        case LK_MSG_GET_DESC_OFFSETS: return GetDescOffsets(a);
        case LK_MSG_RELEASE_DESC_OFFSETS: return 0;
        case LK_MSG_ADD_DESC_OFFSETS: return AddDescOffsets(a, reinterpret_cast<kglFastMesh<kglVector4>*>(b));
        case LK_MSG_COPY_OFFSETS_TO: return CopyOffsetsTo(reinterpret_cast<kglLeaf*>(a));
        case LK_MSG_IS_DEGENERATE: return IsDegenerate();
        case LK_MSG_GET_BOUNDING_BOX:
            BoundingBox(reinterpret_cast<kglBBox*>(a), reinterpret_cast<const kglMatrix44*>(b));
            return 1;
        case LK_MSG_COMB_BOUNDING_BOX: return CombBoundingBox(reinterpret_cast<kglBBox*>(a));
        case LK_MSG_SNAP_END_POINTS: return SnapEndPoints(reinterpret_cast<kglFastMesh<kglVector4>*>(a));
        case LK_MSG_SNAP_MID_POINTS: return SnapMidPoints(reinterpret_cast<kglFastMesh<kglVector4>*>(a));
        case LK_MSG_SNAP_TANGENTS: return SnapTangents(reinterpret_cast<kglFastMesh<kglVector4>*>(a));
        case LK_MSG_GET_PK_BODIES: return GetPKBodies(reinterpret_cast<const kglMatrix44*>(a));
        case LK_MSG_EXPORT_PK:
            return kglMsgArg(kglExportNurbsLeaf(pLeaf, reinterpret_cast<const kglMatrix44*>(a),
                                                reinterpret_cast<const double*>(b)));
        case LK_MSG_IMPORT_PK: return ImportPK(reinterpret_cast<const int32_t*>(a), b);
        case LK_MSG_SET_PK_BODIES: return SetPKBodies(reinterpret_cast<const int32_t*>(a), b);
        case LK_MSG_PK_BODY_OF_FID:
            return PKBodyOfFID(reinterpret_cast<const kglFeatureRef*>(a), reinterpret_cast<const kglMatrix44*>(b));
        case LK_MSG_ENSURE_PK_BODIES: return EnsurePKBodies();
        default:
            // Unhandled draw messages go to kglNurbsCurveDrawProc with the leaf and the data;
            // everything else goes to DefaultProc.
            if (kglIsNurbsDrawMessage(message))
                return kglNurbsCurveDrawProc(pLeaf, lkldData, message, a, b);
            return DefaultProc(message, a, b);
    }
}

void LK_NurbsCurve::Reset()
{
    // No notices are sent here; ResetMsg sends them before calling this.
    lkldData.Clear();
    mshSelPoints.Clear();
}

int LK_NurbsCurve::CopyFrom(const LK_NurbsCurve& other)
{
    Reset();
    // The data is reset either way; 1 only when Copy succeeds.
    return lkldData.Copy(&other.lkldData) ? 1 : 0;
}

void LK_NurbsCurve::Notify(int32_t code, kglLKLD_NurbsCurveDesc* curve, int32_t index)
{
    // Without a leaf no notice goes out.
    if (pLeaf)
        pLeaf->Send(NODE_MSG_NOTIFY, code, pLeaf, curve, index);
}

intptr_t LK_NurbsCurve::Clone() const
{
    auto* clone = new (std::nothrow) LK_NurbsCurve;
    if (!clone)
        return 0;
    if (!clone->CopyFrom(*this)) {
        delete clone;
        return 0;
    }
    return kglMsgArg(clone);
}

intptr_t LK_NurbsCurve::ResetMsg()
{
    // Removals are announced while the curves still exist, so each index matches the curve's
    // place.
    for (uint32_t i = 0; i < Curves().GetCount(); i++)
        Notify(WORLD_EVENT_ENTITY_REMOVED, Curves()[i], int32_t(i));
    Reset();
    return 1;
}

intptr_t LK_NurbsCurve::CopyFromMsg(const LK_NurbsCurve* other)
{
    // Listeners see every old curve removed and then every new one added. A null source leaves the
    // kernel empty. The result is 1 even when the copy fails.
    Proc(LK_MSG_RESET, 0, 0);
    if (other)
        CopyFrom(*other);
    Proc(LK_MSG_INSERTED, 0, 0);
    return 1;
}

intptr_t LK_NurbsCurve::Save(kglStream* stream)
{
    kglChunk chunk(kglChunkId("ldat"));
    return chunk.BeginWrite(stream) && lkldData.Write(pLeaf, stream) && chunk.EndWrite(stream);
}

intptr_t LK_NurbsCurve::Load(kglStream* stream)
{
    kglChunk chunk;
    if (!chunk.BeginRead(stream))
        return 0;
    // The chunk's size is passed to Read. A chunk with another id is skipped by EndRead. A failed
    // read returns 0 before EndRead.
    if (chunk.id == kglChunkId("ldat") && !lkldData.Read(stream, chunk.size))
        return 0;
    return chunk.EndRead(stream);
}

intptr_t LK_NurbsCurve::DefaultName() const
{
    const char16_t* name = kglFormatDefaultName(pLeaf, kCurveKind, "Curve #%d", curveName, std::size(curveName));
    // An empty string stands in when the formatter gives none, so the caller never gets null.
    return kglMsgArg(name ? name : u"");
}

intptr_t LK_NurbsCurve::NewDesc(kglLKLD_NurbsCurveDesc* before)
{
    // before is both the place and the source of the copy. For example, with curves [A,B,C] and
    // before = B, found is 1, the new curve goes to index 1 giving [A,new,B,C], and it takes B's
    // contents. A null before appends an empty curve. A before not in the list is appended at the
    // end, still copied.
    int found = before ? Curves().Find(before, 0) : -1;
    uint32_t position = found < 0 ? Curves().GetCount() : uint32_t(found);
    auto* curve = new (std::nothrow) kglLKLD_NurbsCurveDesc;
    if (!curve)
        return 0;
    // The new curve is selected exactly when its leaf is.
    curve->bSelected = LeafSelected(pLeaf);
    if (!Curves().Insert(position, curve)) {
        delete curve;
        return 0;
    }
    // If the copy fails, the curve is taken out of the list again and 0 is returned.
    if (before && !curve->Copy(before)) {
        lkldData.mshpCurves.Remove(position, 1);
        return 0;
    }
    Notify(WORLD_EVENT_ENTITY_ADDED, curve, int32_t(position));
    return kglMsgArg(curve);
}

intptr_t LK_NurbsCurve::RemoveDesc(kglLKLD_NurbsCurveDesc* curve)
{
    // The notice goes out before removal, so a listener still finds the curve at index i. Joins to
    // it are then freed. The caches are invalidated even when the curve is not this kernel's.
    int i = lkldData.IndexOf(curve);
    if (i >= 0) {
        Notify(WORLD_EVENT_ENTITY_REMOVED, curve, i);
        lkldData.mshpCurves.Remove(uint32_t(i), 1);
        lkldData.FreeJoinsTo(curve);
    }
    lkldData.nCacheFlags = -1;
    Invalidate(nullptr, 0);
    return 0;
}

intptr_t LK_NurbsCurve::CreateDesc(intptr_t what) const
{
    // Only what = 0 gives a curve, and that curve is not added to the list.
    return what == 0 ? kglMsgArg(new (std::nothrow) kglLKLD_NurbsCurveDesc) : 0;
}

intptr_t LK_NurbsCurve::InvalidateMsg(kglLKLD_NurbsCurveDesc* curve, intptr_t flags)
{
    lkldData.mshEdgeMids.Clear();
    // A comb-only invalidation sets draw state 2, any other sets -1. Tessellation is always
    // redone.
    int32_t drawState = (flags & LK_INVALIDATE_COMB_ONLY) ? 2 : -1;
    // A null curve invalidates every curve; otherwise only the curve passed.
    for (kglLKLD_NurbsCurveDesc* c : Curves()) {
        if (curve && c != curve)
            continue;
        c->nDrawState = drawState;
        c->nTessState = -1;
    }
    // -1 sets every cache bit, including bit 1, so the next BoundingBox rebuilds its box.
    lkldData.nCacheFlags = -1;
    // The PK bodies are kept only when asked and no offsets exist. For example, the keep flag with
    // 3 offsets still frees them.
    if (!(flags & LK_INVALIDATE_KEEP_BODIES) || lkldData.smshOffsets.GetCount()) {
        kglFreePKEntities(lkldData.pPKBodies);
        lkldData.pPKBodies = nullptr;
    }
    if (pLeaf) {
        kglLeafDisplayChanged(pLeaf);
        // Most leaves hold nothing cached: no message to empty an empty list.
        if (pLeaf->cached.GetCount())
            pLeaf->Send(NODE_MSG_CLEAR_CACHED);
    }
    return 0;
}

void LK_NurbsCurve::PrefetchInvalidateFields() const
{
    // Fields InvalidateMsg writes get a write hint, fields it only reads a read hint. Hints never
    // change any result.
    __builtin_prefetch(&lkldData.mshEdgeMids, 1);
    __builtin_prefetch(&lkldData.nCacheFlags, 1);
    __builtin_prefetch(&lkldData.smshOffsets);
    __builtin_prefetch(&lkldData.pPKBodies, 1);
    __builtin_prefetch(&pLeaf);
    __builtin_prefetch(lkldData.mshpCurves.GetItems());
}

void LK_NurbsCurve::PrefetchInvalidateTargets() const
{
    // Touches the draw and tessellation states of each curve and the leaf fields used by the
    // display change and the cached-list check.
    for (const kglLKLD_NurbsCurveDesc* c : lkldData.mshpCurves) {
        __builtin_prefetch(&c->nDrawState, 1);
        __builtin_prefetch(&c->nTessState, 1);
    }
    if (pLeaf) {
        __builtin_prefetch(&pLeaf->leafFlags, 1);
        __builtin_prefetch(&pLeaf->cached);
        __builtin_prefetch(&pLeaf->world);
    }
}

uint32_t LK_NurbsCurve::MarkAllPointsMoved(kglLeafKernel* const* kernels, uint32_t count)
{
    // How many kernels ahead the curves and the leaf are asked for; the kernel's own fields
    // twice as far.
    constexpr uint32_t ahead = 4;
    uint32_t n = 0;
    // Only the leading run of exactly LK_NurbsCurve kernels is handled. The count stops at the
    // first null or other type; typeid also stops at derived types.
    while (n < count && kernels[n] && typeid(*kernels[n]) == typeid(LK_NurbsCurve))
        n++;
    auto curve = [kernels](uint32_t i) { return static_cast<LK_NurbsCurve*>(kernels[i]); };
    // For example, with 12 curves, i = 0 prefetches the fields of kernel 8 and the targets of
    // kernel 4 before invalidating kernel 0. Near the end these look-aheads simply stop.
    for (uint32_t i = 0; i < n; i++) {
        if (i + 2 * ahead < n)
            curve(i + 2 * ahead)->PrefetchInvalidateFields();
        if (i + ahead < n)
            curve(i + ahead)->PrefetchInvalidateTargets();
        curve(i)->InvalidateMsg(nullptr, 0);
    }
    // n tells the caller how many kernels were handled; those after the run are untouched.
    return n;
}

intptr_t LK_NurbsCurve::CountSelectedDescs() const
{
    intptr_t n = 0;
    for (const kglLKLD_NurbsCurveDesc* c : lkldData.mshpCurves)
        n += c->bSelected != 0;
    return n;
}

intptr_t LK_NurbsCurve::GetSelectedDescs(kglFastMesh<kglLKLD_NurbsCurveDesc*>* out) const
{
    // A null list reports 1. An Append failure reports 0 and leaves the list partly filled.
    if (!out)
        return 1;
    out->Clear();
    for (kglLKLD_NurbsCurveDesc* c : lkldData.mshpCurves)
        if (c->bSelected && !out->Append(c))
            return 0;
    return 1;
}

intptr_t LK_NurbsCurve::SelectDesc(kglLKLD_NurbsCurveDesc* curve, int32_t value)
{
    if (!curve)
        return 0;
    // The notice carries index 0 whatever the curve's place.
    curve->bSelected = value;
    Notify(WORLD_EVENT_ENTITY_CHANGED, curve, 0);
    return 0;
}

intptr_t LK_NurbsCurve::SelectAllDescs(int32_t value, bool quiet)
{
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        Curves()[i]->bSelected = value;
        // A quiet call sets the flags without any notices.
        if (!quiet)
            Notify(WORLD_EVENT_ENTITY_CHANGED, Curves()[i], int32_t(i));
    }
    return 0;
}

// The curves are collected first: removing one shifts the list.
intptr_t LK_NurbsCurve::DeleteSelected(bool selected)
{
    kglFastMesh<kglLKLD_NurbsCurveDesc*> doomed;
    // selected true removes the selected curves, false the unselected ones. An Append failure
    // returns 0 before anything is removed.
    for (kglLKLD_NurbsCurveDesc* c : Curves())
        if ((c->bSelected != 0) == selected && !doomed.Append(c))
            return 0;
    for (kglLKLD_NurbsCurveDesc* c : doomed)
        Proc(LK_MSG_REMOVE_DESC, kglMsgArg(c), 0);
    return 0;
}

intptr_t LK_NurbsCurve::DeleteUnselected()
{
    // For example, 5 curves with 2 selected leave 3 unselected, which are deleted, and the result
    // is 1. With none selected or all selected nothing is deleted, so the leaf is never emptied
    // here.
    intptr_t unselected = intptr_t(Curves().GetCount()) - CountSelectedDescs();
    if (unselected == 0 || unselected == intptr_t(Curves().GetCount()))
        return 0;
    DeleteSelected(false);
    return 1;
}

intptr_t LK_NurbsCurve::IsDegenerate() const
{
    // 0 as soon as one curve is valid and longer than 1e-6. An empty leaf counts as degenerate.
    for (const kglLKLD_NurbsCurveDesc* c : lkldData.mshpCurves)
        if (c->IsValid(0) && !c->IsDegenerate(1e-6))
            return 0;
    return 1;
}

// The world adds many leaves into one box, so the cached box is united into the caller's.
intptr_t LK_NurbsCurve::BoundingBox(kglBBox* box, const kglMatrix44* m)
{
    const kglMatrix44 matrix = m ? *m : kglMatrix44();
    // The box is rebuilt when bit 1 is set or the matrix differs bytewise from the one it was
    // built with. A null m compares as a default-constructed matrix.
    if ((lkldData.nCacheFlags & 1) || std::memcmp(&matrix, &lkldData.mCache, sizeof matrix) != 0) {
        lkldData.bbCache.Reset();
        for (uint32_t i = 0; i < Curves().GetCount(); i++) {
            // Each curve gets a scratch holder with its own index for its effective points.
            kglOffsetPoints scratch{int32_t(i)};
            lkldData.bbCache.AddPoints(EffectivePoints(i, scratch), &matrix);
        }
        lkldData.mCache = matrix;
        lkldData.nCacheFlags &= ~1;
    }
    // A null box still refreshes the cache.
    if (box)
        box->Union(lkldData.bbCache);
    return 0;
}

intptr_t LK_NurbsCurve::MergeSelected(kglLeaf* other)
{
    // Only a leaf of the same kind can be merged.
    if (!pLeaf || !other || other->kindId != pLeaf->kindId)
        return 0;
    auto* source = reinterpret_cast<kglLKLD_NurbsCurve*>(other->SendKernel(LK_MSG_GET_DATA));
    if (!source)
        return 0;
    // Points of the other leaf land at the same place in space under this leaf.
    kglMatrix44 own, transfer, inverse;
    // The other leaf's global matrix is combined with the inverse of this leaf's, so copied points
    // keep their place in space.
    pLeaf->GetGlobalMatrix(&own, 0);
    other->GetGlobalMatrix(&transfer, 0);
    own.InvertGeneral(inverse);
    inverse.PreMultiply(transfer);
    const uint32_t first = Curves().GetCount();
    kglFastMesh<kglLKLD_NurbsCurveDesc*> sources;
    for (kglLKLD_NurbsCurveDesc* s : source->mshpCurves) {
        if (!s->bSelected)
            continue;
        auto* copy = new (std::nothrow) kglLKLD_NurbsCurveDesc;
        // On failure every curve appended by this merge is taken out of the list again and 0 is
        // returned.
        if (!copy || !Curves().Append(copy)) {
            delete copy;
            lkldData.mshpCurves.Remove(first, Curves().GetCount() - first);
            return 0;
        }
        if (!sources.Append(s) || !copy->Copy(s)) {
            lkldData.mshpCurves.Remove(first, Curves().GetCount() - first);
            return 0;
        }
        // The copy's points are moved into this leaf's space, its draw state is set to 1 and its
        // display list is freed.
        inverse.TransformPointsInPlace(copy->mshPoints.GetItems(), copy->mshPoints.GetCount());
        copy->nDrawState = 1;
        kglFreeDisplayList(copy->pDisplayList);
    }
    // Joins are fixed in a second pass because a partner's copy may come later in the list.
    for (uint32_t k = first; k < Curves().GetCount(); k++) {
        const kglLKLD_NurbsCurveDesc* s = sources[k - first];
        for (int e = 0; e < 2; e++) {
            // For example, with sources [S0,S1], first = 5 and S0's end joined to S1, S1 is found
            // at 1, so the copy at 5 is joined to Curves()[6]. Joins to unmerged curves are not
            // re-pointed.
            int copied = s->rgJoin[e].pCurve ? sources.Find(s->rgJoin[e].pCurve, 0) : -1;
            if (copied >= 0)
                Curves()[k]->rgJoin[e].Set(Curves()[first + uint32_t(copied)], s->rgJoin[e].nEnd, s->rgJoin[e].bMaster);
        }
        Notify(WORLD_EVENT_ENTITY_ADDED, Curves()[k], int32_t(k));
    }
    // Flag 1 makes the next BoundingBox rebuild. The result is 0 even when the merge succeeded.
    lkldData.nCacheFlags = 1;
    return 0;
}

intptr_t LK_NurbsCurve::CombBoundingBox(kglBBox* box)
{
    if (!box)
        return 0;
    // The box is emptied first; 0 comes back with it empty unless the world plots curvature for
    // this leaf.
    box->Reset();
    kglWorld* world = pLeaf ? pLeaf->GetWorld() : nullptr;
    if (!world || !world->curvaturePlotFlag || world->curvaturePlotLeaves.Find(pLeaf, 0) < 0)
        return 0;
    for (uint32_t i = 0; i < Curves().GetCount(); i++) {
        if (Curves()[i]->nOrder <= 2)
            continue;  // lines carry no comb
        // The comb is updated before its box is united.
        Curves()[i]->UpdateComb(world, pLeaf, int32_t(i));
        box->Union(Curves()[i]->bbComb);
    }
    return 1;
}
