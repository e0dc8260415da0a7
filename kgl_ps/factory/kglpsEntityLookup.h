// The bridge's answer to what a picked kernel entity is (face, edge or neither, with its feature
// ids), lent to the scene when the program starts.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

// The kind (1 face, 2 edge, else 0) of the kernel entity, with its feature ids put in ids.
int32_t kglpsLookUpEntity(uint32_t entity, kglFastMesh<uint32_t>* ids);

// Lends kglpsLookUpEntity to the scene's entity lookup.
void kglpsSetEntityLookup();
