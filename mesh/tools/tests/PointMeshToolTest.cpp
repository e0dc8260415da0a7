// The point mesh tools: editing a point mesh's points as list items, splitting the selected
// points off, and sampling objects into a point mesh in the history.
#include <gtest/gtest.h>

#include "mesh/kglPointMeshChunk.h"
#include "mesh/tools/MT_PointMesh.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"

namespace {

// Passed to std::none_of over a point list: a point counts as selected when kglPointFlags reports
// POINT_SELECTED for that point value, so the selection is read from the points and not asked of
// the tool.
bool Selected(const kglVector4& p) { return kglPointFlags(p) & POINT_SELECTED; }

// EditPoints stores the leaf it makes in `edited`, so Points() and the split checks always address
// the point mesh that EditPoints made last.
class PointMeshToolTest : public MeshToolTest {
protected:
    // The tool on a point mesh of n points (i, 0, 0), selected and current.
    MT_PointMesh* EditPoints(int n)
    {
        edited = AddLeaf(MT_KIND_POINTMESH);
        // Each point is appended with w = 0, which lets the insert checks tell the original points
        // from inserted ones that come back with w = 1.
        for (int i = 0; i < n; i++)
            kglPointMeshOf(edited)->mshPointList.Append({double(i), 0, 0, 0});
        // The leaf is made current before MT_MSG_ATTACH because attaching edits the server's
        // current node; when the current node is a group, the tool makes a new point mesh instead.
        server.SetCurrentNode(edited);
        auto* tool = New<MT_PointMesh>();
        // A failed attach is only recorded and the tool is still returned, so every caller must
        // Release it either way.
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server), 1);
        return tool;
    }
    kglFastMesh<kglVector4>& Points() { return kglPointMeshOf(edited)->mshPointList; }

    kglLeaf* edited = nullptr;
};

TEST_F(PointMeshToolTest, InsertsAtTheCurrentPoint)
{
    MT_PointMesh* tool = EditPoints(3);
    // On an existing mesh the list parameter addresses the leaf's own point list and is not
    // flagged as input, unlike a new mesh the tool starts itself.
    EXPECT_EQ(tool->params[MT_PointMesh::POINTS].value, &Points());
    EXPECT_EQ(tool->params[MT_PointMesh::POINTS].flags & MTP_FLAG_INPUT, 0u);
    Points()[1] = {5, 6, 7, 0};
    tool->params[MT_PointMesh::POINTS].currentIndex = 1;
    // An insert at place 1 gives (0, 0, 0, 1) there and pushes (5, 6, 7, 0) to place 2.
    tool->Send(MT_MSG_INSERT_ITEM);
    ASSERT_EQ(Points().GetCount(), 4u);
    EXPECT_EQ(Points()[1], (kglVector4{0, 0, 0, 1}));
    tool->params[MT_PointMesh::POINTS].currentIndex = 3;
    // The list is now (0,0,0,0), (0,0,0,1), (5,6,7,0), (2,0,0,0); after an insert at 3, that place
    // must hold (5, 6, 7, 0), the values of the point just before it.
    tool->Send(MT_MSG_INSERT_ITEM);
    EXPECT_EQ(Points()[3], (kglVector4{5, 6, 7, 0}));
    // Past the end: appended, a copy of the last.
    tool->params[MT_PointMesh::POINTS].currentIndex = 40;
    tool->Send(MT_MSG_INSERT_ITEM);
    EXPECT_EQ(Points().GetCount(), 6u);
    tool->params[MT_PointMesh::POINTS].currentIndex = 5;
    // Deleting place 5, the point appended past the end, brings the count back from six to five.
    tool->Send(MT_MSG_DELETE_ITEM);
    EXPECT_EQ(Points().GetCount(), 5u);
    tool->Release();
}

