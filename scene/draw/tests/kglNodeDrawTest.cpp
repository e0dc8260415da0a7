// Node message 9: which leaves draw, what a skipped leaf answers, the names around a drawn
// leaf, the boxes of render mode -1, and what groups pass down.
#include "scene/draw/tests/kglDrawTestWorld.h"

#include <functional>

#include "scene/draw/kglDisplayState.h"
#include "scene/kglLayer.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglModelingServer.h"

namespace {

// The server filters out exactly the test kind, so once installed every test leaf counts as
// filtered.
class FilteringServer final : public MyFakeModelingServer
{
public:
    int IsFilteredOut(int kind) override { return kind == kglTestKind; }
};

class kglLeafDrawTest : public kglRecordedWorldTest
{
protected:
    // The leaf's answer to message 9 and whether its kind was asked to draw.
    std::pair<intptr_t, bool> Draw(kglLeaf* leaf, uint32_t f)
    {
        // Counting draw messages before and after separates the leaf's answer from whether its
        // kernel drew: a leaf can answer 1 without drawing.
        const int before = Kernel(leaf).Count(LK_MSG_DRAW);
        intptr_t result = leaf->Draw(f, nullptr);
        return {result, Kernel(leaf).Count(LK_MSG_DRAW) > before};
    }
};

// An answer of 0 means a skip rule stopped the leaf; 1 without drawing means it was accepted but
// not drawn, as for the kind filter, the deadline, hidden and consumed leaves.
TEST_F(kglLeafDrawTest, SkipRulesAnswerZeroAndFiltersAnswerOneWithoutDrawing)
{
    kglLayer layer;
    FilteringServer server;
    // The fake clock starts at 1000; the deadline cases start a frame and then move the clock on
    // by 101.
    kglFakeClock clock(1000);
    // Out of the volume of the identity view, the cube [-1, 1].
    auto offView = [&](kglLeaf* l) {
        // The view volume is set inside the case, not once up front, because every case replaces
        // drawState with a fresh one.
        world.drawState.viewVolume.SetFromMatrix(kglMatrix44());
        Kernel(l).box.Set({5, 5, 0}, {6, 6, 0});
    };

    struct Case {
        const char* what;
        int kind;
        uint32_t f;
        std::function<void(kglLeaf*)> setup;
        intptr_t result;
        bool drawn;
    };
    // Worth noting: a selected curve still draws under surfaces-only, a selected leaf is skipped
    // under unmarked-only and under changed-only even when changed, unpickable leaves draw when
    // names are off, cameras ignore hidden layers and the deadline, layer value 2 and the
    // construction plane only block picking, and culling needs DRAW_BATCHED and spares dimensions.
    const Case cases[] = {
        {"plain leaf", TEST_GEOMETRY, 0, nullptr, 1, true},
        {"the current camera", TEST_PARALLEL_CAMERA, 0, [&](kglLeaf* l) { world.drawState.currentCamera = l; }, 0, false},
        {"another camera", TEST_PARALLEL_CAMERA, 0, nullptr, 1, true},
        {"surfaces only, a curve", TEST_GEOMETRY, DRAW_SURFACES_ONLY, nullptr, 0, false},
        {"surfaces only, a surface", TEST_SURFACE, DRAW_SURFACES_ONLY, nullptr, 1, true},
        {"surfaces only, a selected curve", TEST_GEOMETRY, DRAW_SURFACES_ONLY, [](kglLeaf* l) { l->flags |= NODE_FLAG_SELECTED; }, 1, true},
        {"marked only, unmarked", TEST_GEOMETRY, DRAW_MARKED_ONLY, nullptr, 0, false},
        {"marked only, highlighted", TEST_GEOMETRY, DRAW_MARKED_ONLY, [](kglLeaf* l) { l->flags |= NODE_FLAG_HIGHLIGHTED; }, 1, true},
        {"unmarked only, selected", TEST_GEOMETRY, DRAW_UNMARKED_ONLY, [](kglLeaf* l) { l->flags |= NODE_FLAG_SELECTED; }, 0, false},
        {"picking, not pickable", TEST_GEOMETRY, DRAW_PICKING, [](kglLeaf* l) { l->leafFlags |= LEAF_FLAG_NOT_PICKABLE; }, 0, false},
        {"picking without names, not pickable", TEST_GEOMETRY, DRAW_PICKING | DRAW_NO_NAMES, [](kglLeaf* l) { l->leafFlags |= LEAF_FLAG_NOT_PICKABLE; }, 1, true},
        {"picking, filtered out", TEST_GEOMETRY, DRAW_PICKING, [&](kglLeaf*) { world.modelingServer = &server; }, 0, false},
        {"changed only, unchanged", TEST_GEOMETRY, DRAW_CHANGED_ONLY, nullptr, 0, false},
        {"changed only, changed and selected", TEST_GEOMETRY, DRAW_CHANGED_ONLY, [](kglLeaf* l) { l->leafFlags |= LEAF_FLAG_CHANGED; l->flags |= NODE_FLAG_SELECTED; }, 0, false},
        {"changed only, changed", TEST_GEOMETRY, DRAW_CHANGED_ONLY, [](kglLeaf* l) { l->leafFlags |= LEAF_FLAG_CHANGED; }, 1, true},
        {"hidden layer", TEST_GEOMETRY, 0, [&](kglLeaf* l) { layer.hidden = 1; l->layer = &layer; }, 0, false},
        {"camera on a hidden layer", TEST_PARALLEL_CAMERA, 0, [&](kglLeaf* l) { layer.hidden = 1; l->layer = &layer; }, 1, true},
        {"unpickable layer, picking", TEST_GEOMETRY, DRAW_PICKING, [&](kglLeaf* l) { layer.hidden = 2; l->layer = &layer; }, 0, false},
        {"unpickable layer, drawing", TEST_GEOMETRY, 0, [&](kglLeaf* l) { layer.hidden = 2; l->layer = &layer; }, 1, true},
        {"construction plane, picking", TEST_GEOMETRY, DRAW_PICKING, [&](kglLeaf* l) { world.currentCPlane = l; }, 0, false},
        {"construction plane, drawing", TEST_GEOMETRY, 0, [&](kglLeaf* l) { world.currentCPlane = l; }, 1, true},
        {"kind filtered", TEST_GEOMETRY, 0, [&](kglLeaf*) { world.kindFilter.Append(1); }, 1, false},
        {"kind listed", TEST_GEOMETRY, 0, [&](kglLeaf*) { world.kindFilter.Append(kglTestKind); }, 1, true},
        {"past the deadline", TEST_GEOMETRY, 0, [&](kglLeaf*) { world.drawState.StartFrame(1, 10); kglFakeClock::now += 101; }, 1, false},
        {"camera past the deadline", TEST_PARALLEL_CAMERA, 0, [&](kglLeaf*) { world.drawState.StartFrame(1, 10); kglFakeClock::now += 101; }, 1, true},
        {"culled", TEST_GEOMETRY, DRAW_BATCHED, offView, 0, false},
        {"off view, not culled outside the tree pass", TEST_GEOMETRY, 0, offView, 1, true},
        {"dimensions are not culled", TEST_DIMENSION, DRAW_BATCHED, offView, 1, true},
        {"hidden", TEST_GEOMETRY, 0, [](kglLeaf* l) { l->leafFlags |= LEAF_FLAG_HIDDEN; }, 1, false},
        {"consumed", TEST_GEOMETRY, 0, [](kglLeaf* l) { l->leafFlags |= LEAF_FLAG_CONSUMED; }, 1, false},
        {"consumed and shown", TEST_GEOMETRY, 0, [](kglLeaf* l) { l->leafFlags |= LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED; }, 1, true},
        {"hidden and selected", TEST_GEOMETRY, 0, [](kglLeaf* l) { l->leafFlags |= LEAF_FLAG_HIDDEN; l->flags |= NODE_FLAG_SELECTED; }, 1, true},
    };
    for (const Case& c : cases) {
        kglLeaf* leaf = AddLeaf(c.kind);
        // This box sits inside the identity view's cube, so only offView puts a leaf out of view.
        Kernel(leaf).box.Set({-0.5, -0.5, 0}, {0.5, 0.5, 0});
        if (c.setup)
            c.setup(leaf);
        auto [result, drawn] = Draw(leaf, c.f);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(drawn, c.drawn) << c.what;

        // Everything a setup may have touched is reset before the next case, since the layer, the
        // server and the world's state are shared by all cases.
        leaf->layer = nullptr;
        layer.hidden = 0;
        // A fresh display state also undoes the view volume, the current camera and any frame
        // started by earlier cases.
        world.drawState = kglDisplayState();
        world.modelingServer = nullptr;
        world.currentCPlane = nullptr;
        world.kindFilter.SetCount(0, 0);
        // Deleting the leaf leaves the root empty again, so each case draws a single leaf.
        leaf->Delete();
    }
}

TEST_F(kglLeafDrawTest, ADrawnLeafIsNamedUnlessNamesAreOff)
{
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 1, 0});
    leaf->Draw(0, nullptr);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 1u);
    const uintptr_t leafName = reinterpret_cast<uintptr_t>(leaf);
    const uintptr_t entityName = reinterpret_cast<uintptr_t>(&Kernel(leaf).entity);
    // The names are pointers: a leading 0, the leaf, its kernel's entity, and a closing 0.
    EXPECT_EQ(primitives[0].names, (std::vector<uintptr_t>{0, leafName, entityName, 0}));

    display.ClearRecords();
    leaf->Draw(DRAW_NO_NAMES, nullptr);
    primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_TRUE(primitives[0].names.empty());
}

