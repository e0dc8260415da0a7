// Curves on numerics surfaces: the approximation of surface(curve(t)) by the numerics kit, the
// kit's lifting of a parameter curve, and the drawing of a sampled curve on a surface.
#pragma once

#include "kits/nl/gwNLib.h"

class kglNCurve;
class kglNSurface;
class kglNURBS_IDrawCallback;

// Approximates surface(uv(t)) over uv's domain by a curve of the degree (at least 2) within tol
// into result, allocated in resultCtx; with endTangents the ends keep the composition's tangent
// directions. method and limit go to the kit's approximation. A numerics status: 0 success, 1
// failure (input errors recorded as code 14, "kgl_N_appcos"). Not re-entrant.
short kgl_N_appcos(kglNCurve* uv, kglNSurface* surface, short degree, short endTangents, int method,
                   double tol, double limit, kglNCurve* result, gwNLib::context* resultCtx);
// The point of the running kgl_N_appcos composition at t, parameters clamped; a numerics status.
short kglAppcosEvaluate(double t, gwNLib::point* out);
// The kit's lifting of uv onto the surface within tol, copied into result: 0 when a lifted
// curve came back, 1 otherwise.
int kglLiftCurveOnSurface(kglNCurve* uv, kglNSurface* surface, double tol, kglNCurve* result);
// Samples uv on the surface within relTol times the diagonal of the surface's control box and
// emits the points as one line strip through the callback; a tolerance of 0 draws nothing.
int kglDrawCurveOnSurface(kglNCurve& uv, kglNSurface& surface, double relTol, double angleDeg,
                          double maxChord, int count, kglNURBS_IDrawCallback& callback);
