// The extrusion of a curve object: the vector the plane and the handles give, the strips along
// it with their rows and order, the caps at its ends and the draft, followed through the history.
#include <cmath>
#include <functional>

#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglHistory.h"
#include "tools/surfaces/MT_Extrusion.h"
#include "tools/surfaces/tests/kglSectionTestLeaves.h"

namespace {

// Fixture for the extrusion tool tests. It adds a starter that hands the tool one curve, a builder
// for closed order-2 polylines and a sampler for the finished surface.
class ExtrusionTest : public SectionTest {
protected:
    // Starts the tool, sets its curve and sends a change for the curve. The tool answers 1 only
    // when it accepted the curve and built a result, so every test after this begins with a
    // surface in resultLeaf.
    MT_Extrusion* Extrude(kglLeaf* curve)
    {
        auto* tool = Start<MT_Extrusion>();
        tool->params[MT_Extrusion::CURVE].value = curve;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Extrusion::CURVE), 1);
        return tool;
    }
    // A single order-2 curve through the points, closed by its periodic flag.
    kglLeaf* ClosedPolyline(const std::vector<kglVector4>& points)
    {
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (const kglVector4& p : points)
            desc->mshPoints.Append(p);
        // An order-2 curve needs points+2 knots, clamped at both ends. For 5 points, k runs 0..6,
        // the clamp gives 1,1,2,3,4,5,5, and taking 1 away gives 0,0,1,2,3,4,4: one knot per point
        // with the first and last doubled.
        for (size_t k = 0; k < points.size() + 2; k++)
            desc->mshKnots.Append(double(std::clamp<size_t>(k, 1, points.size()) - 1));
        desc->nOrder = 2;
        desc->nFlags = 1;
        return leaf;
    }
    // Every point of the surface on a grid of its domain, as the surface evaluates it.
    static std::vector<kglVector4> Grid(kglLKLD_NurbsSurfDesc& s)
    {
        std::vector<kglVector4> points;
        // The last knot of each direction ends the domain, and the grid starts each direction at
        // 0. With 17 steps along u and 5 along v it returns 85 points.
        const double u1 = s.mshKnotsU[s.mshKnotsU.GetCount() - 1], v1 = s.mshKnotsV[s.mshKnotsV.GetCount() - 1];
        for (int i = 0; i <= 16; i++)
            for (int j = 0; j <= 4; j++)
                points.push_back(At(s, u1 * i / 16, v1 * j / 4));
        return points;
    }
};

