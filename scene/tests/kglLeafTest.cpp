// Leaves: kernel routing, the box rule, cloning and copying, visibility, the modified mark,
// history queries, and the links a deleted leaf must not leave behind.
#include "scene/kglLeaf.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/kglBBox.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestWorldLog.h"

namespace {

// A tool with two input slots, a result leaf and one object parameter that may consume.
class InputTool final : public kglModelingTool {
public:
    // inputNodes points at the tool's own two slots, so a deleted leaf can null its slot where the
    // test reads it. The parameter is typed MTP_OBJECT so UpdateInputFlag inspects it.
    InputTool()
    {
        inputNodes = inputs;
        inputCount = 2;
        param.type = MTP_OBJECT;
    }
    // Records every message so tests can check what leaf deletion sends. It answers its one
    // parameter for MT_MSG_PARAMETERS and passes every other message to DefaultProc.
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        messages.push_back(message);
        if (message == MT_MSG_PARAMETERS) {
            auto* array = reinterpret_cast<kglMTParamArray*>(a);
            array->items = &param;
            array->count = 1;
            return 1;
        }
        return DefaultProc(message, a, b);
    }
    // The tool deletes itself. TearDown is the only place that releases the tools a test makes.
    void Release() override { delete this; }

    kglNode* inputs[2] = {nullptr, nullptr};
    kglMTParameter param;
    std::vector<uint32_t> messages;
};

class LeafTest : public ::testing::Test {
protected:
    void SetUp() override { kglInitTestLeafKinds(); }
    void TearDown() override
    {
        // Resetting the root deletes the leaves still linked to tools; those leaves message their
        // tools, which is why the tools are released only afterwards.
        world.root->Send(NODE_MSG_RESET);  // leaves still linked to the tools go first
        for (InputTool* tool : tools)
            tool->Release();
    }

    kglLeaf* TestLeaf()
    {
        // EXPECT rather than ASSERT, so a failed creation reaches the caller as null instead of
        // ending the helper.
        kglLeaf* leaf = kglNewLeafByIndex(kglTestKindIndex);
        EXPECT_NE(leaf, nullptr);
        return leaf;
    }
    static kglTestKernel* KernelOf(kglLeaf* leaf) { return static_cast<kglTestKernel*>(leaf->kernel); }

    // tool(inputs) -> result, with the links both ways.
    InputTool* Link(std::vector<kglLeaf*> inputs, kglLeaf* result)
    {
        // Recorded so TearDown releases every tool, whatever the test does with its leaves.
        auto* tool = new InputTool;
        tools.push_back(tool);
        // Inputs fill slots 0 and 1 in order, so at most two fit. Each input also lists the tool
        // among its consumers, since leaf deletion and history queries walk both directions.
        for (size_t i = 0; i < inputs.size(); i++) {
            tool->inputs[i] = inputs[i];
            inputs[i]->consumers.Append(tool);
        }
        tool->resultLeaf = result;
        // A null result leaves a tool that only consumes, which gives an input a second user.
        if (result)
            result->producer = tool;
        return tool;
    }

    // Deletes leaves whose history links the test made up, without telling their tools.
    static void DeleteUnlinked(std::initializer_list<kglLeaf*> leaves)
    {
        for (kglLeaf* l : leaves) {
            // Clearing both links first keeps the leaf's destructor from messaging tools about
            // links the test made up, including the cycle some tests build.
            l->producer = nullptr;
            l->consumers.Clear();
            delete l;
        }
    }

    kglWorld world;
    std::vector<InputTool*> tools;
};

}  // namespace

