// Small operations on points of a parameter plane: segment distance, strict box containment
// and reversal of point arrays.
#include <algorithm>

#include "nurbs/tess/kglTrimTriangulate.h"

double kglSegmentDistance2(const double* p, const double* q) {
    double dx = q[0] - p[0], dy = q[1] - p[1];
    double len2 = dx * dx + dy * dy;
    // Parameter of the origin's foot on the line p + t (q - p).
    double t = len2 > 0 ? -(p[0] * dx + p[1] * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    double x = p[0] + t * dx, y = p[1] + t * dy;
    return x * x + y * y;
}

bool kglBox2DContainsStrict(const double* box, double u, double v) {
    return box[0] < u && u < box[2] && box[1] < v && v < box[3];
}

void kglReverse2DPoints(double* points, uint32_t n) {
    for (uint32_t i = 0, j = n ? n - 1 : 0; i < j; i++, j--) {
        std::swap(points[2 * i], points[2 * j]);
        std::swap(points[2 * i + 1], points[2 * j + 1]);
    }
}