TEST_F(PointMeshToolTest, SelectsRangesAndSplitsTheSelectionOff)
{
    MT_PointMesh* tool = EditPoints(8);
    const struct {
        int32_t current;
        intptr_t to;
        std::vector<int> selected;
    } ranges[] = {{5, 2, {2, 3, 4, 5}}, {6, 40, {6, 7}}, {1, 1, {1}}};
    for (const auto& r : ranges) {
        tool->params[MT_PointMesh::POINTS].currentIndex = r.current;
        tool->Send(MT_MSG_SELECT_ITEM_RANGE, 0, r.to);
        std::vector<int> selected;
        for (int i = 0; i < 8; i++)
            if (tool->Send(MT_MSG_IS_ITEM_SELECTED, 0, i))
                selected.push_back(i);
        EXPECT_EQ(selected, r.selected) << r.current;
    }
    // Toggling all twice brings back the last range, place 1 alone, and the pick of place 3 adds
    // to it, so the split takes the points at x = 1 and x = 3.
    tool->Send(MT_MSG_TOGGLE_ALL_ITEMS);
    tool->Send(MT_MSG_TOGGLE_ALL_ITEMS);
    tool->params[MT_PointMesh::POINTS].currentIndex = 3;
    tool->Send(MT_MSG_SELECT_ITEM);

    const uint32_t children = Children();
    // The selected points move in their order into a new point mesh appended as the root group's
    // last child, which leaves six points and none of them selected.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PointMesh::SPLIT), 1);
    ASSERT_EQ(Children(), children + 1);
    kglLKLD_PointMesh* split = kglPointMeshOf(world.GetRootGroup()->GetChild(children));
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->mshPointList.GetCount(), 2u);
    EXPECT_EQ(split->mshPointList[0].x, 1);
    EXPECT_EQ(split->mshPointList[1].x, 3);
    EXPECT_EQ(Points().GetCount(), 6u);
    EXPECT_TRUE(std::none_of(Points().begin(), Points().end(), Selected));
    // Nothing selected: nothing split.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_PointMesh::SPLIT), 1);
    // The send still answers 1, but no child is added.
    EXPECT_EQ(Children(), children + 1);
    tool->Release();
}

TEST_F(PointMeshToolTest, StartsANewPointMeshWithoutOne)
{
    // The current node is the root group and not a point mesh, so attaching adds an empty point
    // mesh child and flags the list as input.
    server.SetCurrentNode(world.GetRootGroup());
    auto* tool = New<MT_PointMesh>();
    const uint32_t children = Children();
    ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &server), 1);
    EXPECT_EQ(Children(), children + 1);
    EXPECT_EQ(tool->params[MT_PointMesh::POINTS].flags & MTP_FLAG_INPUT, MTP_FLAG_INPUT);
    EXPECT_EQ(tool->data->mshPointList.GetCount(), 0u);
    tool->Release();
}

// ---- sampled into the history ---------------------------------------------------------------

class PointMeshFromSurfToolTest : public MeshToolTest {
protected:
    // Sets the object and returns the tool's answer to that change: 1 when it sampled or refused
    // the object, 0 when sampling failed.
    static intptr_t Pick(MT_PointMeshFromSurf* tool, kglLeaf* leaf)
    {
        tool->params[MT_PointMeshFromSurf::OBJECT].value = leaf;
        return tool->Send(MT_MSG_CHANGED, MT_PointMeshFromSurf::OBJECT);
    }
    // Reads the result leaf's point list, which holds the samples of the last pick that succeeded.
    static kglFastMesh<kglVector4>& Samples(kglModelingTool* tool) { return kglPointMeshOf(tool->resultLeaf)->mshPointList; }

    // A surface leaf holding the plane z = 0.5 x + 0.25 y over [0, 2] x [0, 3], one bilinear patch.
    kglLeaf* AddPlane()
    {
        kglLeaf* leaf = AddLeaf(1);
        auto* desc = new kglLKLD_NurbsSurfDesc;
        for (kglVector4 p : {kglVector4{0, 0, 0, 1}, {2, 0, 1, 1}, {0, 3, 0.75, 1}, {2, 3, 1.75, 1}})
            desc->mshPoints.Append(p);
        // With knots 0, 0, 1, 1, order 2 and two points each way the surface is one bilinear
        // patch; every corner lies on z = 0.5x + 0.25y, for example 0.5·2 + 0.25·3 = 1.75, so
        // every sample must lie on it too.
        for (double k : {0.0, 0.0, 1.0, 1.0}) {
            desc->mshKnotsU.Append(k);
            desc->mshKnotsV.Append(k);
        }
        desc->nOrderU = desc->nOrderV = 2;
        desc->nPointsU = desc->nPointsV = 2;
        reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA))->mshpSurfs.Append(desc);
        return leaf;
    }
};