TEST_F(kglLeafDrawTest, TheCounterReportsEachLeafItReaches)
{
    std::vector<intptr_t> positions;
    // The callback lambda captures nothing, so it reaches the vector through a static pointer.
    static std::vector<intptr_t>* reported;
    reported = &positions;
    world.SetCallback([](int32_t a, intptr_t b, intptr_t) {
        if (a == 1)
            reported->push_back(b);
        return 0;
    });
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 1, 0});
    int32_t counter = 4;
    leaf->Draw(0, &counter);
    leaf->Draw(0, &counter);
    // Each draw reports the counter's value under message 1 and then adds one: 4 and 5 are
    // reported, leaving 6.
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(positions, (std::vector<intptr_t>{4, 5}));
}

TEST_F(kglLeafDrawTest, RenderModeMinusOneDrawsTheWorldBoxInTheObjectOrSelectionColour)
{
    // RENDER_BOXES is render mode -1.
    world.drawState.renderMode = RENDER_BOXES;
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 2, 3});
    // The kernel box (0,0,0)-(1,2,3) moved 10 in x becomes the world box (10,0,0)-(11,2,3).
    leaf->matrix.Translate({10, 0, 0, 1});
    for (bool selected : {false, true}) {
        display.ClearRecords();
        leaf->flags = selected ? uint32_t(NODE_FLAG_SELECTED) : 0u;
        // The leaf answers 0 and its kernel is not asked to draw; the box takes its place.
        EXPECT_EQ(Draw(leaf, 0), std::pair(intptr_t(0), false));
        auto primitives = display.Primitives();
        ASSERT_EQ(primitives.size(), 3u);
        const kglVector4 colour = selected ? world.colors.color10 : world.colors.color5;
        // Two loops of four corners, at z 0 and z 3, whose third corner is (11, 2, z); then four
        // vertical edges as eight line vertices.
        for (int loop = 0; loop < 2; loop++) {
            EXPECT_EQ(primitives[loop].kind, kglLX_LineLoop);
            ASSERT_EQ(primitives[loop].vertices.size(), 4u);
            for (const kglVector4& v : primitives[loop].vertices)
                EXPECT_EQ(v.z, loop ? 3 : 0);
            EXPECT_EQ(primitives[loop].vertices[2], kglVector4(11, 2, loop ? 3 : 0, 1));
            EXPECT_EQ(primitives[loop].colours[0], colour);
        }
        EXPECT_EQ(primitives[2].kind, kglLX_Lines);
        EXPECT_EQ(primitives[2].vertices.size(), 8u);
        EXPECT_EQ(primitives[2].vertices[0], kglVector4(10, 0, 0, 1));
        EXPECT_EQ(primitives[2].vertices[1], kglVector4(10, 0, 3, 1));
        // Only the leaf is named around the box, with no entity.
        EXPECT_EQ(primitives[0].names, (std::vector<uintptr_t>{0, reinterpret_cast<uintptr_t>(leaf)}));
        // Under the stored view, with lighting off for the box.
        EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::LoadMatrix).size(), 1u);
    }
}

