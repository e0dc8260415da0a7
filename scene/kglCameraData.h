// The camera kinds' data record (the answer of LK_MSG_GET_DATA): the environment image, the
// placement the views use and its stored copy, and the camera's zoom or extent. Node animation,
// the world's animation-mode switch, the views and the camera tool read and write these fields.
#pragma once

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglString.h"
#include "core/kglVector.h"

struct kglCameraData {
    kglCameraData() = default;
    // A copy takes every value but the texture: the texture stays its owner's, and a camera
    // makes its own from the copied path.
    kglCameraData(const kglCameraData& other) { *this = other; }
    kglCameraData& operator=(const kglCameraData& other)
    {
        kglLX_Texture own = environmentTexture;
        if (this != &other) {
            environmentPath = other.environmentPath;
            eye = other.eye;
            target = other.target;
            up = other.up;
            zoom = other.zoom;
            lens = other.lens;
            reserved = other.reserved;
            baseEye = other.baseEye;
            baseTarget = other.baseTarget;
            baseUp = other.baseUp;
            workPlaneChoice = other.workPlaneChoice;
        }
        environmentTexture = own;
        return *this;
    }

    // The image display mode 3 maps onto shaded surfaces; empty when there is none.
    kglString environmentPath;
    kglLX_Texture environmentTexture = nullptr;  // made from the image, owned by the camera
    kglVector4 eye{0, 0, 1, 1};
    kglVector4 target{0, 0, 0, 1};
    kglVector4 up{0, 1, 0, 1};
    // Perspective cameras: the zoom. Parallel cameras: the extent, the width of the visible
    // region along the view's shorter side, in model units.
    double zoom = 2.0;
    // Perspective cameras: the focal length in millimetres of a 35 mm film camera showing the
    // same picture, always derived from the zoom. Parallel cameras keep and save it unread.
    double lens = 0;
    double reserved = 0;  // kept and saved, not read
    kglVector4 baseEye{0, 0, 1, 1};
    kglVector4 baseTarget{0, 0, 0, 1};
    kglVector4 baseUp{0, 1, 0, 1};
    // Perspective cameras: the plane of the working plane new objects go on, -1 the one facing
    // the viewer most squarely, 0 its Y and Z axes, 1 its X and Z axes, else its X and Y axes.
    int32_t workPlaneChoice = -1;
};
