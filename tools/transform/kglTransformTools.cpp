// The factories of the transform, align and object tools, by tool id.
#include "tools/transform/kglTransformTools.h"

#include "scene/history/kglToolRegistry.h"

void kglSetTransformToolFactories()
{
}
