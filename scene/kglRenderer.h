// The renderer objects that plug-ins hand the host, and the process-wide table they are
// registered in. The host relies on two messages only: 7 answers the renderer id, 13 with the
// application's render settings starts the renderer and answers 1 when it accepts them.
#pragma once

#include <cstdint>

class kglRenderer {
public:
    virtual intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) = 0;

protected:
    // Renderers belong to their plug-ins, which never unload.
    ~kglRenderer() = default;
};

enum : uint32_t {
    RENDERER_MSG_ID = 7,
    RENDERER_MSG_PARAM_COUNT = 8,   // (const kglShaderRef*): parameters the shader declares
    RENDERER_MSG_PARAM_DECL = 9,    // (const kglShaderParamQuery*, kglRend_ShaderParam* to fill)
    RENDERER_MSG_START = 13,
    RENDERER_MSG_LIGHT_INFO = 15,   // (shader id, kglRend_LightInfo* to fill): 0 when no light
    RENDERER_MSG_SHADER_KEY = 16,   // (-2): the shader id of a renderer-data entry's light
    RENDERER_MSG_TEXTURE_MAP = 23,  // (kglShaderList*, kglRend_TexMapInfo* to fill): 0 when no texture

    RENDERER_MSG_CONVERT = 31,  // (record, list kind): converts renderer data of an older file
};

struct kglShaderRef;

// One declaration of a shader asked for by its index.
struct kglShaderParamQuery {
    const kglShaderRef* shader;
    int32_t index;
};

inline constexpr int kglMaxRenderers = 99;

// Appends the renderer and answers 1; 0 when the table is full or the renderer is null.
int kglRendererRegister(kglRenderer* renderer);
// The first registered renderer whose message 7 answers the id, else null.
kglRenderer* kglFindRenderer(int id);
// Null when i is not below the count.
kglRenderer* kglGetRenderer(int i);
int kglRendererCount();
