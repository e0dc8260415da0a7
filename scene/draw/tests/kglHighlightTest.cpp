// Drawing over the scene: the world's overlays, the kinds' highlighted style, the depth offset
// and the highlight of a pick's hit.
#include "scene/draw/kglHighlight.h"

#include "KGL_Lorix/kglGL.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/tests/kglDrawTestWorld.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/testing/kglTestTool.h"

namespace {

class kglOverlayTest : public kglRecordedWorldTest
{
};

TEST_F(kglOverlayTest, KindOneUsesTheSecondPointSizeAndTheStateFlagUntilItEnds)
{
    // Kind 1 takes its point size from the second overlayPointSize slot, its colour from color11,
    // and turns bordered points on.
    world.colors.overlayPointSize[1] = 4;
    world.BeginHighlight(1);
    EXPECT_EQ(display.StateValues(kglLX_StatePointSize), std::vector<double>{4});
    EXPECT_EQ(display.GetCurrentColor(), world.colors.color11);
    EXPECT_EQ(display.IsServiceEnabled(kglLX_BorderedPoints), 1);

    display.ClearRecords();
    // A begin while kind 1 is still open records nothing and leaves the open kind as it was.
    world.BeginHighlight(3);
    EXPECT_TRUE(display.Records().empty());
    EXPECT_EQ(world.openOverlayKind, 1);

    // End returns the kind that was open, restores point size 1, turns bordered points off and
    // marks no kind open with -1.
    EXPECT_EQ(world.EndHighlight(), 1);
    EXPECT_EQ(display.StateValues(kglLX_StatePointSize), std::vector<double>{1});
    EXPECT_EQ(display.IsServiceEnabled(kglLX_BorderedPoints), 0);
    EXPECT_EQ(world.openOverlayKind, -1);
}

TEST_F(kglOverlayTest, EachKindSetsItsColourAndWidthAndEndsItsOwnWay)
{
    // A line width of -1 means that kind sets no width.
    const struct { int32_t kind; kglVector4 colour; double lineWidth; bool blended; } cases[] = {
        {0, world.colors.color14, -1, false}, {2, world.colors.color13, 1, true}, {3, world.colors.color11, 2, false},
        {4, world.colors.color11, 2, false},  {5, world.colors.color13, 2, false},
    };
    for (const auto& c : cases) {
        display.ClearRecords();
        // A black current colour is set first, so each case's colour check sees the overlay's own
        // colour.
        display.VertexColor({0, 0, 0, 1});
        world.BeginHighlight(c.kind);
        EXPECT_EQ(display.GetCurrentColor(), c.colour) << c.kind;
        auto widths = display.StateValues(kglLX_StateLineWidth);
        EXPECT_EQ(widths.empty() ? -1 : widths.back(), c.lineWidth) << c.kind;
        EXPECT_EQ(display.IsServiceEnabled(kglLX_Blend), c.blended ? 1 : 0) << c.kind;
        // Stipple is turned on before End. End turns it off for every kind except 0, and always
        // turns blending off.
        display.EnableService(kglLX_LineStipple, 1);
        world.EndHighlight();
        EXPECT_EQ(display.IsServiceEnabled(kglLX_Blend), 0) << c.kind;
        EXPECT_EQ(display.IsServiceEnabled(kglLX_LineStipple), c.kind == 0 ? 1 : 0) << c.kind;
    }
    // An unknown kind opens without a display call and ends answering itself.
    display.ClearRecords();
    world.BeginHighlight(9);
    EXPECT_EQ(world.EndHighlight(), 9);
    EXPECT_TRUE(display.Records().empty());
}

TEST_F(kglOverlayTest, TheHighlightStyleIsUndoneAndTheColourRestored)
{
    display.VertexColor({0.1, 0.2, 0.3, 1});
    kglVector4 saved;
    // The current colour is saved into saved. The highlight style then draws in the given red with
    // width 5, point size 7, offset plane 20, no depth writes and blending on.
    kglBeginHighlightDraw(display, saved, {1, 0, 0, 1});
    EXPECT_EQ(saved, kglVector4(0.1, 0.2, 0.3, 1));
    EXPECT_EQ(display.GetCurrentColor(), kglVector4(1, 0, 0, 1));
    EXPECT_EQ(display.StateValues(kglLX_StateLineWidth), std::vector<double>{5});
    EXPECT_EQ(display.StateValues(kglLX_StatePointSize), std::vector<double>{7});
    EXPECT_EQ(display.StateValues(kglLX_StateRasterOffsetPlane), std::vector<double>{20});
    EXPECT_EQ(display.IsServiceEnabled(kglLX_DepthWrite), 0);
    EXPECT_EQ(display.IsServiceEnabled(kglLX_Blend), 1);

    // End restores the saved colour and resets width and point size to 1, the offset plane to 0,
    // depth writes on and blending off.
    kglEndHighlightDraw(display, saved);
    EXPECT_EQ(display.GetCurrentColor(), kglVector4(0.1, 0.2, 0.3, 1));
    EXPECT_EQ(display.StateValues(kglLX_StateLineWidth).back(), 1);
    EXPECT_EQ(display.StateValues(kglLX_StatePointSize).back(), 1);
    EXPECT_EQ(display.StateValues(kglLX_StateRasterOffsetPlane).back(), 0);
    EXPECT_EQ(display.IsServiceEnabled(kglLX_DepthWrite), 1);
    EXPECT_EQ(display.IsServiceEnabled(kglLX_Blend), 0);
}

class kglGLHighlightTest : public kglGLWorldTest
{
};

TEST_F(kglGLHighlightTest, AnObjectHitIsDrawnByItsKindStippledAndTranslucent)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    kglLeaf* leaf = AddGeometry({-1, -1, 0}, {1, 1, 0});
    kglLX_ViewXform view;
    ASSERT_EQ(world.DrawScene(camera, nullptr, nullptr, 0, 0, &view), 1);
    std::vector<uint32_t> buffer(64);
    // The point (-0.5, -0.5) inside the square -1 to 1 maps to pixel (24, 18): 1.5 / 4 · 64 = 24
    // and 1.5 / 4 · 48 = 18.
    ASSERT_EQ(world.Pick(camera, nullptr, int(PixelX(-0.5)), int(PixelY(-0.5)), 2, 2, buffer.data(), 64, 0, nullptr,
                         nullptr), 1);
    kglHitRecord hit(buffer.data(), lorix);

