// The surface kernel's solid-kernel form: the sheets and solids that mirror the surfaces, made by
// the program's exporter with the exporter's geometry check as the caller asks, kept with the
// leaf's feature ids, and handed out as counted copies or as the body of one face or edge.
#include "kgl_ps/kglpsExporter.h"
#include "scene/kglMain.h"
#include "leaves/LK_NurbsSurf.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglNurbsLeafBodies.h"

namespace {

constexpr intptr_t kCheckGeometry = 1;

}  // namespace

intptr_t LK_NurbsSurf::ExportPK(const kglMatrix44* m, const double* tolerance)
{
    int32_t* bodies = kglExportNurbsLeaf(pLeaf, m, tolerance);
    kglRealizeLeafBodies(bodies, pLeaf);
    return kglMsgArg(bodies);
}

intptr_t LK_NurbsSurf::EnsurePKBodies(intptr_t check)
{
    kglpsExport* exporter = kglGetMain()->psExport;
    if (lkldData.pPKBodies || !exporter)
        return 0;
    const int previous = exporter->SetCheckGeomBody(int(check));
    kglEnsureLeafBodies(lkldData.pPKBodies, pLeaf);
    exporter->SetCheckGeomBody(previous);
    return 0;
}

intptr_t LK_NurbsSurf::GetPKBodies(const kglMatrix44* m)
{
    Proc(LK_MSG_ENSURE_PK_BODIES, kCheckGeometry, 0);
    return kglMsgArg(kglCopyLeafBodies(lkldData.pPKBodies, m, pLeaf));
}

// An empty hand-over only drops the display made from the former bodies.
intptr_t LK_NurbsSurf::ImportPK(const int32_t* tags, intptr_t count)
{
    FreeDisplayBlocks();
    if (!tags || count == 0)
        return 1;
    return kglImportLeafBodies(lkldData.pPKBodies, tags, count, pLeaf, lkldData.smshOffsets.GetCount() == 0);
}

intptr_t LK_NurbsSurf::SetPKBodies(const int32_t* tags, intptr_t count)
{
    FreeDisplayBlocks();
    kglCacheLeafBodies(lkldData.pPKBodies, tags, count, pLeaf);
    return 0;
}

intptr_t LK_NurbsSurf::PKBodyOfFID(const kglFeatureRef* ref, const kglMatrix44* m)
{
    return kglMsgArg(kglLeafBodyOfFID(lkldData.pPKBodies, ref, true, m, pLeaf));
}
