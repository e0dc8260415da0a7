// The engine's sweeps called directly, as the yardsticks of the surface of rotation and the
// draft extrusion: the revolution of an edge (BRepPrimAPI_MakeRevol) and the draft of a wire
// (BRepOffsetAPI_MakeDraft).
#pragma once

namespace gs_sweep_anchor {

struct Profile;
// One edge on the B-spline curve of n points (x, y, z, w each) and n + order knots.
Profile* MakeCurve(const double* xyzw, int n, const double* knots, int order);
// The closed polygon through n points (x, y, z each), one edge per side.
Profile* MakePolygon(const double* xyz, int n);
void Free(Profile* profile);

// reps full turns of the profile about the z axis; the number of faces made.
int Revolve(const Profile* profile, int reps);
// reps draft sweeps of the profile along z over the length with the draft angle in degrees;
// the number of faces made.
int Draft(const Profile* profile, double length, double draftDeg, int reps);

}  // namespace gs_sweep_anchor
