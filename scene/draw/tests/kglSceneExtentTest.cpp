// The extent the scene drawing adds for lights and selected leaves.
#include "scene/draw/kglSceneExtent.h"

#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

#include <gtest/gtest.h>

namespace {

// A light whose reach is a fixed box.
class BoxLightKernel final : public kglLeafKernel
{
public:
    // The kernel frees itself on LK_MSG_RELEASE and passes every message other than the light box
    // to the default.
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message == LK_MSG_RELEASE) {
            delete this;
            return 1;
        }
        if (message == LK_MSG_LIGHT_BOX) {
            reinterpret_cast<kglBBox*>(a)->Set({-5, -5, -5, 1}, {-4, -4, -4, 1});
            return 1;
        }
        return DefaultProc(message, a, b);
    }
};

TEST(kglSceneExtentTest, EmptySceneAddsNothing)
{
    kglWorld world;
    kglBBox box;
    // A world with no selected leaves and no lights gives an empty box.
    EXPECT_TRUE(world.GetSceneExtent(box).IsEmpty());
}

TEST(kglSceneExtentTest, LightsAndSelectedOriginsAreUnited)
{
    kglWorld world;
    auto* group = new kglGroup;
    group->matrix.Translate({1, 2, 3, 1});
    world.GetRootGroup()->AddChild(group);
    auto* marked = new kglLeaf;
    marked->matrix.Translate({0, 0, 7, 1});
    marked->flags |= NODE_FLAG_SELECTED;
    group->AddChild(marked);
    group->AddChild(new kglLeaf);  // not selected: adds nothing

    kglBBox box;
    // Only the selected leaf counts, at its origin: the group's (1,2,3) plus its own 7 in z gives
    // the single point (1,2,10).
    world.GetSceneExtent(box);
    EXPECT_EQ(box.vMin.x, 1);
    EXPECT_EQ(box.vMin.y, 2);
    EXPECT_EQ(box.vMin.z, 10);
    EXPECT_EQ(box.vMax.z, 10);

    auto* light = new kglLeaf;
    light->kernel = new BoxLightKernel;
    light->kindId = 2;
    world.GetRootGroup()->AddChild(light);
    // The light's box down to -5 is united with that point, so the maximum z stays 10.
    world.GetSceneExtent(box);
    EXPECT_EQ(box.vMin.x, -5);
    EXPECT_EQ(box.vMax.z, 10);
}

}  // namespace
