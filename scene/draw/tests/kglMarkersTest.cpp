// Pixel sizes, screen axes, markers and texts at points, through a recorded view.
#include "scene/draw/kglMarkers.h"

#include "KGL_Lorix/kglRecordingLorix.h"

#include <gtest/gtest.h>

namespace {

// Only x, y and z are compared; the weight is left out.
void ExpectPoint(const kglVector4& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

// An orthographic view of [-2, 2] squared on 64 x 64 pixels: 16 pixels a unit, the model-view
// given.
kglLX_ViewXform OrthoView(const kglMatrix44& modelView = {})
{
    kglLX_ViewXform xform;
    xform.modelView = modelView;
    // Halving x and y maps [-2, 2] onto [-1, 1]; with a half width of 32 pixels one unit becomes
    // 0.5 * 32 = 16 pixels. z is halved and flipped.
    xform.projection.Scale({0.5, 0.5, -0.5, 1});
    xform.combined = xform.projection;
    // combined is built from the same projection and model-view so the three matrices stay
    // consistent with each other.
    xform.combined.PreMultiply(modelView);
    xform.width = xform.height = 64;
    xform.halfWidth = xform.halfHeight = 32;
    return xform;
}

class kglMarkersTest : public ::testing::Test
{
protected:
    // Each test starts from the unturned view; a test that turns it sets its own.
    void SetUp() override { display.SetViewXform(OrthoView()); }

    kglRecordingLorix display;
    // p lies off every axis and off the depth midplane, so swapped or dropped coordinates would
    // show.
    const kglVector4 p{0.25, -0.5, 0.75, 1};
};

TEST_F(kglMarkersTest, PixelsCoverTheirWorldLength)
{
    // 16 pixels is one unit in this view and 8 is half; zero pixels gives exactly zero.
    EXPECT_NEAR(kglPixelsToWorld(display, p, 16), 1.0, 1e-12);
    EXPECT_NEAR(kglPixelsToWorld(display, p, 8), 0.5, 1e-12);
    EXPECT_EQ(kglPixelsToWorld(display, p, 0), 0.0);
}

TEST_F(kglMarkersTest, ScreenAxesOfAnUnturnedView)
{
    kglVector4 up, right, normal;
    // With an identity model-view the screen axes are the world axes.
    kglGetScreenAxes(display, up, right, normal);
    ExpectPoint(up, 0, 1, 0);
    ExpectPoint(right, 1, 0, 0);
    ExpectPoint(normal, 0, 0, 1);
}

// The two routines find the axes apart (unprojected window points, the inverted model-view)
// and agree on a turned view.
TEST_F(kglMarkersTest, ScreenAxesForPixelsAgreeWithTheUnprojectedAxes)
{
    kglMatrix44 turn;
    turn.RotateAxisDeg({1, 2, 3, 1}, 35);
    display.SetViewXform(OrthoView(turn));
    kglVector4 up, right, normal, x, y;
    kglGetScreenAxes(display, up, right, normal);
    // 32 pixels is two units here, so the pixel axes must be twice the unit screen axes.
    kglScreenAxesForPixels(display, p, x, y, 32);
    ExpectPoint(x, 2 * right.x, 2 * right.y, 2 * right.z);
    ExpectPoint(y, 2 * up.x, 2 * up.y, 2 * up.z);
    EXPECT_NEAR(kglVec3Dot(normal, x), 0, 1e-9);
}

TEST_F(kglMarkersTest, CrossArmsRunFromTheInnerToTheOuterSize)
{
    // Sizes 16 and 8 pixels are 1 and 0.5 units. Each cross has four arms of two vertices, in the
    // order left, right, down, up; with an inner size of 0 every arm starts at p itself.
    kglDrawCrossMarker(display, p, 16, 0);
    kglDrawCrossMarker(display, p, 16, 8);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 2u);
    for (const auto& cross : primitives) {
        EXPECT_EQ(cross.kind, kglLX_Lines);
        ASSERT_EQ(cross.vertices.size(), 8u);
    }
    const auto& full = primitives[0].vertices;
    ExpectPoint(full[0], p.x, p.y, p.z);
    ExpectPoint(full[1], p.x - 1, p.y, p.z);
    ExpectPoint(full[3], p.x + 1, p.y, p.z);
    ExpectPoint(full[5], p.x, p.y - 1, p.z);
    ExpectPoint(full[7], p.x, p.y + 1, p.z);
    const auto& holed = primitives[1].vertices;
    ExpectPoint(holed[0], p.x - 0.5, p.y, p.z);
    ExpectPoint(holed[6], p.x, p.y + 0.5, p.z);
}

TEST_F(kglMarkersTest, SquareAndCircleOutlines)
{
    kglDrawSquareMarker(display, p, 16);
    // A 16 pixel square spans one unit each way from p, its corners from upper right going
    // clockwise; a 32 pixel circle has radius 2 units and its 24 vertices are 15 degrees apart, so
    // vertex 6 is straight above p.
    kglDrawCircleMarker(display, p, 32);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].kind, kglLX_LineLoop);
    const auto& square = primitives[0].vertices;
    ASSERT_EQ(square.size(), 4u);
    ExpectPoint(square[0], p.x + 1, p.y + 1, p.z);
    ExpectPoint(square[1], p.x + 1, p.y - 1, p.z);
    ExpectPoint(square[2], p.x - 1, p.y - 1, p.z);
    ExpectPoint(square[3], p.x - 1, p.y + 1, p.z);
    EXPECT_EQ(primitives[1].kind, kglLX_LineLoop);
    const auto& circle = primitives[1].vertices;
    ASSERT_EQ(circle.size(), 24u);
    ExpectPoint(circle[0], p.x + 2, p.y, p.z);
    EXPECT_NEAR(circle[6].x, p.x, 1e-6);
    EXPECT_NEAR(circle[6].y, p.y + 2, 1e-6);
    for (const auto& v : circle) EXPECT_NEAR(v.DistanceSquared(p), 4, 1e-5);
}

TEST_F(kglMarkersTest, TextGoesToTheWindowPositionInPixelSpace)
{
    kglLX_ViewXform before;
    display.GetViewXform(before);
    // (1, -1, 0) lands at 32 + 0.5 * 32 = 48 and 32 - 0.5 * 32 = 16 pixels with depth (0 + 1) / 2
    // = 0.5, drawn under a pixel ortho of 0..64 by 0..64 and depth -1..1. The byte 0x80 must reach
    // the display as U+20AC.
    kglDrawText3D(display, {1, -1, 0, 1}, "Pt \x80");
    auto ortho = display.RecordsOf(kglLX_RecordOp::Ortho);
    ASSERT_EQ(ortho.size(), 1u);
    EXPECT_EQ(ortho[0].value, kglVector4(0, 64, 0, 64));
    EXPECT_EQ(ortho[0].value2, kglVector4(-1, 1, 0, 0));
    auto texts = display.RecordsOf(kglLX_RecordOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Pt \u20AC");
    ExpectPoint(texts[0].value, 48, 16, 0.5);
    // The view transform set last is the one found before.
    kglLX_ViewXform after;
    display.GetViewXform(after);
    EXPECT_EQ(after.combined, before.combined);
    EXPECT_EQ(after.width, before.width);

    display.ClearRecords();
    // Without text nothing is recorded, not even the ortho.
    kglDrawText3D(display, p, nullptr);
    EXPECT_TRUE(display.Records().empty());
}

}  // namespace
