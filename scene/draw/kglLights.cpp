// Collecting the lights of the tree and installing lights in the display.
#include "scene/draw/kglLights.h"

#include <algorithm>

#include "KGL_Lorix/kglLorix.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTreeWalker.h"
#include "scene/kglWorld.h"

namespace {

// The colour is scaled by f but alpha is kept; position and target are transformed as points with
// w forced to 1, and the direction is their difference in the world. The cutoff is half the whole
// cone, so 45 gives 22.5.
kglLX_Light Light(const kglLightData& data, double f, const kglMatrix44& m)
{
    kglLX_Light light;
    light.type = data.type;
    light.colour = {data.colour.x * f, data.colour.y * f, data.colour.z * f, data.colour.w};
    kglVector4 ends[2] = {data.position, data.target};
    ends[0].w = ends[1].w = 1;
    m.TransformPointsInPlace(ends, 2);
    light.position = ends[0];
    light.direction = {ends[1].x - ends[0].x, ends[1].y - ends[0].y, ends[1].z - ends[0].z, 1};
    light.spotCutoff = data.coneAngle / 2;
    return light;
}

}  // namespace

void kglWorld::CollectLights(kglNode* node, kglLightSet* set, int32_t animated)
{
    // Appends to the set without clearing it. Only non-ghosted leaves of kind 2 that answer with
    // data count; area lights add to the ambient light, point, parallel and spot lights become
    // display lights, and other types are skipped.
    if (!node || !set)
        return;
    kglTreeWalker walker;
    walker.Start(node);
    for (kglNode* n = node; n; n = walker.Next()) {
        auto* leaf = n->IsGroup() ? nullptr : static_cast<kglLeaf*>(n);
        if (!leaf || leaf->kindId != 2 || (leaf->leafFlags & LEAF_FLAG_GHOSTED))
            continue;
        auto* data = reinterpret_cast<const kglLightData*>(leaf->SendKernel(LK_MSG_GET_DATA));
        if (!data)
            continue;
        // Intensity is capped at 1 but not floored: 3 becomes 1, while 0.4 stays 0.4.
        const double f = std::min(data->intensity, 1.0);
        if (data->type == LIGHT_TYPE_AREA) {
            set->ambient.x += data->colour.x * f;
            set->ambient.y += data->colour.y * f;
            set->ambient.z += data->colour.z * f;
        } else if (data->type >= 0 && data->type < LIGHT_TYPE_AREA) {
            kglMatrix44 m;
            leaf->GetGlobalMatrix(&m, animated);
            set->lights.Append(Light(*data, f, m));
        }
    }
}

void kglInstallDefaultLights(kglLorix& display)
{
    // One light object serves both slots, so any field that light 1 does not overwrite carries
    // over from light 0.
    kglLX_Light light;
    light.type = kglLX_DirectionalLight;
    light.colour = {0.8, 0.8, 0.8, 1};
    light.direction = {1, -1, -1, 1};
    light.specularScale = 1;
    display.SetLight(0, light);
    light.colour = {0.6, 0.6, 0.6, 1};
    light.direction = {0, 1, -1, 1};
    light.specularScale = 0;
    display.SetLight(1, light);
    display.SetAmbientLight({0.2, 0.2, 0.2, 1});
}

void kglInstallLights(kglLorix& display, const kglLightSet& set)
{
    display.DisableAllLights();
    // With 10 collected lights, only lights 0 to 7 are installed.
    const unsigned n = std::min(set.lights.GetCount(), kglMaxDisplayLights);
    for (unsigned i = 0; i < n; i++)
        display.SetLight(i, set.lights[i]);
    display.SetAmbientLight(set.ambient);
}
