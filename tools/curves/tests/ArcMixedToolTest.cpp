// The line-and-arc chain: kinds, tangent arcs, the snap of lines onto the incoming tangent,
// closing on the first vertex, insertion and deletion with their segment kinds, and the marks
// and kinds of the model file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "tools/curves/MT_ArcMixed.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"

namespace {

class ArcMixedTest : public CurveToolTest {
protected:
    // Each vertex gets a zero mark, kinds are appended as given, and a full rebuild (-1) must
    // answer 1.
    MT_ArcMixed* Chain(std::initializer_list<kglVector4> vertices, std::initializer_list<unsigned char> kinds = {})
    {
        auto* tool = Start<MT_ArcMixed>();
        for (const kglVector4& v : vertices) {
            tool->vertices.Append(v);
            tool->marks.Append(0);
        }
        for (unsigned char k : kinds)
            tool->kinds.Append(k);
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        return tool;
    }

    static std::vector<unsigned char> Kinds(const MT_ArcMixed* tool)
    {
        return std::vector<unsigned char>(tool->kinds.begin(), tool->kinds.end());
    }

    // Lists the curves that the last rebuild left in the result leaf's curve data.
    static std::vector<kglLKLD_NurbsCurveDesc*> Curves(kglModelingTool* tool)
    {
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA));
        return std::vector<kglLKLD_NurbsCurveDesc*>(data->GetItems(), data->GetItems() + data->GetList()->GetCount());
    }

    // The page inserts a vertex after the current one, then the user moves it.
    static void AddVertex(MT_ArcMixed* tool, const kglVector4& v)
    {
        // Setting the current item to the vertex count makes the insertion append at the end,
        // since EditPoints clamps the index to the count.
        tool->params[MT_ArcMixed::POINTS].currentIndex = int32_t(tool->vertices.GetCount());
        ASSERT_EQ(tool->Send(MT_MSG_INSERT_ITEM, MT_ArcMixed::POINTS), 1);
        // The new vertex is overwritten with the wanted position, and only then is the change
        // sent.
        tool->vertices[tool->vertices.GetCount() - 1] = v;
        tool->Send(MT_MSG_CHANGED, MT_ArcMixed::POINTS);
    }

    std::u16string SaveKinds(MT_ArcMixed* tool)
    {
        // The tool's own data chunk is written to "ldat" in the test folder, so the file size and
        // truncation can be checked directly.
        const std::u16string path = kglWide(folder / "ldat");
        kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
        EXPECT_EQ(tool->Send(MT_MSG_SAVE_DATA, out), 1);
        kglStreamClose(out);
        return path;
    }

    static intptr_t LoadKinds(MT_ArcMixed* tool, const std::u16string& path)
    {
        kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        // The load's answer is returned so that a rejected chunk can be checked as 0.
        intptr_t read = tool->Send(MT_MSG_LOAD_DATA, in);
        kglStreamClose(in);
        return read;
    }
};

}  // namespace

TEST_F(ArcMixedTest, ALineThenAnArcLeavingAlongIt)
{
    auto* tool = Chain({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}});
    // With no kinds given, the three vertices get one kind per segment: 0 for the first and 1 for
    // the second.
    EXPECT_EQ(Kinds(tool), (std::vector<unsigned char>{0, 1}));
    std::vector<kglLKLD_NurbsCurveDesc*> curves = Curves(tool);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->nOrder, 2);
    // The arc leaves (10, 0) along +x and ends at (10, 10), so its centre is (10, 5) with radius
    // 5. It is written as two quarter arcs through (15, 5), with corner points (15, 0) and (15,
    // 10) weighted sqrt(0.5).
    const kglVector4 expected[] = {{10, 0, 0, 1}, {15, 0, 0, std::sqrt(0.5)}, {15, 5, 0, 1}, {15, 10, 0, std::sqrt(0.5)},
                                   {10, 10, 0, 1}};
    ASSERT_EQ(curves[1]->mshPoints.GetCount(), 5u);
    for (int i = 0; i < 5; i++) {
        ExpectNear(curves[1]->mshPoints[i], expected[i]);
        EXPECT_NEAR(curves[1]->mshPoints[i].w, expected[i].w, 1e-7);
    }
    EXPECT_EQ(Knots(*curves[1]), (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1}));
    // Joined end to end.
    EXPECT_EQ(curves[0]->GetJoin(1)->pCurve, curves[1]);
}

TEST_F(ArcMixedTest, AFirstArcLeavesAlongTheLeafsYAxis)
{
    // An arc leaving (0, 0) along +y and ending at (2, 0) is the half circle about (1, 0) of
    // radius 1, whose middle point is (1, 1).
    auto* tool = Chain({{0, 0, 0, 1}, {2, 0, 0, 1}}, {1});
    std::vector<kglVector4> arc = Sample(*Curves(tool)[0], 2);
    ExpectNear(arc[1], {1, 1, 0});
}

TEST_F(ArcMixedTest, ALineNearTheIncomingTangentSnapsOntoIt)
{
    // The incoming tangent at (10, 10) runs along -x. A pick of (5, 10.3) lies 5.0089919 from (10,
    // 10) and snaps onto y = 10 at that distance, x = 4.9910081. A pick of (5, 10.6) stays where
    // it is.
    const struct {
        kglVector4 picked, kept;
    } cases[] = {
        {{5, 10.3, 0, 1}, {4.9910081, 10, 0, 1}},
        {{5, 10.6, 0, 1}, {5, 10.6, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked.y);
        auto* tool = Chain({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}});
        AddVertex(tool, c.picked);
        EXPECT_EQ(Kinds(tool), (std::vector<unsigned char>{0, 1, 0}));
        ExpectNear(tool->vertices[3], c.kept, 1e-7);
        ExpectNear(Curves(tool)[2]->mshPoints[1], c.kept, 1e-7);
    }
}

