// The factories of the transform, align and object tools, by tool id.
#include "tools/transform/kglTransformTools.h"

#include "scene/history/kglToolRegistry.h"
#include "tools/transform/MT_Inspector.h"

void kglSetTransformToolFactories()
{
    kglToolRegistrySetFactory(MT_Inspector::kToolId, kglNewTool<MT_Inspector>);
}
