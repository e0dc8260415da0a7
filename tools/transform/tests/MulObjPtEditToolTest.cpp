// The point editor of several objects: the points of several curves in
// one list and written back, offsets of history objects that outlive a recomputation and a
// save, the marks kept in step with the objects, the surface net lines, and every point
// access closed again.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglHistory.h"
#include "scene/testing/kglTestTool.h"
#include "scene/tests/StreamFile.h"
#include "tools/transform/MT_Inspector.h"
#include "tools/transform/MT_MulObjPtEdit.h"
#include "tools/transform/kglTransformTools.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

namespace {

// Forwards to the leaf's own kernel, counting the point accesses it opens and closes; told
// to, it refuses a message.
class CountingKernel final : public kglLeafKernel {
public:
    explicit CountingKernel(kglLeafKernel* inner) : inner(inner) {}
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        counts[message]++;
        if (message == refused)
            return 0;
        const intptr_t answer = inner->Proc(message, a, b);
        if (message == LK_MSG_RELEASE)
            delete this;
        return answer;
    }
    int Open() const { return Count(LK_MSG_GET_ALL_POINTS) - Count(LK_MSG_RELEASE_ALL_POINTS); }
    int Count(uint32_t message) const { return counts.count(message) ? counts.at(message) : 0; }

    kglLeafKernel* inner;
    std::map<uint32_t, int> counts;
    uint32_t refused = ~0u;
};

class PointEditServer final : public kglTransformTestServer {
public:
    using kglTransformTestServer::kglTransformTestServer;
    int MessageBox(int toolId, const char16_t* text, int kind) override
    {
        boxes++;
        return MS_ANSWER_OK;
    }
    MTHotSpot* GetHotSpot() override { return &hot; }
    int IsControlKeyDown() override { return ctrl; }
    int IsToolInteractive(kglModelingTool*) override { return interactive; }

    int boxes = 0;
    MTHotSpot hot{};
    int ctrl = 0;
    int interactive = 1;
};

class MulObjPtEditTest : public TransformToolTest {
protected:
    void SetUp() override
    {
        TransformToolTest::SetUp();
        world.modelingServer = &editServer;
    }
    void TearDown() override
    {
        if (tool) {
            tool->Send(MT_MSG_END);
            tool->Release();
        }
        for (kglTestTool* maker : makers) {
            maker->resultLeaf->producer = nullptr;
            maker->SetInputs({});
            maker->Release();
        }
        TransformToolTest::TearDown();
    }
    void Choose(std::initializer_list<kglNode*> nodes)
    {
        editServer.chosen.Clear();
        for (kglNode* node : nodes)
            editServer.chosen.Append(node);
    }
    intptr_t Attach()
    {
        if (tool) {
            tool->Send(MT_MSG_END);
            tool->Release();
        }
        tool = new MT_MulObjPtEdit;
        return tool->Send(MT_MSG_ATTACH, &editServer);
    }
    // What the page does when the user drags point g to a world position.
    void Drag(int32_t g, const kglVector4& to)
    {
        tool->params[MT_MulObjPtEdit::POINTS].currentIndex = g;
        tool->Send(MT_MSG_IS_ITEM_INDEX, g);
        tool->Send(MT_MSG_COPY_MATRIX, MT_MulObjPtEdit::POINTS);
        tool->points[uint32_t(g)] = to;
        tool->Send(MT_MSG_CHANGING, MT_MulObjPtEdit::POINTS);
        tool->Send(MT_MSG_CHANGED, MT_MulObjPtEdit::POINTS);
    }
    // A curve made from a free input curve through the points by a tool that rebuilds it with
    // the input's points whenever the input changes; the input in inputOut.
    kglLeaf* HistoryCurve(std::initializer_list<kglVector4> points, kglLeaf** inputOut = nullptr)
    {
        kglLeaf* input = Curve(points);
        kglLeaf* result = Curve(points);
        if (inputOut)
            *inputOut = input;
        auto* maker = new kglTestTool;
        maker->SetInputs({input});
        maker->SetResult(result);
        maker->onMessage = [input, result](kglTestTool&, uint32_t message) {
            if (message != MT_MSG_CHANGED)
                return;
            result->SendKernel(LK_MSG_RESET);
            auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(result->SendKernel(LK_MSG_NEW_DESC, nullptr));
            desc->Copy(&Desc(input));
        };
        makers.push_back(maker);
        return result;
    }
    // A tool reading the leaf, with a result of its own so that the history reaches it.
    kglTestTool* User(kglLeaf* leaf)
    {
        auto* user = new kglTestTool;
        user->SetInputs({leaf});
        user->SetResult(Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}));
        makers.push_back(user);
        return user;
    }
    static kglVector4 Offset(kglLeaf* leaf, int32_t point)
    {
        kglPointOffset offset{0, point, {}};
        leaf->SendKernel(LK_MSG_GET_OFFSET, &offset);
        return offset.vOffset;
    }
    static CountingKernel* Count(kglLeaf* leaf)
    {
        auto* counting = new CountingKernel(leaf->kernel);
        leaf->kernel = counting;
        return counting;
    }

    PointEditServer editServer{&world};
    MT_MulObjPtEdit* tool = nullptr;
    std::vector<kglTestTool*> makers;
};

}  // namespace