TEST_F(kglLeafDrawTest, ASelectedLeafShowsItsUnitAxes)
{
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 1, 0});
    leaf->flags |= NODE_FLAG_SELECTED;
    leaf->Draw(DRAW_NO_NAMES, nullptr);
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 2u);
    // The axes come first, each of length 1 from the leaf's origin, coloured per vertex: vertex 1
    // ends the red x axis and vertex 3 the green y axis.
    EXPECT_EQ(primitives[0].kind, kglLX_Lines);
    EXPECT_EQ(primitives[0].vertices,
              (std::vector<kglVector4>{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}}));
    EXPECT_EQ(primitives[0].colours[1], kglVector4(1, 0, 0, 1));
    EXPECT_EQ(primitives[0].colours[3], kglVector4(0, 1, 0, 1));
}

TEST_F(kglLeafDrawTest, ABoxLeafDrawsItsKernelBoxUnnamed)
{
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 1, 1});
    leaf->leafFlags |= LEAF_FLAG_BOX;
    // A box leaf answers 1 but draws its kernel box itself, three primitives named by the leaf
    // alone; DRAW_NO_BOX_LEAVES lets the kernel draw instead.
    EXPECT_EQ(Draw(leaf, 0), std::pair(intptr_t(1), false));
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 3u);
    EXPECT_EQ(primitives[0].names, (std::vector<uintptr_t>{0, reinterpret_cast<uintptr_t>(leaf), 0}));
    EXPECT_EQ(Draw(leaf, DRAW_NO_BOX_LEAVES), std::pair(intptr_t(1), true));
}

