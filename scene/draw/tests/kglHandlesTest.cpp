// The handle routines as the recording display object sees them.
#include "scene/draw/kglHandles.h"

#include "KGL_Lorix/kglRecordingLorix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Only x, y and z are compared, within 1e-6 unless the caller says otherwise; w is ignored.
void ExpectPoint(const kglVector4& p, double x, double y, double z, double tolerance = 1e-6)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

TEST(kglHandlesTest, ClosedConeDrawsStripAndBottomFan)
{
    kglRecordingLorix display;
    kglConeHandle cone;
    cone.bottomRadius = 1;
    cone.topRadius = 0;
    cone.height = 2;
    cone.flags = 1;
    // With top radius 0, each strip pair joins the apex (0, 0, 2) to a rim point, giving 65 pairs
    // and 130 vertices. Flag 1 adds the bottom fan: the centre plus 65 rim points, where the last
    // repeats the first to close 64 segments.
    kglDrawConeHandle(display, cone);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].kind, kglLX_TriangleStrip);
    ASSERT_EQ(primitives[0].vertices.size(), 130u);
    ExpectPoint(primitives[0].vertices[0], 0, 0, 2);
    ExpectPoint(primitives[0].vertices[1], 1, 0, 0);
    EXPECT_EQ(primitives[1].kind, kglLX_TriangleFan);
    const auto& fan = primitives[1].vertices;
    ASSERT_EQ(fan.size(), 66u);
    ExpectPoint(fan[0], 0, 0, 0);
    ExpectPoint(fan[1], 1, 0, 0);
    ExpectPoint(fan[65], 1, 0, 0);
    // The closing point must equal the first exactly, not just nearly, so the fan leaves no gap.
    EXPECT_EQ(fan[1].x, fan[65].x);
    EXPECT_EQ(fan[1].y, fan[65].y);
}

TEST(kglHandlesTest, QuarterRingRunsFromXToY)
{
    kglRecordingLorix display;
    kglRingHandle ring;
    ring.radius = 3;
    ring.startAngle = 0;
    // The angles are in degrees, measured from x toward y. A quarter turn of radius 3 takes 65
    // points from (3, 0, 0) to (0, 3, 0).
    ring.endAngle = 90;
    kglDrawRingHandle(display, ring);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0].kind, kglLX_LineStrip);
    ASSERT_EQ(primitives[0].vertices.size(), 65u);
    ExpectPoint(primitives[0].vertices.front(), 3, 0, 0);
    ExpectPoint(primitives[0].vertices.back(), 0, 3, 0);
}

TEST(kglHandlesTest, RingMarkersAreConeAndCube)
{
    kglRecordingLorix display;
    kglRingHandle ring;
    ring.flags = 1 | 2;
    ring.endMarker.kind = 1;
    // Flags 1 | 2 turn on both markers. With the end marker's kind set to 1, what follows the ring
    // is one strip and six four-vertex faces.
    kglDrawRingHandle(display, ring);
    auto primitives = display.Primitives();
    // The ring, the cone's side (no caps), the cube's six faces.
    ASSERT_EQ(primitives.size(), 1u + 1u + 6u);
    EXPECT_EQ(primitives[1].kind, kglLX_TriangleStrip);
    for (size_t i = 2; i < primitives.size(); i++) EXPECT_EQ(primitives[i].vertices.size(), 4u);
}

TEST(kglHandlesTest, CentredAxisRunsBothWaysFromItsStart)
{
    kglRecordingLorix display;
    kglAxisHandle axis;
    axis.start = {1, 1, 1, 1};
    axis.direction = {0, 1, 0, 1};
    axis.length = 2;
    // Flag 8 centres the axis on its start, so length 2 along y from (1, 1, 1) runs from y = 0 to
    // y = 2.
    axis.flags = 8;
    kglDrawAxisHandle(display, axis);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0].kind, kglLX_Lines);
    ASSERT_EQ(primitives[0].vertices.size(), 2u);
    ExpectPoint(primitives[0].vertices[0], 1, 0, 1);
    ExpectPoint(primitives[0].vertices[1], 1, 2, 1);
}

TEST(kglHandlesTest, EllipseArcsTakeFortySegmentsATurn)
{
    const kglVector4 u{1, 0, 0, 1}, v{0, 1, 0, 1}, c{0, 0, 0, 1};
    const kglVector4 x{2, 0, 0, 1}, y{0, 1, 0, 1}, nearX{2 * std::cos(0.1), std::sin(0.1), 0, 1};
    // The end comes before the start, and forty segments make a full turn. With no ends there are
    // 40 segments and 41 points. From x to y is a quarter, 11 points. A 0.1-radian span still gets
    // one segment, 2 points. From y back round to x is three quarters, 31 points.
    const struct { const kglVector4 *end, *start; size_t points; } cases[] = {
        {nullptr, nullptr, 41u}, {&y, &x, 11u}, {&nearX, &x, 2u}, {&x, &y, 31u}};
    for (const auto& k : cases) {
        kglRecordingLorix display;
        // The ellipse has semi-axes 2 along u (x) and 1 along v (y), so nearX is the point at
        // parameter 0.1.
        kglDrawEllipseArc(display, 2, 1, k.end, k.start, v, u, c);
        auto primitives = display.Primitives();
        ASSERT_EQ(primitives.size(), 1u);
        EXPECT_EQ(primitives[0].vertices.size(), k.points);
        if (k.start) ExpectPoint(primitives[0].vertices.front(), k.start->x, k.start->y, 0);
        if (k.end) ExpectPoint(primitives[0].vertices.back(), k.end->x, k.end->y, 0);
    }
}

