// The lights of a scene as the display installs them: the lights the tree holds, each in world
// coordinates, with the ambient light they add up to; and the two lights a scene without
// lights is drawn with.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglLorix;

// The leading part of the light kind's data object (the answer of LK_MSG_GET_DATA): the light
// kind's data class derives from it, so both begin with the same table pointer and fields.
struct kglLightData {
    virtual ~kglLightData() = default;
    kglLightData() = default;
    kglLightData(const kglLightData&) = default;
    kglLightData& operator=(const kglLightData&) = default;

    int32_t type = 0;  // kglLightType
    kglVector4 position{0, 0, 0, 1};
    kglVector4 target{0, 0, -1, 1};
    double coneAngle = 45;  // degrees, the whole cone
    kglVector4 colour{1, 1, 1, 1};
    double intensity = 1;
};

// Renderer light types. The display has no area lights: the scene is lit by their colour as
// ambient light.
enum kglLightType : int32_t {
    LIGHT_TYPE_NONE = -1,
    LIGHT_TYPE_POINT = 0,
    LIGHT_TYPE_PARALLEL = 1,
    LIGHT_TYPE_SPOT = 2,
    LIGHT_TYPE_AREA = 3,
};

struct kglLightSet {
    kglFastMesh<kglLX_Light> lights;
    kglVector4 ambient{0, 0, 0, 1};  // red, green and blue sum the area lights
};

// The display holds no more lights than this; further collected lights are left out.
inline constexpr unsigned kglMaxDisplayLights = 8;

// Light 0 from the upper left front, light 1 from below and in front, ambient 0.2.
void kglInstallDefaultLights(kglLorix& display);
// All lights off, then the first kglMaxDisplayLights of the set and its ambient light.
void kglInstallLights(kglLorix& display, const kglLightSet& set);
