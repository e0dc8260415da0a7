// The two walkers of a display list that the library offers: a dump to the debug log and a
// collector of indexed triangles.
#include <algorithm>
#include <cstdio>
#include <string>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixDisplayList.h"
#include "core/kglDebug.h"

int kglLX_EnumDListCB_Dump::BeginDList(kglLorix&)
{
    kglDebugPrintf("[kglLX_EnumDListCB_Dump::BeginDList]\n");
    return 1;
}

int kglLX_EnumDListCB_Dump::BeginPrimitive(kglLorix&, kglLX_Primitives kind, int hasNormals, unsigned sets)
{
    // The set count is kept so that Vertex knows how many coordinate pairs to print for this
    // primitive.
    texCoordSets = sets;
    kglDebugPrintf("   [kglLX_EnumDListCB_Dump::BeginPrimitive] prim = %d, bNorms = %d, nTexCoords = %d\n", int(kind),
                   hasNormals, int(sets));
    return 1;
}

// One line a vertex, written in one piece.
int kglLX_EnumDListCB_Dump::Vertex(kglLorix&, unsigned index, const float* v, const float* n, const float* t)
{
    // The vertex line is built in one string so that a single debug print carries it. The normal
    // pointer is always read, and 2 × sets texture floats follow t.
    char part[512];
    std::snprintf(part, sizeof part, "      [kglLX_EnumDListCB_Dump::Vertex] #%d,   v[%.3f %.3f %.3f]   n[%.3f %.3f %.3f]",
                  int(index), v[0], v[1], v[2], n[0], n[1], n[2]);
    std::string line = part;
    for (unsigned s = 0; s < texCoordSets; ++s) {
        std::snprintf(part, sizeof part, "   t#%d[%.3f %.3f]", int(s), t[2 * s], t[2 * s + 1]);
        line += part;
    }
    kglDebugPrintf("%s\n", line.c_str());
    return 1;
}

int kglLX_EnumDListCB_Dump::EndPrimitive(kglLorix&)
{
    kglDebugPrintf("   [kglLX_EnumDListCB_Dump::EndPrimitive]\n");
    return 1;
}

int kglLX_EnumDListCB_Dump::EndDList(kglLorix&)
{
    kglDebugPrintf("[kglLX_EnumDListCB_Dump::EndDList]\n");
    return 1;
}

int kglLX_EnumDListCB_IndexedTriMesh::BeginDList(kglLorix& lorix)
{
    // Beginning a walk clears the library's error state.
    lorix.Error(kglLX_OK);
    return 1;
}

int kglLX_EnumDListCB_IndexedTriMesh::BeginPrimitive(kglLorix&, kglLX_Primitives primitive, int normals,
                                                     unsigned sets)
{
    kind = int(primitive);
    hasNormals = normals;
    // The first primitive fixes the number of texture-coordinate sets. Later primitives collect
    // the smaller of that and their own count; for example, a first count of 2 and a later 1
    // collect 1 set.
    if (texCoordSets < 0)
        texCoordSets = int(sets);
    collectedSets = std::min(unsigned(texCoordSets), sets);
    vertexCount = 0;
    return 1;
}

// Positions are compared as collected; without a position collector nothing is degenerate.
bool kglLX_EnumDListCB_IndexedTriMesh::Degenerate(uint32_t a, uint32_t b, uint32_t c) const
{
    if (!positions)
        return false;
    auto apart = [this](uint32_t i, uint32_t j) {
        const float* p = positions->GetItems() + size_t(i) * 3;
        const float* q = positions->GetItems() + size_t(j) * 3;
        double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
        // Points closer than 1e-6 count as coincident. For example, a distance of 5e-7 squares to
        // 2.5e-13, which is below 1e-12.
        return dx * dx + dy * dy + dz * dz >= 1e-12;
    };
    return !apart(a, b) || !apart(b, c) || !apart(a, c);
}

void kglLX_EnumDListCB_IndexedTriMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t triangle[3] = {a, b, c};
    indices->InsertN(indices->GetCount(), triangle, 3);
}

// Indices name the vertices in the order collected: with a position collector, its own count
// before this vertex, so the indices stay right when it already held points.
int kglLX_EnumDListCB_IndexedTriMesh::Vertex(kglLorix&, unsigned vertexIndex, const float* position,
                                             const float* normal, const float* texture)
{
    // With positions already holding 10 points, this primitive's first vertex gets index 10.
    uint32_t index = positions ? positions->GetCount() / 3 : vertexIndex;
    if (positions)
        positions->InsertN(positions->GetCount(), position, 3);
    // Normals are collected only for primitives that report having them.
    if (normals && hasNormals)
        normals->InsertN(normals->GetCount(), normal, 3);
    if (texCoords)
        texCoords->InsertN(texCoords->GetCount(), texture, 2 * collectedSets);
    // Triangles appear from a primitive's third vertex on. Plain triangles close at vertexCount 2,
    // 5, 8, … and are not tested for degeneracy.
    if (indices && vertexCount >= 2) {
        switch (kind) {
        case kglLX_Triangles:
            if (vertexCount % 3 == 2)
                AddTriangle(twoBack, previous, index);
            break;
        case kglLX_TriangleStrip:
            if (!Degenerate(twoBack, previous, index)) {
                // Strips alternate winding. At vertexCount 2 the order is (two back, previous,
                // new); at 3 the first two are swapped, so every triangle keeps the strip's
                // orientation.
                if (vertexCount % 2 == 0)
                    AddTriangle(twoBack, previous, index);
                else
                    AddTriangle(previous, twoBack, index);
            }
            break;
        case kglLX_TriangleFan:
            if (!Degenerate(first, previous, index))
                AddTriangle(first, previous, index);
            break;
        default: break;
        }
    }
    // The first vertex and the two most recent are updated after the switch, so the switch always
    // sees the two vertices before this one.
    if (vertexCount == 0)
        first = index;
    twoBack = previous;
    previous = index;
    ++vertexCount;
    return 1;
}

int kglLX_EnumDListCB_IndexedTriMesh::EndPrimitive(kglLorix&)
{
    // Resetting the kind means any vertex arriving outside a primitive adds no triangle.
    kind = -1;
    return 1;
}

int kglLX_EnumDListCB_IndexedTriMesh::EndDList(kglLorix&)
{
    if (texCoordSetsOut)
        *texCoordSetsOut = texCoordSets < 0 ? 0 : unsigned(texCoordSets);
    return 1;
}

void kglLX_EnumDListCB_IndexedTriMesh::Release()
{
    // The destructor is private, so Release is the only way to destroy a collector, and it must
    // have been made with new.
    delete this;
}
