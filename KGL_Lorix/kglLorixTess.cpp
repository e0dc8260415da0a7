// GLU's polygon tessellator with its triangles handed to the caller's callback, and GLU's
// NURBS renderer with its output handed to a display object as primitives.
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "KGL_Lorix/kglLorixTess.h"
#include "core/kglDebug.h"

namespace {

using GLUCallback = void (*)();

// `polygon` is the kglLX_Tesselator passed to gluTessBeginPolygon; GLU hands it back to each data
// callback.
void TessBegin(GLenum type, void* polygon)
{
    auto* record = static_cast<kglLX_Tesselator*>(polygon);
    if (!record->callback)
        return;
    switch (type) {
    case GL_TRIANGLES: record->callback->Begin(kglLX_Triangles); break;
    case GL_TRIANGLE_STRIP: record->callback->Begin(kglLX_TriangleStrip); break;
    case GL_TRIANGLE_FAN: record->callback->Begin(kglLX_TriangleFan); break;
    default: break;  // boundary-only output
    }
}

void TessVertexData(void* data, void* polygon)
{
    auto* record = static_cast<kglLX_Tesselator*>(polygon);
    if (record->callback)
        record->callback->Vertex(data);
}

void TessEnd(void* polygon)
{
    auto* record = static_cast<kglLX_Tesselator*>(polygon);
    if (record->callback)
        record->callback->End();
}

// A polygon GLU cannot tessellate (one that crosses itself needs new vertices) gives no
// triangles; the reason goes to the debug log.
void TessError(GLenum code, void*)
{
    // Reports only; the polygon simply produces no triangles.
    kglDebugPrintf("[kglLorix::TessEndPolygon] GLU error %d: %s\n", int(code),
                   reinterpret_cast<const char*>(gluErrorString(code)));
}

// A type with no kind here is dropped with its vertices, never drawn as something else.
void NurbsBegin(GLenum type)
{
    // The kind is kept so the vertex, normal and texture callbacks know whether to forward or
    // drop.
    lib.nurbsKind = kglLX_NurbsKind(type);
    if (lib.nurbsKind < 0)
        kglDebugPrintf("[GLU_NURBS] Primitive type %d dropped\n", int(type));
    else if (lib.nurbsReceiver)
        lib.nurbsReceiver->BeginPrimitive(kglLX_Primitives(lib.nurbsKind), 0);
}

void NurbsVertex(GLfloat* v)
{
    if (lib.nurbsKind >= 0 && lib.nurbsReceiver)
        lib.nurbsReceiver->AddVertex3(v[0], v[1], v[2]);
}

void NurbsNormal(GLfloat* n)
{
    if (lib.nurbsKind >= 0 && lib.nurbsReceiver)
        lib.nurbsReceiver->VertexNormal3(n[0], n[1], n[2]);
}

void NurbsTexCoord(GLfloat* t)
{
    if (lib.nurbsKind >= 0 && lib.nurbsReceiver)
        lib.nurbsReceiver->VertexTexCoords2(t[0], t[1]);
}

void NurbsEnd()
{
    if (lib.nurbsKind >= 0 && lib.nurbsReceiver)
        lib.nurbsReceiver->EndPrimitive();
    // Reset after every primitive, so a callback arriving outside a begin and end pair is dropped.
    lib.nurbsKind = -1;
}

void NurbsError(GLenum code)
{
    kglDebugPrintf("[GLU_NURBS] Error %d: %s\n", int(code), reinterpret_cast<const char*>(gluErrorString(code)));
}

}  // namespace

// Quad strips go on as triangle strips: the same vertices cover the same surface.
int kglLX_NurbsKind(GLenum type)
{
    // For these types the GL value itself is returned, and NurbsBegin casts it to
    // kglLX_Primitives.
    switch (type) {
    case GL_POINTS:
    case GL_LINES:
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN: return int(type);
    case GL_QUAD_STRIP: return kglLX_TriangleStrip;
    // Quads, polygons and any other type give -1 and are dropped.
    default: return -1;
    }
}

kglLX_Tesselator* kglLorix::CreateTesselator(kglLX_TessCallback& callback)
{
    // Clears stale GL errors; record and GLU tessellator are created in that order, and the record
    // is deleted if the tessellator cannot be made.
    kglLX_ClearGLErrors();
    auto* record = new (std::nothrow) kglLX_Tesselator;
    GLUtesselator* tess = record ? gluNewTess() : nullptr;
    if (!tess) {
        delete record;
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    record->owner = this;
    record->tess = tess;
    record->callback = &callback;
    // The _DATA callbacks receive the record passed at gluTessBeginPolygon, which is how they find
    // the caller's callback.
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<GLUCallback>(TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<GLUCallback>(TessVertexData));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<GLUCallback>(TessEnd));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<GLUCallback>(TessError));
    Error(kglLX_OK);
    return record;
}

int kglLorix::TessBeginPolygon(kglLX_Tesselator* tess)
{
    kglLX_ClearGLErrors();
    if (!tess)
        return Error(kglLX_BadArgument);
    // Each polygon is one contour: TessBeginPolygon opens both, TessVertex calls go between, and
    // TessEndPolygon closes both.
    gluTessBeginPolygon(tess->tess, tess);
    gluTessBeginContour(tess->tess);
    return Error(kglLX_OK);
}

int kglLorix::TessVertex(kglLX_Tesselator* tess, const kglVector4& position, void* data)
{
    kglLX_ClearGLErrors();
    if (!tess)
        return Error(kglLX_BadArgument);
    GLdouble coords[3] = {position.x, position.y, position.z};  // GLU copies them
    gluTessVertex(tess->tess, coords, data);
    return Error(kglLX_OK);
}

