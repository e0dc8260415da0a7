// The placement inspector on a document of test leaf kinds: the
// values it reads from a placement and writes back, which nodes it edits for groups and
// history results, animation mode, and the selections and values it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/MT_Inspector.h"
#include "tools/transform/kglTransformTools.h"

namespace {

// Maps the two text ids the inspector asks for to their strings and returns nullptr for any other
// id. The refusal test expects the 9502 string in its message box.
const char16_t* InspectorTexts(uint32_t id)
{
    static const std::map<uint32_t, const char16_t*> texts = {{16085, u"Inspector"}, {9502, u"Select one object"}};
    auto found = texts.find(id);
    return found == texts.end() ? nullptr : found->second;
}

// A modeling server whose selection is the `selected` mesh the fixture fills. It records every
// message box and counts parameter refreshes and view redraws, so tests can check what the
// inspector reported without a user interface.
class InspectorServer : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    kglFastMesh<kglNode*>* GetSelection() override { return &selected; }
    int MessageBox(int toolId, const char16_t* text, int kind) override
    {
        // A null text is stored as an empty string, so `Box::text` can always be compared. The
        // call is still forwarded to the headless base, which gives the return value.
        boxes.push_back({toolId, text ? text : u"", kind});
        return kglHeadlessModelingServer::MessageBox(toolId, text, kind);
    }
    // Counts calls only. The bound test uses the count to show that the page was told to show a
    // value the tool changed.
    void RefreshParams(intptr_t, intptr_t) override { refreshes++; }
    void RedrawViews() override { redraws++; }

    struct Box {
        int toolId;
        std::u16string text;
        int kind;
    };
    kglFastMesh<kglNode*> selected;
    std::vector<Box> boxes;
    int refreshes = 0;
    int redraws = 0;
};

void ExpectNear(const kglVector4& v, double x, double y, double z, double tolerance)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The point p x m.
kglVector4 Moved(const kglMatrix44& m, kglVector4 p)
{
    m.TransformPointsInPlace(&p, 1);
    return p;
}

// Row `row` of the matrix as a point with w forced to 1. Rows 0 to 2 are the object's axes, whose
// lengths the scale tests measure. Row 3 is its position, which the group, history and animation
// tests read.
kglVector4 Axis(const kglMatrix44& m, int row)
{
    return {m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2], 1};
}

