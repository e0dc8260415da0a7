// The NURBS objects the object factory hands to plug-ins and to the layers below, lent to it
// when the program starts.
#include "nurbs/kglNurbsFactories.h"

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglMainFactories.h"

// Read by the program's start function, which is what keeps this file in the program.
extern "C" const int kglNurbsFactoriesNamed =
    (kglGetMainFactories().newNCurve = &kglFactoryNew<kglNCurve>,
     kglGetMainFactories().newNURBS = &kglFactoryNew<kglNURBS>,
     kglGetMainFactories().newNURBSSwung = &kglFactoryNew<kglNURBS_Swung>,
     kglGetMainFactories().newNSurface = &kglFactoryNew<kglNSurface>, 1);
