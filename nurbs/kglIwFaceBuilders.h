// Face builders behind the conversion of NURBS surface descriptions into a kit B-rep: whole
// surfaces (with a planar shortcut), trimmed surfaces with a collapsed border edge, and trimmed
// surfaces from their parameter-plane trims with a space-curve fallback. Each answers 1 when it
// added its faces and 0 otherwise, the B-rep then left as it was; kit curves made on the way are
// deleted on every path.
#pragma once

#include "kits/gs/IwKit.h"

class IwBrep;
class IwBSplineSurface;
class IwCurve;
class IwFace;
class kglLKLD_NurbsSurfDesc;
class kglNSurface;

// A face of the kit surface over the domain; a surface of degree 1 in u or v whose control net
// is planar within 1e-7 takes the planar face of its closed curved border curves when it has
// any.
int kglAddUntrimmedFace(kglLKLD_NurbsSurfDesc* desc, IwBrep* brep, IwBSplineSurface& surface,
                        const IwExtent2d& domain);
// A planar face bounded by those of the space border curves of the surface that are curved,
// not collapsed within 1e-12 and closed; 0 when the control net is not planar within 1e-7 or
// no such curve is there. out (when given) receives the face.
int kglAddPlanarFaceFromBoundary(IwBrep* brep, IwBSplineSurface& surface,
                                 const IwTA<IwCurve*>& boundary, IwFace** out);
// For a trimmed description whose surface has a border edge collapsed within 1e-6 (a pole):
// its faces from space images of the trim loops, a trim curve along the collapsed edge taking
// that edge's point curve. Built on a copy of the B-rep that replaces it only on success; 0
// without a collapsed edge.
int kglAddFaceWithCollapsedEdges(kglLKLD_NurbsSurfDesc* desc, IwBSplineSurface& surface,
                                 IwBrep* brep);
// The description's faces from its trim loops, rebuilt into the surface's trim region without
// curves collapsed within a tolerance that type 0 keeps at 1e-6, type 1 shrinks with a small
// domain and type 2 sets to 1e-14: first from the parameter-plane curves (in chain order when
// they form one chain), then from their space images.
int kglAddTrimmedFace(kglLKLD_NurbsSurfDesc* desc, kglNSurface* surface, IwBSplineSurface& kit,
                      IwBrep* brep, int type);

// The description's closing trim loops into the surface's trim region, the first loop the
// outer one, curves walked backwards turned round and curves collapsed within tol left out;
// 0 when memory fails or a curve cannot be set.
int kglRebuildTrimRegion(kglLKLD_NurbsSurfDesc* desc, kglNSurface* surface, double tol);
