// The polyline tools: the open polyline's knots and hand-over, the rounded polyline's lines and
// fillet arcs, the radius limit, the page clamp, point editing with radii, the saved radii and
// the faults that leave an empty curve or refuse a hostile file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "leaves/kglNurbsKernel.h"
#include "tools/curves/MT_NurbsCurve.h"
#include "tools/curves/MT_PolyOpen.h"
#include "tools/curves/MT_PolyRacc.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

class PolylineTest : public CurveToolTest {
protected:
    // Copies the pointers held in the result leaf's mshpCurves into a vector, so the vector points
    // at the curves themselves rather than holding copies of them. It reads resultLeaf without
    // checking it, so it suits the rounded tool but not MT_PolyOpen, whose resultLeaf the first
    // test expects to be null.
    std::vector<kglLKLD_NurbsCurveDesc*> Curves(kglModelingTool* tool)
    {
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA));
        return std::vector<kglLKLD_NurbsCurveDesc*>(data->mshpCurves.begin(), data->mshpCurves.end());
    }

    // A rounded polyline through the points, every arc exact, the listed vertices selected and
    // given the radius.
    MT_PolyRacc* Rounded(std::initializer_list<kglVector4> points, std::initializer_list<uint32_t> selected,
                         double radius, bool closed = false)
    {
        // Every vertex is appended with w set to 0, and the selection loop below then sets w to 1
        // on the listed indices. The RADIUS change that follows expects the answer 1, so a failed
        // rebuild shows up in the helper and not later in the test.
        auto* tool = Start<MT_PolyRacc>();
        // Here the second item builds exact arcs.
        tool->representation[0] = 0;
        tool->representation[1] = 1;
        tool->closed[0] = closed;
        for (const kglVector4& p : points)
            tool->vertices.Append(kglVector4{p.x, p.y, p.z, 0});
        for (uint32_t i : selected)
            tool->vertices[i].w = 1;
        tool->radius = radius;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PolyRacc::RADIUS), 1);
        return tool;
    }

    // Order 2 is a straight piece between two control points. ExpectArc requires order 3, so any
    // piece that is not a line is checked as an arc.
    static bool IsLine(const kglLKLD_NurbsCurveDesc* curve) { return curve->nOrder == 2; }

    // Sample(curve, 60) gives 61 points, because Sample(desc, 3) in the first test gives four.
    // Checking every point's distance from the centre against the radius, to 1e-9, catches a curve
    // that meets the right ends but strays from the circle between them.
    void ExpectArc(kglLKLD_NurbsCurveDesc* curve, const kglVector4& centre, double radius, const kglVector4& from,
                   const kglVector4& to)
    {
        ASSERT_EQ(curve->nOrder, 3);
        std::vector<kglVector4> points = Sample(*curve, 60);
        ExpectNear(points.front(), from);
        ExpectNear(points.back(), to);
        for (const kglVector4& p : points)
            EXPECT_NEAR(kglLength3(p - centre), radius, 1e-9);
    }
};

}  // namespace

TEST_F(PolylineTest, AnOpenPolylineHasWholeNumberKnotsAndStaysOutOfTheHistory)
{
    // The tool is made through the registry by its id rather than through Start, so this test
    // attaches it and starts its mode itself and must release it at the end.
    auto* tool = static_cast<MT_PolyOpen*>(kglToolRegistryNewById(MT_PolyOpen::kToolId));
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
    EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 1);
    kglLeaf* leaf = tool->leaf;
    // The open polyline writes into its own leaf: the leaf has no producer, no separate result
    // leaf exists, and the leaf's editTool is set to the plain NURBS curve tool's id.
    EXPECT_EQ(leaf->producer, nullptr);
    EXPECT_EQ(tool->resultLeaf, nullptr);
    EXPECT_EQ(leaf->editTool, int32_t(MT_NurbsCurve::kToolId));
    EXPECT_NE(tool->params[MT_PolyOpen::POINTS].flags & MTP_FLAG_INPUT, 0u);
    kglLKLD_NurbsCurveDesc& desc = *tool->desc;
    // With no points yet the knot vector is just the two ends, each repeated twice for order 2.
    EXPECT_EQ(Knots(desc), (std::vector<double>{0, 0, 1, 1}));
    const kglVector4 vertices[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}};
    for (const kglVector4& v : vertices) {
        // Setting currentIndex to the point count makes each insert append at the end; the new
        // last point is then overwritten and a change is sent, so the knots are rebuilt.
        tool->params[MT_PolyOpen::POINTS].currentIndex = int32_t(desc.mshPoints.GetCount());
        ASSERT_EQ(tool->Send(MT_MSG_INSERT_ITEM, MT_PolyOpen::POINTS), 1);
        desc.mshPoints[desc.mshPoints.GetCount() - 1] = v;
        tool->Send(MT_MSG_CHANGED, MT_PolyOpen::POINTS);
    }
    EXPECT_EQ(desc.nOrder, 2);
    // For four points of order 2 there are 4 + 2 = 6 knots: each end appears twice and the inner
    // knots are the whole numbers 1 and 2. Vertex j therefore sits at parameter j, which is why
    // the samples below land exactly on the vertices.
    EXPECT_EQ(Knots(desc), (std::vector<double>{0, 0, 1, 2, 3, 3}));
    EXPECT_EQ(desc.mshPointFlags.GetCount(), 4u);
    std::vector<kglVector4> points = Sample(desc, 3);
    for (int j = 0; j < 4; j++)
        ExpectNear(points[j], vertices[j]);
    // The tool must not appear anywhere in the world's history.
    for (uint32_t i = 0; i < world.history.GetCount(); i++)
        EXPECT_NE(world.history[i], tool);
    tool->params[MT_PolyOpen::POINTS].currentIndex = 3;
    // Deleting the last point answers 0, but the knots still shrink to 0, 0, 1, 2, 2 for the three
    // points that are left.
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_ITEM, MT_PolyOpen::POINTS), 0);
    EXPECT_EQ(Knots(desc), (std::vector<double>{0, 0, 1, 2, 2}));
    tool->Release();
}

