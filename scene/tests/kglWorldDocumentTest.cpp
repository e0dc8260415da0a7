// The world document: a new world's values, whole-tree walks and look-ups, frames and animation
// tools, boxes, layers and their events, units, renderer-data reading, the worker pool, and
// emptying the document.
#include "scene/kglWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>

#include <map>
#include <vector>

#include "core/tests/kglVtableSlot.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"
#include "scene/testing/kglTestWorldLog.h"
#include "scene/tests/ProcessThreads.h"
#include "scene/tests/StreamFile.h"

namespace {

// A tool that logs what it is told and how often it is released.
class LoggingTool final : public kglModelingTool
{
public:
    // Answers the id question with its own id and logs every other message with its first
    // argument.
    explicit LoggingTool(int32_t id = 0) : toolId(id) {}
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message == MT_MSG_TOOL_ID)
            return toolId;
        told.push_back({message, a});
        return 0;
    }
    // Counts the release under the tool's address and then deletes it, so only a tool made with
    // new may be released.
    void Release() override
    {
        released[this]++;
        delete this;
    }

    struct Told
    {
        uint32_t message;
        intptr_t a;
        bool operator==(const Told&) const = default;
    };
    int32_t toolId;
    std::vector<Told> told;
    // Shared by all instances and emptied by each test that reads it; a count above 1 would mean a
    // tool was released twice.
    static std::map<kglModelingTool*, int> released;
};
std::map<kglModelingTool*, int> LoggingTool::released;

class WorldDocument : public ::testing::Test
{
protected:
    // kglInitTestLeafKinds runs before each test because AddLeaf creates leaves through
    // kglNewLeafByKind.
    void SetUp() override { kglInitTestLeafKinds(); }

    // parent is cast to a group without a check, so callers pass only groups.
    kglLeaf* AddLeaf(kglNode* parent, int32_t kind = kglTestKind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        static_cast<kglGroup*>(parent)->AddChild(leaf);
        return leaf;
    }
    kglGroup* AddGroup(kglNode* parent)
    {
        auto* group = new kglGroup;
        static_cast<kglGroup*>(parent)->AddChild(group);
        return group;
    }
    // Valid only for leaves made from the test kinds, whose kernel is a kglTestKernel.
    static kglTestKernel* Kernel(kglLeaf* leaf) { return static_cast<kglTestKernel*>(leaf->kernel); }

    // Each test gets a new world, destroyed after the test body; that is why tests take their
    // stack-made tools back out of the world's lists before returning.
    kglWorld world;
};


}  // namespace

TEST_F(WorldDocument, NewWorldValues)
{
    kglGroup* root = world.GetRootGroup();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetWorld(), &world);
    EXPECT_EQ(*world.GetColor5(), kglVector4(180 / 255.0, 190 / 255.0, 205 / 255.0, 1));
    EXPECT_EQ(*world.GetWireframeTessInfo(), kglTessInfo(2, 4, 1, 100, 0.01));
    // A new world's shaded tolerance is 0.008, not the 0.01 of the other two rules.
    EXPECT_EQ(*world.GetShadedTessInfo(), kglTessInfo(3, 4, 1, 50, 0.008));
    EXPECT_EQ(*world.GetLinesTessInfo(), kglTessInfo(0, 4, 1, 75, 0.01));
    EXPECT_EQ(*world.GetUnit(), 1);
    EXPECT_EQ(*world.GetCustomUnitFactor(), 1.0);
    EXPECT_EQ(world.GetRendererReadMode(), RENDERER_READ_REPLACE);
    EXPECT_EQ(world.WorkerCount(), kglProcessorCount());
    EXPECT_EQ(world.GetCurrentFrame(), 1);
    EXPECT_EQ(world.GetLastFrame(), 100);
    EXPECT_EQ(world.GetFrameRate(), 25);
    EXPECT_EQ(world.GetKeepFrameImages(), 0);
    EXPECT_EQ(world.GetLayerCount(), 0);
    EXPECT_EQ(*world.GetGreyColor(), kglVector4(0.7, 0.7, 0.7, 1));
    EXPECT_EQ(world.snap.levels[0].color, kglColorFromRGB(0x00BD828C));
    EXPECT_EQ(world.reflectionImage, kglString(u"Env-BlackLat.jpg"));
    EXPECT_EQ(world.font.height, -200);
    EXPECT_EQ(world.GetPlaneSettings()->direction, kglVector4(0, 0, 1, 1));
    EXPECT_EQ(world.ChunkId(), 0x44574D51u);

    // What the writer saves must be set without a reset.
    for (int32_t c : world.nameCounters.kindCounters)
        EXPECT_EQ(c, 1);
    EXPECT_EQ(world.nameCounters.layerCounter, 1);
    // A palette made by kglResetLayerPalette is the reference for every entry.
    kglVector4 palette[kglLayerPaletteSize];
    kglResetLayerPalette(palette);
    for (int i = 0; i < kglLayerPaletteSize; i++)
        EXPECT_EQ(world.layerPalette[i], palette[i]) << i;

    StreamFile file;
    // The drawing part of a new world must write exactly these bytes.
    ASSERT_EQ(world.drawing.Write(file.OpenWrite()), 1);
    const Bytes drawing = {0x74, 0x64, 0x77, 0x76, 0x14, 0x00, 0x00, 0x00, 0x70, 0x6E, 0x66, 0x6F, 0x0C, 0x00,
                           0x00, 0x00, 0x34, 0x08, 0x00, 0x00, 0x9A, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(file.Contents(), drawing);
}

