// The modelling server: the default bodies, the server that accepts everything, and the headless
// server of batch runs (naming, placing new objects, copying placements, unattended answers).
#include "scene/history/kglModelingServer.h"

#include <gtest/gtest.h>

#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"

namespace {

// Copies the node's name view into an owned string, so gtest can compare it with a u"" literal and
// print it when a check fails.
std::u16string Name(kglNode* node)
{
    return std::u16string(node->name.View());
}

// Checks all 16 elements within 1e-12 and reports the index of any element that differs; it is
// used where the wanted matrix is built through rotations, where exact equality would fail on
// rounding.
void ExpectNear(const kglMatrix44& got, const kglMatrix44& want)
{
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(got.m[i], want.m[i], 1e-12) << "element " << i;
}

// Reads the node's global matrix through GetGlobalMatrix into a local and returns it by value, so
// tests can compare globals inline.
kglMatrix44 Global(kglNode* node)
{
    kglMatrix44 m;
    node->GetGlobalMatrix(&m, 0);
    return m;
}

// Each test gets a fresh world and a headless server bound to it. SetUp registers the test leaf
// kinds before any leaf is made, because NewLeaf creates leaves by kglTestKind.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { kglInitTestLeafKinds(); }

    // The leaf is attached under the group by message as soon as it is made, so it has a parent
    // before a test sets its matrix or names it.
    kglLeaf* NewLeaf(kglNode* group)
    {
        kglLeaf* leaf = kglNewLeafByKind(kglTestKind);
        group->Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }

    kglGroup* NewGroup(kglNode* parent)
    {
        auto* group = new kglGroup;
        parent->Send(NODE_MSG_ADD_CHILD, group);
        return group;
    }

    // The world is declared before the server, so it already exists when the server takes its
    // address. Members are destroyed in reverse order, so the server goes before the world.
    kglWorld world;
    kglHeadlessModelingServer server{&world};
};

} // namespace

// The per-tool counter is shared by NameNewObject, which is given a tool id, and
// NameNewObjectByTool, which is given a tool. Both namings of id 0 count on from the same number,
// whatever base name each uses.
TEST_F(ServerTest, NamesCountPerToolAcrossBothNamingOperations)
{
    // The counters the names are numbered from are read through the registry, so it is set up
    // before any naming and lives for the whole test.
    kglTestToolRegistry registry;
    kglLeaf* leaf = NewLeaf(world.root);
    server.NameNewObject(u"Curve", 0, leaf);
    EXPECT_EQ(Name(leaf), u"Curve #1");
    server.NameNewObject(u"Curve", 0, leaf);
    EXPECT_EQ(Name(leaf), u"Curve #2");
    // The tool has id 0, like the "Curve" namings. Its name becomes the base, and the count goes
    // on to 3 instead of starting again at 1.
    kglTestTool tool(0);
    tool.name = u"Line";
    server.NameNewObjectByTool(&tool, leaf);
    EXPECT_EQ(Name(leaf), u"Line #3");
    // After three namings, the counter stored at the registry index of id 0 holds 3.
    EXPECT_EQ(kglToolRegistryGetCounter(kglToolRegistryIndexOf(0)), 3);

    // After the reset, the next naming of the same id starts again at " #1".
    kglToolRegistryResetCounters();
    server.NameNewObject(u"Curve", 0, leaf);
    EXPECT_EQ(Name(leaf), u"Curve #1");

    // A tool id the registry does not know counts from nothing every time.
    for (int i = 0; i < 2; i++) {
        server.NameNewObject(u"Odd", 999, leaf);
        EXPECT_EQ(Name(leaf), u"Odd #1");
    }
}

// The free function kglNameNewObject is called with the unknown id 999, so the number is always 1.
// The 400-character base is cut to fit, and the suffix is never dropped.
TEST_F(ServerTest, ABaseNameTooLongForTheBufferIsCutAndKeepsItsNumber)
{
    kglLeaf* leaf = NewLeaf(world.root);
    std::u16string longName(400, u'x');
    kglNameNewObject(longName.c_str(), 999, leaf);
    // The base is cut to 254 characters, and the three-character " #1" brings the length to 257.
    EXPECT_EQ(leaf->name.GetLength(), 257u);
    EXPECT_EQ(Name(leaf).substr(254), u" #1");
    // A null base gives just the suffix " #1".
    kglNameNewObject(nullptr, 999, leaf);
    EXPECT_EQ(Name(leaf), u" #1");
}

