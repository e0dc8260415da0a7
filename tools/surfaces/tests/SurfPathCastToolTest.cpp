// The path cast through the world: a circle cast onto a plane along each kind of direction,
// polylines cast segment by segment, collapsed nets refused, the history; and the check for
// collapsed nets on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglHistory.h"
#include "tools/surfaces/MT_SurfPathCast.h"
#include "tools/surfaces/kglLongestCoincidentRun.h"
#include "tools/surfaces/kglSurfaceTool.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

using Cast = MT_SurfPathCast;

// Checks kglLongestCoincidentRun on small nets, then casts curves onto surfaces with the path-cast
// tool. The fixture builds a circle, a polyline and a clamped surface net as leaves of the test
// world; Start sets the curves and surfaces parameters and runs a full recompute, Choose leaves a
// single direction option set, Count reads how many curves the result holds and OffCircle samples
// the first of them. The cast tests move a circle along the default, z-axis and from-to
// directions, split polylines, refuse a net with a collapsed row and follow the inputs through the
// history.
TEST(LongestCoincidentRun, CountsInnerRunsAndPassesOverPoles)
{
    const kglVector4 same{7, 7, 7, 1};
    auto net = [](int rows, int rowLength) {
        std::vector<kglVector4> points;
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < rowLength; c++)
                points.push_back({double(c), double(r), double(r * c), 1});
        return points;
    };
    std::vector<kglVector4> distinct = net(4, 4), rowRun = net(4, 4), pole = net(4, 4), columnRun = net(4, 4);
    // Three points at the start of the second row are made equal, an inner run the count must
    // report as 3.
    for (int c = 0; c < 3; c++)
        rowRun[4 + c] = same;
    // The whole first row collapses to one point, a pole, which is passed over and gives 1 rather
    // than 4.
    for (int c = 0; c < 4; c++)
        pole[c] = same;
    // Column 1's first three rows are made equal, a run found only when the count goes columnwise.
    for (int r = 0; r < 3; r++)
        columnRun[4 * r + 1] = same;
    std::vector<kglVector4> small = net(2, 2);
    const struct {
        const char* name;
        const std::vector<kglVector4>* points;
        uint32_t rowLength;
        int columnwise, k;
        uint32_t expected;
    } cases[] = {
        {"empty", nullptr, 4, 0, 2, 1},      {"distinct", &distinct, 4, 0, 2, 1},
        {"row run", &rowRun, 4, 0, 2, 3},    {"pole", &pole, 4, 0, 1, 1},
        {"column run", &columnRun, 4, 1, 2, 3}, {"two by two", &small, 2, 0, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty case passes null and 0 and still expects 1, as for a net with no coincident
        // points.
        const kglVector4* points = c.points ? c.points->data() : nullptr;
        const uint32_t count = c.points ? uint32_t(c.points->size()) : 0;
        EXPECT_EQ(kglLongestCoincidentRun(points, count, c.rowLength, c.columnwise, c.k), c.expected);
    }
}

class PathCastTest : public SurfaceToolTest {
protected:
    // A curve leaf holding the circle of radius r about the centre, parallel to z = 0.
    kglLeaf* Circle(kglVector4 centre, double r)
    {
        kglNURBS circle;
        EXPECT_TRUE(circle.SetCircle(centre, r));
        kglLeaf* leaf = NewLeaf(0);
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (const kglVector4& p : *circle.GetPoints())
            desc->mshPoints.Append(p);
        for (double k : *circle.GetUKnots())
            desc->mshKnots.Append(k);
        desc->nOrder = int32_t(circle.GetUOrder());
        return leaf;
    }
    kglLeaf* Polyline(const std::vector<kglVector4>& points, int32_t flags)
    {
        kglLeaf* leaf = NewLeaf(0);
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        // Order-2 clamped knots: three points give {0, 0, 1, 2, 2}, one knot per point plus a
        // repeated knot at each end.
        desc->mshKnots.Append(0);
        for (size_t k = 0; k < points.size(); k++) {
            desc->mshPoints.Append(points[k]);
            desc->mshKnots.Append(double(k));
        }
        desc->mshKnots.Append(double(points.size() - 1));
        desc->nOrder = 2;
        desc->nFlags = flags;
        return leaf;
    }
    // A surface leaf of one net, rows of uCount points, with clamped uniform knots.
    kglLeaf* Net(const std::vector<kglVector4>& points, uint32_t uCount, int32_t orderU, int32_t orderV)
    {
        kglLeaf* leaf = NewLeaf(1);
        auto* s = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        // vCount counts whole rows only, so the point count must be a multiple of uCount.
        const uint32_t vCount = uint32_t(points.size()) / uCount;
        EXPECT_TRUE(kglSetClampedNet(*s, uint32_t(orderU), uint32_t(orderV), uCount, vCount));
        for (const kglVector4& p : points)
            s->mshPoints.Append(p);
        kglClearPointFlags(*s);
        return leaf;
    }
    kglLeaf* Plane() { return Net({{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}, {10, 10, 0, 1}}, 2, 2, 2); }
    kglLeaf* NewLeaf(int kind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }

    Cast* Start(kglLeaf* curves, kglLeaf* surfaces)
    {
        Cast* tool = CurveToolTest::Start<Cast>();
        tool->params[Cast::CURVES].value = curves;
        tool->params[Cast::SURFACES].value = surfaces;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        return tool;
    }
    static void Choose(Cast* tool, int option)
    {
        // Clearing every option first leaves exactly the chosen direction set.
        std::fill(std::begin(tool->options), std::end(tool->options), 0);
        tool->options[option] = 1;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Cast::DIRECTION), 1);
    }
    static int Count(Cast* tool)
    {
        return int(reinterpret_cast<kglLKLD_NurbsCurve*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA))->mshpCurves.GetCount());
    }
    // The farthest point of the first cast curve from the distance r about the centre.
    static double OffCircle(Cast* tool, kglVector4 centre, double r)
    {
        double worst = 0;
        for (const kglVector4& p : Sample(Desc(tool), 32))
            worst = std::max(worst, std::fabs(p.Distance(centre) - r));
        return worst;
    }
};

TEST_F(PathCastTest, ACircleIsCastOnceAlongEachKindOfDirection)
{
    kglLeaf* circle = Circle({2, 2, 5, 1}, 0.5);
    Cast* tool = Start(circle, Plane());
    ASSERT_EQ(Count(tool), 1);
    EXPECT_LT(OffCircle(tool, {2, 2, 0, 1}, 0.5), 1e-3);

    Choose(tool, Cast::Z_AXIS);
    ASSERT_EQ(Count(tool), 1);
    EXPECT_LT(OffCircle(tool, {2, 2, 0, 1}, 0.5), 1e-3);

    tool->from = {0, 0, 0, 1};
    // With from at the origin, moving to sets the direction (0, 1, -1); cast from z = 5 down to
    // the plane it shifts y by 5, so the circle lands about (2, 7, 0), and every fixed direction
    // option is cleared.
    EXPECT_EQ(Change(tool, tool->to, kglVector4{0, 1, -1, 1}, Cast::TO), 1);
    for (int32_t option : tool->options)
        EXPECT_EQ(option, 0);
    ASSERT_EQ(Count(tool), 1);
    EXPECT_LT(OffCircle(tool, {2, 7, 0, 1}, 0.5), 1e-3);

    // A to equal to from gives no direction: the tool moves to one unit above from and casts
    // nothing.
    EXPECT_EQ(Change(tool, tool->to, tool->from, Cast::TO), 1);
    ExpectNear(tool->to, tool->from + kglVector4{0, 0, 1, 1});
    EXPECT_EQ(Count(tool), 0);
}

TEST_F(PathCastTest, PolylinesAreCastSegmentBySegmentAndJoined)
{
    const std::vector<kglVector4> points = {{1, 1, 5, 1}, {3, 1, 5, 1}, {3, 3, 5, 1}};
    // flags 1 yields one more cast piece than flags 0 for the same two segments; either way the
    // first piece is joined at an end.
    for (auto [flags, expected] : {std::pair{0, 2}, std::pair{1, 3}}) {
        SCOPED_TRACE(flags);
        Cast* tool = Start(Polyline(points, flags), Plane());
        ASSERT_EQ(Count(tool), expected);
        auto& first = *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
        EXPECT_TRUE(first.rgJoin[0].pCurve || first.rgJoin[1].pCurve);
    }
}

TEST_F(PathCastTest, ACollapsedNetStopsTheCastWithAMessage)
{
    std::vector<kglVector4> points;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            points.push_back({3.0 * c, 3.0 * r, 0, 1});
    // Three points of the second row collapse to one, an inner run the cast must refuse.
    for (int c = 0; c < 3; c++)
        points[4 + c] = {4, 4, 0, 1};
    Cast* tool = Start(Circle({2, 2, 5, 1}, 0.5), Plane());
    // Earlier message boxes are cleared so only the one from this change is counted.
    server.boxes.clear();
    EXPECT_EQ(Change(tool, tool->params[Cast::SURFACES].value, static_cast<void*>(Net(points, 4, 3, 2)), Cast::SURFACES),
              0);
    EXPECT_EQ(server.boxes.size(), 1u);
    EXPECT_EQ(Count(tool), 0);
}

TEST_F(PathCastTest, TheCastFollowsItsInputsThroughTheHistory)
{
    kglLeaf* circle = Circle({2, 2, 5, 1}, 0.5);
    kglLeaf* plane = Plane();
    Cast* tool = Start(circle, plane);
    circle->matrix.Translate({1, 0, 0, 1});
    kglPropagateUpdate(circle, MT_MSG_CHANGED);
    ASSERT_EQ(Count(tool), 1);
    EXPECT_LT(OffCircle(tool, {3, 2, 0, 1}, 0.5), 1e-3);

    EXPECT_EQ(tool->Send(MT_MSG_CHANGING, -1), 0);
    delete plane;
    // Deleting the plane leaf clears the surfaces parameter and empties the result.
    EXPECT_EQ(tool->params[Cast::SURFACES].value, nullptr);
    EXPECT_EQ(Count(tool), 0);
}

}  // namespace
