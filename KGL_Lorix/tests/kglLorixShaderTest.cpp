// Per-pixel lighting: light signatures, the generated program and when it is used, and the
// colours it gives.
#include <cmath>
#include <string>
#include <vector>

#include "KGL_Lorix/GL_ShaderCreator.h"
#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

// Builds a light of the given kind at (0, 0, 5) shining along -z, so against the quad's +z normal
// its diffuse factor is 1. Only spot lights get a 45-degree cutoff; the others get 180, OpenGL's
// value for a light that is not a spot.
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

// Asks OpenGL which program is bound; 0 means drawing goes through fixed-function lighting.
GLint CurrentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

class LorixShaderTest : public LorixTest
{
protected:
    // The orthographic box spans -1 to 1 in x and y, so DrawQuad covers the whole view. The
    // diffuse material (0.5, 1, 0.8) goes straight to OpenGL, and every expected colour in these
    // tests is this material times the light colours.
    void SetUp() override
    {
        LorixTest::SetUp();
        lorix.MatrixMode(kglLX_Projection);
        lorix.SetOrtho(-1, 1, -1, 1, -10, 10);
        lorix.MatrixMode(kglLX_ModelView);
        lorix.EnableService(kglLX_Lighting, 1);
        const GLfloat diffuse[4] = {0.5f, 1.0f, 0.8f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        // No scene ambient light: the colours below are the lights' diffuse terms alone.
        lorix.SetAmbientLight(kglVector4(0, 0, 0, 1));
        lorix.BeginScene();
    }

    // A quad over the whole view facing the viewer (and a light shining along -z).
    void DrawQuad()
    {
        // Four strip vertices in the order bottom-left, bottom-right, top-left, top-right give two
        // triangles that tile the square. The one normal set before them applies to all four.
        lorix.BeginPrimitive(kglLX_TriangleStrip, 4);
        lorix.VertexNormal3(0, 0, 1);
        lorix.AddVertex2(-1, -1);
        lorix.AddVertex2(1, -1);
        lorix.AddVertex2(-1, 1);
        lorix.AddVertex2(1, 1);
        lorix.EndPrimitive();
    }

    // Samples the middle pixel, which lies inside the quad for any view size.
    kglRGBA Centre() { return PixelAt(Width / 2, Height / 2); }
};

TEST_F(LorixShaderTest, SignaturesOfLightConfigurations)
{
    // Each case lists lights as (GL number, type), the signature they must give, and the shading
    // calls the fragment text must hold in that order.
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
    // Lights left over from the previous case would add to the signature, so every case starts
    // with none.
    for (const Case& c : cases) {
        lorix.DisableAllLights();
        for (auto [number, type] : c.lights)
            lorix.SetLight(number, Light(type));
        EXPECT_EQ(kglLX_LightSignature(), c.signature) << c.name;

        // Generate works from the signature field alone, not from the lights now set, and records
        // in generated which signature it produced.
        GL_SC_Phong phong;
        phong.signature = c.signature;
        std::string vertexText, fragmentText;
        ASSERT_TRUE(phong.Generate(vertexText, fragmentText)) << c.name;
        EXPECT_EQ(phong.generated, c.signature);
        // Each block is searched for from one past the previous match, so the blocks must appear
        // in the listed order. The "spot 7, point 3" case shows the order follows light numbers,
        // not the order SetLight was called in.
        size_t at = 0;
        for (const std::string& block : c.blocks) {
            size_t found = fragmentText.find(block, at);
            ASSERT_NE(found, std::string::npos) << c.name << ": " << block;
            at = found + 1;
        }
        // Any further indented Shade call after the last expected block would mean a light got a
        // second block or an unlisted light got one.
        EXPECT_EQ(fragmentText.find("    Shade", at), std::string::npos) << c.name << ": one block per light";
    }

    // With no light on, the signature is 0 and Generate returns false instead of making a program
    // with no lights.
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
    // Lit, untextured drawing with per-pixel lighting allowed binds a program, and OpenGL must
    // report it as linked.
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
    // Each case changes one service through its stack. Drawing then binds no program, and after
    // the pop the same program object comes back rather than a rebuilt one.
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

    // BeginScene unbinds the program until the next lit draw.
    lorix.BeginScene();
    EXPECT_EQ(CurrentProgram(), 0);
    // Reopening with kglLX_NoPerPixelLighting needs the view attached and made current and
    // lighting enabled again. After that, even lit, untextured drawing stays fixed-function.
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
    // While selecting, into a 64-entry hit buffer, lit drawing binds no program.
    ASSERT_NE(lorix.EnterSelectionMode(hits, 64), 0);
    lorix.InitNames();
    lorix.PushName(1);
    DrawQuad();
    EXPECT_EQ(CurrentProgram(), 0);
    // One named quad covering the view, so 1 is expected here.
    EXPECT_EQ(lorix.ExitSelectionMode(), 1);
    // Once selection mode ends, the same lit drawing binds a program again.
    DrawQuad();
    EXPECT_NE(CurrentProgram(), 0);
}

TEST_F(LorixShaderTest, DirectionalLightGivesMaterialTimesLight)
{
    lorix.SetLight(0, Light(kglLX_DirectionalLight, kglVector4(1, 0.5, 0.25, 1)));
    // Each product is scaled by 255: 0.5 gives 127.5, 0.2 gives 51. The tolerance of 2 absorbs the
    // rounding.
    DrawQuad();
    // 0.5 x 1, 1 x 0.5, 0.8 x 0.25, with no scene ambient light.
    EXPECT_TRUE(ColourNear(Centre(), {128, 128, 51, 255}, 2));
}

// A lit sphere whose colour is the material's emission, as leaves are coloured, over a scene
// ambient light: the per-pixel program gives the colours fixed-function lighting gives, within
// a few levels, everywhere but near the highlight and the outline.
TEST_F(LorixShaderTest, ALitColouredSphereLooksTheSameWithAndWithoutTheProgram)
{
    // Widening x by the aspect ratio keeps pixels square, so the sphere of radius 0.9 is round on
    // screen.
    const double aspect = double(Width) / Height, radius = 0.9;
    lorix.MatrixMode(kglLX_Projection);
    lorix.LoadIdentity();
    lorix.SetOrtho(float(-aspect), float(aspect), -1, 1, -10, 10);
    lorix.MatrixMode(kglLX_ModelView);
    lorix.EnableService(kglLX_DepthTest, 1);
    lorix.SetAmbientLight(kglVector4(0.25, 0.2, 0.15, 1));
    // The light shines from (1, 1, 2) normalised, so its direction below is that vector negated.
    kglVector4 toLight(1, 1, 2, 0);
    toLight.Normalize();
    kglLX_Light light = Light(kglLX_DirectionalLight, kglVector4(0.6, 0.6, 0.6, 1));
    light.direction = kglVector4(-toLight.x, -toLight.y, -toLight.z, 1);
    lorix.SetLight(0, light);
    // A leaf's colour reaches OpenGL as the emission alone; the diffuse part is the default.
    const GLfloat grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
    kglLX_Material material;
    material.emission = kglVector4(0.3, 0.1, 0.05, 1);
    material.specular = 0.5;
    lorix.SetMaterial(material);

    // Renders one frame with per-pixel lighting pushed on or off and returns every pixel row by
    // row, at index y * Width + x. The pop restores the service for the next frame.
    auto frame = [&](int perPixel) {
        lorix.PushAndEnableService(kglLX_PerPixelLighting, perPixel);
        lorix.BeginScene();
        lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, kglVector4(0, 0, 0, 1));
        // 48 stacks by 96 slices. Each stack is one strip of 2 * (slices + 1) vertices,
        // alternating between rings i and i + 1, with theta from 0 to pi and phi from 0 to 2 pi.
        // The normal is the unit position, so radius scales only the vertex.
        const int stacks = 48, slices = 96;
        for (int i = 0; i < stacks; i++) {
            lorix.BeginPrimitive(kglLX_TriangleStrip, 2 * (slices + 1));
            for (int j = 0; j <= slices; j++)
                for (int k : {i, i + 1}) {
                    const double theta = M_PI * k / stacks, phi = 2 * M_PI * j / slices;
                    const double x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi),
                                 z = std::cos(theta);
                    lorix.VertexNormal3(float(x), float(y), float(z));
                    lorix.AddVertex3(float(radius * x), float(radius * y), float(radius * z));
                }
            lorix.EndPrimitive();
        }
        // Only the per-pixel frame may have a program bound.
        EXPECT_EQ(CurrentProgram() != 0, perPixel == 1);
        // The target's pixels are read only after SwapBuffers has presented the frame.
        EXPECT_EQ(lorix.SwapBuffers(), 1);
        std::vector<kglRGBA> pixels;
        for (unsigned y = 0; y < Height; y++)
            for (unsigned x = 0; x < Width; x++) pixels.push_back(target.Pixel(x, y));
        lorix.PopService(kglLX_PerPixelLighting);
        return pixels;
    };
    const std::vector<kglRGBA> fixed = frame(0), perPixel = frame(1);

    // The highlight is strongest where the normal lines up with the half vector between toLight
    // and the viewer's +z.
    kglVector4 half(toLight.x, toLight.y, toLight.z + 1, 0);
    half.Normalize();
    int compared = 0;
    for (unsigned y = 0; y < Height; y++)
        for (unsigned x = 0; x < Width; x++) {
            // Maps the pixel centre to the sphere's unit coordinates, with x over -aspect to
            // aspect, both divided by radius. The middle pixel gives px and py near 0, and r2 at
            // most 1 lies on the sphere.
            const double px = ((x + 0.5) / Width * 2 - 1) * aspect / radius, py = ((y + 0.5) / Height * 2 - 1) / radius;
            const double r2 = px * px + py * py;
            // Pixels beyond 0.85 of the radius are left out because the outline's edge pixels
            // differ between the two paths.
            if (r2 > 0.85 * 0.85) continue;
            // Under an orthographic view the sphere's normal at (px, py) is (px, py, sqrt(1 -
            // r2)).
            const kglVector4 normal(px, py, std::sqrt(1 - r2), 0);
            // Pixels whose normal is within the highlight (dot with half above 0.9) are skipped,
            // since per-pixel and per-vertex highlights differ most there.
            if (kglVec3Dot(normal, half) > 0.9) continue;
            const size_t at = size_t(y) * Width + x;
            EXPECT_TRUE(ColourNear(perPixel[at], fixed[at], 3)) << x << ", " << y;
            compared++;
        }
    // The masks must still leave more than 400 compared pixels, so the test cannot pass by
    // comparing almost nothing.
    EXPECT_GT(compared, 400);
    // The emission shows: the sphere is red, not grey, where the light reaches it and where not.
    for (unsigned x : {Width / 2 + 6, Width / 2 - 12}) {
        const kglRGBA p = perPixel[size_t(Height / 2) * Width + x];
        EXPECT_GT(int(p.r), int(p.g) + 40) << x;
    }
}

