// The texture records the object factory hands to plug-ins, lent to it when the program starts.
// This sits in a static library beside the render library, which itself needs only the core.
#include <new>

#include "render/kglRend_TexMapInfo.h"
#include "render/kglTexInverseMap.h"
#include "scene/kglMainFactories.h"

namespace {

template <class T>
T* New()
{
    return new (std::nothrow) T;
}

}  // namespace

// Named in the library's link options so that the linker always keeps this file.
extern "C" const int kglRenderFactoriesNamed =
    (kglGetMainFactories().newTexInverseMap = &New<kglTexInverseMap>,
     kglGetMainFactories().newTexMapInfo = &New<kglRend_TexMapInfo>, 1);