void ExpectSameMatrix(const kglMatrix44& a, const kglMatrix44& b, double tolerance)
{
    // Compares all 16 elements one by one within the tolerance. The element index is streamed into
    // the failure message so a mismatch shows which element differs.
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// b's placement in a's frame.
kglMatrix44 Relative(const kglMatrix44& a, const kglMatrix44& b)
{
    // The inverse of `a` is premultiplied by `b`. The rigid-move test compares the result before
    // and after an edit, so only equality of the two results matters there, not its convention.
    kglMatrix44 inverse;
    a.Invert(inverse);
    kglMatrix44 r = inverse;
    r.PreMultiply(b);
    return r;
}

class InspectorTest : public ::testing::Test {
protected:
    // The test leaf kinds must be registered before `AddLeaf` can create leaves by kind. The world
    // is pointed at the recording server so the inspector's messages and redraws reach it.
    void SetUp() override
    {
        kglInitTestLeafKinds();
        kglSetTextLoader(InspectorTexts);
        world.modelingServer = &server;
    }
    // Clears the text loader so later tests do not see these strings. Then it releases every
    // inspector made by `Inspect`. Tests that create an inspector themselves either push it into
    // `tools` or release it.
    void TearDown() override
    {
        kglSetTextLoader(nullptr);
        for (MT_Inspector* tool : tools)
            tool->Release();
    }

    // Adds the leaf by sending `NODE_MSG_ADD_CHILD` to the parent, or to the root group when no
    // parent is given. A kind that cannot be created fails the expectation and returns null.
    kglLeaf* AddLeaf(int32_t kind, kglNode* parent = nullptr)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        EXPECT_NE(leaf, nullptr);
        (parent ? parent : world.GetRootGroup())->Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }
    kglGroup* AddGroup()
    {
        auto* group = new kglGroup;
        world.GetRootGroup()->AddChild(group);
        return group;
    }
    // A new inspector attached with the nodes selected; its answer in attached.
    MT_Inspector* Inspect(std::initializer_list<kglNode*> nodes)
    {
        // The selection is cleared first, so each call inspects exactly the listed nodes even when
        // a test inspects twice.
        server.selected.Clear();
        for (kglNode* node : nodes)
            server.selected.Append(node);
        tools.push_back(new MT_Inspector);
        // The attach result is stored rather than asserted, because some tests expect attach to
        // refuse with 0.
        attached = tools.back()->Send(MT_MSG_ATTACH, &server);
        return tools.back();
    }
    // The values typed into the page, then the change of the one at index.
    static intptr_t Type(MT_Inspector* tool, kglVector4 position, kglVector4 rotation, double scale,
                         int index = MT_Inspector::POSITION)
    {
        // All three fields are written before the one change message. The message index only names
        // which field the page reports as edited.
        tool->position = position;
        tool->rotation = rotation;
        tool->scale = scale;
        return tool->Send(MT_MSG_CHANGED, index);
    }
    // The values the tool shows for the node's placement as it stands.
    static void ExpectShown(MT_Inspector* tool, kglVector4 position, kglVector4 rotation, double scale)
    {
        // The fields are zeroed first, so the readings checked below can only come from the change
        // message with index -1. That message makes the tool read the values back from the
        // placement.
        tool->position = tool->rotation = {0, 0, 0, 1};
        tool->scale = 0;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        ExpectNear(tool->position, position.x, position.y, position.z, 1e-9);
        ExpectNear(tool->rotation, rotation.x, rotation.y, rotation.z, 1e-9);
        EXPECT_NEAR(tool->scale, scale, 1e-9);
    }

    kglWorld world;
    InspectorServer server{&world};
    std::vector<MT_Inspector*> tools;
    intptr_t attached = 0;
};

}  // namespace

TEST_F(InspectorTest, WrittenValuesReadBackAndPlaceTheObject)
{
    // Every combination of four leaf kinds and the three field indices gets a fresh leaf and a
    // fresh inspector. The traced kind and index identify a failing pair.
    for (int32_t kind : {0, 1, 7, 8}) {
        for (int index : {MT_Inspector::POSITION, MT_Inspector::ROTATION, MT_Inspector::SCALE}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " index " << index);
            kglLeaf* leaf = AddLeaf(kind);
            MT_Inspector* tool = Inspect({leaf});
            ASSERT_EQ(attached, 1);
            EXPECT_EQ(tool->params[MT_Inspector::OBJECT].value, leaf);
            // The same position, rotation and scale are typed whichever field is reported changed,
            // and all three are expected to take effect.
            EXPECT_EQ(Type(tool, {1, 2, 3, 1}, {10, 20, 30, 1}, 2, index), 1);
            // The point one unit along the object's X axis ends up at about (2.628, 2.940, 2.316).
            // Its offset from the typed position (1, 2, 3) is about (1.628, 0.940, -0.684), whose
            // length is 2, the typed scale.
            ExpectNear(Moved(leaf->matrix, {1, 0, 0, 1}), 2.6275954, 2.9396926, 2.3159597, 1e-7);
            ExpectShown(tool, {1, 2, 3, 1}, {10, 20, 30, 1}, 2);
        }
    }
}

TEST_F(InspectorTest, AnglesTurnTheObjectsAxesByTheRightHandRule)
{
    struct Case {
        kglVector4 rotation;
        int axis;  // the object's axis, 0 X, 1 Y
        kglVector4 onto;
    } cases[] = {{{90, 0, 0, 1}, 1, {0, 0, 1, 1}}, {{0, 0, 90, 1}, 0, {0, 1, 0, 1}}};
    kglLeaf* leaf = AddLeaf(1);
    MT_Inspector* tool = Inspect({leaf});
    for (const Case& c : cases) {
        EXPECT_EQ(Type(tool, {0, 0, 0, 1}, c.rotation, 1, MT_Inspector::ROTATION), 1);
        ExpectNear(Axis(leaf->matrix, c.axis), c.onto.x, c.onto.y, c.onto.z, 1e-9);
    }
}

