// Applying shaders: where each class goes, appending or replacing, and the classes without a
// renderer.
#include "UI/App/selection/AppShaders.h"

#include <gtest/gtest.h>

#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeaf_RendererData.h"
#include "scene/kglRenderer.h"
#include "scene/kglShaderList.h"
#include "scene/kglWorld.h"

namespace {

// The id ClassingRenderer answers to RENDERER_MSG_ID; the tests look up renderer data entries by
// this id, in the leaf's list and in the world's lists.
constexpr int32_t kRenderer = 42;

// Classes shaders by their id: id / 10 - 1 (10 is class 0, 20 class 1, ...).
class ClassingRenderer final : public kglRenderer {
public:
    // Answers only two messages and 0 to any other. A shader's class comes from its id by integer
    // division, so ids 10 and 11 both give class 0 and id 40 gives class 3.
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message == RENDERER_MSG_ID)
            return kRenderer;
        return message == kRendererMsgShaderClass ? a / 10 - 1 : 0;
    }
};

class ShaderApp final : public kglApplication {};

class AppShadersTest : public ::testing::Test {
protected:
    // Wires the world and this renderer into the application before making it current. The one
    // leaf added under the root is the target of every test.
    AppShadersTest()
    {
        app.world = &world;
        app.currentRenderer = &renderer;
        kglSetApplication(&app);
        leaf = new kglLeaf;
        leaf->leafClass = 0;
        world.root->AddChild(leaf);
    }
    // Clears the current application before the fixture's app is destroyed, so no later test finds
    // a pointer to it.
    void TearDown() override
    {
        kglSetApplication(nullptr);
        world.Reset();
    }

    static void Offer(kglShaderList& list, int32_t id)
    {
        kglShaderInfo shader;
        shader.id = id;
        list.Add(shader);
    }
    // The number of shader infos in the leaf's renderer data entry for rendererId, or 0 when the
    // leaf has no entry for it.
    uint32_t LeafShaders(int32_t rendererId)
    {
        for (const kglLeaf_RendererData& r : leaf->rendererData)
            if (r.rendererId == rendererId)
                return r.shaders.infos.GetCount();
        return 0;
    }
    // The same count, taken from one of the world's renderer data lists.
    static uint32_t WorldShaders(kglSafeMesh<kglLeaf_RendererData>& list, int32_t rendererId)
    {
        for (const kglLeaf_RendererData& r : list)
            if (r.rendererId == rendererId)
                return r.shaders.infos.GetCount();
        return 0;
    }

    ShaderApp app;
    kglWorld world;
    ClassingRenderer renderer;
    kglLeaf* leaf = nullptr;
};

TEST_F(AppShadersTest, AWorldShaderAloneChangesOnlyItsWorldList)
{
    // The leaf is only selected; the nullptr argument below means the call has no explicit leaf.
    app.selection.Append(leaf);
    kglShaderList shaders;
    Offer(shaders, 20);
    // Id 20 is class 1, which the test expects in world.rndi, carrying the material name, with no
    // entry on the leaf.
    EXPECT_EQ(AppApplyShaders(app, shaders, u"Glass", u"Library", 0, nullptr), 1);
    ASSERT_EQ(WorldShaders(world.rndi, kRenderer), 1u);
    EXPECT_EQ(world.rndi[0].materialName.ToUtf8(), "Glass");
    EXPECT_EQ(world.rndp.GetCount() + world.rndo.GetCount() + world.rndg.GetCount(), 0u);
    EXPECT_EQ(leaf->rendererData.GetCount(), 0u);
}

TEST_F(AppShadersTest, EachClassReachesItsPlace)
{
    kglShaderList shaders;
    // Classes 0, 3, 4, 5 and 6. Class 1 is left out, so world.rndi must stay empty.
    for (int32_t id : {10, 40, 50, 60, 70})
        Offer(shaders, id);
    EXPECT_EQ(AppApplyShaders(app, shaders, u"", u"", 0, leaf), 1);
    EXPECT_EQ(LeafShaders(kRenderer), 1u);
    EXPECT_EQ(WorldShaders(world.rndp, kRenderer), 1u);
    EXPECT_EQ(WorldShaders(world.rndo, kRenderer), 1u);
    EXPECT_EQ(WorldShaders(world.rndg, kRenderer), 1u);
    EXPECT_EQ(world.rndi.GetCount(), 0u);
}

TEST_F(AppShadersTest, AppendingKeepsTheLeafsShadersAndReplacingDoesNot)
{
    // Ids 10 and 11 are both class 0. Appending keeps both on the leaf (2), while flags 0 keeps
    // only the second (1).
    const struct { uint32_t flags; uint32_t after; } cases[] = {{SHADERS_APPEND, 2}, {0, 1}};
    for (const auto& c : cases) {
        // Each case starts from a leaf with no renderer data.
        leaf->rendererData.SetCount(0, 0);
        kglShaderList first, second;
        Offer(first, 10);
        Offer(second, 11);
        AppApplyShaders(app, first, u"", u"", 0, leaf);
        AppApplyShaders(app, second, u"", u"", c.flags, leaf);
        EXPECT_EQ(LeafShaders(kRenderer), c.after) << c.flags;
    }
}

// The library "Lib" holds the material "Glass": one shader of id 99.
int LoadGlass(const kglString& library, const kglString& material, kglShaderList& out)
{
    // Any other library and material pair loads nothing and answers 0.
    if (library.ToUtf8() != "Lib" || material.ToUtf8() != "Glass")
        return 0;
    kglShaderInfo shader;
    shader.id = 99;
    out.Add(shader);
    return 1;
}

TEST_F(AppShadersTest, ARecordNamingALibraryMaterialTakesItsShaders)
{
    kglSetMaterialLoader(LoadGlass);
    // "Glass" in "Lib" is found, so its shader 99 is expected on the leaf and the world. "Stone"
    // is not found, so the offered ids stay: 10 on the leaf and 20 in world.rndi.
    const struct { const char16_t* material; int32_t shader; } cases[] = {{u"Glass", 99}, {u"Stone", 10}};
    for (const auto& c : cases) {
        leaf->rendererData.SetCount(0, 0);
        world.rndi.SetCount(0, 0);
        kglShaderList shaders;
        Offer(shaders, 10);
        Offer(shaders, 20);
        EXPECT_EQ(AppApplyShaders(app, shaders, c.material, u"Lib", 0, leaf), 1);
        ASSERT_EQ(LeafShaders(kRenderer), 1u);
        EXPECT_EQ(leaf->rendererData[0].shaders.infos[0]->id, c.shader);
        ASSERT_EQ(WorldShaders(world.rndi, kRenderer), 1u);
        EXPECT_EQ(world.rndi[0].shaders.infos[0]->id, c.shader == 99 ? 99 : 20);
    }
    // Unregisters the loader so no other test sees it.
    kglSetMaterialLoader(nullptr);
}

TEST_F(AppShadersTest, WithoutARendererEveryShaderGoesToTheLeaves)
{
    // With no current renderer there is no class to ask. Both shaders are expected on the leaf
    // under renderer id -1, and nothing in the world lists.
    app.currentRenderer = nullptr;
    kglShaderList shaders;
    Offer(shaders, 20);
    Offer(shaders, 40);
    EXPECT_EQ(AppApplyShaders(app, shaders, u"", u"", 0, leaf), 1);
    EXPECT_EQ(LeafShaders(-1), 2u);
    EXPECT_EQ(world.rndi.GetCount() + world.rndp.GetCount(), 0u);
}

}  // namespace
