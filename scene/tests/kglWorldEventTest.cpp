// The least world: its root group, the scene event call-back, progress reports and the event
// handlers it broadcasts to.
#include "scene/kglWorld.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"

namespace {

// Logs what it is told; may unregister itself on its first message.
class Handler final : public kglWorld_EventHandler {
public:
    Handler(kglWorld* w, std::vector<int>* order, int tag, bool leaveAtOnce = false)
        : world(w), log(order), id(tag), leave(leaveAtOnce)
    {
    }
    intptr_t Proc(int32_t code, va_list args) override
    {
        nodes.push_back(va_arg(args, kglNode*));
        log->push_back(id * 10 + code);
        if (leave)
            world->RemoveEventHandler(this);
        return 5;
    }
    kglWorld* world;
    std::vector<int>* log;
    int id;
    bool leave;
    std::vector<kglNode*> nodes;
};

}  // namespace

TEST(World, RootGroupBelongsToTheWorld)
{
    kglWorld world;
    ASSERT_NE(world.GetRootGroup(), nullptr);
    EXPECT_EQ(world.GetRootGroup()->world, &world);
    EXPECT_EQ(world.GetRootGroup()->parent, nullptr);
    EXPECT_EQ(world.GetCurrentFrame(), 1);
    EXPECT_EQ(world.GetAnimationMode(), 0);
    EXPECT_EQ(world.GetLayerCount(), 0);
    EXPECT_EQ(world.GetLayer(0), nullptr);
}

TEST(World, HandlersAreToldInOrderAndMayLeave)
{
    kglWorld world;
    std::vector<int> order;
    Handler first(&world, &order, 1, true), second(&world, &order, 2), third(&world, &order, 3);
    EXPECT_NE(world.AddEventHandler(&first), 0);
    world.AddEventHandler(&second);
    world.AddEventHandler(&third);
    kglLeaf leaf;
    world.Broadcast(WORLD_EVENT_NODE_ADDED, static_cast<kglNode*>(&leaf));
    // The first one left while it was told; the one after it may be skipped that round.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), 10);
    EXPECT_EQ(order.back(), 30);
    EXPECT_EQ(first.nodes, std::vector<kglNode*>{&leaf});
    order.clear();
    world.Broadcast(WORLD_EVENT_NODE_REMOVED, static_cast<kglNode*>(&leaf));
    EXPECT_EQ(order, (std::vector<int>{21, 31}));
    EXPECT_EQ(world.RemoveEventHandler(&first), -1);
    EXPECT_EQ(world.RemoveEventHandler(&third), 1);
    EXPECT_EQ(first.Notify(7, static_cast<kglNode*>(nullptr)), 5);
}

TEST(World, CallBacksAreOptional)
{
    kglWorld world;
    EXPECT_EQ(world.NotifyEvent(0, 1, 2), 0);
    world.RaiseEvent(WORLD_EVENT_LAYER_ADDED, nullptr, nullptr, 0);  // no call-back: nothing
    static int seen;
    seen = 0;
    world.SetCallback([](int32_t a, intptr_t b, intptr_t c) { return int32_t(a + b + c); });
    EXPECT_EQ(world.NotifyEvent(1, 2, 3), 6);
    world.SetEventCallback([](kglWorldEvent* e) -> intptr_t {
        seen = e->code * 100 + e->index;
        return 0;
    });
    EXPECT_NE(world.GetEventCallback(), nullptr);
    world.RaiseEvent(WORLD_EVENT_CURRENT_LAYER, nullptr, nullptr, 4);
    EXPECT_EQ(seen, 704);
}
