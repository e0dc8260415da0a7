// Polygon tessellation through GLU: the caller's callback interface and the tessellator record.
#pragma once

#include "KGL_Lorix/kglLorixTypes.h"

class kglLorix;
class GLUtesselator;

// Triangles come back in batches of kind 4, 5 or 6, each vertex as the data pointer the
// caller gave with it.
class kglLX_TessCallback
{
public:
    virtual void Begin(kglLX_Primitives kind) = 0;
    virtual void Vertex(void* data) = 0;
    virtual void End() = 0;

protected:
    ~kglLX_TessCallback() = default;
};

struct kglLX_Tesselator {
    kglLorix* owner = nullptr;
    GLUtesselator* tess = nullptr;
    kglLX_TessCallback* callback = nullptr;
};
