// The curve kernel's solid-kernel form: bodies that mirror the curves, kept for the tools that
// work on solid-kernel bodies and for feature-id tracking, handed out as counted copies that the
// caller frees with kglFreePKEntities.
#include "core/kglMatrix44.h"
#include "kits/pk/pk.h"
#include "kits/pk/pk_part.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglUnits.h"
#include "scene/kglWorld.h"
#include "scene/leaves/LK_NurbsCurve.h"

namespace {

// Moves the bodies of the counted array by m, whose translation is in model units while the
// bodies are in the kernel's.
void TransformBodies(int32_t* bodies, const kglMatrix44& m, kglWorld* world)
{
    const double s = world ? world->ToUnits(1, UNIT_CURRENT) : 1;
    kglMatrix44 scaled = m;
    for (int i = 12; i < 15; i++)
        scaled.m[i] *= s;
    kglMatrix44 columns;
    scaled.Transpose(columns);
    PK_TRANSF_sf_t sf;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            sf.matrix[r][c] = columns.m[4 * r + c];
    PK_TRANSF_t transf = 0;
    if (PK_TRANSF_create(&sf, &transf) != PK_ERROR_no_errors)
        return;
    for (int32_t i = 1; i <= bodies[0]; i++)
        PK_BODY_transform(bodies[i], transf, s * kglGetMain()->GetTolerance());
    PK_ENTITY_delete(1, &transf);
}

}  // namespace

void LK_NurbsCurve::CachePKBodies(const int32_t* tags, intptr_t count)
{
    kglFreePKEntities(lkldData.pPKBodies);
    lkldData.pPKBodies = nullptr;
    kglProgramPartition partition;
    lkldData.pPKBodies = kglCopyPKEntities(int(count), tags);
    if (lkldData.pPKBodies)
        kglRealizeBodies(lkldData.pPKBodies + 1, unsigned(lkldData.pPKBodies[0]), pLeaf);
}

// The bodies come from the bridge's export of the leaf (LK_MSG_EXPORT_PK).
intptr_t LK_NurbsCurve::EnsurePKBodies()
{
    if (lkldData.pPKBodies)
        return 0;
    kglProgramPartition partition;
    lkldData.pPKBodies = reinterpret_cast<int32_t*>(Proc(LK_MSG_EXPORT_PK, 0, 0));
    if (lkldData.pPKBodies)
        kglRealizeBodies(lkldData.pPKBodies + 1, unsigned(lkldData.pPKBodies[0]), pLeaf);
    return 0;
}

intptr_t LK_NurbsCurve::GetPKBodies(const kglMatrix44* m)
{
    EnsurePKBodies();
    if (!lkldData.pPKBodies)
        return 0;
    int32_t* copies = kglCopyPKEntities(lkldData.pPKBodies[0], lkldData.pPKBodies + 1);
    if (copies && m)
        TransformBodies(copies, *m, pLeaf ? pLeaf->GetWorld() : nullptr);
    return kglMsgArg(copies);
}

intptr_t LK_NurbsCurve::SetPKBodies(const int32_t* tags, intptr_t count)
{
    CachePKBodies(tags, count);
    return 0;
}
