// Projections onto lines and planes, intersections and closest points of lines, walking a
// point list to a distance, and choosing two axes across a normal. A line is a base point and a
// direction; its parameter t places the point base + t direction. Points produced get w = 1
// unless a function says otherwise. Outputs documented as optional are written only when given.
#pragma once

#include "core/kglVector.h"

template <class T>
class kglFastMesh;

// t = ((p - origin) . dir) / |dir|^2, or 0 when |dir|^2 < 1e-7; foot = origin + t dir.
void kglProjectPointOnLine(const kglVector4* origin, const kglVector4* dir, const kglVector4* p,
                           kglVector4* foot, double* t);
void kglProjectPointOnLine2D(const kglVector2* origin, const kglVector2* dir, const kglVector2* p,
                             kglVector2* foot, double* t);
// The foot of p on the plane through planePoint with the normal; always 1.
int kglProjectPointOnPlane(const kglVector4* p, const kglVector4* planePoint,
                           const kglVector4* normal, kglVector4* out);
// plane: a x + b y + c z + d = 0 as (a, b, c, d). 0, writing nothing, when the direction is
// parallel to the plane; the point gets x, y, z and keeps its w.
int kglIntersectLinePlane(const kglVector4* origin, const kglVector4* dir, const kglVector4* plane,
                          double* t, kglVector4* point);
int kglIntersectLinePlanePN(const kglVector4* origin, const kglVector4* dir,
                            const kglVector4* planePoint, const kglVector4* normal, double* t,
                            kglVector4* point);
// Parallel lines (|det| < 1e-6) get half their mutual projection parameters. point is required.
int kglIntersectLines2D(const kglVector2* p1, const kglVector2* d1, const kglVector2* p2,
                        const kglVector2* d2, double* t1, double* t2, kglVector2* point);
// Each line is two consecutive vectors: point, direction. The lines are intersected seen along
// their common normal; parallel lines are intersected in their x-y projection.
int kglIntersectLines3D(const kglVector4* line1, const kglVector4* line2, kglVector4* pt1,
                        kglVector4* pt2, double* t1, double* t2);
// Closest points of two lines; mid is the midpoint between them. Parallel lines give t1 = t2 = 0
// and the midpoint of the base points; a null direction gives the projection of its base point.
int kglLineLineClosest(const kglVector4* p1, const kglVector4* d1, const kglVector4* p2,
                       const kglVector4* d2, double* t1, double* t2, kglVector4* mid);
// Cosine and sine of p's direction in the frame of the axes a and b; (0, 0) when p has no
// direction there.
void kglLineDirectionCosines(const kglVector4* a, const kglVector4* b, const kglVector4* p,
                             double* u, double* v);
// Walks from item start (backwards with flags bit 0, wrapping round with bit 1) to the first
// item farther than dist from it; offset = that item - item start. 0 when there is none.
int kglFindPointAtDistance(const kglFastMesh<kglVector4>& points, int start, double dist, int flags,
                           kglVector4* offset);
// Keeps in a and b the two of a, b and a x b least aligned with n.
void kglPickAxesAcrossNormal(const kglVector4* n, kglVector4* a, kglVector4* b);
// Crossings of the ray from (x, y) towards +x with the closed polyline of n points. A vertex at
// the ray's height counts as above it.
int kglCountRayCrossings(double x, double y, const kglVector2* pts, unsigned n);
