// The NURBS surface kernel: entities with their running indices, selection, point editing and
// offsets, invalidation of the caches, merging, the box and the "ldat" record. Kit B-reps are in
// LK_NurbsSurfBrep.cpp, drawing in kglNurbsLeafDraw.cpp.
#include "leaves/LK_NurbsSurf.h"

#include <cstring>
#include <new>

#include "core/kglStream.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/kglDefaultName.h"
#include "leaves/kglEmbedOffsets.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglNurbsLeafDraw.h"
#include "leaves/kglNurbsPointEditing.h"

namespace {

// Sits at namespace level, so one buffer serves every kernel of this kind and each
// LK_MSG_DEFAULT_NAME request writes into the same storage.
char16_t surfaceName[64];  // the default name last handed out
constexpr int32_t kSurfKind = 1;
// Invalidate flag: nCacheFlags becomes 2 instead of -1, so bit 1, which BoundingBox tests, stays
// clear and the cached box survives.
constexpr intptr_t kInvalidateTextureOnly = 1;
// Invalidate flag: matched surfaces get only draw-state bit 4 (kAnalysisStale in
// LK_NurbsSurfAnalysis.cpp) instead of every bit.
constexpr intptr_t kInvalidateAnalysisOnly = 2;

template <class T>
T* As(intptr_t v)
{
    return reinterpret_cast<T*>(v);
}

// The fields a surface and a trim curve share, whichever the entity is.
struct EntityFields {
    kglString* name;
    int32_t* selected;
    int32_t* tag;
};

// Chooses by dynamic type, since surfaces and trims keep these fields in different classes; any
// other entity yields all nulls, and every caller checks the field it needs before dereferencing
// it.
EntityFields FieldsOf(intptr_t entity)
{
    auto* e = reinterpret_cast<kglEntity*>(entity);
    if (auto* s = dynamic_cast<kglLKLD_NurbsSurfDesc*>(e))
        return {&s->strName, &s->bSelected, &s->nTag};
    if (auto* c = dynamic_cast<kglLKLD_NurbsCurveDesc*>(e))
        return {&c->strName, &c->bSelected, &c->nTag};
    return {nullptr, nullptr, nullptr};
}

}  // namespace

