// The leaf texture of NURBS surface leaves: what the current renderer says of the leaf's
// material becomes the data's texture mapping and a display texture of the image it names, and
// every draw hands the tessellation a working copy of that mapping.
#include "KGL_Lorix/kglLorix.h"
#include "render/kglLeafTexture.h"
#include "render/kglRend_TexMapInfo.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/kglApplication.h"
#include "scene/kglWorld.h"
#include "leaves/LK_NurbsSurf.h"

namespace {

// Bit 1 of the data's cache flags: the leaf texture is out of date.
constexpr int32_t kTextureStale = 2;

void FreeTexture(kglLKLD_NurbsSurf& data, kglLorix& display)
{
    if (data.pTexture)
        display.DeleteTexture(static_cast<kglLX_Texture>(data.pTexture));
    data.pTexture = nullptr;
}

// Rebuilds a stale leaf texture in the one-material shaded mode from the current renderer;
// true when the renderer described a texture. Without a renderer nothing changes.
bool UpdateTexture(kglLeaf& leaf, kglLKLD_NurbsSurf& data, const kglWorld& world, kglLorix& display)
{
    if (!kglGetApplication()->currentRenderer || world.drawState.renderMode != RENDER_SHADED ||
        !(data.nCacheFlags & kTextureStale))
        return false;
    kglRend_TexMapInfo info;
    const bool described = kglRenewLeafTexture(leaf, world, display, info, data.texInverseMap, data.pTexture);
    data.nCacheFlags &= ~kTextureStale;
    return described;
}

}  // namespace

int kglNurbsSurfSetTexture(kglLKLD_NurbsSurf& data, const kglRend_TexMapInfo& info, const kglWorld& world,
                           kglLorix& display)
{
    data.texInverseMap.Setup(info);
    FreeTexture(data, display);
    data.pTexture = kglNewLeafTexture(info, world, display);
    return data.pTexture != nullptr;
}

kglTexInverseMap kglNurbsSurfDrawMapping(kglLeaf& leaf, kglLKLD_NurbsSurf& data, const kglWorld& world,
                                         kglLorix& display, bool analysis)
{
    kglTexInverseMap mapping = data.texInverseMap;
    // The curvature maps colour the surfaces by their own parameters.
    if (world.curvatureType >= 1 && world.curvatureType <= 3)
        mapping.kind = TEXMAP_SURFACE;
    if (!analysis && UpdateTexture(leaf, data, world, display))
        mapping = data.texInverseMap;
    return mapping;
}
