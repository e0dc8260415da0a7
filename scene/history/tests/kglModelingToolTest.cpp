// The tool bases: default answers, the attach protocol, placing a result where its input is,
// passing changes on, node filters and integer lists in tool data.
#include "scene/history/kglModelingTool.h"

#include <gtest/gtest.h>

#include <set>

#include "core/kglStream.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglStreamIntList.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"
#include "scene/tests/StreamFile.h"

namespace {

// Each test gets a fresh world and a headless server bound to it. SetUp registers the test leaf
// kinds before AddLeaf creates any leaf by kind.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { kglInitTestLeafKinds(); }

    kglLeaf* AddLeaf(kglNode* group, int kind = kglTestKind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        group->Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }

    kglWorld world;
    kglHeadlessModelingServer server{&world};
};

// The reply to NODE_MSG_TOOL_PTR is read as the address of the leaf's tool-pointer slot.
// Dereferencing it gives the tool that produces the leaf.
kglModelingTool* ProducerOf(kglLeaf* leaf)
{
    return *reinterpret_cast<kglModelingTool**>(leaf->Send(NODE_MSG_TOOL_PTR));
}

} // namespace

// Every code from 0 to 117, plus MT_MSG_DELETES_ITEMS_ITSELF, is checked. The arguments 123 and
// 456 must not change any answer, and MessageHook with a null tool answers 0 for each code.
TEST(ToolDefaults, DefaultProcAnswersOneForThreeCodesMinusOneForThreeAndZeroElse)
{
    const std::set<uint32_t> one = {MT_MSG_CODE_21, MT_MSG_SAVE_DATA, MT_MSG_LOAD_DATA};
    const std::set<uint32_t> minusOne = {MT_MSG_SELECTION_LIST, MT_MSG_TOOL_ID, MT_MSG_COMMAND_SELECTION_LIST};
    std::vector<uint32_t> codes;
    for (uint32_t code = 0; code <= 117; code++)
        codes.push_back(code);
    codes.push_back(MT_MSG_DELETES_ITEMS_ITSELF);
    for (uint32_t code : codes) {
        intptr_t expected = one.count(code) ? 1 : minusOne.count(code) ? -1 : 0;
        EXPECT_EQ(kglModelingTool::DefaultProc(code, 123, 456), expected) << "code " << code;
        EXPECT_EQ(kglModelingTool::MessageHook(nullptr, code, 123, 456), 0) << "code " << code;
    }
}

TEST_F(ToolTest, AttachMakesALeafOfItsKindComputesItWithoutPropagationAndRuns)
{
    kglTestTool tool(9000, kglTestKind);
    // Attaching to the server returns 1. It creates a leaf of the tool's kind under the root and
    // names it from the tool's name and a counter, giving "Test tool #1". It then sets running,
    // switches propagate on and keeps the server.
    EXPECT_EQ(tool.Send(MT_MSG_ATTACH, kglMsgArg(&server), 0), 1);

    kglLeaf* leaf = tool.resultLeaf;
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->kindId, kglTestKind);
    EXPECT_EQ(ProducerOf(leaf), &tool);
    EXPECT_EQ(leaf->parent, world.root);
    EXPECT_EQ(std::u16string(leaf->name.View()), u"Test tool #1");
    EXPECT_EQ(tool.running, 1);
    EXPECT_EQ(tool.propagate, 1);
    EXPECT_EQ(tool.server, &server);

    // The first computation is the only recompute, told -1 with propagation off.
    ASSERT_EQ(tool.Count(MT_MSG_CHANGED), 1);
    for (const auto& m : tool.log)
        if (m.code == MT_MSG_CHANGED) {
            EXPECT_EQ(m.a, -1);
            EXPECT_EQ(m.propagate, 0);
        }
    EXPECT_EQ(tool.Count(MT_MSG_CHANGING), 0);
    world.Reset(); // the leaves go while the tool they point at lives
}

TEST_F(ToolTest, AFailedOrRefusedAttachLeavesNothingBehind)
{
    struct Case {
        int32_t attachAnswer;
        intptr_t answer;
        int computations;
    } cases[] = {{0, 0, 1}, {-1, -1, 0}};
    for (const Case& c : cases) {
        // A new tool is made for each case, so the message log and the counts do not carry over.
        kglTestTool tool(9000, kglTestKind);
        tool.attachAnswer = c.attachAnswer;
        EXPECT_EQ(tool.Send(MT_MSG_ATTACH, kglMsgArg(&server), 0), c.answer) << c.attachAnswer;
        EXPECT_EQ(tool.resultLeaf, nullptr);
        EXPECT_EQ(tool.running, 0);
        EXPECT_EQ(world.root->GetChildCount(), 0);
        EXPECT_EQ(tool.Count(MT_MSG_CHANGED), c.computations);
    }
}

