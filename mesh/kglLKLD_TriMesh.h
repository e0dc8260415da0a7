// The triangle mesh, the older mesh kind: double vertices with a selection byte each, an edge
// list that knows both triangles of an edge, and triangles with a normal and texture
// coordinates per corner. Its "tmsh" chunk stores the arrays as they lie in memory.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglFastMesh.h"
#include "core/kglStream.h"
#include "core/kglVector.h"
#include "render/kglTexInverseMap.h"

struct kglLKLD_TriMesh_Edge {
    int32_t nVertIdx[2];  // in the order the first triangle met them
    int32_t nTriIdx[2];   // the triangle that made the edge, then a later one or -1 (border)
    int32_t nFlags;       // bit 0 soft: normals are shared across; bit 1 left out of wireframes
};

struct kglLKLD_TriMesh_Triangle {
    int32_t nVertIdx[3];
    int32_t nEdgeIdx[3];  // entry k joins vertex slots k - 1 and k
    kglVector4 vNormals[3];
    kglVector2 vTexCoords[3];
    kglVector4 vSpare[3];  // stored and copied, not used
};

static_assert(sizeof(kglLKLD_TriMesh_Edge) == 20 && sizeof(kglLKLD_TriMesh_Triangle) == 264,
              "the chunk stores the records as they lie in memory");

enum : int32_t {
    TRIMESH_EDGE_SOFT = 0x1,
    TRIMESH_EDGE_HIDDEN = 0x2,
};

class kglLKLD_TriMesh {
public:
    kglLKLD_TriMesh() = default;
    kglLKLD_TriMesh(const kglLKLD_TriMesh&) = delete;
    kglLKLD_TriMesh& operator=(const kglLKLD_TriMesh&) = delete;
    virtual ~kglLKLD_TriMesh();

    virtual int Clear();
    // 0 with this mesh cleared when an array cannot be copied.
    virtual int Copy(const kglLKLD_TriMesh& other);
    virtual kglLKLD_TriMesh& Assign(const kglLKLD_TriMesh& other);
    virtual uint32_t GetChunkId() { return kglChunkId("tmsh"); }
    // Reads every "tmsh" chunk before the stream's read limit and skips others; 0 with the mesh
    // cleared on a failed read, a count past the bytes left, a bad index or a non-finite position.
    virtual int Read(kglStream* stream, uint32_t size);
    virtual int Write(kglStream* stream);
    virtual kglFastMesh<kglVector4>* GetVertices() { return &mshVertices; }
    virtual kglFastMesh<unsigned char>* GetVertexSel() { return &mshVertSel; }
    virtual kglFastMesh<kglLKLD_TriMesh_Edge>* GetEdges() { return &mshEdges; }
    virtual kglFastMesh<kglLKLD_TriMesh_Triangle>* GetTriangles() { return &mshTriangles; }
    // Rebuilds the edges, each new one with the given flags, and every triangle's edge indices.
    virtual int CreateEdgeList(int32_t flags);
    // Corner normals: the face's Newell vector at corners between hard edges, the normalised
    // sum over the vertex's faces otherwise. With a mask only corners of masked vertices change.
    virtual int ComputeNormals(const kglFastMesh<unsigned char>* mask);
    // Merges border vertices that fall in one grid cell of the tolerance and lie within it.
    virtual int WeldBorderVertices(double tolerance);
    // The consistency report, to the debug log.
    virtual int Check();

    kglFastMesh<kglVector4> mshVertices;
    kglFastMesh<unsigned char> mshVertSel;
    kglFastMesh<kglLKLD_TriMesh_Edge> mshEdges;
    kglFastMesh<kglLKLD_TriMesh_Triangle> mshTriangles;
    uint32_t nDirty = 0xFFFFFFFF;  // bit 0: the display list must be rebuilt
    kglLX_DisplayList* hDisplayList = nullptr;
    kglLX_Texture hTexture = nullptr;
    kglTexInverseMap texMap;

private:
    void FreeDisplay();
    int ReadRecords(kglStream* stream);
};
