// The straight segment every segment tool writes: two control points, order 2 and the knots
// 0, 0, 1, 1, one cleared mark per point.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

class kglLKLD_NurbsCurveDesc;
class kglLeaf;

// Every segment tool names its new leaf "<text> #<n>" with the naming counter of the two-point
// segment, so that all segments count on one counter.
inline constexpr uint32_t kglSegmentNameText = 19050, kglSegmentCounterTool = 23;

// Writes the segment from a to b (all four components) into the curve. A curve whose lists
// cannot be sized, or an end that is not finite, leaves the curve empty and answers false.
bool kglWriteSegment(kglLKLD_NurbsCurveDesc& curve, const kglVector4& a, const kglVector4& b);

// Adds a new curve holding the segment to the leaf's data; null, with nothing added, when the
// leaf cannot make a curve or the segment cannot be written.
kglLKLD_NurbsCurveDesc* kglAppendSegment(kglLeaf& leaf, const kglVector4& a, const kglVector4& b);
