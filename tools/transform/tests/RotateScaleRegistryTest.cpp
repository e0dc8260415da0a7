// The rotate and scale tools in the tool registry: their places, identity and fresh clones.
#include <gtest/gtest.h>

#include <string>

#include "scene/history/kglToolRegistry.h"
#include "scene/kglTextTable.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/MT_Rotate.h"
#include "tools/transform/MT_Scale.h"
#include "tools/transform/kglTransformTools.h"

namespace {

// Text loader for this test: it gives the names of the two tool ids that are read back, and null
// for any other id.
const char16_t* ToolNames(uint32_t id)
{
    switch (id) {
        case 16618: return u"Rotate";
        case 16626: return u"Scale";
    }
    return nullptr;
}

// Factory registered under 213 before the registry is built and removed after the registry is
// freed. It makes a kglTestTool with that id.
kglModelingTool* NewKeyFrameTool(uint32_t, int)
{
    return new kglTestTool(213);
}

}  // namespace

TEST(RotateScaleRegistry, PlacesTwoAndThreeAreTheRotateAndScaleTools)
{
    const struct {
        int place;
        intptr_t toolId;
        const char16_t* name;
    } cases[] = {{2, MT_Rotate::kToolId, u"Rotate"}, {3, MT_Scale::kToolId, u"Scale"}};
    kglToolRegistrySetFactory(213, NewKeyFrameTool);
    kglSetTransformToolFactories();
    kglToolRegistryInit();
    kglSetTextLoader(ToolNames);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // Each tool sits at its place and answers its own id, -1 for kind, 3 for start mode, and
        // its name through the loader.
        EXPECT_EQ(kglToolRegistryIndexOf(int(c.toolId)), c.place);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_TOOL_ID), c.toolId);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_KIND), -1);
        EXPECT_EQ(kglToolRegistrySend(c.place, MT_MSG_START_MODE), 3);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(kglToolRegistrySend(c.place, MT_MSG_NAME))), c.name);
    }
    // Clones start fresh. The rotate clone's angle is 0 and the scale clone's factor is 1,
    // although the originals were changed, and each clone's parameter points at the clone's own
    // field.
    auto* rotate = static_cast<MT_Rotate*>(kglToolRegistryCreate(2));
    rotate->angle = 45;
    auto* rotateClone = reinterpret_cast<MT_Rotate*>(rotate->Send(MT_MSG_CLONE));
    EXPECT_NE(rotateClone, rotate);
    EXPECT_EQ(rotateClone->angle, 0);
    EXPECT_EQ(rotateClone->params[MT_Rotate::ANGLE].value, &rotateClone->angle);
    auto* scale = static_cast<MT_Scale*>(kglToolRegistryCreate(3));
    scale->factor = 4;
    auto* scaleClone = reinterpret_cast<MT_Scale*>(scale->Send(MT_MSG_CLONE));
    EXPECT_EQ(scaleClone->factor, 1.0);
    EXPECT_EQ(scaleClone->params[MT_Scale::FACTOR].value, &scaleClone->factor);
    // All four tools are released. Then the loader, the registry and the factory are undone in the
    // reverse order of their setup.
    for (kglModelingTool* tool : {static_cast<kglModelingTool*>(rotate), static_cast<kglModelingTool*>(rotateClone),
                                  static_cast<kglModelingTool*>(scale), static_cast<kglModelingTool*>(scaleClone)})
        tool->Release();
    kglSetTextLoader(nullptr);
    kglToolRegistryFree();
    kglToolRegistrySetFactory(213, nullptr);
}
