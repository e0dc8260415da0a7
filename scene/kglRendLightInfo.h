// A renderer's description of its light shader: the renderer fills in its light kind and the
// names of the shader parameters that carry the light's position, target, cone, colour and a
// second scalar; the light leaf and the light tool then find those parameters by name.
#pragma once

#include <cstdint>

#include "core/kglString.h"

class kglRend_LightInfo {
public:
    int32_t kind = -1;  // set by the renderer
    kglString positionName;
    kglString targetName;
    kglString scalarName;
    kglString colorName;
    kglString scalar2Name;

    virtual ~kglRend_LightInfo() = default;
    // Kind -1, every name empty.
    virtual void Reset();
    static void Delete(kglRend_LightInfo* r) { delete r; }
};
