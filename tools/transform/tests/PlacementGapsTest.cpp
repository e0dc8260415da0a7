// Objects, paths and targets deleted while the alignment, placement and point tools run: each
// leaves the tool's lists and caches, and the tool goes on with what remains. Also the point
// editor's refusals and the curve placement with the path among the selection.
#include <gtest/gtest.h>

#include <algorithm>

#include "nurbs/kglLKLD_NurbsSurf.h"

#include "tools/transform/MT_AA_3Points.h"
#include "tools/transform/MT_AA_Object.h"
#include "tools/transform/MT_Align.h"
#include "tools/transform/MT_AlignCurve.h"
#include "tools/transform/MT_MulObjPtEdit.h"
#include "tools/transform/tests/kglStartedTools.h"

// Fixture for any started tool. DeleteUnder removes a leaf while Tool is running, and Objects
// builds a fresh selection of segments; the tests then check which of the tool's lists and caches
// lose the leaf's entries.
template <class Tool>
class PlacementGapsTest : public StartedToolsTest<Tool> {
protected:
    // Deletes the leaf for real with the running tool among those it tells.
    void DeleteUnder(kglLeaf* leaf, Tool* tool)
    {
        // The leaf leaves the selection first, so the server's chosen list holds no pointer to it
        // once Delete has run.
        this->server.chosen.RemoveEvery(leaf, 0);
        leaf->consumers.Append(tool);
        leaf->Delete();
    }
    // n short segments along x, 5 apart, selected.
    std::vector<kglLeaf*> Objects(int n)
    {
        std::vector<kglLeaf*> leaves;
        // The selection is cleared so that only the new segments are chosen. Segment i is placed
        // at (5i, 7, -3); for example, i = 2 is placed at x = 10.
        this->server.chosen.Clear();
        for (int i = 0; i < n; i++) {
            leaves.push_back(this->Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {5.0 * i, 7, -3, 1}));
            this->server.chosen.Append(leaves.back());
        }
        return leaves;
    }
};

using AlignGapsTest = PlacementGapsTest<MT_Align>;
using AlignCurveGapsTest = PlacementGapsTest<MT_AlignCurve>;
using PointEditGapsTest = PlacementGapsTest<MT_MulObjPtEdit>;
using ObjectAlignGapsTest = PlacementGapsTest<MT_AA_Object>;
using ThreePointGapsTest = PlacementGapsTest<MT_AA_3Points>;

TEST_F(AlignGapsTest, ADeletedObjectLeavesTheObjectsAndTheCaches)
{
    std::vector<kglLeaf*> leaves = Objects(3);
    MT_Align* tool = StartTool();
    // APPLY fills globals with one entry per object. A delete must drop the whole cache, not just
    // one entry, and the next APPLY rebuilds it for the two objects left.
    tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    ASSERT_EQ(tool->globals.GetCount(), 3u);
    DeleteUnder(leaves[1], tool);
    ASSERT_EQ(tool->objects.GetCount(), 2u);
    EXPECT_EQ(tool->objects[0], leaves[0]);
    EXPECT_EQ(tool->objects[1], leaves[2]);
    EXPECT_EQ(tool->globals.GetCount(), 0u);
    tool->Send(MT_MSG_CHANGED, MT_Align::APPLY);
    EXPECT_EQ(tool->globals.GetCount(), 2u);
}

