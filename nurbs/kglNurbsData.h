// The NURBS data services plug-ins reach through the host-service resolver (ids 9, 10, 12, 13):
// each works on the caller's arrays in place through a temporary kglNURBS and keeps nothing.
// They answer 0 and leave the arrays alone unless each knot array holds count + order values.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

// Closes surface data periodically in u (inU non-zero) or v and gives that direction's domain;
// vCount receives the new v count.
int kglNurbsDataRange(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, int uOrder,
                      int* vCount, kglFastMesh<double>* vKnots, int vOrder, int inU, double* uMin,
                      double* uMax, double* vMin, double* vMax);
// Closes curve data periodically and gives its domain.
int kglNurbsDataURange(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int order,
                       double* uMin, double* uMax);
// Cuts curve data to [a, b] (sorted; equal values: the whole domain) as a clamped curve.
int kglNurbsDataCanonical(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int order,
                          double a, double b);
// Rebuilds surface data over the given domains (equal ends: the knots' own).
int kglNurbsDataReparam(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, int uOrder,
                        int* vCount, kglFastMesh<double>* vKnots, int vOrder, double uMin,
                        double uMax, double vMin, double vMax);

// The services' host-service places, filled when the program starts: non-zero once filled. A
// program reads the constant to keep them (its start function does; so do tests).
extern "C" const int kglNurbsDataServicesFilled;
