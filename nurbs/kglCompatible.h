// Compatible curve sets for surfaces through several curves: one order and one knot vector for
// arrays of kglNCurve and kglNURBS curves, chains of curves parametrised by length with joints
// at common parameters, the merging of very short knot spans and the record copies they use.
// All answer 1 on success and 0 on failure.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "kits/nl/gwNLib.h"

class kglNCurve;
class kglNURBS;

// kglNCurve arrays (objects one after the other). Every curve must be valid, else nothing
// changes. Without a tolerance the curves come out over [0, 1] exactly as they were; with one,
// over the first curve's range, thinned within the tolerance.
int kglNCurveArrayMakeCompatible(kglNCurve* curves, uint32_t count);
int kglNCurveArrayMakeCompatibleTol(kglNCurve* curves, uint32_t count, double tol);
// Removes knot spans shorter than tol (parameter units) from a record of the context: clusters
// of more knots than the degree are cut back to the degree (their extra control points
// averaged), and short spans at either end are dropped with the clamped end kept. A result that
// is not a valid curve leaves the record as it was (0).
int kglNCurveMergeShortSpans(gwNLib::curve* record, gwNLib::context* ctx, double tol);
// The record becomes a copy of the curve's, allocated in the context.
int kglNCurveCopyRecord(gwNLib::curve* record, gwNLib::context* ctx, kglNCurve* curve);

// kglNURBS arrays (objects one after the other, or pointers).
// Maps the knots of a chain of curves so that their ranges tile [0, 1] in proportion to their
// polyline lengths (16 steps per control point).
int kglNurbsParamsByLength(kglNURBS* curves, uint32_t count);
// Chains parametrised by length and split so that all have their joints at the same
// parameters (joints within 0.01 count as one); 1 when all end with the same number of curves.
int kglNurbsUnifyChainParams(kglSafeMesh<kglNURBS>* chains, uint32_t count);
// One order (the highest; lines become quadratics first), knots over [0, 1] and the union of
// the knot vectors; 1 when all end with the same number of control points.
int kglNurbsMakeCompatible(kglNURBS* curves, uint32_t count);
int kglNurbsMakeCompatiblePtrs(kglNURBS** curves, uint32_t count);
// The same through the numerics library, thinned within the tolerance.
int kglNurbsMakeCompatibleTol(kglNURBS* curves, uint32_t count, double tol);
// The curve as a record allocated in the context, stored as kglNCurve stores its points.
int kglNurbsToNLibCurve(gwNLib::curve* record, kglNURBS* curve, gwNLib::context* ctx);