    // Recording is built over the open lorix and installed, so the highlight draw is recorded.
    kglRecordingLorix recording(lorix, 0);
    kglSetLorix(&recording);
    EXPECT_EQ(world.DrawHitHighlight(view, hit), 1);
    // The test kernel logs one call, carrying this hit record's address.
    ASSERT_EQ(Kernel(leaf).hits.size(), 1u);
    EXPECT_EQ(Kernel(leaf).hits[0], &hit);
    auto triangles = recording.Primitives();
    ASSERT_EQ(triangles.size(), 1u);
    // The triangle keeps color10's RGB but at alpha 0.5.
    EXPECT_EQ(triangles[0].colours[0], kglVector4(world.colors.color10.x, world.colors.color10.y, world.colors.color10.z, 0.5));
    auto services = recording.RecordsOf(kglLX_RecordOp::Service);
    bool stippled = false;
    // Stipple was turned on at some point with pattern 7, and blending is off by the end.
    for (const auto& r : services)
        stippled |= r.code == kglLX_LineStipple && r.on;
    EXPECT_TRUE(stippled);
    EXPECT_EQ(recording.StateValues(kglLX_StateLineStipple), std::vector<double>{7});
    EXPECT_EQ(recording.IsServiceEnabled(kglLX_Blend), 0);
}

