// The object mirror: the mirror of a curve across a preset plane, the
// history following the original, handles dragged and values typed, the kinds it accepts, and
// a mirror saved and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "core/tests/kglTestFolder.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglToolRegistry.h"
#include "tools/transform/MT_ObjMirror.h"
#include "tools/transform/MT_PSMirror.h"
#include "tools/transform/kglTransformTools.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

namespace {

class ObjMirrorTest : public TransformToolTest {
protected:
    void SetUp() override
    {
        TransformToolTest::SetUp();
        // The factories and the registry must be ready before Mirror asks the registry for a tool
        // by id.
        kglSetTransformToolFactories();
        kglToolRegistryInit();
    }
    void TearDown() override
    {
        // The histories own their tools.
        back.Reset();
        // Both worlds are emptied before the registry is freed, the reverse of the order in SetUp.
        world.Reset();
        kglToolRegistryFree();
        TransformToolTest::TearDown();
    }
    // A mirror of the leaves, started as the page starts it.
    MT_ObjMirror* Mirror(std::initializer_list<kglLeaf*> leaves)
    {
        // The cast relies on the registry returning an MT_ObjMirror for this id.
        auto* tool = static_cast<MT_ObjMirror*>(kglToolRegistryNewById(MT_ObjMirror::kToolId));
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        // Appending to the history gives the world ownership of the tool, so TearDown's reset
        // frees it.
        world.history.Append(tool);
        for (kglLeaf* leaf : leaves)
            tool->list.Append(leaf);
        // Filling the list alone does nothing; the CHANGED message on OBJECTS is what takes the
        // inputs and builds the result.
        tool->Send(MT_MSG_CHANGED, MT_ObjMirror::OBJECTS);
        return tool;
    }
    static kglVector4 ResultPoint(kglModelingTool* tool, uint32_t index)
    {
        kglMatrix44 global;
        // The result's global matrix is applied, so callers compare world positions whatever frame
        // the result leaf has.
        tool->resultLeaf->GetGlobalMatrix(&global, 0);
        kglVector4 p = Desc(tool->resultLeaf).mshPoints[index];
        global.TransformPointsInPlace(&p, 1);
        return p;
    }

    kglTestFolder folder;
    kglWorld back;
    kglTransformTestServer backServer{&back};
};

TEST_F(ObjMirrorTest, TheSecondPresetAtAnOriginMirrorsAcrossThatYZPlane)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    MT_ObjMirror* tool = Mirror({curve});
    tool->plane.origin = {1, 2, 3, 1};
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::ORIGIN);
    // Preset 2 puts the normal along x, so the plane is x = 1. Point (2,0,0) maps to (0,0,0) and
    // (3,1,0) maps to (-1,1,0).
    ChoosePreset(tool, 2);
    ASSERT_EQ(tool->resultLeaf->kindId, 0);
    ExpectNear(ResultPoint(tool, 0), {0, 0, 0, 1});
    ExpectNear(ResultPoint(tool, 1), {-1, 1, 0, 1});
    // The plane is as large as the inputs' box (1 here); the handles end 0.8 of it away.
    ExpectNear(tool->plane.normalPoint, {1.8, 2, 3, 1});
    ExpectNear(tool->plane.planePoint, {1, 2.8, 3, 1});
    // The tool registers as the curve's first consumer, which is how later curve changes reach it.
    EXPECT_EQ(curve->consumers.IndexOf(tool, 0), 0);
    EXPECT_EQ(Desc(curve).mshPoints[0], (kglVector4{2, 0, 0, 1})) << "the original stays";
}

TEST_F(ObjMirrorTest, TheMirrorFollowsItsOriginal)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    MT_ObjMirror* tool = Mirror({curve});
    ChoosePreset(tool, 2);
    // No origin is set here, and the image shows the plane is x = 0: the new point (5,1,0)
    // reflects to (-5,1,0) after propagation.
    Desc(curve).mshPoints[1] = {5, 1, 0, 1};
    kglPropagateUpdate(curve, MT_MSG_CHANGED);
    ExpectNear(ResultPoint(tool, 1), {-5, 1, 0, 1});
    tool->list.Clear();
    // Emptying the list unregisters the tool from the curve and leaves the result without a
    // description.
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::OBJECTS);
    EXPECT_EQ(curve->consumers.IndexOf(tool, 0), -1);
    EXPECT_EQ(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0), 0) << "no input, empty result";
}

