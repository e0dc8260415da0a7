// The factories of the transform, align and object tools, by tool id.
#include "tools/transform/kglTransformTools.h"

#include "scene/history/kglToolRegistry.h"
#include "tools/transform/MT_Inspector.h"
#include "tools/transform/MT_ObjMirror.h"
#include "tools/transform/MT_PSMirror.h"
#include "tools/transform/MT_Rotate.h"
#include "tools/transform/MT_Scale.h"
#include "tools/transform/MT_Translate.h"

void kglSetTransformToolFactories()
{
    kglToolRegistrySetFactory(MT_Translate::kToolId, kglNewTool<MT_Translate>);
    kglToolRegistrySetFactory(MT_Rotate::kToolId, kglNewTool<MT_Rotate>);
    kglToolRegistrySetFactory(MT_Scale::kToolId, kglNewTool<MT_Scale>);
    kglToolRegistrySetFactory(MT_Inspector::kToolId, kglNewTool<MT_Inspector>);
    kglToolRegistrySetFactory(MT_ObjMirror::kToolId, kglNewTool<MT_ObjMirror>);
    kglToolRegistrySetFactory(MT_PSMirror::kToolId, kglNewTool<MT_PSMirror>);
}
