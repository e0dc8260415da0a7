// Texts by id and tool bitmaps by name from the resource module, for native code. The user
// interface installs its cached loaders at start; without them, every id answers an empty text,
// as an unknown id does, and every bitmap name answers 0. Callers neither copy nor free the
// texts; the bitmaps stay the loader's.
#pragma once

#include <cstdint>

using kglTextLoader = const char16_t* (*)(uint32_t id);

void kglSetTextLoader(kglTextLoader loader);
const char16_t* kglLoadString(uint32_t id);

// The bitmap handle of a resource name such as "icoCameraPersp".
using kglBitmapLoader = uintptr_t (*)(const char* name);

void kglSetToolBitmapLoader(kglBitmapLoader loader);
uintptr_t kglLoadToolBitmap(const char* name);
