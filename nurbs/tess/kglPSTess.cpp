// Surface leaves: stale display data dropped and rebuilt from the kernel bodies, or through the
// in-house NURBS tessellation for a leaf that has none.
#include "nurbs/tess/kglPSTess.h"

#include "KGL_Lorix/kglLX_PrimList.h"
#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tess/kglTessTrimmedNurbs.h"
#include "render/kglTexInverseMap.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

// Deletes the block only when both the display and the block exist, but always nulls the pointer,
// so a block that could not be deleted without a display is never used again.
void DeleteBlock(kglLorix* display, kglLX_DisplayBlock*& block)
{
    if (display && block)
        display->DeleteDisplayBlock(block);
    block = nullptr;
}

// True when any non-null surface description has either of the two low draw-state bits set; null
// entries are skipped.
bool AnyStale(kglLKLD_NurbsSurf& data)
{
    for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); ++i)
        if (data.mshpSurfs[i] && (data.mshpSurfs[i]->nDrawState & 3))
            return true;
    return false;
}

// Only stale descriptions lose their wire and shaded lists, and fresh ones keep theirs. Every
// per-face and per-edge list, the three display blocks, the kernel face and edge tables and the
// sheet bodies are dropped whatever the staleness.
void DropDisplayData(kglLorix* display, kglLKLD_NurbsSurf& data)
{
    for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); ++i) {
        kglLKLD_NurbsSurfDesc* desc = data.mshpSurfs[i];
        if (desc && (desc->nDrawState & 3)) {
            kglPSDeleteList(display, desc->pWireList);
            kglPSDeleteList(display, desc->pShadedList);
            // Sets both bits, so a description stale in only one way is rebuilt in both wire and
            // shaded form.
            desc->nDrawState |= 3;
        }
    }
    kglPSDeleteLists(display, data.mshFaceShadedLists);
    kglPSDeleteLists(display, data.mshFaceWireLists);
    kglPSDeleteLists(display, data.mshEdgeLists);
    DeleteBlock(display, data.pShadedBlock);
    DeleteBlock(display, data.pWireBlock);
    DeleteBlock(display, data.pEdgeBlock);
    data.mshPKFaces.Clear();
    data.mshFaceDescs.Clear();
    data.mshPKEdges.Clear();
    data.FreePKSheets();
}

// Surfaces without kernel bodies get their own lists from the in-house tessellation, with
// texture coordinates when a texture or an analysis map is laid on them.
void NurbsPath(kglLorix* display, kglWorld* world, kglLKLD_NurbsSurf& data, kglTexInverseMap* texture)
{
    // Coordinates are passed only when a map exists and is of surface kind or the leaf has its own
    // texture; otherwise the tessellation gets null.
    kglTexInverseMap* coordinates = texture && (texture->kind == TEXMAP_SURFACE || data.pTexture) ? texture : nullptr;
    for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); ++i) {
        kglLKLD_NurbsSurfDesc* desc = data.mshpSurfs[i];
        if (!desc)
            continue;
        kglLX_PrimList wire, shaded;
        kglTessTrimmedNurbs(desc, world, &wire, &shaded, coordinates);
        // A description that kept its list from before is tessellated but keeps the old list, and
        // the new primitives are discarded.
        if (display && !desc->pWireList && (desc->pWireList = display->CreateDisplayList(0))) {
            wire.Draw(*display);
            display->EndDisplayList();
        }
        if (display && !desc->pShadedList && (desc->pShadedList = display->CreateDisplayList(5))) {
            shaded.Draw(*display);
            display->EndDisplayList();
        }
        // Both stale bits are cleared even when no display exists or a list could not be created,
        // so that description is not retried.
        desc->nDrawState &= ~3;
    }
}

}  // namespace

bool PS_ValidateTess(kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglTexInverseMap* texture)
{
    // Missing arguments and leaves with nothing stale count as success, with no work done.
    if (!world || !leaf || !data || !AnyStale(*data))
        return true;
    kglLorix* display = kglGetLorix();
    DropDisplayData(display, *data);
    kglProgramPartition partition;
    // The bodies are asked of the leaf only once and are cached in the data for later passes.
    if (!data->pPKBodies)
        data->pPKBodies = reinterpret_cast<int32_t*>(leaf->KernelProc(kglMsgExportPK, 0, 0));
    // With no bodies, or a count of 0 or less, the in-house path is used, and it never fails.
    if (!data->pPKBodies || data->pPKBodies[0] <= 0) {
        NurbsPath(display, world, *data, texture);
        return true;
    }
    return kglPSBuildFaceLists(world, leaf, data);
}

