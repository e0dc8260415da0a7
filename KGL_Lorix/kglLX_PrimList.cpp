// The in-memory primitive recorder and its replay through a display object.
#include "KGL_Lorix/kglLX_PrimList.h"

#include <algorithm>

#include "KGL_Lorix/kglLorix.h"

namespace {

// A primitive with fewer vertices than this draws nothing. Kinds not listed here need only one
// vertex.
unsigned MinimumCount(uint16_t kind)
{
    switch (kind) {
    case kglLX_Lines:
    case kglLX_LineLoop:
    case kglLX_LineStrip: return 2;
    case kglLX_Triangles:
    case kglLX_TriangleStrip:
    case kglLX_TriangleFan: return 3;
    default: return 1;
    }
}

}  // namespace

// The order is position, then normal, colour and texture coordinates. Normals with colours give 3
// + 3 + 4 = 10 floats.
unsigned kglLX_PrimList::FloatsPerVertex(uint16_t layout)
{
    return 3 + (layout & kglLX_PrimNormals ? 3 : 0) + (layout & kglLX_PrimColours ? 4 : 0) +
           (layout & kglLX_PrimTexCoords ? 2 : 0);
}

// An open primitive's entry still holds count 0 until End, so a list with only an open primitive
// reports empty.
int kglLX_PrimList::IsEmpty() const
{
    if (!data.GetCount())
        return 1;
    return std::none_of(entries.begin(), entries.end(),
                        [](const Entry& e) { return e.count >= MinimumCount(e.kind); });
}

void kglLX_PrimList::Reset()
{
    data.SetCount(0, 0);
    entries.SetCount(0, 0);
    openCount = InvalidVertexCount;
}

// The entry's count stays 0 until End fills it. The per-vertex size computed here must equal
// FloatsPerVertex(layout), because Draw and ForEachPosition step through data with that value.
// pending is zeroed, so attributes never set are stored as 0.
int kglLX_PrimList::Begin(kglLX_Primitives kind, uint16_t layout)
{
    if (openCount != InvalidVertexCount)
        End();
    if (!entries.Append({uint16_t(kind), layout, 0}))
        return 0;
    openCount = 0;
    openLayout = layout;
    std::fill(std::begin(pending), std::end(pending), 0.0f);
    floatsPerVertex = layout & kglLX_PrimNormals ? 6 : 3;
    if (layout & kglLX_PrimColours) {
        colourOffset = floatsPerVertex;
        floatsPerVertex += 4;
    }
    if (layout & kglLX_PrimTexCoords) {
        texCoordOffset = floatsPerVertex;
        floatsPerVertex += 2;
    }
    return 1;
}

// pending is not cleared between vertices, so a vertex reuses the last normal, colour or texture
// coordinates set, like OpenGL's current attributes.
int kglLX_PrimList::StoreVertex()
{
    if (!data.InsertN(data.GetCount(), pending, floatsPerVertex))
        return 0;
    ++openCount;
    return 1;
}

int kglLX_PrimList::Vertex(float x, float y, float z)
{
    // With no primitive open, the vertex is refused and 0 is returned.
    if (openCount == InvalidVertexCount)
        return 0;
    pending[0] = x;
    pending[1] = y;
    pending[2] = z;
    return StoreVertex();
}

int kglLX_PrimList::Vertex(const double* v)
{
    return Vertex(float(v[0]), float(v[1]), float(v[2]));
}

void kglLX_PrimList::Normal(float x, float y, float z)
{
    // Attributes the layout lacks are dropped, which keeps every vertex of the entry at one fixed
    // size.
    if (openCount == InvalidVertexCount || !(openLayout & kglLX_PrimNormals))
        return;
    pending[3] = x;
    pending[4] = y;
    pending[5] = z;
}

void kglLX_PrimList::Normal(const double* n)
{
    Normal(float(n[0]), float(n[1]), float(n[2]));
}

