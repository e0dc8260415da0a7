// Where the view being drawn looks from: written by the camera that sets the view up (and by
// page views before they draw), read by the kinds that lay themselves out along the view, such
// as dimensions.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

struct kglWorldViewInfo {
    // 0, 1 or 2 when the view looks along the x, y or z axis (a direction component beyond
    // 0.999, tested in that order); 3 otherwise, and always for perspective views.
    int32_t nViewKind = 2;
    int32_t bHasEye = 0;  // 1 when vEye is a true eye position, as for perspective views
    kglVector4 vEye{0, 0, 0, 1};
    kglVector4 vDir{0, 0, 1, 1};  // unit length
};

// The kind of view a parallel view direction gives.
inline int32_t kglViewKindOfDirection(const kglVector4& d)
{
    if (d.x > 0.999 || d.x < -0.999)
        return 0;
    if (d.y > 0.999 || d.y < -0.999)
        return 1;
    if (d.z > 0.999 || d.z < -0.999)
        return 2;
    return 3;
}