// The exact unit circle in z = 0 extrudes along its plane's normal; each row of the table
// changes one value of a fresh extrusion as the page does and reads the vector it leaves.
TEST_F(ExtrusionTest, TheCirclesVectorFollowsEachValueAsThePageChangesIt)
{
    // A case sets a value on the tool and returns the parameter to announce, or -1 to announce
    // nothing. It then gives the tip, direction, length and free-direction flag the tool must hold
    // afterwards.
    struct Case {
        const char* what;
        std::function<int(MT_Extrusion&, kglCurveTestServer&)> change;
        kglVector4 tip, direction;
        double length;
        int32_t freeDirection;
    };
    // With base (1,0,0) and normal +z, a distance of -3 turns the direction to -z and keeps the
    // length positive. A plain drag to (1.2,0.3,2) is pulled back onto the normal at (1,0,2). A
    // Shift drag to (4,0.5,2) differs from the base by (3,0.5,2), whose largest part is x, so the
    // tip snaps to (4,0,0) with length 3.
    const Case cases[] = {
        {"as placed", [](MT_Extrusion&, kglCurveTestServer&) { return -1; }, {1, 0, 1, 1}, {0, 0, 1, 1}, 1, 0},
        {"distance -3", [](MT_Extrusion& t, kglCurveTestServer&) { t.length = -3; return int(MT_Extrusion::LENGTH); },
         {1, 0, -3, 1}, {0, 0, -1, 1}, 3, 0},
        {"flip", [](MT_Extrusion&, kglCurveTestServer&) { return int(MT_Extrusion::BUTTON); }, {1, 0, -1, 1},
         {0, 0, -1, 1}, 1, 0},
        {"dragged off the normal", [](MT_Extrusion& t, kglCurveTestServer&) {
             t.tip = {1.2, 0.3, 2, 1};
             return int(MT_Extrusion::TIP);
         },
         {1, 0, 2, 1}, {0, 0, 1, 1}, 2, 0},
        {"dragged with Shift", [](MT_Extrusion& t, kglCurveTestServer& s) {
             s.shift = 1;
             t.tip = {1.2, 0.3, 2, 1};
             return int(MT_Extrusion::TIP);
         },
         {1, 0, 2, 1}, {0, 0, 1, 1}, 2, 1},
        {"dragged with Shift mostly along x", [](MT_Extrusion& t, kglCurveTestServer& s) {
             s.shift = 1;
             t.tip = {4, 0.5, 2, 1};
             return int(MT_Extrusion::TIP);
         },
         {4, 0, 0, 1}, {1, 0, 0, 1}, 3, 1},
    };
    // Each case gets a fresh circle and tool, so no case sees the vector left by another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server is shared by all cases, and the Shift flag from a drag case would otherwise
        // carry into the next case.
        server.shift = 0;
        auto* tool = Extrude(Circle(0, 0));
        // The base is the circle's first point.
        ExpectNear(tool->base, {1, 0, 0, 1});
        const int index = c.change(*tool, server);
        if (index >= 0)
            EXPECT_EQ(tool->Send(MT_MSG_CHANGED, index), 1);
        ExpectNear(tool->tip, c.tip);
        ExpectNear(tool->direction, c.direction);
        EXPECT_NEAR(tool->length, c.length, 1e-9);
        EXPECT_EQ(tool->options[MT_Extrusion::FREE_DIRECTION], c.freeDirection);
        // One strip of the circle's nine points, each of its lines running from the circle
        // along the vector.
        auto surfaces = Surfaces(tool->resultLeaf);
        // The rational circle gives 9 points across. Two rows along the vector make the strip a
        // straight sweep.
        ASSERT_EQ(surfaces.size(), 1u);
        kglLKLD_NurbsSurfDesc& s = *surfaces[0];
        EXPECT_EQ(s.nPointsU, 9u);
        EXPECT_EQ(s.nPointsV, 2u);
        // These sample values cover the circle's domain. The bottom row must stay on the unit
        // circle at z = 0, and the top row must sit exactly tip − base above it.
        for (double u : {0.0, 0.3, 1.7, 3.9}) {
            const kglVector4 bottom = At(s, u, 0);
            EXPECT_NEAR(std::hypot(bottom.x, bottom.y), 1, 1e-9);
            EXPECT_NEAR(bottom.z, 0, 1e-12);
            ExpectNear(At(s, u, 1) - bottom, tool->tip - tool->base);
        }
    }
}

