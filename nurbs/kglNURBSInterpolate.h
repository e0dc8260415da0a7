// The linear solvers of the closed cubic interpolation.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

// Solves a x = b for the x, y and z of three right-hand sides by elimination without pivoting;
// the solution replaces b (w untouched). 0 when a pivot is zero or not finite.
int kglSolve3x3(double a[3][3], kglVector4 b[3]);

// Solves the cyclic tridiagonal system lower x[i-1] + diag x[i] + upper x[i+1] = rhs[i],
// i = 0 .. n-1 with indices modulo n (n >= 4), for x, y and z into x (w = 1): elimination that
// carries the corner terms as a fill-in column and row, the last three unknowns as a 3 x 3
// block, then back substitution. 0 when a pivot is zero.
int kglSolveCyclicTridiagonal(uint32_t n, double lower, double diag, double upper, const kglVector4* rhs,
                              kglVector4* x);