// The program reads each light at its own OpenGL number, whichever lights are on.
TEST_F(LorixShaderTest, LightsAreLitAtTheirOwnNumbers)
{
    struct Case {
        const char* name;
        std::vector<std::pair<unsigned, kglVector4>> lights;
        kglRGBA expected;
    };
    // Light colours add before the material multiplies. Lights 1 and 3 give (0.5, 0.25, 1) times
    // (0.5, 1, 0.8) = (0.25, 0.25, 0.8), which is 64, 64, 204. Lights 0 and 7 give (0.5, 0.5, 1)
    // times the material, which is 64, 128, 204.
    const Case cases[] = {
        {"light 2 only", {{2, {1, 0.5, 0.25, 1}}}, {128, 128, 51, 255}},
        {"lights 1 and 3", {{1, {0.5, 0, 0, 1}}, {3, {0, 0.25, 1, 1}}}, {64, 64, 204, 255}},
        {"lights 0 and 7", {{0, {0.25, 0.25, 0, 1}}, {7, {0.25, 0.25, 1, 1}}}, {64, 128, 204, 255}},
    };
    for (const Case& c : cases) {
        lorix.DisableAllLights();
        for (const auto& [number, colour] : c.lights)
            lorix.SetLight(number, Light(kglLX_DirectionalLight, colour));
        // Each case starts a new scene and clears, so the previous case's colour cannot remain at
        // the centre.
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
    // The signature behind the current program, compared below to tell a rebuilt program from a
    // kept one.
    uint32_t generated = kglLX_State.phong.generated;

    // Only the colour changes; the light is still one directional light 0.
    lorix.SetLight(0, Light(kglLX_DirectionalLight, kglVector4(0, 1, 0, 1)));
    lorix.BeginScene();  // the colour reaches the program with the scene's uniform reload
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    DrawQuad();
    EXPECT_EQ(CurrentProgram(), program);
    EXPECT_EQ(kglLX_State.phong.generated, generated);
    // Green (0, 1, 0) times the material (0.5, 1, 0.8) is (0, 1, 0), that is 0, 255, 0.
    EXPECT_TRUE(ColourNear(Centre(), {0, 255, 0, 255}, 2));

    // A light of another kind makes a new program, which gets its uniforms at once.
    lorix.SetLight(1, Light(kglLX_DirectionalLight, kglVector4(1, 0, 0, 1)));
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    DrawQuad();
    EXPECT_NE(kglLX_State.phong.generated, generated);
    // The two lights sum to (1, 1, 0), and times the material that is (0.5, 1, 0), which is 128,
    // 255, 0.
    EXPECT_TRUE(ColourNear(Centre(), {128, 255, 0, 255}, 2));
}

TEST_F(LorixShaderTest, FogSwitchReachesTheProgram)
{
    lorix.SetLight(0, Light(kglLX_DirectionalLight));
    // Fog is turned on, then off. A new scene before each draw lets the program pick up the
    // switch.
    for (int fog : {1, 0}) {
        lorix.EnableService(kglLX_Fog, fog);
        lorix.BeginScene();
        DrawQuad();
        GLint program = CurrentProgram();
        ASSERT_NE(program, 0);
        GLfloat enable = -1;
        // The uniform starts at -1, so a read that fails cannot match either 0 or 1.
        glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "fFogEnable"), &enable);
        EXPECT_EQ(enable, float(fog));
    }
}

TEST_F(LorixShaderTest, ReopeningGeneratesTheProgramAnew)
{
    lorix.SetLight(0, Light(kglLX_DirectionalLight));
    DrawQuad();
    ASSERT_NE(CurrentProgram(), 0);
    // Close drops the library's program object along with the engine.
    lorix.Close();
    EXPECT_FALSE(kglLX_State.program.Exists());

    // A fresh Open needs the view attached and made current and lighting enabled again before lit
    // drawing can use a program.
    ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
    lorix.AttachView(&target);
    lorix.SetCurrentView(&target);
    lorix.EnableService(kglLX_Lighting, 1);
    lorix.SetAmbientLight(kglVector4(0, 0, 0, 1));  // the new context has its default again
    lorix.SetLight(0, Light(kglLX_DirectionalLight, kglVector4(0, 0, 1, 1)));
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    DrawQuad();
    EXPECT_NE(CurrentProgram(), 0);
    EXPECT_TRUE(ColourNear(Centre(), {0, 0, 204, 255}, 2));  // the default material's 0.8
}

}  // namespace
