// The NURBS surface leaf's data: surface descriptions and the data object, their lifetimes,
// copies, entity numbering, validity, repair and dumps.
#include "nurbs/kglLKLD_NurbsSurf.h"

#include <algorithm>
#include <new>
#include <utility>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglDebug.h"
#include "core/kglStream.h"
#include "kits/pk/pk.h"
#include "scene/draw/kglDrawHooks.h"

namespace {

// Display items are only ever made through the display object, so without one there is none.
void DeleteBlock(kglLX_DisplayBlock*& block) {
    // The block pointer is reset to null whether or not anything was deleted, so a second call on
    // the same field does nothing.
    if (block && kglGetLorix()) kglGetLorix()->DeleteDisplayBlock(block);
    block = nullptr;
}

// The pointer is nulled on every path, so the destructor and Clear can both free the same texture
// field without deleting it twice.
void DeleteTexture(void*& texture) {
    if (texture && kglGetLorix()) kglGetLorix()->DeleteTexture(texture);
    texture = nullptr;
}

void DeleteLists(kglFastMesh<kglLX_DisplayList*>& lists) {
    // Each list goes through kglFreeDisplayList by reference, and only then is the array emptied,
    // so no entry is left pointing at a freed list.
    for (kglLX_DisplayList*& list : lists) kglFreeDisplayList(list);
    lists.Clear();
}

// Adds x, y, z of the offsets to the first points (as many as both have).
void AddOffsets(kglFastMesh<kglVector4>& points, const kglFastMesh<kglVector4>& offsets) {
    // Only the common prefix moves: with 10 points and 4 offsets, points 0 to 3 shift and 4 to 9
    // stay; w is never touched, so the weights are kept.
    for (uint32_t i = 0; i < std::min(points.GetCount(), offsets.GetCount()); i++) {
        points[i].x += offsets[i].x;
        points[i].y += offsets[i].y;
        points[i].z += offsets[i].z;
    }
}

}  // namespace

// ---- Surface descriptions -------------------------------------------------------------------

kglLKLD_NurbsSurfDesc::kglLKLD_NurbsSurfDesc() : strName(u"Surface entity") {}

kglLKLD_NurbsSurfDesc::~kglLKLD_NurbsSurfDesc() { FreeDisplayItems(); }

void kglLKLD_NurbsSurfDesc::FreeDisplayItems() {
    // -1 sets every stale bit (lists and analysis texture) together, before the items themselves
    // are freed.
    nDrawState = -1;
    kglFreeDisplayList(pShadedList);
    kglFreeDisplayList(pWireList);
    DeleteTexture(pAnalysisTexture);
}

void kglLKLD_NurbsSurfDesc::Clear() {
    mshPoints.Clear();
    mshPointFlags.Clear();
    mshKnotsU.Clear();
    mshKnotsV.Clear();
    nOrderU = nOrderV = 0;
    nPointsU = nPointsV = 0;
    // Resetting the flags also drops the periodic, shrink and split bits.
    nFlags = 0;
    lkldTrims.Clear();
    FreeDisplayItems();
}

int kglLKLD_NurbsSurfDesc::Copy(const kglLKLD_NurbsSurfDesc& source, const kglFastMesh<kglVector4>* offsets) {
    // Self-copy must stop here: the Clear below would otherwise empty the source before it is
    // read.
    if (this == &source) return 1;
    Clear();
    strName = source.strName;
    // A failed Assign leaves a partial net or knot set, so everything is cleared again before
    // returning 0.
    if (!mshPoints.Assign(source.mshPoints) || !mshPointFlags.Assign(source.mshPointFlags) ||
        !mshKnotsU.Assign(source.mshKnotsU) || !mshKnotsV.Assign(source.mshKnotsV)) {
        Clear();
        return 0;
    }
    nPointsU = source.nPointsU;
    nPointsV = source.nPointsV;
    nOrderU = source.nOrderU;
    nOrderV = source.nOrderV;
    nFlags = source.nFlags;
    // Trims are copied last; on failure Clear empties the geometry but the name copied above
    // stays.
    if (!lkldTrims.Copy(&source.lkldTrims)) {
        Clear();
        return 0;
    }
    FreeDisplayItems();
    // Offsets are added only to this copy's points after they are copied, so the source net is
    // unchanged.
    if (offsets) AddOffsets(mshPoints, *offsets);
    return 1;
}

kglLKLD_NurbsSurfDesc& kglLKLD_NurbsSurfDesc::operator=(const kglLKLD_NurbsSurfDesc& source) {
    // Copy's result is dropped: a failed assignment leaves this desc cleared with no error
    // returned.
    Copy(source, nullptr);
    return *this;
}

