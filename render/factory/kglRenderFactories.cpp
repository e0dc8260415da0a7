// The texture records the object factory hands to plug-ins, lent to it when the program starts.
// This sits in a static library beside the render library, which itself needs only the core.
#include "render/factory/kglRenderFactories.h"

#include "render/kglRend_TexMapInfo.h"
#include "render/kglTexInverseMap.h"
#include "scene/kglMainFactories.h"

// Read by the program's start function, which is what keeps this file in the program.
extern "C" const int kglRenderFactoriesNamed =
    (kglGetMainFactories().newTexInverseMap = &kglFactoryNew<kglTexInverseMap>,
     kglGetMainFactories().newTexMapInfo = &kglFactoryNew<kglRend_TexMapInfo>, 1);
