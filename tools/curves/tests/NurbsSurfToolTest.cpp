// The control-point surface tool: the knot list, knot insertion at a fraction that keeps the
// surface, reversal mirroring the trims, and toggling whole lines of the control net.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "scene/testing/kglTestWorldLog.h"
#include "tools/curves/MT_NurbsSurf.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

// Fixture for the surface tool. Patch builds the surface to edit, Attach opens the tool on it, and
// TearDown releases every attached tool before the base class tears down.
class NurbsSurfTest : public CurveToolTest {
protected:
    // A bicubic single-span patch over the unit square with a bump in the middle, current.
    kglLKLD_NurbsSurfDesc& Patch()
    {
        // The new leaf goes under the root group, and its kernel is asked for a new description,
        // which is filled in here as the surface.
        kglLeaf* leaf = kglNewLeafByKind(1);
        world.GetRootGroup()->AddChild(leaf);
        auto* patch = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        // Points are stored row by row, so entry j * 4 + i has u index i. The four inner points,
        // with i and j in {1, 2}, are raised to z = 1.
        for (int j = 0; j < 4; j++)
            for (int i = 0; i < 4; i++)
                patch->mshPoints.Append({i / 3.0, j / 3.0, (i == 1 || i == 2) && (j == 1 || j == 2) ? 1.0 : 0.0, 1});
        // Clamped knots 0,0,0,0,1,1,1,1 in both directions: order 4 with 4 points gives one span
        // each way.
        for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
            patch->mshKnotsU.Append(k);
            patch->mshKnotsV.Append(k);
        }
        patch->nOrderU = patch->nOrderV = 4;
        patch->nPointsU = patch->nPointsV = 4;
        // Making the leaf current is what the next Attach edits.
        server.SetCurrentNode(leaf);
        return *patch;
    }

    MT_NurbsSurf* Attach()
    {
        auto* tool = static_cast<MT_NurbsSurf*>(kglToolRegistryNewById(MT_NurbsSurf::kToolId));
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        tools.push_back(tool);
        return tool;
    }

    // Reads the knot list strings in their display order.
    static std::vector<std::u16string> Items(const MT_NurbsSurf& tool)
    {
        std::vector<std::u16string> items;
        for (uint32_t i = 0; i < tool.knotList.GetCount(); i++)
            items.emplace_back(tool.knotList.GetAt(i));
        return items;
    }

    // Builds a fresh evaluator from the description on every call, so the value reflects any edit
    // the tool has made since.
    static kglVector4 At(kglLKLD_NurbsSurfDesc& surface, double u, double v)
    {
        kglNURBS nurbs;
        EXPECT_TRUE(nurbs.SetFromSurfDesc(&surface, 0));
        nurbs.Prepare();
        kglVector4 p;
        EXPECT_TRUE(nurbs.EvaluateSurfacePoint(u, v, &p));
        nurbs.Unprepare();
        return p;
    }

    void TearDown() override
    {
        for (kglModelingTool* tool : tools)
            tool->Release();
        CurveToolTest::TearDown();
    }

    std::vector<kglModelingTool*> tools;
};

}  // namespace

TEST_F(NurbsSurfTest, TheKnotListAndAKnotInsertedAtAFraction)
{
    kglLKLD_NurbsSurfDesc& patch = Patch();
    MT_NurbsSurf* tool = Attach();
    // One item per distinct knot and direction, numbered from 1 and showing its value. The 16
    // entries are the 4 x 4 control points.
    EXPECT_EQ(Items(*tool), (std::vector<std::u16string>{u"U #001 (0)", u"U #002 (1)", u"V #001 (0)", u"V #002 (1)"}));
    EXPECT_EQ(tool->entries.GetCount(), 16u);
    std::vector<kglVector4> before;
    for (int i = 0; i <= 10; i++)
        for (int j = 0; j <= 10; j++)
            before.push_back(At(patch, i / 10.0, j / 10.0));
    // fractions[0] is the fraction used by the U insert. Halfway through the span 0..1 gives the
    // knot 0.5, shown as the second U item.
    tool->fractions[0] = 0.5;
    tool->Send(MT_MSG_CHANGED, MT_NurbsSurf::INSERT_U);
    // One more column of control points: 5 x 4 = 20.
    EXPECT_EQ(patch.nPointsU, 5u);
    EXPECT_EQ(patch.mshPoints.GetCount(), 20u);
    EXPECT_EQ(Items(*tool)[1], u"U #002 (0.5)");
    // The same 11 x 11 grid of samples must match to 1e-12, so the insert keeps the surface.
    for (int i = 0, k = 0; i <= 10; i++)
        for (int j = 0; j <= 10; j++)
            ExpectNear(At(patch, i / 10.0, j / 10.0), before[size_t(k++)], 1e-12);
}

