// Circular arcs and straight segments written into a curve description: the arc is built about
// the origin in the plane z = 0 and carried into place by a frame, as every arc tool makes it.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

class kglLKLD_NurbsCurveDesc;
struct kglMatrix44;

// The control-point count the representation choice asks for: 0 (exact rational spans) for its
// first item, else the count, at most 1000.
uint32_t kglArcPointCount(const int32_t (&representation)[2], int32_t count);

// The arc from start to end degrees of the radius, carried by place, with the periodic bit when
// closed. False, with desc emptied, when a value is not finite or the arc cannot be built.
bool kglArcIntoDesc(kglLKLD_NurbsCurveDesc& desc, double start, double end, double radius, uint32_t count,
                    bool closed, const kglMatrix44& place);

// The straight segment from a to b (order 2, knots 0, 0, 1, 1); false, with desc emptied, when
// the lists cannot be sized.
bool kglLineIntoDesc(kglLKLD_NurbsCurveDesc& desc, const kglVector4& a, const kglVector4& b);
