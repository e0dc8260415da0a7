// Combining leaves: each NURBS source entity becomes an entity of the result, with its trims,
// carried into the result's frame, and curve joins inside one source are pointed at the copies;
// meshes and point meshes are concatenated.
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "mesh/kglLKLD_PointMesh.h"
#include "mesh/kglLKLD_PolyMesh.h"

#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/kinds/LK_PointMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/LK_TriMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "tools/transform/kglCombineLeaves.h"

namespace {

// Border vertices of combined triangle meshes closer than this become one.
constexpr double kTriMeshWeld = 0.01;

template <class Data>
Data* DataOf(kglLeaf* leaf)
{
    return reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

void Place(kglFastMesh<kglVector4>& points, const kglMatrix44& placement)
{
    placement.TransformPointsInPlace(points.GetItems(), points.GetCount());
}

// The copies' joins follow the source's joins that stay inside the source leaf.
void CarryJoins(const kglLKLD_NurbsCurve& source, kglLKLD_NurbsCurve& result, uint32_t first)
{
    for (uint32_t j = 0; j < source.mshpCurves.GetCount(); j++)
        for (int end = 0; end < 2; end++) {
            const kglLKLD_NurbsCurveJoin& join = source.mshpCurves[j]->rgJoin[end];
            const int k = join.pCurve ? source.IndexOf(join.pCurve) : -1;
            if (k >= 0)
                result.mshpCurves[first + j]->rgJoin[end].Set(result.mshpCurves[first + uint32_t(k)], join.nEnd,
                                                             join.bMaster);
        }
}

int AppendCurves(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    auto* from = DataOf<kglLKLD_NurbsCurve>(source);
    auto* into = DataOf<kglLKLD_NurbsCurve>(result);
    if (!from || !into)
        return 0;
    const uint32_t first = into->mshpCurves.GetCount();
    for (kglLKLD_NurbsCurveDesc* curve : from->mshpCurves) {
        auto* copy = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(result->SendKernel(LK_MSG_NEW_DESC, curve));
        if (!copy) {
            result->SendKernel(LK_MSG_RESET);
            return 0;
        }
        Place(copy->mshPoints, placement);
    }
    CarryJoins(*from, *into, first);
    return 1;
}

int AppendSurfaces(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    auto* from = DataOf<kglLKLD_NurbsSurf>(source);
    if (!from)
        return 0;
    for (kglLKLD_NurbsSurfDesc* surface : from->mshpSurfs) {
        auto* copy = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(result->SendKernel(LK_MSG_NEW_DESC, surface));
        if (!copy)
            return 0;
        Place(copy->mshPoints, placement);
    }
    return 1;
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

int AppendPolyMesh(kglLeaf* result, kglLeaf* source, const kglMatrix44& placement)
{
    auto* from = DataOf<kglLKLD_PolyMesh>(source);
    auto* into = DataOf<kglLKLD_PolyMesh>(result);
    return from && into ? into->Merge(from, 0, 0, &placement) : 0;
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
        case kglNurbsCurveKind: return AppendCurves(result, source, placement);
        case kglNurbsSurfaceKind: return AppendSurfaces(result, source, placement);
        case kglTriMeshKind: return AppendTriMesh(result, source, placement);
        case kglPolyMeshKind: return AppendPolyMesh(result, source, placement);
        case kglPointMeshKind: return AppendPoints(result, source, placement);
        default: return 0;
    }
}

int kglWeldCombined(kglLeaf* result)
{
    auto* mesh = result && result->kindId == kglTriMeshKind ? DataOf<kglLKLD_TriMesh>(result) : nullptr;
    return mesh ? mesh->WeldBorderVertices(kTriMeshWeld) : 1;
}
