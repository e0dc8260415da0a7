// How a texture lies on an object, as a renderer describes it: the record a leaf has the
// renderer fill and then hands to the texture inverse map.
#pragma once

#include <cstdint>

#include "core/kglString.h"
#include "core/kglVector.h"

class kglImage;

class kglRend_TexMapInfo {
public:
    int32_t mappingKind = 0;    // 0 to 6, as the texture inverse map reads them
    int32_t imageSource = -1;   // 0: the texture is read from fileName
    kglString fileName;         // relative names are under the textures folder
    kglImage* image = nullptr;  // an image the renderer supplies itself
    double factors[4] = {1, 1, 1, 1};
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 axis{0, 0, -1, 1};
    kglVector4 up{0, 1, 0, 1};
    double scale = 1;               // both directions when finite and of magnitude above 1e-7
    double uScale = 0, vScale = 0;  // used when scale is not; about 0 or not finite counts as 1
    double offsets[2] = {0, 0};
    int32_t word = 0;
    double extra = 0;

    virtual ~kglRend_TexMapInfo() = default;
    // The defaults above; the name is emptied.
    void Reset();
    static void Delete(kglRend_TexMapInfo* r) { delete r; }
};