intptr_t LK_NurbsSurf::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    // Draw messages are handed to the drawing code before anything else; LK_MSG_DRAW_BATCHED alone
    // falls through to this switch and ends in DefaultProc.
    if (kglIsNurbsDrawMessage(message) && message != LK_MSG_DRAW_BATCHED)
        return kglNurbsSurfDrawProc(pLeaf, lkldData, message, a, b);
    auto& surfs = lkldData.mshpSurfs;
    switch (message) {
        case LK_MSG_RELEASE:
            // Resetting first sends a removal notice for each surface and trim while the kernel
            // still exists; nothing may touch members after the delete, so the case returns at
            // once.
            Proc(LK_MSG_RESET, 0, 0);
            delete this;
            return 0;
        case LK_MSG_CLONE: return Clone();
        case LK_MSG_RESET:
            // Each surface passes its own running index with fixed off, so its trims are numbered
            // after it, e.g. surface 4 with two trims gives 4, 5, 6.
            for (uint32_t i = 0; i < surfs.GetCount(); i++)
                NotifySurface(WORLD_EVENT_ENTITY_REMOVED, surfs[i], lkldData.GetEntityIndex(surfs[i]), false);
            Reset();
            return 1;
        case LK_MSG_SAVE: return Save(As<kglStream>(a));
        case LK_MSG_LOAD: return Load(As<kglStream>(a));
        case LK_MSG_GET_SELECTED: return GetSelectedPoints(As<kglFastMesh<kglVector4*>>(a));
        case LK_MSG_RELEASE_SELECTED: mshSelPoints.Clear(); return 0;
        case LK_MSG_COUNT_SELECTED: return kglCountMarked(surfs);
        case LK_MSG_GET_DATA: return kglMsgArg(&lkldData);
        case LK_MSG_GET_CLASS: return LEAF_CLASS_GEOMETRY;
        case LK_MSG_GET_KIND: return kSurfKind;
        case LK_MSG_DEFAULT_NAME:
            return kglMsgArg(kglFormatDefaultName(pLeaf, kSurfKind, "Surf #%d", surfaceName, std::size(surfaceName)));
        case LK_MSG_DESC_COUNT: return DescCount(a);
        case LK_MSG_GET_DESC: return kglMsgArg(lkldData.GetEntity(int(a), nullptr, nullptr));
        case LK_MSG_REMOVE_DESC: return RemoveEntity(As<const void>(a));
        case LK_MSG_NEW_DESC: return NewSurface(As<const kglLKLD_NurbsSurfDesc>(a));
        case LK_MSG_POINTS_MOVED: PointsMoved(); return 0;
        case LK_MSG_SET_LEAF: pLeaf = As<kglLeaf>(a); return 0;
        case LK_MSG_GET_DESC_NAME: return a && FieldsOf(a).name ? kglMsgArg(FieldsOf(a).name->GetBuffer()) : 0;
        case LK_MSG_SET_DESC_NAME: return a && FieldsOf(a).name ? FieldsOf(a).name->Set(As<const char16_t>(b)) : 0;
        case LK_MSG_INVALIDATE: Invalidate(As<const void>(a), b); return 0;
        case LK_MSG_COUNT_SELECTED_DESCS: return CountSelectedDescs(a);
        case LK_MSG_GET_SELECTED_DESCS: return GetSelectedDescs(As<kglFastMesh<kglLKLD_NurbsSurfDesc*>>(a));
        case LK_MSG_IS_DESC_SELECTED: return a && FieldsOf(a).selected ? *FieldsOf(a).selected : 0;
        case LK_MSG_SELECT_DESC: SelectDesc(As<kglEntity>(a), int32_t(b)); return 0;
        case LK_MSG_TOGGLE_DESC:
            if (a && FieldsOf(a).selected)
                SelectDesc(As<kglEntity>(a), !*FieldsOf(a).selected);
            return 0;
        case LK_MSG_SELECT_ALL_DESCS: SelectAll(a, b); return 0;
        case LK_MSG_DESC_INDEX: return lkldData.GetEntityIndex(As<const void>(a));
        case LK_MSG_SET_DESC_TAG:
            if (a && FieldsOf(a).tag)
                *FieldsOf(a).tag = int32_t(b);
            // Reports 1 even when the entity has no tag field and nothing was written.
            return 1;
        case LK_MSG_GET_DESC_TAG: return a && FieldsOf(a).tag ? *FieldsOf(a).tag : 0;
        case LK_MSG_INSERTED:
            // Sends every added notice with index 0, since fixed is set.
            for (uint32_t i = 0; i < surfs.GetCount(); i++)
                NotifySurface(WORLD_EVENT_ENTITY_ADDED, surfs[i], 0, true);
            return 0;
        case LK_MSG_BOUNDING_BOX: BoundingBox(As<kglBBox>(a), As<const kglMatrix44>(b)); return 0;
        // Same work as LK_MSG_BOUNDING_BOX; only the return value differs.
        case LK_MSG_GET_BOUNDING_BOX: BoundingBox(As<kglBBox>(a), As<const kglMatrix44>(b)); return 1;
        case LK_MSG_COPY_FROM:
            // Removal notices for the old entities go out before the copy and added notices after
            // it; with a null source the kernel is simply left empty.
            Proc(LK_MSG_RESET, 0, 0);
            if (a)
                CopyFrom(*As<const LK_NurbsSurf>(a));
            Proc(LK_MSG_INSERTED, 0, 0);
            return 1;
        case LK_MSG_CREATE_DESC: return CreateDesc(a);
        case LK_MSG_ENUM_POINTS: {
            auto* out = As<kglFastMesh<kglVector4>>(a);
            intptr_t n = 0;
            // A null output yields 0. A failed insert is skipped without stopping the loop, so the
            // result counts only the points actually appended.
            for (uint32_t i = 0; out && i < surfs.GetCount(); i++) {
                // Names the surface by its position in mshpSurfs, so kglEffectivePoints returns
                // that surface's points with its offsets applied.
                kglOffsetPoints p{int32_t(i)};
                kglFastMesh<kglVector4>* points = kglEffectivePoints(surfs, lkldData.smshOffsets, &p);
                if (out->InsertN(out->GetCount(), points->GetItems(), points->GetCount()))
                    n += points->GetCount();
            }
            return n;
        }
        // Searches surfaces only, so a trim curve is never reported as owned.
        case LK_MSG_OWNS_DESC: return a && surfs.Find(As<kglLKLD_NurbsSurfDesc>(a), 0) >= 0;
        case LK_MSG_MERGE_SELECTED: MergeSelected(As<kglLeaf>(a)); return 0;
        case LK_MSG_DELETE_SELECTED: DeleteSelected(); return 0;
        case LK_MSG_PICK_FILTER_A:
        case LK_MSG_PICK_FILTER_B: return 1;
        case LK_MSG_PICK_RAY: return PickRay(As<const kglVector4>(a), As<kglVector4>(b));
        case LK_MSG_PICK_TANGENT: return PickTangent(As<const kglVector4>(a), As<kglVector4>(b));
        case LK_MSG_GET_ALL_POINTS: return GetAllPoints(As<kglFastMesh<kglVector4*>>(a));
        case LK_MSG_ALL_POINTS_MOVED: Invalidate(nullptr, 0); return 0;
        case LK_MSG_SET_POINT_FLAG: {
            unsigned char* mark = kglFindMark(surfs, a);
            return mark ? (*mark = static_cast<unsigned char>(b), 1) : 0;
        }
        case LK_MSG_GET_POINT_FLAG: {
            unsigned char* mark = kglFindMark(surfs, a);
            return mark ? *mark : 0;
        }
        case LK_MSG_SET_ALL_POINT_FLAGS: kglSetAllMarks(surfs, static_cast<unsigned char>(a)); return 0;
        case LK_MSG_GET_POINT_FLAGS: return kglAppendMarks(surfs, As<kglFastMesh<unsigned char>>(a));
        case LK_MSG_REPAIR: lkldData.Repair(); return 0;
        case LK_MSG_DELETE_UNSELECTED: return DeleteUnselected();
        case LK_MSG_COPY_DESC: return CopyDesc(As<kglLKLD_NurbsSurfDesc>(a), As<const kglLKLD_NurbsSurfDesc>(b));
        case LK_MSG_SET_OFFSET:
            // The unsigned cast turns a negative nDesc into a huge value, so it fails the bound
            // check. Only the addressed surface is marked stale; flags 0 still frees the bodies
            // and display blocks.
            if (a && uint32_t(As<kglPointOffset>(a)->nDesc) < surfs.GetCount() &&
                kglSetPointOffset(lkldData.smshOffsets, *As<kglPointOffset>(a)))
                Invalidate(surfs[uint32_t(As<kglPointOffset>(a)->nDesc)], 0);
            return 0;
        case LK_MSG_APPLY_OFFSETS:
            if (kglApplyOffsets(surfs, lkldData.smshOffsets))
                Invalidate(nullptr, LK_INVALIDATE_KEEP_BODIES);
            return 0;
        case LK_MSG_CLEAR_OFFSETS:
            lkldData.smshOffsets.Clear();
            // Flags 0: every surface goes stale and all bodies and display blocks are freed.
            Invalidate(nullptr, 0);
            return 0;
        case LK_MSG_GET_OFFSET_POINTS: return kglMsgArg(kglEffectivePoints(surfs, lkldData.smshOffsets, As<kglOffsetPoints>(a)));
        case LK_MSG_GET_SELECTED_OFFSETS:
        case LK_MSG_GET_ALL_OFFSETS:
            return kglCollectOffsets(surfs, lkldData.smshOffsets, As<kglFastMesh<kglPointOffset>>(a),
                                     message == LK_MSG_GET_SELECTED_OFFSETS);
        case LK_MSG_GET_OFFSET:
            if (a)
                As<kglPointOffset>(a)->vOffset = kglGetPointOffset(lkldData.smshOffsets, As<kglPointOffset>(a)->nDesc,
                                                                   As<kglPointOffset>(a)->nPoint);
            return 0;
        case LK_MSG_GET_DESC_OFFSETS:
            // The sign test comes before the unsigned bound check; the result is a pointer into
            // the offsets array itself, which is why LK_MSG_RELEASE_DESC_OFFSETS has nothing to
            // undo.
            return a >= 0 && uint64_t(a) < lkldData.smshOffsets.GetCount() ? kglMsgArg(&lkldData.smshOffsets[uint32_t(a)]) : 0;
        case LK_MSG_ADD_DESC_OFFSETS:
            if (b)
                kglAddOffsets(lkldData.smshOffsets, a, As<kglFastMesh<kglVector4>>(b)->GetItems(),
                              As<kglFastMesh<kglVector4>>(b)->GetCount());
            return 0;
        case LK_MSG_COPY_OFFSETS_TO: CopyOffsetsTo(As<kglLeaf>(a)); return 0;
        case LK_MSG_IS_DEGENERATE: return IsDegenerate();
        case LK_MSG_MAKE_IW_BREP:
        case LK_MSG_MAKE_IW_BREP_SEWN:
            return kglMsgArg(MakeIwBrep(As<const kglMatrix44>(a), As<const double>(b), message == LK_MSG_MAKE_IW_BREP_SEWN));
        case LK_MSG_SET_FROM_IW_BREP: return SetFromIwBrep(As<const IwBrep>(a));
        case LK_MSG_MERGE_IW_BREP: return MergeIwBrep(As<const kglMatrix44>(a), As<IwBrep>(b));
        case LK_MSG_SNAP_END_POINTS: return SnapVertices(As<kglFastMesh<kglVector4>>(a));
        case LK_MSG_SNAP_MID_POINTS: return SnapMidPoints(As<kglFastMesh<kglVector4>>(a));
        case LK_MSG_SNAP_TANGENTS: return SnapTangents(As<kglFastMesh<kglVector4>>(a));
        case LK_MSG_GET_IW_BREP: return GetIwBrep(As<const kglMatrix44>(a));
        case LK_MSG_GET_PK_BODIES: return GetPKBodies(As<const kglMatrix44>(a));
        case LK_MSG_EXPORT_PK: return ExportPK(As<const kglMatrix44>(a), As<const double>(b));
        case LK_MSG_IMPORT_PK: return ImportPK(As<const int32_t>(a), b);
        case LK_MSG_SET_PK_BODIES: return SetPKBodies(As<const int32_t>(a), b);
        case LK_MSG_PK_BODY_OF_FID: return PKBodyOfFID(As<const kglFeatureRef>(a), As<const kglMatrix44>(b));
        case LK_MSG_ENSURE_PK_BODIES: return EnsurePKBodies(a);
        // Accepted as no-ops so they never reach DefaultProc; DrawCurvatureMap sends
        // RELEASE_DESC_OFFSETS after GET_DESC_OFFSETS.
        case LK_MSG_RELEASE_ALL_POINTS:
        case LK_MSG_RELEASE_DESC_OFFSETS:
        case LK_MSG_DRAW_FINISHED_JOB: return 0;
        default: return DefaultProc(message, a, b);
    }
}