TEST_F(ExtrusionTest, TheCylindersPointsRowsAndOrderAndItsFollowingTheCircle)
{
    kglLeaf* circle = Circle(0, 0);
    auto* tool = Extrude(circle);
    // The default extrusion stays on the unit cylinder between heights 0 and 1.
    for (const kglVector4& p : Grid(*Surfaces(tool->resultLeaf)[0])) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-9);
        EXPECT_GE(p.z, -1e-12);
        EXPECT_LE(p.z, 1 + 1e-12);
    }
    // The count is set without a message, so only the order change rebuilds. The order of 7 asked
    // for comes out as 5, the count, giving a single clamped span with knots 0×5, 1×5.
    tool->count = 5;
    Change(tool, tool->order, 7, MT_Extrusion::ORDER);
    kglLKLD_NurbsSurfDesc& s = *Surfaces(tool->resultLeaf)[0];
    EXPECT_EQ(s.nOrderV, 5);
    EXPECT_EQ(KnotsV(s), (std::vector<double>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(s.nPointsV, 5u);

    // The circle's own points are raised by 2 and the change is propagated. The extrusion must
    // rebuild from the moved curve, which puts it between heights 2 and 3.
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(circle->SendKernel(LK_MSG_GET_DESC, 0));
    for (kglVector4& p : desc->mshPoints)
        p.z += 2;
    kglPropagateUpdate(circle, MT_MSG_CHANGED);
    for (const kglVector4& p : Grid(*Surfaces(tool->resultLeaf)[0])) {
        EXPECT_GE(p.z, 2 - 1e-12);
        EXPECT_LE(p.z, 3 + 1e-12);
    }
}

// Caps close the extrusion's ends from the edges of its strips; a zero length leaves only caps.
TEST_F(ExtrusionTest, CapsCloseTheEndsFlatOrDomed)
{
    // The cap fields are choice indices: 0 gives no cap, 1 a flat cap and 2 a domed cap. The
    // surfaces field is the count the result leaf must hold.
    struct Case {
        const char* what;
        int startCap, endCap;
        double length;
        size_t surfaces;
    };
    // A strip plus two caps makes 3 surfaces, and a strip plus one cap makes 2. With no length the
    // strip vanishes and the flat start cap is the only surface.
    for (const Case& c : {Case{"flat start, domed end", 1, 2, 1, 3}, Case{"domed end only", 0, 2, 1, 2},
                          Case{"no length, flat start", 1, 0, 0, 1}}) {
        SCOPED_TRACE(c.what);
        auto* tool = Extrude(Circle(0, 0));
        // Each choice array is one-hot. Entry 0 is cleared unless the choice is 0, then the chosen
        // entry is set. This relies on the fresh tool having only entry 0 set.
        tool->startCap[0] = c.startCap == 0, tool->startCap[c.startCap] = 1;
        tool->endCap[0] = c.endCap == 0, tool->endCap[c.endCap] = 1;
        // One change message rebuilds with both caps, because both arrays were written before it.
        tool->Send(MT_MSG_CHANGED, MT_Extrusion::END_CAP);
        if (c.length == 0)
            Change(tool, tool->length, 0.0, MT_Extrusion::LENGTH);
        auto surfaces = Surfaces(tool->resultLeaf);
        ASSERT_EQ(surfaces.size(), c.surfaces);
        if (c.endCap == 2) {
            kglLKLD_NurbsSurfDesc& dome = *surfaces.back();
            kglVector4 apex{0, 0, 0, 1};
            for (const kglVector4& p : Grid(dome))
                if (p.z > apex.z)
                    apex = p;
            // The dome's highest grid point must lie on the axis, above the end of the unit
            // extrusion.
            ExpectNear(apex, {0, 0, 1.8485281, 1}, 1e-7);
        }
    }
}

TEST_F(ExtrusionTest, PolylinesGiveAStripPerSegment)
{
    // A closed square with a repeated corner, and a lone line whose plane stays unknown.
    auto* square = Extrude(ClosedPolyline({{0, 0, 5, 1}, {1, 0, 5, 1}, {1, 0, 5, 1}, {1, 1, 5, 1}, {0, 1, 5, 1}}));
    EXPECT_EQ(Surfaces(square->resultLeaf).size(), 4u);
    EXPECT_EQ(square->planeFound, 1);
    for (kglLKLD_NurbsSurfDesc* s : Surfaces(square->resultLeaf)) {
        // Each strip is linear across with knots 0,0,1,1. In its 2×2 net, point 2 is the second
        // row above point 0, offset by the unit normal +z.
        EXPECT_EQ(KnotsU(*s), (std::vector<double>{0, 0, 1, 1}));
        ExpectNear(s->mshPoints[2] - s->mshPoints[0], {0, 0, 1, 0});
    }
    auto* line = Extrude(Segment({0, 0, 0, 1}, {1, -1, 0, 1}));
    EXPECT_EQ(Surfaces(line->resultLeaf).size(), 1u);
    EXPECT_EQ(line->planeFound, 0);
    // Only a found plane ties the tip's picking to the line along its normal.
    const double* lineAxis = line->params[MT_Extrusion::TIP].reserved;
    EXPECT_EQ(std::vector<double>(lineAxis, lineAxis + 3), (std::vector<double>{0, 0, 0}));
    const double* squareAxis = square->params[MT_Extrusion::TIP].reserved;
    EXPECT_EQ(std::vector<double>(squareAxis, squareAxis + 3), (std::vector<double>{0, 0, 1}));
}

TEST_F(ExtrusionTest, TheDraftSweepsAndGreysWhatItDoesNotUse)
{
    auto* tool = Extrude(Circle(0, 0));
    // A state of 0 means greyed. Both the start-cap distance and the draft start greyed because no
    // start cap and no draft are chosen.
    EXPECT_EQ(server.states[MT_Extrusion::START_CAP_DISTANCE], 0);
    EXPECT_EQ(server.states[MT_Extrusion::DRAFT], 0);
    // The distance of 3 is written before the flat start cap is chosen. The change to the start
    // cap resets it to 0 and enables the field.
    tool->startCapDistance = 3;
    tool->startCap[0] = 0, tool->startCap[1] = 1;
    tool->Send(MT_MSG_CHANGED, MT_Extrusion::START_CAP);
    EXPECT_EQ(tool->startCapDistance, 0);
    EXPECT_EQ(server.states[MT_Extrusion::START_CAP_DISTANCE], 1);

    // With the draft option on, a draft of 60 is held to 45. Count, order and every cap field are
    // then greyed, while the sweep still gives surfaces.
    tool->options[MT_Extrusion::WITH_DRAFT] = 1;
    Change(tool, tool->draft, 60.0, MT_Extrusion::DRAFT);
    EXPECT_EQ(tool->draft, 45);
    for (int greyed : {MT_Extrusion::COUNT, MT_Extrusion::ORDER, MT_Extrusion::START_CAP,
                       MT_Extrusion::START_CAP_DISTANCE, MT_Extrusion::END_CAP})
        EXPECT_EQ(server.states[greyed], 0);
    EXPECT_EQ(server.states[MT_Extrusion::DRAFT], 1);
    EXPECT_FALSE(Surfaces(tool->resultLeaf).empty());
}

TEST_F(ExtrusionTest, ItAnswersWithItsHandlesOrderAndInputEnd)
{
    auto* tool = Extrude(Circle(0, 0));
    // The tool answers with 14 parameter indices in display order. The button, index 13, is placed
    // right after the hidden direction, index 6.
    const auto* order = reinterpret_cast<const int32_t*>(tool->Send(MT_MSG_PARAM_ORDER));
    EXPECT_EQ(std::vector<int32_t>(order, order + 14),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 13, 7, 8, 9, 10, 11, 12}));
    kglFastMesh<kglVector4*> points;
    // The editable handles are the addresses of the tool's own base and tip, in that order.
    tool->Send(MT_MSG_EDIT_POINTS, &points);
    ASSERT_EQ(points.GetCount(), 2u);
    EXPECT_EQ(points[0], &tool->base);
    EXPECT_EQ(points[1], &tool->tip);
    // The length's lower bound is off while input is still in progress and only turns on once
    // input ends.
    EXPECT_EQ(tool->params[MT_Extrusion::LENGTH].lowerOn, 0);
    tool->Send(MT_MSG_INPUT_END);
    EXPECT_EQ(tool->params[MT_Extrusion::LENGTH].lowerOn, 1);
}