TEST_F(ToolTest, AttachTakesOverAGivenLeafWithoutAddingOrRenamingIt)
{
    auto* group = new kglGroup;
    world.root->AddChild(group);
    kglLeaf* leaf = AddLeaf(group);
    leaf->name.Set(u"Saved");
    kglTestTool tool(9000, kglTestKind);
    // The given leaf is passed as the second argument. The tool adopts it in place: the leaf keeps
    // its parent group and its saved name, and is still computed once.
    EXPECT_EQ(tool.Send(MT_MSG_ATTACH, kglMsgArg(&server), kglMsgArg(leaf)), 1);
    EXPECT_EQ(tool.resultLeaf, leaf);
    EXPECT_EQ(ProducerOf(leaf), &tool);
    EXPECT_EQ(leaf->parent, group);
    EXPECT_EQ(std::u16string(leaf->name.View()), u"Saved");
    EXPECT_EQ(tool.Count(MT_MSG_CHANGED), 1);
    world.Reset(); // the leaves go while the tool they point at lives
}

TEST_F(ToolTest, CopyInputPlacementGivesTheResultItsInputsGlobalPlacement)
{
    auto* moved = new kglGroup;
    moved->matrix.Translate({1, 2, 3});
    auto* turned = new kglGroup;
    turned->matrix.RotateXYZDeg({10, 20, 90});
    turned->matrix.Translate({-4, 0, 7});
    world.root->AddChild(moved);
    world.root->AddChild(turned);
    kglLeaf* input = AddLeaf(moved);
    input->matrix.RotateXYZDeg({0, 0, 30});
    input->matrix.Translate({0, 5, 0});

    kglTestTool tool;
    tool.SetInputs({input});
    tool.SetResult(AddLeaf(turned));
    // The two parent groups have different matrices, so copying the local matrix would not match.
    // The result's global matrix must equal the input's global matrix.
    EXPECT_EQ(tool.CopyInputPlacement(), 1);

    kglMatrix44 want, got;
    input->GetGlobalMatrix(&want, 0);
    tool.resultLeaf->GetGlobalMatrix(&got, 0);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(got.m[i], want.m[i], 1e-12) << "element " << i;
    world.Reset(); // the leaves go while the tool they point at lives
}

TEST_F(ToolTest, CopyInputPlacementWithoutAnInputGivesTheIdentity)
{
    kglTestTool tool;
    // With no result leaf, CopyInputPlacement returns 0 and changes nothing.
    EXPECT_EQ(tool.CopyInputPlacement(), 0);  // no result leaf yet

    kglLeaf* result = AddLeaf(world.root);
    tool.SetResult(result);
    for (bool nullInput : {false, true}) {
        // The matrix is moved again on each pass, so both the no-input case and the null-input
        // case must reset it to identity themselves.
        result->matrix.Translate({1, 1, 1});
        tool.SetInputs(nullInput ? std::initializer_list<kglNode*>{nullptr} : std::initializer_list<kglNode*>{});
        EXPECT_EQ(tool.CopyInputPlacement(), 1);
        EXPECT_EQ(result->matrix, kglMatrix44());
    }
    world.Reset(); // the leaves go while the tool they point at lives
}

TEST_F(ToolTest, ResultChangedMarksTheLeafAndPassesTheChangeOnOnlyWhenAsked)
{
    kglLeaf* a = AddLeaf(world.root);
    kglLeaf* b = AddLeaf(world.root);
    kglLeaf* c = AddLeaf(world.root);
    kglTestTool upstream, downstream;
    upstream.SetInputs({a});
    upstream.SetResult(b);
    downstream.SetInputs({b});
    downstream.SetResult(c);

    // The result leaf is marked as modified. A second argument of 0 passes nothing on to the tool
    // downstream, which takes b as its input.
    EXPECT_EQ(upstream.ResultChanged(MT_MSG_CHANGED, 0), 0);
    EXPECT_TRUE(b->leafFlags & LEAF_FLAG_MODIFIED);
    EXPECT_EQ(downstream.Count(MT_MSG_CHANGED), 0);

    upstream.propagate = 0;
    // A second argument of 1 reaches the downstream tool only while upstream.propagate is set.
    upstream.ResultChanged(MT_MSG_CHANGED, 1);
    EXPECT_EQ(downstream.Count(MT_MSG_CHANGED), 0);

    upstream.propagate = 1;
    upstream.ResultChanged(MT_MSG_CHANGED, 1);
    EXPECT_EQ(downstream.Count(MT_MSG_CHANGED), 1);

    kglTestTool empty;
    // A tool with no result returns 0.
    EXPECT_EQ(empty.ResultChanged(MT_MSG_CHANGED, 1), 0);
    world.Reset(); // the leaves go while the tools they point at live
}

