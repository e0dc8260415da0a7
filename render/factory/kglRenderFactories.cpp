// The texture records the object factory hands to plug-ins, lent to it when the program starts.
// This sits in a static library beside the render library, which itself needs only the core.
#include "render/kglRend_TexMapInfo.h"
#include "render/kglTexInverseMap.h"
#include "scene/kglMainFactories.h"

// Named in the library's link options so that the linker always keeps this file.
extern "C" const int kglRenderFactoriesNamed =
    (kglGetMainFactories().newTexInverseMap = &kglFactoryNew<kglTexInverseMap>,
     kglGetMainFactories().newTexMapInfo = &kglFactoryNew<kglRend_TexMapInfo>, 1);
