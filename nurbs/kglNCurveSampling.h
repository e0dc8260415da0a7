// Adaptive sampling of a parameter curve (x = u, y = v) on a surface. A piece of the curve is
// halved until its control points stay within one cell of the surface's control structure of its
// first point, then until its image on the surface stays within the chord tolerance of the chord;
// every final piece gives its start sample, and the caller adds the curve's end.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "kits/nl/gwNLib.h"

class kglNCurve;
class kglNSurface;

// One sampling run, shared by the whole recursion; the output lists are the caller's.
struct kglSurfaceSampling {
    kglNSurface* surface = nullptr;
    const double* uBreaks = nullptr;
    int32_t uBreakCount = 0;
    const double* vBreaks = nullptr;
    int32_t vBreakCount = 0;
    double tolSq = 0;    // squared chord tolerance; no chord test when not positive
    double shortest = 0; // pieces whose parameter range is at most this are never split
    // Further refinement: the chord may turn by at most the angle at its middle (cosine; 1 no
    // test), and a positive maxChord bounds its length.
    double cosAngle = 1;
    double maxChord = 0;
    kglFastMesh<double>* params = nullptr;
    kglFastMesh<kglVector2>* uv = nullptr;
    kglFastMesh<kglVector4>* points = nullptr;
};

// The cell breaks of one direction from the knot averages a_0 ... a_{c-1} of its c control
// points: the 2c - 3 values (a_0 + a_1)/2, a_1, (a_1 + a_2)/2, ..., (a_{c-2} + a_{c-1})/2,
// allocated in ctx; null when memory fails or there are fewer than two points.
double* kglSurfaceCellBreaks(const double* knots, int degree, int32_t count, gwNLib::context* ctx,
                             int32_t* n);
// The number of breaks strictly below x, searched from the cell `from` forward, then backward.
int32_t kglFindCell(const double* breaks, int32_t n, double x, int32_t from);
// The piece's knot averages a_0 ... a_n with k - 1 equal steps put between neighbours: k n + 1
// values allocated in ctx, or null.
double* kglRefinedParams(const kglNCurve& piece, int k, gwNLib::context* ctx, int32_t* n);
// Removes a first knot span shorter than `shortest` with the second control point, then a last
// one with the second-to-last, while the piece keeps more than one span; 0 when memory fails.
int kglDropShortEndSpans(kglNCurve& piece, double shortest);
// Level 1: halves the piece while a control point lies more than one cell from the first one.
int kglSampleByCells(kglSurfaceSampling& s, kglNCurve& piece);
// Level 2: halves the piece while its image strays from the chord.
int kglSampleByChord(kglSurfaceSampling& s, kglNCurve& piece);
// Level 3: the piece's start sample.
int kglEmitPieceStart(kglSurfaceSampling& s, kglNCurve& piece);
// Appends the sample to each output list that is present.
int kglEmitSample(kglSurfaceSampling& s, double t, const kglVector2& uv, const kglVector4& point);