int kglLorix::TessEndPolygon(kglLX_Tesselator* tess)
{
    kglLX_ClearGLErrors();
    if (!tess)
        return Error(kglLX_BadArgument);
    gluTessEndContour(tess->tess);
    // GLU tessellates here, so the caller's Begin, Vertex and End callbacks run during this call.
    gluTessEndPolygon(tess->tess);
    return Error(kglLX_OK);
}

int kglLorix::DeleteTesselator(kglLX_Tesselator* tess)
{
    kglLX_ClearGLErrors();
    if (!tess)
        return Error(kglLX_BadArgument);
    // The caller's callback is not owned by the record and is not deleted.
    gluDeleteTess(tess->tess);
    delete tess;
    return Error(kglLX_OK);
}

GLUnurbs* kglLorix::gluNewNurbsRenderer()
{
    if (!CheckView())
        return nullptr;
    // All output goes to the object that created the renderer last, since the callbacks read
    // lib.nurbsReceiver.
    lib.nurbsReceiver = this;
    GLUnurbs* renderer = ::gluNewNurbsRenderer();
    if (!renderer)
        return nullptr;
    lib.lastNurbs = renderer;
    ::gluNurbsCallback(renderer, GLU_NURBS_ERROR, reinterpret_cast<GLUCallback>(NurbsError));
    ::gluNurbsProperty(renderer, GLU_NURBS_MODE, GLU_NURBS_TESSELLATOR);
    ::gluNurbsCallback(renderer, GLU_NURBS_BEGIN, reinterpret_cast<GLUCallback>(NurbsBegin));
    ::gluNurbsCallback(renderer, GLU_NURBS_VERTEX, reinterpret_cast<GLUCallback>(NurbsVertex));
    ::gluNurbsCallback(renderer, GLU_NURBS_NORMAL, reinterpret_cast<GLUCallback>(NurbsNormal));
    ::gluNurbsCallback(renderer, GLU_NURBS_TEXTURE_COORD, reinterpret_cast<GLUCallback>(NurbsTexCoord));
    ::gluNurbsCallback(renderer, GLU_NURBS_END, reinterpret_cast<GLUCallback>(NurbsEnd));
    Error(kglLX_OK);
    return renderer;
}

int kglLorix::gluNurbsProperty(GLUnurbs* renderer, uint32_t property, float value)
{
    if (!CheckView())
        return 0;
    if (!renderer)
        return Error(kglLX_BadArgument);
    ::gluNurbsProperty(renderer, property, value);
    return Error(kglLX_OK);
}

int kglLorix::gluBeginSurface(GLUnurbs* renderer)
{
    if (!CheckView())
        return 0;
    if (!renderer)
        return Error(kglLX_BadArgument);
    // The enable state is saved before switching on automatic normals and normalizing, and
    // restored by gluEndSurface, so every begin needs a matching end.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_AUTO_NORMAL);
    glEnable(GL_NORMALIZE);
    ::gluBeginSurface(renderer);
    return Error(kglLX_OK);
}

int kglLorix::gluBeginTrim(GLUnurbs* renderer)
{
    if (!CheckView())
        return 0;
    if (!renderer)
        return Error(kglLX_BadArgument);
    ::gluBeginTrim(renderer);
    return Error(kglLX_OK);
}

int kglLorix::gluNurbsCurve(GLUnurbs* renderer, int knotCount, float* knots, int stride, float* control, int order,
                            uint32_t type)
{
    if (!CheckView())
        return 0;
    if (!renderer || !knots || !control)
        return Error(kglLX_BadArgument);
    ::gluNurbsCurve(renderer, knotCount, knots, stride, control, order, type);
    return Error(kglLX_OK);
}

int kglLorix::gluEndTrim(GLUnurbs* renderer)
{
    if (!CheckView())
        return 0;
    if (!renderer)
        return Error(kglLX_BadArgument);
    ::gluEndTrim(renderer);
    return Error(kglLX_OK);
}

int kglLorix::gluNurbsSurface(GLUnurbs* renderer, int sKnotCount, float* sKnots, int tKnotCount, float* tKnots,
                              int sStride, int tStride, float* control, int sOrder, int tOrder, uint32_t type)
{
    if (!CheckView())
        return 0;
    if (!renderer || !sKnots || !tKnots || !control)
        return Error(kglLX_BadArgument);
    ::gluNurbsSurface(renderer, sKnotCount, sKnots, tKnotCount, tKnots, sStride, tStride, control, sOrder, tOrder,
                      type);
    return Error(kglLX_OK);
}

int kglLorix::gluEndSurface(GLUnurbs* renderer)
{
    if (!CheckView())
        return 0;
    if (!renderer)
        return Error(kglLX_BadArgument);
    ::gluEndSurface(renderer);
    // Restores the enable state saved by gluBeginSurface.
    glPopAttrib();
    return Error(kglLX_OK);
}

int kglLorix::gluDeleteNurbsRenderer(GLUnurbs* renderer)
{
    if (!CheckView())
        return 0;
    if (!renderer)
        return Error(kglLX_BadArgument);
    ::gluDeleteNurbsRenderer(renderer);
    // lastNurbs is cleared only when it is the renderer being deleted.
    if (lib.lastNurbs == renderer)
        lib.lastNurbs = nullptr;
    return Error(kglLX_OK);
}
