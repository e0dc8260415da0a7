// The path of the pipe rebuilt into a control polygon dense enough to carry the profile: the
// profile is placed at every control point of the path, so the path's knot spans are
// subdivided, or its curve is resampled or tessellated and fitted again.
#pragma once

#include <cstdint>

class kglLKLD_NurbsCurveDesc;

// How a path curve is rebuilt.
struct kglPathRebuild {
    // Knot spans subdivided; samples at equal parameter steps; tessellation within the model
    // tolerance or within the tool's own tolerance (both carried in tolerance).
    enum Mode { REFINE_KNOTS, RESAMPLE, TESSELLATE_MODEL, TESSELLATE_OWN };
    int mode = REFINE_KNOTS;
    int32_t subdivisions = 2;  // per knot span
    int32_t samples = 4;
    double tolerance = 0.001;
};

// Rebuilds the curve in place; a rebuild that gives no curve leaves it as it was. False when
// the curve cannot be set as a record.
bool kglRebuildPathCurve(kglLKLD_NurbsCurveDesc& curve, const kglPathRebuild& how);
