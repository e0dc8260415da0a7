// The frame of the plane that carries the construction grid, and the box it adds to the scene
// box so that the camera's depth range covers the grid around the scene.
#pragma once

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"

struct kglPlaneFrame
{
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 xAxis{1, 0, 0, 1};
    kglVector4 yAxis{0, 1, 0, 1};
    double size = 50.0;
    kglBBox box;

    kglPlaneFrame() = default;
    // The frame of the plane under the matrix (the world plane z = 0 without it), and a box
    // holding the scene box, the origin and the plane's square of the scene's diagonal.
    void Set(const kglMatrix44* matrix, const kglBBox& sceneBox, bool useMatrix);
};
