// The construction grid drawn into the recording display object under orthographic views of
// chosen scales.
#include "scene/draw/kglGrid.h"
#include "scene/kglWorld.h"

#include "KGL_Lorix/kglRecordingLorix.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// An orthographic view in which one unit covers the given number of pixels.
kglLX_ViewXform PixelsPerUnit(double pixels)
{
    kglLX_ViewXform xform;
    xform.width = 400;
    xform.height = 400;
    xform.halfWidth = 200;
    xform.halfHeight = 200;
    // The view is 400 pixels wide with a half width of 200, so scaling by pixels / 200 makes one
    // unit span the given number of pixels. For example, 50 gives m[0] = 0.25, and 0.25 · 200 =
    // 50.
    xform.combined.m[0] = pixels / 200;
    xform.combined.m[5] = pixels / 200;
    xform.combined.m[10] = -0.01;  // depth range -100 .. 100
    return xform;
}

class kglGridTest : public ::testing::Test
{
protected:
    // Only level 1 (spacing 1, lines) shown.
    void SetUp() override
    {
        // Only level 1 is visible, so every primitive drawn comes from spacing 1.
        for (int i = 0; i < kglSnap::kglGridLevels; i++) world.GetSnap()->levels[i].flags = i == 1 ? 1 : 0;
    }
    std::vector<kglRecordingLorix::Primitive> DrawAt(double pixels)
    {
        display.SetViewXform(PixelsPerUnit(pixels));
        // The records are cleared before each draw so Primitives returns only this draw.
        display.ClearRecords();
        // The plane is z = 0 with axes x and y, and the rectangle runs from -2.5 to 2.5 on both
        // axes.
        world.DrawPlaneGrid(display, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, -2.5, -2.5, 2.5, 2.5);
        return display.Primitives();
    }
    std::vector<double> OffsetPlanes() const
    {
        std::vector<double> planes;
        // The offset planes are collected in the order the draw set them.
        for (const auto& r : display.Records())
            if (r.op == kglLX_RecordOp::State && r.code == kglLX_StateRasterOffsetPlane) planes.push_back(r.value.x);
        return planes;
    }

    kglWorld world;
    kglRecordingLorix display;
};

TEST_F(kglGridTest, ClearGridDrawsEveryLineAtConstantAlpha)
{
    // At 50 pixels per unit, the whole numbers -2 to 2 inside ±2.5 give five full-height columns
    // followed by five full-width rows.
    auto primitives = DrawAt(50);
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0].kind, kglLX_Lines);
    const auto& v = primitives[0].vertices;
    ASSERT_EQ(v.size(), 20u);  // five columns, five rows
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(v[2 * i].x, -2 + i);
        EXPECT_EQ(v[2 * i].y, -2.5);
        EXPECT_EQ(v[2 * i + 1].y, 2.5);
        EXPECT_EQ(v[10 + 2 * i].y, -2 + i);
        EXPECT_EQ(v[10 + 2 * i].x, -2.5);
        EXPECT_EQ(v[10 + 2 * i + 1].x, 2.5);
    }
    // Every vertex of the clear grid carries the same alpha of 0.2.
    for (const auto& c : primitives[0].colours) EXPECT_NEAR(c.w, 0.2, 1e-6);
    // Each level on its own plane, level 1 on plane 2, then back to 0.
    EXPECT_EQ(OffsetPlanes(), (std::vector<double>{4, 3, 2, 1, 0}));
    // Blending is left off once the grid is drawn.
    EXPECT_FALSE(display.IsServiceEnabled(kglLX_Blend));
}

TEST_F(kglGridTest, MixedGridFadesItsLines)
{
    // At 6 pixels per unit, the lines still lie on the whole numbers, but their alpha falls to
    // 0.1. The segments run from -2 to 3 rather than the rectangle's -2.5 to 2.5.
    auto primitives = DrawAt(6);
    ASSERT_EQ(primitives.size(), 1u);
    const auto& v = primitives[0].vertices;
    ASSERT_EQ(v.size(), 20u);  // ten segments
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(v[2 * i].x, -2 + i);
        EXPECT_EQ(v[2 * i].y, -2);
        EXPECT_EQ(v[2 * i + 1].y, 3);
        EXPECT_EQ(v[10 + 2 * i].x, -2);
        EXPECT_EQ(v[10 + 2 * i + 1].x, 3);
    }
    for (const auto& c : primitives[0].colours) EXPECT_NEAR(c.w, 0.1, 1e-5);
}

TEST_F(kglGridTest, DenseOrHiddenGridDrawsNothing)
{
    // At 3 pixels per unit the grid is too dense to draw. At 50 it is skipped only because its
    // level is hidden.
    EXPECT_TRUE(DrawAt(3).empty());
    world.GetSnap()->levels[1].flags = 0;
    EXPECT_TRUE(DrawAt(50).empty());
}

TEST_F(kglGridTest, MixedGridStopsAtTheIntersectionLimit)
{
    kglSnap* snap = world.GetSnap();
    kglLX_ViewXform xform = PixelsPerUnit(6);
    display.ClearRecords();
    // A rectangle of 1000 by 1000 units at spacing 1 still draws, but one unit wider draws
    // nothing. The intersection limit therefore falls between these two counts.
    kglDrawGridLines(display, *snap, 1, 0, 0, 1000, 1000, xform);
    EXPECT_EQ(display.Primitives().size(), 1u);
    display.ClearRecords();
    kglDrawGridLines(display, *snap, 1, 0, 0, 1001, 1000, xform);
    EXPECT_TRUE(display.Primitives().empty());
}

TEST_F(kglGridTest, RectangleBeyondTheVolumeIsNotDrawn)
{
    kglLX_ViewXform xform = PixelsPerUnit(50);
    kglFrustum volume;
    // At 50 pixels per unit the volume covers x and y within ±4, because 200 / 50 = 4. A rectangle
    // from 10 to 12 is wholly outside it.
    volume.SetFromMatrix(xform.combined);
    kglDrawGridRect(display, *world.GetSnap(), 1, 10, 10, 12, 12, volume, xform);
    EXPECT_TRUE(display.Primitives().empty());
}

}  // namespace