// Four points and six: one list of ten in world coordinates, global 5 is the second curve's 1.
TEST_F(MulObjPtEditTest, PointsOfTwoCurvesAreOneListAndDraggedBackIntoEach)
{
    kglLeaf* four = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}, {0, 5, 0, 1});
    kglLeaf* six = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}, {5, 0, 0, 1}},
                         {10, 0, 0, 1});
    kglTestTool* user = User(six);
    Choose({four, six});
    ASSERT_EQ(Attach(), 1);
    ASSERT_EQ(tool->points.GetCount(), 10u);
    ASSERT_EQ(tool->ends.GetCount(), 2u);
    EXPECT_EQ(tool->ends[0], 4u);
    EXPECT_EQ(tool->ends[1], 10u);
    ExpectNear(tool->points[2], {2, 5, 0});
    ExpectNear(tool->points[5], {11, 0, 0});
    uint32_t object, local;
    ASSERT_TRUE(tool->Owner(5, object, local));
    EXPECT_EQ(object, 1u);
    EXPECT_EQ(local, 1u);
    EXPECT_FALSE(tool->Owner(10, object, local));

    Drag(5, {11, 3, 0, 1});
    Drag(0, {0, 7, 1, 1});
    ExpectNear(Desc(six).mshPoints[1], {1, 3, 0});
    ExpectNear(Desc(four).mshPoints[0], {0, 2, 1});
    EXPECT_EQ(Desc(six).mshPoints[1].w, 1);
    // The changing step wrote the point; the final step still tells the history, since the
    // point left where editing began.
    EXPECT_EQ(user->Count(MT_MSG_CHANGING), 1);
    EXPECT_EQ(user->Count(MT_MSG_CHANGED), 1);
    // A point left where it was tells nobody.
    Drag(5, {11, 3, 0, 1});
    EXPECT_EQ(user->Count(MT_MSG_CHANGED), 1);
}

TEST_F(MulObjPtEditTest, OnlyFreeLeavesOutsidePointEditingAndTellsWhyNothingStarts)
{
    kglLeaf* free = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* made = HistoryCurve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglGroup* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    Choose({group, made, free});
    ASSERT_EQ(Attach(), 1);
    ASSERT_EQ(tool->objects.GetCount(), 1u);
    EXPECT_EQ(tool->objects[0], free);
    const struct {
        std::initializer_list<kglNode*> chosen;
        int pointEditing;
        int boxes;
    } refused[] = {{{}, 0, 1}, {{}, 1, 0}, {{group, made}, 0, 1}};
    for (const auto& c : refused) {
        Choose(c.chosen);
        editServer.multiEdit = c.pointEditing;
        editServer.boxes = 0;
        EXPECT_EQ(Attach(), 0);
        EXPECT_EQ(editServer.boxes, c.boxes);
        EXPECT_EQ(tool->points.GetCount(), 0u);
    }
}

