// Trim curves of overlapping trim regions: a surface description's marked trim curves replaced by
// the boundary of the part that a new trim region, drawn over the same parameter domain, shares
// with the description's regions; and the helpers that serve it.
//
// A domain box is four doubles: u min, u max, v min, v max. Its edges run counter-clockwise:
// bottom from (u min, v min), right from (u max, v min), top from (u max, v max), left from
// (u min, v max). Edge counts and edge curve lists are grouped by edge in that order.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "core/kglVector.h"
#include "nurbs/kglLKLD_NurbsCurve.h"

class IwBSplineCurve;
class kglLeaf;
class kglLKLD_NurbsSurf;
class kglLKLD_NurbsSurfDesc;

// The mark of the trim curves that make up trim regions and that trim tools replace; the curve
// data walks chains of such curves as the regions' loops.
inline constexpr int32_t NURBS_DESC_TRIM_MARK = NURBS_DESC_CLOSING;

// Replaces b's marked trim curves by the boundary of the common part of a's region and b's
// regions: the pieces of b's inner curves inside a, the pieces of a's inner curves inside (or
// within 1e-6 of) one of b's regions, and the stretches their curves share along the box. Cut
// parameters closer than 0.001 give no piece; curves are intersected within tol. Every removal
// and addition is announced to the leaf's stream with its running entity index in data, new
// descriptions come from the leaf. 0 at the first failure; what was removed and added stays.
int kglIntersectTrimRegions(kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglLKLD_NurbsSurfDesc* a,
                            kglLKLD_NurbsSurfDesc* b, double tol, const double box[4]);

// The trim loops of the description as closed parameter-space polygons (loop sizes and points);
// empty outputs for a description without loops.
void kglSurfDescTrimPolygons(kglLKLD_NurbsSurfDesc* desc, kglFastMesh<uint32_t>* loopSizes,
                             kglFastMesh<kglVector2>* points);

// 1 when every control point of the curve lies within tol of the line from start through end;
// 0 otherwise, and for a line without direction or a curve without control points.
int kglIwCurveOnLine(const double start[3], const double end[3], const IwBSplineCurve& curve, double tol);

// The marked trim curves of the description as numerics curves: those lying on an edge of the
// box (within 1e-7, the first edge that fits) go into edgeCurves by edge with their counts, the
// others into innerCurves, each in trim-list order. 0 when a curve cannot be made.
int kglSortTrimCurvesByEdge(const double box[4], kglLKLD_NurbsSurfDesc* desc, uint32_t counts[4],
                            kglPtrMesh<kglNCurve*>* edgeCurves, kglPtrMesh<kglNCurve*>* innerCurves);
