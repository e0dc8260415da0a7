// The view volume of a view as six planes, the classification of points and spheres against
// it, and the single-precision projection of large point sets into a window.
#pragma once

#include "core/kglMatrix44.h"
#include "core/kglVector.h"

#include <cstdint>

enum kglFrustumPlane { FRUSTUM_LEFT, FRUSTUM_RIGHT, FRUSTUM_BOTTOM, FRUSTUM_TOP, FRUSTUM_NEAR, FRUSTUM_FAR };

// (a, b, c, d) with a x + b y + c z + d >= 0 on the inner side; (a, b, c) of unit length.
struct kglFrustum
{
    double planes[6][4] = {};

    // From a combined model-view-projection matrix applied to row vectors.
    void SetFromMatrix(const kglMatrix44& m);
    // An outside code: bit i is set when the point lies on or beyond plane i; 0 inside.
    int32_t ClassifyPoint(double x, double y, double z) const;
    // Against the four side planes only: 1 inside, 0 crossing, -1 outside.
    int32_t ClassifySphere(const kglVector4& centre, double radius) const;
};

// Divides all four values by the length of (a, b, c); a plane without a normal stays as it is.
void kglNormalizePlane(double plane[4]);

// Each point (x, y, z, w), taken as (x, y, z, 1), becomes p x m and then window coordinates:
// x and y scaled about the window centre after the division by w, z divided by w, w kept.
// m is sixteen floats row by row.
void kglProjectFloatPoints(float* points, unsigned n, const float* m, float halfWidth, float halfHeight);
