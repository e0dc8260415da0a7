// The display object's engine, views and buffers: the error record, the current view, clearing,
// presenting, the saved buffer and display lists shared between views.
#include <functional>
#include <string>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"

namespace {

// Every pixel of the last presented frame.
std::vector<kglRGBA> Frame(const kglMemoryPresentTarget& target)
{
    // Rows from the bottom, each row left to right: index y × width + x.
    std::vector<kglRGBA> pixels;
    for (unsigned y = 0; y < target.FrameHeight(); ++y)
        for (unsigned x = 0; x < target.FrameWidth(); ++x)
            pixels.push_back(target.Pixel(x, y));
    return pixels;
}

// A red triangle over the lower left of a blue view, in pixel coordinates.
void DrawPattern(kglLorix& lorix, unsigned width, unsigned height)
{
    lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, kglVector4(0, 0, 1, 1));
    lorix.MatrixMode(kglLX_Projection);
    lorix.LoadIdentity();
    lorix.SetOrtho(0, float(width), 0, float(height), -1, 1);
    lorix.MatrixMode(kglLX_ModelView);
    lorix.LoadIdentity();
    // The triangle covers the lower-left half: pixel (0, 0) is red and the top-right pixel keeps
    // the blue clear colour.
    lorix.BeginPrimitive(kglLX_Triangles, 3);
    lorix.VertexColor3(1, 0, 0);
    lorix.AddVertex2(0, 0);
    lorix.AddVertex2(float(width), 0);
    lorix.AddVertex2(0, float(height));
    lorix.EndPrimitive();
}

TEST(LorixEngine, OpenCloseAndErrorCodes)
{
    kglLorix lorix;
    kglMemoryPresentTarget target(16, 16);

    // Reading the error answers it and resets the record, so a second read gives OK.
    EXPECT_EQ(lorix.Open(kglLX_EngineNone), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    EXPECT_EQ(lorix.GetLastError(), kglLX_OK);

    // An engine value outside the known ones and the Direct3D engine both fail with a wrong-engine
    // error.
    EXPECT_EQ(lorix.Open(kglLX_Engine(5)), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongEngine);
    EXPECT_EQ(lorix.Open(kglLX_EngineDirect3D), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongEngine);

    // Nothing is open: every operation that needs the engine fails with the wrong state,
    // except a service call with an empty mask.
    EXPECT_EQ(lorix.AttachView(&target), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    EXPECT_EQ(lorix.SetCurrentView(&target), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState);
    // An empty mask succeeds even without an engine.
    EXPECT_EQ(lorix.EnableService(0, 1), 1);

    // The automatic choice opens OpenGL.
    EXPECT_EQ(lorix.Open(kglLX_EngineAuto), 1);
    EXPECT_EQ(lorix.GetEngine(), kglLX_EngineOpenGL);
    EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
    ASSERT_NE(lorix.GetDriverString(2), nullptr);
    std::string version = lorix.GetDriverString(2);
    EXPECT_FALSE(version.empty());

    // The copied driver texts survive the context they came from.
    EXPECT_EQ(lorix.Close(), 1);
    EXPECT_EQ(lorix.GetEngine(), kglLX_EngineNone);
    // The version text is kept after Close and reads the same after reopening.
    EXPECT_EQ(version, lorix.GetDriverString(2));
    EXPECT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
    EXPECT_EQ(version, lorix.GetDriverString(2));
    lorix.Close();
}

TEST_F(LorixTest, EveryDrawingCallNeedsACurrentView)
{
    kglMemoryPresentTarget& other = AddView(16, 16);
    // Detaching the fixture's view leaves the second view attached but none current.
    ASSERT_EQ(lorix.DetachView(&target), 1);
    EXPECT_EQ(lorix.GetCurrentViewID(), 0u);

    kglLX_ViewXform xform;
    kglVector4 point(0, 0, 0, 1), out;
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"ClearBuffers", [&] { return lorix.ClearBuffers(kglLX_ClearColor, point); }},
        {"SwapBuffers", [&] { return lorix.SwapBuffers(); }},
        {"SaveBuffer", [&] { return lorix.SaveBuffer(); }},
        {"RestoreBuffer", [&] { return lorix.RestoreBuffer(2); }},
        {"FlushDrawing", [&] { return lorix.FlushDrawing(); }},
        {"SetDrawBuffer", [&] { return lorix.SetDrawBuffer(kglLX_BackBuffer); }},
        {"MatrixMode", [&] { return lorix.MatrixMode(kglLX_ModelView); }},
        {"LoadIdentity", [&] { return lorix.LoadIdentity(); }},
        {"PushMatrix", [&] { return lorix.PushMatrix(); }},
        {"SetPerspective", [&] { return lorix.SetPerspective(-1, 1, -1, 1, 1, 10); }},
        {"SetViewXform", [&] { return lorix.SetViewXform(xform); }},
        {"UnProject", [&] { return lorix.UnProject(nullptr, &point, &out, 1); }},
        {"EnableService", [&] { return lorix.EnableService(kglLX_Lighting, 1); }},
        {"PushService", [&] { return lorix.PushService(kglLX_Lighting); }},
        {"SetPointSize", [&] { return lorix.SetPointSize(2); }},
        {"SetLight", [&] { return lorix.SetLight(0, kglLX_Light()); }},
        {"SetMaterial", [&] { return lorix.SetMaterial(kglLX_Material()); }},
        {"BeginScene", [&] { return lorix.BeginScene(); }},
        {"BeginPrimitive", [&] { return lorix.BeginPrimitive(kglLX_Lines, 0); }},
        {"AddVertex3", [&] { return lorix.AddVertex3(0, 0, 0); }},
        {"VertexColor3", [&] { return lorix.VertexColor3(1, 0, 0); }},
        {"PushName", [&] { return lorix.PushName(7); }},
    };
    for (const auto& [name, call] : calls) {
        // Clears the record so each call's own error is checked.
        lorix.GetLastError();
        EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(lorix.GetLastError(), kglLX_WrongState) << name;
    }

    // An unknown target leaves the current view as it was.
    ASSERT_EQ(lorix.SetCurrentView(&other), 1);
    uintptr_t current = lorix.GetCurrentViewID();
    // The fixture's view was detached, so it is unknown; the call fails and the second view stays
    // current.
    EXPECT_EQ(lorix.SetCurrentView(&target), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
    EXPECT_EQ(lorix.GetCurrentViewID(), current);
    // Detaching a view that is not attached is a bad argument, as is attaching a null target.
    EXPECT_EQ(lorix.DetachView(&target), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
    EXPECT_EQ(lorix.AttachView(nullptr), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadArgument);
}

TEST_F(LorixTest, ClearedViewPresentsEveryPixel)
{
    // 0.25, 0.5 and 0.75 scale to 63.75, 127.5 and 191.25 of 255; the tolerance of 1 allows either
    // rounding.
    ASSERT_EQ(lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0.25, 0.5, 0.75, 1)), 1);
    ASSERT_EQ(lorix.SwapBuffers(), 1);
    ASSERT_EQ(target.FrameCount(), 1u);
    ASSERT_EQ(target.FrameWidth(), Width);
    ASSERT_EQ(target.FrameHeight(), Height);
    for (const kglRGBA& pixel : Frame(target))
        ASSERT_TRUE(ColourNear(pixel, {64, 128, 191, 255}, 1));
}

