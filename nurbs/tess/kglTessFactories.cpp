// The tessellation objects of the object factory and the leaf-to-mesh host service, lent to
// the scene when the program starts.
#include "nurbs/tess/kglLeafTess.h"
#include "nurbs/tess/kglLeafToPolyMesh.h"
#include "nurbs/tess/kglTessExecutive.h"
#include "scene/kglHostService.h"
#include "scene/kglMainFactories.h"

// Named in the library's link options so that the linker always keeps this file.
extern "C" const int kglTessFactoriesNamed =
    (kglGetMainFactories().newLeafTess = &kglNewLeafTess, kglGetMainFactories().newTessExecutive = &kglNewTessExecutive,
     kglHostServiceSet(KGL_HS_LEAF_TO_POLY_MESH, reinterpret_cast<kglHostFunction>(&kglLeafToPolyMesh)));
