// The mesh tools' places in the registry that the program's registration builds, every other
// built-in tool stood in for so that the table's places are all filled.
#include <gtest/gtest.h>

#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/testing/kglTestTool.h"

namespace {

struct MeshPlace {
    int place;
    int toolId;
};
const MeshPlace meshPlaces[] = {{187, 125}, {188, 126}, {189, 82}, {190, 124}, {191, 127}, {192, 128}};

kglModelingTool* StandInTool(uint32_t toolId, int)
{
    return new kglTestTool(int32_t(toolId));
}

TEST(MeshToolRegistry, TheProgramsRegistrationPutsTheMeshToolsInTheirPlaces)
{
    constexpr uint32_t kIds = 1024;
    for (uint32_t id = 0; id < kIds; id++)
        kglToolRegistrySetFactory(id, StandInTool);
    kglSetMeshToolFactories();
    kglToolRegistryInit();
    for (const MeshPlace& p : meshPlaces) {
        SCOPED_TRACE(p.toolId);
        EXPECT_EQ(kglToolRegistryIndexOf(p.toolId), p.place);
        kglModelingTool* tool = kglToolRegistryCreate(p.place);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(dynamic_cast<kglTestTool*>(tool), nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), p.toolId);
        EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 2);
        EXPECT_EQ(tool->resultLeaf, nullptr);
        tool->Release();
    }
    kglToolRegistryFree();
    for (uint32_t id = 0; id < kIds; id++)
        kglToolRegistrySetFactory(id, nullptr);
}

}  // namespace