TEST_F(AlignCurveGapsTest, ADeletedObjectLeavesTheListsAndADeletedPathTheParameter)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}});
    std::vector<kglLeaf*> leaves = Objects(3);
    MT_AlignCurve* tool = StartTool();
    // The path is set straight into the parameter. With these options, APPLY places the objects
    // along the line, which is 30 long.
    tool->params[MT_AlignCurve::PATH].value = line;
    kglSelectChoiceOption(tool->reference, 2, 1);
    kglSelectChoiceOption(tool->placement, 3, 2);
    kglSelectChoiceOption(tool->orientation, 4, 1);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    ASSERT_EQ(tool->placements.GetCount(), 3u);
    // Deleting the first object empties both placements and centres. The next APPLY places the two
    // remaining objects at the line's ends, 0 and 30.
    DeleteUnder(leaves[0], tool);
    ASSERT_EQ(tool->objects.GetCount(), 2u);
    EXPECT_EQ(tool->objects[0], leaves[1]);
    EXPECT_EQ(tool->placements.GetCount(), 0u);
    EXPECT_EQ(tool->centres.GetCount(), 0u);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    ExpectNear(Origin(leaves[1]), {0, 0, 0, 1}, 1e-6);
    ExpectNear(Origin(leaves[2]), {30, 0, 0, 1}, 1e-6);

    // Deleting the path nulls the PATH parameter. APPLY then answers 0 and moves nothing, so the
    // last object stays at 30.
    DeleteUnder(line, tool);
    EXPECT_EQ(tool->params[MT_AlignCurve::PATH].value, nullptr);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 0);
    ExpectNear(Origin(leaves[2]), {30, 0, 0, 1}, 1e-6);
}

TEST_F(PointEditGapsTest, ADeletedObjectTakesItsPointsMarksAndOffsetsAlong)
{
    kglLeaf* first = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* second = Curve({{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}}, {0, 5, 0, 1});
    kglLeaf* third = Curve({{0, 0, 0, 1}, {3, 0, 0, 1}}, {0, 9, 0, 1});
    // The objects have 2, 3 and 2 points, seven in all. After the middle one goes, ends holds the
    // running end of each object's range: 2, then 4.
    Select({first, second, third});
    MT_MulObjPtEdit* tool = StartTool();
    ASSERT_EQ(tool->points.GetCount(), 7u);
    DeleteUnder(second, tool);
    ASSERT_EQ(tool->objects.GetCount(), 2u);
    EXPECT_EQ(tool->objects[1], third);
    ASSERT_EQ(tool->ends.GetCount(), 2u);
    EXPECT_EQ(tool->ends[0], 2u);
    EXPECT_EQ(tool->ends[1], 4u);
    EXPECT_EQ(tool->points.GetCount(), 4u);
    EXPECT_EQ(tool->marks.GetCount(), 4u);
    EXPECT_EQ(tool->pointData.GetCount(), 2u);
    // Index 3 is the third curve's second point, (3, 0, 0) shifted by (0, 9, 0). Owner maps it to
    // object 1, local point 1, because object 0's range ends at index 2.
    ExpectNear(tool->points[3], {3, 9, 0, 1});
    // Both outputs start at 9, so the test can see that Owner writes them.
    uint32_t object = 9, local = 9;
    ASSERT_TRUE(tool->Owner(3, object, local));
    EXPECT_EQ(object, 1u);
    EXPECT_EQ(local, 1u);
    DeleteUnder(first, tool);
    DeleteUnder(third, tool);
    EXPECT_EQ(tool->objects.GetCount(), 0u);
    EXPECT_EQ(tool->points.GetCount(), 0u);
    // With every object gone, no index has an owner.
    EXPECT_FALSE(tool->Owner(0, object, local));
}

TEST_F(ObjectAlignGapsTest, ADeletedObjectLeavesTheObjectsWithItsSavedMatrix)
{
    std::vector<kglLeaf*> leaves = Objects(2);
    MT_AA_Object* tool = StartTool();
    // There is one saved matrix per object, and deleting the first object drops its matrix too.
    // The apply[0] flag and the TARGET change then act on leaves[1], which moves from (5, 7, -3)
    // to the origin.
    ASSERT_EQ(tool->saved.GetCount(), 2u);
    DeleteUnder(leaves[0], tool);
    ASSERT_EQ(tool->objects.GetCount(), 1u);
    EXPECT_EQ(tool->objects[0], leaves[1]);
    EXPECT_EQ(tool->saved.GetCount(), 1u);
    kglSelectChoiceOption(tool->reference, 2, 1);
    tool->apply[0] = 1;
    tool->Send(MT_MSG_CHANGED, MT_AA_Object::TARGET);
    ExpectNear(Origin(leaves[1]), {0, 0, 0, 1});
}

