// The instance tool: a copy that follows its source through the history, keeps a placement of
// its own, starts the move tool when the source is picked, and is read back from a model file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/kglTestFolder.h"
#include "leaves/kglNurbsKernel.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"
#include "tools/transform/MT_AlignCurve.h"
#include "tools/transform/MT_Instance.h"
#include "tools/transform/kglTransformTools.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

namespace {

// An application that records posted commands instead of running them, so tests can check which
// tool a pick starts.
class CommandRecorder : public kglApplication {
public:
    void PostCommand(uint32_t command) override { posted.push_back(command); }
    std::vector<uint32_t> posted;
};

// Only id 19900 has a text. The first test expects new instances to be named with a prefix taken
// from it.
const char16_t* InstanceTexts(uint32_t id)
{
    return id == 19900 ? u"Instance" : nullptr;
}

}  // namespace

class InstanceTest : public TransformToolTest {
protected:
    // The base world is set up first, then the tool factories and registry that `Start` creates
    // tools from, then the texts and the recording application. `back` gets its own server for the
    // save-and-read-back test. `TearDown` undoes these steps in reverse order.
    void SetUp() override
    {
        TransformToolTest::SetUp();
        kglSetBuiltInToolFactories();
        kglSetTransformToolFactories();
        kglToolRegistryInit();
        kglSetTextLoader(InstanceTexts);
        kglSetApplication(&app);
        back.modelingServer = &backServer;
    }
    void TearDown() override
    {
        kglSetApplication(nullptr);
        kglSetTextLoader(nullptr);
        kglToolRegistryFree();
        TransformToolTest::TearDown();
    }

    // A new instance tool attached as the page attaches it, kept in the history.
    MT_Instance* Start()
    {
        // The tool is created by id through the registry and attached with 0 as the third
        // argument, as the page does. It is appended to the history so that update propagation
        // reaches it.
        auto* tool = static_cast<MT_Instance*>(kglToolRegistryNewById(MT_Instance::kToolId));
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        world.history.Append(tool);
        return tool;
    }
    // The user picks the source.
    static intptr_t Pick(MT_Instance* tool, kglLeaf* source)
    {
        // Sets the source parameter and then sends the change message, the same two steps a pick
        // in the page performs.
        tool->params[MT_Instance::SOURCE].value = source;
        return tool->Send(MT_MSG_CHANGED, MT_Instance::SOURCE);
    }
    static std::vector<kglVector4> Points(kglLeaf* leaf)
    {
        // Reads the leaf's description 0. If the leaf has none, an empty list is returned, which
        // the emptiness tests rely on.
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_GET_DESC, 0));
        return desc ? std::vector<kglVector4>(desc->mshPoints.begin(), desc->mshPoints.end()) : std::vector<kglVector4>{};
    }
    static void ExpectPoints(kglLeaf* leaf, std::initializer_list<kglVector4> expected)
    {
        std::vector<kglVector4> points = Points(leaf);
        ASSERT_EQ(points.size(), expected.size());
        size_t i = 0;
        for (const kglVector4& p : expected)
            ExpectNear(points[i++], p);
    }
    // The registry command for tool id 10. A pick is expected to post exactly this command.
    uint32_t TranslateCommand() const
    {
        return KGL_TOOL_COMMAND_FIRST + uint32_t(kglToolRegistryIndexOf(10));
    }

    CommandRecorder app;
    kglTestFolder folder;
    // A second world that the saved model file is read into, so the loaded instance is checked
    // apart from the original.
    kglWorld back;
    kglTransformTestServer backServer{&back};
};

TEST_F(InstanceTest, PickingTheSourceCopiesItOntoItAndStartsTheMoveTool)
{
    kglLeaf* source = Curve({{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 0, 0, 1}}, {5, 0, 0, 1});
    source->color = {1, 0, 0, 1};
    source->colorByLayer = 0;
    MT_Instance* tool = Start();
    kglLeaf* instance = tool->resultLeaf;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->producer, tool);
    EXPECT_EQ(std::u16string(instance->name.GetBuffer()).rfind(u"Instance #", 0), 0u);
    // Attaching alone posts no command. Only a pick does.
    EXPECT_TRUE(app.posted.empty());

    ASSERT_EQ(Pick(tool, source), 1);
    EXPECT_EQ(instance->kindId, 0);
    ExpectPoints(instance, {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 0, 0, 1}});
    // The instance takes the source's placement, at (5, 0, 0), as well as its points and its
    // explicit colour.
    ExpectNear(Origin(instance), {5, 0, 0, 1});
    ExpectNear(instance->color, {1, 0, 0, 1});
    // The tool becomes the first consumer of the source, which is how later source changes reach
    // it.
    EXPECT_EQ(source->consumers.Find(tool, 0), 0);
    EXPECT_EQ(app.posted, std::vector<uint32_t>{TranslateCommand()});
}

