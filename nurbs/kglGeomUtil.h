// Plane fits to point sets, the closest points of two lines and the matching of segment ends.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "kits/nl/gwNLib.h"

// Plane of the polyline pts[0..n] from the normals at its corners: 0 with the centre (mean of
// the points) and the mean unit corner normal, or 1 with error 14 "G_POLPLN" in the numerics kit.
int kglPolygonPlane(const gwNLib::point* pts, int n, gwNLib::point* centre, gwNLib::vector* normal);
// Least-squares plane a x + b y + c z + d = 0 of pts[0..n] ((a, b, c) a unit vector), with the
// coordinate of least extent a linear function of the other two. The low 16 bits of the answer
// are the status: 0 when the plane was written.
int kgl_G_lsqpln(const kglVector4* pts, int n, double* a, double* b, double* c, double* d);
// Plane through the centroid from the point covariance: 1 fitted, 0 not.
int kglFitPlaneToPoints(kglFastMesh<kglVector4>* pts, double* a, double* b, double* c, double* d);
// The closest points of the lines p1 + t d1 and p2 + t d2; parallel lines give p1 itself, and a
// null direction the parameter 0 on that line.
void kglClosestPointsOfLines(const kglVector4* p1, const kglVector4* d1, const kglVector4* p2,
                             const kglVector4* d2, kglVector4* out1, kglVector4* out2);
// 1 when segment b meets segment a end to end within the squared tolerance; sameDir tells
// whether they run the same way.
int kglMatchSegmentEnds(kglVector3 a0, kglVector3 a1, kglVector3 b0, kglVector3 b1, double tolSq,
                        int* sameDir);