TEST_F(WorldDocument, ForEachNodeWalksInPreOrderAndStopsOnZero)
{
    kglGroup* g = AddGroup(world.GetRootGroup());
    kglLeaf* a = AddLeaf(g);
    AddGroup(g);
    kglLeaf* b = AddLeaf(world.GetRootGroup());

    std::vector<kglNode*> seen;
    // Returns nonzero so the walk goes on.
    auto record = [](kglNode* node, void* data) -> int32_t {
        static_cast<std::vector<kglNode*>*>(data)->push_back(node);
        return 1;
    };
    // A null start walks the whole world from the root group, and a walk that is never stopped
    // returns 1. The five nodes are root, g, a, the empty inner group and b, so seen[3] is that
    // inner group.
    EXPECT_EQ(world.ForEachNode(nullptr, record, &seen), 1);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], world.GetRootGroup());
    EXPECT_EQ(seen[1], g);
    EXPECT_EQ(seen[2], a);
    EXPECT_EQ(seen[4], b);

    seen.clear();
    auto stopSecond = [](kglNode* node, void* data) -> int32_t {
        auto* list = static_cast<std::vector<kglNode*>*>(data);
        list->push_back(node);
        // The walk continues while fewer than two nodes have been seen. The first call sees 1 and
        // returns 1, and the second sees 2 and returns 0, so the walk stops after two nodes and
        // returns 0.
        return list->size() < 2;
    };
    EXPECT_EQ(world.ForEachNode(nullptr, stopSecond, &seen), 0);
    EXPECT_EQ(seen.size(), 2u);
    // With no callback, the walk returns the start node itself as an integer.
    EXPECT_EQ(world.ForEachNode(g, nullptr, nullptr), reinterpret_cast<intptr_t>(g));

    // A deep chain is walked without deep recursion.
    kglNode* deep = world.GetRootGroup();
    for (int i = 0; i < 20000; i++)
        deep = AddGroup(deep);
    int32_t count = 0;
    // The pre-increment makes every return nonzero, so nothing stops the walk.
    auto countAll = [](kglNode*, void* data) -> int32_t { return ++*static_cast<int32_t*>(data) > 0; };
    EXPECT_EQ(world.ForEachNode(nullptr, countAll, &count), 1);
    // 20005 is the 5 earlier nodes plus the 20000 new groups.
    EXPECT_EQ(count, 20005);
}

TEST_F(WorldDocument, LookUpsByIdLeafAndWorld)
{
    kglGroup* g = AddGroup(world.GetRootGroup());
    kglLeaf* a = AddLeaf(g);
    kglLeaf* b = AddLeaf(world.GetRootGroup());
    // a and b share id 7, and g, which holds a, comes before b.
    a->nodeId = 7;
    b->nodeId = 7;
    g->nodeId = 3;
    EXPECT_EQ(world.FindNodeById(7), a);  // pre-order: the first met
    EXPECT_EQ(world.FindNodeById(3), g);
    EXPECT_EQ(world.FindNodeById(9), nullptr);
    EXPECT_EQ(world.GetRootGroup()->nodeId, 0);
    EXPECT_EQ(world.FindNodeById(0), nullptr);  // even though the root has id 0
    // After ClearNodeIds, no node has id 7.
    world.ClearNodeIds();
    EXPECT_EQ(world.FindNodeById(7), nullptr);

    // a is the first leaf in pre-order, met inside g before b; a group with no leaves gives null.
    EXPECT_EQ(world.FindFirstLeaf(world.GetRootGroup()), a);
    EXPECT_EQ(world.FindFirstLeaf(AddGroup(world.GetRootGroup())), nullptr);
    EXPECT_EQ(world.IsInWorld(a), 1);
    kglLeaf loose;
    // A leaf outside the tree is not in the world.
    EXPECT_EQ(world.IsInWorld(&loose), 0);
}

TEST_F(WorldDocument, LeafMessagesOverTheTree)
{
    kglGroup* g = AddGroup(world.GetRootGroup());
    kglLeaf* a = AddLeaf(g);
    kglLeaf* b = AddLeaf(world.GetRootGroup());
    LoggingTool producer;
    // b gets a producer, a stack-made tool, so only a counts as unproduced; the pointer is cleared
    // again right after.
    b->producer = &producer;

    world.NotifyUnproducedLeaves();
    EXPECT_EQ(Kernel(a)->Count(LK_MSG_UNPRODUCED), 1);
    EXPECT_EQ(Kernel(b)->Count(LK_MSG_UNPRODUCED), 0);
    b->producer = nullptr;

    world.InvalidateAllLeaves();
    world.InvalidateSubtree(g);
    world.InvalidateSubtree(nullptr);
    world.InvalidateLeaves(nullptr);
    // a hears three of the four invalidations and b hears two. The whole-world call reaches both
    // leaves and the call on g reaches only a; of the two null-argument calls, one reaches both
    // leaves and the other neither.
    EXPECT_EQ(Kernel(a)->Count(LK_MSG_INVALIDATE), 3);
    EXPECT_EQ(Kernel(b)->Count(LK_MSG_INVALIDATE), 2);

    int32_t count = 0;
    world.CountLeaves(world.GetRootGroup(), &count);
    EXPECT_EQ(count, 2);

    a->leafFlags |= LEAF_FLAG_CHANGED | LEAF_FLAG_HIDDEN;
    b->leafFlags |= LEAF_FLAG_CHANGED;
    // ClearChangedMarks clears only the changed bit: a keeps hidden, and b loses changed.
    world.ClearChangedMarks();
    EXPECT_EQ(a->leafFlags, uint32_t(LEAF_FLAG_HIDDEN));
    EXPECT_EQ(b->leafFlags & LEAF_FLAG_CHANGED, 0u);
}