TEST_F(kglLeafDrawTest, TransparencyDrawsGeometryBlendedWithoutDepthWrites)
{
    // Transparency is switched on through the world's display flags, not the flags passed to Draw.
    world.displayFlags |= DRAW_TRANSPARENCY;
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 1, 0});
    leaf->Draw(DRAW_NO_NAMES, nullptr);
    auto services = display.RecordsOf(kglLX_RecordOp::Service);
    // Depth writes go off and blending on before the geometry, and both return to their earlier
    // state afterwards.
    ASSERT_GE(services.size(), 4u);
    EXPECT_EQ(services[0].code, kglLX_DepthWrite);
    EXPECT_EQ(services[0].on, 0);
    EXPECT_EQ(services[1].code, kglLX_Blend);
    EXPECT_EQ(services[1].on, 1);
    EXPECT_EQ(display.IsServiceEnabled(kglLX_Blend), 0);
    EXPECT_EQ(display.IsServiceEnabled(kglLX_DepthWrite), 1);
}

class kglGroupDrawTest : public kglRecordedWorldTest
{
};

TEST_F(kglGroupDrawTest, ASelectedGroupShowsAxesOfLengthTwoUnlessPlain)
{
    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    group->flags |= NODE_FLAG_SELECTED;
    // Plain groups drop the selection axes in wire and box modes but not in shaded mode; vertex 5
    // is the end of the z axis, at length 2.
    struct { int32_t renderMode; uint32_t f; bool axes; } cases[] = {
        {RENDER_WIRE, 0, true}, {RENDER_WIRE, DRAW_PLAIN_GROUPS, false}, {RENDER_SHADED, DRAW_PLAIN_GROUPS, true},
        {RENDER_BOXES, DRAW_PLAIN_GROUPS, false}};
    for (const auto& c : cases) {
        display.ClearRecords();
        world.drawState.renderMode = c.renderMode;
        // A group answers 1 whether or not it draws axes.
        EXPECT_EQ(group->Draw(c.f, nullptr), 1);
        auto primitives = display.Primitives();
        ASSERT_EQ(primitives.size(), c.axes ? 1u : 0u);
        if (c.axes) {
            EXPECT_EQ(primitives[0].vertices[5], kglVector4(0, 0, 2, 1));
        }
    }
}

