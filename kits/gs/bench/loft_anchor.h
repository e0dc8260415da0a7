// The engine's lofts called directly, as the yardstick of the loft through section curves: the
// B-spline surface through curves (GeomFill_NSections) and the skin of the B-rep tools
// (BRepOffsetAPI_ThruSections, a shell, not ruled).
#pragma once

namespace gs_loft_anchor {

struct Sections;
// count sections of n points (x, y, z, w each) sharing one full knot vector of n + order values.
Sections* MakeSections(const double* xyzw, int count, int n, const double* knots, int order);
void Free(Sections* sections);

// reps surfaces through the sections at the given parameters (one per section); the sum of the
// surfaces' pole counts, so that nothing is optimised away.
int NSections(const Sections* sections, const double* params, int reps);
// reps skins through the sections as wires; the number of faces made.
int ThruSections(const Sections* sections, int reps);

}  // namespace gs_loft_anchor
