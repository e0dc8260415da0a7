// The moving frame of the sweep: a discrete rotation-minimising frame carried from sample to
// sample along a path by projection.
#pragma once

#include "core/kglVector.h"

// origin, then U, V and the unit tangent T: (U, V, T) right-handed and orthonormal, V = T × U.
struct kglSweepFrame {
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 U{1, 0, 0, 1};
    kglVector4 V{0, 1, 0, 1};
    kglVector4 T{0, 0, 1, 1};
};

// The frame at the point with the unit tangent: the previous U projected across the tangent
// (kept as it was when the projection all but vanishes), V completing the basis. Answers 1.
int kglSweepNextFrame(const kglSweepFrame* previous, const kglVector4* point,
                      const kglVector4* tangent, kglSweepFrame* next);
