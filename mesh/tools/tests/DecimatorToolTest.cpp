// The decimation tool: plain copies below the least reduction, triangles from the prepared kit
// B-rep reused while only the amount or the method changes, the inputs it refuses and a kit
// failure that leaves the input's copy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mesh/tools/MT_Decimator.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/history/kglHistory.h"

namespace {

class DecimatorToolTest : public MeshToolDisplayTest {
protected:
    // The tool in the history, attached as the page attaches it, then given the pick.
    MT_Decimator* StartOn(kglNode* pick, double reduction)
    {
        auto* tool = Start<MT_Decimator>();
        tool->reduction = reduction;
        Pick(tool, pick);
        return tool;
    }
    static void Pick(MT_Decimator* tool, kglNode* pick)
    {
        tool->params[MT_Decimator::INPUT].value = pick;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Decimator::INPUT), 1);
    }
    // A polygon-mesh leaf holding the latitude-longitude sphere of 16 meridians and 16 bands.
    kglLeaf* AddSphere()
    {
        kglLeaf* leaf = AddLeaf(MT_KIND_POLYMESH);
        kglFastMesh<kglVector4> points;
        kglFastMesh<unsigned int> indices, sizes;
        kglTestUVSphere(16, 16, points, indices, sizes);
        EXPECT_EQ(kglPolyMeshOf(leaf)->BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr), 1);
        return leaf;
    }
    static bool OnlyTriangles(kglLKLD_PolyMesh& mesh)
    {
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh))
            if (f->nLinks != 3)
                return false;
        return true;
    }
};

