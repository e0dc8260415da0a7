// The native filter: descriptions and extensions of the model files.
#include "scene/FF_Native.h"

uintptr_t FF_Native::Do(uint32_t code, uintptr_t object, uintptr_t argument) {
    switch (code) {
        case FF_OP_DESCRIPTION:
            return uintptr_t(object ? u"Ordalis models (.ord)"
                                    : u"Ordalis models (.ord; .qm; .qmm)");
        case FF_OP_EXTENSIONS:
            return uintptr_t(object ? u"ord\0" : u"ord\0qm\0qmm\0");
        default:
            return 0;
    }
}