// Sends no notices; callers that need removal notices go through LK_MSG_RESET.
void LK_NurbsSurf::Reset()
{
    lkldData.Clear();
    mshSelPoints.Clear();
}

int LK_NurbsSurf::CopyFrom(const LK_NurbsSurf& other)
{
    // Clears this kernel first, so on failure it holds only what the failed Copy left behind.
    Reset();
    return lkldData.Copy(other.lkldData) ? 1 : 0;
}

LK_NurbsSurf& LK_NurbsSurf::operator=(const LK_NurbsSurf& other)
{
    CopyFrom(other);
    return *this;
}

intptr_t LK_NurbsSurf::Clone() const
{
    // A clone has no leaf until LK_MSG_SET_LEAF, so the release below sends no notices; on
    // allocation or copy failure the message result is null.
    auto* clone = new (std::nothrow) LK_NurbsSurf;
    if (clone && !clone->CopyFrom(*this)) {
        clone->Proc(LK_MSG_RELEASE, 0, 0);
        clone = nullptr;
    }
    return kglMsgArg(clone);
}

void LK_NurbsSurf::Notify(int32_t code, const void* entity, int32_t index)
{
    // Without a leaf, for example on a fresh clone, no notice is sent.
    if (pLeaf)
        pLeaf->Send(NODE_MSG_NOTIFY, code, pLeaf, entity, index);
}