// The offset is kept on the object, so the tool's rebuild of its result and a save and load
// leave the moved point where the user put it.
TEST_F(MulObjPtEditTest, AHistoryPointKeepsItsOffsetThroughRecomputeAndFile)
{
    kglLeaf* input = nullptr;
    kglLeaf* made = HistoryCurve({{0, 0, 0, 1}, {1, 0, 0, 1}}, &input);
    made->matrix.Translate({0, 0, 4, 1});
    editServer.multiEdit = 1;
    Choose({made});
    ASSERT_EQ(Attach(), 1);
    Drag(1, {1, 2, 4, 1});
    ExpectNear(Offset(made, 1), {0, 2, 0});
    EXPECT_EQ(Offset(made, 1).w, 1);
    ExpectNear(Desc(made).mshPoints[1], {1, 0, 0});

    Desc(input).mshPoints[0] = {-1, 0, 0, 1};
    kglPropagateUpdate(input, MT_MSG_CHANGED);
    ExpectNear(Desc(made).mshPoints[0], {-1, 0, 0});
    ExpectNear(Offset(made, 1), {0, 2, 0});
    ASSERT_EQ(Attach(), 1);
    ExpectNear(tool->points[0], {-1, 0, 4});
    ExpectNear(tool->points[1], {1, 2, 4});

    StreamFile file;
    ASSERT_EQ(made->SendKernel(LK_MSG_SAVE, file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    kglLeaf* copy = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(copy);
    ASSERT_EQ(copy->SendKernel(LK_MSG_LOAD, file.OpenRead(bytes)), 1);
    ExpectNear(Offset(copy, 1), {0, 2, 0});
}

// Dragged back onto the tool's output, the point loses its offset and that is a change: the
// object is redrawn and what is built from it follows.
TEST_F(MulObjPtEditTest, ADragBackToAZeroOffsetIsAChange)
{
    kglLeaf* made = HistoryCurve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglTestTool* user = User(made);
    editServer.multiEdit = 1;
    Choose({made});
    ASSERT_EQ(Attach(), 1);
    CountingKernel* kernel = Count(made);
    Drag(0, {0, 1, 0, 1});
    EXPECT_EQ(user->Count(MT_MSG_CHANGED), 1);
    Drag(0, {0, 0, 0, 1});
    ExpectNear(Offset(made, 0), {0, 0, 0});
    // Both steps of each drag changed the object: the changing step moved it, the final step
    // left it away from where editing began.
    EXPECT_EQ(user->Count(MT_MSG_CHANGING), 2);
    EXPECT_EQ(user->Count(MT_MSG_CHANGED), 2);
    EXPECT_EQ(kernel->Count(LK_MSG_INVALIDATE), 4);
    ExpectNear(tool->pointData[0][0].vOffset, {0, 0, 0});
}

TEST_F(MulObjPtEditTest, ResetButtonsZeroTheSelectedOrEveryOffset)
{
    kglLeaf* made = HistoryCurve({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
    editServer.multiEdit = 1;
    Choose({made});
    ASSERT_EQ(Attach(), 1);
    for (int32_t g = 0; g < 3; g++)
        Drag(g, {double(g), 1, 0, 1});
    tool->params[MT_MulObjPtEdit::POINTS].currentIndex = 1;
    tool->Send(MT_MSG_SELECT_ITEM, MT_MulObjPtEdit::POINTS);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_MulObjPtEdit::RESET_SELECTED), 1);
    ExpectNear(Offset(made, 0), {0, 1, 0});
    ExpectNear(Offset(made, 1), {0, 0, 0});
    ExpectNear(tool->points[1], {1, 0, 0});
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_MulObjPtEdit::RESET_ALL), 1);
    ExpectNear(Offset(made, 0), {0, 0, 0});
    ExpectNear(tool->points[2], {2, 0, 0});
}

// The tool's marks and the objects' own point flags move together.
TEST_F(MulObjPtEditTest, MarksFollowSingleAllAndRangeSelection)
{
    kglLeaf* a = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}});
    kglLeaf* b = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}});
    Choose({a, b});
    ASSERT_EQ(Attach(), 1);
    auto flags = [&] {
        std::string s;
        for (kglLeaf* leaf : {a, b})
            for (unsigned char f : Desc(leaf).mshPointFlags)
                s += char('0' + f);
        return s;
    };
    auto marks = [&] {
        std::string s;
        for (unsigned char m : tool->marks)
            s += char('0' + m);
        return s;
    };
    tool->params[MT_MulObjPtEdit::POINTS].currentIndex = 7;
    tool->Send(MT_MSG_SELECT_ITEM_RANGE, MT_MulObjPtEdit::POINTS, 3);
    EXPECT_EQ(marks(), "0001111100");
    EXPECT_EQ(flags(), marks());
    tool->Send(MT_MSG_SELECT_ITEM_RANGE, MT_MulObjPtEdit::POINTS, 40);
    EXPECT_EQ(marks(), "0000000111");
    EXPECT_EQ(flags(), marks());
    tool->params[MT_MulObjPtEdit::POINTS].currentIndex = 0;
    tool->Send(MT_MSG_TOGGLE_ITEM, MT_MulObjPtEdit::POINTS);
    EXPECT_EQ(marks(), "1000000111");
    EXPECT_EQ(flags(), marks());
    EXPECT_EQ(tool->Send(MT_MSG_SELECTED_ITEM_COUNT), 4);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, MT_MulObjPtEdit::POINTS, 9), 1);
    EXPECT_EQ(tool->Send(MT_MSG_IS_ITEM_SELECTED, MT_MulObjPtEdit::POINTS, 10), 0);
    // Another parameter's messages change nothing.
    tool->Send(MT_MSG_SELECT_ALL_ITEMS, MT_MulObjPtEdit::RESET_ALL);
    EXPECT_EQ(marks(), "1000000111");
    tool->Send(MT_MSG_SELECT_ALL_ITEMS, MT_MulObjPtEdit::POINTS);
    EXPECT_EQ(flags(), "1111111111");
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_MulObjPtEdit::POINTS);
    EXPECT_EQ(flags(), "0000000000");
}

