// Conversions between kglNURBS records and the geometry kit's B-spline curves and surfaces.
// A kit surface made from a record has the record's v as its first parameter direction and u
// as its second; kit objects made here belong to the caller.
#pragma once

#include <memory>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglNURBS;
class IwObject;
class IwBSplineCurve;
class IwBSplineSurface;
template <class T>
class IwTA;

// An owning holder of one kit object: deleted through the kit's virtual destructor on every path
// out of the holder's scope (nothing for null). The source that destroys it sees the full class.
template <class T = IwObject>
using kglIwObjectPtr = std::unique_ptr<T>;

// 1 and a new kit curve in *out, or 0 (an empty record leaves *out alone; a refused one nulls it).
int kglNurbsToIwCurve(kglNURBS* nurbs, IwBSplineCurve** out);
// 1 and a new kit surface over the record's u and v domains, or 0.
int kglNurbsToIwSurface(kglNURBS* nurbs, IwBSplineSurface** out);
// The kit curve's control points (x and y exchanged for a two-dimensional curve), full knot
// vector and order; 0 with everything unchanged when the kit gives no canonical form.
int kglNurbsFromIwCurve(const IwBSplineCurve* curve, kglFastMesh<kglVector4>* points,
                        kglFastMesh<double>* knots, int* order);
// The kit surface back in the record's directions: u knots from the kit's second direction,
// v knots and v count from its first; zero weights come back as 1.
int kglNurbsFromIwSurface(const IwBSplineSurface* surface, kglFastMesh<kglVector4>* points,
                          kglFastMesh<double>* uKnots, int* uOrder, int* vCount,
                          kglFastMesh<double>* vKnots, int* vOrder);
// Where a kit surface is cut in one direction (0 u, 1 v) so that every piece is smooth: start,
// the inner distinct knots that the direction's ratings (from CalculateContinuities) put below
// C1, and end.
std::vector<double> kglIwSurfaceCuts(const IwBSplineSurface& surface, int direction,
                                     const IwTA<int>& ratings, double start, double end);
