// The host-service resolver that plug-ins and the solid-kernel bridge call the main program
// through: service ids 0 to 23, each a plain function at a fixed place. Services of libraries
// above the scene model (NURBS data, loop segments, mesh conversion, kernel entities) answer 0
// until their library fills its own function in when it starts.
#pragma once

#include <cstdint>

class kglGroup;
class kglImage;
class kglLayer;
class kglRend_LightInfo;
class kglRend_ShaderParam;

using kglHostFunction = void (*)();

// The function of a service, or null for an id outside 0 to 23.
kglHostFunction kglHostService(int id);
// Fills a service (ids 0 to 23); answers 0 for other ids.
int kglHostServiceSet(int id, kglHostFunction fn);
// Whether a library has filled the service in (the ids of the scene's own services answer true).
bool kglHostServiceFilled(int id);

// Service ids.
inline constexpr int KGL_HS_NEW_LEAF_BY_KIND = 0;
inline constexpr int KGL_HS_PROPAGATE_UPDATE = 1;
inline constexpr int KGL_HS_GET_FILE_VERSION = 2;
inline constexpr int KGL_HS_TOOL_DEFAULT_PROC = 3;
inline constexpr int KGL_HS_TOOL_MESSAGE_HOOK = 4;
inline constexpr int KGL_HS_NEW_PARAMETER_ARRAY = 5;
inline constexpr int KGL_HS_KERNEL_DEFAULT_PROC = 6;
inline constexpr int KGL_HS_DELETE_PARAMETER_ARRAY = 7;
inline constexpr int KGL_HS_WALK_TOOL_PARAMETERS = 8;
inline constexpr int KGL_HS_NURBS_DATA_RANGE = 9;
inline constexpr int KGL_HS_NURBS_DATA_URANGE = 10;
inline constexpr int KGL_HS_NEW_GROUP = 11;
inline constexpr int KGL_HS_NURBS_DATA_CANONICAL = 12;
inline constexpr int KGL_HS_NURBS_DATA_REPARAM = 13;
inline constexpr int KGL_HS_NEW_IMAGE = 14;
inline constexpr int KGL_HS_NEW_LIGHT_INFO = 15;
inline constexpr int KGL_HS_GET_MAIN_WINDOW = 16;
inline constexpr int KGL_HS_NEW_LAYER = 17;
inline constexpr int KGL_HS_GET_MAIN = 18;
inline constexpr int KGL_HS_ENABLE_MAIN_WINDOWS = 19;
inline constexpr int KGL_HS_BUILD_LOOP_SEGMENTS = 20;
inline constexpr int KGL_HS_NEW_SHADER_PARAM = 21;
inline constexpr int KGL_HS_LEAF_TO_POLY_MESH = 22;
inline constexpr int KGL_HS_FREE_PK_ENTITIES = 23;
inline constexpr int KGL_HS_COUNT = 24;

// The file and build version word of this program.
uint32_t kglGetFileVersion();

// The factories behind the services: each object is the caller's until it gives it to the
// model; null, with nothing constructed, when memory fails.
// A reset group named "Group #n", n counting the groups made in this run from 1, never reset.
kglGroup* kglNewGroup();
kglImage* kglNewImage();
kglRend_LightInfo* kglNewLightInfo();
// An initialised layer.
kglLayer* kglNewLayer();
kglRend_ShaderParam* kglNewShaderParam();