TEST(kglHandlesTest, FullCircleLiesAcrossItsNormal)
{
    kglRecordingLorix display;
    const kglVector4 normal{0, 0, 1, 1}, centre{1, 2, 3, 1};
    // With no ends, the whole circle is drawn: 41 points, all at z = 3 and at distance 2 from (1,
    // 2).
    kglDrawCircleArc(display, 2, nullptr, nullptr, centre, normal);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 1u);
    ASSERT_EQ(primitives[0].vertices.size(), 41u);
    for (const auto& p : primitives[0].vertices) {
        EXPECT_NEAR(p.z, 3, 1e-6);
        EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 2, 1e-5);
    }
}

TEST(kglHandlesTest, GizmoBeyondAFullTurnDrawsTheDisc)
{
    kglRecordingLorix display;
    // An angle of 400 goes past a full turn, so a closed disc is drawn instead: the centre plus 65
    // rim points starting and ending at (1, 0, 0). Polygon stipple is off afterwards.
    kglDrawArcGizmo(display, {0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, 1, 400, {1, 0, 0, 1});
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0].kind, kglLX_TriangleFan);
    ASSERT_EQ(primitives[0].vertices.size(), 66u);
    ExpectPoint(primitives[0].vertices[1], 1, 0, 0);
    ExpectPoint(primitives[0].vertices[65], 1, 0, 0);
    EXPECT_FALSE(display.IsServiceEnabled(kglLX_PolygonStipple));
}

TEST(kglHandlesTest, FrameFromDirectionPicksItsHelperAxis)
{
    // The z axis always maps onto the direction. The other two axes come out negated or rotated,
    // as the two cases show, and both frames stay right-handed: (-x) × (-y) = z and (-y) × (-z) =
    // x.
    const struct { kglVector4 d, x, y; } cases[] = {
        {{0, 0, 1, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}},
        {{1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}},
    };
    for (const auto& c : cases) {
        kglMatrix44 m;
        kglFrameFromDirection({0, 0, 0, 1}, c.d, m);
        kglVector4 axes[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        // These are directions, so the frame's origin does not enter.
        m.TransformVectorsInPlace(axes, 3);
        ExpectPoint(axes[0], c.x.x, c.x.y, c.x.z);
        ExpectPoint(axes[1], c.y.x, c.y.y, c.y.z);
        ExpectPoint(axes[2], c.d.x, c.d.y, c.d.z);
    }
}

TEST(kglHandlesTest, PolylinesAreOneStripEach)
{
    kglPolylineList list;
    list.SetCount(2, 1);
    list[0].Append({0, 0, 0, 1});
    list[0].Append({1, 0, 0, 1});
    list[1].Append({0, 1, 0, 1});
    kglRecordingLorix display;
    // A polyline with a single point still gets its own strip.
    kglDrawPolylines(display, list);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].vertices.size(), 2u);
    EXPECT_EQ(primitives[1].vertices.size(), 1u);
}

}  // namespace

namespace {

TEST(kglHandlesTest, EdgeMidHandleIsACrossAndASquareAboutTheFaceMiddle)
{
    kglRecordingLorix display;
    // The face x = 0 of a box 2 along y and 4 along z, given among other corners.
    const kglVector4 corners[5] = {{9, 9, 9, 1}, {0, 0, 0, 1}, {0, 2, 0, 1}, {0, 2, 4, 1}, {0, 0, 4, 1}};
    // Index 0 is a decoy that the four indices skip. The face middle is (0, 1, 2). The cross and
    // the square reach ±0.2 along y and ±0.4 along z, which is a tenth of the edge lengths 2 and
    // 4.
    kglDrawEdgeMidHandle(display, 1, 2, 3, 4, corners);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].kind, kglLX_Lines);
    EXPECT_EQ(primitives[1].kind, kglLX_LineLoop);
    const double cross[4][3] = {{0, 0.8, 2}, {0, 1.2, 2}, {0, 1, 1.6}, {0, 1, 2.4}};
    const double square[4][3] = {{0, 0.8, 1.6}, {0, 1.2, 1.6}, {0, 1.2, 2.4}, {0, 0.8, 2.4}};
    ASSERT_EQ(primitives[0].vertices.size(), 4u);
    ASSERT_EQ(primitives[1].vertices.size(), 4u);
    for (int i = 0; i < 4; i++) {
        ExpectPoint(primitives[0].vertices[size_t(i)], cross[i][0], cross[i][1], cross[i][2]);
        ExpectPoint(primitives[1].vertices[size_t(i)], square[i][0], square[i][1], square[i][2]);
    }
}

}  // namespace
