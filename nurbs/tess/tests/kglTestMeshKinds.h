// Mesh kinds for tests of the leaf tessellation: in-memory data objects of the triangle-mesh
// (7), polygon-mesh (8), second triangle-mesh (15) and second polygon-mesh (16) kinds, behind
// kernels registered so that leaves of those kinds can be made by kind id.
#pragma once

#include <memory>
#include <vector>

#include "nurbs/tess/kglLeafTess.h"
#include "nurbs/tess/kglMeshData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

// A face of the test polygon mesh: its vertices by number.
class kglTestPMVert;
class kglTestPMFace final : public kglLKLD_PM_WFace {
public:
    kglLKLD_PM_WFace* GetNext() override { return next; }
    uint32_t GetVertexCount() override { return uint32_t(verts.size()); }
    int GetVertices(kglFastMesh<kglLKLD_PM_WVert*>* out, int) override;
    kglVector4 GetNormal() override { return normal; }

    kglTestPMFace* next = nullptr;
    std::vector<kglTestPMVert*> verts;
    kglVector4 normal{0, 0, 1, 0};
};

class kglTestPMVert final : public kglLKLD_PM_WVert {
public:
    uint32_t* IndexPtr() override { return &index; }
    kglVector2* GetTexCoords() override { return &uv; }
    kglVector4 GetPosition() override { return position; }
    kglVector4 GetNormal() override { return normal; }
    kglVector4 GetNormalForFace(kglLKLD_PM_WFace*) override { return normal; }
    kglLKLD_PM_WVert* GetNext() override { return next; }

    kglTestPMVert* next = nullptr;
    uint32_t index = 0;
    kglVector2 uv{0, 0};
    kglVector4 position{0, 0, 0, 1};
    kglVector4 normal{0, 0, 1, 0};
};

class kglTestPolyMesh final : public kglLKLD_PolyMesh {
public:
    // Faces by vertex numbers into points; rings are closed.
    void Set(const std::vector<kglVector4>& points, const std::vector<std::vector<int>>& faces);

    kglLKLD_PM_WFace* GetFirstFace() override { return faces.empty() ? nullptr : faces[0].get(); }
    kglLKLD_PM_WVert* GetFirstVertex() override { return verts.empty() ? nullptr : verts[0].get(); }
    uint32_t TestFlags(uint32_t mask, int which) override { return mask & (which == 1 ? flags1 : flags2); }
    int BuildFromNurbs(kglLKLD_NurbsSurf*, double, int) override { return 1; }
    int BuildPrimitive(kglFastMesh<kglVector4>* points, kglFastMesh<uint32_t>* faceVertices,
                       kglFastMesh<uint32_t>* faceSizes, kglFastMesh<kglVector2>* texCoords, void*) override;
    int WeldVertices(double distance, int, kglFastMesh<kglLKLD_PM_WVert*>*) override;
    int SetSmoothingAngle(double angle, void*) override;

    std::vector<std::unique_ptr<kglTestPMVert>> verts;
    std::vector<std::unique_ptr<kglTestPMFace>> faces;
    uint32_t flags1 = 0, flags2 = 0;
    // What the conversion handed over.
    std::vector<uint32_t> builtSizes, builtVertices;
    std::vector<kglVector2> builtTexCoords;
    std::vector<double> welds, angles;
};

class kglTestTriMesh final : public kglLKLD_TriMesh {
public:
    kglFastMesh<kglVector4>* GetVertices() override { return &vertices; }
    kglFastMesh<kglLKLD_TriMesh_Triangle>* GetTriangles() override { return &triangles; }
    void ComputeNormals(const void*) override { ++normalsComputed; }

    kglFastMesh<kglVector4> vertices;
    kglFastMesh<kglLKLD_TriMesh_Triangle> triangles;
    int normalsComputed = 0;
};

class kglTestTriMesh2 final : public kglLKLD_TriMesh2 {
public:
    kglFastMesh<float>* GetPositions() override { return &positions; }
    kglFastMesh<float>* GetNormals() override { return &normals; }
    kglFastMesh<uint32_t>* GetIndices() override { return &indices; }
    void ComputeNormals(int) override;

    kglFastMesh<float> positions, normals;
    kglFastMesh<uint32_t> indices;
};

// Faces of n vertices each (n < 3 for degenerate ones), fanned flat in the plane z = face.
class kglTestPM2 final : public kglPM2, public kglLKLD_PolyMesh2 {
public:
    void GetFaces(kglFastMesh<Face*>* out) override;
    uint32_t GetFaceVertexCount(Face* face) override;
    bool TriangulateFace(Face* face, float* buffer) override;
    kglPM2* GetMesh() override { return this; }

    std::vector<uint32_t> counts;
};

// Kernel of one test mesh kind: the data object answers LK_MSG_GET_DATA.
class kglTestMeshKernel final : public kglLeafKernel {
public:
    explicit kglTestMeshKernel(int32_t kind);
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;

    int32_t kind;
    kglTestPolyMesh poly;
    kglTestTriMesh tri;
    kglTestTriMesh2 tri2;
    kglTestPM2 pm2;
};

// Fills the leaf-kind registry with the test kinds, these four in the mesh kinds' places.
void kglRegisterTestMeshKinds();
// A new leaf of a test mesh kind with its kernel.
kglLeaf* kglNewTestMeshLeaf(int32_t kind);
kglTestMeshKernel* kglTestMeshKernelOf(kglLeaf* leaf);

// A receiver that logs the calls of the stream and can be told to stop at one of them.
struct kglTestLeafTessCB final : kglLeafTessCB {
    int32_t Begin() override;
    int32_t End() override;
    int32_t Vertex(const kglLeafTess_VertexData* vertex) override;
    int32_t Primitive(const kglFastMesh<kglLeafTess_VertexData>* records) override;
    int32_t Polygon(const kglFastMesh<uint32_t>* vertices) override;

    std::vector<char> calls;  // 'B', 'E', 'V', 'P' (primitive), 'G' (polygon)
    std::vector<kglLeafTess_VertexData> vertices;
    std::vector<std::vector<kglLeafTess_VertexData>> primitives;
    std::vector<std::vector<uint32_t>> polygons;
    char stopAt = 0;  // the call that answers 0
};
