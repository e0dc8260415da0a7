// The isoparametric curve tool: lines of constant v and u on a plain surface, the pieces inside
// trims, and a start without a current surface.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "tools/curves/MT_ExtractIsopar.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

class ExtractIsoparTest : public CurveToolTest {
protected:
    // The unit square in the xy-plane as a bilinear surface, current in the document.
    kglLKLD_NurbsSurfDesc& UnitSquare()
    {
        // A kind-1 leaf is added to the root and given a surface description through its kernel;
        // its points run along u first: (0,0), (1,0), then (0,1), (1,1).
        kglLeaf* leaf = kglNewLeafByKind(1);
        world.GetRootGroup()->AddChild(leaf);
        auto* square = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (kglVector4 p : {kglVector4{0, 0, 0, 1}, kglVector4{1, 0, 0, 1}, kglVector4{0, 1, 0, 1}, kglVector4{1, 1, 0, 1}})
            square->mshPoints.Append(p);
        // Knots 0,0,1,1 with order 2 and two points in each direction make a bilinear patch whose
        // parameters equal its x and y.
        for (double k : {0.0, 0.0, 1.0, 1.0}) {
            square->mshKnotsU.Append(k);
            square->mshKnotsV.Append(k);
        }
        square->nOrderU = square->nOrderV = 2;
        square->nPointsU = square->nPointsV = 2;
        // Making the leaf current is what lets Extract attach without an input leaf.
        server.SetCurrentNode(leaf);
        return *square;
    }

    static void AddTrim(kglLKLD_NurbsSurfDesc& surface, kglNURBS& curve)
    {
        auto* trim = new kglLKLD_NurbsCurveDesc;
        // The points are emptied before the trim curve's points are copied in, followed by its
        // knots and order.
        trim->mshPoints.SetCount(0, 0);
        for (const kglVector4& p : *curve.GetPoints())
            trim->mshPoints.Append(p);
        for (double k : *curve.GetUKnots())
            trim->mshKnots.Append(k);
        trim->nOrder = int32_t(curve.GetUOrder());
        surface.lkldTrims.Append(trim);
    }

    MT_ExtractIsopar* Extract(int constantU, double fraction)
    {
        // The tool is attached to the current surface and kept in tools, so TearDown releases it
        // before the base teardown.
        auto* tool = static_cast<MT_ExtractIsopar*>(kglToolRegistryNewById(MT_ExtractIsopar::kToolId));
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        tools.push_back(tool);
        // Exactly one direction flag is set: constantU 1 gives {0,1}, and constantU 0 gives {1,0}.
        tool->direction[0] = !constantU;
        tool->direction[1] = constantU;
        tool->fraction = fraction;
        tool->Send(MT_MSG_CHANGED, MT_ExtractIsopar::EXTRACT);
        return tool;
    }

    void TearDown() override
    {
        for (kglModelingTool* tool : tools)
            tool->Release();
        CurveToolTest::TearDown();
    }

    static std::vector<kglLKLD_NurbsCurveDesc*> Curves(kglLeaf* leaf)
    {
        std::vector<kglLKLD_NurbsCurveDesc*> curves;
        // Descriptions are read by index until the kernel answers null, so the vector holds every
        // curve of the leaf in order.
        for (int i = 0;; i++) {
            auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_GET_DESC, i));
            if (!desc)
                return curves;
            curves.push_back(desc);
        }
    }

    std::vector<kglModelingTool*> tools;
};

}  // namespace

TEST_F(ExtractIsoparTest, LinesOfConstantVAndUOnAPlainSurface)
{
    UnitSquare();
    const struct {
        int constantU;
        double fraction;
        kglVector4 from, to;
    } cases[] = {{0, 0.5, {0, 0.5, 0}, {1, 0.5, 0}}, {0, 0, {0, 0, 0}, {1, 0, 0}}, {1, 0.25, {0.25, 0, 0}, {0.25, 1, 0}},
                 {1, 1, {1, 0, 0}, {1, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        MT_ExtractIsopar* tool = Extract(c.constantU, c.fraction);
        ASSERT_NE(tool->newLeaf, nullptr);
        std::vector<kglLKLD_NurbsCurveDesc*> curves = Curves(tool->newLeaf);
        ASSERT_EQ(curves.size(), 1u);
        ExpectNear(curves[0]->EndPoint(0), c.from);
        ExpectNear(curves[0]->EndPoint(1), c.to);
        // Every sample must keep the constant coordinate, so the curve lies wholly on the isoline.
        for (const kglVector4& p : Sample(*curves[0], 10)) {
            const double along = c.constantU ? p.x : p.y;
            EXPECT_NEAR(along, c.constantU ? c.from.x : c.from.y, 1e-9);
        }
    }
}

TEST_F(ExtractIsoparTest, ATrimmedSurfaceGivesThePiecesInsideItsTrims)
{
    kglLKLD_NurbsSurfDesc& square = UnitSquare();
    // The fifth corner repeats the first, so the four edges from corner i to i+1 close the square.
    const kglVector4 corners[5] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; i++) {
        kglNURBS edge;
        ASSERT_TRUE(edge.InterpolatePoints(corners + i, 2, 0));
        AddTrim(square, edge);
    }
    kglNURBS hole;
    ASSERT_TRUE(hole.SetArc(0, 360, 0.25, 0, 0));
    // SetArc gives a full circle of radius 0.25 about the origin in weighted form, so adding half
    // of each weight to x and y moves its centre to (0.5,0.5).
    for (kglVector4& p : *hole.GetPoints()) {
        p.x += 0.5 * p.w;
        p.y += 0.5 * p.w;
    }
    AddTrim(square, hole);

    MT_ExtractIsopar* tool = Extract(0, 0.5);
    std::vector<kglLKLD_NurbsCurveDesc*> curves = Curves(tool->newLeaf);
    // The line v = 0.5 meets the hole at x = 0.25 and x = 0.75, leaving two open pieces, [0,0.25]
    // and [0.75,1], checked to 1e-6.
    ASSERT_EQ(curves.size(), 2u);
    const double ends[2][2] = {{0, 0.25}, {0.75, 1}};
    for (int i = 0; i < 2; i++) {
        ExpectNear(curves[i]->EndPoint(0), {ends[i][0], 0.5, 0}, 1e-6);
        ExpectNear(curves[i]->EndPoint(1), {ends[i][1], 0.5, 0}, 1e-6);
        EXPECT_EQ(curves[i]->nFlags & NURBS_DESC_PERIODIC, 0);
    }
}

TEST_F(ExtractIsoparTest, WithoutACurrentSurfaceTheToolTellsAndDoesNotStart)
{
    auto* tool = kglToolRegistryNewById(MT_ExtractIsopar::kToolId);
    ASSERT_NE(tool, nullptr);
    // Without a current node the tool answers start mode 1, refuses the attach, and shows a single
    // "No surface" box.
    EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 1);
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 0);
    ASSERT_EQ(server.boxes.size(), 1u);
    EXPECT_EQ(server.boxes[0], u"No surface");
    tool->Release();
}