TEST_F(kglGroupDrawTest, ChildrenTakeTheDrawnMarkAndPlainDrawingHidesMarksForTheDrawOnly)
{
    world.drawState.renderMode = RENDER_WIRE;
    kglGroup* root = world.GetRootGroup();
    // The drawn mark on the root is what the child must take on.
    root->flags |= NODE_FLAG_DRAWN;
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 1, 0});
    leaf->flags |= NODE_FLAG_SELECTED;
    root->Draw(DRAW_PLAIN_GROUPS | DRAW_NO_NAMES, nullptr);
    // The child keeps its selection flag and gains the drawn mark: plain drawing hides marks only
    // for the length of the draw.
    EXPECT_EQ(leaf->flags, NODE_FLAG_SELECTED | NODE_FLAG_DRAWN);
    // No axes: the selection mark was off while the leaf drew.
    EXPECT_EQ(display.Primitives().size(), 1u);
}

TEST_F(kglGroupDrawTest, GroupsSkipLeavesByTheirRulesAndPushEachLeafsMatrix)
{
    kglGroup* root = world.GetRootGroup();
    kglLeaf* shown = AddGeometry({0, 0, 0}, {1, 1, 0});
    kglLeaf* unpickable = AddGeometry({0, 0, 0}, {1, 1, 0});
    unpickable->leafFlags |= LEAF_FLAG_NOT_PICKABLE;
    kglLeaf* unmarked = AddGeometry({0, 0, 0}, {1, 1, 0});
    shown->flags |= NODE_FLAG_HIGHLIGHTED;
    unpickable->flags |= NODE_FLAG_HIGHLIGHTED;

    // Picking with marked-only: the highlighted leaf draws, while the highlighted but unpickable
    // one and the unmarked one are skipped.
    root->Draw(DRAW_PICKING | DRAW_MARKED_ONLY, nullptr);
    EXPECT_EQ(Kernel(shown).Count(LK_MSG_DRAW), 1);
    EXPECT_EQ(Kernel(unpickable).Count(LK_MSG_DRAW), 0);
    EXPECT_EQ(Kernel(unmarked).Count(LK_MSG_DRAW), 0);
    // The group's own matrix and the one leaf drawn.
    EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::PushMatrix).size(), 2u);
    EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::MultMatrix).size(), 2u);
}

TEST_F(kglGroupDrawTest, WithoutWorldOrDisplayNothingDraws)
{
    kglGroup lone;
    // A group in no world draws nothing and answers 0; so does the root once no display is set.
    EXPECT_EQ(lone.Draw(0, nullptr), 0);
    kglSetLorix(nullptr);
    EXPECT_EQ(world.GetRootGroup()->Draw(0, nullptr), 0);
}

}  // namespace
