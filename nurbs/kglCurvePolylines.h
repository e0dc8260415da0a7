// Polylines of curves for the tools' feedback and analysis drawing: a curve, or a parameter
// curve on a surface, cut within a tolerance relative to the size of its control box.
#pragma once

#include "scene/draw/kglHandles.h"

class kglNCurve;
class kglNSurface;

// The diagonal of a box as the numerics kit gives it (x0, x1, y0, y1, z0, z1).
double kglBoxDiagonal(const double box[6]);

// Appends the curve's tessellation, chords within factor x the diagonal of the curve's control
// box, as one more polyline. Nothing is appended when that tolerance is 0 (factor 0, or every
// control point in one place). 0 when the curve is invalid or its tessellation fails.
int kglAppendCurvePolyline(kglNCurve* curve, double factor, kglPolylineList* list);
// The same for a parameter curve (x = u, y = v) on the surface, the tolerance taken from the
// surface's control box; the polyline's points lie on the surface.
int kglAppendCurveOnSurfacePolyline(kglNCurve* curve, kglNSurface* surface, double factor, kglPolylineList* list);
