// What the leaf tessellation reads of the second polygon-mesh kind, a kind that plug-ins add:
// the interfaces its data object and mesh implement.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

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
