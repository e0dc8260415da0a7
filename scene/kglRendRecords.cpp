// The resets of the texture mapping and preview records.
#include "scene/kglRendRecords.h"

#include "scene/kglShaderList.h"

void kglRend_TexMapInfo::Reset()
{
    *this = kglRend_TexMapInfo{};
}

void kglRend_PreviewInfo::Reset()
{
    kglRend_PreviewInfo fresh;
    fresh.objectShaders = objectShaders;
    fresh.previewObject = previewObject;
    *this = fresh;
    if (objectShaders)
        objectShaders->Clear();
}