TEST_F(LeafTest, BoxesOutOfAnyModelBecomeTheOrigin)
{
    struct Case {
        kglVector4 min, max;
        bool kept;
    };
    // A kernel box is kept only while every coordinate lies within ±1,000,000. The third case
    // reaches 2,000,000 on x and the fourth -1,000,001 on y, so both come back as the point
    // (0,0,0,1).
    const Case cases[] = {
        {{1, 2, 3}, {4, 5, 6}, true},
        {{-1000000, 0, 0}, {1000000, 1, 1}, true},
        {{0, 0, 0}, {2000000, 1, 1}, false},
        {{0, -1000001, 0}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        kglLeaf* leaf = TestLeaf();
        KernelOf(leaf)->box.Set(c.min, c.max);
        leaf->matrix.Translate(kglVector4(7, 7, 7));  // not applied
        kglBBox box;
        leaf->Send(NODE_MSG_BOUNDING_BOX, &box);
        EXPECT_EQ(box.vMin, c.kept ? c.min : kglVector4(0, 0, 0, 1));
        EXPECT_EQ(box.vMax, c.kept ? c.max : kglVector4(0, 0, 0, 1));
        delete leaf;
    }
    // An empty kernel box, and a leaf without kernel.
    kglLeaf* empty = TestLeaf();
    // A default-constructed leaf has no kernel, so the box comes from the leaf alone.
    kglLeaf bare;
    for (kglLeaf* leaf : {empty, &bare}) {
        kglBBox box;
        leaf->Send(NODE_MSG_BOUNDING_BOX, &box);
        EXPECT_EQ(box.vMin, kglVector4(0, 0, 0, 1));
        EXPECT_EQ(box.vMax, kglVector4(0, 0, 0, 1));
    }
    delete empty;
}

TEST_F(LeafTest, NewLeafIsNamedAndClassedByItsKind)
{
    kglLeaf* leaf = kglNewLeafByKind(kglTestKind);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->name, kglString(u"Test"));
    EXPECT_EQ(leaf->leafClass, LEAF_CLASS_GEOMETRY);
    EXPECT_EQ(leaf->kindId, kglTestKind);
    EXPECT_EQ(KernelOf(leaf)->leaf, leaf);
    EXPECT_EQ(leaf->world, nullptr);
    EXPECT_EQ(leaf->layer, nullptr);
    EXPECT_EQ(leaf->colorByLayer, 1);
    EXPECT_EQ(leaf->editTool, -1);
    EXPECT_EQ(leaf->materialValue, 1.0);
    delete leaf;
}

TEST_F(LeafTest, TheFlagsPointerReachesTheLeafsOwnFlagWord)
{
    kglLeaf* leaf = TestLeaf();
    // For a leaf the pointer reaches leafFlags, not the node's general flags word, so setting a
    // bit through it changes visibility.
    uint32_t* flags = kglNodeFlagsPtr(leaf);
    ASSERT_EQ(flags, &leaf->leafFlags);
    *flags |= LEAF_FLAG_CONSUMED;
    // A consumed leaf is reported hidden even with the layer check off.
    EXPECT_EQ(leaf->IsVisible(0), 0);
    EXPECT_EQ(kglNodeFlagsPtr(nullptr), nullptr);
    delete leaf;
}