// A column of five with one selected gets all five; with two selected (not below 5 / 2) none.
TEST_F(MulObjPtEditTest, ANetLineClickSelectsOrDeselectsTheWholeLine)
{
    kglLeaf* surface = kglNewLeafByKind(1);
    world.GetRootGroup()->AddChild(surface);
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(surface->SendKernel(LK_MSG_GET_DATA));
    auto* desc = new kglLKLD_NurbsSurfDesc;
    desc->nPointsU = 2;
    desc->nPointsV = 5;
    for (uint32_t v = 0; v < 5; v++)
        for (uint32_t u = 0; u < 2; u++) {
            desc->mshPoints.Append({double(u), double(v), 0, 1});
            desc->mshPointFlags.Append(0);
        }
    data->mshpSurfs.Append(desc);
    kglLeaf* curve = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    Choose({curve, surface});
    ASSERT_EQ(Attach(), 1);
    ASSERT_EQ(tool->points.GetCount(), 12u);
    editServer.hot.count = 6;
    uintptr_t names[] = {reinterpret_cast<uintptr_t>(surface), 3, 0, 2, 0, 1};
    std::copy(std::begin(names), std::end(names), editServer.hot.names);
    const struct { int selectedBefore; unsigned char after; } cases[] = {{1, 1}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectedBefore);
        tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_MulObjPtEdit::POINTS);
        for (int k = 0; k < c.selectedBefore; k++)
            desc->mshPointFlags[1 + 2 * uint32_t(k)] = 1;
        tool->Send(MT_MSG_HANDLE_PICKED, MT_MulObjPtEdit::NET_LINES);
        for (uint32_t v = 0; v < 5; v++) {
            EXPECT_EQ(desc->mshPointFlags[1 + 2 * v], c.after);
            EXPECT_EQ(tool->marks[2 + 1 + 2 * v], c.after);
        }
    }
    // The first row (code -1) with Ctrl: one of two selected is not below 2 / 2, so the row
    // is deselected, and the point marked elsewhere stays.
    editServer.ctrl = 1;
    tool->Send(MT_MSG_DESELECT_ALL_ITEMS, MT_MulObjPtEdit::POINTS);
    tool->marks[2 + 1] = desc->mshPointFlags[1] = 1;
    tool->marks[2 + 6] = desc->mshPointFlags[6] = 1;
    editServer.hot.names[5] = uint32_t(-1);
    tool->Send(MT_MSG_HANDLE_PICKED, MT_MulObjPtEdit::NET_LINES);
    EXPECT_EQ(desc->mshPointFlags[0], 0);
    EXPECT_EQ(desc->mshPointFlags[1], 0);
    EXPECT_EQ(tool->marks[2 + 1], 0);
    EXPECT_EQ(desc->mshPointFlags[6], 1);
    EXPECT_EQ(tool->marks[2 + 6], 1);
}

// Every enumeration of an object's points is ended, on success and on every failure.
TEST_F(MulObjPtEditTest, PointAccessesAreClosedOnEveryPath)
{
    kglLeaf* free = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* made = HistoryCurve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    CountingKernel* freeKernel = Count(free);
    CountingKernel* madeKernel = Count(made);
    editServer.multiEdit = 1;
    Choose({free, made});
    ASSERT_EQ(Attach(), 1);
    Drag(0, {0, 1, 0, 1});
    Drag(3, {1, 1, 0, 1});
    tool->Send(MT_MSG_CHANGED, MT_MulObjPtEdit::RESET_ALL);
    const uint32_t refusals[] = {LK_MSG_GET_ALL_OFFSETS, LK_MSG_GET_ALL_POINTS, LK_MSG_GET_POINT_FLAGS};
    for (uint32_t refused : refusals) {
        SCOPED_TRACE(refused);
        madeKernel->refused = refused;
        EXPECT_EQ(Attach(), 0);
        EXPECT_EQ(tool->objects.GetCount(), 0u);
        EXPECT_EQ(tool->points.GetCount(), 0u);
        EXPECT_EQ(freeKernel->Open(), 0);
        EXPECT_EQ(madeKernel->Open(), 0);
    }
    EXPECT_GT(freeKernel->Count(LK_MSG_GET_ALL_POINTS), 3);
    EXPECT_GT(madeKernel->Count(LK_MSG_GET_ALL_POINTS), 3);
}