// The headless server answers YES to any box that offers Yes, and OK to every other box. Extra
// flag bits, such as the error flag or the top bit, do not change that choice. The fake server
// returns 0 for every kind.
TEST(ServerAnswers, UnattendedMessageBoxesSayYesWhereOfferedElseOK)
{
    struct Case {
        int kind, answer;
    } cases[] = {{MS_BOX_OK, MS_ANSWER_OK},
                 {MS_BOX_OK_CANCEL, MS_ANSWER_OK},
                 {MS_BOX_YES_NO, MS_ANSWER_YES},
                 {MS_BOX_YES_NO_CANCEL, MS_ANSWER_YES},
                 {MS_BOX_ERROR | MS_BOX_YES_NO_CANCEL, MS_ANSWER_YES},
                 {int(0x80000000u | MS_BOX_ERROR | MS_BOX_YES_NO_CANCEL), MS_ANSWER_YES},
                 {7, MS_ANSWER_OK}};
    // The headless server is built with no world here, and MessageBox still answers.
    kglHeadlessModelingServer headless(nullptr);
    MyFakeModelingServer fake;
    for (const Case& c : cases) {
        EXPECT_EQ(headless.MessageBox(12, u"text", c.kind), c.answer) << std::hex << c.kind;
        EXPECT_EQ(fake.MessageBox(12, u"text", c.kind), 0) << std::hex << c.kind;
    }
}

TEST_F(ServerTest, TheFakeServerAcceptsEverythingAndTouchesNothing)
{
    MyFakeModelingServer fake;
    // Every call goes through the base-class reference, as a caller holding only a
    // kglModelingServer would make it.
    kglModelingServer& s = fake;
    kglMatrix44 m;
    m.Translate({1, 2, 3});
    // The copy is kept to show that the work-plane queries and CopyPlacement leave the output
    // matrix as they found it. The headless server, by contrast, overwrites it with the identity.
    kglMatrix44 before = m;
    s.GetWorkPlane(&m, 0);
    s.GetWorkPlaneInverse(&m, 1);
    EXPECT_EQ(m, before);
    kglLeaf* leaf = NewLeaf(world.root);
    s.AddNode(leaf, 0);
    s.CopyPlacement(leaf, leaf, &m);
    EXPECT_EQ(m, before);
    s.NameNewObject(u"Curve", 0, leaf);
    // NameNewObject has no effect on the fake server, so the leaf keeps the name "Test" it was
    // created with.
    EXPECT_EQ(Name(leaf), u"Test");
    EXPECT_EQ(s.GetSelection(), nullptr);
    EXPECT_EQ(s.GetWorld(), nullptr);
    EXPECT_EQ(s.GetUndoStore(), nullptr);
    // The fake server answers 1 for the control key and for the filter. The headless server
    // answers 0 to both.
    EXPECT_EQ(s.IsControlKeyDown(), 1);
    EXPECT_EQ(s.IsFilteredOut(3), 1);
    EXPECT_EQ(s.IsPointEditing(), 0);
    EXPECT_EQ(s.GetAxisMask(), 7);
    EXPECT_EQ(s.GetRendererId(), -1);
    EXPECT_EQ(s.GetInputParamIndex(), -1);
    EXPECT_EQ(s.GetCurrentInputParam(), -1);
    EXPECT_EQ(s.GetPickMode(), 0);
    EXPECT_EQ(s.SetPickMode(2), 0);
    EXPECT_EQ(s.GetHotSpot(), nullptr);
    EXPECT_EQ(s.GetCurrentGroup(), nullptr);
    EXPECT_EQ(s.ChooseHit(), nullptr);
    EXPECT_EQ(s.StepUndoLevel(1), 0);

    kglVector4 frame[3];
    // The fake view frame is the world x axis, then the y axis, then a zero third vector.
    s.GetViewFrame(frame, 0);
    EXPECT_EQ(frame[0], kglVector4(1, 0, 0));
    EXPECT_EQ(frame[1], kglVector4(0, 1, 0));
    EXPECT_EQ(frame[2], kglVector4(0, 0, 0));
    kglVector4 p{5, 5, 5};
    // ScreenToWorld hands back the same pointer and zeroes the point, however large the second
    // argument is.
    EXPECT_EQ(s.ScreenToWorld(&p, 1e9), &p);
    EXPECT_EQ(p, kglVector4(0, 0, 0));
}

