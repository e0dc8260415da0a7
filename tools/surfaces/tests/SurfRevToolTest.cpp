// The surface of rotation through the world: turns of lines about the axes the tool is given,
// the angle handles, the axis that follows or starts on the picked curve, and the history.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglHistory.h"
#include "tools/surfaces/MT_SurfRev.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

using Rev = MT_SurfRev;

class SurfRevTest : public SurfaceToolTest {
protected:
    void SetUp() override
    {
        // The remembered angles are static and carry over to each new tool, so they are reset
        // before every test to keep one test's angles out of the next.
        Rev::rememberedStart = 0;
        Rev::rememberedEnd = 360;
        SurfaceToolTest::SetUp();
    }

    // A curve leaf of straight segments, one curve each; a curve of one repeated point is
    // degenerate.
    kglLeaf* Lines(const std::vector<std::pair<kglVector4, kglVector4>>& lines, int32_t flags = 0)
    {
        // The first line comes from Segment. Each further line is added as a new description
        // holding an order-2 curve with clamped knots {0, 0, 1, 1}, and the flags are set only on
        // the first description.
        kglLeaf* leaf = Segment(lines[0].first, lines[0].second);
        for (size_t k = 1; k < lines.size(); k++) {
            auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
            desc->mshPoints.Append(lines[k].first);
            desc->mshPoints.Append(lines[k].second);
            for (double knot : {0.0, 0.0, 1.0, 1.0})
                desc->mshKnots.Append(knot);
            desc->nOrder = 2;
        }
        Desc(leaf, 0).nFlags = flags;
        return leaf;
    }
    static kglLKLD_NurbsCurveDesc& Desc(kglLeaf* leaf, int i)
    {
        return *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_GET_DESC, i));
    }

    // The tool with the curve picked, then the axis and angles set as the page sets them.
    Rev* Turn(kglLeaf* curve, kglVector4 a, kglVector4 b, double start, double end, bool exact)
    {
        Rev* tool = Start<Rev>();
        // The first pick also places the axis on the curve, so axisStart and the angles are
        // written afterwards. They are set without messages, and the final AXIS_END change
        // rebuilds with all of them.
        tool->params[Rev::CURVE].value = curve;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Rev::CURVE), 1);
        tool->axisStart = a;
        tool->start = start;
        tool->end = end;
        if (exact)
            UseExactArcs(tool->representation);
        EXPECT_EQ(Change(tool, tool->axisEnd, b, Rev::AXIS_END), 1);
        return tool;
    }

    static int SurfaceCount(Rev* tool)
    {
        int n = 0;
        // Descriptions are counted until GET_DESC returns none.
        while (tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, n))
            n++;
        return n;
    }

    // The point at fractions of the surface's knot ranges.
    static kglVector4 AtFraction(kglLKLD_NurbsSurfDesc& s, double fu, double fv)
    {
        const auto& u = s.mshKnotsU;
        const auto& v = s.mshKnotsV;
        // The valid range of a clamped spline runs from knot order - 1 to knot count - order; for
        // knots {0, 0, 1, 1} at order 2 that is u[1] = 0 to u[2] = 1.
        const double u0 = u[s.nOrderU - 1], u1 = u[u.GetCount() - uint32_t(s.nOrderU)];
        const double v0 = v[s.nOrderV - 1], v1 = v[v.GetCount() - uint32_t(s.nOrderV)];
        return At(s, u0 + fu * (u1 - u0), v0 + fv * (v1 - v0));
    }

    // The largest distance from the z axis through (cx, cy) minus r over a grid of the surface.
    static double OffRadius(kglLKLD_NurbsSurfDesc& s, double cx, double cy, double r)
    {
        // The surface is sampled on a 9 by 5 grid.
        double worst = 0;
        for (int i = 0; i <= 8; i++)
            for (int j = 0; j <= 4; j++) {
                const kglVector4 p = AtFraction(s, i / 8.0, j / 4.0);
                worst = std::max(worst, std::fabs(std::hypot(p.x - cx, p.y - cy) - r));
            }
        return worst;
    }
};

const kglVector4 kAxisFoot{0, 0, 0, 1}, kAxisTop{0, 0, 1, 1};

