// The layer commands' work on a world of plain leaves: which layers are marked, their states,
// deleting layers with what lies on them, and new leaves taking the current layer.
#include "UI/App/selection/AppLayers.h"

#include <gtest/gtest.h>

#include <vector>

#include "UI/App/selection/AppSelection.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

// Named: the tests of this folder share one unity unit.
namespace app_layers_test {

// Plain subclasses, there only so the fixture can build an AppSelection.
class PlainApp final : public kglApplication {};
class PlainPage final : public kglParamPage {};
class NoWindows final : public AppSelectionWindows {};

class AppLayersTest : public ::testing::Test {
protected:
    // The world gets three layers, Walls, Doors and Roof at indexes 0 to 2, with Walls current,
    // and the selection watches the world.
    AppLayersTest()
    {
        app.world = &world;
        selection.Watch(&world);
        for (const char16_t* name : {u"Walls", u"Doors", u"Roof"}) {
            auto* layer = new kglLayer;
            layer->name = name;
            world.AddLayer(layer);
        }
        world.SetCurrentLayerIndex(0);
    }
    // The tests give newly allocated cameras to app.cameras, which sit outside the tree, so they
    // are deleted here before the world is reset.
    ~AppLayersTest() override
    {
        for (kglLeaf* camera : app.cameras)
            delete camera;
        world.Reset();
    }

    // The index is read at the time of the call, so after a layer is deleted the same index names
    // the next layer.
    kglLayer* Layer(uint32_t i) { return world.layers[i]; }
    // Makes a leaf on the given layer, under parent or, when parent is null, under the world's
    // root.
    kglLeaf* NewLeaf(kglLayer* layer, kglNode* parent = nullptr)
    {
        auto* leaf = new kglLeaf;
        leaf->layer = layer;
        static_cast<kglGroup*>(parent ? parent : world.root)->AddChild(leaf);
        return leaf;
    }
    std::vector<kglLayer*> Layers() const { return {world.layers.begin(), world.layers.end()}; }
    std::vector<kglNode*> Children(kglNode* group) const
    {
        const auto& children = static_cast<kglGroup*>(group)->children;
        return {children.begin(), children.end()};
    }

