// Helpers the polygon mesh's editing operations share: finding a face's corner at a vertex,
// handing a wing over to another edge, the border mark of a vertex, the random offsets, and the
// triangulated copy that the measures and the decimation work on.
#pragma once

#include <cmath>

#include "mesh/kglLKLD_PM_Records.h"

class IwPolyBrep;
class kglLKLD_PolyMesh;

// The sides of the face at the vertex: in, by which a walk in direction 0 arrives, and out, by
// which it leaves (the same edge at a dangling end); false when the vertex has no side on it.
bool kglPMFindCorner(kglLKLD_PM_WFace* face, kglLKLD_PM_WVert* vert, kglLKLD_PM_WEdge** in, kglLKLD_PM_WEdge** out);

// A copy of the mesh whose faces of more than three sides the display's tessellator has cut into
// triangles, for the measures and the kit's decimation; false when the copy could not be made or
// a face not cut.
bool kglPMTriangulatedCopy(kglLKLD_PolyMesh& mesh, kglLKLD_PolyMesh& copy);

// The kit's decimation in two steps, so that a caller can prepare a mesh once and reduce it by
// several ratios: the triangles of the mesh as a sewn kit B-rep (the caller deletes it; null
// when it cannot be made), and the target rebuilt from a copy of that B-rep reduced by the ratio
// (fraction of triangles removed), by quadric or by measured error. False, with the target as it
// was, when a kit step fails.
IwPolyBrep* kglPMDecimationBrep(kglLKLD_PolyMesh& mesh);
bool kglPMDecimateBrep(const IwPolyBrep& prepared, double ratio, int quadric, kglLKLD_PolyMesh& target);

// Every wing of the edge at the vertex that is from becomes to.
void kglPMReplaceWing(kglLKLD_PM_WEdge* edge, kglLKLD_PM_WVert* at, kglLKLD_PM_WEdge* from, kglLKLD_PM_WEdge* to);

// A record's uTag while it has no place in an operation's list.
inline constexpr uintptr_t kglPMNoTag = ~uintptr_t(0);

// Sets the vertex's border mark exactly when one of its edges misses a face.
void kglPMUpdateBorderFlag(kglLKLD_PM_WVert* vert);

// The process-wide repeatable generator behind the random parts of extrusion and edge splitting:
// 0 to 32767.
int kglPMRand();

// The given list, or the records the mesh's selection query collects into scratch; null when the
// query cannot size the array.
template <class T, class Mesh>
kglFastMesh<T*>* kglPMListOr(Mesh& mesh, kglFastMesh<T*>* given, kglFastMesh<T*>& scratch,
                             int (Mesh::*query)(kglFastMesh<T*>*))
{
    return given ? given : ((mesh.*query)(&scratch) ? &scratch : nullptr);
}

inline kglVector4 kglPMMidpoint(const kglLKLD_PM_WEdge* e)
{
    kglVector4 p{0, 0, 0};
    for (int k = 0; k < 3; ++k)
        (&p.x)[k] = 0.5 * (e->pHeadVert->vPos[k] + e->pTailVert->vPos[k]);
    return p;
}

inline bool kglPMFinite(const kglVector4& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
