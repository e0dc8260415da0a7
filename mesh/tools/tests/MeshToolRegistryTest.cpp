// The mesh tools' places in the registry that the program's registration builds, without any
// test world: each place makes its tool, and a clone starts from the defaults.
#include <gtest/gtest.h>

#include "mesh/tools/MT_Decimator.h"
#include "mesh/tools/MT_Nurbs2Poly.h"
#include "mesh/tools/MT_PMCreatePoly.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/testing/kglTestTool.h"

namespace {

// One expected registry entry: the place the tool id should land at and the answer its tool gives
// to MT_MSG_START_MODE.
struct Place {
    int place;
    int toolId;
    int startMode;
};
// The rows are not sorted by place; each is checked on its own, so a new mesh tool needs only one
// more row here.
const Place meshPlaces[] = {{177, 108, 2}, {178, 178, 2}, {179, 99, 2},  {186, 110, 2},
                            {185, 268, 1},
                            {187, 125, 2}, {188, 126, 2}, {189, 82, 2},  {190, 124, 2},
                            {191, 127, 2}, {192, 128, 2}, {193, 85, 2},  {194, 248, 1},
                            {180, 83, 1},  {181, 98, 1},  {183, 107, 2}, {184, 249, 1},
                            {182, 100, 1}};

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
    // The registry is built from the factories set at this point, so both kinds of factory must be
    // in place before it.
    kglToolRegistryInit();
    for (const Place& p : meshPlaces) {
        SCOPED_TRACE(p.toolId);
        EXPECT_EQ(kglToolRegistryIndexOf(p.toolId), p.place);
        kglModelingTool* tool = kglToolRegistryCreate(p.place);
        ASSERT_NE(tool, nullptr);
        // A null cast proves the tool at this place came from the mesh factories and not from
        // StandIn.
        EXPECT_EQ(dynamic_cast<kglTestTool*>(tool), nullptr);
        EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), p.toolId);
        EXPECT_EQ(tool->Send(MT_MSG_START_MODE), p.startMode);
        // A newly made tool has no result leaf yet.
        EXPECT_EQ(tool->resultLeaf, nullptr);
        tool->Release();
    }
    kglToolRegistryFree();
    for (uint32_t id = 0; id < 1024; id++)
        kglToolRegistrySetFactory(id, nullptr);
}

// Each row: a tool, a change of its values, and whether a tool holds its defaults there.
TEST(MeshToolRegistry, AClonedToolStartsFromTheDefaults)
{
    // change moves one value away from its default; isDefault compares that value with the
    // default.
    struct Case {
        uint32_t toolId;
        void (*change)(kglModelingTool*);
        bool (*isDefault)(kglModelingTool*);
    } cases[] = {
        {MT_Decimator::kToolId, [](kglModelingTool* t) { static_cast<MT_Decimator*>(t)->reduction = 50; },
         [](kglModelingTool* t) { return static_cast<MT_Decimator*>(t)->reduction == 0.0; }},
        {MT_Nurbs2Poly::kToolId, [](kglModelingTool* t) { static_cast<MT_Nurbs2Poly*>(t)->tolerance = 2; },
         [](kglModelingTool* t) { return static_cast<MT_Nurbs2Poly*>(t)->tolerance == 0.1; }},
        {MT_CPNurbs2Poly::kToolId, [](kglModelingTool* t) { static_cast<MT_CPNurbs2Poly*>(t)->weld = 1; },
         [](kglModelingTool* t) { return static_cast<MT_CPNurbs2Poly*>(t)->weld == 0; }},
        {MT_Nurbs2PolyAdv::kToolId, [](kglModelingTool* t) { static_cast<MT_Nurbs2PolyAdv*>(t)->smoothing = 1; },
         [](kglModelingTool* t) { return static_cast<MT_Nurbs2PolyAdv*>(t)->smoothing == 50.0; }},
    };
    kglSetMeshToolFactories();
    kglToolRegistryInit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolId);
        kglModelingTool* tool = kglToolRegistryNewById(int(c.toolId));
        ASSERT_NE(tool, nullptr);
        c.change(tool);
        // The clone comes back as the message's integer answer, hence the reinterpret_cast.
        auto* clone = reinterpret_cast<kglModelingTool*>(tool->Send(MT_MSG_CLONE));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->Send(MT_MSG_TOOL_ID), c.toolId);
        EXPECT_TRUE(c.isDefault(clone));
        // The original keeps its change, so the clone was built fresh rather than copied from it.
        EXPECT_FALSE(c.isDefault(tool));
        clone->Release();
        tool->Release();
    }
    kglToolRegistryFree();
}

TEST(MeshToolRegistry, AClonedPolygonToolStartsFromItsDefaults)
{
    kglSetMeshToolFactories();
    kglToolRegistryInit();
    auto* poly = static_cast<MT_PMCreatePoly*>(kglToolRegistryNewById(MT_PMCreatePoly::kToolId));
    // One point is given to the original so that an empty clone list shows it was not copied.
    poly->points.Append({1, 2, 3, 1});
    auto* polyClone = reinterpret_cast<MT_PMCreatePoly*>(poly->Send(MT_MSG_CLONE));
    EXPECT_EQ(polyClone->points.GetCount(), 0u);
    // The clone's first parameter must point at the clone's own list; pointing at the original's
    // list would let edits to the clone change the source tool.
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
    kglToolRegistryFree();
}

}  // namespace
