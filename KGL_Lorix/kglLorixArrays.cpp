// Whole arrays of vertices, with or without indices, and the stored indexed triangle mesh.
// With a display list open the arrays are recorded as one record each instead of drawn.
#include <algorithm>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixArrays.h"
#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/kglLorixLibrary.h"

namespace {

// OpenGL's mode for an array of that kind: kinds without one of their own draw triangles.
GLenum ArrayMode(kglLX_Primitives kind)
{
    // The listed kinds reach OpenGL as their own numeric values, so each must equal the matching
    // GL mode; every other kind, including kglLX_BorderPoints and kglLX_Triangles, is drawn as
    // GL_TRIANGLES.
    switch (kind) {
    case kglLX_Points:
    case kglLX_Lines:
    case kglLX_LineLoop:
    case kglLX_LineStrip:
    case kglLX_TriangleStrip:
    case kglLX_TriangleFan: return GLenum(kind);
    default: return GL_TRIANGLES;
    }
}

// The three strides (in floats) of DrawIA's packed word.
struct PackedStrides {
    // Each is the distance in floats from one vertex's attribute to the next vertex's, so an
    // interleaved buffer gives the same value for all three.
    unsigned position, normal, texCoord;
};

// Zero means one interleaved buffer whose stride is the sum of the attributes present. Any other
// value packs the position stride in bits 0–7, the normal stride in bits 8–15 and the
// texture-coordinate stride in bits 16–23.
PackedStrides UnpackStrides(unsigned strides, bool normals, bool texCoords)
{
    if (strides == 0) {
        // Position 3 floats, normal 3, texture coordinates 2: with both extras 3+3+2 = 8, normals
        // only 6, texture coordinates only 5, neither 3.
        unsigned one = normals && texCoords ? 8 : normals ? 6 : texCoords ? 5 : 3;
        return {one, one, one};
    }
    // For example, 0x020603 gives position 3, normal 6 and texture coordinates 2; any higher bits
    // are ignored.
    unsigned position = strides & 0xFF, normal = (strides >> 8) & 0xFF, texCoord = (strides >> 16) & 0xFF;
    // A byte smaller than its attribute's width is raised to that width, so a zero byte means
    // tightly packed; for example 0x000006 gives {6, 3, 2}.
    return {std::max(position, 3u), normal <= 2 ? 3 : normal, texCoord <= 1 ? 2 : texCoord};
}

// Client arrays for one draw call, disabled again when it ends.
class ClientArrays
{
public:
    // Strides arrive in elements of T and are multiplied by sizeof(T) to get the byte strides
    // OpenGL expects. Normals and texture coordinates get an array only when their pointer is
    // non-null; otherwise OpenGL's current normal and texture coordinate apply. The object must
    // stay alive until the draw call returns, so each caller declares it just before glDraw*.
    template <class T>
    ClientArrays(GLenum type, const T* positions, const T* normals, const T* texCoords, unsigned positionStride,
                 unsigned normalStride, unsigned texCoordStride)
    {
        // The push comes before any enable or pointer call, so the pop in the destructor undoes
        // all of them and leaves the caller's client state as it was.
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, type, GLsizei(positionStride * sizeof(T)), positions);
        if (normals) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(type, GLsizei(normalStride * sizeof(T)), normals);
        }
        if (texCoords) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, type, GLsizei(texCoordStride * sizeof(T)), texCoords);
        }
    }
    ~ClientArrays() { glPopClientAttrib(); }
};

}  // namespace

// One record of `count` vertices; vertexAt(i, out) writes vertex i's 8 floats over the
// pending vertex (so absent attributes keep the pending values). The store grows before the
// pair goes in, so a failure leaves the list as it was.
int kglLorix::RecordArray(kglLX_Primitives kind, unsigned count, const auto& vertexAt)
{
    // Recording an array while an immediate primitive is open is refused, so a record never lands
    // inside one.
    if (lib.insidePrimitive)
        return Error(kglLX_WrongState);
    kglLX_DisplayList& list = *lib.openList;
    uint32_t before = list.vertices.GetCount();
    // The product is taken in 64 bits, and the sum is checked against what the 32-bit store can
    // still count. For example, with before = 100 and count = 2^29, floats = 2^32 > UINT32_MAX −
    // 100, so out stays null and the call fails with out of memory.
    uint64_t floats = uint64_t(count) * kglLX_DisplayList::FloatsPerVertex;
    float* out = floats <= UINT32_MAX - before ? list.vertices.Grow(uint32_t(floats), 0) : nullptr;
    const uint32_t pair[2] = {kind, count};
    // If the record pair cannot be appended, the vertices just grown are cut back to the previous
    // count. This keeps each record's count matched to the vertices stored.
    if (!out || !list.records.InsertN(list.records.GetCount(), pair, 2)) {
        if (out)
            list.vertices.SetCount(before, 0);
        return Error(kglLX_OutOfMemory);
    }
    for (unsigned i = 0; i < count; ++i, out += kglLX_DisplayList::FloatsPerVertex) {
        // Each vertex starts as a copy of the pending vertex, and vertexAt overwrites only what
        // its source provides. For example, DrawVA without normals leaves floats 3–5 holding the
        // pending normal.
        std::copy_n(lib.pending, kglLX_DisplayList::FloatsPerVertex, out);
        vertexAt(i, out);
    }
    Error(kglLX_OK);
    return 1;
}