TEST_F(ServerTest, TheRelativeTransformCarriesOneFrameOntoTheOther)
{
    // The group's 30° turn about y makes leaf a's global matrix differ from its local one, so the
    // result is correct only if the parent group is included.
    kglGroup* g = NewGroup(world.root);
    g->matrix.RotateXYZDeg({0, 30, 0});
    kglLeaf* a = NewLeaf(g);
    a->matrix.Translate({1, 2, 3});
    kglLeaf* b = NewLeaf(world.root);
    b->matrix.RotateXYZDeg({90, 0, 0});
    b->matrix.Translate({-2, 0, 5});
    kglMatrix44 relative;
    // The relative transform is written into the output. It must carry b's global frame onto a's
    // global frame, and neither node is changed.
    server.GetRelativeTransform(a, b, &relative);
    // global(b) followed by the relative transform is global(a).
    relative.PreMultiply(Global(b));
    ExpectNear(relative, Global(a));
}

TEST_F(ServerTest, CopyPlacementCopiesSiblingsExactlyAndMatchesGlobalsAcrossGroups)
{
    kglGroup* g1 = NewGroup(world.root);
    g1->matrix.Translate({3, 0, 0});
    kglGroup* g2 = NewGroup(world.root);
    g2->matrix.RotateXYZDeg({0, 0, 45});
    kglLeaf* source = NewLeaf(g1);
    source->matrix.RotateXYZDeg({10, 20, 30});
    source->matrix.Translate({0.1, 0.2, 0.3});
    kglLeaf* sibling = NewLeaf(g1);
    kglLeaf* far = NewLeaf(g2);

    kglMatrix44 m;
    // The output is preset to a translation, so that the reset to identity can be seen.
    m.Translate({9, 9, 9});
    // Siblings share the parent g1, so the local matrix is copied exactly and needs no tolerance.
    server.CopyPlacement(source, sibling, &m);
    EXPECT_EQ(m, kglMatrix44());
    EXPECT_EQ(sibling->matrix, source->matrix);
    // The target lies under g2, which is turned 45° about z, and the source lies under g1, which
    // is moved by 3 in x. Its local matrix must make up for both, so the globals are compared
    // within 1e-12.
    server.CopyPlacement(source, far, &m);
    ExpectNear(Global(far), Global(source));

    m.Translate({9, 9, 9});
    kglMatrix44 farBefore = far->matrix;
    // A null source leaves the target's matrix unchanged but still resets the output to identity.
    server.CopyPlacement(nullptr, far, &m);
    EXPECT_EQ(m, kglMatrix44());
    EXPECT_EQ(far->matrix, farBefore);
}

TEST_F(ServerTest, AddNodePutsNewObjectsInTheCurrentGroupUnlessToldOtherwise)
{
    kglGroup* group = NewGroup(world.root);
    kglLeaf* inGroup = NewLeaf(group);

    kglLeaf* first = kglNewLeafByKind(kglTestKind);
    // The name is emptied so the check below can see that AddNode names the leaf "Test" again.
    first->name.Empty();
    // There is no current node yet, so with flags 0 the new leaf goes under the root and becomes
    // the current node.
    server.AddNode(first, 0);
    EXPECT_EQ(first->parent, world.root);
    EXPECT_EQ(Name(first), u"Test");
    EXPECT_EQ(server.GetCurrentNode(), first);

    // Making a leaf inside the group current makes that group the current group, so later
    // additions with plain flags go into it.
    server.SetCurrentNode(inGroup);
    EXPECT_EQ(server.GetCurrentGroup(), group);
    kglLeaf* second = kglNewLeafByKind(kglTestKind);
    // MS_ADD_KEEP_CURRENT still places the node in the current group. It leaves the current node
    // and the one-item selection on the old leaf.
    server.AddNode(second, MS_ADD_KEEP_CURRENT);
    EXPECT_EQ(second->parent, group);
    EXPECT_EQ(server.GetCurrentNode(), inGroup);
    ASSERT_EQ(server.GetSelection()->GetCount(), 1u);
    EXPECT_EQ((*server.GetSelection())[0], inGroup);

    kglLeaf* third = kglNewLeafByKind(kglTestKind);
    // MS_ADD_TO_ROOT ignores the current group. The new leaf becomes current, and because its
    // parent is the root, the current group goes back to the root.
    server.AddNode(third, MS_ADD_TO_ROOT);
    EXPECT_EQ(third->parent, world.root);
    EXPECT_EQ(server.GetCurrentNode(), third);
    EXPECT_EQ(server.GetCurrentGroup(), world.root);

    auto* sub = new kglGroup;
    // A group added with flags 0 goes under the current group, which is the root here. It then
    // becomes the current group itself, so the next additions would go inside it.
    server.AddNode(sub, 0);
    EXPECT_EQ(sub->parent, world.root);
    EXPECT_EQ(server.GetCurrentGroup(), sub);
    // ClearCurrent drops the current node and empties the selection.
    server.ClearCurrent();
    EXPECT_EQ(server.GetCurrentNode(), nullptr);
    EXPECT_EQ(server.GetSelection()->GetCount(), 0u);
}

