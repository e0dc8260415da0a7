// The factories of the surface construction tools, by tool id.
#include "tools/surfaces/kglSurfaceTools.h"

#include "scene/history/kglToolRegistry.h"
#include "tools/surfaces/MT_Extrusion.h"
#include "tools/surfaces/MT_ExtrusionSurf.h"
#include "tools/surfaces/MT_FillPath.h"
#include "tools/surfaces/MT_HeightField.h"
#include "tools/surfaces/MT_MultiSweep.h"
#include "tools/surfaces/MT_Prism.h"
#include "tools/surfaces/MT_RotationalSweep.h"
#include "tools/surfaces/MT_SolidCube.h"
#include "tools/surfaces/MT_SolidCylinder.h"
#include "tools/surfaces/MT_SolidSphere.h"
#include "tools/surfaces/MT_SolidTorus.h"
#include "tools/surfaces/MT_SurfBirail.h"
#include "tools/surfaces/MT_SurfDisc.h"
#include "tools/surfaces/MT_SurfFitPointsCloud.h"
#include "tools/surfaces/MT_SurfLoft.h"
#include "tools/surfaces/MT_SurfPathCast.h"
#include "tools/surfaces/MT_SurfPipe.h"
#include "tools/surfaces/MT_SurfPlane.h"
#include "tools/surfaces/MT_SurfRev.h"
#include "tools/surfaces/MT_SurfSkin.h"
#include "tools/surfaces/MT_SurfSkin_495.h"
#include "tools/surfaces/MT_Text.h"

// Each call pairs a class's kToolId with the kglNewTool factory for that class. A later request
// for that id, such as kglToolRegistryNewById, then creates an instance of that class.
void kglSetSurfaceToolFactories()
{
    // These entries are registered first, one class for each id; the registry order follows the
    // listing here.
    kglToolRegistrySetFactory(MT_SurfPlane::kToolId, kglNewTool<MT_SurfPlane>);
    kglToolRegistrySetFactory(MT_SurfDisc::kToolId, kglNewTool<MT_SurfDisc>);
    kglToolRegistrySetFactory(MT_HeightField::kToolId, kglNewTool<MT_HeightField>);
    kglToolRegistrySetFactory(MT_SurfFitPointsCloud::kToolId, kglNewTool<MT_SurfFitPointsCloud>);
    kglToolRegistrySetFactory(MT_SurfRev::kToolId, kglNewTool<MT_SurfRev>);
    kglToolRegistrySetFactory(MT_SurfPathCast::kToolId, kglNewTool<MT_SurfPathCast>);
    // The MT_Solid classes follow, each under its own id, before MT_Prism and MT_Text.
    kglToolRegistrySetFactory(MT_SolidCube::kToolId, kglNewTool<MT_SolidCube>);
    kglToolRegistrySetFactory(MT_SolidSphere::kToolId, kglNewTool<MT_SolidSphere>);
    kglToolRegistrySetFactory(MT_SolidTorus::kToolId, kglNewTool<MT_SolidTorus>);
    kglToolRegistrySetFactory(MT_SolidCylinder::kToolId, kglNewTool<MT_SolidCylinder>);
    kglToolRegistrySetFactory(MT_Prism::kToolId, kglNewTool<MT_Prism>);
    kglToolRegistrySetFactory(MT_Text::kToolId, kglNewTool<MT_Text>);
    // MT_Extrusion and MT_ExtrusionSurf are separate classes with separate ids; the tests create
    // MT_ExtrusionSurf through its id.
    kglToolRegistrySetFactory(MT_Extrusion::kToolId, kglNewTool<MT_Extrusion>);
    kglToolRegistrySetFactory(MT_ExtrusionSurf::kToolId, kglNewTool<MT_ExtrusionSurf>);
    // MT_SurfSkin and the classes suffixed _463, _495 and _576 each keep their own kToolId. An id
    // naming any of them creates that exact class and not the unsuffixed one.
    kglToolRegistrySetFactory(MT_SurfSkin::kToolId, kglNewTool<MT_SurfSkin>);
    kglToolRegistrySetFactory(MT_SurfSkin_463::kToolId, kglNewTool<MT_SurfSkin_463>);
    kglToolRegistrySetFactory(MT_SurfSkin_495::kToolId, kglNewTool<MT_SurfSkin_495>);
    kglToolRegistrySetFactory(MT_SurfSkin_576::kToolId, kglNewTool<MT_SurfSkin_576>);
    // The same holds for MT_FillPath and MT_FillPath_472.
    kglToolRegistrySetFactory(MT_FillPath::kToolId, kglNewTool<MT_FillPath>);
    kglToolRegistrySetFactory(MT_FillPath_472::kToolId, kglNewTool<MT_FillPath_472>);
    kglToolRegistrySetFactory(MT_SurfPipe::kToolId, kglNewTool<MT_SurfPipe>);
    // The same holds for MT_SurfBirail and MT_SurfBirail_576.
    kglToolRegistrySetFactory(MT_SurfBirail::kToolId, kglNewTool<MT_SurfBirail>);
    kglToolRegistrySetFactory(MT_SurfBirail_576::kToolId, kglNewTool<MT_SurfBirail_576>);
    kglToolRegistrySetFactory(MT_MultiSweep::kToolId, kglNewTool<MT_MultiSweep>);
    kglToolRegistrySetFactory(MT_RotationalSweep::kToolId, kglNewTool<MT_RotationalSweep>);
    // The same holds for the three MT_SurfLoft classes, which are registered last.
    kglToolRegistrySetFactory(MT_SurfLoft::kToolId, kglNewTool<MT_SurfLoft>);
    kglToolRegistrySetFactory(MT_SurfLoft_499::kToolId, kglNewTool<MT_SurfLoft_499>);
    kglToolRegistrySetFactory(MT_SurfLoft_576::kToolId, kglNewTool<MT_SurfLoft_576>);
}
