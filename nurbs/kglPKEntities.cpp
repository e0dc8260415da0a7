// Solid-kernel entity arrays of the surface leaves: one heap block of int32, the count and then
// the tags, holding entities of the leaf's own (copies, never the caller's).
#include <new>

#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglMain.h"

int32_t* kglCopyPKEntities(int count, const int32_t* tags) {
    if (count <= 0 || !tags) return nullptr;
    int32_t* array = new (std::nothrow) int32_t[size_t(count) + 1];
    if (!array) return nullptr;
    array[0] = 0;
    for (int i = 0; i < count; i++) {
        PK_ENTITY_t copy = PK_ENTITY_null;
        if (PK_ENTITY_copy(tags[i], &copy) == PK_ERROR_no_errors && copy != PK_ENTITY_null)
            array[++array[0]] = copy;
    }
    if (array[0] == 0) {
        delete[] array;
        return nullptr;
    }
    return array;
}

void kglFreePKEntities(int32_t* array) {
    if (!array || array[0] <= 0) return;
    PK_ENTITY_delete(array[0], array + 1);
    delete[] array;
}

kglProgramPartition::kglProgramPartition() {
    PK_SESSION_ask_curr_partition(&previous);
    PK_PARTITION_set_current(kglGetMain()->partition);
}

kglProgramPartition::~kglProgramPartition() { PK_PARTITION_set_current(previous); }
