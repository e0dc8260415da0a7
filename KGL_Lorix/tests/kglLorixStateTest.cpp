// Render state of the display object: services and their stacks, points, lines, stipples,
// depth, polygons, materials, lights and fog, read back from OpenGL.
#include <functional>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

// Depth writing has no glIsEnabled switch, so its state is read from the depth write mask.
bool DepthWrites()
{
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    return mask == GL_TRUE;
}

// Each service with OpenGL's view of it.
struct ServiceCase {
    // The library's service bit.
    uint32_t service;
    // Reads OpenGL's own state for that service, independent of the library's records.
    std::function<bool()> isOn;
};

// Maps each service to OpenGL's view of it. Square points count as on when point smoothing is off,
// and depth writes are read through DepthWrites.
const std::vector<ServiceCase> GLServices = {
    {kglLX_DepthWrite, DepthWrites},
    {kglLX_Lighting, [] { return glIsEnabled(GL_LIGHTING) == GL_TRUE; }},
    {kglLX_DepthTest, [] { return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE; }},
    {kglLX_Texture2D, [] { return glIsEnabled(GL_TEXTURE_2D) == GL_TRUE; }},
    {kglLX_LineStipple, [] { return glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE; }},
    {kglLX_PolygonStipple, [] { return glIsEnabled(GL_POLYGON_STIPPLE) == GL_TRUE; }},
    {kglLX_Blend, [] { return glIsEnabled(GL_BLEND) == GL_TRUE; }},
    {kglLX_Normalize, [] { return glIsEnabled(GL_NORMALIZE) == GL_TRUE; }},
    {kglLX_PolygonOffset, [] { return glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE; }},
    {kglLX_Fog, [] { return glIsEnabled(GL_FOG) == GL_TRUE; }},
    {kglLX_SquarePoints, [] { return glIsEnabled(GL_POINT_SMOOTH) == GL_FALSE; }},
};

TEST_F(LorixTest, ServicesSwitchOpenGL)
{
    // A new view writes depth and allows per-pixel lighting; all else is off.
    for (const ServiceCase& c : GLServices) {
        // Of the table's services, only depth writing starts on.
        bool initially = c.service == kglLX_DepthWrite;
        EXPECT_EQ(c.isOn(), initially) << c.service;
        EXPECT_EQ(lorix.IsServiceEnabled(c.service), int(initially)) << c.service;
    }
    // These two services are not in the table but are checked against their starting values.
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_PerPixelLighting), 1);
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_BorderedPoints), 0);

    for (const ServiceCase& c : GLServices) {
        // On, off, then on again checks that each change returns 1 and reaches OpenGL in both
        // directions.
        for (int on : {1, 0, 1}) {
            EXPECT_EQ(lorix.EnableService(c.service, on), 1) << c.service;
            EXPECT_EQ(c.isOn(), on == 1) << c.service << " " << on;
            EXPECT_EQ(lorix.IsServiceEnabled(c.service), on) << c.service;
        }
    }
    // Settings the library gives OpenGL: alpha blending, two-sided lighting, no fog hint
    // preference, and polygon offset factor and units of 1. They still hold after every service
    // has been switched.
    GLint source, destination, twoSided, fogHint;
    GLfloat factor, units;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    glGetIntegerv(GL_FOG_HINT, &fogHint);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(twoSided, 1);
    EXPECT_EQ(fogHint, GL_DONT_CARE);
    EXPECT_EQ(factor, 1);
    EXPECT_EQ(units, 1);
}

