// The leaf texture of NURBS surface leaves: set up from a record a renderer filled (the image it
// carries or the file it names), rebuilt when stale from the current renderer's answer for the
// leaf's material, and handed to the tessellation as the draw's working mapping.
#include "core/tests/kglTestFolder.h"
#include "kglTestBitmap.h"
#include "kits/img/kglImage.h"
#include "render/kglRend_TexMapInfo.h"
#include "render/testing/kglTestTextureRenderer.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/kglApplication.h"
#include "leaves/LK_NurbsSurf.h"
#include "leaves/tests/kglLeafKindFixture.h"

namespace {

class NurbsSurfTextureTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        kglLeafKindTest::SetUp();
        // The textures folder lives in the settings file that test processes share, so the
        // picture is named by its full path.
        kglWriteTestBitmap(folder / "picture.bmp");
        picture.SetUtf8((folder / "picture.bmp").c_str());
        image.Set(2, 2, kglImage_RGB);
        renderer.texture.mappingKind = TEXMAP_CYLINDRICAL;
        renderer.texture.imageSource = 0;
        renderer.texture.fileName = picture;
        world.drawState.renderMode = RENDER_SHADED;
        leaf = AddLeaf(kSurfKind);
        kglTestTextureRenderer::AddMaterial(*leaf);
    }
    void TearDown() override
    {
        kglGetApplication()->currentRenderer = nullptr;
        kglLeafKindTest::TearDown();
    }
    kglLKLD_NurbsSurf& Data() { return DataOf<kglLKLD_NurbsSurf>(leaf); }
    kglTexInverseMap DrawMapping(bool analysis = false)
    {
        return kglNurbsSurfDrawMapping(*leaf, Data(), world, display, analysis);
    }
    size_t Made(kglLX_RecordOp op) const { return display.RecordsOf(op).size(); }

    kglTestFolder folder;
    kglString picture;
    kglImage image;
    kglTestTextureRenderer renderer;
    kglLeaf* leaf = nullptr;
};

TEST_F(NurbsSurfTextureTest, RecordGivesTheMappingAndATextureOfItsImage)
{
    const struct {
        const char* name;
        int32_t source;
        const char16_t* file;  // null: the picture
        bool withImage;
        bool textured;
    } cases[] = {
        {"image the renderer supplies", -1, u"", true, true},
        {"image file", 0, nullptr, false, true},
        {"a named file wins over a supplied image", 0, u"missing.bmp", true, false},
        {"file that cannot be read", 0, u"missing.bmp", false, false},
        {"no name", 0, u"", false, false},
        {"neither image nor file", -1, nullptr, false, false},
    };
    for (const auto& c : cases) {
        kglRend_TexMapInfo info;
        info.mappingKind = TEXMAP_SPHERICAL;
        info.scale = 4;
        info.imageSource = c.source;
        info.fileName = c.file ? kglString(c.file) : picture;
        info.image = c.withImage ? &image : nullptr;
        const size_t made = Made(kglLX_RecordOp::CreateTexture);
        EXPECT_EQ(kglNurbsSurfSetTexture(Data(), info, world, display), c.textured ? 1 : 0) << c.name;
        EXPECT_EQ(Data().pTexture != nullptr, c.textured) << c.name;
        EXPECT_EQ(Made(kglLX_RecordOp::CreateTexture), made + (c.textured ? 1 : 0)) << c.name;
        EXPECT_EQ(Data().texInverseMap.kind, TEXMAP_SPHERICAL) << c.name;
        EXPECT_EQ(Data().texInverseMap.su, 4) << c.name;
    }
    // Every set-up dropped the texture made before it.
    EXPECT_EQ(Made(kglLX_RecordOp::DeleteTexture), 2u);
}

TEST_F(NurbsSurfTextureTest, WithoutACurrentRendererTheLeafKeepsNoTexture)
{
    const kglTexInverseMap mapping = DrawMapping();
    EXPECT_EQ(Data().pTexture, nullptr);
    EXPECT_EQ(mapping.kind, TEXMAP_PLANAR);
    EXPECT_EQ(Data().nCacheFlags & 2, 2);
    EXPECT_EQ(renderer.asked, 0);
}

