// The NURBS objects the object factory hands to plug-ins and to the layers below, lent to it
// when the program starts.
#include <new>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglMainFactories.h"

namespace {

template <class T>
T* New()
{
    return new (std::nothrow) T;
}

}  // namespace

// Named in the library's link options so that the linker always keeps this file.
extern "C" const int kglNurbsFactoriesNamed =
    (kglGetMainFactories().newNCurve = &New<kglNCurve>, kglGetMainFactories().newNURBS = &New<kglNURBS>,
     kglGetMainFactories().newNURBSSwung = &New<kglNURBS_Swung>, kglGetMainFactories().newNSurface = &New<kglNSurface>,
     1);
