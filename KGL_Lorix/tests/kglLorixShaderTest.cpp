// Per-pixel lighting: light signatures, the generated program and when it is used, and the
// colours it gives.
#include <string>

#include "KGL_Lorix/GL_ShaderCreator.h"
#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

kglLX_Light Light(int type, kglVector4 colour = kglVector4(1, 1, 1, 1))
{
    kglLX_Light light;
    light.type = type;
    light.colour = colour;
    light.position = kglVector4(0, 0, 5, 1);
    light.direction = kglVector4(0, 0, -1, 1);
    light.spotCutoff = type == kglLX_SpotLight ? 45 : 180;
    return light;
}

GLint CurrentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

class LorixShaderTest : public LorixTest
{
protected:
    void SetUp() override
    {
        LorixTest::SetUp();
        lorix.MatrixMode(kglLX_Projection);
        lorix.SetOrtho(-1, 1, -1, 1, -10, 10);
        lorix.MatrixMode(kglLX_ModelView);
        lorix.EnableService(kglLX_Lighting, 1);
        const GLfloat diffuse[4] = {0.5f, 1.0f, 0.8f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        lorix.BeginScene();
    }

    // A quad over the whole view facing the viewer (and a light shining along -z).
    void DrawQuad()
    {
        lorix.BeginPrimitive(kglLX_TriangleStrip, 4);
        lorix.VertexNormal3(0, 0, 1);
        lorix.AddVertex2(-1, -1);
        lorix.AddVertex2(1, -1);
        lorix.AddVertex2(-1, 1);
        lorix.AddVertex2(1, 1);
        lorix.EndPrimitive();
    }

    kglRGBA Centre() { return PixelAt(Width / 2, Height / 2); }
};

TEST_F(LorixShaderTest, SignaturesOfLightConfigurations)
{
    struct Case {
        const char* name;
        std::vector<std::pair<unsigned, int>> lights;  // GL light number, type
        uint32_t signature;
        std::vector<std::string> blocks;  // in order
    };
    const Case cases[] = {
        {"directional 0", {{0, kglLX_DirectionalLight}}, 0x80000000, {"ShadeDistant(0,"}},
        {"point 0, spot 1", {{0, kglLX_PointLight}, {1, kglLX_SpotLight}}, 0x9A000000,
         {"ShadePoint(0,", "ShadeSpot(1,"}},
        {"directional 2", {{2, kglLX_DirectionalLight}}, 0x00800000, {"ShadeDistant(2,"}},
        {"spot 7, point 3", {{7, kglLX_SpotLight}, {3, kglLX_PointLight}}, 0x0009000A,
         {"ShadePoint(3,", "ShadeSpot(7,"}},
    };
    for (const Case& c : cases) {
        lorix.DisableAllLights();
        for (auto [number, type] : c.lights)
            lorix.SetLight(number, Light(type));
        EXPECT_EQ(kglLX_LightSignature(), c.signature) << c.name;

        GL_SC_Phong phong;
        phong.signature = c.signature;
        std::string vertexText, fragmentText;
        ASSERT_TRUE(phong.Generate(vertexText, fragmentText)) << c.name;
        EXPECT_EQ(phong.generated, c.signature);
        size_t at = 0;
        for (const std::string& block : c.blocks) {
            size_t found = fragmentText.find(block, at);
            ASSERT_NE(found, std::string::npos) << c.name << ": " << block;
            at = found + 1;
        }
        EXPECT_EQ(fragmentText.find("    Shade", at), std::string::npos) << c.name << ": one block per light";
    }

    lorix.DisableAllLights();
    EXPECT_EQ(kglLX_LightSignature(), 0u);
    GL_SC_Phong none;
    std::string vertexText, fragmentText;
    EXPECT_FALSE(none.Generate(vertexText, fragmentText));
}

TEST_F(LorixShaderTest, ProgramBuildsAndIsUsedOnlyForLitUntexturedDrawing)
{
    lorix.SetLight(0, Light(kglLX_PointLight));
    lorix.SetLight(1, Light(kglLX_SpotLight));
    DrawQuad();
    GLint program = CurrentProgram();
    ASSERT_NE(program, 0);
    GLint compiled = 0;
    glGetProgramiv(GLuint(program), GL_LINK_STATUS, &compiled);
    EXPECT_EQ(compiled, GL_TRUE);

    struct Case {
        const char* name;
        uint32_t service;
        int on;
    };
    for (Case c : {Case{"texturing on", kglLX_Texture2D, 1}, Case{"per-pixel lighting off", kglLX_PerPixelLighting, 0},
                   Case{"lighting off", kglLX_Lighting, 0}}) {
        lorix.PushAndEnableService(c.service, c.on);
        DrawQuad();
        EXPECT_EQ(CurrentProgram(), 0) << c.name;
        lorix.PopService(c.service);
        DrawQuad();
        EXPECT_EQ(CurrentProgram(), program) << c.name;
    }

    // Disabling every light keeps the program there is.
    lorix.DisableAllLights();
    DrawQuad();
    EXPECT_EQ(CurrentProgram(), program);

    lorix.BeginScene();
    EXPECT_EQ(CurrentProgram(), 0);
    lorix.Open(kglLX_EngineOpenGL, nullptr, kglLX_NoPerPixelLighting);
    lorix.AttachView(&target);
    lorix.SetCurrentView(&target);
    lorix.EnableService(kglLX_Lighting, 1);
    lorix.SetLight(0, Light(kglLX_DirectionalLight));
    DrawQuad();
    EXPECT_EQ(CurrentProgram(), 0);
}

TEST_F(LorixShaderTest, PickingWithLightingOnBindsNoProgram)
{
    lorix.SetLight(0, Light(kglLX_DirectionalLight));
    uint32_t hits[64];
    ASSERT_NE(lorix.EnterSelectionMode(hits, 64), 0);
    lorix.InitNames();
    lorix.PushName(1);
    DrawQuad();
    EXPECT_EQ(CurrentProgram(), 0);
    EXPECT_EQ(lorix.ExitSelectionMode(), 1);
    DrawQuad();
    EXPECT_NE(CurrentProgram(), 0);
}

TEST_F(LorixShaderTest, DirectionalLightGivesMaterialTimesLight)
{
    lorix.SetLight(0, Light(kglLX_DirectionalLight, kglVector4(1, 0.5, 0.25, 1)));
    DrawQuad();
    // 0.5 x 1, 1 x 0.5, 0.8 x 0.25: no ambient term, unlike the fixed-function path.
    EXPECT_TRUE(ColourNear(Centre(), {128, 128, 51, 255}, 2));
}

// The program reads each light at its own OpenGL number, whichever lights are on.
TEST_F(LorixShaderTest, LightsAreLitAtTheirOwnNumbers)
{
    struct Case {
        const char* name;
        std::vector<std::pair<unsigned, kglVector4>> lights;
        kglRGBA expected;
    };
    const Case cases[] = {
        {"light 2 only", {{2, {1, 0.5, 0.25, 1}}}, {128, 128, 51, 255}},
        {"lights 1 and 3", {{1, {0.5, 0, 0, 1}}, {3, {0, 0.25, 1, 1}}}, {64, 64, 204, 255}},
        {"lights 0 and 7", {{0, {0.25, 0.25, 0, 1}}, {7, {0.25, 0.25, 1, 1}}}, {64, 128, 204, 255}},
    };
    for (const Case& c : cases) {
        lorix.DisableAllLights();
        for (const auto& [number, colour] : c.lights)
            lorix.SetLight(number, Light(kglLX_DirectionalLight, colour));
        lorix.BeginScene();
        lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
        DrawQuad();
        EXPECT_TRUE(ColourNear(Centre(), c.expected, 2)) << c.name;
    }
}

TEST_F(LorixShaderTest, ALightsColourChangesUniformsNotTheProgram)
{
    lorix.SetLight(0, Light(kglLX_DirectionalLight, kglVector4(1, 1, 1, 1)));
    DrawQuad();
    GLint program = CurrentProgram();
    uint32_t generated = kglLX_State.phong.generated;

    lorix.SetLight(0, Light(kglLX_DirectionalLight, kglVector4(0, 1, 0, 1)));
    lorix.BeginScene();  // the colour reaches the program with the scene's uniform reload
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    DrawQuad();
    EXPECT_EQ(CurrentProgram(), program);
    EXPECT_EQ(kglLX_State.phong.generated, generated);
    EXPECT_TRUE(ColourNear(Centre(), {0, 255, 0, 255}, 2));

    // A light of another kind makes a new program, which gets its uniforms at once.
    lorix.SetLight(1, Light(kglLX_DirectionalLight, kglVector4(1, 0, 0, 1)));
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    DrawQuad();
    EXPECT_NE(kglLX_State.phong.generated, generated);
    EXPECT_TRUE(ColourNear(Centre(), {128, 255, 0, 255}, 2));
}

TEST_F(LorixShaderTest, FogSwitchReachesTheProgram)
{
    lorix.SetLight(0, Light(kglLX_DirectionalLight));
    for (int fog : {1, 0}) {
        lorix.EnableService(kglLX_Fog, fog);
        lorix.BeginScene();
        DrawQuad();
        GLint program = CurrentProgram();
        ASSERT_NE(program, 0);
        GLfloat enable = -1;
        glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "fFogEnable"), &enable);
        EXPECT_EQ(enable, float(fog));
    }
}

TEST_F(LorixShaderTest, ReopeningGeneratesTheProgramAnew)
{
    lorix.SetLight(0, Light(kglLX_DirectionalLight));
    DrawQuad();
    ASSERT_NE(CurrentProgram(), 0);
    lorix.Close();
    EXPECT_FALSE(kglLX_State.program.Exists());

    ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
    lorix.AttachView(&target);
    lorix.SetCurrentView(&target);
    lorix.EnableService(kglLX_Lighting, 1);
    lorix.SetLight(0, Light(kglLX_DirectionalLight, kglVector4(0, 0, 1, 1)));
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    DrawQuad();
    EXPECT_NE(CurrentProgram(), 0);
    EXPECT_TRUE(ColourNear(Centre(), {0, 0, 204, 255}, 2));  // the default material's 0.8
}

}  // namespace