TEST_F(NurbsSurfTextureTest, StaleTextureIsRebuiltFromTheCurrentRenderer)
{
    kglGetApplication()->currentRenderer = &renderer;
    const kglTexInverseMap mapping = DrawMapping();
    EXPECT_EQ(renderer.asked, 1);
    EXPECT_EQ(renderer.shaders, &leaf->rendererData[0].shaders);
    EXPECT_NE(Data().pTexture, nullptr);
    EXPECT_EQ(Data().texInverseMap.kind, TEXMAP_CYLINDRICAL);
    EXPECT_EQ(mapping.kind, TEXMAP_CYLINDRICAL);
    EXPECT_EQ(Data().nCacheFlags & 2, 0);

    // Up to date: the renderer is not asked again and the texture stays.
    DrawMapping();
    EXPECT_EQ(renderer.asked, 1);
    EXPECT_EQ(Made(kglLX_RecordOp::CreateTexture), 1u);

    // Marked stale through the kernel, it is rebuilt in place of the old one.
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 1);
    DrawMapping();
    EXPECT_EQ(renderer.asked, 2);
    EXPECT_EQ(Made(kglLX_RecordOp::CreateTexture), 2u);
    EXPECT_EQ(Made(kglLX_RecordOp::DeleteTexture), 1u);
}

TEST_F(NurbsSurfTextureTest, DrawingTheLeafBringsItsTextureUpToDate)
{
    kglGetApplication()->currentRenderer = &renderer;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW, 0), 1);
    EXPECT_EQ(renderer.asked, 1);
    EXPECT_NE(Data().pTexture, nullptr);
}

TEST_F(NurbsSurfTextureTest, NothingIsMadeWhenTheRendererHasNoTextureForTheLeaf)
{
    kglGetApplication()->currentRenderer = &renderer;
    renderer.answer = 0;
    DrawMapping();
    EXPECT_EQ(renderer.asked, 1);
    EXPECT_EQ(Data().pTexture, nullptr);
    EXPECT_EQ(Data().texInverseMap.kind, TEXMAP_PLANAR);
    EXPECT_EQ(Data().nCacheFlags & 2, 0);

    // A leaf without material in the renderer is not asked about.
    leaf->rendererData.Clear();
    Data().nCacheFlags = -1;
    DrawMapping();
    EXPECT_EQ(renderer.asked, 1);
    EXPECT_EQ(Data().nCacheFlags & 2, 0);
}

TEST_F(NurbsSurfTextureTest, TextureWaitsForTheOneMaterialModeWithoutAnalysis)
{
    kglGetApplication()->currentRenderer = &renderer;
    const struct {
        const char* name;
        int32_t mode;
        bool analysis;
    } cases[] = {{"wireframe", RENDER_WIRE, false}, {"analysis", RENDER_SHADED, true}};
    for (const auto& c : cases) {
        world.drawState.renderMode = c.mode;
        DrawMapping(c.analysis);
        EXPECT_EQ(renderer.asked, 0) << c.name;
        EXPECT_EQ(Data().nCacheFlags & 2, 2) << c.name;
    }
}

TEST_F(NurbsSurfTextureTest, CurvatureMapsHandTheTessellationSurfaceParameters)
{
    kglRend_TexMapInfo info;
    info.image = &image;
    kglNurbsSurfSetTexture(Data(), info, world, display);
    for (int32_t type : {1, 2, 3}) {
        world.curvatureType = type;
        EXPECT_EQ(DrawMapping().kind, TEXMAP_SURFACE) << type;
    }
    world.curvatureType = 0;
    EXPECT_EQ(DrawMapping().kind, TEXMAP_PLANAR);
    EXPECT_EQ(Data().texInverseMap.kind, TEXMAP_PLANAR);
}

}  // namespace