TEST_F(PolylineTest, ARoundedCornerIsAnArcTangentToBothEdges)
{
    // The corner at (10,0) joins an edge along +x to an edge along +y. A radius of 2 puts the
    // arc's centre 2 in from both edges, at (8,2). The arc touches the edges at (8,0) and (10,2),
    // and the two lines are cut back to those points.
    MT_PolyRacc* tool = Rounded({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {1}, 2);
    std::vector<kglLKLD_NurbsCurveDesc*> curves = Curves(tool);
    ASSERT_EQ(curves.size(), 3u);
    ASSERT_TRUE(IsLine(curves[0]));
    ExpectNear(curves[0]->mshPoints[0], {0, 0, 0});
    ExpectNear(curves[0]->mshPoints[1], {8, 0, 0});
    ExpectArc(curves[1], {8, 2, 0}, 2, {8, 0, 0}, {10, 2, 0});
    ASSERT_TRUE(IsLine(curves[2]));
    ExpectNear(curves[2]->mshPoints[0], {10, 2, 0});
    ExpectNear(curves[2]->mshPoints[1], {10, 10, 0});
    // The centre worked out for vertex 1 is kept in centres[1].
    ExpectNear(tool->centres[1], {8, 2, 0});
    // The pieces are joined end to end.
    EXPECT_EQ(curves[0]->rgJoin[1].pCurve, curves[1]);
    EXPECT_EQ(curves[1]->rgJoin[1].pCurve, curves[2]);
}

TEST_F(PolylineTest, ARadiusBeyondTheEdgesIsLoweredUntilTheArcsMeet)
{
    // Each edge of the 10-by-10 square would have to give up 7 to each of its two arcs, and 14 is
    // more than 10. The radius is therefore lowered to 5, where the two touching points meet at
    // the middle of the edge. Every arc then has its centre at (5,5), no straight piece is left,
    // and the four arcs make a whole circle.
    MT_PolyRacc* tool = Rounded({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {0, 1, 2, 3}, 7, true);
    EXPECT_NEAR(tool->radius, 5, 1e-9);
    std::vector<kglLKLD_NurbsCurveDesc*> curves = Curves(tool);
    ASSERT_EQ(curves.size(), 4u);
    for (kglLKLD_NurbsCurveDesc* curve : curves) {
        EXPECT_FALSE(IsLine(curve));
        for (const kglVector4& p : Sample(*curve, 30))
            EXPECT_NEAR(kglLength3(p - kglVector4{5, 5, 0, 1}), 5, 1e-9);
    }
    // The lowered value, not the typed 7, is what is stored in each vertex's radius.
    for (uint32_t i = 0; i < 4; i++)
        EXPECT_NEAR(tool->radii[i], 5, 1e-9);
}

TEST_F(PolylineTest, TwoVerticesGiveOneLineAndStraightOrShortCornersNoArc)
{
    struct Case {
        std::vector<kglVector4> points;
        bool closed;
        size_t lines, arcs;
    };
    // Unlike Rounded, these cases leave the representation at its default, and the loop below
    // gives every vertex w = 1.
    const Case cases[] = {
        {{{0, 0, 0, 0}, {5, 0, 0, 0}}, false, 1, 0},
        {{{0, 0, 0, 0}, {5, 0, 0, 0}}, true, 1, 0},
        // A straight corner gets no arc; its edges meet as two lines.
        {{{0, 0, 0, 0}, {5, 0, 0, 0}, {9, 0, 0, 0}}, false, 2, 0},
        // An edge of no length gives no curve, and its ends no arc.
        {{{0, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}, {5, 5, 0, 0}}, false, 2, 0},
    };
    for (const Case& c : cases) {
        auto* tool = Start<MT_PolyRacc>();
        tool->closed[0] = c.closed;
        for (kglVector4 p : c.points) {
            p.w = 1;
            tool->vertices.Append(p);
        }
        tool->radius = 1;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PolyRacc::RADIUS), 1);
        size_t lines = 0, arcs = 0;
        for (kglLKLD_NurbsCurveDesc* curve : Curves(tool))
            (IsLine(curve) ? lines : arcs)++;
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(arcs, c.arcs);
    }
}

