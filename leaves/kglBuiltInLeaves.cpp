// The built-in leaf kinds of this library in their places of the leaf-kind table, named when
// the program starts, and the built-in tools it makes.
#include "leaves/kglBuiltInLeaves.h"

#include "scene/history/kglToolRegistry.h"
#include "scene/kglLeafKernel.h"
#include "leaves/LK_CPlane.h"
#include "leaves/LK_Dimension.h"
#include "leaves/LK_Light.h"
#include "leaves/LK_NurbsCurve.h"
#include "leaves/LK_NurbsSurf.h"
#include "leaves/LK_ParaCamera.h"
#include "leaves/LK_PerspCamera.h"
#include "leaves/MT_CameraPersp.h"

namespace {

LK_ParaCamera paraCamera;
LK_PerspCamera perspCamera;
LK_NurbsCurve nurbsCurve;
LK_NurbsSurf nurbsSurf;
LK_Light light;
LK_CPlane cPlane;
LK_Dimension_PtPt pointToPoint;
LK_Dimension_Radius radius;
LK_Dimension_Angle angle;
LK_Dimension_Leader leader;

}  // namespace

extern "C" const int kglBuiltInLeavesNamed =
    (kglSetBuiltInLeafKernel(0, &paraCamera), kglSetBuiltInLeafKernel(1, &perspCamera),
     kglSetBuiltInLeafKernel(2, &nurbsCurve), kglSetBuiltInLeafKernel(3, &nurbsSurf),
     kglSetBuiltInLeafKernel(5, &light), kglSetBuiltInLeafKernel(8, &cPlane),
     kglSetBuiltInLeafKernel(9, &pointToPoint), kglSetBuiltInLeafKernel(10, &radius),
     kglSetBuiltInLeafKernel(11, &angle), kglSetBuiltInLeafKernel(12, &leader), 1);

void kglSetBuiltInToolFactories()
{
    kglToolRegistrySetFactory(kglCameraPerspToolId, kglNewCameraPerspTool);
}
