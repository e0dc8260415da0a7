// The built-in leaf kinds of this library in their places of the leaf-kind table, and the
// built-in tools it makes, named when the program starts.
#include "scene/history/kglToolRegistry.h"
#include "scene/kglLeafKernel.h"
#include "scene/leaves/LK_CPlane.h"
#include "scene/leaves/LK_ParaCamera.h"
#include "scene/leaves/LK_PerspCamera.h"
#include "scene/leaves/MT_CameraPersp.h"

namespace {

LK_ParaCamera paraCamera;
LK_PerspCamera perspCamera;
LK_CPlane cPlane;

}  // namespace

extern "C" const int kglBuiltInLeavesNamed =
    (kglSetBuiltInLeafKernel(0, &paraCamera), kglSetBuiltInLeafKernel(1, &perspCamera),
     kglSetBuiltInLeafKernel(8, &cPlane), kglToolRegistrySetFactory(kglCameraPerspToolId, kglNewCameraPerspTool), 1);
