// Projection of curves onto surfaces along a direction through the geometry kit: the curve is
// cut at its corners and the surface worked patch by patch between its creases, since the kit's
// projection wants smooth input. The results become trim curves of a surface description or
// new curves of a curve leaf.
#pragma once

#include "core/kglVector.h"
#include "kits/gs/IwSurface.h"

class kglLeaf;
class kglLKLD_NurbsSurf;
class kglLKLD_NurbsSurfDesc;
class kglNURBS;

// The curve projected along (dx, dy, dz) onto the surface: space results appended to
// spaceCurves and parameter-plane results (the kit surface's parameters) to uvCurves, for the
// lists given; the caller owns them. IW_SUCCESS, or the status of the failing kit query or
// projection (results of earlier patches stay in the lists).
IwStatus kglIwProjectCurveOnSurface(IwBSplineSurface* surface, IwBSplineCurve* curve, double dx,
                                    double dy, double dz, IwTA<IwCurve*>* spaceCurves,
                                    IwTA<IwCurve*>* uvCurves, double tol);
// The projection's parameter-plane results as new trim curves (flag 2) of the description,
// each made by the surface leaf, appended and announced to the leaf's stream with its running
// entity index in data. 1 on success or when the curve has nothing to project, else 0
// (descriptions already added stay).
int kglProjectCurveToTrims(kglLKLD_NurbsSurfDesc* desc, kglNURBS* curve, const kglVector4& dir,
                           kglLeaf* surfaceLeaf, kglLKLD_NurbsSurf* data, kglNURBS* surface,
                           double tol);
// The projection's space results as new curve descriptions of the curve leaf. 1 or 0 as above.
int kglProjectCurveToCurves(kglNURBS* curve, const kglVector4& dir, kglLeaf* curveLeaf,
                            kglNURBS* surface, double tol);
// The projection's space results that lie ahead of the curve along the direction, as new
// curve descriptions of the curve leaf with cleared point marks: the kit casts both ways, so
// casting once along the direction and once against it never finds one curve twice. The surface
// description is part of the calling form. 1 on success or when the curve has fewer points than
// its order or than 2, else 0 (descriptions already added stay).
int kglProjectCurveOnSurface(kglLKLD_NurbsSurfDesc* desc, kglNURBS* curve, const kglVector4& dir,
                             kglLeaf* curveLeaf, kglNURBS* surface, double tol);
