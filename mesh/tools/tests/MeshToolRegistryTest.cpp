// The mesh tools' places in the registry that the program's registration builds, without any
// test world: each place makes its tool, and a clone starts from the defaults.
#include <gtest/gtest.h>

#include "mesh/tools/MT_Decimator.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/testing/kglTestTool.h"

namespace {

struct Place {
    int place;
    int toolId;
};
const Place meshPlaces[] = {{177, 108}, {178, 178}, {179, 99}, {186, 110}};

kglModelingTool* StandIn(uint32_t toolId, int)
{
    return new kglTestTool(int32_t(toolId));
}

TEST(MeshToolRegistry, TheProgramsRegistrationPutsTheMeshToolsInTheirPlaces)
{
    // Every other built-in tool stood in for, so that the table's places are all filled.
    for (uint32_t id = 0; id < 1024; id++)
        kglToolRegistrySetFactory(id, StandIn);
    kglSetMeshToolFactories();
    kglToolRegistryInit();
    for (const Place& p : meshPlaces) {
        SCOPED_TRACE(p.toolId);
        EXPECT_EQ(kglToolRegistryIndexOf(p.toolId), p.place);
        kglModelingTool* tool = kglToolRegistryCreate(p.place);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(dynamic_cast<kglTestTool*>(tool), nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), p.toolId);
        EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 2);
        tool->Release();
    }
    kglToolRegistryFree();
    for (uint32_t id = 0; id < 1024; id++)
        kglToolRegistrySetFactory(id, nullptr);
}

TEST(MeshToolRegistry, AClonedToolStartsFromTheDefaults)
{
    kglSetMeshToolFactories();
    kglToolRegistryInit();
    auto* decimator = static_cast<MT_Decimator*>(kglToolRegistryNewById(MT_Decimator::kToolId));
    ASSERT_NE(decimator, nullptr);
    decimator->reduction = 50;
    decimator->method[0] = 1;
    decimator->method[1] = 0;
    auto* clone = static_cast<MT_Decimator*>(reinterpret_cast<kglModelingTool*>(decimator->Send(MT_MSG_CLONE)));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->reduction, 0.0);
    EXPECT_EQ(clone->method[1], 1);
    EXPECT_EQ(clone->stored4, 1.0);
    EXPECT_EQ(clone->stored8, 0.1);
    clone->Release();
    decimator->Release();
    kglToolRegistryFree();
}

}  // namespace
