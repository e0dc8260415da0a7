// Curves and curve lists the curve-data tests build: lines, polylines and loops of lines.
#pragma once

#include <initializer_list>
#include <vector>

#include "nurbs/kglLKLD_NurbsCurve.h"

// A clamped curve of the given order through the control points (knots 0 ... 1 uniform inside).
inline kglLKLD_NurbsCurveDesc* kglTestCurve(std::initializer_list<kglVector4> points, int order = 2,
                                            int flags = 0) {
    auto* c = new kglLKLD_NurbsCurveDesc;
    for (const kglVector4& p : points) c->mshPoints.Append(p);
    c->mshPointFlags.SetCount(c->mshPoints.GetCount(), 1);
    int n = int(points.size());
    for (int j = 0; j < n + order; j++) {
        double k = double(j - order + 1) / (n - order + 1);
        c->mshKnots.Append(k < 0 ? 0 : k > 1 ? 1 : k);
    }
    c->nOrder = order;
    c->nFlags = flags;
    return c;
}

inline kglLKLD_NurbsCurveDesc* kglTestLine(kglVector4 a, kglVector4 b, int flags = 0) {
    return kglTestCurve({a, b}, 2, flags);
}

// The closed polygon through the corners as lines appended to the list, joined end to start.
inline void kglTestAppendPolygon(kglLKLD_NurbsCurve& list, const std::vector<kglVector4>& corners, int flags) {
    uint32_t first = list.mshpCurves.GetCount();
    size_t n = corners.size();
    for (size_t i = 0; i < n; i++) list.Append(kglTestLine(corners[i], corners[(i + 1) % n], flags));
    for (size_t i = 0; i < n; i++) {
        kglLKLD_NurbsCurveDesc* c = list.mshpCurves[first + uint32_t(i)];
        kglLKLD_NurbsCurveDesc* next = list.mshpCurves[first + uint32_t((i + 1) % n)];
        c->rgJoin[1].Set(next, 0, 1);
        next->rgJoin[0].Set(c, 1, 0);
    }
}

// The axis-aligned square [lo, hi]², counter-clockwise unless clockwise is set.
inline std::vector<kglVector4> kglTestSquare(double lo, double hi, bool clockwise = false) {
    std::vector<kglVector4> c{{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    if (clockwise) std::swap(c[1], c[3]);
    return c;
}
