// The hand-over points between native code and the loaders of the resource module.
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

static kglBitmapLoader bitmapLoader;

void kglSetToolBitmapLoader(kglBitmapLoader loader)
{
    bitmapLoader = loader;
}

uintptr_t kglLoadToolBitmap(const char* name)
{
    return bitmapLoader && name ? bitmapLoader(name) : 0;
}