TEST_F(NurbsSurfTest, ReversingUMirrorsTheTrims)
{
    kglLKLD_NurbsSurfDesc& patch = Patch();
    // A straight trim from (0.1, 0.2) to (0.7, 0.4), in the surface's parameter plane.
    auto* trim = new kglLKLD_NurbsCurveDesc;
    for (kglVector4 p : {kglVector4{0.1, 0.2, 0, 1}, kglVector4{0.7, 0.4, 0, 1}})
        trim->mshPoints.Append(p);
    for (double k : {0.0, 0.0, 1.0, 1.0})
        trim->mshKnots.Append(k);
    trim->nOrder = 2;
    patch.lkldTrims.Append(trim);
    const kglVector4 corner = At(patch, 0.2, 0.3);
    MT_NurbsSurf* tool = Attach();
    tool->Send(MT_MSG_CHANGED, MT_NurbsSurf::REVERSE_U);
    // Reversing U maps u to 1 - u and keeps v: 0.1 becomes 0.9 and 0.7 becomes 0.3. The surface
    // point first taken at u = 0.2 is now found at u = 0.8.
    ExpectNear(trim->mshPoints[0], {0.9, 0.2, 0});
    ExpectNear(trim->mshPoints[1], {0.3, 0.4, 0});
    ExpectNear(At(patch, 0.8, 0.3), corner, 1e-12);
}

TEST_F(NurbsSurfTest, ANetLineIsMarkedWholeOrNotAtAll)
{
    Patch();
    MT_NurbsSurf* tool = Attach();
    const struct {
        std::vector<int> marked;
        int32_t line;
        bool all;
    } cases[] = {{{1}, 1, true}, {{1, 5}, 1, false}, {{4}, ~1, true}, {{4, 5}, ~1, false}};
    for (const auto& c : cases) {
        tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_NurbsSurf::POINTS);
        for (int entry : c.marked) {
            tool->params[MT_NurbsSurf::POINTS].currentIndex = entry;
            tool->Send(MT_MSG_SELECT_ITEM, MT_NurbsSurf::POINTS);
        }
        // server.control stands for Ctrl being held; the last of the four hot-spot names carries
        // the line.
        server.control = 1;
        server.hotSpot = {4, {uintptr_t(tool->leaf), MT_NurbsSurf::NET_LINES, 0, uint32_t(c.line)}};
        EXPECT_EQ(tool->Send(MT_MSG_HANDLE_PICKED, MT_NurbsSurf::NET_LINES), 1);
        for (int k = 0; k < 4; k++) {
            const int entry = c.line >= 0 ? k * 4 + c.line : ~c.line * 4 + k;
            EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, MT_NurbsSurf::POINTS, entry), c.all) << c.line << " " << entry;
        }
    }
}

TEST_F(NurbsSurfTest, AFailedReductionLeavesTheSurfaceAsItWas)
{
    kglLKLD_NurbsSurfDesc& patch = Patch();
    MT_NurbsSurf* tool = Attach();
    // A NaN in one control point makes the reduction fail. It must answer 0 and leave the count
    // and the NaN as they were.
    patch.mshPoints[5].x = std::numeric_limits<double>::quiet_NaN();
    const uint32_t count = patch.mshPoints.GetCount();
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_NurbsSurf::REDUCE_KNOTS), 0);
    EXPECT_EQ(patch.mshPoints.GetCount(), count);
    EXPECT_TRUE(std::isnan(patch.mshPoints[5].x));
}