TEST_F(ServerTest, TheHeadlessWorkPlaneIsTheWorldFrame)
{
    kglMatrix44 m, inverse;
    m.Translate({1, 2, 3});
    inverse.Translate({4, 5, 6});
    // Both outputs were preset to translations, and the headless work plane overwrites each with
    // the identity.
    server.GetWorkPlane(&m, 0);
    server.GetWorkPlaneInverse(&inverse, 0);
    EXPECT_EQ(m, kglMatrix44());
    EXPECT_EQ(inverse, kglMatrix44());
    EXPECT_EQ(server.GetWorld(), &world);
    EXPECT_EQ(server.IsControlKeyDown(), 0);
    EXPECT_EQ(server.IsFilteredOut(3), 0);
}

namespace {

// A headless server whose view looks along a given world direction, its frame turned a quarter
// about z and moved off the origin.
class LookingServer final : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    // The override reports the stored direction, so a test can change what the view looks along
    // between calls.
    void GetViewDirection(kglViewDirection* out, int) override { out->direction = direction; }
    void GetViewFrame(kglVector4* out, int) override
    {
        // The frame's x axis is world y and its y axis is world -x, which is a quarter turn about
        // z. The third vector is the frame origin at (5, 6, 7).
        out[0] = {0, 1, 0, 0};
        out[1] = {-1, 0, 0, 0};
        out[2] = {5, 6, 7, 1};
    }
    kglVector4 direction{0, 0, 1, 0};
};

} // namespace

TEST_F(ServerTest, TheViewAxisIsTakenInTheNodesOwnFrame)
{
    // The group turns the leaf's y axis onto the world's z and its z onto the world's -y.
    kglGroup* group = NewGroup(world.root);
    // The 90° turn about x maps the leaf's axes as the comment above says, while the leaf's x axis
    // stays on world x.
    group->matrix.RotateXYZDeg({90, 0, 0});
    kglLeaf* leaf = NewLeaf(group);
    // The headless server overrides no view direction, so it looks along world z. In the leaf's
    // frame that is y, axis 1.
    EXPECT_EQ(kglViewAxisOfNode(server, *leaf), 1) << "no view direction told: the world's z";

    LookingServer looking{&world};
    struct Case {
        kglVector4 direction;
        int axis;
    } cases[] = {{{0, 0, 1, 0}, 1}, {{0, -1, 0, 0}, 2}, {{-3, 0.5, 2, 0}, 0}};
    for (const Case& c : cases) {
        looking.direction = c.direction;
        EXPECT_EQ(kglViewAxisOfNode(looking, *leaf), c.axis)
            << c.direction.x << ' ' << c.direction.y << ' ' << c.direction.z;
    }
}

TEST_F(ServerTest, PlacingInTheViewGivesTheViewsAxesAboutItsOriginOrTheWorlds)
{
    LookingServer looking{&world};
    kglLeaf* leaf = NewLeaf(world.root);
    // The translation by 9 is not in any expected value. kglPlaceInView replaces the leaf's matrix
    // and does not compose with it.
    leaf->matrix.Translate({9, 9, 9});
    for (bool atWorldOrigin : {false, true}) {
        kglPlaceInView(looking, *leaf, atWorldOrigin);
        kglVector4 points[2] = {{0, 0, 0, 1}, {1, 2, 3, 1}};
        leaf->matrix.TransformPointsInPlace(points, 2);
        const kglVector4 origin = atWorldOrigin ? kglVector4{0, 0, 0, 1} : kglVector4{5, 6, 7, 1};
        for (int i = 0; i < 2; i++) {
            // The point (1, 2, 3) maps to 1·(0,1,0) + 2·(-1,0,0) + 3·(0,0,1) = (-2, 1, 3), offset
            // from the origin. The third axis comes out as world z, which is the cross product of
            // the two frame axes.
            const kglVector4 want = i ? kglVector4{origin.x - 2, origin.y + 1, origin.z + 3, 1} : origin;
            EXPECT_NEAR(points[i].x, want.x, 1e-12) << atWorldOrigin << ' ' << i;
            EXPECT_NEAR(points[i].y, want.y, 1e-12) << atWorldOrigin << ' ' << i;
            EXPECT_NEAR(points[i].z, want.z, 1e-12) << atWorldOrigin << ' ' << i;
        }
    }
}