void kglLKLD_NurbsSurfDesc::Dump() const {
    kglDebugPrintf("\nDumping kglLKLD_NurbsSurfDesc: '%s', %dx%d ctl points, OrderU=%d, OrderV=%d.\n",
                   strName.ToUtf8().c_str(), int(nPointsU), int(nPointsV), nOrderU, nOrderV);
    // Pairing each knot array with its letter lets U and V print through the same loop.
    for (const auto& [knots, name] : {std::pair{&mshKnotsU, 'U'}, std::pair{&mshKnotsV, 'V'}}) {
        kglDebugPrintf("\nmshKnots%c[%d]\n", name, int(knots->GetCount()));
        for (uint32_t i = 0; i < knots->GetCount(); i++) kglDebugPrintf("  [%d] = %18.16f\n", int(i), (*knots)[i]);
    }
    kglDebugPrintf("\nmshPoints[%d]\n", int(mshPoints.GetCount()));
    for (uint32_t i = 0; i < mshPoints.GetCount(); i++) {
        const kglVector4& p = mshPoints[i];
        kglDebugPrintf("  [%d] = (%18.16f, %18.16f, %18.16f, %18.16f)\n", int(i), p.x, p.y, p.z, p.w);
    }
    lkldTrims.Dump();
}

void kglLKLD_NurbsSurfDesc::Repair() {
    // Clearing an invalid surface first means the later steps work on empty arrays for it.
    if (!IsValid(0)) Clear();
    // Weights are clamped into [0.01, 10]: a w of 0 becomes 0.01 and a w of 25 becomes 10.
    for (kglVector4& p : mshPoints) p.w = std::clamp(p.w, 0.01, 10.0);
    // The flags are rebuilt only when their count differs from the points; a matching set keeps
    // its marks.
    if (mshPointFlags.GetCount() != mshPoints.GetCount()) {
        mshPointFlags.Clear();
        mshPointFlags.SetCount(mshPoints.GetCount(), 1);
    }
    // With no points, knots alone would fail IsValid, so they are emptied too.
    if (!mshPoints.GetCount()) {
        mshKnotsU.Clear();
        mshKnotsV.Clear();
    }
    lkldTrims.Repair();
}

int kglLKLD_NurbsSurfDesc::IsValid(int mode) const {
    int valid = mshPoints.GetCount() && mshKnotsU.GetCount() && mshKnotsV.GetCount();
    // The product is taken in 64 bits so that large counts cannot wrap: 70000 × 70000 exceeds
    // 2^32.
    if (uint64_t(nPointsU) * nPointsV != mshPoints.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: nPointsU*nPointV != mshPoints.GetCount()\n");
        valid = 0;
    }
    // Each direction needs order plus count knots: order 4 with 5 points needs 9; int64 keeps the
    // signed order from mixing with unsigned arithmetic.
    if (int64_t(nOrderU) + nPointsU != mshKnotsU.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnotsU.GetCount()!=nPointsU+nOrderU\n");
        valid = 0;
    }
    if (int64_t(nOrderV) + nPointsV != mshKnotsV.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnotsV.GetCount()!=nPointsV+nOrderV\n");
        valid = 0;
    }
    // Both arrays must be non-empty because the range below reads each array's first and last
    // entries.
    if (mshKnotsU.GetCount() && mshKnotsV.GetCount()) {
        struct Direction {
            const kglFastMesh<double>& knots;
            char name;
        };
        for (Direction d : {Direction{mshKnotsU, 'U'}, Direction{mshKnotsV, 'V'}}) {
            // The scan continues after a fault so that every descending pair is logged, not only
            // the first one.
            for (uint32_t i = 1; i < d.knots.GetCount(); i++)
                if (d.knots[i] < d.knots[i - 1]) {
                    kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnots%c[%d]>mshKnots%c[%d]\n",
                                   d.name, int(i - 1), d.name, int(i));
                    valid = 0;
                }
            // Range is last minus first: knots all equal to 2.0 give 0, below 1e-6, so a direction
            // with no parameter span fails.
            double range = d.knots[d.knots.GetCount() - 1] - d.knots[0];
            if (range < 1e-6) {
                kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: %c-Knots range is too narrow (%g < 1e-6)\n",
                               d.name, range);
                valid = 0;
            }
        }
    }
    // Trims are checked only when there are any, and a bad trim returns 0 at once, skipping
    // nothing still to check above.
    if (lkldTrims.mshpCurves.GetCount() && !lkldTrims.IsValid(mode)) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: Invalid trim curve\n");
        return 0;
    }
    return valid;
}

