// Asking the current renderer for a leaf's texture map and making its display texture.
#include "render/kglLeafTexture.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "kits/img/kglImage.h"
#include "render/kglRend_TexMapInfo.h"
#include "render/kglTexInverseMap.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglRenderer.h"
#include "scene/kglWorld.h"

namespace {

// Finds the leaf's renderer data entry by the current renderer's ID and asks that renderer to fill
// info from the entry's shaders. Answers false with no renderer, no entry, or a zero reply.
bool AskRenderer(kglLeaf& leaf, const kglWorld& world, kglRend_TexMapInfo& info)
{
    kglRenderer* renderer = kglGetApplication()->currentRenderer;
    if (!renderer)
        return false;
    // Set before asking, so the renderer sees the world's texture size limit.
    info.word = world.textureSize;
    // The lock covers the lookup and the message, so the index and entry are used under it. Every
    // path past here unlocks before returning.
    leaf.LockRendererData();
    const intptr_t index = leaf.FindRendererData(int32_t(renderer->MessageProc(RENDERER_MSG_ID, 0, 0)));
    kglLeaf_RendererData* entry = index >= 0 ? leaf.GetRendererData(uint32_t(index)) : nullptr;
    const bool described = entry && renderer->MessageProc(RENDERER_MSG_TEXTURE_MAP,
                                                          reinterpret_cast<intptr_t>(entry->GetShaders()),
                                                          reinterpret_cast<intptr_t>(&info)) != 0;
    leaf.UnlockRendererData();
    return described;
}

}  // namespace

kglLX_Texture kglNewLeafTexture(const kglRend_TexMapInfo& info, const kglWorld& world, kglLorix& display)
{
    kglImage read;
    const kglImage* image = info.image;
    // Image source 0 means reading the named file; an empty name or a failed read gives null.
    // Otherwise the record's own image is used, which may itself be null.
    if (info.imageSource == 0) {
        const char16_t* path = kglMakeAbsolutePath(info.fileName.GetBuffer(), kglGetFolder(KGL_FOLDER_TEXTURES));
        image = !info.fileName.IsEmpty() && kglImageRead(read, kglNativePath(path).c_str(), 0) ? &read : nullptr;
    }
    return image ? display.CreateTexture(*image, uint32_t(world.textureSize), 0) : nullptr;
}

bool kglRenewLeafTexture(kglLeaf& leaf, const kglWorld& world, kglLorix& display, kglRend_TexMapInfo& info,
                         kglTexInverseMap& map, kglLX_Texture& texture)
{
    // The old texture is deleted and nulled first, so a false return leaves no stale handle.
    if (texture)
        display.DeleteTexture(texture);
    texture = nullptr;
    if (!AskRenderer(leaf, world, info))
        return false;
    // The map is set up only when a map was described. The result is true even if no image could
    // be made and texture stays null.
    map.Setup(info);
    texture = kglNewLeafTexture(info, world, display);
    return true;
}