TEST_F(WorldDocument, ToolsByIdAndByFileNumber)
{
    auto* history1 = new LoggingTool(40);
    auto* history2 = new LoggingTool(41);
    // sequenceNumber is what FindToolByIndex and FindEditingToolByIndex search for; history2 and
    // pointEdit both carry 7.
    history1->sequenceNumber = 6;
    history2->sequenceNumber = 7;
    world.history.Append(history1);
    world.history.Append(history2);
    LoggingTool keyFrames(144), pointEdit(145);
    pointEdit.sequenceNumber = 7;
    world.editingTools.Append(&keyFrames);
    world.editingTools.Append(&pointEdit);

    EXPECT_EQ(world.FindToolById(145), &pointEdit);
    EXPECT_EQ(world.FindToolById(40), nullptr);  // history tools are not looked at by id
    EXPECT_EQ(world.FindEditingToolIndexById(145), 1);
    EXPECT_EQ(world.FindEditingToolIndexById(9), -1);
    // Number 7 finds the history tool history2, not pointEdit, while FindEditingToolByIndex looks
    // only among the editing tools and finds pointEdit.
    EXPECT_EQ(world.FindToolByIndex(7), history2);
    EXPECT_EQ(world.FindToolByIndex(8), nullptr);
    EXPECT_EQ(world.FindEditingToolByIndex(7), &pointEdit);
    // The stack-made tools are taken out of the list before they go out of scope.
    world.editingTools.Clear();
}

TEST_F(WorldDocument, FramesTellEveryAnimationTool)
{
    LoggingTool t1, t2;
    // Each tool is registered with an item, which it then gets as the first argument of
    // MT_MSG_CHANGED.
    EXPECT_EQ(world.AddAnimationTool(&t1, 11), 1);
    EXPECT_EQ(world.AddAnimationTool(&t2, 22), 1);
    EXPECT_EQ(world.AddAnimationTool(&t1, 33), 1);  // already there: its first item stays
    EXPECT_EQ(world.animationTools.GetCount(), 2u);

    // Frame 80 is set first and the logs are cleared, so the cases start from a known frame.
    world.SetCurrentFrame(80);
    t1.told.clear();
    t2.told.clear();
    struct Case
    {
        uint32_t last;
        int32_t currentAfter;
        size_t messages;
    } cases[] = {{50, 50, 1}, {20, 20, 1}, {60, 20, 0}, {20, 20, 0}};
    // Starting from frame 80: last frame 50 pulls the current frame down to 50 and tells the tools
    // once. 20 pulls it to 20 and tells them once more. 60 leaves 20 alone and tells nothing, and
    // 20 again changes nothing. Tools hear only when the current frame changes.
    for (const Case& c : cases) {
        size_t before = t1.told.size();
        world.SetLastFrame(c.last);
        EXPECT_EQ(world.GetLastFrame(), int32_t(c.last));
        EXPECT_EQ(world.GetCurrentFrame(), c.currentAfter) << c.last;
        EXPECT_EQ(t1.told.size() - before, c.messages) << c.last;
    }
    // The first message each tool heard carries its own item.
    EXPECT_EQ(t1.told.front(), (LoggingTool::Told{MT_MSG_CHANGED, 11}));
    EXPECT_EQ(t2.told.front(), (LoggingTool::Told{MT_MSG_CHANGED, 22}));

    size_t before = t1.told.size();
    world.SetCurrentFrame(20);  // the current frame: nothing happens
    EXPECT_EQ(t1.told.size(), before);

    // Returns 0 when the tool was removed and -1 once it is no longer listed.
    EXPECT_EQ(world.RemoveAnimationTool(&t1), 0);
    EXPECT_EQ(world.RemoveAnimationTool(&t1), -1);
    // After removal, t1 hears nothing while t2 still gets its item.
    world.SetCurrentFrame(5);
    EXPECT_EQ(t1.told.size(), before);
    EXPECT_EQ(t2.told.back(), (LoggingTool::Told{MT_MSG_CHANGED, 22}));
    // t2 is stack-made, so it is removed before the test ends.
    world.RemoveAnimationTool(&t2);
}

TEST_F(WorldDocument, APlacementChangeTellsEveryAnimationToolWithItsItem)
{
    LoggingTool t1, t2;
    world.AddAnimationTool(&t1, 11);
    world.AddAnimationTool(&t2, 22);
    // Each animation tool gets exactly one MT_MSG_CHANGED carrying its own item.
    world.NotifyAnimatedTools(2, world.GetRootGroup());
    EXPECT_EQ(t1.told, (std::vector<LoggingTool::Told>{{MT_MSG_CHANGED, 11}}));
    EXPECT_EQ(t2.told, (std::vector<LoggingTool::Told>{{MT_MSG_CHANGED, 22}}));
    world.RemoveAnimationTool(&t1);
    world.RemoveAnimationTool(&t2);
}

TEST_F(WorldDocument, CameraAnimationSyncFollowsTheAnimationMode)
{
    // The camera data lives in the test kernel and is changed there directly.
    kglLeaf* camera = AddLeaf(world.GetRootGroup(), 6);
    kglCameraData& data = Kernel(camera)->camera;
    data.eye = {5, 6, 7, 1};
    data.baseEye = {1, 1, 1, 1};
    world.animationMode = 1;
    // With animation mode 1, the sync copies eye into baseEye.
    world.SyncCameraAnimation();
    EXPECT_EQ(data.baseEye, kglVector4(5, 6, 7, 1));
    data.baseEye = {2, 2, 2, 1};
    world.animationMode = 0;
    // With mode 0, it copies the other way, baseEye into eye.
    world.SyncCameraAnimation();
    EXPECT_EQ(data.eye, kglVector4(2, 2, 2, 1));
}