TEST_F(PointMeshFromSurfToolTest, SamplesEachKindItTakes)
{
    auto* tool = Start<MT_PointMeshFromSurf>();
    kglLeaf* cube = AddCube();
    // The cube is moved 5 along x through the translation element m[12].
    cube->matrix.m[12] = 5;
    EXPECT_EQ(Pick(tool, cube), 1);
    // A cube gives its eight corners; for this input the tolerance state is 0 and the parameter is
    // disabled, while a surface input enables both.
    EXPECT_EQ(Samples(tool).GetCount(), 8u);
    EXPECT_EQ(server.states[MT_PointMeshFromSurf::TOLERANCE], 0);
    EXPECT_EQ(tool->params[MT_PointMeshFromSurf::TOLERANCE].flags & MTP_FLAG_DISABLED, MTP_FLAG_DISABLED);
    // The points stay in the object's own frame; the result stands where the object stands.
    kglMatrix44 global;
    tool->resultLeaf->GetGlobalMatrix(&global, 0);
    EXPECT_EQ(global.m[12], 5);

    EXPECT_EQ(Pick(tool, AddPlane()), 1);
    EXPECT_EQ(server.states[MT_PointMeshFromSurf::TOLERANCE], 1);
    EXPECT_EQ(tool->params[MT_PointMeshFromSurf::TOLERANCE].flags & MTP_FLAG_DISABLED, 0u);
    ASSERT_GE(Samples(tool).GetCount(), 4u);
    for (const kglVector4& p : Samples(tool))
        EXPECT_NEAR(p.z, 0.5 * p.x + 0.25 * p.y, 1e-9);

    // The point source leaf is taken as well; it gives two samples, the second at (4, 5, 6, 1).
    EXPECT_EQ(Pick(tool, AddLeaf(kglPointSourceKind)), 1);
    ASSERT_EQ(Samples(tool).GetCount(), 2u);
    EXPECT_EQ(Samples(tool)[1], (kglVector4{4, 5, 6, 1}));
}

TEST_F(PointMeshFromSurfToolTest, KeepsItsPointsWhenSamplingFails)
{
    auto* tool = Start<MT_PointMeshFromSurf>();
    EXPECT_EQ(Pick(tool, AddCube()), 1);
    // A surface leaf without surfaces cannot be sampled: the last points stay.
    EXPECT_EQ(Pick(tool, AddLeaf(1)), 0);
    EXPECT_EQ(Samples(tool).GetCount(), 8u);
    // The failed pick still leaves the result flagged as modified.
    EXPECT_EQ(tool->resultLeaf->leafFlags & LEAF_FLAG_MODIFIED, LEAF_FLAG_MODIFIED);
    // Its own result is refused.
    EXPECT_EQ(Pick(tool, tool->resultLeaf), 1);
    // A refused pick clears both the object parameter and the input slot.
    EXPECT_EQ(tool->params[MT_PointMeshFromSurf::OBJECT].value, nullptr);
    EXPECT_EQ(tool->inputNodes[0], nullptr);
}

TEST_F(PointMeshFromSurfToolTest, LetsGoOfADeletedInput)
{
    auto* tool = Start<MT_PointMeshFromSurf>();
    kglLeaf* cube = AddCube();
    cube->matrix.m[12] = 5;
    Pick(tool, cube);
    EXPECT_EQ(tool->resultLeaf->matrix.m[12], 5);
    cube->Delete();
    // Deleting the input clears the input slot but keeps the eight samples, and the result's
    // translation falls back from 5 to 0.
    EXPECT_EQ(tool->inputNodes[0], nullptr);
    EXPECT_EQ(Samples(tool).GetCount(), 8u);
    EXPECT_EQ(tool->resultLeaf->matrix.m[12], 0);
}

}  // namespace