void LK_NurbsSurf::NotifySurface(int32_t code, kglLKLD_NurbsSurfDesc* surface, int32_t first, bool fixed)
{
    Notify(code, surface, first);
    auto& trims = surface->lkldTrims.mshpCurves;
    for (uint32_t k = 0; k < trims.GetCount(); k++)
        Notify(code, trims[k], fixed ? first : first + 1 + int32_t(k));
}

intptr_t LK_NurbsSurf::Save(kglStream* stream)
{
    kglChunk chunk(kglChunkId("ldat"));
    // Short-circuit order matters: a failed begin skips the data write and EndWrite. The result is
    // 1 only when all three steps succeed.
    return chunk.BeginWrite(stream) && lkldData.Write(pLeaf, stream) && chunk.EndWrite(stream);
}

intptr_t LK_NurbsSurf::Load(kglStream* stream)
{
    kglChunk chunk;
    if (!chunk.BeginRead(stream))
        return 0;
    // A chunk with another id is never read into the data; the result then rests on EndRead alone.
    if (chunk.id == kglChunkId("ldat") && !lkldData.Read(pLeaf, stream, chunk.size))
        return 0;
    return chunk.EndRead(stream);
}

intptr_t LK_NurbsSurf::DescCount(intptr_t surfacesOnly)
{
    auto& surfs = lkldData.mshpSurfs;
    intptr_t n = surfs.GetCount();
    // Example: two surfaces with 3 and 1 trims give 2 when surfacesOnly is set and 6 otherwise.
    if (!surfacesOnly)
        for (uint32_t i = 0; i < surfs.GetCount(); i++)
            n += surfs[i]->lkldTrims.mshpCurves.GetCount();
    return n;
}