TEST_F(SurfRevTest, LinesTurnedAboutTheirAxesGiveTheSurfacesExpected)
{
    const struct {
        const char* name;
        kglVector4 p0, p1, a, b;
        double start, end;
        std::function<void(Rev*, kglLKLD_NurbsSurfDesc&)> check;
    } cases[] = {
        {"quarter cylinder", {1, 0, 0, 1}, {1, 0, 2, 1}, kAxisFoot, kAxisTop, 0, 90,
         [](Rev*, kglLKLD_NurbsSurfDesc& s) {
             ASSERT_EQ(s.nPointsU, 3u);
             ASSERT_EQ(s.nPointsV, 2u);
             // A quarter turn is one rational quadratic span. The middle point (1, 1, z) is where
             // the tangents at 0 and 90 degrees cross, and its weight is cos 45 degrees.
             EXPECT_EQ(s.nOrderU, 3);
             EXPECT_EQ(s.nOrderV, 2);
             for (uint32_t row = 0; row < 2; row++) {
                 const double z = 2.0 * row;
                 ExpectNear(s.mshPoints[3 * row], {1, 0, z, 1});
                 ExpectNear(s.mshPoints[3 * row + 1], {1, 1, z, 1});
                 EXPECT_NEAR(s.mshPoints[3 * row + 1].w, 0.7071068, 1e-7);
                 ExpectNear(s.mshPoints[3 * row + 2], {0, 1, z, 1});
             }
             EXPECT_LT(OffRadius(s, 0, 0, 1), 1e-9);
         }},
        {"three quarters of a cone", {1, 0, 0, 1}, {2, 0, 1, 1}, kAxisFoot, kAxisTop, 0, 270,
         [](Rev*, kglLKLD_NurbsSurfDesc& s) { ExpectNear(AtFraction(s, 0.5, 0.5), {-1.0606602, 1.0606602, 0.5, 1}, 1e-7); }},
        {"half turn about a shifted axis", {3, 0, 0, 1}, {3, 0, 2, 1}, {1, 0, 0, 1}, {1, 0, 1, 1}, 0, 180,
         [](Rev*, kglLKLD_NurbsSurfDesc& s) {
             // The line at x = 3 is 2 from the axis at x = 1, so halfway through a half turn it
             // reaches (1, 2).
             for (double fv : {0.0, 0.5, 1.0})
                 ExpectNear(AtFraction(s, 0.5, fv), {1, 2, 2 * fv, 1});
         }},
        {"end below start runs past 360", {1, 0, 0, 1}, {1, 0, 2, 1}, kAxisFoot, kAxisTop, 270, 90,
         [](Rev*, kglLKLD_NurbsSurfDesc& s) { ExpectNear(AtFraction(s, 0.5, 0.5), {1, 0, 1, 1}); }},
        {"axis points closer than the tolerance", {1, 0, 0, 1}, {1, 0, 2, 1}, {2, 2, 2, 1}, {2, 2, 2.0005, 1}, 0, 90,
         [](Rev* tool, kglLKLD_NurbsSurfDesc&) { ExpectNear(tool->axisEnd, {2, 2, 3, 1}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rev* tool = Turn(Segment(c.p0, c.p1), c.a, c.b, c.start, c.end, true);
        ASSERT_EQ(SurfaceCount(tool), 1);
        // Turns of less than a full circle leave the flags at 0.
        EXPECT_EQ(Surface(tool).nFlags, 0);
        c.check(tool, Surface(tool));
    }
}

TEST_F(SurfRevTest, FullTurnsAreFlaggedPeriodicAndSegmentsSitOutsideTheCircle)
{
    Rev* tool = Turn(Segment({1, 0, 0, 1}, {1, 0, 1, 1}), kAxisFoot, kAxisTop, 0, 360, false);
    kglLKLD_NurbsSurfDesc& s = Surface(tool);
    // Without exact arcs, a full turn gives eight points, each 1.0823922 = 1 / cos 22.5 degrees
    // from the axis, so they lie outside the unit circle. The flag is 1.
    EXPECT_EQ(s.nFlags, 1);
    ASSERT_EQ(s.nPointsU, 8u);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_NEAR(std::hypot(s.mshPoints[i].x, s.mshPoints[i].y), 1.0823922, 1e-7);

    Rev* closed = Turn(Lines({{{1, 0, 0, 1}, {1, 0, 1, 1}}}, NURBS_DESC_PERIODIC), kAxisFoot, kAxisTop, 120, 120, true);
    // Equal start and end count as a full turn here. With a periodic curve the flags become 3, and
    // an open turn of the same curve gives 2.
    EXPECT_EQ(Surface(closed).nFlags, 3);
    Rev* open = Turn(Lines({{{1, 0, 0, 1}, {1, 0, 1, 1}}}, NURBS_DESC_PERIODIC), kAxisFoot, kAxisTop, 0, 90, true);
    EXPECT_EQ(Surface(open).nFlags, 2);
}

TEST_F(SurfRevTest, DegenerateInvalidAndNonFiniteCurvesGiveNoSurface)
{
    // The middle curve repeats one point and is skipped, so two surfaces are built.
    kglLeaf* curves = Lines({{{1, 0, 0, 1}, {1, 0, 1, 1}}, {{3, 3, 3, 1}, {3, 3, 3, 1}}, {{2, 0, 0, 1}, {2, 0, 1, 1}}});
    Rev* tool = Turn(curves, kAxisFoot, kAxisTop, 0, 90, true);
    EXPECT_EQ(SurfaceCount(tool), 2);

    // A NaN point in curve 0 and a missing knot in curve 2 drop both remaining surfaces, yet the
    // change still replies 1.
    Desc(curves, 0).mshPoints[1].z = NAN;
    Desc(curves, 2).mshKnots.Remove(0, 1);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_EQ(SurfaceCount(tool), 0);

    // Nor does a NaN axis reach the surfaces.
    Desc(curves, 0).mshPoints[1].z = 1;
    tool->axisStart.x = NAN;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Rev::AXIS_END), 1);
    EXPECT_EQ(SurfaceCount(tool), 0);
}

TEST_F(SurfRevTest, AngleHandlesOnThePositiveXAxisGiveTheEndOfTheirRange)
{
    Rev* tool = Turn(Segment({1, 0, 0, 1}, {1, 0, 1, 1}), kAxisFoot, kAxisTop, 30, 200, true);
    // A handle on +x maps to the end of its range: 360 for the end and 0 for the start. (0, -3, 0)
    // gives 270, after which the end handle is redrawn at 360 degrees on the line's radius of 1.
    EXPECT_EQ(Change(tool, Rev::endHandle, kglVector4{2, 0, 0, 1}, Rev::END_HANDLE), 1);
    EXPECT_EQ(tool->end, 360);
    EXPECT_EQ(Change(tool, Rev::startHandle, kglVector4{2, 0, 0, 1}, Rev::START_HANDLE), 1);
    EXPECT_EQ(tool->start, 0);
    EXPECT_EQ(Change(tool, Rev::startHandle, kglVector4{0, -3, 0, 1}, Rev::START_HANDLE), 1);
    EXPECT_NEAR(tool->start, 270, 1e-9);
    ExpectNear(Rev::endHandle, {1, 0, 0, 1}, 1e-9);

    // A count of 5000 is held at 1000.
    tool->representation[0] = 0, tool->representation[1] = 1;
    EXPECT_EQ(Change(tool, tool->segments, 5000, Rev::SEGMENTS), 1);
    EXPECT_EQ(tool->segments, 1000);
}

TEST_F(SurfRevTest, TheFirstPickPutsTheAxisOnTheCurveAndAxisChoicesKeepItThere)
{
    Rev* tool = Start<Rev>();
    EXPECT_EQ(SurfaceCount(tool), 0);
    tool->params[Rev::CURVE].value = Segment({1, 2, 3, 1}, {1, 2, 5, 1});
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Rev::CURVE), 1);
    // The first pick starts the axis at the curve's first point and ends it one unit along z.
    ExpectNear(tool->axisStart, {1, 2, 3, 1});
    ExpectNear(tool->axisEnd, {1, 2, 4, 1});
    std::fill(std::begin(tool->axisChoice), std::end(tool->axisChoice), 0);
    // Axis choice 0 points the axis along x and choice 1 along y. Only axisChoice[0] is cleared,
    // so the y direction survives the move of axisStart to the origin.
    EXPECT_EQ(Change(tool, tool->axisChoice[0], 1, Rev::AXIS_CHOICE), 1);
    ExpectNear(tool->axisEnd, {2, 2, 3, 1});
    tool->axisChoice[0] = 0;
    EXPECT_EQ(Change(tool, tool->axisChoice[1], 1, Rev::AXIS_CHOICE), 1);
    ExpectNear(tool->axisEnd, {1, 3, 3, 1});
    EXPECT_EQ(Change(tool, tool->axisStart, kglVector4{0, 0, 0, 1}, Rev::AXIS_START), 1);
    ExpectNear(tool->axisEnd, {0, 1, 0, 1});

    // Picked while the page's input loop runs, the axis choice is applied again: the view
    // frame's second vector.
    server.inputParam = Rev::CURVE;
    Rev* second = Start<Rev>();
    second->params[Rev::CURVE].value = Segment({4, 4, 4, 1}, {4, 4, 5, 1});
    EXPECT_EQ(second->Send(MT_MSG_CHANGED, Rev::CURVE), 1);
    ExpectNear(second->axisStart, {4, 4, 4, 1});
    ExpectNear(second->axisEnd, {4, 5, 4, 1});
    server.inputParam = -1;

    kglFastMesh<kglVector4*> points;
    // The reply is 0, and the two editable points are the axis ends themselves.
    EXPECT_EQ(tool->Send(MT_MSG_EDIT_POINTS, &points), 0);
    ASSERT_EQ(points.GetCount(), 2u);
    EXPECT_EQ(points[0], &tool->axisStart);
    EXPECT_EQ(points[1], &tool->axisEnd);
}