TEST_F(ThreePointGapsTest, ADeletedObjectLeavesTheObjectsWithItsSavedMatrix)
{
    std::vector<kglLeaf*> leaves = Objects(2);
    MT_AA_3Points* tool = StartTool();
    // Deleting the last object keeps only the first one and its saved matrix.
    DeleteUnder(leaves[1], tool);
    ASSERT_EQ(tool->objects.GetCount(), 1u);
    EXPECT_EQ(tool->objects[0], leaves[0]);
    EXPECT_EQ(tool->saved.GetCount(), 1u);
}

namespace {

// A test server whose GetHotSpot returns its own hot member, so a test can set the pick's count
// and names before it sends a pick.
class HotSpotServer final : public kglTransformTestServer {
public:
    using kglTransformTestServer::kglTransformTestServer;
    MTHotSpot* GetHotSpot() override { return &hot; }
    MTHotSpot hot{};
};

}  // namespace

// A net-line pick with too few names, or naming an entity, line or first point the lists do not
// hold, changes no mark; a point query without a hit is not answered.
TEST_F(PointEditGapsTest, NetLinePicksAndPointQueriesOutOfRangeChangeNothing)
{
    // The hot-spot server is set as the world's modeling server for this test, and the usual
    // server is put back at the end.
    HotSpotServer hotServer(&world);
    auto* usual = world.modelingServer;
    world.modelingServer = &hotServer;
    kglLeaf* surface = kglNewLeafByKind(1);
    world.GetRootGroup()->AddChild(surface);
    // The new leaf's kernel data is read as a kglLKLD_NurbsSurf and given one net of 2 by 3
    // points.
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(surface->SendKernel(LK_MSG_GET_DATA));
    auto* desc = new kglLKLD_NurbsSurfDesc;
    desc->nPointsU = 2;
    desc->nPointsV = 3;
    // Point k sits at (k % 2, k / 2, 0); for example, k = 5 gives (1, 2, 0). All point flags start
    // at 0.
    for (uint32_t k = 0; k < 6; k++) {
        desc->mshPoints.Append({double(k % 2), double(k / 2), 0, 1});
        desc->mshPointFlags.Append(0);
    }
    data->mshpSurfs.Append(desc);
    hotServer.chosen.Append(surface);
    auto* tool = new MT_MulObjPtEdit;
    ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &hotServer, 0), 1);
    // The attach builds one mark per net point, six in all.
    ASSERT_EQ(tool->marks.GetCount(), 6u);
    // The leaf pointer itself is the first pick name in every case.
    const auto leafName = reinterpret_cast<uintptr_t>(surface);
    // Each case is a pick that must be refused: either five names instead of six, or one name
    // outside the net or the tool's leaves. leafName + 8 is an address that no edited leaf has,
    // and uint32_t(-4) is 4294967292.
    const struct {
        const char* what;
        int32_t count;
        uintptr_t names[6];
    } cases[] = {
        {"five names", 5, {leafName, 3, 0, 0, 0, 0}},
        {"entity beyond the surfaces", 6, {leafName, 3, 0, 0, 1, 0}},
        {"column beyond the columns", 6, {leafName, 3, 0, 0, 0, 2}},
        {"row beyond the rows", 6, {leafName, 3, 0, 0, 0, uintptr_t(uint32_t(-4))}},
        {"first point beyond the list", 6, {leafName, 3, 0, 1, 0, 0}},
        {"a leaf the tool does not edit", 6, {leafName + 8, 3, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hotServer.hot.count = c.count;
        std::copy(std::begin(c.names), std::end(c.names), hotServer.hot.names);
        EXPECT_EQ(tool->Send(MT_MSG_HANDLE_PICKED, MT_MulObjPtEdit::NET_LINES), 0);
        // A refused pick must set no tool mark to 1 and no point flag on the surface.
        EXPECT_EQ(std::count(tool->marks.begin(), tool->marks.end(), 1), 0);
        EXPECT_EQ(std::count(desc->mshPointFlags.begin(), desc->mshPointFlags.end(), 1), 0);
    }
    kglVector4 out{7, 7, 7, 1};
    // A point query with a null hit answers 0 and leaves out as it was.
    EXPECT_EQ(tool->Send(MT_MSG_GET_POINT, nullptr, &out), 0);
    EXPECT_EQ(out, (kglVector4{7, 7, 7, 1}));
    // The tool was made with new rather than StartTool, so it is ended and released here.
    tool->Send(MT_MSG_END);
    tool->Release();
    world.modelingServer = usual;
}

TEST_F(PointEditGapsTest, ALightInTheSelectionRefusesTheAttach)
{
    kglLeaf* curve = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    // A leaf of kind 2 in the selection makes the attach answer 0, and the tool then takes neither
    // objects nor points, not even from the curve. The variable attached starts at -1, so the test
    // can see that it was written.
    kglLeaf* light = kglNewLeafByKind(2);
    ASSERT_NE(light, nullptr);
    world.GetRootGroup()->AddChild(light);
    Select({curve, light});
    intptr_t attached = -1;
    MT_MulObjPtEdit* tool = StartTool(&attached);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(tool->objects.GetCount(), 0u);
    EXPECT_EQ(tool->points.GetCount(), 0u);
}

// Three objects and the selected path share the path in four: the path stays where it is.
TEST_F(AlignCurveGapsTest, ThePathAlsoSelectedCountsInTheEvenSpacing)
{
    kglLeaf* line = Curve({{0, 0, 0, 1}, {30, 0, 0, 1}});
    std::vector<kglLeaf*> leaves = Objects(3);
    server.chosen.Append(line);
    MT_AlignCurve* tool = StartTool();
    tool->params[MT_AlignCurve::PATH].value = line;
    kglSelectChoiceOption(tool->reference, 2, 1);
    kglSelectChoiceOption(tool->placement, 3, 2);
    kglSelectChoiceOption(tool->orientation, 4, 1);
    // The spacing is 30 / 3 = 10, so the objects land at x = 0, 10 and 20. The path, counted among
    // the four, does not move.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_AlignCurve::APPLY), 1);
    EXPECT_NEAR(tool->spacing, 10, 1e-6);
    for (int i = 0; i < 3; i++)
        ExpectNear(Origin(leaves[i]), {10.0 * i, 0, 0, 1}, 1e-6);
    ExpectNear(Origin(line), {0, 0, 0, 1});
}

// A segment (0,0,5)-(2,0,5) first, B (10,10,0)-(12,10,2): where B's ends go.
TEST_F(AlignGapsTest, TheSecondSegmentsEndsByAxesAndReference)
{
    const struct {
        const char* name;
        int32_t axes, reference;
        kglVector4 firstAt, from, to;
    } cases[] = {
        {"box centres on z", 2, MT_Align::REFERENCE_CENTRE, {0, 0, 0, 1}, {10, 10, 4, 1}, {12, 10, 6, 1}},
        {"minimum corners on x", 1, MT_Align::REFERENCE_CORNER, {0, 0, 0, 1}, {0, 10, 0, 1}, {2, 10, 2, 1}},
        {"origins on x, y and z", 6, MT_Align::REFERENCE_ORIGIN, {1, 1, 1, 1}, {11, 11, 1, 1}, {13, 11, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own pair. A is placed at firstAt, which only the origin case moves
        // off the origin, to (1, 1, 1).
        kglLeaf* a = Curve({{0, 0, 5, 1}, {2, 0, 5, 1}}, c.firstAt);
        kglLeaf* b = Curve({{10, 10, 0, 1}, {12, 10, 2, 1}});
        Select({a, b});
        MT_Align* tool = StartTool();
        // The option indices passed are one more than the axes and reference values. In the cases,
        // B's z span of 0 to 2 has centre 1 and A's centre is at 5, so B rises by 4. B's minimum x
        // of 10 meets A's 0, a shift of -10. B's origin moves from (0, 0, 0) to A's (1, 1, 1).
        kglSelectChoiceOption(tool->axes, 7, c.axes + 1);
        kglSelectChoiceOption(tool->reference, 3, c.reference + 1);
        kglSelectChoiceOption(tool->corner, 2, 1);
        // A second APPLY must leave B where the first APPLY put it.
        for (int apply = 0; apply < 2; apply++) {
            EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Align::APPLY), 1);
            ExpectNear(WorldPoint(b, 0), c.from);
            ExpectNear(WorldPoint(b, 1), c.to);
        }
    }
}