// A minimised window still gets a view of at least one pixel on each side.
TEST_F(LorixTest, ClientSizeHasAtLeastOnePixel)
{
    struct Case {
        unsigned width, height, viewportWidth, viewportHeight;
    };
    // A zero side becomes 1 and other sizes pass through: 0 by 48 gives a 1 by 48 viewport.
    for (Case c : {Case{0, 48, 1, 48}, Case{64, 0, 64, 1}, Case{0, 0, 1, 1}, Case{30, 20, 30, 20}}) {
        target.SetClientSize(c.width, c.height);
        // The view is made current again after each resize so the viewport takes the new client
        // size.
        ASSERT_EQ(lorix.SetCurrentView(&target), 1);
        kglLX_ViewXform xform;
        ASSERT_EQ(lorix.GetViewXform(xform), 1);
        EXPECT_EQ(xform.width, c.viewportWidth);
        EXPECT_EQ(xform.height, c.viewportHeight);
        lorix.ClearBuffers(kglLX_ClearColor, kglVector4(1, 1, 1, 1));
        lorix.SwapBuffers();
        EXPECT_EQ(target.FrameWidth(), c.viewportWidth);
        EXPECT_EQ(target.FrameHeight(), c.viewportHeight);
    }
}

TEST_F(LorixTest, RestoreBufferGivesBackTheSavedPicture)
{
    DrawPattern(lorix, Width, Height);
    lorix.SwapBuffers();
    std::vector<kglRGBA> saved = Frame(target);
    // The pattern's corners differ, so comparing frames can tell a restored picture from the
    // clear.
    ASSERT_NE(saved.front(), saved.back());

    ASSERT_EQ(lorix.SaveBuffer(), 1);
    lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, kglVector4(0, 1, 0, 1));
    // States that would spoil the copy if they reached it.
    lorix.EnableService(kglLX_Lighting | kglLX_DepthTest | kglLX_Blend | kglLX_Fog, 1);
    lorix.SetPolygonMode(kglLX_Line);
    lorix.SetPolygonCull(kglLX_CullFront);
    ASSERT_EQ(lorix.RestoreBuffer(0), 1);
    lorix.SwapBuffers();
    EXPECT_EQ(Frame(target), saved);

    // The copy leaves the view's states and matrices as they were.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint mode[2];
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
}

