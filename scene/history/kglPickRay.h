// The pick ray the views hand to tools with a press, a move and a release: the cursor and the
// line through its pixel in world coordinates.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

struct kglPickRay {
    int32_t x = 0;  // client pixels
    int32_t y = 0;  // counted from the client's bottom edge, as the display library counts
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 direction{0, 0, 0, 0};  // unit length
};