intptr_t LK_NurbsSurf::RemoveEntity(const void* entity)
{
    kglLKLD_NurbsSurfDesc* surface = nullptr;
    kglLKLD_NurbsCurveDesc* trim = nullptr;
    // GetEntityIndex also fills the owning surface and, for a trim, the trim, which selects the
    // branch below.
    const int index = entity ? lkldData.GetEntityIndex(entity, &surface, &trim) : -1;
    if (index < 0)
        return 0;
    if (trim) {
        // The notice goes out before removal, while the entity is still in the lists.
        Notify(WORLD_EVENT_ENTITY_REMOVED, trim, index);
        kglLKLD_NurbsCurve& trims = surface->lkldTrims;
        trims.mshpCurves.Remove(uint32_t(trims.IndexOf(trim)), 1);
        // Runs after removal, so other curves no longer stay joined to the removed trim.
        trims.FreeJoinsTo(trim);
    } else {
        // Notices cover the surface and all its trims, because they leave together.
        NotifySurface(WORLD_EVENT_ENTITY_REMOVED, surface, index, false);
        lkldData.mshpSurfs.Remove(uint32_t(lkldData.IndexOf(surface)), 1);
    }
    lkldData.nCacheFlags = -1;
    Invalidate(nullptr, 0);
    return 1;
}

intptr_t LK_NurbsSurf::NewSurface(const kglLKLD_NurbsSurfDesc* like)
{
    auto& surfs = lkldData.mshpSurfs;
    // Find takes a non-const element. A like that is not in the list is still used as the copy
    // source, but the new surface is then appended.
    const int found = like ? surfs.Find(const_cast<kglLKLD_NurbsSurfDesc*>(like), 0) : -1;
    // Example: like at position 2 puts the new surface at 2, ahead of like.
    const uint32_t at = found < 0 ? surfs.GetCount() : uint32_t(found);
    auto* surface = new (std::nothrow) kglLKLD_NurbsSurfDesc;
    if (!surface)
        return 0;
    // A new surface starts selected only when its leaf is selected.
    surface->bSelected = pLeaf && (pLeaf->flags & NODE_FLAG_SELECTED) ? 1 : 0;
    if (!surfs.Insert(at, surface)) {
        delete surface;
        return 0;
    }
    // On a failed copy the surface is taken out again before anyone is notified.
    if (like && !surface->Copy(*like, nullptr)) {
        surfs.Remove(at, 1);
        return 0;
    }
    if (pLeaf)
        NotifySurface(WORLD_EVENT_ENTITY_ADDED, surface, lkldData.GetEntityIndex(surface), false);
    // -1 sets every draw-state bit, so lists and the analysis texture get built on first draw.
    surface->nDrawState = -1;
    lkldData.nCacheFlags = -1;
    Invalidate(nullptr, 0);
    return kglMsgArg(surface);
}

intptr_t LK_NurbsSurf::CopyDesc(kglLKLD_NurbsSurfDesc* target, const kglLKLD_NurbsSurfDesc* source)
{
    // p is the target's position among the surfaces, and the trim notices below use p + k. A
    // target that is not in this kernel, or a null argument, does nothing.
    const int p = target && source ? lkldData.IndexOf(target) : -1;
    if (p < 0)
        return 0;
    auto& trims = target->lkldTrims.mshpCurves;
    for (uint32_t k = 0; k < trims.GetCount(); k++)
        Notify(WORLD_EVENT_ENTITY_REMOVED, trims[k], p + int32_t(k));
    target->lkldTrims.Clear();
    target->Copy(*source, nullptr);
    for (uint32_t k = 0; k < trims.GetCount(); k++)
        Notify(WORLD_EVENT_ENTITY_ADDED, trims[k], p + int32_t(k));
    Invalidate(nullptr, 0);
    // Reports 0 on every path, including success.
    return 0;
}

