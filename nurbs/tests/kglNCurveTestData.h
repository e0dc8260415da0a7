// Curves shared by the kglNCurve tests.
#pragma once

#include <cmath>
#include <vector>

#include "core/kglVector.h"
#include "nurbs/kglNCurve.h"

inline const double kHalfRoot2 = std::sqrt(0.5);

// The quarter of the unit circle from (1, 0) to (0, 1), a rational quadratic Bezier.
inline void SetQuarterCircle(kglNCurve& c) {
    const kglVector4 pts[3] = {{1, 0, 0, 1}, {1, 1, 0, kHalfRoot2}, {0, 1, 0, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    c.Set(pts, 3, knots, 3, 0);
}

// The whole unit circle in the plane z = 0 from nine points, starting at (1, 0).
inline void SetUnitCircle(kglNCurve& c) {
    const double w = kHalfRoot2;
    const kglVector4 pts[9] = {{1, 0, 0, 1},  {1, 1, 0, w},   {0, 1, 0, 1},  {-1, 1, 0, w}, {-1, 0, 0, 1},
                               {-1, -1, 0, w}, {0, -1, 0, 1}, {1, -1, 0, w}, {1, 0, 0, 1}};
    const double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    c.Set(pts, 9, knots, 3, 0);
}

// A cubic of seven points with a double knot, the knot range [0, 4].
inline void SetCubic(kglNCurve& c) {
    const kglVector4 pts[7] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 2, 1, 1}, {3, 0, 1, 1},
                               {4, -1, 0, 1}, {5, 1, 2, 1}, {6, 0, 0, 1}};
    const double knots[11] = {0, 0, 0, 0, 1, 1, 2, 4, 4, 4, 4};
    c.Set(pts, 7, knots, 4, 0);
}

inline std::vector<double> Knots(const kglNCurve& c) {
    return std::vector<double>(c.knt->U, c.knt->U + c.knt->m + 1);
}

inline kglVector4 PointAt(kglNCurve& c, double t) {
    double p[3] = {0, 0, 0};
    c.Evaluate(t, p, nullptr, nullptr);
    return {p[0], p[1], p[2], 1};
}

inline double Distance(const kglVector4& a, const kglVector4& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