TEST_F(InspectorTest, ScalingAnObjectWithUnequalAxesMakesThemEqual)
{
    kglLeaf* leaf = AddLeaf(8);
    // Stretches only the X axis to length 2 while Y and Z stay at 1. The inspector then shows a
    // scale of 2.
    leaf->matrix.m[0] = 2;
    MT_Inspector* tool = Inspect({leaf});
    EXPECT_NEAR(tool->scale, 2, 1e-9);
    tool->scale = 3;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Inspector::SCALE), 1);
    // After scale 3 is applied, each of the three axes has length 3. The unequal start is not kept
    // in proportion.
    for (int row = 0; row < 3; row++)
        EXPECT_NEAR(kglLength3(Axis(leaf->matrix, row)), 3, 1e-9);
    EXPECT_GT(server.redraws, 0);
}

TEST_F(InspectorTest, AGroupEditsItsOwnMatrix)
{
    kglGroup* group = AddGroup();
    kglLeaf* child = AddLeaf(0, group);
    child->matrix.Translate({0, 1, 0, 1});
    // The child's local matrix is copied before the edit, to show that the edit does not touch it.
    const kglMatrix44 childMatrix = child->matrix;
    group->matrix.Translate({5, 0, 0, 1});
    // The child, selected with its selected group, moves with the group.
    group->flags |= NODE_FLAG_SELECTED;
    MT_Inspector* tool = Inspect({group, child});
    ASSERT_EQ(attached, 1);
    ExpectNear(tool->position, 5, 0, 0, 1e-12);
    EXPECT_EQ(Type(tool, {7, 0, 0, 1}, {0, 0, 0, 1}, 1), 1);
    ExpectNear(Axis(group->matrix, 3), 7, 0, 0, 1e-12);
    // Only the group's matrix changed. The child moves through its parent, as the global position
    // (7, 1, 0) below shows: the group's x of 7 plus the child's own y of 1.
    EXPECT_EQ(child->matrix, childMatrix);
    kglMatrix44 global;
    child->GetGlobalMatrix(&global, 1);
    ExpectNear(Axis(global, 3), 7, 1, 0, 1e-12);
}

TEST_F(InspectorTest, AResultRebuiltFromItsInputsMovesTheInputsRigidly)
{
    kglLeaf* first = AddLeaf(1);
    kglLeaf* second = AddLeaf(0);
    kglLeaf* result = AddLeaf(1);
    first->matrix.Translate({1, 0, 0, 1});
    second->matrix.RotateXYZDeg({0, 0, 30, 1});
    second->matrix.Translate({0, 5, 2, 1});
    kglTestTool producer(9000, 1);
    // With the producer answering 0 to `MT_MSG_POINTS_MOVABLE`, the inspector edits the result's
    // inputs rather than the result itself. It keeps one record per input, hence the count of 2.
    producer.answers[MT_MSG_POINTS_MOVABLE] = 0;
    producer.SetInputs({first, second});
    producer.SetResult(result);
    // Captures the second input's placement relative to the first, and the result's matrix, so
    // both can be checked after the edit.
    const kglMatrix44 relative = Relative(first->matrix, second->matrix), resultMatrix = result->matrix;

    MT_Inspector* tool = Inspect({result});
    ASSERT_EQ(attached, 1);
    ASSERT_EQ(tool->records.GetCount(), 2u);
    // The position shown is that of the first input, not of the result.
    ExpectNear(tool->position, 1, 0, 0, 1e-12);
    EXPECT_EQ(Type(tool, {3, 4, 5, 1}, {0, 45, 0, 1}, 1.5), 1);
    ExpectNear(Axis(first->matrix, 3), 3, 4, 5, 1e-12);
    // The second input keeps the same placement relative to the first, so the pair moved as one
    // rigid body. The result's own matrix is left as it was.
    ExpectSameMatrix(Relative(first->matrix, second->matrix), relative, 1e-9);
    EXPECT_EQ(result->matrix, resultMatrix);
    // The history rebuilds the result from its moved inputs.
    EXPECT_GT(producer.Count(MT_MSG_CHANGED), 0);

    // The producer is a local object that is destroyed when the test ends. Its links to the leaves
    // are cleared first, so no leaf still names it as producer afterwards.
    producer.SetInputs({});
    result->producer = nullptr;
}

