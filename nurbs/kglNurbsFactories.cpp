// The NURBS objects the object factory hands to plug-ins and to the layers below, lent to it
// when the program starts.
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglMainFactories.h"

// Named in the library's link options so that the linker always keeps this file.
extern "C" const int kglNurbsFactoriesNamed =
    (kglGetMainFactories().newNCurve = &kglFactoryNew<kglNCurve>,
     kglGetMainFactories().newNURBS = &kglFactoryNew<kglNURBS>,
     kglGetMainFactories().newNURBSSwung = &kglFactoryNew<kglNURBS_Swung>,
     kglGetMainFactories().newNSurface = &kglFactoryNew<kglNSurface>, 1);