TEST_F(ArcMixedTest, EndingOnTheFirstVertexClosesTheChainAndOpeningRemovesTheCopy)
{
    auto* tool = Chain({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}});
    // A vertex picked near the first vertex switches the closed choice on and sets closing.
    AddVertex(tool, {0.1, 0.1, 0, 1});
    EXPECT_EQ(tool->closed[1], 1);
    EXPECT_EQ(tool->closing, 1);
    // Switching to open removes the closing copy and its segment, leaving 3 vertices, 2 kinds and
    // 2 curves.
    tool->closed[0] = 1;
    tool->closed[1] = 0;
    tool->Send(MT_MSG_CHANGED, MT_ArcMixed::CLOSED);
    EXPECT_EQ(tool->vertices.GetCount(), 3u);
    EXPECT_EQ(tool->kinds.GetCount(), 2u);
    EXPECT_EQ(tool->closing, 0);
    EXPECT_EQ(Curves(tool).size(), 2u);
    // Choosing closed appends the copy again, with its segment.
    tool->closed[0] = 0;
    tool->closed[1] = 1;
    tool->Send(MT_MSG_CHANGED, MT_ArcMixed::CLOSED);
    ASSERT_EQ(tool->vertices.GetCount(), 4u);
    EXPECT_EQ(tool->vertices[3], tool->vertices[0]);
    EXPECT_EQ(Kinds(tool), (std::vector<unsigned char>{0, 1, 0}));
}

TEST_F(ArcMixedTest, DeletedSelectedVerticesTakeTheKindsTheChoiceNames)
{
    const struct {
        int option;
        std::vector<unsigned char> kinds;
    } cases[] = {{1, {10, 11}}, {0, {10, 13}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        auto* tool = Chain({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}}, {10, 11, 12, 13});
        // The deletion choice is a pair of switches with exactly one of them on.
        tool->deletedKind[0] = !c.option;
        tool->deletedKind[1] = c.option;
        tool->marks[1] = tool->marks[2] = 1;
        EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 2);
        // Deleting answers 0, MT_ArcMixed's deletion answer.
        EXPECT_EQ(tool->Send(MT_MSG_DELETE_SELECTED_ITEMS), 0);
        EXPECT_EQ(tool->vertices.GetCount(), 3u);
        EXPECT_EQ(Kinds(tool), c.kinds);
    }
}

TEST_F(ArcMixedTest, DeletingAVertexPastTheSecondTakesItsIncomingKind)
{
    const struct {
        int vertex;
        std::vector<unsigned char> kinds;
    } cases[] = {{0, {10, 11, 12}}, {1, {10, 11, 12}}, {2, {10, 12}}};
    for (const auto& c : cases) {
        auto* tool = Chain({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}, {10, 11, 12});
        tool->params[MT_ArcMixed::POINTS].currentIndex = c.vertex;
        // Each case starts from a fresh four-vertex chain, and deleting a vertex answers 0 like a
        // deletion of marked vertices.
        EXPECT_EQ(tool->Send(MT_MSG_DELETE_ITEM, MT_ArcMixed::POINTS), 0);
        EXPECT_EQ(Kinds(tool), c.kinds) << c.vertex;
    }
}

TEST_F(ArcMixedTest, MarksAndKindsTravelInTheModelFile)
{
    auto* tool = Chain({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 10, 0, 1}}, {1, 0});
    tool->marks[2] = 1;
    const std::u16string path = SaveKinds(tool);
    // The chunk holding two kinds and three marks is nine bytes long.
    EXPECT_EQ(std::filesystem::file_size(folder / "ldat"), 9u);
    EXPECT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = static_cast<MT_ArcMixed*>(back.history[0]);
    EXPECT_EQ(Kinds(read), (std::vector<unsigned char>{1, 0}));
    EXPECT_EQ(std::vector<unsigned char>(read->marks.begin(), read->marks.end()), (std::vector<unsigned char>{0, 0, 1}));
    ASSERT_EQ(read->vertices.GetCount(), 3u);
    EXPECT_EQ(Curves(read).size(), 2u);

    // A short chunk and a count beyond it fail before anything changes.
    std::filesystem::resize_file(folder / "ldat", 8);
    // Truncated by one byte, the chunk is rejected.
    EXPECT_EQ(LoadKinds(tool, path), 0);
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    // Here the chunk holds only a count of INT32_MAX, which the load must reject.
    ASSERT_EQ(kglStreamWriteInt32(out, INT32_MAX), 1);
    kglStreamClose(out);
    EXPECT_EQ(LoadKinds(tool, path), 0);
    // Neither failed load changed the kinds or the marks.
    EXPECT_EQ(Kinds(tool), (std::vector<unsigned char>{1, 0}));
    EXPECT_EQ(tool->marks.GetCount(), 3u);
}

TEST_F(ArcMixedTest, ANonFiniteVertexLeavesTheChainEmpty)
{
    // A NaN coordinate in the last vertex leaves the result leaf with no curves at all, not only
    // the segments around that vertex.
    auto* tool = Chain({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, std::numeric_limits<double>::quiet_NaN(), 0, 1}});
    EXPECT_TRUE(Curves(tool).empty());
}
