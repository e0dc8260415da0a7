// Tests of parameter-space curves (x = u, y = v) against the border of a surface's parameter
// domain: is a point on a given side, which side joins two corners, on which side does a
// whole curve lie, and do all curves of a list run along sides from corner to corner.
#pragma once

#include "core/kglPtrMesh.h"

class kglNCurve;
class kglNSurface;

// Sides of the domain: 1 bottom (v minimum, running in u), 2 right (u maximum, in v), 3 top
// (v maximum, in u), 4 left (u minimum, in v); 0 none.
enum kglDomainEdge : int {
    kglDE_None = 0,
    kglDE_Bottom = 1,
    kglDE_Right = 2,
    kglDE_Top = 3,
    kglDE_Left = 4,
};

// The domain and the inner edges of the band of the given tolerance along its border.
struct kglDomainEdgeBox {
    double uMin, uMax, vMin, vMax;
    double uLow, uHigh, vLow, vHigh;  // uMin + tol, uMax - tol, vMin + tol, vMax - tol

    kglDomainEdgeBox(double u0, double v0, double u1, double v1, double tol)
        : uMin(u0), uMax(u1), vMin(v0), vMax(v1),
          uLow(u0 + tol), uHigh(u1 - tol), vLow(v0 + tol), vHigh(v1 - tol) {}
};

// 1 when (u, v) lies in the band of the side and, along the side, within its length (relative
// slack 1e-5); only the inner side of the band is bounded. 0 for another code and for a domain
// of zero width or height.
int kglPointOnBoxEdge(double u, double v, const kglDomainEdgeBox& box, int edge);
// The side that runs from the corner zone of the start to that of the end, or 0.
int kglBoxEdgeOfCorners(double u0, double v0, double u1, double v1, const kglDomainEdgeBox& box);
// The first side (in code order) on which every control point of the curve lies, with the
// model tolerance as band; 0 for none and for a curve without points.
int kglNCurveOnDomainEdge(kglNCurve* curve, kglNSurface* surface);
// 1 when every curve runs along one side from corner to corner (band 1e-5); curves with fewer
// than two control points are passed over, an empty list answers 1.
int kglNCurvesOnBoxEdges(kglPtrMesh<kglNCurve*>* curves, double uMin, double vMin, double uMax,
                         double vMax);