// Only 0 (trim curve) and 1 (surface) are known; the object is not added to the data.
intptr_t LK_NurbsSurf::CreateDesc(intptr_t what) const
{
    if (what == 0)
        return kglMsgArg(new (std::nothrow) kglLKLD_NurbsCurveDesc);
    if (what == 1)
        return kglMsgArg(new (std::nothrow) kglLKLD_NurbsSurfDesc);
    return 0;
}

void LK_NurbsSurf::Invalidate(const void* entity, intptr_t flags)
{
    // Vertex and edge snap points are dropped on every call, whatever the entity or flags.
    lkldData.mshVertexPoints.Clear();
    lkldData.mshEdgePoints.Clear();
    const int32_t stale = flags & kInvalidateAnalysisOnly ? 4 : -1;
    kglLKLD_NurbsSurfDesc* owner = nullptr;
    // For a trim the owner is its surface. An unknown entity leaves owner null, so no surface
    // matches below, but the shared caches are still cleared.
    if (entity && lkldData.GetEntityIndex(entity, &owner) < 0)
        owner = nullptr;
    auto& surfs = lkldData.mshpSurfs;
    for (uint32_t i = 0; i < surfs.GetCount(); i++) {
        if (entity && surfs[i] != owner)
            continue;
        // OR keeps any stale bits already set.
        surfs[i]->nDrawState |= stale;
        auto& trims = surfs[i]->lkldTrims.mshpCurves;
        for (uint32_t k = 0; k < trims.GetCount(); k++)
            trims[k]->nTessState = -1;
    }
    // Bit 1 is the bounding-box bit tested by BoundingBox; -1 sets every bit.
    lkldData.nCacheFlags = flags & kInvalidateTextureOnly ? 2 : -1;
    if (!(flags & LK_INVALIDATE_KEEP_BODIES)) {
        delete lkldData.pIwBrep;
        lkldData.pIwBrep = nullptr;
        kglFreePKEntities(lkldData.pPKBodies);
        lkldData.pPKBodies = nullptr;
        FreeDisplayBlocks();
    } else if (lkldData.smshOffsets.GetCount() && lkldData.pPKBodies && lkldData.pPKBodies[0] > 0) {
        kglEmbedOffsetsInPKBodies(lkldData, pLeaf);
    }
    if (pLeaf) {
        // The leaf hears of the change only after every cache above is cleared.
        kglLeafDisplayChanged(pLeaf);
        pLeaf->Send(NODE_MSG_CLEAR_CACHED);
    }
}

intptr_t LK_NurbsSurf::CountSelectedDescs(intptr_t surfacesOnly)
{
    auto& surfs = lkldData.mshpSurfs;
    intptr_t n = 0;
    for (uint32_t i = 0; i < surfs.GetCount(); i++) {
        n += surfs[i]->bSelected != 0;
        auto& trims = surfs[i]->lkldTrims.mshpCurves;
        // The loop condition skips trims when surfacesOnly is set, while selected surfaces are
        // still counted.
        for (uint32_t k = 0; !surfacesOnly && k < trims.GetCount(); k++)
            n += trims[k]->bSelected != 0;
    }
    return n;
}

intptr_t LK_NurbsSurf::GetSelectedDescs(kglFastMesh<kglLKLD_NurbsSurfDesc*>* out)
{
    // A null output counts as success. Trims are never listed, and an append failure returns 0
    // with a partial list.
    if (!out)
        return 1;
    out->Clear();
    auto& surfs = lkldData.mshpSurfs;
    for (uint32_t i = 0; i < surfs.GetCount(); i++)
        if (surfs[i]->bSelected && !out->Append(surfs[i]))
            return 0;
    return 1;
}

void LK_NurbsSurf::SelectDesc(kglEntity* entity, int32_t value)
{
    // Any entity that is neither a surface nor a trim is ignored without a notice.
    int32_t* selected = FieldsOf(kglMsgArg(entity)).selected;
    if (!selected)
        return;
    *selected = value;
    // The notice uses index 0, not the entity's running index.
    Notify(WORLD_EVENT_ENTITY_CHANGED, entity, 0);
}