// A position that is no number (typed or computed) leaves the object as it was.
TEST_F(MulObjPtEditTest, APositionThatIsNoNumberChangesNothing)
{
    kglLeaf* free = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* made = HistoryCurve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    editServer.multiEdit = 1;
    Choose({free, made});
    ASSERT_EQ(Attach(), 1);
    const double nan = std::nan("");
    Drag(1, {nan, 0, 0, 1});
    Drag(2, {0, nan, 0, 1});
    ExpectNear(Desc(free).mshPoints[1], {1, 0, 0});
    ExpectNear(Offset(made, 0), {0, 0, 0});
    EXPECT_EQ(reinterpret_cast<kglLKLD_NurbsCurve*>(made->SendKernel(LK_MSG_GET_DATA))->smshOffsets.GetCount(), 0u);
}

// Each point a handle under the names 1, the tool, its leaf, 0x10000 and its global index, in
// the handle or selected-handle colour; the second pass adds the surfaces' net lines.
TEST_F(MulObjPtEditTest, PointsAreDrawnAsPickableHandlesInTheirMarksColour)
{
    kglRecordingLorix display;
    kglSetLorix(&display);
    kglLeaf* a = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* b = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}, {0, 3, 0, 1});
    Choose({a, b});
    ASSERT_EQ(Attach(), 1);
    tool->params[MT_MulObjPtEdit::POINTS].currentIndex = 3;
    tool->Send(MT_MSG_SELECT_ITEM, MT_MulObjPtEdit::POINTS);
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW, 1);
    std::vector<kglRecordingLorix::Primitive> handles;
    for (const auto& primitive : display.Primitives())
        if (primitive.kind == kglLX_Points && primitive.names.size() == 5)
            handles.push_back(primitive);
    ASSERT_EQ(handles.size(), 5u);
    for (uint32_t g = 0; g < 5; g++) {
        SCOPED_TRACE(g);
        const auto& names = handles[g].names;
        EXPECT_EQ(names[0], 1u);
        EXPECT_EQ(names[1], reinterpret_cast<uintptr_t>(static_cast<kglModelingTool*>(tool)));
        EXPECT_EQ(names[2], reinterpret_cast<uintptr_t>(g < 2 ? a : b));
        EXPECT_EQ(names[3], 0x10000u);
        EXPECT_EQ(names[4], g);
        ASSERT_EQ(handles[g].vertices.size(), 1u);
        ExpectNear(handles[g].vertices[0], tool->points[g]);
        EXPECT_EQ(handles[g].colours[0], g == 3 ? *world.GetColor12() : *world.GetColor11());
    }
    // Nothing is drawn while the tool may not show feedback.
    editServer.interactive = 0;
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW, 0);
    EXPECT_TRUE(display.Primitives().empty());
    kglSetLorix(nullptr);
}

// Points marked across two curves move together under the move tool in point-editing mode:
// the free curve's points themselves, the history curve's by offsets; gathered again, the
// editor shows them where they went.
TEST_F(MulObjPtEditTest, PointsMarkedInTwoCurvesAreDraggedTogetherByTheMoveTool)
{
    kglLeaf* free = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
    kglLeaf* made = HistoryCurve({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
    editServer.multiEdit = 1;
    editServer.points = 1;
    Choose({free, made});
    ASSERT_EQ(Attach(), 1);
    tool->params[MT_MulObjPtEdit::POINTS].currentIndex = 2;
    tool->Send(MT_MSG_SELECT_ITEM_RANGE, MT_MulObjPtEdit::POINTS, 3);
    auto* move = new MT_Translate;
    ASSERT_EQ(move->Send(MT_MSG_ATTACH, &editServer, 0), 1);
    move->translation = {0, 0, 1, 1};
    move->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
    move->Send(MT_MSG_END);
    move->Release();
    ExpectNear(Desc(free).mshPoints[1], {1, 0, 0});
    ExpectNear(Desc(free).mshPoints[2], {2, 0, 1});
    ExpectNear(Desc(made).mshPoints[0], {0, 0, 0});
    ExpectNear(Offset(made, 0), {0, 0, 1});
    ExpectNear(Offset(made, 1), {0, 0, 0});
    ASSERT_EQ(Attach(), 1);
    ExpectNear(tool->points[2], {2, 0, 1});
    ExpectNear(tool->points[3], {0, 0, 1});
    ExpectNear(tool->points[4], {1, 0, 0});
}
