// The NURBS surface leaf's data: surface descriptions and the data object, their lifetimes,
// entity numbering and validity.
#include "nurbs/kglLKLD_NurbsSurf.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglDebug.h"
#include "core/kglStream.h"
#include "scene/draw/kglDrawHooks.h"

namespace {

// Display items are only ever made through the display object, so without one there is none.
void DeleteList(kglLX_DisplayList*& list) {
    if (list && kglGetLorix()) kglGetLorix()->DeleteDisplayList(list);
    list = nullptr;
}

void DeleteBlock(kglLX_DisplayBlock*& block) {
    if (block && kglGetLorix()) kglGetLorix()->DeleteDisplayBlock(block);
    block = nullptr;
}

void DeleteTexture(void*& texture) {
    if (texture && kglGetLorix()) kglGetLorix()->DeleteTexture(texture);
    texture = nullptr;
}

void DeleteLists(kglFastMesh<kglLX_DisplayList*>& lists) {
    for (kglLX_DisplayList*& list : lists) DeleteList(list);
    lists.Clear();
}

}  // namespace

// ---- Surface descriptions -------------------------------------------------------------------

kglLKLD_NurbsSurfDesc::kglLKLD_NurbsSurfDesc() : strName(u"Surface entity") {}

kglLKLD_NurbsSurfDesc::~kglLKLD_NurbsSurfDesc() { FreeDisplayItems(); }

void kglLKLD_NurbsSurfDesc::FreeDisplayItems() {
    nDrawState = -1;
    DeleteList(pShadedList);
    DeleteList(pWireList);
    DeleteTexture(pAnalysisTexture);
}

void kglLKLD_NurbsSurfDesc::Clear() {
    mshPoints.Clear();
    mshPointFlags.Clear();
    mshKnotsU.Clear();
    mshKnotsV.Clear();
    nOrderU = nOrderV = 0;
    nPointsU = nPointsV = 0;
    nFlags = 0;
    lkldTrims.mshpCurves.Clear();
    FreeDisplayItems();
}

int kglLKLD_NurbsSurfDesc::IsValid(int mode) const {
    int valid = mshPoints.GetCount() && mshKnotsU.GetCount() && mshKnotsV.GetCount();
    if (uint64_t(nPointsU) * nPointsV != mshPoints.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: nPointsU*nPointV != mshPoints.GetCount()\n");
        valid = 0;
    }
    if (int64_t(nOrderU) + nPointsU != mshKnotsU.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnotsU.GetCount()!=nPointsU+nOrderU\n");
        valid = 0;
    }
    if (int64_t(nOrderV) + nPointsV != mshKnotsV.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnotsV.GetCount()!=nPointsV+nOrderV\n");
        valid = 0;
    }
    if (mshKnotsU.GetCount() && mshKnotsV.GetCount()) {
        struct Direction {
            const kglFastMesh<double>& knots;
            char name;
        };
        for (Direction d : {Direction{mshKnotsU, 'U'}, Direction{mshKnotsV, 'V'}}) {
            for (uint32_t i = 1; i < d.knots.GetCount(); i++)
                if (d.knots[i] < d.knots[i - 1]) {
                    kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnots%c[%d]>mshKnots%c[%d]\n",
                                   d.name, int(i - 1), d.name, int(i));
                    valid = 0;
                }
            double range = d.knots[d.knots.GetCount() - 1] - d.knots[0];
            if (range < 1e-6) {
                kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: %c-Knots range is too narrow (%g < 1e-6)\n",
                               d.name, range);
                valid = 0;
            }
        }
    }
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
}

void kglLKLD_NurbsSurf::FreeDisplayBlocks() {
    DeleteBlock(pShadedBlock);
    DeleteBlock(pWireBlock);
    DeleteBlock(pEdgeBlock);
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
    pIwBrep = nullptr;
    kglFreePKEntities(pPKBodies);
    pPKBodies = nullptr;
    mshPKFaces.Clear();
    mshPKEdges.Clear();
    FreeDisplayBlocks();
    FreeDisplayLists();
}

kglEntity* kglLKLD_NurbsSurf::GetEntity(int index, kglLKLD_NurbsSurfDesc** surface,
                                        kglLKLD_NurbsCurveDesc** trim) {
    if (surface) *surface = nullptr;
    if (trim) *trim = nullptr;
    if (index < 0) return nullptr;
    uint32_t left = uint32_t(index);
    for (kglLKLD_NurbsSurfDesc* desc : mshpSurfs) {
        if (!desc) continue;
        if (left == 0) {
            if (surface) *surface = desc;
            return desc;
        }
        left--;
        kglPtrMesh<kglLKLD_NurbsCurveDesc*>& trims = desc->lkldTrims.mshpCurves;
        if (left < trims.GetCount()) {
            if (trim) *trim = trims[left];
            return reinterpret_cast<kglEntity*>(trims[left]);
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
                return index + int(k);
            }
        index += int(trims.GetCount());
    }
    return -1;
}

int kglLKLD_NurbsSurf::IndexOf(const kglLKLD_NurbsSurfDesc* desc) const {
    return desc ? mshpSurfs.IndexOf(const_cast<kglLKLD_NurbsSurfDesc*>(desc), 0) : -1;
}

uint32_t kglLKLD_NurbsSurf::GetType() const { return kglChunkId("surf"); }

int kglLKLD_NurbsSurf::IsValid(int mode) const {
    int valid = 1;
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