TEST_F(ObjMirrorTest, HandlesMoveAndTurnThePlaneAndTypedValuesSetIt)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}}, {10, 0, 0, 1});
    MT_ObjMirror* tool = Mirror({curve});
    ChoosePreset(tool, 2);
    const kglVector4 normal = tool->plane.normalPoint, inPlane = tool->plane.planePoint;
    // A dragged handle arrives in world coordinates; the result sits where the curve does.
    int viewState = 1;
    tool->plane.origin = {11, 0, 0, 1};
    // Passing a view state marks this as a drag. The world position (11,0,0) is stored as (1,0,0)
    // in the curve's frame, which is translated by 10, and both handles shift by the same (1,0,0).
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::ORIGIN, &viewState);
    ExpectNear(tool->plane.origin, {1, 0, 0, 1});
    ExpectNear(tool->plane.normalPoint, normal + kglVector4{1, 0, 0, 0});
    ExpectNear(tool->plane.planePoint, inPlane + kglVector4{1, 0, 0, 0});
    // The plane is now x = 1 in the curve's frame, so (2,0,0) reflects to (0,0,0), which is
    // (10,0,0) in world terms.
    ExpectNear(ResultPoint(tool, 0), {10, 0, 0, 1});

    // A typed normal point along y turns the plane point with it and frees the preset.
    tool->plane.normalPoint = {1, 0.8, 0, 1};
    // With origin (1,0,0), the typed point gives a normal along y. The plane becomes y = 0, so
    // (2,0,0) stays at world (12,0,0) and (3,1,0) goes to (13,-1,0).
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::NORMAL_POINT);
    EXPECT_EQ(tool->preset[3], 1);
    EXPECT_EQ(tool->preset[1], 0);
    EXPECT_NEAR(kglVec3Dot(tool->plane.planePoint - tool->plane.origin, {0, 1, 0, 0}), 0, 1e-9);
    ExpectNear(ResultPoint(tool, 0), {12, 0, 0, 1});
    ExpectNear(ResultPoint(tool, 1), {13, -1, 0, 1});

    // A value that is no number is put back.
    const kglVector4 before = tool->plane.normalPoint;
    tool->plane.normalPoint.y = std::nan("");
    // The NaN component is rejected: the previous normal point comes back and the result is not
    // recomputed differently.
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::NORMAL_POINT);
    EXPECT_EQ(tool->plane.normalPoint, before);
    ExpectNear(ResultPoint(tool, 1), {13, -1, 0, 1});
}

TEST_F(ObjMirrorTest, APolygonMeshFirstMakesTheResultAMirroredMeshInTheSameNode)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    MT_ObjMirror* tool = Mirror({curve});
    ChoosePreset(tool, 2);
    kglLeaf* result = tool->resultLeaf;

    // Kind 8 is checked as a polygon mesh by reading its data as kglLKLD_PolyMesh.
    kglLeaf* cube = kglNewLeafByKind(8);
    ASSERT_NE(cube, nullptr);
    world.GetRootGroup()->AddChild(cube);
    auto& mesh = *reinterpret_cast<kglLKLD_PolyMesh*>(cube->SendKernel(LK_MSG_GET_DATA));
    kglTestUnitCube(mesh);
    cube->matrix.Translate({3, 0, 0, 1});
    // The cube's box is taken in world coordinates through its own matrix, to compare with the
    // result's box later.
    const kglBBox before = *mesh.GetBBox(&cube->matrix);
    tool->list.Clear();
    tool->list.Append(cube);
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::OBJECTS);

    // The result leaf keeps its node but switches kind from the curve's to the mesh's.
    EXPECT_EQ(tool->resultLeaf, result) << "the same node";
    ASSERT_EQ(result->kindId, 8);
    auto& mirrored = *reinterpret_cast<kglLKLD_PolyMesh*>(result->SendKernel(LK_MSG_GET_DATA));
    EXPECT_EQ(mirrored.GetFaceCount(), mesh.GetFaceCount());
    kglMatrix44 placement;
    result->GetGlobalMatrix(&placement, 0);
    const kglBBox after = *mirrored.GetBBox(&placement);
    // Mirrored across x = 0 in the cube's frame, which sits at x = 3.
    EXPECT_NEAR(after.vMin.x, 6 - before.vMax.x, 1e-9);
    EXPECT_NEAR(after.vMax.x, 6 - before.vMin.x, 1e-9);
    EXPECT_NEAR(after.vMin.y, before.vMin.y, 1e-9);
    // Once the first object is a mesh, every pick filter narrows to kind 8.
    for (const kglLeafFilter& filter : tool->filters)
        EXPECT_EQ(filter.kind, 8);
}

// The headless server with Shift held.
class ShiftServer : public kglTransformTestServer {
public:
    using kglTransformTestServer::kglTransformTestServer;
    // Reporting Shift as always held switches on the snapping to the origin's screen verticals and
    // horizontals.
    int IsShiftKeyDown() override { return 1; }
};