void LK_NurbsSurf::SelectAll(intptr_t value, intptr_t quiet)
{
    auto& surfs = lkldData.mshpSurfs;
    for (uint32_t i = 0; i < surfs.GetCount(); i++) {
        surfs[i]->bSelected = int32_t(value);
        // A nonzero quiet sets the selection without any notices.
        if (!quiet)
            Notify(WORLD_EVENT_ENTITY_CHANGED, surfs[i], 0);
        auto& trims = surfs[i]->lkldTrims.mshpCurves;
        for (uint32_t k = 0; k < trims.GetCount(); k++) {
            trims[k]->bSelected = int32_t(value);
            if (!quiet)
                Notify(WORLD_EVENT_ENTITY_CHANGED, trims[k], 0);
        }
    }
}

intptr_t LK_NurbsSurf::BoundingBox(kglBBox* box, const kglMatrix44* m)
{
    // The key uses a default-constructed matrix when m is null, while AddPoints gets m itself.
    const kglMatrix44 matrix = m ? *m : kglMatrix44();
    // Recomputes when bit 1 is set or when the matrix differs byte for byte from the one cached;
    // otherwise the cached box is reused.
    if ((lkldData.nCacheFlags & 1) || std::memcmp(&matrix, &lkldData.mCache, sizeof matrix) != 0) {
        lkldData.bbCache.Reset();
        for (uint32_t i = 0; i < lkldData.mshpSurfs.GetCount(); i++) {
            kglOffsetPoints p{int32_t(i)};
            // The box uses the effective points, so offsets are included.
            lkldData.bbCache.AddPoints(*kglEffectivePoints(lkldData.mshpSurfs, lkldData.smshOffsets, &p), m);
        }
        lkldData.mCache = matrix;
        lkldData.nCacheFlags &= ~1;
    }
    if (box)
        *box = lkldData.bbCache;
    return 0;
}

intptr_t LK_NurbsSurf::MergeSelected(kglLeaf* other)
{
    // Both leaves must be of the same kind, because the other's data is reinterpreted as this
    // kernel's data.
    if (!pLeaf || !other || other->kindId != pLeaf->kindId)
        return 0;
    auto* source = reinterpret_cast<kglLKLD_NurbsSurf*>(other->SendKernel(LK_MSG_GET_DATA));
    if (!source)
        return 0;
    kglMatrix44 own, theirs, transfer;
    pLeaf->GetGlobalMatrix(&own, 0);
    other->GetGlobalMatrix(&theirs, 0);
    // The transfer matrix combines the inverse of this leaf's global matrix with the other leaf's,
    // so copied points land in this leaf's space.
    own.Invert(transfer);
    transfer.PreMultiply(theirs);
    auto& surfs = lkldData.mshpSurfs;
    const uint32_t before = surfs.GetCount();
    for (uint32_t i = 0; i < source->mshpSurfs.GetCount(); i++) {
        const kglLKLD_NurbsSurfDesc* from = source->mshpSurfs[i];
        // Only selected surfaces of the other leaf are copied.
        if (!from->bSelected)
            continue;
        auto* copy = new (std::nothrow) kglLKLD_NurbsSurfDesc;
        if (!copy || !surfs.Append(copy) || !copy->Copy(*from, nullptr)) {
            if (copy && surfs.GetCount() == before)
                delete copy;
            // Any failure cuts the list back to its count before the merge, and no notice has been
            // sent yet.
            surfs.SetCount(before, 1);
            return 0;
        }
        transfer.TransformPointsInPlace(copy->mshPoints.GetItems(), copy->mshPoints.GetCount());
        // 3 sets bits 1 and 2, including kListsStale, so the copy's lists are rebuilt.
        copy->nDrawState = 3;
    }
    for (uint32_t i = before; i < surfs.GetCount(); i++)
        NotifySurface(WORLD_EVENT_ENTITY_ADDED, surfs[i], lkldData.GetEntityIndex(surfs[i]), false);
    lkldData.nCacheFlags = 1;
    Invalidate(nullptr, 0);
    // Reports 0 even on success.
    return 0;
}

void LK_NurbsSurf::DeleteSelected()
{
    kglFastMesh<kglLKLD_NurbsSurfDesc*> selected;
    // Collects the surfaces first, because RemoveEntity changes mshpSurfs. Selected trims are not
    // deleted.
    if (!GetSelectedDescs(&selected))
        return;
    for (uint32_t i = 0; i < selected.GetCount(); i++)
        RemoveEntity(selected[i]);
}

