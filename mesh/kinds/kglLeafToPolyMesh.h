// Conversion of a surface or mesh leaf into a new polygon-mesh leaf through the leaf
// tessellator in indexed mode; plug-ins reach it as a host service.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "nurbs/tess/kglLeafTess.h"

class kglLeaf;

// Collects an indexed stream into the points, faces and texture coordinates of a new
// polygon-mesh leaf, built at End.
class kglLeafConvertToPolyMeshCB : public kglLeafTessCB {
public:
    // The matrix becomes the new leaf's local matrix; not owned.
    explicit kglLeafConvertToPolyMeshCB(const kglMatrix44* matrix);
    kglLeafConvertToPolyMeshCB(const kglLeafConvertToPolyMeshCB&) = delete;
    kglLeafConvertToPolyMeshCB& operator=(const kglLeafConvertToPolyMeshCB&) = delete;

    int32_t Begin() override;
    int32_t End() override;
    int32_t Vertex(const kglLeafTess_VertexData* vertex) override;
    int32_t Primitive(const kglFastMesh<kglLeafTess_VertexData>* records) override;
    int32_t Polygon(const kglFastMesh<uint32_t>* vertices) override;

    // Null until Begin, and again after a failed End; the caller takes it on success.
    kglLeaf* newLeaf = nullptr;

private:
    const kglMatrix44* matrix;
    kglFastMesh<kglVector4> points;
    kglFastMesh<uint32_t> faceVertices;
    kglFastMesh<uint32_t> faceSizes;
    kglFastMesh<kglVector2> texCoords;
};

// A new polygon-mesh leaf (in no group, the caller's) of a NURBS surface or mesh leaf, or null.
// Triangulate non-zero asks for triangles only; global 0 keeps the leaf's own coordinates and
// its local matrix, non-zero bakes its global matrix into the points and gives the new leaf an
// identity matrix. Vertices closer than a weld distance above 1e-7 are merged; the smoothing
// angle (degrees) is always applied.
kglLeaf* kglLeafToPolyMesh(kglLeaf* leaf, int32_t surfaceMethod, double tolerance, uint32_t triangulate,
                           int32_t global, double weldDistance, double smoothingAngle);
