// Point-in-polygon, strict box containment and reversal of parameter-plane polygons.
#include "nurbs/kglPolygon2D.h"

#include <algorithm>

#include "core/kglLinePlane.h"

int kglPointInPolygon2D(kglVector2 point, const kglVector2* polygon, uint32_t n) {
    // The parity rule and the treatment of vertices at the point's height are those of the shared
    // ray-crossing count.
    return kglCountRayCrossings(point.x, point.y, polygon, n);
}

bool kglBox2DContainsStrict(const double* box, double u, double v) {
    // A point on an edge is outside: with box (0, 0, 1, 1), u = 0 fails.
    return box[0] < u && u < box[2] && box[1] < v && v < box[3];
}

void kglReverse2DPoints(kglVector2* points, uint32_t n) { std::reverse(points, points + n); }