TEST_F(WorldDocument, SceneAndNodeBoxes)
{
    kglBBox box;
    // An empty world reports a box from -10 to 10 on each axis, and the cache holds the same box.
    world.GetBoundingBox(&box, 0);
    EXPECT_EQ(box.vMin, kglVector4(-10, -10, -10, 1));
    EXPECT_EQ(box.vMax, kglVector4(10, 10, 10, 1));
    EXPECT_EQ(world.GetBoundingBoxCache()->vMax, kglVector4(10, 10, 10, 1));

    kglGroup* g = AddGroup(world.GetRootGroup());
    g->matrix.Translate(kglVector4(1, 0, 0));
    kglLeaf* a = AddLeaf(g);
    Kernel(a)->box.Set({0, 0, 0, 1}, {1, 2, 3, 1});
    // g moves its leaf by 1 in x, so (0,0,0)-(1,2,3) becomes (1,0,0)-(2,2,3).
    world.GetBoundingBox(&box, 0x2);
    EXPECT_EQ(box.vMin, kglVector4(1, 0, 0, 1));
    EXPECT_EQ(box.vMax, kglVector4(2, 2, 3, 1));
    EXPECT_EQ(world.GetBoundingBoxCache()->vMax, kglVector4(10, 10, 10, 1));  // flag 0x2 keeps the cache

    // A hidden leaf counts under bit 0 only while selected; left out, it adds the origin.
    kglLeaf* hidden = AddLeaf(world.GetRootGroup());
    Kernel(hidden)->box.Set({-5, -5, -5, 1}, {-4, -4, -4, 1});
    hidden->leafFlags |= LEAF_FLAG_HIDDEN;
    kglBBox sized;
    // Under bit 0 the hidden, unselected leaf is left out and adds the origin, so the visible
    // (1,0,0)-(2,2,3) plus the origin gives (0,0,0)-(2,2,3).
    world.ComputeNodeBox(world.GetRootGroup(), 1, &sized, kglMatrix44());
    EXPECT_EQ(sized.vMin, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(sized.vMax, kglVector4(2, 2, 3, 1));
    // Reset empties the box between calls, so each check sees a single computation.
    sized.Reset();
    // Without bit 0 the hidden leaf counts, and its corner at -5 becomes the minimum.
    world.ComputeNodeBox(world.GetRootGroup(), 0, &sized, kglMatrix44());
    EXPECT_EQ(sized.vMin, kglVector4(-5, -5, -5, 1));
    // Once selected, the hidden leaf counts under bit 0 as well, here with LEAF_FLAG_CONSUMED also
    // set.
    hidden->leafFlags |= LEAF_FLAG_CONSUMED;
    hidden->flags |= NODE_FLAG_SELECTED;
    sized.Reset();
    world.ComputeNodeBox(world.GetRootGroup(), 1, &sized, kglMatrix44());
    EXPECT_EQ(sized.vMin, kglVector4(-5, -5, -5, 1));

    // A group without children adds the origin point; a leaf beyond 1e6 counts as the origin.
    kglGroup* empty = AddGroup(world.GetRootGroup());
    kglBBox e;
    // An empty group gives just the origin.
    world.ComputeNodeBox(empty, 0, &e, kglMatrix44());
    EXPECT_EQ(e.vMin, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(e.vMax, kglVector4(0, 0, 0, 1));
    // Both corners of the moved box lie beyond 1e6 in x, so the leaf gives the origin instead.
    Kernel(a)->box.Set({2e6, 0, 0, 1}, {2e6 + 1, 1, 1, 1});
    kglBBox far;
    world.ComputeNodeBox(a, 0, &far, kglMatrix44());
    EXPECT_EQ(far.vMin, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(far.vMax, kglVector4(0, 0, 0, 1));
}

TEST_F(WorldDocument, NodeBoundingBoxInWorldCoordinatesAndKindFilter)
{
    kglGroup* g = AddGroup(world.GetRootGroup());
    g->matrix.Translate(kglVector4(0, 10, 0));
    kglGroup* inner = AddGroup(g);
    kglLeaf* a = AddLeaf(inner);
    Kernel(a)->box.Set({0, 0, 0, 1}, {1, 1, 1, 1});
    kglLeaf* light = AddLeaf(inner, 2);
    Kernel(light)->box.Set({5, 5, 5, 1}, {6, 6, 6, 1});

    kglBBox box;
    // inner sits in g, which moves everything by 10 in y. a's (0,0,0)-(1,1,1) and the other leaf's
    // (5,5,5)-(6,6,6) together become (0,10,0)-(6,16,6).
    world.GetNodeBoundingBoxDefault(inner, &box);
    EXPECT_EQ(box.vMin, kglVector4(0, 10, 0, 1));  // the parent's placement counts
    EXPECT_EQ(box.vMax, kglVector4(6, 16, 6, 1));
    // With the test kind in kindFilter and NODE_BOX_KERNEL, the leaf of the other kind drops out,
    // leaving a's box moved to (0,10,0)-(1,11,1).
    world.kindFilter.Append(kglTestKind);
    world.GetNodeBoundingBox(inner, NODE_BOX_KERNEL, &box);
    EXPECT_EQ(box.vMax, kglVector4(1, 11, 1, 1));
    // A null node yields an empty box.
    world.GetNodeBoundingBox(nullptr, NODE_BOX_KERNEL, &box);
    EXPECT_TRUE(box.IsEmpty());
}

TEST_F(WorldDocument, LayersAndTheirEvents)
{
    kglTestWorldLog log(&world);
    kglLayer* layers[3];
    for (int i = 0; i < 3; i++) {
        layers[i] = new kglLayer;
        // AddLayer returns each new layer's index, 0 to 2, and logs one added event carrying that
        // index.
        EXPECT_EQ(world.AddLayer(layers[i]), i);
    }
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[2], (kglWorldEvent{WORLD_EVENT_LAYER_ADDED, layers[2], nullptr, 2}));
    log.Clear();

    EXPECT_EQ(world.AddLayer(layers[1]), -1);  // the world holds it already
    EXPECT_EQ(world.AddLayer(nullptr), -1);
    EXPECT_EQ(world.RemoveLayer(5), nullptr);
    EXPECT_EQ(world.SetCurrentLayerIndex(3), nullptr);
    kglLayer stranger;
    EXPECT_EQ(world.SetCurrentLayer(&stranger), -1);
    EXPECT_EQ(world.RemoveLayerByPointer(&stranger), -1);
    // None of the refused calls above logged an event or changed the count.
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(world.GetLayerCount(), 3);

    // Listeners of SetCurrentLayer see the previous current layer, those of
    // SetCurrentLayerIndex the new one.
    static kglWorld* seenWorld;
    // The callback reaches the world and its record through statics, so the lambda needs no
    // captures.
    static std::vector<kglLayer*> seen;
    seenWorld = &world;
    seen.clear();
    world.SetEventCallback([](kglWorldEvent* event) -> intptr_t {
        seen.push_back(seenWorld->currentLayer);
        return 0;
    });
    // SetCurrentLayer returns 1, and its listener saw null, the layer that was current before;
    // SetCurrentLayerIndex returns the new layer.
    EXPECT_EQ(world.SetCurrentLayer(layers[1]), 1);
    EXPECT_EQ(world.SetCurrentLayerIndex(2), layers[2]);
    EXPECT_EQ(seen, (std::vector<kglLayer*>{nullptr, layers[2]}));
    // The callback is cleared so later events do not reach the lambda.
    world.SetEventCallback(nullptr);

    // Removing the current layer leaves layer 0 current.
    kglTestWorldLog log2(&world);
    // RemoveLayer hands the layer back and the caller deletes it. The removal event comes before
    // the current-layer event naming layers[0] at index 0.
    kglLayer* removed = world.RemoveLayer(2);
    EXPECT_EQ(removed, layers[2]);
    delete removed;
    EXPECT_EQ(world.currentLayer, layers[0]);
    ASSERT_EQ(log2.events.size(), 2u);
    EXPECT_EQ(log2.events[0], (kglWorldEvent{WORLD_EVENT_LAYER_REMOVED, layers[2], nullptr, 2}));
    EXPECT_EQ(log2.events[1], (kglWorldEvent{WORLD_EVENT_CURRENT_LAYER, layers[0], nullptr, 0}));
    log2.Clear();

    // Emptying the document removes the layers last to first.
    world.Reset();
    ASSERT_EQ(log2.events.size(), 2u);
    // layers[1] at index 1 goes first, then layers[0] at index 0; afterwards the world has no
    // layers and no current layer.
    EXPECT_EQ(log2.events[0], (kglWorldEvent{WORLD_EVENT_LAYER_REMOVED, layers[1], nullptr, 1}));
    EXPECT_EQ(log2.events[1], (kglWorldEvent{WORLD_EVENT_LAYER_REMOVED, layers[0], nullptr, 0}));
    EXPECT_EQ(world.GetLayerCount(), 0);
    EXPECT_EQ(world.currentLayer, nullptr);
    EXPECT_EQ(world.GetLayer(0), nullptr);
}

TEST_F(WorldDocument, UnitsAndTheirNames)
{
    struct Case
    {
        int32_t unit;
        double factor;
        double x;
        int32_t as;
        double toUnits;
    } cases[] = {
        {1, 1.0, 1, 2, 0.0254}, {1, 1.0, 1000, 3, 1.0}, {0, 0.5, 4, -1, 2.0}, {3, 1.0, 5, -1, 0.005},
        {4, 1.0, 2, 0, 2.0},    {10, 1.0, 1, -1, 2.54e-8},
    };
    // With as -1 the world's unit decides: unit 3 takes 5 to 0.005, and unit 0 scales by the
    // custom factor, 4 x 0.5 = 2. A given as overrides the world's unit: 2 takes 1 to 0.0254 even
    // while the world's unit is 1.
    for (const Case& c : cases) {
        *world.GetUnit() = c.unit;
        *world.GetCustomUnitFactor() = c.factor;
        EXPECT_DOUBLE_EQ(world.ToUnits(c.x, c.as), c.toUnits) << c.unit << " " << c.as;
    }
    *world.GetUnit() = 0;
    *world.GetCustomUnitFactor() = 0.5;
    // FromUnits undoes the custom factor: 2 / 0.5 = 4.
    EXPECT_DOUBLE_EQ(world.FromUnits(2), 4.0);
    *world.GetCustomUnitName() = u"hand";
    // Unit 0 is named by the custom name; unit 10 and an explicit 3 have fixed names, and an
    // unknown 42 gives an empty string.
    EXPECT_EQ(kglString(world.UnitName(-1)), kglString(u"hand"));
    *world.GetUnit() = 10;
    EXPECT_EQ(kglString(world.UnitName(-1)), kglString(u"uin"));
    EXPECT_EQ(kglString(world.UnitName(3)), kglString(u"mm"));
    EXPECT_EQ(kglString(world.UnitName(42)), kglString(u""));

    // The reciprocal follows the factor at once.
    *world.GetUnit() = 3;
    EXPECT_DOUBLE_EQ(world.FromUnits(1), 1000.0);
    *world.GetUnit() = 2;
    EXPECT_DOUBLE_EQ(world.FromUnits(0.0254), 1.0);
    // The vector conversions scale x, y and z and keep w: y becomes 2 / 0.0254 going from units,
    // and z becomes 3 x 0.0254 going to them.
    kglVector4 v{1, 2, 3, 0.5}, out;
    world.VectorFromUnits(&out, &v);
    EXPECT_DOUBLE_EQ(out.y, 2 / 0.0254);
    EXPECT_EQ(out.w, 0.5);
    world.VectorToUnits(&out, &v);
    EXPECT_DOUBLE_EQ(out.z, 3 * 0.0254);
}

TEST_F(WorldDocument, RendererDataReadModeByFileKind)
{
    struct Case
    {
        const char16_t* path;
        int32_t mode;
        uint32_t loadFlags;
    } cases[] = {{u"C:\\lib\\chair.QMM", RENDERER_READ_ASK, 0x20}, {u"/home/a/b.qmm", RENDERER_READ_ASK, 0x20},
                 {u"part.ord", RENDERER_READ_SKIP, 0x21},          {nullptr, RENDERER_READ_SKIP, 0x21},
                 {u"qmm", RENDERER_READ_SKIP, 0x21}};
    // A path ending in ".qmm", in either case and with either kind of slash, sets the read mode to
    // ASK and clears bit 0x1 of loadFlags. Every other path, a null one, and "qmm" with no dot
    // give SKIP and leave the flags alone. fileKindSet ends at 1 in all cases.
    for (const Case& c : cases) {
        // Each case starts from the same loadFlags, read mode and unset file kind.
        world.loadFlags = 0x21;
        world.rendererReadMode = RENDERER_READ_REPLACE;
        world.fileKindSet = 0;
        world.SetFileKind(c.path);
        EXPECT_EQ(world.fileKindSet, 1);
        EXPECT_EQ(world.rendererReadMode, c.mode);
        EXPECT_EQ(world.loadFlags, c.loadFlags);
    }

    // Without a chooser the question gets its first answer; a chooser's answers map to modes.
    world.rendererReadMode = RENDERER_READ_ASK;
    EXPECT_EQ(world.GetRendererReadMode(), RENDERER_READ_SKIP);
    // answer is static so the chooser lambda can read it without captures.
    static int32_t answer;
    kglWorld::SetRendererDataChooser([](kglWorld*) { return answer; });
    for (int32_t a : {0, 1, 2, 3, -1}) {
        answer = a;
        world.rendererReadMode = RENDERER_READ_ASK;
        // Answers 0 to 2 give modes 1 to 3, and any other answer leaves the mode at ASK.
        EXPECT_EQ(world.GetRendererReadMode(), a >= 0 && a <= 2 ? a + 1 : RENDERER_READ_ASK) << a;
    }
    world.rendererReadMode = RENDERER_READ_MERGE;
    EXPECT_EQ(world.GetRendererReadMode(), RENDERER_READ_MERGE);  // no question
    // The chooser is set through a static function for every world, so it is removed again for
    // later tests.
    kglWorld::SetRendererDataChooser(nullptr);
}

TEST_F(WorldDocument, RendererRecordsByKey)
{
    for (int32_t key : {4, 9, 4}) {
        kglLeaf_RendererData record;
        record.rendererId = key;
        world.rndp.Append(record);
    }
    // Keys 4, 9, 4 were appended: the lookup returns the first index holding the key, 0 for key 4,
    // and 0xFFFFFFFF for an absent key.
    EXPECT_EQ(world.FindRndp(4), 0u);
    EXPECT_EQ(world.FindRndp(9), 1u);
    EXPECT_EQ(world.FindRndp(5), 0xFFFFFFFFu);
    // The rndi table is separate and empty, so key 4 is not found there.
    EXPECT_EQ(world.FindRndi(4), 0xFFFFFFFFu);
    EXPECT_EQ(world.GetRndp(1)->rendererId, 9);
    EXPECT_EQ(world.GetRndpItems(), world.GetRndp(0));
    world.RemoveRndp(world.GetRndp(0));  // the table's remove leaves the list as it is
    EXPECT_EQ(world.rndp.GetCount(), 3u);
}

TEST_F(WorldDocument, SnappingPointsAppendedAsGivenOrTransformed)
{
    const kglVector4 points[] = {{1, 0, 0, 1}, {0, 2, 0, 1}};
    kglMatrix44 shift;
    shift.Translate(kglVector4(0, 0, 5));
    // A null matrix appends the points as given, and the shift matrix appends them moved by 5 in
    // z. A count of 0 succeeds and adds nothing, while -1 is refused with 0.
    EXPECT_EQ(world.AppendPoints(points, 2, nullptr), 1);
    EXPECT_EQ(world.AppendPoints(points, 2, &shift), 1);
    EXPECT_EQ(world.AppendPoints(points, 0, nullptr), 1);
    EXPECT_EQ(world.AppendPoints(points, -1, nullptr), 0);
    ASSERT_EQ(world.GetSnap()->points.GetCount(), 4u);
    EXPECT_EQ(world.GetSnap()->points[1], kglVector4(0, 2, 0, 1));
    EXPECT_EQ(world.GetSnap()->points[3], kglVector4(0, 2, 5, 1));
}

TEST_F(WorldDocument, ResetEmptiesTheDocument)
{
    // released is static, so it is emptied before counting.
    LoggingTool::released.clear();
    auto* t1 = new LoggingTool;
    auto* t2 = new LoggingTool;
    world.history.Append(t1);
    world.history.Append(t2);
    world.history.Append(t1);  // listed twice, released once
    // t2 is both in the history and an animation tool.
    world.AddAnimationTool(t2, 0);
    LoggingTool editing;
    // This stack-made tool is not released by Reset: the released count below is 2, for t1 and t2.
    world.editingTools.Append(&editing);
    AddLeaf(AddGroup(world.GetRootGroup()));
    world.AddLayer(new kglLayer);
    world.SetCurrentLayerIndex(0);
    world.drawing.pages.Append(new kglDrawing_Page);
    world.drawing.currentPage = 1;
    world.nameCounters.layerCounter = 9;
    world.nameCounters.kindCounters[3] = 4;
    world.layerPalette[5] = {0, 0, 0, 0};
    world.fileVersion = 0x0E000F81;
    world.saveFlags = 0x10;
    kglLeaf_RendererData record;
    world.rndg.Append(record);
    world.planeSettings.mode = 7;
    world.snap.points.Append({1, 2, 3, 1});

    world.Reset();
    EXPECT_EQ(LoggingTool::released.size(), 2u);
    for (auto& [tool, times] : LoggingTool::released)
        EXPECT_EQ(times, 1);
    EXPECT_EQ(world.history.GetCount(), 0u);
    EXPECT_EQ(world.animationTools.GetCount(), 0u);  // a released tool is no longer told
    EXPECT_EQ(world.editingTools.GetCount(), 0u);
    // The root group stays, emptied and marked drawn.
    EXPECT_EQ(world.GetRootGroup()->GetChildCount(), 0);
    EXPECT_EQ(world.GetRootGroup()->flags & NODE_FLAG_DRAWN, NODE_FLAG_DRAWN);
    EXPECT_EQ(world.GetLayerCount(), 0);
    EXPECT_EQ(world.currentLayer, nullptr);
    EXPECT_EQ(world.drawing.pages.GetCount(), 0u);
    EXPECT_EQ(world.drawing.currentPage, 0);
    // The name counters go back to 1, and the changed palette entry goes back to its reset colour.
    EXPECT_EQ(world.nameCounters.layerCounter, 1);
    EXPECT_EQ(world.nameCounters.kindCounters[3], 1);
    kglVector4 palette[kglLayerPaletteSize];
    kglResetLayerPalette(palette);
    EXPECT_EQ(world.layerPalette[5], palette[5]);
    EXPECT_EQ(world.fileVersion, 0u);
    EXPECT_EQ(world.saveFlags, 0u);
    EXPECT_EQ(world.rndg.GetCount(), 0u);
    // planeSettings.mode returns to 2.
    EXPECT_EQ(world.planeSettings.mode, 2);
    EXPECT_EQ(world.snap.points.GetCount(), 0u);

    // A world whose root group went gets a new one.
    delete world.root;
    // With root deleted and set to null, Reset builds a new root group bound to this world.
    world.root = nullptr;
    world.Reset();
    ASSERT_NE(world.GetRootGroup(), nullptr);
    EXPECT_EQ(world.GetRootGroup()->GetWorld(), &world);
}

TEST(WorldPool, WorldsStopTheirWorkersWhenDestroyed)
{
    { kglWorld warmUp; }
    // Counted after a first world has come and gone, so any one-off thread started with the first
    // does not change the count.
    int before = ThreadsInProcess();
    for (int i = 0; i < 50; i++) {
        kglWorld world;
        kglLeaf* leaf;
        intptr_t arg;
        // Nothing was queued, so the drain returns 0.
        EXPECT_EQ(world.NextFinishedJob(&leaf, &arg), 0);
    }
    // All 50 worlds stopped whatever threads they had started.
    EXPECT_EQ(ThreadsInProcess(), before);

    // Destroying a world in the middle of jobs waits for them and leaves nothing running.
    static std::atomic<int> ran;
    ran = 0;
    {
        kglWorld world;
        for (int i = 0; i < 100; i++)
            world.QueueJob(nullptr, i, [](kglLeaf*, intptr_t) { ran++; });
    }
    // Destroying the world while jobs were queued leaves the thread count where it was.
    EXPECT_EQ(ThreadsInProcess(), before);
}

// A world made only to read a file into (every load makes one) never pays for threads.
TEST(WorldPool, WorldsStartTheirWorkersWhenFirstAsked)
{
    { kglWorld warmUp; }
    int before = ThreadsInProcess();
    kglWorld world;
    // Building the world started no thread; the first WorkerCount call starts one per processor.
    EXPECT_EQ(ThreadsInProcess(), before);
    EXPECT_EQ(world.WorkerCount(), kglProcessorCount());
    EXPECT_EQ(ThreadsInProcess(), before + int(kglProcessorCount()));
}

// Plug-ins call the world's operations by their place in the table.
template <class F>
size_t Slot(F f)
{
    // kglVtableSlot gives the virtual-table index of the member function passed to it.
    return kglVtableSlot(f);
}

TEST(WorldTable, OperationsKeepTheirPlaces)
{
    // Each operation must sit at the slot matching its place in this list, so inserting, removing
    // or reordering virtual functions of kglWorld ahead of these breaks the check. The
    // static_assert keeps the list at 74 entries.
    const size_t slots[] = {
        Slot(&kglWorld::BeginHighlight),
        Slot(&kglWorld::EndHighlight),
        Slot(&kglWorld::GetRootGroup),
        Slot(&kglWorld::GetColor5),
        Slot(&kglWorld::GetColor6),
        Slot(&kglWorld::GetColor9),
        Slot(&kglWorld::GetColor10),
        Slot(&kglWorld::GetColor11),
        Slot(&kglWorld::GetColor12),
        Slot(&kglWorld::GetColor13),
        Slot(&kglWorld::GetColor19),
        Slot(&kglWorld::GetGreyColor),
        Slot(&kglWorld::GetAuxMatrix),
        Slot(&kglWorld::GetWireframeTessInfo),
        Slot(&kglWorld::GetShadedTessInfo),
        Slot(&kglWorld::GetLinesTessInfo),
        Slot(&kglWorld::GetRndiItems),
        Slot(&kglWorld::FindRndi),
        Slot(&kglWorld::GetRndi),
        Slot(&kglWorld::RemoveRndi),
        Slot(&kglWorld::GetSnap),
        Slot(&kglWorld::GetColor20),
        Slot(&kglWorld::GetDisplayFlags),
        Slot(&kglWorld::NotifyEvent),
        Slot(&kglWorld::GetBoundingBoxCache),
        Slot(&kglWorld::FindRndp),
        Slot(&kglWorld::AddLayer),
        Slot(&kglWorld::SetCurrentLayerIndex),
        Slot(&kglWorld::SetCurrentLayer),
        Slot(&kglWorld::FindRndo),
        Slot(&kglWorld::GetLoadFlags),
        Slot(&kglWorld::GetSaveFlags),
        Slot(&kglWorld::GetWorldServer),
        Slot(&kglWorld::GetRndpItems),
        Slot(&kglWorld::GetRndp),
        Slot(&kglWorld::RemoveRndp),
        Slot(&kglWorld::GetRndoItems),
        Slot(&kglWorld::GetRndo),
        Slot(&kglWorld::RemoveRndo),
        Slot(&kglWorld::PushDepthOffset),
        Slot(&kglWorld::GetLayer),
        Slot(&kglWorld::GetLayerCount),
        Slot(&kglWorld::GetNodeBoundingBoxDefault),
        Slot(&kglWorld::GetNodeBoundingBox),
        Slot(&kglWorld::GetUnit),
        Slot(&kglWorld::GetCustomUnitFactor),
        Slot(&kglWorld::GetCustomUnitName),
        Slot(&kglWorld::VectorToUnits),
        Slot(&kglWorld::ToUnits),
        Slot(&kglWorld::VectorFromUnits),
        Slot(&kglWorld::FromUnits),
        Slot(&kglWorld::UnitName),
        Slot(&kglWorld::FindRndg),
        Slot(&kglWorld::GetRndgItems),
        Slot(&kglWorld::GetRndg),
        Slot(&kglWorld::RemoveRndg),
        Slot(&kglWorld::GetPlaneSettings),
        Slot(&kglWorld::AddEventHandler),
        Slot(&kglWorld::RemoveEventHandler),
        Slot(&kglWorld::Broadcast),
        Slot(&kglWorld::SetCurrentFrame),
        Slot(&kglWorld::GetCurrentFrame),
        Slot(&kglWorld::SetLastFrame),
        Slot(&kglWorld::GetLastFrame),
        Slot(&kglWorld::GetAnimationMode),
        Slot(&kglWorld::GetRenderFrameStart),
        Slot(&kglWorld::GetRenderFrameEnd),
        Slot(&kglWorld::GetFrameRate),
        Slot(&kglWorld::GetKeepFrameImages),
        Slot(&kglWorld::AddAnimationTool),
        Slot(&kglWorld::RemoveAnimationTool),
        Slot(&kglWorld::AppendPoints),
        Slot(&kglWorld::GetLoadingFlag),
        Slot(&kglWorld::DrawBatched),
    };
    static_assert(std::size(slots) == 74);
    for (size_t i = 0; i < std::size(slots); i++)
        EXPECT_EQ(slots[i], i);
}

TEST(WorldHistory, DestroyingAWorldReleasesItsHistoryOnce)
{
    LoggingTool::released.clear();
    {
        // The same tool is listed twice, plus one other; destroying the world releases each of the
        // two exactly once.
        kglWorld world;
        auto* tool = new LoggingTool;
        world.history.Append(tool);
        world.history.Append(tool);
        world.history.Append(new LoggingTool);
    }
    EXPECT_EQ(LoggingTool::released.size(), 2u);
    for (auto& [tool, times] : LoggingTool::released)
        EXPECT_EQ(times, 1);
}

// The tools leave their links to leaves as they are, as nothing in the tool interface asks a tool
// to clear them: a chain a -> t1 -> b -> t2 -> c, t2 also reading a leaf outside the world. The
// world goes by a reset or its destructor, with or without a leaf deleted first; a sanitized run
// sees no freed tool or leaf touched.
TEST(WorldHistory, ToolsLinkedToLeavesGoCleanlyWithResetAndWithTheWorld)
{
    kglInitTestLeafKinds();
    for (bool reset : {true, false}) {
        for (bool leafFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "reset " << reset << ", a leaf deleted first " << leafFirst);
            // live counts the test tools in existence, so it must be back at this value once the
            // world is gone.
            int before = kglTestTool::live;
            // outside is a leaf that t2 reads but the world does not hold; it is deleted only
            // after the world is gone.
            kglLeaf* outside = kglNewLeafByKind(kglTestKind);
            {
                kglWorld world;
                kglLeaf* leaves[3];
                for (kglLeaf*& leaf : leaves) {
                    leaf = kglNewLeafByKind(kglTestKind);
                    world.GetRootGroup()->AddChild(leaf);
                }
                auto* t1 = new kglTestTool;
                auto* t2 = new kglTestTool;
                // t1 reads leaves[0] and produces leaves[1], and t2 reads leaves[1] and outside
                // and produces leaves[2]. t1 is also an animation tool, with item 3.
                t1->SetInputs({leaves[0]});
                t1->SetResult(leaves[1]);
                t2->SetInputs({leaves[1], outside});
                t2->SetResult(leaves[2]);
                world.history.Append(t1);
                world.history.Append(t2);
                world.AddAnimationTool(t1, 3);
                if (leafFirst) {
                    // Deleting the middle leaf tells t2, which reads it, exactly once, and clears
                    // t1's link to it as its result.
                    leaves[1]->Delete();
                    EXPECT_EQ(t2->Count(MT_MSG_INPUT_DELETED), 1);
                    EXPECT_EQ(t1->resultLeaf, nullptr);
                }
                if (reset) {
                    world.Reset();
                    // Reset releases both tools, even though t1 is also an animation tool.
                    EXPECT_EQ(kglTestTool::live, before);
                    world.SetCurrentFrame(9); // nothing left to tell
                }
            }
            EXPECT_EQ(kglTestTool::live, before);
            // Once the world is gone, outside lists no consumers, so deleting it touches no freed
            // tool.
            EXPECT_EQ(outside->consumers.GetCount(), 0u);
            delete outside;
        }
    }
}
