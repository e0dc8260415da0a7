// File names relative to a file parameter's folder.
#include "UI/Views/calc/ParamPath.h"

#include "core/kglString.h"

const char16_t* ParamPathUnderFolder(const char16_t* path, const char16_t* folder)
{
    if (!folder || !*folder)
        return path;
    const char16_t* p = path;
    for (const char16_t* f = folder; *f; f++, p++)
        if (!*p || kglCharLower(*p) != kglCharLower(*f))
            return path;
    return p;
}
