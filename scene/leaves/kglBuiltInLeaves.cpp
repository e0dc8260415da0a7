// The built-in leaf kinds of this library, named in their places of the leaf-kernel registry
// when the program starts.
#include "scene/kglLeafKernel.h"
#include "scene/leaves/LK_Dimension.h"
#include "scene/leaves/LK_Light.h"

namespace {

LK_Light lightPrototype;
LK_Dimension_PtPt pointToPointPrototype;
LK_Dimension_Radius radiusPrototype;
LK_Dimension_Angle anglePrototype;
LK_Dimension_Leader leaderPrototype;

}  // namespace

extern "C" const int kglBuiltInLeavesNamed = (kglSetBuiltInLeafKernel(5, &lightPrototype),
                                              kglSetBuiltInLeafKernel(9, &pointToPointPrototype),
                                              kglSetBuiltInLeafKernel(10, &radiusPrototype),
                                              kglSetBuiltInLeafKernel(11, &anglePrototype),
                                              kglSetBuiltInLeafKernel(12, &leaderPrototype), 1);
