// What the leaf tessellation and the conversion to polygon meshes read and build of the mesh
// kinds' data objects. The mesh kinds implement these interfaces; tessellation knows no more
// of them than what is declared here.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglLKLD_NurbsSurf;
class kglLKLD_PM_WVert;

// A face of the winged-edge polygon mesh; faces form a ring.
class kglLKLD_PM_WFace {
public:
    virtual kglLKLD_PM_WFace* GetNext() = 0;
    virtual uint32_t GetVertexCount() = 0;
    // The face's vertices in face order; 1 on success.
    virtual int GetVertices(kglFastMesh<kglLKLD_PM_WVert*>* vertices, int reserved) = 0;
    virtual kglVector4 GetNormal() = 0;

protected:
    ~kglLKLD_PM_WFace() = default;
};

// A vertex of the winged-edge polygon mesh; vertices form a ring.
class kglLKLD_PM_WVert {
public:
    // A word free for callers to number vertices.
    virtual uint32_t* IndexPtr() = 0;
    virtual kglVector2* GetTexCoords() = 0;
    virtual kglVector4 GetPosition() = 0;  // w = 1
    virtual kglVector4 GetNormal() = 0;
    // Its own normal unless its edges make it sharp in that face.
    virtual kglVector4 GetNormalForFace(kglLKLD_PM_WFace* face) = 0;
    virtual kglLKLD_PM_WVert* GetNext() = 0;

protected:
    ~kglLKLD_PM_WVert() = default;
};

// The winged-edge polygon mesh data of the polygon-mesh kind.
class kglLKLD_PolyMesh {
public:
    virtual ~kglLKLD_PolyMesh() = default;
    // Heads of the rings; null when empty.
    virtual kglLKLD_PM_WFace* GetFirstFace() = 0;
    virtual kglLKLD_PM_WVert* GetFirstVertex() = 0;
    // mask AND the first flag word when which is 1, else AND the second; (1, 0) set: every
    // vertex of a face takes the face normal.
    virtual uint32_t TestFlags(uint32_t mask, int which) = 0;
    virtual int BuildFromNurbs(kglLKLD_NurbsSurf* surfaces, double tolerance, int reserved) = 0;
    // Rebuilds the mesh from points, face vertex numbers, face sizes and texture coordinates;
    // 1 on success.
    virtual int BuildPrimitive(kglFastMesh<kglVector4>* points, kglFastMesh<uint32_t>* faceVertices,
                               kglFastMesh<uint32_t>* faceSizes, kglFastMesh<kglVector2>* texCoords, void* reserved) = 0;
    // Merges vertices closer than the distance (null: all vertices); 1 on success.
    virtual int WeldVertices(double distance, int reserved, kglFastMesh<kglLKLD_PM_WVert*>* vertices) = 0;
    // Marks edges smooth or sharp by the angle (radians) between their faces; 1 on success.
    virtual int SetSmoothingAngle(double angle, void* edges) = 0;
};

struct kglLKLD_TriMesh_Triangle {
    uint32_t vertices[3];
    kglVector4 normals[3];
    kglVector2 texCoords[3];
};

// The triangle-mesh kind's data.
class kglLKLD_TriMesh {
public:
    virtual kglFastMesh<kglVector4>* GetVertices() = 0;
    virtual kglFastMesh<kglLKLD_TriMesh_Triangle>* GetTriangles() = 0;
    // Computes the corner normals (null: of every vertex).
    virtual void ComputeNormals(const void* vertexMask) = 0;

protected:
    ~kglLKLD_TriMesh() = default;
};

// The second triangle-mesh kind's data: floats, three per vertex, and optional indices.
class kglLKLD_TriMesh2 {
public:
    virtual kglFastMesh<float>* GetPositions() = 0;
    virtual kglFastMesh<float>* GetNormals() = 0;
    virtual kglFastMesh<uint32_t>* GetIndices() = 0;  // three per triangle, possibly empty
    // One normal triple per vertex.
    virtual void ComputeNormals(int reserved) = 0;

protected:
    ~kglLKLD_TriMesh2() = default;
};

// The mesh of the second polygon-mesh kind (a kind that plug-ins add).
class kglPM2 {
public:
    struct Face;
    virtual void GetFaces(kglFastMesh<Face*>* faces) = 0;
    virtual uint32_t GetFaceVertexCount(Face* face) = 0;
    // The face's n - 2 triangles, 24 floats each: per corner x, y, z, nx, ny, nz and two
    // floats not read. False when the face cannot be cut.
    virtual bool TriangulateFace(Face* face, float* buffer) = 0;

protected:
    ~kglPM2() = default;
};

// The second polygon-mesh kind's data object.
class kglLKLD_PolyMesh2 {
public:
    virtual kglPM2* GetMesh() = 0;

protected:
    ~kglLKLD_PolyMesh2() = default;
};
