// The surface kernel's curvature display: the texture of one surface rebuilt when stale, then
// the surface's display list drawn with it.
#include "KGL_Lorix/kglLorix.h"
#include "kits/img/kglImage.h"
#include "nurbs/kglNSurface.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglInteractiveDraw.h"
#include "scene/kglWorld.h"
#include "leaves/LK_NurbsSurf.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglSurfaceAnalysis.h"

namespace {

// Bits of a surface's nDrawState. Invalidate's analysis-only value 4 sets kAnalysisStale alone.
constexpr int32_t kListsStale = 1;
constexpr int32_t kAnalysisStale = 4;

bool IsCurvature(int32_t type)
{
    return type == CURVATURE_MEAN || type == CURVATURE_GAUSSIAN || type == CURVATURE_ABSOLUTE;
}

}  // namespace

// Rebuilds the analysis texture only for a curvature type and when the list or analysis bit is
// set. The list is drawn in every case, textured only when a texture exists.
void LK_NurbsSurf::DrawCurvatureMap(int32_t type, int32_t index, kglLX_DisplayList* list, const kglWorld* world)
{
    kglLorix* display = kglGetLorix();
    if (!display || index < 0 || uint32_t(index) >= lkldData.mshpSurfs.GetCount())
        return;
    kglLKLD_NurbsSurfDesc& surface = *lkldData.mshpSurfs[uint32_t(index)];
    if (IsCurvature(type) && (surface.nDrawState & (kListsStale | kAnalysisStale))) {
        if (surface.pAnalysisTexture) {
            // The old texture is deleted before the rebuild, so a failed rebuild leaves none.
            display->DeleteTexture(static_cast<kglLX_Texture>(surface.pAnalysisTexture));
            surface.pAnalysisTexture = nullptr;
        }
        kglNSurface nurbs;
        // The surface's offsets come through this kernel's own Proc; the result is null when no
        // offset entry exists at index.
        auto* offsets = reinterpret_cast<kglFastMesh<kglVector4>*>(Proc(LK_MSG_GET_DESC_OFFSETS, index, 0));
        const bool set = nurbs.SetFromSurfDescEx(&surface, offsets);
        Proc(LK_MSG_RELEASE_DESC_OFFSETS, index, 0);
        kglImage image;
        // The color range comes from the world, or 0 to 1 without a world; the image size depends
        // on whether an interactive draw is running.
        const double low = world ? world->curvatureMin : 0, high = world ? world->curvatureMax : 1;
        if (set && kglCurvatureImage(nurbs, type, low, high, kglCurvatureImageSize(surface, kglInteractiveDrawFlag != 0), image)) {
            surface.pAnalysisTexture = display->CreateTexture(image, unsigned(image.width), 0);
            // Marks the lists stale so they are built again with the new texture.
            surface.nDrawState |= kListsStale;
        }
    }
    if (surface.pAnalysisTexture) {
        // The analysis bit is cleared only when a texture exists, so a failed rebuild is retried
        // on the next call.
        surface.nDrawState &= ~kAnalysisStale;
        display->EnableService(kglLX_Texture2D, 1);
        display->SetTexture(static_cast<kglLX_Texture>(surface.pAnalysisTexture));
        display->SetTextureFiltering(kglLX_TexLinear, kglLX_TexLinear);
        display->SetTexturePerspective(1);
        kglLX_Material material;
        material.emission = kglVector4(0.75, 0.75, 0.75, 1);
        material.specular = 50;
        display->SetMaterial(material);
        display->VertexColor(kglVector4(1, 1, 1, 1));
    }
    display->ExecuteDisplayList(list);
    // Texturing is turned off again only when it was turned on above.
    if (surface.pAnalysisTexture)
        display->EnableService(kglLX_Texture2D, 0);
}
