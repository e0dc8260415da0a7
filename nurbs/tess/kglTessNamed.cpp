// What the tessellation library lends the layers below it when the program starts.
#include "nurbs/tess/kglTrimTriangulate.h"

// Named in the library's link options so that the linker always keeps this file.
extern "C" const int kglTessNamed = (kglTrimTriangulator() = &kglTrimTriangulate, 1);
