// Combining leaves: each NURBS source entity becomes an entity of the result, with its trims,
// carried into the result's frame, and curve joins inside one source are pointed at the copies;
// meshes and point meshes are concatenated.
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "mesh/kglLKLD_PointMesh.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/kinds/LK_PointMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/LK_TriMesh.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "tools/transform/kglCombineLeaves.h"
#include "tools/transform/kglLeafGeometryCopy.h"

namespace {

// Border vertices of combined triangle meshes closer than this become one.
constexpr double kTriMeshWeld = 0.01;

template <class Data>
Data* DataOf(kglLeaf* leaf)
{
    return reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

// NURBS entities and polygon meshes through the shared copy step; a result left half-made
// by a failed copy is emptied.
int AppendEntities(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    if (kglAppendLeafEntities(*source, *result, &placement, false))
        return 1;
    result->SendKernel(LK_MSG_RESET);
    return 0;
}

// Indices into the result's arrays move by the counts before this source; -1, no neighbour, stays.
int32_t Shifted(int32_t index, uint32_t by)
{
    return index < 0 ? index : index + int32_t(by);
}

int AppendTriMesh(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    auto* from = DataOf<kglLKLD_TriMesh>(source);
    auto* into = DataOf<kglLKLD_TriMesh>(result);
    if (!from || !into)
        return 0;
    const uint32_t vertices = into->mshVertices.GetCount(), edges = into->mshEdges.GetCount(),
                   triangles = into->mshTriangles.GetCount();
    if (!into->mshVertices.InsertN(vertices, from->mshVertices.GetItems(), from->mshVertices.GetCount()) ||
        !into->mshVertSel.InsertN(into->mshVertSel.GetCount(), from->mshVertSel.GetItems(), from->mshVertSel.GetCount()) ||
        !into->mshEdges.InsertN(edges, from->mshEdges.GetItems(), from->mshEdges.GetCount()) ||
        !into->mshTriangles.InsertN(triangles, from->mshTriangles.GetItems(), from->mshTriangles.GetCount()))
        return 0;
    placement.TransformPointsInPlace(into->mshVertices.GetItems() + vertices, from->mshVertices.GetCount());
    for (uint32_t i = edges; i < into->mshEdges.GetCount(); i++)
        for (int k = 0; k < 2; k++) {
            into->mshEdges[i].nVertIdx[k] = Shifted(into->mshEdges[i].nVertIdx[k], vertices);
            into->mshEdges[i].nTriIdx[k] = Shifted(into->mshEdges[i].nTriIdx[k], triangles);
        }
    for (uint32_t i = triangles; i < into->mshTriangles.GetCount(); i++) {
        kglLKLD_TriMesh_Triangle& triangle = into->mshTriangles[i];
        for (int k = 0; k < 3; k++) {
            triangle.nVertIdx[k] = Shifted(triangle.nVertIdx[k], vertices);
            triangle.nEdgeIdx[k] = Shifted(triangle.nEdgeIdx[k], edges);
        }
        // The corner normals turn with the copy, or shading would light it as it lay before.
        placement.TransformVectorsInPlace(triangle.vNormals, 3);
        for (kglVector4& normal : triangle.vNormals)
            normal = kglUnitVector(normal);
    }
    return 1;
}

int AppendPoints(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    auto* from = DataOf<kglLKLD_PointMesh>(source);
    auto* into = DataOf<kglLKLD_PointMesh>(result);
    if (!from || !into)
        return 0;
    const uint32_t first = into->mshPointList.GetCount(), count = from->mshPointList.GetCount();
    if (!into->mshPointList.SetCount(first + count, 0))
        return 0;
    placement.TransformPoints(from->mshPointList.GetItems(), into->mshPointList.GetItems() + first, count);
    return 1;
}

}  // namespace

bool kglIsCombinableKind(int kind)
{
    return kind == kglNurbsCurveKind || kind == kglNurbsSurfaceKind || kind == kglTriMeshKind || kind == kglPolyMeshKind ||
           kind == kglPointMeshKind;
}

int kglAppendCombined(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    if (!result || !source || result->kindId != source->kindId)
        return 0;
    switch (source->kindId) {
        case kglNurbsCurveKind:
        case kglNurbsSurfaceKind:
        case kglPolyMeshKind: return AppendEntities(result, source, placement);
        case kglTriMeshKind: return AppendTriMesh(result, source, placement);
        case kglPointMeshKind: return AppendPoints(result, source, placement);
        default: return 0;
    }
}

int kglWeldCombined(kglLeaf* result)
{
    auto* mesh = result && result->kindId == kglTriMeshKind ? DataOf<kglLKLD_TriMesh>(result) : nullptr;
    return mesh ? mesh->WeldBorderVertices(kTriMeshWeld) : 1;
}
