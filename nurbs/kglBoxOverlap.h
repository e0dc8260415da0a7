// The stretches that 2D curves lying on the sides of a parameter box share, and the sort of
// curve parameters, as the trimming of parameter domains needs them.
//
// The sides of the box x0..x1 x y0..y1 are numbered counter-clockwise: 0 is y = y0 from x0 to
// x1, 1 is x = x1 from y0 to y1, 2 is y = y1 from x1 to x0, 3 is x = x0 from y1 to y0. Sides 0
// and 2 run along x, the others along y.
#pragma once

#include <cstdint>

#include "core/kglPtrMesh.h"

class kglNCurve;

// The stretch of segment a (a0 to a1) that segment b (b0 to b1) covers, compared along the
// side's coordinate only: 1 with its ends in out0 and out1 (x, then y), each an end of a or b;
// 0, the outputs unchanged, when b misses a or a is shorter than 1e-7 along the coordinate.
int32_t kglOverlapSegments2D(int32_t side, double a0x, double a0y, double a1x, double a1y, double b0x,
                             double b0y, double b1x, double b1y, double out0[2], double out1[2]);

// For each side, for each pair of a curve of A and a curve of B on that side (A's curve in the
// outer loop), a straight order-2 curve over the stretch their end control points share,
// appended to out. A list holds its curves side after side, counts[i] of them on side i; only
// the x and y of a curve's first and last stored control points are read. 0 at once when a
// count runs past its list or an overlap curve cannot be made or stored (it is deleted then);
// the curves appended before stay in out.
int32_t kglOverlapCurvesOnBox(const uint32_t countsA[4], const kglPtrMesh<kglNCurve*>& listA,
                              const uint32_t countsB[4], const kglPtrMesh<kglNCurve*>& listB,
                              kglPtrMesh<kglNCurve*>* out);

// qsort's comparison of two doubles: values within 1e-8 compare equal.
int32_t kglCompareDoubles(const double* a, const double* b);
// Ascending with kglCompareDoubles (not stable); always 1.
int32_t kglSortDoubles(double* values, int32_t n);
