// The leaf texture of NURBS surface leaves: what the current renderer says of the leaf's
// material becomes the data's texture mapping and a display texture of the image it names, and
// every draw hands the tessellation a working copy of that mapping.
#include "KGL_Lorix/kglLorix.h"
#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "kits/img/kglImage.h"
#include "render/kglRend_TexMapInfo.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglRenderer.h"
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

// The renderer's texture-map answer for the leaf's material in that renderer; 0 when the
// leaf has no material there or the material has no texture.
intptr_t AskRenderer(kglRenderer& renderer, kglLeaf& leaf, kglRend_TexMapInfo& info)
{
    const intptr_t index = leaf.FindRendererData(int32_t(renderer.MessageProc(RENDERER_MSG_ID, 0, 0)));
    kglLeaf_RendererData* entry = index >= 0 ? leaf.GetRendererData(uint32_t(index)) : nullptr;
    if (!entry)
        return 0;
    return renderer.MessageProc(RENDERER_MSG_TEXTURE_MAP, reinterpret_cast<intptr_t>(entry->GetShaders()),
                                reinterpret_cast<intptr_t>(&info));
}

// Rebuilds a stale leaf texture in the one-material shaded mode from the current renderer;
// true when the renderer described a texture. Without a renderer nothing changes.
bool UpdateTexture(kglLeaf& leaf, kglLKLD_NurbsSurf& data, const kglWorld& world, kglLorix& display)
{
    kglRenderer* renderer = kglGetApplication()->currentRenderer;
    if (!renderer || world.drawState.renderMode != RENDER_SHADED || !(data.nCacheFlags & kTextureStale))
        return false;
    FreeTexture(data, display);
    leaf.LockRendererData();
    kglRend_TexMapInfo info;
    info.word = world.textureSize;
    const bool described = AskRenderer(*renderer, leaf, info) != 0;
    if (described)
        kglNurbsSurfSetTexture(data, info, world, display);
    leaf.UnlockRendererData();
    data.nCacheFlags &= ~kTextureStale;
    return described;
}

}  // namespace

int kglNurbsSurfSetTexture(kglLKLD_NurbsSurf& data, const kglRend_TexMapInfo& info, const kglWorld& world,
                           kglLorix& display)
{
    data.texInverseMap.Setup(info);
    FreeTexture(data, display);
    kglImage read;
    const kglImage* image = info.image;
    if (info.imageSource == 0) {
        const char16_t* path = kglMakeAbsolutePath(info.fileName.GetBuffer(), kglGetFolder(KGL_FOLDER_TEXTURES));
        image = !info.fileName.IsEmpty() && kglImageRead(read, kglNativePath(path).c_str(), 0) ? &read : nullptr;
    }
    if (image)
        data.pTexture = display.CreateTexture(*image, uint32_t(world.textureSize), 0);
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