TEST_F(DecimatorToolTest, BelowTheLeastReductionTheResultIsTheInputAsItIs)
{
    // Typed or read values out of bounds are brought back first; a NaN counts as no reduction.
    for (double reduction : {0.0, 0.09, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(reduction);
        kglLeaf* cube = AddCube();
        cube->matrix.Translate({1, 2, 3, 1});
        MT_Decimator* tool = StartOn(cube, reduction);
        ExpectCounts(Result(tool), 8, 12, 6);
        for (kglLKLD_PM_WFace* f : kglTestFaces(Result(tool)))
            EXPECT_EQ(f->nLinks, 4u);
        EXPECT_EQ(tool->inputFaces, 6);
        EXPECT_EQ(tool->resultFaces, 6);
        EXPECT_GE(tool->reduction, 0.0);
        EXPECT_EQ(tool->preparations, 0u);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(tool->resultLeaf->matrix.m[i], cube->matrix.m[i]);
        EXPECT_EQ(cube->leafFlags & LEAF_FLAG_CONSUMED, LEAF_FLAG_CONSUMED);
    }
}

TEST_F(DecimatorToolTest, ReducesThroughOnePreparedBrepWhileOnlyTheAmountOrMethodChanges)
{
    kglLeaf* sphere = AddSphere();
    MT_Decimator* tool = StartOn(sphere, 50);
    EXPECT_TRUE(OnlyTriangles(Result(tool)));
    EXPECT_EQ(tool->inputFaces, 256);
    EXPECT_EQ(tool->resultFaces, int32_t(Result(tool).GetFaceCount()));
    // The 480 triangles of the sphere, half of them gone.
    EXPECT_NEAR(tool->resultFaces, 240, 4);
    EXPECT_EQ(Result(tool).CheckConsistency(0), 1);
    EXPECT_EQ(tool->preparations, 1u);

    const int32_t atHalf = tool->resultFaces;
    Change(tool, tool->reduction, 60.0, MT_Decimator::REDUCTION);
    EXPECT_LT(tool->resultFaces, atHalf);
    EXPECT_TRUE(OnlyTriangles(Result(tool)));
    Change(tool, tool->reduction, 500.0, MT_Decimator::REDUCTION);
    EXPECT_EQ(tool->reduction, 100.0);
    tool->method[0] = 1;
    Change(tool, tool->method[1], 0, MT_Decimator::METHOD);
    Change(tool, tool->reduction, 50.0, MT_Decimator::REDUCTION);
    EXPECT_TRUE(OnlyTriangles(Result(tool)));
    EXPECT_EQ(Result(tool).CheckConsistency(0), 1);
    EXPECT_EQ(tool->preparations, 1u);

    // A change upstream and a new pick prepare the B-rep again.
    kglTestVerts(*kglPolyMeshOf(sphere))[0]->SetPos(0, 0, 2);
    kglPropagateUpdate(sphere, MT_MSG_CHANGED);
    EXPECT_EQ(tool->preparations, 2u);
    EXPECT_LT(Nearest(Result(tool), 0, 0, 2), 1e-9);
    Pick(tool, AddSphere());
    EXPECT_EQ(tool->preparations, 3u);
    EXPECT_EQ(sphere->leafFlags & LEAF_FLAG_CONSUMED, 0u);
}

TEST_F(DecimatorToolTest, RefusesItsOwnResultAndLeavesThatAreNoMeshes)
{
    kglLeaf* cube = AddCube();
    kglLeaf* surface = AddLeaf(MT_KIND_SURFACE);
    MT_Decimator* tool = StartOn(cube, 50);
    for (kglNode* pick : {static_cast<kglNode*>(tool->resultLeaf), static_cast<kglNode*>(surface)}) {
        Pick(tool, cube);
        Pick(tool, pick);
        EXPECT_EQ(tool->params[MT_Decimator::INPUT].value, nullptr);
        EXPECT_EQ(tool->inputNodes[0], nullptr);
        ExpectCounts(Result(tool), 0, 0, 0);
        EXPECT_EQ(tool->inputFaces, 0);
        EXPECT_EQ(tool->resultFaces, 0);
        EXPECT_EQ(cube->leafFlags & LEAF_FLAG_CONSUMED, 0u);
        EXPECT_EQ(surface->leafFlags & LEAF_FLAG_CONSUMED, 0u);
    }
}

// The progress reports the rebuilds open and close, in order.
std::vector<int32_t> decimatorReports;
int32_t RecordDecimatorReport(int32_t a, intptr_t, intptr_t)
{
    decimatorReports.push_back(a);
    return 0;
}

TEST_F(DecimatorToolTest, DeletingTheInputEmptiesTheResult)
{
    kglLeaf* sphere = AddSphere();
    MT_Decimator* tool = StartOn(sphere, 50);
    decimatorReports.clear();
    world.SetCallback(RecordDecimatorReport);
    Change(tool, tool->reduction, 40.0, MT_Decimator::REDUCTION);
    EXPECT_EQ(decimatorReports, (std::vector<int32_t>{0, 2}));
    // A rebuild without an input opens a report and closes none.
    decimatorReports.clear();
    EXPECT_EQ(tool->Send(MT_MSG_INPUT_DELETED, sphere), 0);
    EXPECT_EQ(decimatorReports, (std::vector<int32_t>{0}));
    world.SetCallback(nullptr);
    EXPECT_EQ(tool->inputNodes[0], nullptr);
    ExpectCounts(Result(tool), 0, 0, 0);
    // Another node's deletion changes nothing.
    Pick(tool, sphere);
    EXPECT_EQ(tool->Send(MT_MSG_INPUT_DELETED, AddCube()), 0);
    EXPECT_EQ(tool->inputNodes[0], sphere);
}

TEST_F(DecimatorToolTest, AReadDocumentReducesItsInputAgain)
{
    MT_Decimator* tool = StartOn(AddSphere(), 50);
    const uint32_t faces = Result(tool).GetFaceCount();
    auto* loaded = static_cast<MT_Decimator*>(Reload());
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->inputNodes[0], nullptr);
    EXPECT_EQ(kglPolyMeshOf(loaded->inputNodes[0])->GetFaceCount(), 256u);
    EXPECT_EQ(Result(loaded).GetFaceCount(), faces);
    EXPECT_EQ(loaded->method[1], 1);
}

TEST_F(DecimatorToolTest, AReductionBeyondItsBoundsInAFileIsBroughtBackBeforeTheKitSeesIt)
{
    MT_Decimator* tool = StartOn(AddSphere(), 50);
    tool->reduction = 1e300;
    auto* loaded = static_cast<MT_Decimator*>(Reload());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->reduction, 100.0);
    EXPECT_EQ(Result(loaded).CheckConsistency(0), 1);
}

TEST_F(DecimatorToolTest, AFailingKitStepLeavesACopyOfTheInput)
{
    // Triangles whose corners all coincide sew into nothing the kit can decimate.
    kglLeaf* leaf = AddLeaf(MT_KIND_POLYMESH);
    kglTestBuildPolyMesh(*kglPolyMeshOf(leaf), {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
                         {{0, 1, 2}, {0, 2, 3}});
    MT_Decimator* tool = StartOn(leaf, 50);
    ExpectCounts(Result(tool), 4, 5, 2);
    EXPECT_EQ(Result(tool).CheckConsistency(0), 1);
    EXPECT_EQ(tool->resultFaces, 2);
}

}  // namespace