TEST_F(LorixTest, DisplayListsAreSharedBetweenViews)
{
    kglMemoryPresentTarget& second = AddView(Width, Height);
    // The list is compiled with raw GL while the fixture's view is current and then called while
    // the second view is current.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0.5f, 0);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(0, 1);
    glEnd();
    glEndList();

    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    glCallList(list);
    lorix.SwapBuffers();
    std::vector<kglRGBA> first = Frame(target);

    ASSERT_EQ(lorix.SetCurrentView(&second), 1);
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 0, 0, 1));
    glCallList(list);
    lorix.SwapBuffers();
    EXPECT_EQ(Frame(second), first);
    // Index Width × Height / 2 + Width / 2 = 24 × 64 + 32 is row 24, column 32, the centre, which
    // the triangle covers.
    EXPECT_NE(first[Width * Height / 2 + Width / 2], (kglRGBA{0, 0, 0, 255}));
    glDeleteLists(list, 1);
}

TEST_F(LorixTest, DetachingTheCurrentViewLeavesNone)
{
    kglMemoryPresentTarget& second = AddView(8, 8);
    uintptr_t first = lorix.GetCurrentViewID();
    ASSERT_EQ(lorix.SetCurrentView(&second), 1);
    EXPECT_NE(lorix.GetCurrentViewID(), first);
    ASSERT_EQ(lorix.DetachView(&second), 1);
    // Detaching the current view leaves no current view, ID 0.
    EXPECT_EQ(lorix.GetCurrentViewID(), 0u);
    EXPECT_EQ(lorix.SetCurrentView(&target), 1);
    // Making the fixture's view current again gives back the same ID it had.
    EXPECT_EQ(lorix.GetCurrentViewID(), first);
}

// Attaching a view must not divert the current view's drawing into the new view.
TEST_F(LorixTest, AttachingKeepsDrawingInTheCurrentView)
{
    // The second view is cleared green before a third view is attached while the fixture's view is
    // current.
    kglMemoryPresentTarget& second = AddView(Width, Height);
    ASSERT_EQ(lorix.SetCurrentView(&second), 1);
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(0, 1, 0, 1));
    ASSERT_EQ(lorix.SetCurrentView(&target), 1);

    AddView(Width, Height);
    // This red clear must land in the fixture's view, not the third view just attached, and the
    // second view must stay green.
    lorix.ClearBuffers(kglLX_ClearColor, kglVector4(1, 0, 0, 1));
    ASSERT_EQ(lorix.SetCurrentView(&second), 1);
    lorix.SwapBuffers();
    EXPECT_EQ(second.Pixel(5, 5), (kglRGBA{0, 255, 0, 255}));
    ASSERT_EQ(lorix.SetCurrentView(&target), 1);
    EXPECT_EQ(PixelAt(5, 5), (kglRGBA{255, 0, 0, 255}));
}

TEST_F(LorixTest, CapabilitiesDescribeTheLastAttachedView)
{
    kglLX_Caps caps;
    ASSERT_EQ(lorix.GetCaps(caps), 1);
    // The software driver's view here reports 24 depth bits, textures of at least 1024 texels and
    // shader objects.
    EXPECT_EQ(caps.depthBits, 24u);
    EXPECT_GE(caps.maxTextureSize, 1024u);
    EXPECT_TRUE(caps.flags & kglLX_CapsShaderObjects);

    // Opened again with shader objects disabled; once the view is attached again, the capabilities
    // no longer report them.
    lorix.Open(kglLX_EngineOpenGL, nullptr, kglLX_NoShaderObjects);
    ASSERT_EQ(lorix.AttachView(&target), 1);
    lorix.GetCaps(caps);
    EXPECT_FALSE(caps.flags & kglLX_CapsShaderObjects);
    EXPECT_TRUE(lorix.QueryExtensionsDisabled(kglLX_NoShaderObjects));
    // A mask that also names the line-width flag, which was not disabled, answers false.
    EXPECT_FALSE(lorix.QueryExtensionsDisabled(kglLX_NoShaderObjects | kglLX_NoLineWidth));
}

}  // namespace
