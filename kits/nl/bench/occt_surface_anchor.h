// The engine's B-spline surface and mesher called directly, as the benchmarks' yardstick for
// evaluating, refining, tessellating and searching our own surfaces.
#pragma once

namespace nl_anchor {

struct Surface;
// nu x nv points of x, y, z, w (u index fastest) and clamped full knot vectors of nu + uOrder
// and nv + vOrder values.
Surface* MakeSurface(const double* xyzw, int nu, int nv, const double* uKnots, int uOrder,
                     const double* vKnots, int vOrder);
void Free(Surface* surface);

// reps times: a copy of the surface into which the n rising u values go in one call
// (multiplicity 1).
void RefineUKnots(const Surface* surface, const double* values, int n, int reps);

// Evaluates side x side parameters over the domain with D0 (order 0), D1 or D2; the sum of the
// x values, so that nothing is optimised away.
double EvaluateGrid(const Surface* surface, int side, int order);

// The Gaussian curvature (GeomLProp_SLProps) at side x side parameters over the domain, the last
// ones on the domain's end; their sum.
double CurvatureGrid(const Surface* surface, int side);

// The nearest surface point of each of the count points (x, y, z) with a projector made per
// point (perQuery) or one projector set up once; the sum of the distances.
double ProjectAll(const Surface* surface, const double* xyz, int count, bool perQuery);

// A face of the surface over its whole domain, bounded by parameter-space lines, with a hole
// bounded by the parameter-space curve of count points x, y, w and count + order knots, built
// as the numerics kit builds its faces.
struct Face;
Face* MakeFaceWithHole(const Surface* surface, const double* xyw, int count, const double* knots, int order);
void Free(Face* face);
// Meshes the face afresh at the deflection; the triangle count.
int Mesh(Face* face, double deflection);
// The largest distance from the count points (x, y, z) to the surface, by one projector.
double FarthestDistance(const Surface* surface, const double* xyz, int count);
// After Mesh: FarthestDistance of the centroids of the face's triangles.
double CentroidDeviation(const Surface* surface, const Face* face);

// The engine's optimal box of the surface (BndLib_AddSurface::AddOptimal) at the tolerance:
// x, y, z of the lower corner, then of the upper one.
void OptimalBox(const Surface* surface, double tolerance, double box[6]);

// The engine's approximation of a grid of nu x nv points (x, y, z, u index fastest) at the
// degree, within tol; null when it fails. Its control-point counts go to poles (u, v).
Surface* FitGrid(const double* xyz, int nu, int nv, int degree, double tol, int poles[2]);

}  // namespace nl_anchor
