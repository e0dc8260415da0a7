// Picked kernel entities as the scene's entity references: the kernel class decides the kind.
#include "kgl_ps/factory/kglpsEntityLookup.h"

#include "kgl_ps/kglFeatureID.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "scene/history/kglEntityLookup.h"

int32_t kglpsLookUpEntity(uint32_t entity, kglFastMesh<uint32_t>* ids)
{
    const int cls = kglpsClassOf(int(entity));
    const int32_t kind = cls == PK_CLASS_face ? kglEntityFace : cls == PK_CLASS_edge ? kglEntityEdge : 0;
    if (!kind)
        return 0;
    kglFeatureID id;
    kglpsUtils::GetEntityFID(int(entity), id);
    for (uint32_t i = 0; i < id.GetCount(); ++i)
        ids->Append(id[i]);
    return kind;
}

void kglpsSetEntityLookup() { kglSetEntityLookupProc(kglpsLookUpEntity); }