void kglLX_PrimList::Color(float r, float g, float b, float a)
{
    if (openCount == InvalidVertexCount || !(openLayout & kglLX_PrimColours))
        return;
    float* c = pending + colourOffset;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void kglLX_PrimList::Color(const double* c)
{
    Color(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}

void kglLX_PrimList::TexCoord(float u, float v)
{
    if (openCount == InvalidVertexCount || !(openLayout & kglLX_PrimTexCoords))
        return;
    pending[texCoordOffset] = u;
    pending[texCoordOffset + 1] = v;
}

void kglLX_PrimList::End()
{
    if (openCount == InvalidVertexCount)
        return;
    // The open primitive is always the last entry.
    entries[entries.GetCount() - 1].count = openCount;
    openCount = InvalidVertexCount;
}

// Only the other list's closed primitives go over, so its open one cannot shift later vertices.
int kglLX_PrimList::Append(const kglLX_PrimList* other)
{
    if (!other)
        return 1;
    // Closing this list's own primitive first keeps its count right before new entries follow it.
    End();
    uint32_t closed = other->entries.GetCount(), floats = 0;
    // Only the last entry of the other list can be open, and its vertices come last in its data.
    // Summing the closed entries therefore covers exactly the data to copy.
    if (other->openCount != InvalidVertexCount)
        --closed;
    for (uint32_t i = 0; i < closed; ++i)
        floats += other->entries[i].count * FloatsPerVertex(other->entries[i].layout);
    return data.InsertN(data.GetCount(), other->data.GetItems(), floats) &&
           entries.InsertN(entries.GetCount(), other->entries.GetItems(), closed);
}

void kglLX_PrimList::Draw(kglLorix& lorix) const
{
    const float* v = data.GetItems();
    for (const Entry& e : entries) {
        unsigned stride = FloatsPerVertex(e.layout);
        // Entries with no vertices own no data, so skipping them keeps v aligned. This also skips
        // an open primitive.
        if (!e.count)
            continue;
        // The colour offset follows the normal if there is one, else the position; the
        // texture-coordinate offset follows the colour if present.
        unsigned colour = e.layout & kglLX_PrimNormals ? 6 : 3;
        unsigned texCoord = colour + (e.layout & kglLX_PrimColours ? 4 : 0);
        lorix.BeginPrimitive(kglLX_Primitives(e.kind), 0);
        for (uint32_t i = 0; i < e.count; ++i, v += stride) {
            if (e.layout & kglLX_PrimNormals)
                lorix.VertexNormal3(v[3], v[4], v[5]);
            if (e.layout & kglLX_PrimColours)
                lorix.VertexColor4(v[colour], v[colour + 1], v[colour + 2], v[colour + 3]);
            if (e.layout & kglLX_PrimTexCoords)
                lorix.VertexTexCoords2(v[texCoord], v[texCoord + 1]);
            lorix.AddVertex3(v[0], v[1], v[2]);
        }
        lorix.EndPrimitive();
    }
}

template <class Fn>
void kglLX_PrimList::ForEachPosition(Fn fn)
{
    float* v = data.GetItems();
    for (uint32_t i = 0, n = entries.GetCount(); i < n; ++i) {
        const Entry& e = entries[i];
        // The open last entry still holds count 0, so openCount is used instead. Transforms
        // therefore reach the vertices already added to the open primitive.
        uint32_t count = i + 1 == n && openCount != InvalidVertexCount ? openCount : e.count;
        unsigned stride = FloatsPerVertex(e.layout);
        for (uint32_t k = 0; k < count; ++k, v += stride)
            fn(v);
    }
}

void kglLX_PrimList::Xform(const kglMatrix44& m)
{
    // Each position is transformed in place, one point at a time. Normals are left as they are.
    ForEachPosition([&m](float* p) { m.TransformPoints3(p, p, 1); });
}

void kglLX_PrimList::Scale(float sx, float sy, float sz)
{
    ForEachPosition([=](float* p) {
        p[0] *= sx;
        p[1] *= sy;
        p[2] *= sz;
    });
}

void kglLX_PrimList::Translate(float tx, float ty, float tz)
{
    ForEachPosition([=](float* p) {
        p[0] += tx;
        p[1] += ty;
        p[2] += tz;
    });
}
