// The planar surface tool: the first recompute's unit square, corners, edge handles and typed
// sizes keeping the rectangle axis-aligned, and the even net of chosen counts and orders.
#include "KGL_Lorix/kglRecordingLorix.h"
#include "scene/draw/kglHitRecord.h"
#include "tools/surfaces/MT_SurfPlane.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

using PlaneTest = SurfaceToolTest;

TEST_F(PlaneTest, StartsAsTheUnitSquareOfFourBilinearPoints)
{
    auto* plane = Start<MT_SurfPlane>();
    kglLKLD_NurbsSurfDesc& s = Surface(plane);
    // The first build lays the four corners out as a unit square in the z = 0 plane with unit
    // weights, ordered x before y, so mesh point 1 is (1, 0, 0) and mesh point 2 is (0, 1, 0).
    EXPECT_EQ(plane->Send(MT_MSG_KIND), 1);
    EXPECT_EQ(std::u16string(s.strName.GetBuffer()), u"Plane");
    ASSERT_EQ(s.mshPoints.GetCount(), 4u);
    const kglVector4 corners[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    for (int i = 0; i < 4; i++) {
        ExpectNear(s.mshPoints[i], corners[i]);
        EXPECT_EQ(s.mshPoints[i].w, 1);
    }
    // The tool's own corner array has indices 1 and 2 swapped relative to the mesh: its point 1 is
    // (0, 1, 0) and its point 2 is (1, 0, 0).
    ExpectNear(plane->points[1], {0, 1, 0, 1});
    ExpectNear(plane->points[2], {1, 0, 0, 1});
    // Knots {0, 0, 1, 1} with order 2 are clamped and linear in each direction, so the four points
    // form a single bilinear patch.
    EXPECT_EQ(KnotsU(s), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(KnotsV(s), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(s.nOrderU, 2);
    EXPECT_EQ(s.mshPointFlags.GetCount(), 4u);
}

TEST_F(PlaneTest, TheInputCornerSetsWidthAndHeightInThePlane)
{
    auto* plane = Start<MT_SurfPlane>();
    // The refresh count is taken before the change so the last check can show the change added no
    // whole-page refresh.
    const int refreshed = server.refreshes;
    // Moving corner C3 to (3, -2, 5) gives width 3 and a negative height of -2, and the z of 5 is
    // dropped; the centre of that rectangle from the origin is (1.5, -1).
    Change(plane, plane->points[3], {3, -2, 5, 1}, MT_SurfPlane::C3);
    EXPECT_EQ(plane->width, 3);
    EXPECT_EQ(plane->height, -2);
    for (const kglVector4& p : plane->points)
        EXPECT_EQ(p.z, 0);
    ExpectNear(At(Surface(plane), 0.5, 0.5), {1.5, -1, 0, 1});
    EXPECT_EQ(server.refreshes, refreshed) << "the page is refreshed per control, not as a whole";
}

// Counts and orders: {u count, u order, knots, x of the points along u}.
struct NetCase {
    // With width 3, the first case's five points with order 3 sit 3 / 4 = 0.75 apart under knots
    // rising by 1 between clamped ends. The second case asks for 2 points at order 4, and the
    // build raises that to 4 points, 1 apart.
    int32_t count, order;
    std::vector<double> knots, xs;
};

class PlaneNetTest : public SurfaceToolTest, public ::testing::WithParamInterface<NetCase> {};

TEST_P(PlaneNetTest, SpacesThePointsEvenlyWithClampedKnots)
{
    const NetCase& c = GetParam();
    auto* plane = Start<MT_SurfPlane>();
    Change(plane, plane->width, 3.0, MT_SurfPlane::WIDTH);
    // The order is written without a change message, so the COUNT_U change that follows is the
    // rebuild that reads it.
    plane->orders[0] = c.order;
    Change(plane, plane->counts[0], c.count, MT_SurfPlane::COUNT_U);
    kglLKLD_NurbsSurfDesc& s = Surface(plane);
    EXPECT_EQ(KnotsU(s), c.knots);
    ASSERT_EQ(s.nPointsU, c.xs.size());
    EXPECT_EQ(s.nPointsV, 2u);
    EXPECT_EQ(s.nOrderU, c.order);
    for (uint32_t j = 0; j < s.nPointsU; j++)
        EXPECT_NEAR(s.mshPoints[s.nPointsU + j].x, c.xs[j], 1e-9);
    EXPECT_EQ(plane->counts[0], c.count) << "the raised count is the build's, not the parameter's";
}

INSTANTIATE_TEST_SUITE_P(Counts, PlaneNetTest,
                         ::testing::Values(NetCase{5, 3, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0.75, 1.5, 2.25, 3}},
                                           NetCase{2, 4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 2, 3}}));

TEST_F(PlaneTest, AnEdgeHandleMovesItsEdgeAndEveryHandleIsAMidpointAgain)
{
    auto* plane = Start<MT_SurfPlane>();
    // Handle 6 is the midpoint of corners 0 and 1. Moving it to x = -2 moves that edge there while
    // corners 2 and 3 stay at x = 1, giving width 3; the y of 7 does not change the height of 1.
    plane->points[6].x = -2;
    plane->points[6].y = 7;
    plane->Send(MT_MSG_CHANGED, MT_SurfPlane::H01);
    const kglVector4* p = plane->points;
    EXPECT_EQ(p[0].x, -2);
    EXPECT_EQ(p[1].x, -2);
    EXPECT_EQ(plane->width, 3);
    EXPECT_EQ(plane->height, 1);
    for (auto [handle, a, b] : {std::tuple{4, 0, 2}, {5, 1, 3}, {6, 0, 1}, {7, 2, 3}})
        ExpectNear(p[handle], (p[a] + p[b]) * 0.5);
}

TEST_F(PlaneTest, ATypedWidthKeepsTheFirstCorner)
{
    auto* plane = Start<MT_SurfPlane>();
    // With corner 0 at (1, 1), a typed width of 5 holds that corner and puts corners 2 and 3 at x
    // = 1 + 5 = 6.
    Change(plane, plane->points[0], {1, 1, 0, 1}, MT_SurfPlane::C0);
    Change(plane, plane->width, 5.0, MT_SurfPlane::WIDTH);
    ExpectNear(plane->points[0], {1, 1, 0, 1});
    EXPECT_EQ(plane->points[2].x, 6);
    EXPECT_EQ(plane->points[3].x, 6);
}

TEST_F(PlaneTest, HandsOutTheHandlesOfItsPointParametersOnly)
{
    auto* plane = Start<MT_SurfPlane>();
    kglRecordingLorix display;
    // Only the hit's last word varies, and only parameters 2 through 9, the eight point
    // parameters, return a point.
    for (uint32_t param : {1, 2, 9, 10}) {
        const uint32_t words[] = {4, 0, 0, 1, 0, 0, param};
        kglHitRecord hit(words, display);
        kglVector4 out{};
        EXPECT_EQ(plane->Send(MT_MSG_GET_POINT, &hit, &out), param >= 2 && param <= 9) << param;
    }
    kglFastMesh<kglVector4*> list;
    plane->Send(MT_MSG_EDIT_POINTS, &list);
    ASSERT_EQ(list.GetCount(), 8u);
    // The list holds pointers into the tool's own points, so an editor moves them in place.
    EXPECT_EQ(list[7], &plane->points[7]);
}

TEST_F(PlaneTest, CountsAFileBringsBeyondWhatCanBeBuiltEmptyTheLeaf)
{
    auto* plane = Start<MT_SurfPlane>();
    // A negative count makes the change reply 0 and leaves no surface, and a count of 0 also
    // builds nothing; a count of 3 builds a net with 3 points along u.
    plane->counts[0] = -5;
    EXPECT_EQ(plane->Send(MT_MSG_CHANGED, MT_SurfPlane::COUNT_U), 0);
    EXPECT_FALSE(HasSurface(plane));
    Change(plane, plane->counts[0], 0, MT_SurfPlane::COUNT_U);
    EXPECT_FALSE(HasSurface(plane));
    EXPECT_EQ(Change(plane, plane->counts[0], 3, MT_SurfPlane::COUNT_U), 1);
    EXPECT_EQ(Surface(plane).nPointsU, 3u);
}

}  // namespace
