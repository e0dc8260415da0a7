// The hand-over point between native code and the loader of the resource module.
#include "scene/kglTextTable.h"

static kglTextLoader textLoader;

void kglSetTextLoader(kglTextLoader loader)
{
    textLoader = loader;
}

const char16_t* kglLoadString(uint32_t id)
{
    const char16_t* text = textLoader ? textLoader(id) : nullptr;
    return text ? text : u"";
}
