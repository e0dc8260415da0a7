// Display lists and display blocks as callers see them: the list record, the enumeration
// interface with its two implementations (a debug dump and an indexed-triangle collector).
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglFastMesh.h"

class kglLorix;

// Recorded geometry in client memory. Records are pairs (kind, vertex count); the vertices
// of record i follow those of the records before it, 8 floats each: position, normal,
// texture coordinates. Colours are never stored: a list draws in the colour current then.
struct kglLX_DisplayList {
    static constexpr unsigned FloatsPerVertex = 8;
    static constexpr uint32_t RecordGrowth = 256, VertexGrowth = 1024;

    kglLX_DisplayList()
    {
        records.nGrow = RecordGrowth;
        vertices.nGrow = VertexGrowth;
    }
    uint32_t RecordCount() const { return records.GetCount() / 2; }
    uint32_t VertexCount() const { return vertices.GetCount() / FloatsPerVertex; }

    kglFastMesh<uint32_t> records;
    kglFastMesh<float> vertices;
};

// An OpenGL display list name, shared by every view.
struct kglLX_DisplayBlock {
    uint32_t name = 0;
};

// Walks a display list; every operation answers non-zero to go on.
class kglLX_EnumDListCB
{
public:
    virtual int BeginDList(kglLorix& lorix) = 0;
    virtual int BeginPrimitive(kglLorix& lorix, kglLX_Primitives kind, int hasNormals, unsigned texCoordSets) = 0;
    virtual int Vertex(kglLorix& lorix, unsigned vertexIndex, const float* position, const float* normal,
                       const float* texCoords) = 0;
    virtual int EndPrimitive(kglLorix& lorix) = 0;
    virtual int EndDList(kglLorix& lorix) = 0;

protected:
    ~kglLX_EnumDListCB() = default;
};

// Prints the list to the debug log, one line per call.
class kglLX_EnumDListCB_Dump : public kglLX_EnumDListCB
{
public:
    int BeginDList(kglLorix& lorix) override;
    int BeginPrimitive(kglLorix& lorix, kglLX_Primitives kind, int hasNormals, unsigned texCoordSets) override;
    int Vertex(kglLorix& lorix, unsigned vertexIndex, const float* position, const float* normal,
               const float* texCoords) override;
    int EndPrimitive(kglLorix& lorix) override;
    int EndDList(kglLorix& lorix) override;

private:
    unsigned texCoordSets = 0;
};

// Collects the list's vertices and, for its triangles, strips and fans, the indices of
// non-degenerate triangles. Each collector may be null. Made with new; Release deletes it.
class kglLX_EnumDListCB_IndexedTriMesh final : public kglLX_EnumDListCB
{
public:
    kglLX_EnumDListCB_IndexedTriMesh(kglFastMesh<float>* positions, kglFastMesh<float>* normals,
                                     kglFastMesh<float>* texCoords, unsigned* texCoordSetsOut,
                                     kglFastMesh<uint32_t>* indices)
        : positions(positions), normals(normals), texCoords(texCoords), texCoordSetsOut(texCoordSetsOut),
          indices(indices)
    {
    }

    int BeginDList(kglLorix& lorix) override;
    int BeginPrimitive(kglLorix& lorix, kglLX_Primitives kind, int hasNormals, unsigned texCoordSets) override;
    int Vertex(kglLorix& lorix, unsigned vertexIndex, const float* position, const float* normal,
               const float* texCoords) override;
    int EndPrimitive(kglLorix& lorix) override;
    int EndDList(kglLorix& lorix) override;
    virtual void Release();

private:
    ~kglLX_EnumDListCB_IndexedTriMesh() = default;
    bool Degenerate(uint32_t a, uint32_t b, uint32_t c) const;
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

    kglFastMesh<float>* positions;
    kglFastMesh<float>* normals;
    kglFastMesh<float>* texCoords;
    unsigned* texCoordSetsOut;
    kglFastMesh<uint32_t>* indices;
    int kind = -1;
    int hasNormals = 0;
    int texCoordSets = -1;
    unsigned collectedSets = 0;
    unsigned vertexCount = 0;
    uint32_t twoBack = 0, previous = 0, first = 0;
};