TEST_F(ToolTest, LeafFiltersAcceptByNodeTypeAndKind)
{
    auto* group = new kglGroup;
    world.root->AddChild(group);
    // Kind 0 is a leaf kind other than kglTestKind, so a kind filter can tell the two leaves
    // apart.
    kglLeaf* curve = AddLeaf(world.root, 0);
    kglLeaf* test = AddLeaf(world.root);
    struct Case {
        kglLeafFilter filter;
        int group, curve, test;
    } cases[] = {
        {{1, -1, 0}, 1, 0, 0},
        {{0, -1, 0}, 0, 1, 1},
        {{0, kglTestKind, 0}, 0, 0, 1},
        {{0, 0, 0}, 0, 1, 0},
        {{-1, -1, 0}, 0, 0, 0},
        {{2, -1, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.filter.nodeType << " kind " << c.filter.kind);
        EXPECT_EQ(c.filter.Accept(group), c.group);
        EXPECT_EQ(c.filter.Accept(curve), c.curve);
        EXPECT_EQ(c.filter.Accept(test), c.test);
        EXPECT_EQ(c.filter.Accept(nullptr), 0);
    }
}

// The count is written as a 4-byte little-endian integer, followed by each item in the same form.
// So -2 is written as FE FF FF FF, and an empty list is four zero bytes.
TEST(ToolIntList, WritesCountAndItemsAndReadsThemBack)
{
    struct Case {
        std::vector<int32_t> items;
        Bytes bytes;
    } cases[] = {
        {{}, {0, 0, 0, 0}},
        {{1, -2}, {2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        StreamFile file;
        kglFastMesh<int32_t> list;
        for (int32_t v : c.items)
            list.Append(v);
        EXPECT_EQ(kglStreamWriteIntList(file.OpenWrite(), list), 1);
        EXPECT_EQ(file.Contents(), c.bytes);

        kglFastMesh<int32_t> back;
        // The 99 already in the list must not survive, so reading replaces the list's contents and
        // does not append to them.
        back.Append(99);
        EXPECT_EQ(kglStreamReadIntList(file.OpenRead(c.bytes), back), 1);
        EXPECT_EQ(std::vector<int32_t>(back.begin(), back.end()), c.items);
    }
}

TEST(ToolIntList, ACountPastTheChunkOrNegativeFailsWithoutAllocating)
{
    // 0x7FFFFFFF is far larger than the chunk. Three items need 16 bytes, but only 12 remain.
    // 0xFFFFFFFF is -1 as an int32. Each count must fail with the list left unallocated.
    for (Bytes count : {Bytes{0xFF, 0xFF, 0xFF, 0x7F}, Bytes{3, 0, 0, 0}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
        // A chunk holding the count and two items.
        Bytes bytes = {'l', 'd', 'a', 't', 12, 0, 0, 0};
        bytes.insert(bytes.end(), count.begin(), count.end());
        // The four 9s lie after the chunk's 12 bytes, so a read that ignored the chunk bound would
        // take them as a third item.
        bytes.insert(bytes.end(), {1, 0, 0, 0, 2, 0, 0, 0, 9, 9, 9, 9});
        StreamFile file;
        kglStream* stream = file.OpenRead(bytes);
        kglChunk chunk;
        // Entering the chunk bounds kglStreamReadIntList by the chunk's length, so the count is
        // checked against the bytes that remain.
        ASSERT_EQ(chunk.BeginRead(stream), 1);
        kglFastMesh<int32_t> list;
        EXPECT_EQ(kglStreamReadIntList(stream, list), 0);
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_EQ(list.nCapacity, 0u);
    }
}
