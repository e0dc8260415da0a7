// kglLX_PrimList: primitives recorded in memory by callers (markers, grids, previews) and
// replayed through a display object. Each primitive has its own vertex layout: position, then
// the normal, colour and texture coordinates its layout flags ask for.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"

class kglLorix;

enum kglLX_PrimLayout : uint16_t {
    kglLX_PrimNormals = 1u << 0,
    kglLX_PrimColours = 1u << 1,
    kglLX_PrimTexCoords = 1u << 2,
};

class kglLX_PrimList
{
public:
    static constexpr uint32_t InvalidVertexCount = 0xFFFFFFFF;

    struct Entry {
        uint16_t kind;
        uint16_t layout;
        uint32_t count;
    };

    kglLX_PrimList() = default;
    kglLX_PrimList(const kglLX_PrimList&) = default;
    kglLX_PrimList& operator=(const kglLX_PrimList&) = default;

    virtual int IsEmpty() const;
    virtual void Reset();
    virtual int Begin(kglLX_Primitives kind, uint16_t layout);
    virtual int Vertex(float x, float y, float z);
    virtual int Vertex(const double* v);
    virtual void Normal(float x, float y, float z);
    virtual void Normal(const double* n);
    virtual void Color(float r, float g, float b, float a);
    virtual void Color(const double* c);
    virtual void TexCoord(float u, float v);
    virtual void End();
    // The other list's closed primitives follow this list's; an open primitive here is closed
    // first.
    virtual int Append(const kglLX_PrimList* other);
    virtual void Draw(kglLorix& lorix) const;
    // Positions only: x matrix (row vector, with translation), times the factors, plus the offsets.
    virtual void Xform(const kglMatrix44& m);
    virtual void Scale(float sx, float sy, float sz);
    virtual void Translate(float tx, float ty, float tz);

    const kglFastMesh<float>& Data() const { return data; }
    const kglFastMesh<Entry>& Entries() const { return entries; }
    static unsigned FloatsPerVertex(uint16_t layout);

private:
    int StoreVertex();
    // fn(position) for every stored vertex, stepped by each primitive's own layout.
    template <class Fn>
    void ForEachPosition(Fn fn);

    kglFastMesh<float> data;
    kglFastMesh<Entry> entries;
    uint32_t openCount = InvalidVertexCount;
    uint16_t openLayout = 0;
    float pending[12] = {};
    unsigned colourOffset = 0, texCoordOffset = 0, floatsPerVertex = 3;
};