    PlainApp app;
    kglWorld world;
    PlainPage page;
    NoWindows windows;
    AppSelection selection{app, page, windows};
};

// Builds the list form that the layer commands take.
kglFastMesh<kglLayer*> List(std::initializer_list<kglLayer*> layers)
{
    kglFastMesh<kglLayer*> list;
    for (kglLayer* layer : layers)
        list.Append(layer);
    return list;
}

TEST_F(AppLayersTest, TheMarkedLayersAreThoseOfSelectedLeavesAndThoseMarkedInTheList)
{
    kglLeaf* door = NewLeaf(Layer(1));
    // Roof is marked by hand, while Doors is marked only through the selected door leaf.
    Layer(2)->holdsSelection = 1;
    selection.SetCurrentNode(door, 0);
    const kglFastMesh<kglLayer*> marked = AppMarkedLayers(world);
    // The marked layers come in world order: Doors, then Roof.
    EXPECT_EQ(std::vector<kglLayer*>(marked.begin(), marked.end()), (std::vector<kglLayer*>{Layer(1), Layer(2)}));
    selection.SetCurrentNode(nullptr, 0);
    // Clearing the selection drops Doors, leaving only the hand-marked Roof.
    EXPECT_EQ(AppMarkedLayers(world).GetCount(), 1u);
}

TEST_F(AppLayersTest, StatesAreSetAndASecondHideOrLockShowsTheLayersAgain)
{
    // Each row sets hidden on layers 0 and 1, applies one state to both, and checks the values
    // after and how many layers changed.
    const struct {
        std::vector<int32_t> before;
        int32_t state;
        std::vector<int32_t> after;
        int changed;
    } cases[] = {
        {{1, 2}, 0, {0, 0}, 2},
        {{0, 0}, 1, {1, 1}, 2},
        {{1, 0}, 1, {1, 1}, 1},
        {{1, 1}, 1, {0, 0}, 2},
        {{2, 1}, 2, {2, 2}, 1},
        {{2, 2}, 2, {0, 0}, 2},
        {{0, 0}, 0, {0, 0}, 0},
    };
    // Traced rows: state 0 clears any value. Asking for 1 when only one layer has it sets the
    // other and counts 1, while asking for 1 when both already hold it sets both back to 0 and
    // counts 2. State 2 behaves the same way, and clearing layers that are already 0 changes none.
    for (const auto& c : cases) {
        Layer(0)->hidden = c.before[0];
        Layer(1)->hidden = c.before[1];
        EXPECT_EQ(AppSetLayerStates(List({Layer(0), Layer(1)}), c.state), c.changed);
        EXPECT_EQ((std::vector<int32_t>{Layer(0)->hidden, Layer(1)->hidden}), c.after);
        // Layer 2 is not in the list and must stay untouched in every row.
        EXPECT_EQ(Layer(2)->hidden, 0);
    }
}

TEST_F(AppLayersTest, TheFirstLayerNotListedIsNoneWhenAllAre)
{
    // The search follows world order, so Doors is the first layer not listed.
    EXPECT_EQ(AppFirstLayerNotIn(world, List({Layer(0), Layer(2)})), Layer(1));
    EXPECT_EQ(AppFirstLayerNotIn(world, List({Layer(0), Layer(1), Layer(2)})), nullptr);
}

TEST_F(AppLayersTest, DeletingLayersDeletesTheLeavesOnThemAndKeepsGroupsAndOtherLeaves)
{
    // Tree: group and wall sit under the root, one Doors leaf is under the root, and another Doors
    // leaf and the roof are under group. A camera on Doors sits in app.cameras, outside the tree.
    kglGroup* group = new kglGroup;
    world.root->AddChild(group);
    kglLeaf* wall = NewLeaf(Layer(0));
    NewLeaf(Layer(1));
    NewLeaf(Layer(1), group);
    kglLeaf* roof = NewLeaf(Layer(2), group);
    auto* camera = new kglLeaf;
    camera->layer = Layer(1);
    app.cameras.Append(camera);
    selection.SetCurrentNode(wall, 0);

    kglLayer* doors = Layer(1);
    // The 2 here matches the two leaves on Doors, and the selection is emptied even though the
    // selected wall is not on Doors.
    EXPECT_EQ(AppDeleteLayers(selection, app, List({doors})), 2);
    EXPECT_EQ(app.selection.GetCount(), 0u);
    // Only the Doors leaves are gone; group keeps its place and still holds the roof.
    EXPECT_EQ(Children(world.root), (std::vector<kglNode*>{group, wall}));
    EXPECT_EQ(Children(group), (std::vector<kglNode*>{roof}));
    // Layer(1) now reads Roof, since Doors has left the list.
    EXPECT_EQ(Layers(), (std::vector<kglLayer*>{Layer(0), Layer(1)}));
    // The Doors layer is no longer in the list, and only its address is compared.
    EXPECT_EQ(world.layers.IndexOf(doors, 0), -1);
    // The camera is not in the tree, so it is moved to the current layer instead of being deleted.
    EXPECT_EQ(camera->layer, world.currentLayer);

    // A layer nothing lies on just goes.
    EXPECT_EQ(AppDeleteLayers(selection, app, List({Layer(0)})), 1);
    EXPECT_EQ(Children(world.root), (std::vector<kglNode*>{group}));
    EXPECT_EQ(world.layers.GetCount(), 1u);
    // With one layer left, the camera ends up on it.
    EXPECT_EQ(camera->layer, world.layers[0]);
}

TEST_F(AppLayersTest, LeavesPutIntoTheWorldWithoutALayerTakeTheCurrentOne)
{
    // The watch gets the world before any leaf is added, so every addition below passes by it.
    AppLayerWatch watch;
    watch.Watch(&world);
    world.SetCurrentLayerIndex(2);
    kglLeaf* loose = NewLeaf(nullptr);
    kglLeaf* placed = NewLeaf(Layer(0));
    auto* group = new kglGroup;
    auto* inside = new kglLeaf;
    // inside joins group before group is in the world, so it gets its layer only when the group is
    // added under the root.
    group->AddChild(inside);
    world.root->AddChild(group);
    EXPECT_EQ(loose->layer, Layer(2));
    EXPECT_EQ(placed->layer, Layer(0));
    EXPECT_EQ(inside->layer, Layer(2));

    // Moving a leaf keeps its layer; without a current layer a new leaf stays without one.
    group->AddChild(placed);
    EXPECT_EQ(placed->layer, Layer(0));
    world.currentLayer = nullptr;
    // With currentLayer null there is no layer to give.
    EXPECT_EQ(NewLeaf(nullptr)->layer, nullptr);
}

}  // namespace app_layers_test
