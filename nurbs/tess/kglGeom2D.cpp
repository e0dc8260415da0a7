// Distances in the unit square that the triangulator's loop and apex tests measure.
#include <algorithm>

#include "nurbs/tess/kglTrimTriangulate.h"

double kglSegmentDistance2(const double* p, const double* q) {
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    const double len2 = dx * dx + dy * dy;
    // Parameter of the origin's foot on the line p + t (q - p), kept within the segment.
    const double t = len2 > 0 ? std::clamp(-(p[0] * dx + p[1] * dy) / len2, 0.0, 1.0) : 0.0;
    const double x = p[0] + t * dx, y = p[1] + t * dy;
    return x * x + y * y;
}

double kglTriEdgeDistance2(kglVector2 a, kglVector2 b, kglVector2 q) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 <= 0) return 3.4e38;
    const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
    if (t < 0 || t > 1) return 3.4e38;
    const double cross = dx * (q.y - a.y) - dy * (q.x - a.x);
    return cross * cross / len2;
}