int kglLorix::DrawVA(kglLX_Primitives kind, const float* positions, const float* normals, const float* texCoords,
                     unsigned count)
{
    // A null position pointer is accepted only with a zero count, which records or draws nothing.
    if (!positions && count)
        return Error(kglLX_BadArgument);
    if (lib.openList) {
        // CheckEngine short-circuits, so a failing engine check returns 0 without recording. The
        // lambda writes the position to floats 0–2, the normal to 3–5 and the texture coordinates
        // to 6–7 of the stored vertex.
        return CheckEngine() && RecordArray(kind, count, [&](unsigned i, float* out) {
                   std::copy_n(positions + 3 * i, 3, out);
                   if (normals)
                       std::copy_n(normals + 3 * i, 3, out + 3);
                   if (texCoords)
                       std::copy_n(texCoords + 2 * i, 2, out + 6);
               });
    }
    // Drawing needs a current view. The name marker is emitted before PrepareDrawing chooses the
    // shader and line width.
    if (!CheckView())
        return 0;
    EmitNameMarker();
    PrepareDrawing();
    ClientArrays arrays(GL_FLOAT, positions, normals, texCoords, 3, 3, 2);
    glDrawArrays(ArrayMode(kind), 0, GLsizei(count));
    return 1;
}

int kglLorix::DrawVA(kglLX_Primitives kind, const double* positions, const double* normals,
                     const double* texCoords, unsigned count, unsigned positionStride, unsigned normalStride,
                     unsigned texCoordStride)
{
    if (!positions && count)
        return Error(kglLX_BadArgument);
    // The strides count doubles, and each is raised to its attribute's width, so 0 means tightly
    // packed; a positionStride of 6 reads every other triple.
    positionStride = std::max(positionStride, 3u);
    normalStride = std::max(normalStride, 3u);
    texCoordStride = std::max(texCoordStride, 2u);
    if (lib.openList) {
        // std::copy_n into the float store converts each double to float while recording.
        return CheckEngine() && RecordArray(kind, count, [&](unsigned i, float* out) {
                   std::copy_n(positions + size_t(positionStride) * i, 3, out);
                   if (normals)
                       std::copy_n(normals + size_t(normalStride) * i, 3, out + 3);
                   if (texCoords)
                       std::copy_n(texCoords + size_t(texCoordStride) * i, 2, out + 6);
               });
    }
    if (!CheckView())
        return 0;
    EmitNameMarker();
    PrepareDrawing();
    ClientArrays arrays(GL_DOUBLE, positions, normals, texCoords, positionStride, normalStride, texCoordStride);
    kglLX_View& view = *lib.current;
    // Bordered points are drawn twice over the same arrays. The first pass uses the border colour
    // at pointSize + 2, and the second uses the view's colour at pointSize, so a one-pixel ring
    // shows around each point.
    if (kind == kglLX_BorderPoints || (kind == kglLX_Points && view.services.State(10))) {
        const float* border = view.borderColour;
        // Pushing the current-colour and point bits means the pop restores OpenGL's colour and
        // point size after the two passes.
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
        glPointSize(view.pointSize + 2.0f);
        glColor3f(border[0], border[1], border[2]);
        glDrawArrays(GL_POINTS, 0, GLsizei(count));
        glPointSize(view.pointSize);
        glColor3d(view.colour.x, view.colour.y, view.colour.z);
        glDrawArrays(GL_POINTS, 0, GLsizei(count));
        glPopAttrib();
    } else {
        glDrawArrays(ArrayMode(kind), 0, GLsizei(count));
    }
    return 1;
}