TEST_F(LorixTest, ServiceMasksAndUnchangedStates)
{
    // Bit 13 is no service: enabling and pushing it fail with kglLX_BadEnum, and it reads as off.
    EXPECT_EQ(lorix.EnableService(1u << 13, 1), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    EXPECT_EQ(lorix.PushService(1u << 13), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    EXPECT_EQ(lorix.IsServiceEnabled(1u << 13), 0);

    // A state already stored is not sent again: OpenGL changed behind the library's back stays.
    EXPECT_EQ(lorix.EnableService(kglLX_Blend, 1), 1);
    glDisable(GL_BLEND);
    // The call still returns 1 though it sends nothing, so OpenGL's blend stays off.
    EXPECT_EQ(lorix.EnableService(kglLX_Blend, 1), 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(LorixTest, ServiceStacksRestoreStates)
{
    // Runs from both starting states, so a restore cannot pass merely because the state was off
    // already.
    for (int before : {0, 1}) {
        lorix.EnableService(kglLX_Lighting, before);
        EXPECT_EQ(lorix.PushService(kglLX_Lighting), 1);
        lorix.EnableService(kglLX_Lighting, !before);
        // The pop restores both OpenGL's switch and the library's record.
        EXPECT_EQ(lorix.PopService(kglLX_Lighting), 1);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), before);
        EXPECT_EQ(lorix.IsServiceEnabled(kglLX_Lighting), before);

        // Pushes and sets in one call; the pop below undoes it the same way.
        EXPECT_EQ(lorix.PushAndEnableService(kglLX_Lighting, !before), 1);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), !before);
        lorix.PopService(kglLX_Lighting);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), before);
    }

    lorix.EnableService(kglLX_Lighting, 1);
    lorix.EnableService(kglLX_DepthTest, 0);
    // After this call the first mask is off and the second on.
    EXPECT_EQ(lorix.PushServicesDE(kglLX_Lighting, kglLX_DepthTest), 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Fog and blend turned on after the push also come back off at PopServices. Depth writes,
    // never touched, stay on.
    lorix.EnableService(kglLX_Fog | kglLX_Blend, 1);
    EXPECT_EQ(lorix.PopServices(), 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(DepthWrites());

    // Beyond the 256 entries pushes store nothing and pops of an empty stack give "off".
    for (int i = 0; i < 300; ++i)
        lorix.PushService(kglLX_Lighting);
    for (int i = 0; i < 300; ++i)
        lorix.PopService(kglLX_Lighting);
    // Lighting was on before the 300 pushes, yet it ends off: the 44 pops beyond the 256 stored
    // entries find the stack empty.
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_Lighting), 0);
    // PopServices still succeeds here, though its stack was emptied above.
    EXPECT_EQ(lorix.PopServices(), 1);
}

// Every view keeps its own states; switching views sends them to OpenGL again.
TEST_F(LorixTest, EachViewKeepsItsStates)
{
    // A second 16 by 16 view with its own states.
    kglMemoryPresentTarget& second = AddView(16, 16);
    lorix.EnableService(kglLX_Lighting | kglLX_Blend, 1);
    // Making the second view current sends its own states, so the first view's lighting does not
    // carry over.
    ASSERT_EQ(lorix.SetCurrentView(&second), 1);
    lorix.EnableService(kglLX_DepthTest, 1);
    lorix.EnableService(kglLX_DepthWrite, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    ASSERT_EQ(lorix.SetCurrentView(&target), 1);
    // Only switching views resends the states, so the change here is undone by going away and
    // back.
    glDisable(GL_LIGHTING);  // behind the library's back
    ASSERT_EQ(lorix.SetCurrentView(&second), 1);
    ASSERT_EQ(lorix.SetCurrentView(&target), 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(DepthWrites());

    // The second view kept its own depth test and depth-write choice through the switches.
    ASSERT_EQ(lorix.SetCurrentView(&second), 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(DepthWrites());
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_DepthWrite), 0);
}

TEST_F(LorixTest, PointsLinesAndStipples)
{
    GLfloat size;
    // OpenGL receives the size plus half a pixel: 3 arrives as 3.5.
    ASSERT_EQ(lorix.SetPointSize(3), 1);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 3.5f);

    GLint pattern, repeat;
    // The 8-bit pattern fills both bytes of OpenGL's 16-bit stipple, so 0x0F becomes 0x0F0F with
    // repeat 1.
    ASSERT_EQ(lorix.SetLineStipple(0x0F), 1);
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &repeat);
    EXPECT_EQ(pattern, 0x0F0F);
    EXPECT_EQ(repeat, 1);

    // The 8 row bytes fill the 32 by 32 stipple of 128 bytes, four per row, with row r repeating
    // rows[r % 8]. For example, byte 37 is in row 9 and holds rows[1] = 2.
    const unsigned char rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(lorix.SetPolygonStipple(rows), 1);
    GLubyte stipple[128];
    glGetPolygonStipple(stipple);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(stipple[i], rows[(i / 4) % 8]) << i;
    // A null pattern is refused with kglLX_BadArgument.
    EXPECT_EQ(lorix.SetPolygonStipple(nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);

    // The line width reaches OpenGL when a primitive begins, unless widths are disabled.
    GLfloat width;
    // OpenGL still shows the default width of 1 right after SetLineWidth.
    ASSERT_EQ(lorix.SetLineWidth(3), 1);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    lorix.BeginPrimitive(kglLX_Lines, 0);
    lorix.EndPrimitive();
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3);

    // Reopening with kglLX_NoLineWidth needs the view attached and made current again. The same
    // calls then leave OpenGL's width at 1.
    lorix.Open(kglLX_EngineOpenGL, nullptr, kglLX_NoLineWidth);
    lorix.AttachView(&target);
    lorix.SetCurrentView(&target);
    lorix.SetLineWidth(3);
    lorix.BeginPrimitive(kglLX_Lines, 0);
    lorix.EndPrimitive();
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1);
}

