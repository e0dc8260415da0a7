// The local cubic and cubic spline fits written in the numerics library's manner (16-bit status,
// 0 for success, errors recorded with their routine tags), and the end-derivative estimates that
// the kglNCurve fits share.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglVector.h"
#include "kits/nl/gwNLib.h"

// The x, y, z of points (a z of Z0 read as 0), the form every fit works on.
std::vector<gwNLib::point> kglFitPointsOf(const kglVector4* points, uint32_t count);

// Parametrisation type of the fits (1 chord length, 2 centripetal, others uniform) as the
// numerics library's code.
int kglParamCode(int type);

// Cubic through Q[0..n] with double inner knots and C1 joints, tangents by method 1 (from chord
// parameters) or 2 (from the turning of neighbouring chords); closed when the flag is set and
// Q[n] meets Q[0]. Codes: 14 fewer than three points, 13 another method, 11 a division or root
// that cannot be made.
short kgl_N_fitclc(const gwNLib::point* Q, int32_t n, int method, int closed, gwNLib::curve* out,
                   gwNLib::context* ctx);
// Cubic spline through Q[0..n] at u[1..n-1] (u[0] and u[n] taken as 0 and 1) with the end
// derivatives D0 and Dn. Codes: 14 for n <= 0, 11 a division that cannot be made.
short kgl_N_fitcsp(const gwNLib::point* Q, int32_t n, const double* u, gwNLib::vector D0,
                   gwNLib::vector Dn, gwNLib::curve* out, gwNLib::context* ctx);

// End derivatives of count points (at least two; 0 otherwise): from their parameters u, from the
// turning of the end chords (keeping the chords' lengths), of kglVector4 points at parameters,
// and of kglVector4 points with parameters by the numerics code on [0, 1].
int kglEndDerivativesByParams(uint32_t count, const double* u, gwNLib::vector* D0, gwNLib::vector* Dn,
                              const gwNLib::point* Q);
int kglEndDerivativesByChords(uint32_t count, const gwNLib::point* Q, gwNLib::vector* D0,
                              gwNLib::vector* Dn);
int kglEndDerivativesOfPoints(uint32_t count, const kglVector4* points, const double* u,
                              gwNLib::vector* D0, gwNLib::vector* Dn);
int kglEndDerivatives(uint32_t count, const kglVector4* points, int code, gwNLib::vector* D0,
                      gwNLib::vector* Dn);