TEST_F(kglGLHighlightTest, TheDepthOffsetPullsTheViewForwardUntilPopped)
{
    lorix.MatrixMode(kglLX_ModelView);
    lorix.LoadIdentity();
    lorix.Translate(0, 0, -10);
    GLfloat m[16];
    // m[14] is the z translation of the column-major model-view matrix. Offset 1 moves it from -10
    // to -9.99, and offset 0 brings it back to -10.
    EXPECT_EQ(world.PushDepthOffset(1), 1);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[14], -9.99, 1e-6);
    EXPECT_EQ(world.PushDepthOffset(0), 1);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[14], -10, 1e-6);
}

TEST_F(kglGLHighlightTest, AHandleHitRedrawsOnlyThatHandleWideStippledAndBig)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    kglTestTool tool;
    // The tool draws two hotspot triangles under five names each: the hotspot tag, the tool, 0, 2
    // and the item. Five pops restore the stack for the next item. Item 5 covers 0.5 to 1.5, and
    // item 6 covers -1.5 to -0.5.
    tool.onMessage = [](kglTestTool& t, uint32_t message) {
        if (message != MT_MSG_DRAW)
            return;
        kglLorix& d = *kglGetLorix();
        for (uint32_t item : {5u, 6u}) {
            d.PushName(HIT_MT_HOTSPOT);
            d.PushNamePtr(&t);
            d.PushName(0);
            d.PushName(2);
            d.PushName(item);
            const float at = item == 5 ? 0.5f : -1.5f;
            d.BeginPrimitive(kglLX_Triangles, 3);
            d.AddVertex3(at, at, 0);
            d.AddVertex3(at + 1, at, 0);
            d.AddVertex3(at, at + 1, 0);
            d.EndPrimitive();
            for (int i = 0; i < 5; i++)
                d.PopName();
        }
    };
    // The view of a frame: a pick's own view is narrowed to its region.
    kglLX_ViewXform view;
    ASSERT_EQ(world.DrawScene(camera, nullptr, nullptr, 0, 0, &view), 1);
    std::vector<uint32_t> buffer(64);
    // (0.7, 0.7) lies inside item 5's triangle because 0.2 + 0.2 < 1 from its corner at (0.5,
    // 0.5). It maps to pixel (43, 32).
    ASSERT_EQ(world.Pick(camera, nullptr, int(PixelX(0.7)), int(PixelY(0.7)), 2, 2, buffer.data(), 64, 0, &tool, nullptr), 1);
    kglHitRecord hit(buffer.data(), lorix);
    ASSERT_EQ(hit.GetItem(), 5);

    // The buffers are cleared so the pixels read after the swap show only the highlight draw.
    lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, {0, 0, 0, 1});
    kglRecordingLorix recording(lorix, 0);
    kglSetLorix(&recording);
    EXPECT_EQ(world.DrawHitHighlight(view, hit), 1);
    // The tool gets exactly one highlight message, and the redraw sets width 3, point size 7 and
    // stipple 3 somewhere along the way.
    EXPECT_EQ(tool.Count(MT_MSG_HIGHLIGHT_HANDLE), 1);
    auto widths = recording.StateValues(kglLX_StateLineWidth);
    EXPECT_NE(std::find(widths.begin(), widths.end(), 3), widths.end());
    auto sizes = recording.StateValues(kglLX_StatePointSize);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 7), sizes.end());
    auto stipples = recording.StateValues(kglLX_StateLineStipple);
    EXPECT_NE(std::find(stipples.begin(), stipples.end(), 3), stipples.end());

    ASSERT_EQ(lorix.SwapBuffers(), 1);
    const kglRGBA lit = target.Pixel(unsigned(PixelX(0.7)), unsigned(PixelY(0.7)));
    const kglRGBA other = target.Pixel(unsigned(PixelX(-1.3)), unsigned(PixelY(-1.3)));
    // (-1.3, -1.3) lies inside item 6's triangle but stays black, while item 5's pixel is lit. So
    // only the hit handle is redrawn.
    EXPECT_GT(int(lit.g) + int(lit.b), 100);
    EXPECT_EQ(other, (kglRGBA{0, 0, 0, 255}));
}

}  // namespace
