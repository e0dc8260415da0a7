// What a camera draws while it sets up a view: its background image fixed to the view or
// attached to the model, the perspective camera's frame around the picture, and the parallel
// camera's snapping grid.
#pragma once

#include <cstdint>

#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "leaves/kglLKLD_CamBkImg.h"

class kglLorix;
class kglWorld;

// Perspective camera: the image in the view extended 10 % around the picture, in the units of
// the picture's half extents (x, y) at the near plane; (xv, yv) are the view's half extents.
void kglDrawBkImgFixedPersp(kglLorix& display, const kglLKLD_CamBkImg& image, double x, double y, double xv,
                            double yv);
// Parallel camera: the image in the view whose shorter side is 1 long; aspect is the view's
// width over its height.
void kglDrawBkImgFixedPara(kglLorix& display, const kglLKLD_CamBkImg& image, double aspect);
// Parallel camera: the image in model units on the plane through the world origin spanned by
// the view's right direction and the camera's up direction (world view direction and up).
void kglDrawBkImgAttached(kglLorix& display, const kglLKLD_CamBkImg& image, const kglVector4& direction,
                          const kglVector4& up);

// The outline of the picture, (x, y) its half extents at the near distance in front of the
// eye, stippled with the pattern over everything in depth.
struct kglCameraFrameStyle {
    uint8_t pattern = 0x10;
    kglVector4 colour{1, 1, 1, 1};
};
void kglDrawCameraFrame(kglLorix& display, const kglCameraFrameStyle& style, double x, double y, double nearDistance,
                        const kglVector4& eye, const kglVector4& target, const kglVector4& up);

// What the parallel camera's grid is laid out by: the leaf's global matrix, the camera's own
// eye and target (leaf coordinates), the half width and height of the projection, and the eye
// and unit direction of the view matrix.
struct kglCameraGridView {
    kglMatrix44 global;
    kglVector4 eye, target;
    double halfWidth, halfHeight;
    kglVector4 viewEye, viewDir;
};
// The enabled grid levels of the world's snapping engine that are more than 8 pixels apart on
// screen, and the two axis lines, in the plane across the camera's main axis half a unit
// beyond the near plane. The levels' records are left as they were.
void kglDrawCameraSnapGrid(kglLorix& display, kglWorld& world, const kglCameraGridView& view);
