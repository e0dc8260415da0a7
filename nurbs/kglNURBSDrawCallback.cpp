// The default draw callback over the display object.
#include "nurbs/kglNURBSDrawCallback.h"

#include "KGL_Lorix/kglLorix.h"

// A function-local static, so the single default instance is built on first use and lives until
// exit. Its display starts null, so until SetDisplay is called every operation below answers 0.
kglNURBS_DrawCallback& kglNURBSDefaultDrawCallback() {
    static kglNURBS_DrawCallback callback;
    return callback;
}

int kglNURBS_DrawCallback::BeginPrimitive(int kind) {
    // The kind goes through unchanged as the display library's primitive number, which the
    // KGL_NURBS_ constants follow. The second argument is always 0.
    return display ? display->BeginPrimitive(kglLX_Primitives(kind), 0) : 0;
}

int kglNURBS_DrawCallback::Vertex(const double* xyz) {
    // The display reads xyz as a point of three doubles. The drawing code here passes &p.x of a
    // kglVector4.
    return display ? display->AddVertex3v(xyz) : 0;
}

int kglNURBS_DrawCallback::TexCoords(const kglVector2& uv) {
    return display ? display->VertexTexCoords(uv) : 0;
}

int kglNURBS_DrawCallback::TexCoords2(float s, float t) {
    return display ? display->VertexTexCoords2(s, t) : 0;
}

int kglNURBS_DrawCallback::Normal(const kglVector4& n) {
    return display ? display->VertexNormal(n) : 0;
}

int kglNURBS_DrawCallback::EndPrimitive() {
    return display ? display->EndPrimitive() : 0;
}
