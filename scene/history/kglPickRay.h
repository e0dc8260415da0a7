// The pick ray the views hand to tools with a press, a move and a release: the cursor, the line
// through its pixel in world coordinates and the view it comes from; and the line through any
// point as a camera sees it, which the views and the tools that snap a dragged point share.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglVector.h"

struct kglPickRay {
    int32_t x = 0;  // client pixels
    int32_t y = 0;  // counted from the client's bottom edge, as the display library counts
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 direction{0, 0, 0, 0};  // unit length
    // The view of the ray, for what a tool snaps: the kind of its camera (5 parallel, 6
    // perspective; 0 when the record names no view) and its transform to window pixels.
    int32_t cameraKind = 0;
    kglLX_ViewXform xform;

    // The line through a world point as this ray's view sees it: from the eye (the ray's origin)
    // in a perspective view; along the ray's direction, starting reach behind the point, in a
    // parallel one. False as kglLineThrough, and for a record that names no view.
    bool LineThrough(const kglVector4& point, double reach, kglVector4 line[2]) const;
};

// x, y and z are finite numbers.
bool kglFinitePoint(const kglVector4& v);

// The line through a world point as the camera sees it: from the eye through the point in a
// perspective view; in a parallel view along the view direction towards the viewer, starting
// reach behind the point. False, with the line untouched, when it has no direction or is not
// finite (the point on the eye, a camera looking nowhere, a broken transform).
bool kglLineThrough(const kglVector4& point, bool perspective, const kglVector4& eye, const kglVector4& target,
                    double reach, kglVector4& origin, kglVector4& direction);