TEST_F(InspectorTest, AResultFollowingItsPlacementIsEditedAndItsToolTold)
{
    kglLeaf* input = AddLeaf(0);
    kglLeaf* result = AddLeaf(1);
    kglTestTool producer(9000, 1);
    // With the producer answering 1, the inspector edits the result's own matrix. It keeps a
    // single record that names the producer as the tool to follow.
    producer.answers[MT_MSG_POINTS_MOVABLE] = 1;
    producer.SetInputs({input});
    producer.SetResult(result);
    const kglMatrix44 inputMatrix = input->matrix;

    MT_Inspector* tool = Inspect({result});
    ASSERT_EQ(tool->records.GetCount(), 1u);
    EXPECT_EQ(tool->records[0].pFollowTool, &producer);
    // The log is cleared so the count below holds only the notification caused by the typed
    // change.
    producer.log.clear();
    EXPECT_EQ(Type(tool, {0, 0, 2, 1}, {0, 0, 0, 1}, 1), 1);
    ExpectNear(Axis(result->matrix, 3), 0, 0, 2, 1e-12);
    EXPECT_EQ(input->matrix, inputMatrix);
    ASSERT_EQ(producer.Count(MT_MSG_CHANGED), 1);
    // The producer's change message carries -1 as its first argument.
    EXPECT_EQ(producer.log.back().a, -1);

    producer.SetInputs({});
    result->producer = nullptr;
}

TEST_F(InspectorTest, AnimationModeReadsAndWritesTheAnimationMatrix)
{
    kglLeaf* leaf = AddLeaf(7);
    leaf->animMatrix.Translate({0, 0, 4, 1});
    // Animation mode must be on and an animation tool registered, here with item 6, for the
    // inspector to work on `animMatrix`.
    world.animationMode = 1;
    kglTestTool animator(9001);
    ASSERT_EQ(world.AddAnimationTool(&animator, 6), 1);

    MT_Inspector* tool = Inspect({leaf});
    ExpectNear(tool->position, 0, 0, 4, 1e-12);
    EXPECT_EQ(Type(tool, {1, 1, 1, 1}, {0, 0, 0, 1}, 1), 1);
    ExpectNear(Axis(leaf->animMatrix, 3), 1, 1, 1, 1e-12);
    // The static matrix still equals a default-constructed matrix, so the edit went only to the
    // animation matrix.
    EXPECT_EQ(leaf->matrix, kglMatrix44());
    // The animation tools hear of the node's new placement, each with its own item.
    ASSERT_EQ(animator.Count(MT_MSG_CHANGED), 1);
    EXPECT_EQ(animator.log.back().a, 6);
    // The local animator is removed before it is destroyed at the end of the test.
    world.RemoveAnimationTool(&animator);
}

TEST_F(InspectorTest, RefusesAnySelectionButOneObject)
{
    kglLeaf* a = AddLeaf(0);
    kglLeaf* b = AddLeaf(1);
    kglLeaf* dimension = AddLeaf(11);
    kglLeaf* angle = AddLeaf(12);
    // The refused selections are: nothing, two objects, one kind-11 leaf, and a kind-11 leaf with
    // a kind-12 leaf.
    const std::vector<std::vector<kglNode*>> refused = {{}, {a, b}, {dimension}, {dimension, angle}};
    for (const std::vector<kglNode*>& selection : refused) {
        SCOPED_TRACE(selection.size());
        server.boxes.clear();
        server.selected.Clear();
        for (kglNode* node : selection)
            server.selected.Append(node);
        // Each refused tool is released inside the loop rather than kept in `tools`, because
        // attach failed on it.
        auto* tool = new MT_Inspector;
        // A refusal returns 0, leaves the tool not running and no object chosen, and shows exactly
        // one message box with the id, text and kind checked below.
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server), 0);
        EXPECT_EQ(tool->running, 0);
        EXPECT_EQ(tool->params[MT_Inspector::OBJECT].value, nullptr);
        ASSERT_EQ(server.boxes.size(), 1u);
        EXPECT_EQ(server.boxes[0].toolId, 79);
        EXPECT_EQ(server.boxes[0].text, u"Select one object");
        EXPECT_EQ(server.boxes[0].kind, int(0x80040000u));
        tool->Release();
    }
    // A dimension beside one object leaves that object.
    MT_Inspector* tool = Inspect({dimension, b});
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(tool->inspected, b);
}

