// The lights of a scene: collected from the tree in world coordinates, installed at most eight
// at a time, and the two default lights of a scene without any.
#include "scene/draw/kglLights.h"

#include "KGL_Lorix/kglGL.h"
#include "scene/draw/tests/kglDrawTestWorld.h"
#include "scene/kglLeafKernel.h"

namespace {

// Lights are leaves of the test light kind whose kernel carries a kglLightData; collection reads
// them back from the recorded world.
class kglCollectLightsTest : public kglRecordedWorldTest
{
protected:
    kglLeaf* AddLight(const kglLightData& data, kglNode* parent = nullptr)
    {
        // The leaf is handed back so a test can still set its flags or its animated matrix.
        kglLeaf* light = AddLeaf(TEST_LIGHT, parent);
        Kernel(light).light = data;
        return light;
    }
};

TEST_F(kglCollectLightsTest, ASpotInAMovedGroupIsPlacedInTheWorld)
{
    auto* group = new kglGroup;
    group->matrix.Translate({1, 0, 0, 1});
    world.GetRootGroup()->AddChild(group);
    kglLightData spot;
    spot.type = kglLX_SpotLight;
    spot.position = {0, 0, 5, 1};
    spot.target = {0, 0, 0, 1};
    spot.coneAngle = 60;
    spot.colour = {1, 0.5, 0.25, 1};
    spot.intensity = 2;
    AddLight(spot, group);

    kglLightSet set;
    // The last argument chooses whether animated matrices apply; 0 here uses the plain ones.
    world.CollectLights(world.GetRootGroup(), &set, 0);
    ASSERT_EQ(set.lights.GetCount(), 1u);
    const kglLX_Light& light = set.lights[0];
    EXPECT_EQ(light.type, kglLX_SpotLight);
    EXPECT_EQ(light.colour, kglVector4(1, 0.5, 0.25, 1));  // intensity limited to 1
    // The group's translation by 1 in x moves both position and target; the direction is target
    // minus position, (0,0,0) - (0,0,5), and the cutoff is half the 60 degree cone.
    EXPECT_EQ(light.position, kglVector4(1, 0, 5, 1));
    EXPECT_EQ(light.direction, kglVector4(0, 0, -5, 1));
    EXPECT_EQ(light.spotCutoff, 30);
    EXPECT_EQ(set.ambient, kglVector4(0, 0, 0, 1));
}

TEST_F(kglCollectLightsTest, AreaLightsAddUpAsAmbientAndGhostedOnesAreLeftOut)
{
    kglLightData area;
    area.type = LIGHT_TYPE_AREA;
    area.colour = {0.4, 0.4, 0.4, 1};
    area.intensity = 0.5;
    AddLight(area);
    AddLight(area);
    AddLight(area)->leafFlags |= LEAF_FLAG_GHOSTED;
    kglLightData odd;
    odd.type = 7;
    AddLight(odd);

    kglLightSet set;
    // Each of the two shown area lights adds colour times intensity, 0.4 * 0.5 = 0.2, to the
    // ambient, giving 0.4; the ghosted one adds nothing, and type 7 gives neither a light nor
    // ambient.
    world.CollectLights(world.GetRootGroup(), &set, 0);
    EXPECT_EQ(set.lights.GetCount(), 0u);
    EXPECT_NEAR(set.ambient.x, 0.4, 1e-12);
    EXPECT_NEAR(set.ambient.z, 0.4, 1e-12);
    EXPECT_EQ(set.ambient.w, 1);
}

TEST_F(kglCollectLightsTest, TheAnimatedMatrixMovesTheLightOnlyWhenAsked)
{
    world.animationMode = 1;
    kglLightData point;
    point.position = {0, 0, 0, 1};
    kglLeaf* light = AddLight(point);
    light->animMatrix.Translate({0, 3, 0, 1});
    // The animated matrix's 3 in y applies only when the argument is 1, so the same light reports
    // y 0 and then 3.
    for (int animated : {0, 1}) {
        kglLightSet set;
        world.CollectLights(world.GetRootGroup(), &set, animated);
        ASSERT_EQ(set.lights.GetCount(), 1u);
        EXPECT_EQ(set.lights[0].position.y, animated ? 3 : 0);
    }
}

class kglSceneLightsTest : public kglGLWorldTest
{
protected:
    // Only as many components as expected lists are compared, so a test can check part of a
    // vector.
    void ExpectLight(GLenum light, GLenum what, const std::vector<float>& expected)
    {
        GLfloat v[4];
        glGetLightfv(light, what, v);
        for (size_t i = 0; i < expected.size(); i++)
            EXPECT_NEAR(v[i], expected[i], 1e-6) << "light " << light - GL_LIGHT0 << " value " << i;
    }
};

TEST_F(kglSceneLightsTest, WithoutLightsTheSceneHasTheTwoDefaultLights)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    // With no light leaves at all, drawing must install the two fallback lights and a global
    // ambient of 0.2.
    ASSERT_EQ(world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr), 1);
    // A w of 0 makes both defaults directional; the second one has no specular part.
    ExpectLight(GL_LIGHT0, GL_POSITION, {-1, 1, 1, 0});
    ExpectLight(GL_LIGHT0, GL_SPECULAR, {0.8f, 0.8f, 0.8f, 1});
    ExpectLight(GL_LIGHT0, GL_DIFFUSE, {0.8f, 0.8f, 0.8f, 1});
    ExpectLight(GL_LIGHT1, GL_POSITION, {0, -1, 1, 0});
    ExpectLight(GL_LIGHT1, GL_SPECULAR, {0, 0, 0, 1});
    ExpectLight(GL_LIGHT1, GL_DIFFUSE, {0.6f, 0.6f, 0.6f, 1});
    GLfloat ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_NEAR(ambient[0], 0.2f, 1e-6);
    EXPECT_NEAR(ambient[3], 1, 1e-6);
}

TEST_F(kglSceneLightsTest, AShadedSceneInstallsItsFirstEightLights)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    Kernel(camera).renderMode = RENDER_SHADED;
    // Nine directional lights, one more than are installed.
    for (int i = 0; i < 9; i++) {
        kglLeaf* light = AddLeaf(TEST_LIGHT);
        Kernel(light).light.type = kglLX_DirectionalLight;
    }
    ASSERT_EQ(world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr), 1);
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    // Every GL slot is checked, so the ninth light and any slot past it must stay off.
    for (GLint i = 0; i < maxLights; i++)
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + GLenum(i)), i < 8 ? GL_TRUE : GL_FALSE) << "light " << i;
}

}  // namespace
