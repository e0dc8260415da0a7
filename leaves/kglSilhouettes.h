// The outline of a kit B-rep for a view: the silhouettes of its faces and the edges that show.
#pragma once

#include "kits/gs/IwKit.h"

class IwBrep;
class IwCurve;

// For every face in order: its silhouettes for the view, trimmed to the face (kept in the
// surface's cache under the tolerance, a 20 degree angle, the direction and the flag), into
// silhouettes; its edges that show into edges as new curves: lamina edges, edges whose two faces
// meet at an angle of at least the main object's second tolerance (their normals compared at
// the middle of the edge), and every edge with allEdges. 1000 on success; 1006 for a face not on
// a B-spline surface, or the kit's failure; the lists keep what was appended before.
IwStatus kglCollectSilhouettes(IwBrep* brep, double tolerance, const IwVector3d& direction, int viewFlag,
                               IwTA<IwCurve*>& silhouettes, IwTA<IwCurve*>& edges, int allEdges);
