// The views' pick ray and drag line.
#include "UI/Views/calc/ViewPickRay.h"

#include <cmath>

bool ViewFinitePoint(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool ViewLineThrough(const kglVector4& point, bool perspective, const kglVector4& eye, const kglVector4& target,
                     double reach, kglVector4& origin, kglVector4& direction)
{
    kglVector4 d = perspective ? point - eye : eye - target;
    const double length = kglLength3(d);
    if (!(length > kglVectorTolerance) || !std::isfinite(length) || !ViewFinitePoint(point) || !std::isfinite(reach))
        return false;
    d = d / length;
    d.w = 0;
    origin = perspective ? eye : point - d * reach;
    origin.w = 1;
    direction = d;
    return ViewFinitePoint(origin);
}

bool BuildPickRay(kglPickRay& ray, int32_t x, int32_t y, int32_t clientHeight, const kglVector4& farPoint,
                  bool perspective, const kglVector4& eye, const kglVector4& target, double diagonal)
{
    ray.x = x;
    ray.y = clientHeight - y;
    return ViewLineThrough(farPoint, perspective, eye, target, diagonal, ray.origin, ray.direction);
}
