// The second triangle mesh, for large meshes: float coordinates and normals in flat arrays and
// 32-bit index triples (none: every three vertices are a triangle), a cached bounding box, and
// a "tms2" chunk holding only coordinates and indices.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglBBox.h"
#include "core/kglFastMesh.h"
#include "core/kglStream.h"
#include "render/kglTexInverseMap.h"

enum : uint32_t {
    TRIMESH2_DIRTY_TEXTURE = 0x4,
    TRIMESH2_DIRTY_BOX = 0x8,
};

class kglLKLD_TriMesh2 {
public:
    kglLKLD_TriMesh2() = default;
    kglLKLD_TriMesh2(const kglLKLD_TriMesh2&) = delete;
    kglLKLD_TriMesh2& operator=(const kglLKLD_TriMesh2&) = delete;
    virtual ~kglLKLD_TriMesh2();

    virtual int Clear();
    virtual int Copy(const kglLKLD_TriMesh2& other);
    virtual kglLKLD_TriMesh2& Assign(const kglLKLD_TriMesh2& other);
    virtual uint32_t GetChunkId() { return kglChunkId("tms2"); }
    // Reads one chunk, a "tms2" one or another that is skipped; 0 with the mesh cleared on a
    // failed read, a count past the bytes left, a bad index or a non-finite coordinate.
    virtual int Read(kglStream* stream, uint32_t size);
    virtual int Write(kglStream* stream);
    virtual kglFastMesh<float>* GetVertices() { return &mshCoords; }
    virtual kglFastMesh<float>* GetNormals() { return &mshNormals; }
    virtual kglFastMesh<int32_t>* GetTriangles() { return &mshTriIndices; }
    virtual kglFastMesh<int32_t>* GetIndices2() { return &mshIndices2; }
    // One normal per vertex, in single precision: the normalised sum of the Newell vectors of
    // its triangles (with a mask, only vertices whose byte at 3 x index is set), or without
    // indices the triangle's own Newell vector.
    virtual int ComputeNormals(const unsigned char* mask);
    // Whether every index names a vertex.
    virtual int IsValid();

    // The box of the vertices under the matrix (null: identity), computed again only when out
    // of date or under another matrix.
    const kglBBox& GetBox(const kglMatrix44* matrix);
    uint32_t VertexCount() const { return mshCoords.GetCount() / 3; }

    kglFastMesh<float> mshCoords;
    kglFastMesh<float> mshNormals;  // current only when as long as mshCoords
    kglFastMesh<int32_t> mshTriIndices;
    kglFastMesh<int32_t> mshIndices2;  // copied with the data, neither stored nor drawn
    uint32_t nDirty = 0xFFFFFFFF;
    kglBBox bbCache;
    kglMatrix44 mCache;
    kglLX_Texture hTexture = nullptr;
    double vColor[4] = {0.7, 0.7, 0.7, 1.0};
    kglTexInverseMap texMap;

private:
    void FreeDisplay();
    int ReadRecords(kglStream* stream);
};