TEST_F(InspectorTest, RefusesValuesThatAreNoNumbersAndKeepsScaleAboveItsBound)
{
    // Each case puts a NaN or an infinity in the one field its index reports changed.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        kglVector4 position, rotation;
        double scale;
        int index;
    } cases[] = {{{nan, 0, 0, 1}, {0, 0, 0, 1}, 1, MT_Inspector::POSITION},
                 {{0, 0, 0, 1}, {0, inf, 0, 1}, 1, MT_Inspector::ROTATION},
                 {{0, 0, 0, 1}, {0, 0, 0, 1}, nan, MT_Inspector::SCALE},
                 {{0, 0, 0, 1}, {0, 0, 0, 1}, -inf, MT_Inspector::SCALE}};
    kglLeaf* leaf = AddLeaf(8);
    MT_Inspector* tool = Inspect({leaf});
    // An accepted placement is applied first, so each refusal can be checked to keep both the
    // matrix and the shown values exactly as they were.
    ASSERT_EQ(Type(tool, {1, 2, 3, 1}, {10, 20, 30, 1}, 2), 1);
    const kglMatrix44 placed = leaf->matrix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Type(tool, c.position, c.rotation, c.scale, c.index), 0);
        EXPECT_EQ(leaf->matrix, placed);
        // The page's fields are put back to the last accepted values, not left holding the
        // rejected input.
        ExpectNear(tool->position, 1, 2, 3, 1e-9);
        ExpectNear(tool->rotation, 10, 20, 30, 1e-9);
        EXPECT_NEAR(tool->scale, 2, 1e-9);
    }
    const int refreshes = server.refreshes;
    // A scale of 0 is accepted but raised to the lower bound 0.001. The X axis length and the
    // field both become 0.001, and one refresh tells the page to show it.
    EXPECT_EQ(Type(tool, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, MT_Inspector::SCALE), 1);
    EXPECT_NEAR(kglLength3(Axis(leaf->matrix, 0)), 0.001, 1e-12);
    // The page shows the value the bound made of the one typed.
    EXPECT_EQ(tool->scale, 0.001);
    EXPECT_EQ(server.refreshes, refreshes + 1);
}

TEST_F(InspectorTest, WithoutAnObjectAChangeDoesNothing)
{
    // The tool is never attached, so it has no object. It is kept in `tools` only so that
    // `TearDown` releases it.
    auto* tool = new MT_Inspector;
    tools.push_back(tool);
    tool->position = {1, 1, 1, 1};
    // The change still returns 1, but nothing is redrawn.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Inspector::POSITION), 1);
    EXPECT_EQ(server.redraws, 0);
}

TEST_F(InspectorTest, AHistoryThatLoopsBackOnItselfEnds)
{
    // A damaged file can make a result the input of the tool that makes it.
    kglLeaf* result = AddLeaf(1);
    kglTestTool producer(9000, 1);
    producer.answers[MT_MSG_POINTS_MOVABLE] = 0;
    producer.SetInputs({result});
    producer.SetResult(result);
    MT_Inspector* tool = Inspect({result});
    // Attach gives up with 0 rather than following the loop. It leaves no records and no object
    // chosen.
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(tool->records.GetCount(), 0u);
    EXPECT_EQ(tool->params[MT_Inspector::OBJECT].value, nullptr);

    producer.SetInputs({});
    result->producer = nullptr;
}