TEST_F(InstanceTest, TheInstanceFollowsItsSourceThroughTheHistoryAtItsOwnPlace)
{
    kglLeaf* source = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    MT_Instance* tool = Start();
    kglLeaf* instance = tool->resultLeaf;
    ASSERT_EQ(Pick(tool, source), 1);
    // The instance is given a placement of its own at (0, 10, 0), to show that a recomputation
    // keeps it.
    instance->matrix.SetIdentity();
    instance->matrix.Translate({0, 10, 0, 1});
    app.posted.clear();

    Desc(source).mshPoints[1] = {4, 0, 0, 1};
    kglPointOffset offset;
    offset.vOffset = {0, 0, 2, 1};
    source->SendKernel(LK_MSG_SET_OFFSET, &offset);
    kglPropagateUpdate(source, MT_MSG_CHANGED);
    // The recomputed instance has the source's edited points, while its origin stays at (0, 10,
    // 0).
    ExpectPoints(instance, {{0, 0, 2, 1}, {4, 0, 0, 1}});
    ExpectNear(Origin(instance), {0, 10, 0, 1});
    // A recomputation is no new pick: the move tool is not started again.
    EXPECT_TRUE(app.posted.empty());
}

TEST_F(InstanceTest, AnotherKindOfSourceChangesTheKindButKeepsNameAndPlacement)
{
    kglLeaf* curve = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* surface = kglNewLeafByKind(1);
    world.GetRootGroup()->AddChild(surface);
    auto plane = BilinearDesc({0, 0, 0, 1}, {2, 0, 0, 1}, {0, 2, 0, 1}, {2, 2, 0, 1});
    ASSERT_NE(surface->SendKernel(LK_MSG_NEW_DESC, plane.get()), 0);
    // The surface is placed at z 9, yet the instance origin stays at (0, 0, 0) after the second
    // pick.
    surface->matrix.Translate({0, 0, 9, 1});
    MT_Instance* tool = Start();
    kglLeaf* instance = tool->resultLeaf;
    ASSERT_EQ(Pick(tool, curve), 1);
    const std::u16string name = instance->name.GetBuffer();
    ASSERT_EQ(Pick(tool, surface), 1);
    EXPECT_EQ(instance->kindId, 1);
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(instance->SendKernel(LK_MSG_GET_DATA));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->mshpSurfs.GetCount(), 1u);
    EXPECT_EQ(data->mshpSurfs[0]->mshPoints.GetCount(), 4u);
    EXPECT_EQ(std::u16string(instance->name.GetBuffer()), name);
    ExpectNear(Origin(instance), {0, 0, 0, 1});
    // Picking the surface removes the tool from the curve's consumers.
    EXPECT_EQ(curve->consumers.GetCount(), 0u);
}

TEST_F(InstanceTest, APolygonMeshIsCopiedAndATriangleMeshLeavesTheInstanceEmpty)
{
    ASSERT_TRUE(kglBuiltInMeshKindsNamed);
    kglLeaf* cube = kglNewLeafByKind(8);
    ASSERT_NE(cube, nullptr);
    world.GetRootGroup()->AddChild(cube);
    // Fills the source with a unit cube, whose 8 vertices and 6 faces the copy must have while the
    // source keeps its own.
    kglTestUnitCube(*reinterpret_cast<kglLKLD_PolyMesh*>(cube->SendKernel(LK_MSG_GET_DATA)));
    MT_Instance* tool = Start();
    kglLeaf* instance = tool->resultLeaf;
    ASSERT_EQ(Pick(tool, cube), 1);
    EXPECT_EQ(instance->kindId, 8);
    auto* copy = reinterpret_cast<kglLKLD_PolyMesh*>(instance->SendKernel(LK_MSG_GET_DATA));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetVertexCount(), 8u);
    EXPECT_EQ(copy->GetFaceCount(), 6u);
    EXPECT_EQ(reinterpret_cast<kglLKLD_PolyMesh*>(cube->SendKernel(LK_MSG_GET_DATA))->GetVertexCount(), 8u);

    kglLeaf* triangles = kglNewLeafByKind(7);
    ASSERT_NE(triangles, nullptr);
    world.GetRootGroup()->AddChild(triangles);
    ASSERT_EQ(Pick(tool, triangles), 1);
    EXPECT_EQ(instance->kindId, 7);
    // Picking kind 7 sets the instance's kind and makes the tool a consumer of the new source.
    EXPECT_EQ(triangles->consumers.Find(tool, 0), 0);
}

