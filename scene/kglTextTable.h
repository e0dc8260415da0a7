// Texts by id from the resource module, for native code. The user interface installs its cached
// loader at start; without one, every id answers an empty text, as an unknown id does. Callers
// neither copy nor free the texts.
#pragma once

#include <cstdint>

using kglTextLoader = const char16_t* (*)(uint32_t id);

void kglSetTextLoader(kglTextLoader loader);
const char16_t* kglLoadString(uint32_t id);
