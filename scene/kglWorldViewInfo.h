// The world's record of the view being drawn: written by the cameras when they set up a view
// and by page views before they draw, read by the kinds that draw by view (dimensions).
#pragma once

#include <cstdint>

#include "core/kglVector.h"

struct kglWorldViewInfo {
    // 0 when the view direction's |x| exceeds 0.999, else 1 for |y|, 2 for |z|, else 3;
    // perspective views are always 3.
    int32_t nViewKind = 2;
    int32_t bHasEye = 0;  // vEye is a true eye position
    kglVector4 vEye{0, 0, 0, 1};
    kglVector4 vDir{0, 0, 1, 1};  // unit view direction
};
