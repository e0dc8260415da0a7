// Records and enumerations that callers of the display object exchange with it: engines,
// error codes, services, capabilities, lights, materials, view transforms and the small
// enumerations of the render-state setters.
#pragma once

#include <cstdint>

#include "core/kglMatrix44.h"
#include "core/kglVector.h"

enum kglLX_Engine : uint32_t {
    kglLX_EngineNone = 0,
    kglLX_EngineAuto = 1,
    kglLX_EngineOpenGL = 2,
    kglLX_EngineDirect3D = 3,
};

// The code every operation records; GetLastError reads and resets it.
enum kglLX_Error : uint32_t {
    kglLX_OK = 0,
    kglLX_BadEnum = 1,
    kglLX_BadArgument = 2,
    kglLX_WrongState = 3,
    kglLX_OutOfMemory = 6,
    kglLX_NoContext = 7,
    kglLX_WrongEngine = 9,
};

// One bit per on/off render state; operations take a mask of them.
enum kglLX_Service : uint32_t {
    kglLX_DepthWrite = 1u << 0,
    kglLX_Lighting = 1u << 1,
    kglLX_DepthTest = 1u << 2,
    kglLX_Texture2D = 1u << 3,
    kglLX_LineStipple = 1u << 4,
    kglLX_PolygonStipple = 1u << 5,
    kglLX_Blend = 1u << 6,
    kglLX_Normalize = 1u << 7,
    kglLX_PolygonOffset = 1u << 8,
    kglLX_Fog = 1u << 9,
    kglLX_BorderedPoints = 1u << 10,
    kglLX_SquarePoints = 1u << 11,
    kglLX_PerPixelLighting = 1u << 12,
};
inline constexpr unsigned kglLX_ServiceCount = 13;

// Bits of the disabled-extension mask given to Open.
enum kglLX_DisabledExtension : uint32_t {
    kglLX_NoSavedBuffer = 1u << 0,
    kglLX_NoMultisample = 1u << 1,
    kglLX_NoLineWidth = 1u << 2,
    kglLX_NoShaderObjects = 1u << 3,
    kglLX_NoPerPixelLighting = 1u << 4,
};

enum kglLX_Buffers : uint32_t { kglLX_FrontBuffer = 0, kglLX_BackBuffer = 1 };

// Bits of ClearBuffers' flags.
enum kglLX_ClearFlags : uint32_t { kglLX_ClearColor = 1u << 0, kglLX_ClearDepth = 1u << 1 };

enum kglLX_MatrixMode : uint32_t { kglLX_Projection = 0, kglLX_ModelView = 1 };

enum kglLX_CmpFunc : uint32_t {
    kglLX_Never = 0, kglLX_Less, kglLX_LessEqual, kglLX_Equal,
    kglLX_NotEqual, kglLX_GreaterEqual, kglLX_Greater, kglLX_Always,
};

enum kglLX_PolygonMode : uint32_t { kglLX_Fill = 0, kglLX_Line = 1, kglLX_Point = 2 };
enum kglLX_PolygonCull : uint32_t { kglLX_CullNone = 0, kglLX_CullFront = 1, kglLX_CullBack = 2 };
enum kglLX_FogMode : uint32_t { kglLX_FogLinear = 0, kglLX_FogExp = 1, kglLX_FogExp2 = 2 };

enum kglLX_Primitives : uint32_t {
    kglLX_Points = 0, kglLX_Lines, kglLX_LineLoop, kglLX_LineStrip,
    kglLX_Triangles, kglLX_TriangleStrip, kglLX_TriangleFan, kglLX_BorderPoints,
};

// Handles of the display object, owned by the caller until their delete operation.
struct kglLX_DisplayList;
struct kglLX_DisplayBlock;
struct kglLX_ImmediateArray;
struct kglLX_Feedback;
struct kglLX_FeedbackGeom;
struct kglLX_Tesselator;
class kglLX_EnumDListCB;
class kglLX_TessCallback;
struct kglLX_Font;

// A texture handle is the OpenGL texture name itself carried in a pointer; null is no texture.
using kglLX_Texture = void*;

enum kglLX_TexAddr : uint32_t { kglLX_TexRepeat = 0, kglLX_TexClamp = 1 };
enum kglLX_TexFilter : uint32_t { kglLX_TexNearest = 0, kglLX_TexLinear = 1 };
// Zebra stripes: 2 shows the column stripes, any other non-zero value the row stripes.
enum kglLX_Zebra : uint32_t { kglLX_ZebraOff = 0, kglLX_ZebraRows = 1, kglLX_ZebraColumns = 2 };
// Environment mapping: any non-zero value maps a sphere.
enum kglLX_EnvMode : uint32_t { kglLX_EnvOff = 0, kglLX_EnvSphere = 1 };

// Capability flag bits of kglLX_Caps::flags.
enum kglLX_CapsFlags : uint32_t {
    kglLX_CapsSwapCopy = 1u << 0,
    kglLX_CapsGenericAccelerated = 1u << 1,
    kglLX_CapsShaderObjects = 1u << 2,
};

struct kglLX_Caps {
    uint32_t flags = 0;
    uint32_t depthBits = 0;
    uint32_t maxTextureSize = 0;
};

enum kglLX_LightType : int32_t { kglLX_PointLight = 0, kglLX_DirectionalLight = 1, kglLX_SpotLight = 2 };

struct kglLX_Light {
    int32_t enabled = 1;
    int32_t type = kglLX_DirectionalLight;
    kglVector4 colour{1, 1, 1, 1};
    kglVector4 position{0, 0, 0, 1};
    kglVector4 direction{0, 0, -1, 1};
    double spotCutoff = 180.0;  // degrees
    double specularScale = 1.0;
};

struct kglLX_Material {
    kglVector4 emission{0, 0, 0, 1};
    double specular = 0.0;
};

// A whole view transform, exchanged with the main program. The combined matrix maps a world
// point (row vector) to clip coordinates: model-view x projection.
struct kglLX_ViewXform {
    kglMatrix44 modelView;
    kglMatrix44 projection;
    kglMatrix44 user;  // the caller's; never read or written here
    uint32_t width = 0, height = 0;
    kglMatrix44 combined;
    uint32_t halfWidth = 0, halfHeight = 0;

    // Window coordinates of n points; src null maps dst in place.
    void ProjectPoints(const kglVector4* src, kglVector4* dst, unsigned n) const;
};