TEST_F(LeafTest, CloneGetsANewGuidAndNoLayerOrHistory)
{
    auto* layer = new kglLayer;
    world.layers.Append(layer);
    kglLeaf* leaf = TestLeaf();
    world.root->AddChild(leaf);
    leaf->layer = layer;
    leaf->name = u"Original";
    leaf->matrix.Translate(kglVector4(1, 2, 3));
    leaf->leafFlags = LEAF_FLAG_GHOSTED | LEAF_FLAG_BOX;
    leaf->flags = NODE_FLAG_SELECTED;
    leaf->nodeId = 12;
    leaf->pivot = kglVector4(1, 1, 1);
    leaf->editTool = 5;
    leaf->colorByLayer = 0;
    leaf->color = kglVector4(0.1, 0.2, 0.3, 0.4);
    leaf->reflection = 0.5;
    leaf->transparency = 0.25;
    leaf->rendererData.SetCount(1, 0);
    leaf->rendererData[0].rendererId = 3;
    KernelOf(leaf)->payload = 41;
    kglLeaf* source = TestLeaf();
    // The leaf is both the result of one tool and the input of another, so the clone can be
    // checked for dropping both sides of its history.
    Link({source}, leaf);
    Link({leaf}, nullptr);

    // The clone gets a new GUID and no layer, producer, consumers, node flags, node id or pivot.
    // Name, matrix, leaf flags, appearance and renderer records are copied, and the kernel is a
    // separate copy bound to the clone.
    auto* copy = static_cast<kglLeaf*>(leaf->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->guid == leaf->guid);
    EXPECT_EQ(copy->layer, nullptr);
    EXPECT_EQ(copy->producer, nullptr);
    EXPECT_EQ(copy->consumers.GetCount(), 0u);
    EXPECT_EQ(copy->flags, 0u);
    EXPECT_EQ(copy->nodeId, 0);
    EXPECT_EQ(copy->pivot, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(copy->name, leaf->name);
    EXPECT_EQ(copy->matrix, leaf->matrix);
    EXPECT_EQ(copy->leafFlags, leaf->leafFlags);
    EXPECT_EQ(copy->editTool, 5);
    EXPECT_EQ(copy->colorByLayer, 0);
    EXPECT_EQ(copy->color, leaf->color);
    EXPECT_EQ(copy->reflection, 0.5);
    EXPECT_EQ(copy->transparency, 0.25);
    ASSERT_EQ(copy->rendererData.GetCount(), 1u);
    EXPECT_EQ(copy->rendererData[0].rendererId, 3);
    ASSERT_NE(copy->kernel, nullptr);
    EXPECT_NE(copy->kernel, leaf->kernel);
    EXPECT_EQ(KernelOf(copy)->payload, 41);
    EXPECT_EQ(KernelOf(copy)->leaf, copy);
    delete copy;
    delete source;

    KernelOf(leaf)->failClone = true;
    // When the kernel refuses to clone, the leaf clone fails as a whole and answers null.
    EXPECT_EQ(leaf->Clone(), nullptr);
}

TEST_F(LeafTest, CopyTakesGeometryOrAppearanceAsAsked)
{
    kglLeaf* target = TestLeaf();
    kglLeaf* source = kglNewLeafByKind(0);
    static_cast<kglTestKernel*>(source->kernel)->payload = 9;
    source->color = kglVector4(1, 0, 0, 1);
    source->rendererData.SetCount(2, 0);
    kglLeafKernel* kernelBefore = target->kernel;

    // Mode 2 takes colour and renderer records only. The target keeps its own kernel object and
    // its kind.
    EXPECT_EQ(target->Send(NODE_MSG_COPY_FROM, source, 2), 1);
    EXPECT_EQ(target->kernel, kernelBefore);
    EXPECT_EQ(target->kindId, kglTestKind);
    EXPECT_EQ(target->color, source->color);
    EXPECT_EQ(target->rendererData.GetCount(), 2u);

    // Mode 1 takes the geometry: the target's kind becomes the source's kind 0, and its kernel is
    // a copy holding payload 9 and bound to the target.
    EXPECT_EQ(target->Send(NODE_MSG_COPY_FROM, source, 1), 1);
    EXPECT_EQ(target->kindId, 0);
    EXPECT_EQ(KernelOf(target)->kind, 0);
    EXPECT_EQ(KernelOf(target)->payload, 9);
    EXPECT_EQ(KernelOf(target)->leaf, target);

    // A kind that can no longer be made: nothing to copy into, and no dangling kernel.
    kglLeaf orphan;
    // Kind 999 is not registered, so no kernel can be made for it.
    orphan.kindId = 999;
    // The copy answers 0 and leaves the target with no kernel rather than its old one.
    EXPECT_EQ(target->Send(NODE_MSG_COPY_FROM, &orphan, 1), 0);
    EXPECT_EQ(target->kernel, nullptr);
    delete target;
    delete source;
}

TEST_F(LeafTest, InstancesShowTheirSourcesKernel)
{
    kglLeaf* source = TestLeaf();
    auto* instance = new kglLeaf;
    instance->instanceSource = source;
    source->instances.Append(instance);
    // The instance has no kernel of its own, so kernel messages go to its source's kernel.
    // NODE_MSG_KERNEL forwards a message with its arguments; here LK_MSG_GET_DATA answers the
    // address of the source kernel's payload.
    EXPECT_EQ(instance->SendKernel(LK_MSG_GET_KIND), kglTestKind);
    EXPECT_EQ(instance->Send(NODE_MSG_KERNEL, LK_MSG_GET_DATA, 0, 0),
              reinterpret_cast<intptr_t>(&KernelOf(source)->payload));

    // Deleting the source leaves the instance without a source, not with a dangling one.
    delete source;
    EXPECT_EQ(instance->instanceSource, nullptr);
    // With neither a source nor a kernel, a kernel message answers 0.
    EXPECT_EQ(instance->SendKernel(LK_MSG_GET_KIND), 0);

    kglLeaf* other = TestLeaf();
    auto* second = new kglLeaf;
    second->instanceSource = other;
    other->instances.Append(second);
    // Deleting an instance removes it from its source's instance list, so the source keeps no
    // pointer to freed memory.
    delete second;
    EXPECT_EQ(other->instances.GetCount(), 0u);
    delete other;
    delete instance;
}

TEST_F(LeafTest, DeletedLeavesAreDroppedFromTheHistory)
{
    kglLeaf* a = TestLeaf();
    kglLeaf* b = TestLeaf();
    kglLeaf* result = TestLeaf();
    InputTool* maker = Link({a, b}, result);
    // Deleting an input nulls only its own slot and sends MT_MSG_INPUT_DELETED once. Slot 1 still
    // holds b.
    delete a;
    EXPECT_EQ(maker->inputs[0], nullptr);
    EXPECT_EQ(maker->inputs[1], b);
    EXPECT_EQ(maker->messages, std::vector<uint32_t>{MT_MSG_INPUT_DELETED});
    // Deleting the result clears the producer's resultLeaf.
    delete result;
    EXPECT_EQ(maker->resultLeaf, nullptr);
    delete b;
}

TEST_F(LeafTest, NullEntriesInTheListOfUsersAreSkipped)
{
    kglLeaf* a = TestLeaf();
    kglLeaf* result = TestLeaf();
    InputTool* user = Link({a}, result);
    // Null entries at both ends of the consumer list. DependsOn, UpdateInputFlag and deletion must
    // all step over them.
    a->consumers.Insert(0, nullptr);
    a->consumers.Append(nullptr);
    EXPECT_EQ(a->DependsOn(result), 1);
    a->UpdateInputFlag();
    // Only messages sent from here on are checked, so the one expected is the deletion notice,
    // sent once despite the nulls.
    user->messages.clear();
    delete a;
    EXPECT_EQ(user->messages, std::vector<uint32_t>{MT_MSG_INPUT_DELETED});
    EXPECT_EQ(user->inputs[0], nullptr);
    delete result;
}

TEST_F(LeafTest, DependsOnFollowsTheHistoryDownstreamAndEndsOnCycles)
{
    kglLeaf* a = TestLeaf();
    kglLeaf* b = TestLeaf();
    kglLeaf* c = TestLeaf();
    kglLeaf* unrelated = TestLeaf();
    Link({a}, b);
    Link({b}, c);
    // A leaf depends on itself. Dependence follows history downstream only: a reaches c through b,
    // but c does not reach a.
    EXPECT_EQ(a->DependsOn(a), 1);
    EXPECT_EQ(a->DependsOn(c), 1);
    EXPECT_EQ(c->DependsOn(a), 0);
    EXPECT_EQ(a->DependsOn(unrelated), 0);
    Link({c}, a);  // a cycle
    // After the cycle c to a, the search from b must still end, answering 0 for a leaf outside the
    // chain.
    EXPECT_EQ(b->DependsOn(unrelated), 0);
    DeleteUnlinked({a, b, c, unrelated});
}

TEST_F(LeafTest, CollectInputsTakesInputsUsedOnlyHereDepthFirst)
{
    kglLeaf* shared = TestLeaf();
    kglLeaf* deep = TestLeaf();
    kglLeaf* mid = TestLeaf();
    kglLeaf* second = TestLeaf();
    kglLeaf* result = TestLeaf();
    Link({mid, second}, result);
    Link({deep, shared}, mid);
    // shared is an input of mid and of this second tool, so it has two users.
    Link({shared}, nullptr);  // shared has two users
    kglFastMesh<kglLeaf*> list;
    // The inputs are collected depth-first: mid, then mid's own input deep, then second. shared is
    // skipped because another tool also uses it, and inputs with no producer of their own end the
    // walk.
    result->CollectInputs(&list);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list[0], mid);
    EXPECT_EQ(list[1], deep);
    EXPECT_EQ(list[2], second);
    DeleteUnlinked({shared, deep, mid, second, result});
}