TEST_F(ObjMirrorTest, WithShiftAHandleNearlyPlumbWithTheOriginOnScreenBecomesSo)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    ShiftServer shifted(&world);
    auto* tool = static_cast<MT_ObjMirror*>(kglToolRegistryNewById(MT_ObjMirror::kToolId));
    ASSERT_EQ(tool->Send(MT_MSG_ATTACH, &shifted, 0), 1);
    world.history.Append(tool);
    tool->list.Append(curve);
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::OBJECTS);
    ChoosePreset(tool, 1);
    // A view down z, 5 pixels to the unit, centred on the origin.
    kglRecordingLorix display;
    kglLX_ViewXform view;
    view.width = view.height = 1000;
    view.combined.Scale({0.01, 0.01, 0.01, 1});
    display.SetViewXform(view);
    kglSetLorix(&display);
    const struct {
        kglVector4 dragged, snapped;
    } cases[] = {{{0.5, 3, 0, 1}, {0, 3, 0, 1}}, {{3, 1, 0, 1}, {3, 0, 0, 1}}, {{3, 3, 0, 1}, {3, 3, 0, 1}}};
    for (const auto& c : cases) {
        tool->plane.normalPoint = c.dragged;
        tool->Send(MT_MSG_CHANGED, MT_ObjMirror::NORMAL_POINT);
        ExpectNear(tool->plane.normalPoint, c.snapped);
    }
    kglSetLorix(nullptr);
}

TEST_F(ObjMirrorTest, TheFirstObjectsKindNarrowsThePicksUntilTheListIsEmpty)
{
    kglLeaf* curve = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    MT_ObjMirror* tool = Mirror({});
    // With no objects the four filter slots open kinds 1, 0, 8 and 16. After a curve, every slot
    // narrows to 0.
    const int opened[4] = {1, 0, 8, 16};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(tool->filters[i].kind, opened[i]);
    tool->list.Append(curve);
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::OBJECTS);
    for (const kglLeafFilter& filter : tool->filters)
        EXPECT_EQ(filter.kind, 0);
    // Deleting the only input empties the list and reopens the filters, for example slot 2 back to
    // 8.
    tool->Send(MT_MSG_INPUT_DELETED, curve);
    EXPECT_EQ(tool->list.GetCount(), 0u);
    EXPECT_EQ(tool->filters[2].kind, 8);
}

TEST_F(ObjMirrorTest, TheFirstPlanePointDrawsTheMirrorLineInTheViewAndThePlaneIsThenDrawn)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    MT_ObjMirror* tool = Mirror({curve});
    kglRecordingLorix display;
    kglSetLorix(&display);
    tool->Send(MT_MSG_DRAW);
    auto primitives = display.Primitives();
    // Before the first placement, only the origin handle is drawn, as one points primitive.
    ASSERT_EQ(primitives.size(), 1u) << "only the origin before the first placement";
    EXPECT_EQ(primitives[0].kind, kglLX_Points);

    // The headless view looks down z: the plane holds the origin, the point and the z axis.
    tool->plane.planePoint = {1, 1, 0, 1};
    // With the default origin at 0, the plane holds (1,1,0) and z, so it is x = y and (2,0,0)
    // reflects to (0,2,0).
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::PLANE_POINT);
    EXPECT_FALSE(tool->firstPlacement);
    EXPECT_EQ(tool->preset[3], 1);
    EXPECT_NEAR(kglVec3Dot(tool->plane.normalPoint - tool->plane.origin, {0, 0, 1, 0}), 0, 1e-12);
    EXPECT_NEAR(kglVec3Dot(tool->plane.normalPoint - tool->plane.origin, {1, 1, 0, 0}), 0, 1e-12);
    ExpectNear(ResultPoint(tool, 0), {0, 2, 0, 1});

    display.ClearRecords();
    tool->Send(MT_MSG_DRAW);
    primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 4u);
    // The first primitive is the plane's lines; the three handles follow.
    EXPECT_EQ(primitives[0].kind, kglLX_Lines);
    EXPECT_EQ(primitives[0].vertices.size(), 2u * (2 + 22));
    for (int handle = 1; handle <= 3; handle++) {
        ASSERT_EQ(primitives[handle].names.size(), 4u);
        // The handles are pickable under names whose fourth entry is ORIGIN, ORIGIN+1 and ORIGIN+2
        // in drawing order.
        EXPECT_EQ(primitives[handle].names[3], uintptr_t(MT_ObjMirror::ORIGIN + handle - 1));
    }
    kglSetLorix(nullptr);
}

TEST_F(ObjMirrorTest, AMirrorIsSavedAndReadBack)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    MT_ObjMirror* tool = Mirror({curve});
    tool->plane.origin = {1, 0, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_ObjMirror::ORIGIN);
    ChoosePreset(tool, 2);
    // The reading world needs its own server before the file is loaded into it.
    back.modelingServer = &backServer;
    ASSERT_EQ(kglSaveAndReadBack(world, back, folder / "mirror.ord"), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<MT_ObjMirror*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->resultLeaf, nullptr);
    ExpectNear(read->plane.origin, {1, 0, 0, 1});
    // The inputs' box has size 1, so the normal handle reads back 0.8 from the origin at x = 1.
    ExpectNear(read->plane.normalPoint, {1.8, 0, 0, 1});
    EXPECT_FALSE(read->firstPlacement);
    ASSERT_EQ(read->list.GetCount(), 1u);
    // Read back, the mirror still reflects across x = 1, so (3,1,0) maps to (-1,1,0).
    ExpectNear(ResultPoint(read, 1), {-1, 1, 0, 1});
}

}  // namespace
