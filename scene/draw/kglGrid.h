// Drawing of the construction grid's levels on a plane rectangle: culled against the view
// volume, split where the view comes close, faded where the lines crowd together.
#pragma once

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglFrustum.h"
#include "scene/draw/kglSnap.h"

// Window distances, squared where so named, and the other limits of the grid drawing.
struct kglGridConstants
{
    static constexpr float denseThreshold = 16.0f;  // squared: 4 pixels between lines
    static constexpr float clearThreshold = 64.0f;  // squared: 8 pixels
    static constexpr float fadeStart = 4.0f;
    static constexpr float fadeSpan = 4.0f;
    static constexpr float fadeScale = 0.25f;
    static constexpr float gridAlpha = 0.2f;
    static constexpr float splitLength = 16384.0f;  // squared: 128 pixels
    static constexpr int splitCells = 29;
    static constexpr unsigned pointLimit = 1000000;
    static constexpr float crossArm = 0.05f;
};

// One level in one rectangle of plane coordinates, with the volume and the view transform
// both expressed in plane coordinates: nothing when the level is hidden or the rectangle is
// outside, split into quadrants while a partly visible rectangle is large on screen.
void kglDrawGridRect(kglLorix& display, kglSnap& snap, int level, double x0, double y0, double x1, double y1,
                     const kglFrustum& volume, const kglLX_ViewXform& xform);
// The lines, crosses or points of one level in the rectangle.
void kglDrawGridLines(kglLorix& display, kglSnap& snap, int level, double x0, double y0, double x1, double y1,
                      const kglLX_ViewXform& xform);
