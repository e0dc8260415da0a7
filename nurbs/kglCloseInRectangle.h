// The border of a surface's parameter rectangle as the trims see it: ends snapped onto its sides
// and the straight closing segments (flags bit 1) that run along it.
#pragma once

#include "nurbs/kglLKLD_NurbsCurve.h"

// The rectangle [a, b] x [c, d] and, after it, its sides moved inwards by the band width e.
struct kglDomainBounds {
    double a, b, c, d;
    double aIn, bIn, cIn, dIn;  // a + e, b - e, c + e, d - e

    kglDomainBounds(double ua, double ub, double vc, double vd, double e)
        : a(ua), b(ub), c(vc), d(vd), aIn(ua + e), bIn(ub - e), cIn(vc + e), dIn(vd - e) {}
};

// The side a point near the border lies on, the point moved onto it: 0 bottom (v = c), 1 right
// (u = b), 2 top (v = d), 3 left (u = a), tested in that order; -1, the point unchanged, inside.
int kglClampToDomainEdge(const kglDomainBounds& bounds, kglVector4& point);

// A closing segment from `from` to `to` made by the leaf (or directly without one), appended to
// the entity's trims, announced to the leaf, and linked after previous's end previousEnd and
// before next's end nextEnd where those are given; null when it cannot be made.
kglLKLD_NurbsCurveDesc* kglNewBoundarySegment(kglLeaf* leaf, kglLKLD_NurbsSurf* data,
                                              kglLKLD_NurbsCurveDesc* previous, kglLKLD_NurbsSurfDesc* entity,
                                              const kglVector4& from, const kglVector4& to, int previousEnd,
                                              kglLKLD_NurbsCurveDesc* next, int nextEnd);
