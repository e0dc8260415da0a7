// The mesh tools' places in the registry the program's registration builds, every other
// built-in tool stood in for so that the table's places are all filled, and what a clone of
// the prototype starts with.
#include "scene/testing/kglTestTool.h"
#include "mesh/tools/MT_PMCreatePoly.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"

namespace {

struct Place {
    int place;
    int toolId;
};
const Place meshPlaces[] = {{193, 85}, {194, 248}};

kglModelingTool* StandIn(uint32_t toolId, int)
{
    return new kglTestTool(int32_t(toolId));
}

class FullMeshRegistry : public MeshToolTest {
protected:
    void SetUp() override
    {
        for (uint32_t id = 0; id < 1024; id++)
            kglToolRegistrySetFactory(id, StandIn);
        MeshToolTest::SetUp();
    }
    void TearDown() override
    {
        MeshToolTest::TearDown();
        for (uint32_t id = 0; id < 1024; id++)
            kglToolRegistrySetFactory(id, nullptr);
    }
};

TEST_F(FullMeshRegistry, TheProgramsRegistrationPutsTheMeshToolsInTheirPlaces)
{
    for (const Place& p : meshPlaces) {
        SCOPED_TRACE(p.toolId);
        EXPECT_EQ(kglToolRegistryIndexOf(p.toolId), p.place);
        kglModelingTool* tool = kglToolRegistryCreate(p.place);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(dynamic_cast<kglTestTool*>(tool), nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), p.toolId);
        EXPECT_EQ(tool->Send(MT_MSG_KIND), MT_KIND_POLYMESH);
        tool->Release();
    }
}

TEST_F(FullMeshRegistry, AClonedPolygonToolStartsFromItsDefaults)
{
    auto* poly = static_cast<MT_PMCreatePoly*>(kglToolRegistryNewById(MT_PMCreatePoly::kToolId));
    poly->points.Append({1, 2, 3, 1});
    auto* polyClone = reinterpret_cast<MT_PMCreatePoly*>(poly->Send(MT_MSG_CLONE));
    EXPECT_EQ(polyClone->points.GetCount(), 0u);
    EXPECT_EQ(polyClone->params[0].value, &polyClone->points);
    polyClone->Release();
    poly->Release();

    auto* faces = static_cast<MT_PMFaceCreate*>(kglToolRegistryNewById(MT_PMFaceCreate::kToolId));
    faces->weldDistance = 1.5;
    faces->corners.Append({1, 2, 3, 1});
    auto* facesClone = reinterpret_cast<MT_PMFaceCreate*>(faces->Send(MT_MSG_CLONE));
    EXPECT_DOUBLE_EQ(facesClone->weldDistance, 0.01);
    EXPECT_EQ(facesClone->corners.GetCount(), 0u);
    EXPECT_EQ(facesClone->params[MT_PMFaceCreate::WELD].value, &facesClone->weldDistance);
    facesClone->Release();
    faces->Release();
}

}  // namespace