TEST_F(LeafTest, ConsumedFollowsTheLastToolUsingTheLeaf)
{
    kglLeaf* input = TestLeaf();
    InputTool* first = Link({input}, nullptr);
    InputTool* last = Link({input}, nullptr);
    // The first tool consumes the input, but the last tool does not.
    first->param.flags = MTP_FLAG_CONSUMES;
    first->param.value = input;
    input->leafFlags = LEAF_FLAG_SHOWN_CONSUMED;
    // The consumed state comes from the last tool using the leaf, and the shown-consumed bit set
    // beforehand is cleared too, so the flags end at 0.
    input->UpdateInputFlag();
    EXPECT_EQ(input->leafFlags, 0u);  // the last tool does not consume it

    // The last tool now consumes through an array of objects that contains the input, so the leaf
    // is marked consumed.
    last->param.flags = MTP_FLAG_CONSUMES;
    kglFastMesh<kglNode*> objects;
    objects.Append(input);
    last->param.isArray = 1;
    last->param.value = &objects;
    input->UpdateInputFlag();
    EXPECT_EQ(input->leafFlags, uint32_t(LEAF_FLAG_CONSUMED));

    // An entity parameter whose kglEntityRef names the leaf also counts as consuming it.
    kglEntityRef ref;
    ref.node = input;
    last->param.type = MTP_ENTITY;
    last->param.isArray = 0;
    last->param.value = &ref;
    input->leafFlags = 0;
    input->UpdateInputFlag();
    EXPECT_EQ(input->leafFlags, uint32_t(LEAF_FLAG_CONSUMED));
    DeleteUnlinked({input});
}