TEST_F(SurfRevTest, TheManipulatorOfAnAngleHandleSitsOnTheAxisFacingTheHandle)
{
    Rev* tool = Turn(Segment({1, 0, 0, 1}, {1, 0, 2, 1}), {0, 0, 3, 1}, {0, 0, 5, 1}, 90, 180, true);
    tool->direction = {1, 0, 0, 1};
    // The direction becomes axisEnd - axisStart = (0, 0, 2). The aux matrix then maps the origin
    // to the handle's foot on the axis and +x toward the handle.
    EXPECT_EQ(tool->Send(MT_MSG_COPY_MATRIX, Rev::START_HANDLE), 1);
    ExpectNear(tool->direction, {0, 0, 2, 1});
    kglVector4 probe[2] = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    world.GetAuxMatrix()->TransformPointsInPlace(probe, 2);
    // The handle of 90 degrees is (0, 1, 0): its foot on the axis is the origin.
    ExpectNear(probe[0], {0, 0, 0, 1});
    ExpectNear(probe[1], {0, 1, 0, 1});
}

TEST_F(SurfRevTest, TheSurfaceFollowsItsCurveThroughTheHistory)
{
    kglLeaf* curve = Segment({1, 0, 0, 1}, {1, 0, 2, 1});
    Rev* tool = Turn(curve, kAxisFoot, kAxisTop, 0, 90, true);

    Desc(curve, 0).mshPoints[1] = {2, 0, 2, 1};
    // The update reaches the tool as a consumer of the curve, so the top edge follows the moved
    // point to radius 2 at z = 2.
    kglPropagateUpdate(curve, MT_MSG_CHANGED);
    for (double fu : {0.0, 0.3, 1.0}) {
        const kglVector4 p = AtFraction(Surface(tool), fu, 1);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-9);
        EXPECT_NEAR(p.z, 2, 1e-9);
    }

    // Another curve leaf moved by (5, 0, 0): the axis keeps its place in the world.
    kglLeaf* moved = Segment({1, 0, 0, 1}, {1, 0, 2, 1});
    moved->matrix.Translate({5, 0, 0, 1});
    EXPECT_EQ(Change(tool, tool->params[Rev::CURVE].value, static_cast<void*>(moved), Rev::CURVE), 1);
    // The axis is expressed in the curve's frame, so a leaf shifted by (5, 0, 0) holds the world
    // origin axis at (-5, 0, 0). The tool leaves the old curve's consumers and joins the new
    // one's.
    ExpectNear(tool->axisStart, {-5, 0, 0, 1});
    ExpectNear(tool->axisEnd, {-5, 0, 1, 1});
    EXPECT_EQ(curve->consumers.IndexOf(tool, 0), -1);
    EXPECT_NE(moved->consumers.IndexOf(tool, 0), -1);

    // Its own result is refused as the curve.
    EXPECT_EQ(Change(tool, tool->params[Rev::CURVE].value, static_cast<void*>(tool->resultLeaf), Rev::CURVE), 1);
    // Choosing its own result clears the curve and removes every surface.
    EXPECT_EQ(tool->params[Rev::CURVE].value, nullptr);
    EXPECT_EQ(SurfaceCount(tool), 0);

    EXPECT_EQ(Change(tool, tool->params[Rev::CURVE].value, static_cast<void*>(moved), Rev::CURVE), 1);
    EXPECT_EQ(SurfaceCount(tool), 1);
    // Deleting the picked curve clears both the parameter and the input and empties the result.
    delete moved;
    EXPECT_EQ(tool->params[Rev::CURVE].value, nullptr);
    EXPECT_EQ(tool->input, nullptr);
    EXPECT_EQ(SurfaceCount(tool), 0);
}

TEST_F(SurfRevTest, ANewToolStartsWithTheAnglesTheLastOneUsed)
{
    Turn(Segment({1, 0, 0, 1}, {1, 0, 2, 1}), kAxisFoot, kAxisTop, 45, 270, true);
    // The registry builds a fresh tool whose angles come from the static remembered values that
    // the last Turn left at 45 and 270.
    auto* next = static_cast<Rev*>(kglToolRegistryNewById(Rev::kToolId));
    EXPECT_EQ(next->start, 45);
    EXPECT_EQ(next->end, 270);
    next->Release();
}

}  // namespace
