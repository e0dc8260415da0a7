// The factories of the surface construction tools, by tool id.
#include "tools/surfaces/kglSurfaceTools.h"

#include "scene/history/kglToolRegistry.h"
#include "tools/surfaces/MT_HeightField.h"
#include "tools/surfaces/MT_SurfDisc.h"
#include "tools/surfaces/MT_SurfFitPointsCloud.h"
#include "tools/surfaces/MT_SurfPlane.h"

namespace {

template <class Tool>
kglModelingTool* NewSurfaceTool(uint32_t, int)
{
    return new Tool;
}

}  // namespace

void kglSetSurfaceToolFactories()
{
    kglToolRegistrySetFactory(MT_SurfPlane::kToolId, NewSurfaceTool<MT_SurfPlane>);
    kglToolRegistrySetFactory(MT_SurfDisc::kToolId, NewSurfaceTool<MT_SurfDisc>);
    kglToolRegistrySetFactory(MT_HeightField::kToolId, NewSurfaceTool<MT_HeightField>);
    kglToolRegistrySetFactory(MT_SurfFitPointsCloud::kToolId, NewSurfaceTool<MT_SurfFitPointsCloud>);
}
