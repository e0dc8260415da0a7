// The view record of the kit tessellation: the matrices and viewport through which the
// view-based drivers measure deviations in pixels.
#pragma once

#include <cstdint>

#include "core/kglMatrix44.h"
#include "core/kglVector.h"

// Side flags of a screen point, stored over its fourth value.
constexpr uint32_t TESS_CLIP_LEFT = 0x1;    // x < 0
constexpr uint32_t TESS_CLIP_RIGHT = 0x2;   // x > width
constexpr uint32_t TESS_CLIP_BOTTOM = 0x4;  // y < 0
constexpr uint32_t TESS_CLIP_TOP = 0x8;     // y > height

struct kglTessView {
    kglMatrix44 modelView;
    kglMatrix44 projection;
    kglMatrix44 combined;  // the model-view followed by the projection
    double width = 1.0, height = 1.0;

    // Maps points to screen points: x and y in pixels, z the depth divided by w and the side
    // flags over w. Answers 1 when the points all lie off the viewport beyond one common side
    // (an empty set answers 1), else 0: a net reaching across the viewport from left to right
    // is not off screen though each of its points is.
    int ToScreen(const kglVector4* src, kglVector4* dst, unsigned n) const;
    int ToScreenInPlace(kglVector4* points, unsigned n) const { return ToScreen(points, points, n); }
    // Computes the side flags of a screen point, stores them over its fourth value and answers
    // them.
    uint32_t ClipFlags(kglVector4& screen) const;
};

// The side flags stored in a screen point's fourth value.
uint32_t kglTessSideFlags(const kglVector4& screen);
