// What the tessellation library lends the layers below it when the program starts: the
// trimmed-domain triangulator and the object factory's tessellation objects.
#include "nurbs/tess/kglTessNamed.h"

#include "nurbs/tess/kglLeafTess.h"
#include "nurbs/tess/kglTessExecutive.h"
#include "nurbs/tess/kglTrimTriangulate.h"
#include "scene/kglMainFactories.h"

// Read by the program's start function, which is what keeps this file in the program.
extern "C" const int kglTessNamed =
    (kglTrimTriangulator() = &kglTrimTriangulate, kglGetMainFactories().newLeafTess = &kglNewLeafTess,
     kglGetMainFactories().newTessExecutive = &kglNewTessExecutive, 1);