TEST_F(LeafTest, Visibility)
{
    auto* layer = new kglLayer;
    world.layers.Append(layer);
    kglLeaf leaf;
    struct Case {
        uint32_t leafFlags;
        int layerHidden, checkLayer, visible;
    };
    // HIDDEN hides. CONSUMED hides unless SHOWN_CONSUMED is also set. GHOSTED still shows. A layer
    // with hidden 1 hides the leaf only when the layer check is asked for, and a hidden value of 2
    // does not hide it.
    const Case cases[] = {
        {0, 0, 1, 1},
        {LEAF_FLAG_HIDDEN, 0, 0, 0},
        {LEAF_FLAG_CONSUMED, 0, 0, 0},
        {LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED, 0, 0, 1},
        {LEAF_FLAG_GHOSTED, 0, 0, 1},
        {0, 1, 1, 0},
        {0, 1, 0, 1},
        {0, 2, 1, 1},
    };
    leaf.layer = layer;
    for (const Case& c : cases) {
        leaf.leafFlags = c.leafFlags;
        layer->hidden = c.layerHidden;
        EXPECT_EQ(leaf.IsVisible(c.checkLayer), c.visible) << c.leafFlags << " " << c.layerHidden;
    }
}

TEST_F(LeafTest, ColourComesFromTheLayerWhenAsked)
{
    auto* layer = new kglLayer;
    kglLeaf leaf;
    // Without a layer the leaf answers its own colour. With a layer and colorByLayer still 1, as
    // made, it answers the layer's colour. With colorByLayer 0 it answers its own again.
    EXPECT_EQ(reinterpret_cast<kglVector4*>(leaf.Send(NODE_MSG_COLOR_PTR)), &leaf.color);
    leaf.layer = layer;
    EXPECT_EQ(reinterpret_cast<kglVector4*>(leaf.Send(NODE_MSG_COLOR_PTR)), &layer->color);
    leaf.colorByLayer = 0;
    EXPECT_EQ(reinterpret_cast<kglVector4*>(leaf.Send(NODE_MSG_COLOR_PTR)), &leaf.color);
    EXPECT_EQ(reinterpret_cast<int32_t*>(leaf.Send(NODE_MSG_LAYER_COLOR_FLAG_PTR)), &leaf.colorByLayer);
    delete layer;

    // A new leaf takes kglDefaultLeafColor when it is made. The value is put back afterwards so
    // later leaves are not affected.
    kglDefaultLeafColor = kglVector4(0.5, 0.25, 0.125, 1);
    kglLeaf fresh;
    EXPECT_EQ(fresh.color, kglDefaultLeafColor);
    kglDefaultLeafColor = kglVector4(0, 0, 0, 0);
}