TEST_F(PolylineTest, TheArcPointCountIsCappedAtAThousand)
{
    auto* tool = Start<MT_PolyRacc>();
    // The refresh count is taken before the change, so the test can tell that the clamp to 1000
    // asked the server for at least one refresh.
    const int refreshes = server.refreshes;
    tool->count = 5000;
    tool->Send(MT_MSG_CHANGED, MT_PolyRacc::COUNT);
    EXPECT_EQ(tool->count, 1000);
    EXPECT_GT(server.refreshes, refreshes);
}

TEST_F(PolylineTest, RadiiFollowInsertedDeletedAndSelectedVertices)
{
    MT_PolyRacc* tool = Rounded({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {1}, 2);
    // Deselecting every vertex sets the shown radius to 0. Selecting vertex 1 again shows its
    // stored radius, 2.
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_PolyRacc::POINTS);
    EXPECT_EQ(tool->radius, 0);
    tool->params[MT_PolyRacc::POINTS].currentIndex = 1;
    tool->Send(MT_MSG_SELECT_ITEM, MT_PolyRacc::POINTS);
    EXPECT_EQ(tool->radius, 2);
    tool->params[MT_PolyRacc::POINTS].currentIndex = 3;
    // An insert at index 3, one past the end, makes a new vertex that is unselected (w 0), sits at
    // the last vertex's position (10,10) and has the radius 2.
    ASSERT_EQ(tool->Send(MT_MSG_INSERT_ITEM, MT_PolyRacc::POINTS), 1);
    ASSERT_EQ(tool->vertices.GetCount(), 4u);
    EXPECT_EQ(tool->vertices[3].w, 0);
    ExpectNear(tool->vertices[3], {10, 10, 0});
    EXPECT_EQ(tool->radii[3], 2);
    tool->params[MT_PolyRacc::POINTS].currentIndex = 2;
    // Deleting vertex 2 removes its radius too, leaving three, and the shown radius stays 2.
    tool->Send(MT_MSG_DELETE_ITEM, MT_PolyRacc::POINTS);
    EXPECT_EQ(tool->radii.GetCount(), 3u);
    EXPECT_EQ(tool->radius, 2);
    // A moved vertex keeps its radius, limited or not.
    tool->vertices[2] = {10, 1, 0, 0};
    tool->Send(MT_MSG_CHANGED, MT_PolyRacc::POINTS);
    EXPECT_EQ(tool->radii[1], 2);
}

TEST_F(PolylineTest, NonFiniteInputLeavesAnEmptyCurve)
{
    MT_PolyRacc* tool = Rounded({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {1}, 2);
    tool->vertices[2].y = std::numeric_limits<double>::quiet_NaN();
    // A NaN coordinate still gets the answer 1 to the change, but the rebuilt result holds no
    // curves at all.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PolyRacc::POINTS), 1);
    EXPECT_TRUE(Curves(tool).empty());
}

TEST_F(PolylineTest, TheRadiiAreSavedAndAHostileCountFailsBeforeAllocating)
{
    MT_PolyRacc* tool = Rounded({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {1}, 2);
    // After the save and load, the history that was read back holds one rounded tool with the same
    // three radii and the same three pieces.
    EXPECT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = static_cast<MT_PolyRacc*>(back.history[0]);
    ASSERT_EQ(read->radii.GetCount(), 3u);
    EXPECT_EQ(read->radii[1], 2);
    ASSERT_EQ(Curves(read).size(), 3u);

    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    // The stream claims INT32_MAX values but holds only one double after the count. The load
    // answers 0 and the tool keeps its three radii.
    ASSERT_EQ(kglStreamWriteInt32(out, INT32_MAX), 1);
    ASSERT_EQ(kglStreamWriteDouble(out, 1.0), 1);
    kglStreamClose(out);
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(tool->Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(tool->radii.GetCount(), 3u);
}
