// The entity reference a pick of a kernel entity (a solid's face or edge) stands for. The scene
// does not link the solid kernel: its bridge fills the lookup when the program starts.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

class kglNode;
struct kglEntityRef;

// The kind of a kernel entity (1 face, 2 edge, anything else 0) with its feature ids put in ids.
using kglEntityLookupProc = int32_t (*)(uint32_t kernelEntity, kglFastMesh<uint32_t>* ids);
void kglSetEntityLookupProc(kglEntityLookupProc proc);

// The reference for a pick of node at kernelEntity (0 for none). Without a lookup, or for an
// entity that is neither a face nor an edge, it names the whole object: kind 0, no ids.
void kglEntityRefFromPick(kglNode* node, uint32_t kernelEntity, kglEntityRef* ref);
