// The reset of the preview record.
#include "scene/kglRendRecords.h"

#include "scene/kglShaderList.h"

void kglRend_PreviewInfo::Reset()
{
    kglRend_PreviewInfo fresh;
    fresh.objectShaders = objectShaders;
    fresh.previewObject = previewObject;
    *this = fresh;
    if (objectShaders)
        objectShaders->Clear();
}
