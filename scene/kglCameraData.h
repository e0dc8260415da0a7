// The leading part of the camera kinds' data objects (the answer of LK_MSG_GET_DATA): the
// placement the views use and its stored copy, the values a camera keeps outside animation.
// Node animation and the world's animation-mode switch read and write these fields.
#pragma once

#include "core/kglVector.h"

struct kglCameraData {
    kglVector4 eye{0, 0, 1, 1};
    kglVector4 target{0, 0, 0, 1};
    kglVector4 up{0, 1, 0, 1};
    kglVector4 baseEye{0, 0, 1, 1};
    kglVector4 baseTarget{0, 0, 0, 1};
    kglVector4 baseUp{0, 1, 0, 1};
    // Perspective cameras: the plane of the working plane new objects go on, -1 the one facing
    // the viewer most squarely, 0 its Y and Z axes, 1 its X and Z axes, else its X and Y axes.
    int32_t workPlaneChoice = -1;
};
