// The table behind the host-service resolver.
#include "scene/kglHostService.h"

namespace {

kglHostFunction& Slot(int id) {
    static kglHostFunction table[KGL_HS_COUNT] = {};
    return table[id];
}

}  // namespace

kglHostFunction kglHostService(int id) {
    return id >= 0 && id < KGL_HS_COUNT ? Slot(id) : nullptr;
}

int kglHostServiceSet(int id, kglHostFunction fn) {
    if (id < 0 || id >= KGL_HS_COUNT) return 0;
    Slot(id) = fn;
    return 1;
}