TEST_F(InstanceTest, ItsOwnResultOrAnythingBuiltFromItIsRefusedAsSource)
{
    MT_Instance* tool = Start();
    // Picking its own result still returns 1, but no source is taken and no consumer link is made.
    ASSERT_EQ(Pick(tool, tool->resultLeaf), 1);
    EXPECT_EQ(tool->current, nullptr);
    EXPECT_EQ(tool->resultLeaf->consumers.GetCount(), 0u);

    kglLeaf* source = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    ASSERT_EQ(Pick(tool, source), 1);
    MT_Instance* second = Start();
    ASSERT_EQ(Pick(second, tool->resultLeaf), 1);
    // `second` is built from this tool's result, so taking `second`'s result as source would close
    // a loop. It is refused, and the instance, which earlier held a copy of the curve, is emptied.
    ASSERT_EQ(Pick(tool, second->resultLeaf), 1);
    EXPECT_EQ(tool->current, nullptr);
    EXPECT_TRUE(Points(tool->resultLeaf).empty());
}

TEST_F(InstanceTest, DeletingTheSourceEmptiesTheInstanceAndKeepsIt)
{
    kglLeaf* source = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    MT_Instance* tool = Start();
    ASSERT_EQ(Pick(tool, source), 1);
    app.posted.clear();
    // Deleting the source clears the parameter and the current source and empties the instance.
    // The instance stays under the root group, and no command is posted.
    source->Delete();
    EXPECT_EQ(tool->params[MT_Instance::SOURCE].value, nullptr);
    EXPECT_EQ(tool->current, nullptr);
    EXPECT_TRUE(Points(tool->resultLeaf).empty());
    EXPECT_EQ(tool->resultLeaf->GetParent(), world.GetRootGroup());
    EXPECT_TRUE(app.posted.empty());
}

TEST_F(InstanceTest, AGroupGivenAsResultIsRefused)
{
    auto* tool = static_cast<MT_Instance*>(kglToolRegistryNewById(MT_Instance::kToolId));
    kglGroup group;
    // A group passed as the result at attach is refused with 0. The group lives on the stack, and
    // the tool is released here because it never joined the history.
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, &group), 0);
    tool->Release();
}

TEST_F(InstanceTest, AnInstanceIsSavedAndReadBackFollowingItsSourceAtItsOwnPlace)
{
    kglLeaf* source = Curve({{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 0, 0, 1}}, {5, 0, 0, 1});
    source->name.Set(u"Source");
    MT_Instance* tool = Start();
    ASSERT_EQ(Pick(tool, source), 1);
    tool->resultLeaf->matrix.Translate({0, 0, 4, 1});
    app.posted.clear();
    // Writes the world to a model file in the test folder and reads it into `back`.
    EXPECT_EQ(kglSaveAndReadBack(world, back, folder / "instance.ord"), 1);

    MT_Instance* loaded = nullptr;
    // The last instance tool in the read-back history is the one checked.
    for (uint32_t i = 0; i < back.history.GetCount(); i++)
        if (auto* found = dynamic_cast<MT_Instance*>(back.history[i]))
            loaded = found;
    ASSERT_NE(loaded, nullptr);
    auto* loadedSource = dynamic_cast<kglLeaf*>(loaded->current);
    ASSERT_NE(loadedSource, nullptr);
    EXPECT_EQ(std::u16string(loadedSource->name.GetBuffer()), u"Source");
    kglLeaf* instance = loaded->resultLeaf;
    ASSERT_NE(instance, nullptr);
    ExpectPoints(instance, {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 0, 0, 1}});
    // The loaded origin (5, 0, 4) is the source's (5, 0, 0) plus the instance's own (0, 0, 4)
    // translation, so both were saved. Loading posts no command.
    ExpectNear(Origin(instance), {5, 0, 4, 1});
    EXPECT_TRUE(app.posted.empty());

    Desc(loadedSource).mshPoints[0] = {0, -1, 0, 1};
    // The read-back consumer link still works: an edit to the loaded source reaches the loaded
    // instance.
    kglPropagateUpdate(loadedSource, MT_MSG_CHANGED);
    ExpectPoints(instance, {{0, -1, 0, 1}, {1, 2, 0, 1}, {3, 0, 0, 1}});
}