int kglLorix::DrawIA(kglLX_Primitives kind, const float* positions, const float* normals, const float* texCoords,
                     const uint32_t* indices, unsigned indexCount, unsigned strides)
{
    // Null positions or indices are allowed only when indexCount is zero.
    if (indexCount && (!positions || !indices))
        return Error(kglLX_BadArgument);
    PackedStrides s = UnpackStrides(strides, normals, texCoords);
    if (lib.openList) {
        // Each index is expanded into its own recorded vertex, so shared vertices are stored once
        // per use. For example, indices {0,1,2,2,1,3} record 6 vertices.
        return CheckEngine() && RecordArray(kind, indexCount, [&](unsigned i, float* out) {
                   // Widening to size_t makes stride × index a size_t product. For example, with
                   // an interleaved stride of 8, index 5 reads positions + 40.
                   size_t v = indices[i];
                   std::copy_n(positions + s.position * v, 3, out);
                   if (normals)
                       std::copy_n(normals + s.normal * v, 3, out + 3);
                   if (texCoords)
                       std::copy_n(texCoords + s.texCoord * v, 2, out + 6);
               });
    }
    if (!CheckView())
        return 0;
    EmitNameMarker();
    PrepareDrawing();
    ClientArrays arrays(GL_FLOAT, positions, normals, texCoords, s.position, s.normal, s.texCoord);
    // The indices are read from client memory as 32-bit values, and the count is the number of
    // indices, not vertices.
    glDrawElements(ArrayMode(kind), GLsizei(indexCount), GL_UNSIGNED_INT, indices);
    return 1;
}

kglLX_ImmediateArray* kglLorix::IACreate(const float* positions, const float* normals, unsigned vertexCount,
                                         const uint32_t* indices, unsigned indexCount)
{
    if ((vertexCount && !positions) || (indexCount && !indices)) {
        Error(kglLX_BadArgument);
        return nullptr;
    }
    // Every index must name a vertex: OpenGL would read past the copies otherwise.
    if (vertexCount && std::any_of(indices, indices + indexCount, [=](uint32_t i) { return i >= vertexCount; })) {
        Error(kglLX_BadArgument);
        return nullptr;
    }
    auto* array = new (std::nothrow) kglLX_ImmediateArray;
    if (!array) {
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    // If either count is zero, the mesh stays empty with both counts zero, and IADraw then
    // succeeds without drawing.
    if (vertexCount && indexCount) {
        try {
            array->vertexCount = vertexCount;
            array->indexCount = indexCount;
            // The positions, normals and indices are copied, so the caller's buffers are not
            // needed after this call.
            array->positions.assign(positions, positions + size_t(vertexCount) * 3);
            if (normals)
                array->normals.assign(normals, normals + size_t(vertexCount) * 3);
            // With at most 65536 vertices the largest index is 65535, which fits in 16 bits. For
            // example, 65536 vertices gives 16-bit indices and 65537 gives 32-bit ones.
            array->indices16 = vertexCount <= kglLX_ImmediateArray::Max16BitVertices;
            if (array->indices16)
                array->indices16Bit.assign(indices, indices + indexCount);
            else
                array->indices32Bit.assign(indices, indices + indexCount);
        } catch (const std::bad_alloc&) {
            // A failed vector allocation discards the half-filled mesh rather than returning it.
            delete array;
            Error(kglLX_OutOfMemory);
            return nullptr;
        }
    }
    Error(kglLX_OK);
    return array;
}

int kglLorix::IADraw(const kglLX_ImmediateArray* array)
{
    // The view is checked first, so a null mesh without a current view returns 0 rather than
    // kglLX_BadArgument.
    if (!CheckView())
        return 0;
    if (!array)
        return Error(kglLX_BadArgument);
    EmitNameMarker();
    PrepareDrawing();
    // An empty mesh still emits the name marker and prepares drawing before returning.
    if (!array->vertexCount || !array->indexCount)
        return Error(kglLX_OK);
    const float* normals = array->normals.empty() ? nullptr : array->normals.data();
    // The null texture pointer is cast to const float* because a bare nullptr would leave the
    // template's T undeduced.
    ClientArrays arrays(GL_FLOAT, array->positions.data(), normals, static_cast<const float*>(nullptr), 3, 3, 2);
    if (array->indices16)
        glDrawElements(GL_TRIANGLES, GLsizei(array->indexCount), GL_UNSIGNED_SHORT, array->indices16Bit.data());
    else
        glDrawElements(GL_TRIANGLES, GLsizei(array->indexCount), GL_UNSIGNED_INT, array->indices32Bit.data());
    return Error(kglLX_OK);
}

int kglLorix::IADestroy(kglLX_ImmediateArray* array)
{
    // Deleting null does nothing. The result is always 1, and the error state is left untouched.
    delete array;
    return 1;
}