TEST_F(LorixTest, DepthFunctionRangeAndPolygons)
{
    struct DepthCase {
        kglLX_CmpFunc func;
        GLint gl;
    };
    // Each of the eight compare functions maps to its OpenGL value, and GetDepthFunc returns what
    // was set.
    for (DepthCase c : {DepthCase{kglLX_Never, GL_NEVER}, DepthCase{kglLX_Less, GL_LESS},
                        DepthCase{kglLX_LessEqual, GL_LEQUAL}, DepthCase{kglLX_Equal, GL_EQUAL},
                        DepthCase{kglLX_NotEqual, GL_NOTEQUAL}, DepthCase{kglLX_GreaterEqual, GL_GEQUAL},
                        DepthCase{kglLX_Greater, GL_GREATER}, DepthCase{kglLX_Always, GL_ALWAYS}}) {
        ASSERT_EQ(lorix.SetDepthFunc(c.func), 1);
        GLint func;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, c.gl);
        EXPECT_EQ(lorix.GetDepthFunc(), c.func);
    }
    // Value 8 is past the eight functions, so it is refused and the last valid function,
    // kglLX_Always, stays.
    EXPECT_EQ(lorix.SetDepthFunc(kglLX_CmpFunc(8)), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    EXPECT_EQ(lorix.GetDepthFunc(), kglLX_Always);

    struct RangeCase {
        int plane;
        double nearValue, farValue;
    };
    // In these cases, each plane step moves one end of the depth range by 0.00001. Plane 3 raises
    // near to 0.00003, plane -2 lowers far to 0.99998, and plane 0 gives the full range.
    for (RangeCase c : {RangeCase{3, 0.00003, 1}, RangeCase{-2, 0, 0.99998}, RangeCase{0, 0, 1}}) {
        ASSERT_EQ(lorix.SetRasterOffsetPlane(c.plane), 1);
        GLdouble range[2];
        glGetDoublev(GL_DEPTH_RANGE, range);
        EXPECT_NEAR(range[0], c.nearValue, 1e-7) << c.plane;  // OpenGL keeps single precision
        EXPECT_NEAR(range[1], c.farValue, 1e-7) << c.plane;
    }

    struct ModeCase {
        kglLX_PolygonMode mode;
        GLint gl;
    };
    // Both faces get the same mode.
    for (ModeCase c : {ModeCase{kglLX_Line, GL_LINE}, ModeCase{kglLX_Point, GL_POINT}, ModeCase{kglLX_Fill, GL_FILL}}) {
        ASSERT_EQ(lorix.SetPolygonMode(c.mode), 1);
        GLint modes[2];
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], c.gl);
        EXPECT_EQ(modes[1], c.gl);
    }
    // Value 3 is past the three modes and is refused.
    EXPECT_EQ(lorix.SetPolygonMode(kglLX_PolygonMode(3)), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);

    struct CullCase {
        kglLX_PolygonCull cull;
        bool enabled;
        GLint face;
    };
    // kglLX_CullNone switches culling off and leaves the face at GL_BACK from the case before.
    for (CullCase c : {CullCase{kglLX_CullFront, true, GL_FRONT}, CullCase{kglLX_CullBack, true, GL_BACK},
                       CullCase{kglLX_CullNone, false, GL_BACK}}) {
        ASSERT_EQ(lorix.SetPolygonCull(c.cull), 1);
        GLint face;
        glGetIntegerv(GL_CULL_FACE_MODE, &face);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.enabled);
        EXPECT_EQ(face, c.face);
    }
    // Value 3 is past the three cull settings and is refused.
    EXPECT_EQ(lorix.SetPolygonCull(kglLX_PolygonCull(3)), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
}