TEST_F(NurbsSurfTest, WithoutCtrlAPickedNetLineIsTheOnlyMarkedOne)
{
    Patch();
    MT_NurbsSurf* tool = Attach();
    tool->Send(MT_MSG_SELECT_ALL_ITEMS, MT_NurbsSurf::POINTS);
    // The page's pick names too little to find a line: nothing changes.
    server.hotSpot = {3, {uintptr_t(tool->leaf), MT_NurbsSurf::NET_LINES, 0}};
    EXPECT_EQ(tool->Send(MT_MSG_HANDLE_PICKED, MT_NurbsSurf::NET_LINES), 0);
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT, MT_NurbsSurf::POINTS), 16);
    // Without Ctrl, picking row ~2 leaves only entries 8 to 11 marked.
    server.hotSpot = {4, {uintptr_t(tool->leaf), MT_NurbsSurf::NET_LINES, 0, uint32_t(~2)}};
    EXPECT_EQ(tool->Send(MT_MSG_HANDLE_PICKED, MT_NurbsSurf::NET_LINES), 1);
    for (int entry = 0; entry < 16; entry++)
        EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, MT_NurbsSurf::POINTS, entry), entry / 4 == 2) << entry;
}

TEST_F(NurbsSurfTest, ASurfaceAnotherToolMadeIsEditedAsACopyAndTheOriginalReported)
{
    Patch();
    auto* source = static_cast<kglLeaf*>(server.GetCurrentNode());
    kglModelingTool* maker = kglToolRegistryNewById(MT_NurbsSurf::kToolId);
    tools.push_back(maker);
    // Giving the leaf a producer makes it count as made by another tool.
    source->producer = maker;
    server.boxAnswer = MS_ANSWER_NO;
    auto* refused = static_cast<MT_NurbsSurf*>(kglToolRegistryNewById(MT_NurbsSurf::kToolId));
    tools.push_back(refused);
    // Declining makes the attach answer 0 and report no leaf.
    EXPECT_EQ(refused->Send(MT_MSG_ATTACH, &server, 0), 0);
    EXPECT_TRUE(server.changedLeaves.empty());
    server.boxAnswer = MS_ANSWER_YES;
    MT_NurbsSurf* tool = Attach();
    ASSERT_NE(tool->leaf, nullptr);
    EXPECT_NE(tool->leaf, source);
    EXPECT_EQ(source->leafFlags & 3u, 3u);
    EXPECT_EQ(server.changedLeaves, std::vector<kglLeaf*>{source});
    // The producer is cleared before TearDown releases maker, so the leaf does not keep pointing
    // at it.
    source->producer = nullptr;
}

TEST_F(NurbsSurfTest, RemovingTrimsAnnouncesEachTrimBeforeItGoes)
{
    kglLKLD_NurbsSurfDesc& patch = Patch();
    for (int i = 0; i < 2; i++) {
        auto* trim = new kglLKLD_NurbsCurveDesc;
        trim->mshPoints.Append({0.1, 0.1 + i * 0.5, 0, 1});
        trim->mshPoints.Append({0.9, 0.1 + i * 0.5, 0, 1});
        for (double k : {0.0, 0.0, 1.0, 1.0})
            trim->mshKnots.Append(k);
        trim->nOrder = 2;
        patch.lkldTrims.Append(trim);
    }
    MT_NurbsSurf* tool = Attach();
    std::vector<kglWorldEvent> expected;
    for (int i = 0; i < 2; i++)
        expected.push_back({WORLD_EVENT_ENTITY_REMOVED, tool->leaf, patch.lkldTrims.mshpCurves[uint32_t(i)], i + 1});
    // The log starts after Attach, so only events raised by the removal are recorded.
    kglTestWorldLog log(&world);
    tool->Send(MT_MSG_CHANGED, MT_NurbsSurf::REMOVE_TRIMS);
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(patch.lkldTrims.mshpCurves.GetCount(), 0u);
}
