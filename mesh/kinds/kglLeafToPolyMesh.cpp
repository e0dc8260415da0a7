// Leaf to polygon mesh: the collector and the conversion.
#include "mesh/kinds/kglLeafToPolyMesh.h"

#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// Kind ids of the kinds that convert, and of the result.
constexpr int32_t kKindSurface = 1, kKindTriMesh = 7, kKindPolyMesh = 8, kKindTriMesh2 = 15, kKindPolyMesh2 = 16;

// Degrees to radians by the factor the mesh kinds' smoothing has always used.
constexpr double kDegree = 0.01745329251994;

kglLKLD_PolyMesh* MeshOf(kglLeaf* leaf)
{
    return reinterpret_cast<kglLKLD_PolyMesh*>(leaf->KernelProc(LK_MSG_GET_DATA, 0, 0));
}

void Forget(kglLeaf*& leaf)
{
    if (leaf)
        leaf->Delete();
    leaf = nullptr;
}

}  // namespace

kglLeafConvertToPolyMeshCB::kglLeafConvertToPolyMeshCB(const kglMatrix44* m) : matrix(m)
{
    points.nGrow = faceVertices.nGrow = faceSizes.nGrow = texCoords.nGrow = 1024;
}

int32_t kglLeafConvertToPolyMeshCB::Begin()
{
    Forget(newLeaf);
    newLeaf = kglNewLeafByKind(kKindPolyMesh);
    if (!newLeaf)
        return 0;
    if (auto* local = reinterpret_cast<kglMatrix44*>(newLeaf->Send(NODE_MSG_GET_MATRIX)); local && matrix)
        *local = *matrix;
    points.SetCount(0, 0);
    faceVertices.SetCount(0, 0);
    faceSizes.SetCount(0, 0);
    texCoords.SetCount(0, 0);
    return 1;
}

int32_t kglLeafConvertToPolyMeshCB::Vertex(const kglLeafTess_VertexData* vertex)
{
    return points.Append(vertex->position) && texCoords.Append(vertex->texCoords) ? 1 : 0;
}

int32_t kglLeafConvertToPolyMeshCB::Polygon(const kglFastMesh<uint32_t>* vertices)
{
    if (!faceSizes.Append(vertices->GetCount()))
        return 0;
    for (uint32_t i = 0; i < vertices->GetCount(); ++i)
        if (!faceVertices.Append((*vertices)[i]))
            return 0;
    return 1;
}

int32_t kglLeafConvertToPolyMeshCB::Primitive(const kglFastMesh<kglLeafTess_VertexData>*) { return 1; }

int32_t kglLeafConvertToPolyMeshCB::End()
{
    if (!newLeaf)
        return 0;
    kglLKLD_PolyMesh* mesh = MeshOf(newLeaf);
    if (mesh && mesh->BuildFromPolygons(&points, &faceVertices, &faceSizes, &texCoords, nullptr) == 1)
        return 1;
    Forget(newLeaf);
    return 0;
}

kglLeaf* kglLeafToPolyMesh(kglLeaf* leaf, int32_t surfaceMethod, double tolerance, uint32_t triangulate,
                           int32_t global, double weldDistance, double smoothingAngle)
{
    if (!leaf)
        return nullptr;
    const int32_t* kind = reinterpret_cast<const int32_t*>(leaf->Send(NODE_MSG_KIND_PTR));
    switch (kind ? *kind : -1) {
    case kKindSurface: case kKindTriMesh: case kKindPolyMesh: case kKindTriMesh2: case kKindPolyMesh2: break;
    default: return nullptr;
    }
    // The points keep the leaf's own coordinates under its local matrix; baked into world
    // coordinates they take an identity matrix, so the placement is not applied twice.
    kglMatrix44 matrix;
    if (!global)
        if (auto* local = reinterpret_cast<const kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)))
            matrix = *local;
    kglLeafTessImp tess;
    kglLeafConvertToPolyMeshCB collector(&matrix);
    tess.SetLeaf(leaf);
    tess.SetSurfaceMethod(surfaceMethod);
    tess.SetTolerance(tolerance);
    tess.SetFlags(LEAFTESS_INDEXED | (triangulate ? uint32_t(LEAFTESS_TRIANGLES) : 0u) |
                  (global ? 0u : uint32_t(LEAFTESS_LOCAL_COORDS)));
    tess.SetCallback(&collector);
    if (tess.Tessellate() != LEAFTESS_OK) {
        Forget(collector.newLeaf);
        return nullptr;
    }
    kglLKLD_PolyMesh* mesh = collector.newLeaf ? MeshOf(collector.newLeaf) : nullptr;
    const bool welded = mesh && (weldDistance <= 1e-7 || mesh->WeldVerts(weldDistance, 1, nullptr) == 1);
    // The mesh keeps the angle, so that later point edits classify its edges by it again.
    kglFastMesh<kglLKLD_PM_WEdge*> edges;
    if (welded)
        mesh->dSmoothAngle = smoothingAngle * kDegree;
    if (!welded || !mesh->GetAllEdges(&edges) || mesh->ClassifyEdgesByAngle(mesh->dSmoothAngle, &edges) != 1) {
        Forget(collector.newLeaf);
        return nullptr;
    }
    return collector.newLeaf;
}