intptr_t LK_NurbsSurf::DeleteUnselected()
{
    auto& surfs = lkldData.mshpSurfs;
    kglFastMesh<kglLKLD_NurbsSurfDesc*> unselected;
    for (uint32_t i = 0; i < surfs.GetCount(); i++)
        if (!surfs[i]->bSelected && !unselected.Append(surfs[i]))
            return 0;
    // Refuses when nothing is unselected or when everything is, which would leave the kernel
    // empty; 1 means surfaces were removed.
    if (!unselected.GetCount() || unselected.GetCount() == surfs.GetCount())
        return 0;
    for (uint32_t i = 0; i < unselected.GetCount(); i++)
        RemoveEntity(unselected[i]);
    return 1;
}

intptr_t LK_NurbsSurf::GetSelectedPoints(kglFastMesh<kglVector4*>* out)
{
    // mshSelPoints is rebuilt entry for entry in step with out, so out[i] and mshSelPoints[i]
    // describe the same point.
    mshSelPoints.Clear();
    if (!out)
        return 0;
    out->Clear();
    auto& surfs = lkldData.mshpSurfs;
    for (uint32_t i = 0; i < surfs.GetCount(); i++) {
        kglLKLD_NurbsSurfDesc& s = *surfs[i];
        // The marks are fitted to the point count before mshPointFlags[j] is read.
        if (!kglFitMarks(s))
            return 0;
        for (uint32_t j = 0; j < s.mshPoints.GetCount(); j++) {
            if (!s.mshPointFlags[j])
                continue;
            if (!out->Append(&s.mshPoints[j]))
                return 0;
            if (!mshSelPoints.Append(PointDesc{&s, nullptr, int32_t(j)})) {
                // Drops the pointer just added, so both lists stay the same length.
                out->RemoveLast();
                return 0;
            }
        }
    }
    return 1;
}

intptr_t LK_NurbsSurf::GetAllPoints(kglFastMesh<kglVector4*>* out)
{
    // Appends to out without clearing it, and leaves mshSelPoints as it was.
    if (!out)
        return 0;
    auto& surfs = lkldData.mshpSurfs;
    for (uint32_t i = 0; i < surfs.GetCount(); i++)
        for (uint32_t j = 0; j < surfs[i]->mshPoints.GetCount(); j++)
            if (!out->Append(&surfs[i]->mshPoints[j]))
                return 0;
    return 1;
}

void LK_NurbsSurf::PointsMoved()
{
    // Only a trim's master end drags the end joined to it.
    for (uint32_t i = 0; i < mshSelPoints.GetCount(); i++) {
        kglLKLD_NurbsCurveDesc* trim = mshSelPoints[i].pTrim;
        if (!trim || !trim->mshPoints.GetCount())
            continue;
        // For a one-point trim, index 0 is both the first and the last end.
        const int32_t last = int32_t(trim->mshPoints.GetCount()) - 1;
        for (int end = 0; end < 2; end++) {
            const kglLKLD_NurbsCurveJoin& join = trim->rgJoin[end];
            // Only an entry at the joined end, on the master side of a join with a non-empty
            // curve, moves that curve's end.
            if (mshSelPoints[i].nIndex != (end ? last : 0) || !join.pCurve || !join.bMaster ||
                !join.pCurve->mshPoints.GetCount())
                continue;
            join.pCurve->EndPoint(join.nEnd) = trim->EndPoint(end);
        }
    }
    // Always a full invalidate, whether or not any joined end moved.
    Invalidate(nullptr, 0);
}

intptr_t LK_NurbsSurf::IsDegenerate()
{
    auto& surfs = lkldData.mshpSurfs;
    // Returns 0 at the first valid surface; 1 when none is valid, including when there are no
    // surfaces.
    for (uint32_t i = 0; i < surfs.GetCount(); i++)
        if (surfs[i]->IsValid(0))
            return 0;
    return 1;
}

void LK_NurbsSurf::CopyOffsetsTo(kglLeaf* other)
{
    // Only leaves of kind kSurfKind are accepted.
    if (!other || other->kindId != kSurfKind)
        return;
    auto* target = reinterpret_cast<kglLKLD_NurbsSurf*>(other->SendKernel(LK_MSG_GET_DATA));
    // Copying onto itself is skipped. The target is not invalidated here.
    if (target && target != &lkldData)
        target->smshOffsets = lkldData.smshOffsets;
}