// ---- The data object ------------------------------------------------------------------------

kglLKLD_NurbsSurf::kglLKLD_NurbsSurf() = default;

kglLKLD_NurbsSurf::~kglLKLD_NurbsSurf() {
    DeleteTexture(pTexture);
    delete pIwBrep;
    kglFreePKEntities(pPKBodies);
    FreeDisplayBlocks();
    FreeDisplayLists();
    FreePKSheets();
}

void kglLKLD_NurbsSurf::FreeDisplayBlocks() {
    DeleteBlock(pShadedBlock);
    DeleteBlock(pWireBlock);
    DeleteBlock(pEdgeBlock);
}

void kglLKLD_NurbsSurf::FreePKSheets() {
    // One at a time: a sheet already gone with its session leaves the others to be deleted.
    for (int sheet : mshPKSheets) PK_ENTITY_delete(1, &sheet);
    mshPKSheets.Clear();
}

void kglLKLD_NurbsSurf::FreeDisplayLists() {
    DeleteLists(mshFaceShadedLists);
    DeleteLists(mshFaceWireLists);
    DeleteLists(mshEdgeLists);
}

void kglLKLD_NurbsSurf::Clear() {
    mshpSurfs.Clear();
    nCacheFlags = -1;
    DeleteTexture(pTexture);
    delete pIwBrep;
    // Nulling after delete keeps the destructor, which deletes pIwBrep again, from freeing it
    // twice.
    pIwBrep = nullptr;
    kglFreePKEntities(pPKBodies);
    pPKBodies = nullptr;
    mshPKFaces.Clear();
    mshFaceDescs.Clear();
    mshPKEdges.Clear();
    FreeDisplayBlocks();
    FreeDisplayLists();
    FreePKSheets();
}

int kglLKLD_NurbsSurf::Copy(const kglLKLD_NurbsSurf& source) {
    if (this == &source) return 1;
    Clear();
    if (!mshpSurfs.SetCount(source.mshpSurfs.GetCount(), 1)) return 0;
    for (uint32_t i = 0; i < source.mshpSurfs.GetCount(); i++) {
        const kglLKLD_NurbsSurfDesc* from = source.mshpSurfs[i];
        // Null source slots stay null in the copy, so positions still match the source.
        if (!from) continue;
        // The copy carries the source's offsets baked into its points.
        const kglFastMesh<kglVector4>* offsets = i < source.smshOffsets.GetCount() ? &source.smshOffsets[i] : nullptr;
        mshpSurfs[i] = new (std::nothrow) kglLKLD_NurbsSurfDesc;
        // A failed allocation or copy clears everything, including the surfaces already copied,
        // and reports 0.
        if (!mshpSurfs[i] || !mshpSurfs[i]->Copy(*from, offsets)) {
            Clear();
            return 0;
        }
    }
    // The copy starts with no cached box or frame state and no texture; these are rebuilt from the
    // new surfaces.
    nCacheFlags = -1;
    DeleteTexture(pTexture);
    return 1;
}

kglLKLD_NurbsSurf& kglLKLD_NurbsSurf::operator=(const kglLKLD_NurbsSurf& source) {
    Copy(source);
    return *this;
}

kglEntity* kglLKLD_NurbsSurf::GetEntity(int index, kglLKLD_NurbsSurfDesc** surface,
                                        kglLKLD_NurbsCurveDesc** trim) {
    if (surface) *surface = nullptr;
    if (trim) *trim = nullptr;
    if (index < 0) return nullptr;
    uint32_t left = uint32_t(index);
    // Null slots take no number: with A (2 trims) and B (1 trim), A is 0, A's trims 1 and 2, B is
    // 3, and B's trim 4.
    for (kglLKLD_NurbsSurfDesc* desc : mshpSurfs) {
        if (!desc) continue;
        if (left == 0) {
            if (surface) *surface = desc;
            return desc;
        }
        left--;
        kglPtrMesh<kglLKLD_NurbsCurveDesc*>& trims = desc->lkldTrims.mshpCurves;
        // left has already stepped past the surface itself, so 0 here means the surface's first
        // trim.
        if (left < trims.GetCount()) {
            if (trim) *trim = trims[left];
            return trims[left];
        }
        left -= trims.GetCount();
    }
    return nullptr;
}

