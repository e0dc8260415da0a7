// The curve kernel's solid-kernel form: bodies that mirror the curves, kept for the tools that
// work on solid-kernel bodies and for feature-id tracking, handed out as counted copies that the
// caller frees with kglFreePKEntities.
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "leaves/LK_NurbsCurve.h"
#include "leaves/kglNurbsLeafBodies.h"

// The bodies come from the bridge's export of the leaf (LK_MSG_EXPORT_PK).
intptr_t LK_NurbsCurve::EnsurePKBodies()
{
    kglEnsureLeafBodies(lkldData.pPKBodies, pLeaf);
    return 0;
}

intptr_t LK_NurbsCurve::GetPKBodies(const kglMatrix44* m)
{
    EnsurePKBodies();
    return kglMsgArg(kglCopyLeafBodies(lkldData.pPKBodies, m, pLeaf));
}

intptr_t LK_NurbsCurve::SetPKBodies(const int32_t* tags, intptr_t count)
{
    kglCacheLeafBodies(lkldData.pPKBodies, tags, count, pLeaf);
    return 0;
}

// The curves rebuilt from the bodies; pending offsets would move the curves away from them, so
// the bodies are then not kept.
intptr_t LK_NurbsCurve::ImportPK(const int32_t* tags, intptr_t count)
{
    return kglImportLeafBodies(lkldData.pPKBodies, tags, count, pLeaf, lkldData.smshOffsets.GetCount() == 0);
}

intptr_t LK_NurbsCurve::PKBodyOfFID(const kglFeatureRef* ref, const kglMatrix44* m)
{
    return kglMsgArg(kglLeafBodyOfFID(lkldData.pPKBodies, ref, false, m, pLeaf));
}
