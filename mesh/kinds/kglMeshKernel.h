// What the four mesh kinds' kernels share: the owning leaf, the "ldat" chunk around their data
// on saving and loading, and the default names counted per kind.
#pragma once

#include <cstdint>
#include <functional>

#include "scene/kglLeafKernel.h"

class kglLeaf;
struct kglStream;

// The data's own writer inside one "ldat" chunk; 0 on any failure.
int kglMeshSaveLdat(kglStream* stream, const std::function<int(kglStream*)>& write);
// Reads one chunk; an "ldat" one goes to the reader, which is handed the chunk's size; any
// other is skipped. 0 when the header or the reader fails.
int kglMeshLoadLdat(kglStream* stream, const std::function<int(kglStream*, uint32_t)>& read);

// "<kind name> #<n>" with the world's counter of the kind in a buffer of the caller's kind, as
// the scene's default names are.
const char16_t* kglMeshDefaultName(kglLeaf* leaf, int32_t kind, const char* format);