TEST_F(LorixTest, MaterialAndLights)
{
    kglLX_Material material;
    // Specular 2.5 shows in OpenGL as 1 in every component, read from the back face, and as
    // shininess 128, the top of OpenGL's range, read from the front.
    material.specular = 2.5;
    material.emission = kglVector4(0.1, 0.2, 0.3, 1);
    ASSERT_EQ(lorix.SetMaterial(material), 1);
    GLfloat specular[4], emission[4], shininess;
    glGetMaterialfv(GL_BACK, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    for (GLfloat s : specular)
        EXPECT_EQ(s, 1);
    EXPECT_FLOAT_EQ(emission[2], 0.3f);
    EXPECT_EQ(shininess, 128);

    struct LightCase {
        int type;
        GLfloat position[4];
        GLfloat cutoff;
    };
    // A directional light sends w = 0 at (0, 0, 1) instead of the given position. A point light
    // sends its position with cutoff 180 despite spotCutoff 30. Only a spot light sends 30.
    for (LightCase c : {LightCase{kglLX_DirectionalLight, {0, 0, 1, 0}, 180},
                        LightCase{kglLX_PointLight, {1, 2, 3, 1}, 180},
                        LightCase{kglLX_SpotLight, {1, 2, 3, 1}, 30}}) {
        kglLX_Light light;
        light.type = c.type;
        light.colour = kglVector4(0.5, 0.25, 1, 1);
        light.position = kglVector4(1, 2, 3, 1);
        light.spotCutoff = 30;
        // With colour blue 1 and specularScale 0.5, the light's specular blue must be 0.5.
        light.specularScale = 0.5;
        ASSERT_EQ(lorix.SetLight(3, light), 1) << c.type;
        EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
        GLfloat position[4], cutoff, diffuse[4], lightSpecular[4];
        glGetLightfv(GL_LIGHT3, GL_POSITION, position);
        glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, &cutoff);
        glGetLightfv(GL_LIGHT3, GL_DIFFUSE, diffuse);
        glGetLightfv(GL_LIGHT3, GL_SPECULAR, lightSpecular);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(position[i], c.position[i]) << c.type << " " << i;
        EXPECT_EQ(cutoff, c.cutoff);
        EXPECT_EQ(diffuse[1], 0.25f);
        EXPECT_EQ(diffuse[3], 1);
        EXPECT_EQ(lightSpecular[2], 0.5f);
    }

    // A light with enabled set to 0 switches its OpenGL light off.
    kglLX_Light off;
    off.enabled = 0;
    ASSERT_EQ(lorix.SetLight(3, off), 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    kglLX_Light strange;
    // Type 5 is no light kind, so it is refused and light 3 stays off.
    strange.type = 5;
    EXPECT_EQ(lorix.SetLight(3, strange), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    EXPECT_EQ(lorix.SetLight(8, kglLX_Light()), 0);  // OpenGL has lights 0 to 7
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);

    // Lights 0 and 5 are switched on so that DisableAllLights has something to clear.
    lorix.SetLight(0, kglLX_Light());
    lorix.SetLight(5, kglLX_Light());
    ASSERT_EQ(lorix.DisableAllLights(), 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT5));

    ASSERT_EQ(lorix.SetAmbientLight(kglVector4(0.5, 0.5, 0.25, 1)), 1);
    GLfloat ambient[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_EQ(ambient[2], 0.25f);
}

// Fog needs the engine but no current view.
TEST_F(LorixTest, FogWithoutAView)
{
    // With the only view detached, the fog calls below still succeed and reach OpenGL.
    ASSERT_EQ(lorix.DetachView(&target), 1);
    EXPECT_EQ(lorix.SetFogMode(kglLX_FogExp2), 1);
    EXPECT_EQ(lorix.SetFogDensity(0.5), 1);
    EXPECT_EQ(lorix.SetFogRange(2, 20), 1);
    EXPECT_EQ(lorix.SetFogColor(kglVector4(0.5, 0.25, 0.75, 1)), 1);
    kglVector4 colour;
    EXPECT_EQ(lorix.GetFogColor(colour), 1);
    EXPECT_EQ(colour, kglVector4(0.5, 0.25, 0.75, 1));
    GLint mode;
    GLfloat end;
    glGetIntegerv(GL_FOG_MODE, &mode);
    glGetFloatv(GL_FOG_END, &end);
    EXPECT_EQ(mode, GL_EXP2);
    EXPECT_EQ(end, 20);

    // After Close there is no engine, so fog calls fail with kglLX_WrongState.
    lorix.Close();
    EXPECT_EQ(lorix.SetFogMode(kglLX_FogLinear), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
}

}  // namespace