int kglLKLD_NurbsSurf::GetEntityIndex(const void* entity, kglLKLD_NurbsSurfDesc** surface,
                                      kglLKLD_NurbsCurveDesc** trim) {
    if (surface) *surface = nullptr;
    if (trim) *trim = nullptr;
    if (!entity) return -1;
    int index = 0;
    for (kglLKLD_NurbsSurfDesc* desc : mshpSurfs) {
        if (!desc) continue;
        if (desc == entity) {
            if (surface) *surface = desc;
            return index;
        }
        index++;
        kglPtrMesh<kglLKLD_NurbsCurveDesc*>& trims = desc->lkldTrims.mshpCurves;
        for (uint32_t k = 0; k < trims.GetCount(); k++)
            if (trims[k] == entity) {
                if (surface) *surface = desc;
                if (trim) *trim = trims[k];
                // index already counts the surface, so B's first trim in the example gives 3 + 1 +
                // 0 = 4, matching GetEntity.
                return index + int(k);
            }
        index += int(trims.GetCount());
    }
    return -1;
}

int kglLKLD_NurbsSurf::IndexOf(const kglLKLD_NurbsSurfDesc* desc) const {
    // Unlike entity numbering, this is the raw slot position, with null slots counted.
    return desc ? mshpSurfs.IndexOf(const_cast<kglLKLD_NurbsSurfDesc*>(desc), 0) : -1;
}

uint32_t kglLKLD_NurbsSurf::GetType() const { return kglChunkId("surf"); }

void kglLKLD_NurbsSurf::Dump() const {
    kglDebugPrintf("\n\nDumping kglLKLD_NurbsSurf: %d surfaces.\n", int(mshpSurfs.GetCount()));
    for (uint32_t i = 0; i < mshpSurfs.GetCount(); i++) {
        kglDebugPrintf("\nSurface #%d\n", int(i));
        if (mshpSurfs[i]) mshpSurfs[i]->Dump();
    }
}

int kglLKLD_NurbsSurf::Split(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list) {
    // The list must be non-null; it is emptied first, and null surfaces add nothing to it.
    list->Clear();
    for (kglLKLD_NurbsSurfDesc* desc : mshpSurfs)
        if (desc && !desc->Split(list)) return 0;
    return 1;
}

void kglLKLD_NurbsSurf::Repair() {
    // Only the null entries go: the surfaces after one are as good as those before it.
    DropEmptySurfaces();
    // After DropEmptySurfaces no slot is null, so each desc can be repaired without a check.
    for (kglLKLD_NurbsSurfDesc* desc : mshpSurfs) desc->Repair();
}

int kglLKLD_NurbsSurf::CollectSurfaces(kglFastMesh<kglLKLD_NurbsSurfDesc*>& list) const {
    // On a failed Append the list keeps the surfaces gathered so far and 0 is returned.
    list.SetCount(0, 0);
    for (kglLKLD_NurbsSurfDesc* surface : mshpSurfs)
        if (surface && !list.Append(surface)) return 0;
    return 1;
}

void kglLKLD_NurbsSurf::DropEmptySurfaces() {
    bool dropped = false;
    // Walking backwards keeps Remove from shifting slots not yet visited: nulls at 1 and 3 are
    // removed as 3, then 1.
    for (uint32_t i = mshpSurfs.GetCount(); i-- > 0;) {
        if (mshpSurfs[i]) continue;
        mshpSurfs.Remove(i, 1);
        smshOffsets.Remove(i, 1);
        dropped = true;
    }
    // The bodies are freed only when a slot went, since only then do their faces name wrong
    // positions.
    if (dropped) {
        kglFreePKEntities(pPKBodies);
        pPKBodies = nullptr;
    }
}

int kglLKLD_NurbsSurf::SplitWithOffsets(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list) {
    list->Clear();
    for (uint32_t i = 0; i < mshpSurfs.GetCount(); i++) {
        kglLKLD_NurbsSurfDesc* desc = mshpSurfs[i];
        if (!desc || !desc->IsValid(0)) continue;
        // Surface i takes offsets entry i; surfaces past the end of the offsets split with none.
        kglFastMesh<kglVector4>* offsets = i < smshOffsets.GetCount() ? &smshOffsets[i] : nullptr;
        if (!desc->SplitWithOffsets(list, offsets)) return 0;
    }
    return 1;
}

int kglLKLD_NurbsSurf::IsValid(int mode) const {
    int valid = 1;
    // Every slot is checked even after a fault, so each null and each invalid surface is logged.
    for (uint32_t i = 0; i < mshpSurfs.GetCount(); i++) {
        if (!mshpSurfs[i]) {
            kglDebugPrintf("[kglLKLD_NurbsSurf::IsValid()] ERROR: NULL pointer in mshpSurfs[%d]\n", int(i));
            valid = 0;
        } else if (!mshpSurfs[i]->IsValid(mode)) {
            valid = 0;
        }
    }
    return valid;
}
