// The views' pick ray.
#include "UI/Views/calc/ViewPickRay.h"

bool BuildPickRay(kglPickRay& ray, int32_t x, int32_t y, int32_t clientHeight, const kglVector4& farPoint,
                  bool perspective, const kglVector4& eye, const kglVector4& target, double diagonal)
{
    ray.x = x;
    // Flips y so it counts upwards from the client's bottom edge. For example, y 10 in a client
    // area 300 high gives 290.
    ray.y = clientHeight - y;
    // The cursor fields are already written when this runs, so they hold even if it returns false.
    return kglLineThrough(farPoint, perspective, eye, target, diagonal, ray.origin, ray.direction);
}