TEST_F(ExtrusionTest, AValueThatIsNotANumberOrItsOwnResultLeavesNothing)
{
    kglLeaf* circle = Circle(0, 0);
    auto* tool = Extrude(circle);
    // A NaN or infinite length makes the change answer 0 and empties the result. A length of 2
    // afterwards must rebuild one strip with the tip at (1,0,2), so the bad value left nothing
    // behind.
    for (double bad : {std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(Change(tool, tool->length, bad, MT_Extrusion::LENGTH), 0);
        EXPECT_TRUE(Surfaces(tool->resultLeaf).empty());
        EXPECT_EQ(Change(tool, tool->length, 2.0, MT_Extrusion::LENGTH), 1);
        ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
        ExpectNear(tool->tip, {1, 0, 2, 1});
    }
    // A circle point that is not a number leaves nothing and moves no handle until it is mended.
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(circle->SendKernel(LK_MSG_GET_DESC, 0));
    const kglVector4 was = desc->mshPoints[0];
    // A NaN coordinate in the curve makes a rebuild on any change give nothing, and the base keeps
    // its last good value. Restoring the point and propagating from the circle brings the strip
    // back.
    desc->mshPoints[0].x = std::nan("");
    tool->Send(MT_MSG_CHANGED, MT_Extrusion::OPTIONS);
    EXPECT_TRUE(Surfaces(tool->resultLeaf).empty());
    ExpectNear(tool->base, {1, 0, 0, 1});
    desc->mshPoints[0] = was;
    kglPropagateUpdate(circle, MT_MSG_CHANGED);
    EXPECT_EQ(Surfaces(tool->resultLeaf).size(), 1u);

    // Choosing the tool's own result as its curve is refused with 0. The input is cleared and the
    // result emptied.
    tool->params[MT_Extrusion::CURVE].value = tool->resultLeaf;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Extrusion::CURVE), 0);
    EXPECT_EQ(tool->input, nullptr);
    EXPECT_TRUE(Surfaces(tool->resultLeaf).empty());
    tool->params[MT_Extrusion::CURVE].value = circle;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Extrusion::CURVE), 1);
    // Deleting the input curve must clear the tool's input and empty its result, with no message
    // sent to the tool.
    circle->Delete();
    EXPECT_EQ(tool->input, nullptr);
    EXPECT_TRUE(Surfaces(tool->resultLeaf).empty());
}

}  // namespace
