// The line through a point as a view's camera sees it.
#include "scene/history/kglPickRay.h"

#include <cmath>

namespace {

// The camera kinds that cameraKind reports; any other kind yields no line.
constexpr int32_t kParallelCamera = 5, kPerspectiveCamera = 6;

}  // namespace

bool kglFinitePoint(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool kglLineThrough(const kglVector4& point, bool perspective, const kglVector4& eye, const kglVector4& target,
                    double reach, kglVector4& origin, kglVector4& direction)
{
    // In a parallel view the direction is eye minus target, so it points towards the viewer. For
    // example, eye (0,0,10) and target (0,0,0) give (0,0,10), which normalises to (0,0,1).
    kglVector4 d = perspective ? point - eye : eye - target;
    const double length = kglLength3(d);
    // The negated comparison also rejects a NaN length.
    if (!(length > kglVectorTolerance) || !std::isfinite(length) || !kglFinitePoint(point) || !std::isfinite(reach))
        return false;
    d = d / length;
    d.w = 0;
    // A parallel line starts reach back along d. For example, point (1,2,0), d (0,0,1) and reach
    // 100 give the origin (1,2,-100).
    origin = perspective ? eye : point - d * reach;
    origin.w = 1;
    direction = d;
    return kglFinitePoint(origin);
}

bool kglPickRay::LineThrough(const kglVector4& point, double reach, kglVector4 line[2]) const
{
    if (cameraKind != kParallelCamera && cameraKind != kPerspectiveCamera)
        return false;
    // A parallel ray's direction is the camera's, eye minus target.
    return kglLineThrough(point, cameraKind == kPerspectiveCamera, origin, origin - direction, reach, line[0], line[1]);
}