TEST_F(LeafTest, ModifiedMarkUpdatesTheBrowserOncePerChange)
{
    // Static so the captureless lambda, passed as a plain call-back, can reach it.
    static std::vector<std::pair<uintptr_t, uint32_t>> calls;
    calls.clear();
    kglSetBrowserItemStateProc([](uintptr_t item, uint32_t state, uint32_t mask) {
        EXPECT_EQ(mask, 0x0F00u);
        calls.push_back({item, state});
    });
    kglLeaf leaf;
    leaf.browserItem = 77;
    leaf.Send(NODE_MSG_SET_MODIFIED, 1);
    // Setting the mark again while it is already set makes no second browser call, so the calls
    // show one set (state 0x0100) and one clear (state 0), each with mask 0x0F00.
    leaf.Send(NODE_MSG_SET_MODIFIED, 1);
    EXPECT_EQ(leaf.leafFlags, uint32_t(LEAF_FLAG_MODIFIED));
    leaf.Send(NODE_MSG_SET_MODIFIED, 0);
    EXPECT_EQ(leaf.leafFlags, 0u);
    // The call-back is removed before checking, so later leaves do not call into this test.
    kglSetBrowserItemStateProc(nullptr);
    EXPECT_EQ(calls, (std::vector<std::pair<uintptr_t, uint32_t>>{{77, 0x0100}, {77, 0}}));
}

TEST_F(LeafTest, ResetClearsTheLeafAndItsKernel)
{
    kglLeaf* leaf = TestLeaf();
    leaf->name = u"x";
    leaf->matrix.Translate(kglVector4(1, 1, 1));
    leaf->flags = NODE_FLAG_SELECTED;
    leaf->leafFlags = LEAF_FLAG_MODIFIED | LEAF_FLAG_HIDDEN;
    leaf->colorByLayer = 0;
    leaf->rendererData.SetCount(1, 0);
    KernelOf(leaf)->payload = 3;
    // Reset answers 0 and brings back the values a leaf is made with: empty name, identity matrix,
    // clear flags, colorByLayer 1 and no renderer records. It also resets the kernel, which zeroes
    // its payload.
    EXPECT_EQ(leaf->Send(NODE_MSG_RESET), 0);
    EXPECT_TRUE(leaf->name.IsEmpty());
    EXPECT_EQ(leaf->matrix, kglMatrix44());
    EXPECT_EQ(leaf->flags, 0u);
    EXPECT_EQ(leaf->leafFlags, 0u);
    EXPECT_EQ(leaf->colorByLayer, 1);
    EXPECT_EQ(leaf->rendererData.GetCount(), 0u);
    EXPECT_EQ(KernelOf(leaf)->payload, 0);
    delete leaf;
}

TEST_F(LeafTest, NotifyHandsTheRecordToTheCallBack)
{
    kglLeaf* leaf = TestLeaf();
    world.root->AddChild(leaf);
    // The log records what reaches the world's event call-back.
    kglTestWorldLog log(&world);
    int entity = 0;
    // The notify message hands its event code, node, pointer and number on as one record
    // unchanged, and answers 0.
    EXPECT_EQ(leaf->Send(NODE_MSG_NOTIFY, WORLD_EVENT_ENTITY_CHANGED, leaf, &entity, 3), 0);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], (kglWorldEvent{WORLD_EVENT_ENTITY_CHANGED, leaf, &entity, 3}));
}

TEST_F(LeafTest, RendererRecordsAreFoundById)
{
    kglLeaf leaf;
    leaf.rendererData.SetCount(3, 0);
    for (int i = 0; i < 3; i++)
        leaf.rendererData[i].rendererId = 10 + i;
    // Records are searched by renderer id and the answer is their position: id 12 is at position
    // 2, and an id that is not present answers -1.
    EXPECT_EQ(leaf.FindRendererData(12), 2);
    EXPECT_EQ(leaf.FindRendererData(99), -1);
    // Locking answers the first record's address, and unlocking answers 0.
    EXPECT_EQ(leaf.LockRendererData(), &leaf.rendererData[0]);
    EXPECT_EQ(leaf.GetRendererData(1), &leaf.rendererData[1]);
    EXPECT_EQ(leaf.UnlockRendererData(), 0);
}
