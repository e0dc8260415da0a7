// The hook through which picks of kernel entities become entity references.
#include "scene/history/kglEntityLookup.h"

#include "scene/history/kglMTParameter.h"

namespace {

kglEntityLookupProc lookup = nullptr;

}  // namespace

void kglSetEntityLookupProc(kglEntityLookupProc proc) { lookup = proc; }

void kglEntityRefFromPick(kglNode* node, uint32_t kernelEntity, kglEntityRef* ref)
{
    ref->node = node;
    ref->entity = 0;
    ref->ids.Clear();
    if (!lookup || !kernelEntity)
        return;
    const int32_t kind = lookup(kernelEntity, &ref->ids);
    if (kind == 1 || kind == 2)
        ref->entity = kind;
    else
        ref->ids.Clear();
}
