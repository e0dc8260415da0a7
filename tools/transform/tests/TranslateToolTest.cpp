// The move tool: typed translations in the reference frames, falloff of
// points, drags with restart, nudges, visibility of the handles against the view, the
// transform protocol with producing tools, and the faults it keeps out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglPickRay.h"
#include "scene/testing/kglTestTool.h"
#include "tools/transform/MT_Rotate.h"
#include "tools/transform/MT_Scale.h"
#include "tools/transform/kglTransformTools.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

namespace {

using TranslateToolTest = TransformToolTest;

kglPickRay DownRay(double x, int pixel)
{
    kglPickRay ray;
    ray.x = pixel;
    ray.y = 10;
    ray.origin = {x, 0, 10, 1};
    ray.direction = {0, 0, -1, 0};
    return ray;
}

// Drags the handle from x0 to x1 along rays looking down the z axis, and releases it.
void Drag(MT_Translate* tool, uint32_t handle, double x0, double x1)
{
    const kglPickRay down = DownRay(x0, 1), move = DownRay(x1, 2);
    tool->Send(MT_MSG_HANDLE_PICKED, handle);
    tool->Send(MT_MSG_MOUSE_DOWN, &down);
    tool->Send(MT_MSG_MOUSE_MOVE, &move);
    tool->Send(MT_MSG_MOUSE_UP, &move);
}

// An orthographic view of [-2, 2] squared on 64 x 64 pixels, turned by the model-view.
kglLX_ViewXform OrthoView(const kglMatrix44& modelView = {})
{
    kglLX_ViewXform xform;
    xform.modelView = modelView;
    xform.projection.Scale({0.5, 0.5, -0.5, 1});
    xform.combined = xform.projection;
    xform.combined.PreMultiply(modelView);
    xform.width = xform.height = 64;
    xform.halfWidth = xform.halfHeight = 32;
    return xform;
}

}  // namespace

TEST_F(TranslateToolTest, TypedTranslations)
{
    kglLeaf* turnedPlane = kglNewLeafByKind(0);
    turnedPlane->matrix.RotateAxisDeg({0, 0, 1, 1}, 90);
    const struct {
        const char* name;
        bool turned;
        int axisMask;
        int32_t index;  // the parameter reported changed
        kglVector4 typed;
        kglVector4 expected;
    } cases[] = {
        {"world plane", false, 7, MT_Translate::TRANSLATION, {10, 0, 0, 1}, {11, 2, 3, 1}},
        {"turned plane", true, 7, MT_Translate::TRANSLATION, {10, 0, 0, 1}, {1, 12, 3, 1}},
        {"only Z switched on", false, 4, MT_Translate::TRANSLATION, {5, 5, 5, 1}, {1, 2, 8, 1}},
        {"frame changed with a tiny translation", false, 7, MT_Translate::FRAME, {0.0001, 0, 0, 1}, {1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* leaf = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {1, 2, 3, 1});
        world.localFrame = 0;
        world.currentCPlane = c.turned ? turnedPlane : nullptr;
        server.axisMask = c.axisMask;
        Select({leaf});
        MT_Translate* tool = Start();
        EXPECT_EQ(kglChoiceOption(MT_Translate::frameChoice, 5), FRAME_WORLD);
        tool->translation = c.typed;
        tool->Send(MT_MSG_CHANGED, c.index);
        ExpectNear(Origin(leaf), c.expected);
        tool->Send(MT_MSG_END);
    }
    world.currentCPlane = nullptr;
    turnedPlane->Delete();
}

TEST_F(TranslateToolTest, TypingDimsTheManipulator)
{
    kglRecordingLorix display;
    display.SetViewXform(OrthoView());
    kglSetLorix(&display);
    Select({Curve({{0, 0, 0, 1}, {1, 0, 0, 1}}, {1, 2, 3, 1})});
    MT_Translate* tool = Start();
    tool->Send(MT_MSG_DRAW, 0);
    EXPECT_DOUBLE_EQ(MT_Translate::handleColors[0].w, 0.65);
    tool->translation = {10, 0, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
    display.ClearRecords();
    tool->Send(MT_MSG_DRAW, 0);
    EXPECT_DOUBLE_EQ(MT_Translate::handleColors[0].w, 0.2);
    for (const auto& primitive : display.Primitives())
        EXPECT_TRUE(primitive.names.empty());
    // The next click in a view ends the dimmed tool.
    const kglPickRay ray = DownRay(0, 1);
    tool->Send(MT_MSG_MOUSE_DOWN, &ray);
    EXPECT_EQ(server.toolDone, 1);
    kglSetLorix(nullptr);
}

TEST_F(TranslateToolTest, DistanceStepSnapsTheMove)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    world.snap.flags |= SNAP_STEP_C;
    world.snap.stepC = 0.25;
    Select({leaf});
    MT_Translate* tool = Start();
    Drag(tool, MT_Translate::HANDLE_X, 1, 1.37);
    ExpectNear(Origin(leaf), {0.25, 0, 0, 1});
}

TEST_F(TranslateToolTest, FalloffOfPointsAboutTheirCentroid)
{
    const struct {
        int32_t falloff;
        double z[5];
    } cases[] = {
        {MT_Translate::FALLOFF_CONSTANT, {0, 1, 1, 1, 0}},
        {MT_Translate::FALLOFF_LINEAR, {0, 0.5, 1, 0.5, 0}},
        {MT_Translate::FALLOFF_GAUSSIAN, {0, 0.36787944117144233, 1, 0.36787944117144233, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.falloff);
        kglLeaf* leaf = Curve({{-6, 0, 0, 1}, {-2, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, {6, 0, 0, 1}});
        SelectAllPoints(leaf);
        server.points = 1;
        Select({leaf});
        MT_Translate* tool = Start();
        ASSERT_EQ(tool->mshPointInfo.GetCount(), 1u);
        kglSelectChoiceOption(MT_Translate::falloffChoice, 4, c.falloff);
        tool->radius = 4;
        tool->translation = {0, 0, 1, 1};
        tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
        for (int i = 0; i < 5; i++)
            EXPECT_NEAR(Desc(leaf).mshPoints[uint32_t(i)].z, c.z[i], 1e-8) << i;
        tool->Send(MT_MSG_END);
    }
}

TEST_F(TranslateToolTest, DragRestartsFromTheNewPlacement)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({leaf});
    MT_Translate* tool = Start();
    ExpectNear(tool->worldPivot, {0, 0, 0, 1});
    const kglPickRay down = DownRay(1, 1), move = DownRay(3, 2);
    tool->Send(MT_MSG_HANDLE_PICKED, MT_Translate::HANDLE_X | 0x20000);
    tool->Send(MT_MSG_MOUSE_DOWN, &down);
    tool->Send(MT_MSG_MOUSE_MOVE, &move);
    ExpectNear(Origin(leaf), {2, 0, 0, 1});
    tool->Send(MT_MSG_MOUSE_UP, &move);
    ExpectNear(Origin(leaf), {2, 0, 0, 1});
    EXPECT_EQ(tool->dragMode, kglHandleNone);
    ExpectNear(tool->translation, {0, 0, 0, 1});
    ExpectNear(tool->worldPivot, {2, 0, 0, 1});
    Drag(tool, MT_Translate::HANDLE_X, 5, 6);
    ExpectNear(Origin(leaf), {3, 0, 0, 1});
    ExpectNear(tool->worldPivot, {3, 0, 0, 1});
}

TEST_F(TranslateToolTest, NudgeMovesByTheStepAcrossTheScreen)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({leaf});
    MT_Translate* tool = Start();
    kglSelectChoiceOption(MT_Translate::nudgeChoice, 2, MT_Translate::NUDGE_STEP_LENGTH);
    tool->nudgeStep = 0.5;
    tool->Send(MT_MSG_KEY, 39, 3);
    ExpectNear(Origin(leaf), {0.5, 0, 0, 1});
    tool->Send(MT_MSG_KEY, 39, 2);  // a key going up moves nothing
    ExpectNear(Origin(leaf), {0.5, 0, 0, 1});
    // One pixel in a view never drawn is nothing.
    kglSelectChoiceOption(MT_Translate::nudgeChoice, 2, MT_Translate::NUDGE_PIXEL);
    tool->Send(MT_MSG_KEY, 38, 3);
    ExpectNear(Origin(leaf), {0.5, 0, 0, 1});
}

// The ray through a point of the x axis in a view whose camera is of the kind: a perspective
// camera with its eye at (0, 0, 10), a parallel one looking down the diagonal of the XZ plane,
// or no view (looking down z); the pixel tells the points apart.
kglPickRay ViewRay(int32_t kind, const kglVector4& at)
{
    kglPickRay ray = DownRay(at.x, int(at.x * 10));
    ray.cameraKind = kind;
    if (kind == 6) {
        ray.origin = {0, 0, 10, 1};
        ray.direction = kglUnitVector(at - ray.origin);
    } else if (kind == 5) {
        ray.direction = kglUnitVector(kglVector4{1, 0, 1, 0});
        ray.origin = at - ray.direction * 10;
    }
    return ray;
}

// Dragging the centre from the origin to x = 2 in a view snaps it onto the object under it along
// the line of sight: a perspective view's line from the eye meets a line at (1, y, 5), a parallel
// view's line along its direction meets one at (3, y, 1). The arrow keeps x only; a square keeps
// its plane unless the object snap may leave it.
TEST_F(TranslateToolTest, DraggedCentreSnapsOntoTheObjectUnderIt)
{
    world.snap.flags = SNAP_ON_OBJECT;
    kglLeaf* seenFromEye = Curve({{1, -5, 5, 1}, {1, 5, 5, 1}});
    kglLeaf* seenAlong = Curve({{3, -5, 1, 1}, {3, 5, 1, 1}});
    enum Target { EYE_LINE, DIAGONAL_LINE, DRAGGED };
    const struct {
        const char* what;
        int32_t kind;
        uint32_t handle;
        Target under;
        int32_t flags, suppressed, leavePlane;
        kglVector4 moved;
    } cases[] = {
        {"perspective", 6, MT_Translate::HANDLE_X, EYE_LINE, SNAP_ON_OBJECT, 0, 1, {1, 0, 0, 1}},
        {"parallel", 5, MT_Translate::HANDLE_X, DIAGONAL_LINE, SNAP_ON_OBJECT, 0, 1, {3, 0, 0, 1}},
        {"suppressed", 6, MT_Translate::HANDLE_X, EYE_LINE, SNAP_ON_OBJECT, 1, 1, {2, 0, 0, 1}},
        {"no view", 0, MT_Translate::HANDLE_X, EYE_LINE, SNAP_ON_OBJECT, 0, 1, {2, 0, 0, 1}},
        {"object snap off", 6, MT_Translate::HANDLE_X, EYE_LINE, 0, 0, 1, {2, 0, 0, 1}},
        {"over the dragged object", 6, MT_Translate::HANDLE_X, DRAGGED, SNAP_ON_OBJECT, 0, 1, {2, 0, 0, 1}},
        {"square, leaving its plane", 6, MT_Translate::HANDLE_XY, EYE_LINE, SNAP_ON_OBJECT, 0, 1, {1, 0, 5, 1}},
        {"square, kept in its plane", 6, MT_Translate::HANDLE_XY, EYE_LINE, SNAP_ON_OBJECT, 0, 0, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Centred on the origin, it crosses the perspective view's line at (1, 0, 5) too.
        kglLeaf* leaf = Curve({{-2, 0, -10, 1}, {2, 0, 10, 1}});
        Select({leaf});
        MT_Translate* tool = Start();
        world.snap.flags = c.flags;
        server.snapSuppressed = c.suppressed;
        server.leavePlane = c.leavePlane;
        server.underSpot = c.under == EYE_LINE ? seenFromEye : c.under == DIAGONAL_LINE ? seenAlong : leaf;
        server.previousPicks.clear();
        const kglPickRay down = ViewRay(c.kind, {0, 0, 0, 1}), move = ViewRay(c.kind, {2, 0, 0, 1});
        tool->Send(MT_MSG_HANDLE_PICKED, c.handle);
        tool->Send(MT_MSG_MOUSE_DOWN, &down);
        tool->Send(MT_MSG_MOUSE_MOVE, &move);
        ExpectNear(Origin(leaf), c.moved);
        tool->Send(MT_MSG_MOUSE_UP, &move);
        ExpectNear(Origin(leaf), c.moved);
        ExpectNear(Origin(seenFromEye), {0, 0, 0, 1});
        ExpectNear(Origin(seenAlong), {0, 0, 0, 1});
        tool->Send(MT_MSG_END);
    }
}

// The object found under the spot is the first one tried at the next step of the drag, and is
// forgotten when the button goes up.
TEST_F(TranslateToolTest, TheLastSnappedObjectIsTriedFirst)
{
    world.snap.flags = SNAP_ON_OBJECT;
    kglLeaf* target = Curve({{1, -5, 5, 1}, {1, 5, 5, 1}});
    kglLeaf* leaf = Curve({{0, -1, 0, 1}, {0, 1, 0, 1}});
    Select({leaf});
    MT_Translate* tool = Start();
    server.underSpot = target;
    const kglPickRay down = ViewRay(6, {0, 0, 0, 1});
    tool->Send(MT_MSG_HANDLE_PICKED, MT_Translate::HANDLE_X);
    tool->Send(MT_MSG_MOUSE_DOWN, &down);
    for (double x : {2.0, 2.5}) {
        const kglPickRay move = ViewRay(6, {x, 0, 0, 1});
        tool->Send(MT_MSG_MOUSE_MOVE, &move);
    }
    EXPECT_EQ(server.previousPicks, (std::vector<kglNode*>{nullptr, target}));
    tool->Send(MT_MSG_MOUSE_UP, &down);
    EXPECT_EQ(tool->lastSnapped, nullptr);
}

// The handles a view draws, by their pick names.
class TranslateVisibilityTest : public TranslateToolTest {
protected:
    void SetUp() override
    {
        TranslateToolTest::SetUp();
        kglSetLorix(&display);
    }
    void TearDown() override
    {
        kglSetLorix(nullptr);
        TranslateToolTest::TearDown();
    }
    std::set<uintptr_t> Handles(MT_Translate* tool, double tiltDegrees)
    {
        kglMatrix44 tilt;
        tilt.RotateAxisDeg({1, 0, 0, 1}, tiltDegrees);
        display.SetViewXform(OrthoView(tilt));
        display.ClearRecords();
        tool->Send(MT_MSG_DRAW, 0);
        std::set<uintptr_t> codes;
        for (const auto& primitive : display.Primitives())
            if (primitive.names.size() == 4)
                codes.insert(primitive.names[3]);
        return codes;
    }
    kglRecordingLorix display;
};

TEST_F(TranslateVisibilityTest, HandlesSeenEdgeOnOrEndOnAreLeftOut)
{
    Select({Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}})});
    MT_Translate* tool = Start();
    const std::set<uintptr_t> alongZ = Handles(tool, 0);
    EXPECT_EQ(alongZ, (std::set<uintptr_t>{3, 0x2000D, 0x2000E, MT_Translate::HANDLE_XY}));
    EXPECT_FALSE(Handles(tool, 9).count(0x2000F));
    EXPECT_TRUE(Handles(tool, 11).count(0x2000F));
}

// A producing tool that asks for notifications hears of every step of a drag and of the end;
// one that gives its frame makes it the tool frame.
TEST_F(TranslateToolTest, ProducingToolsHearTheTransform)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    auto* maker = new kglTestTool;
    maker->answers[MT_MSG_TRANSFORM_BEGIN] = 1;
    maker->answers[MT_MSG_POINTS_MOVABLE] = 1;
    maker->answers[MT_MSG_HANDLE_FRAME] = 1;
    kglMatrix44 frame;
    frame.Translate({0, 0, 7});
    std::vector<kglMatrix44> heard;
    maker->onMessage = [&](kglTestTool& t, uint32_t message) {
        if (message == MT_MSG_HANDLE_FRAME)
            *reinterpret_cast<kglMatrix44*>(t.log.back().a) = frame;
        if (message == MT_MSG_TRANSFORM_MATRIX)
            heard.push_back(*reinterpret_cast<const kglMatrix44*>(t.log.back().a));
    };
    maker->SetResult(leaf);
    Select({leaf});
    MT_Translate* tool = Start();
    EXPECT_EQ(kglChoiceOption(MT_Translate::frameChoice, 5), FRAME_TOOL);
    kglMatrix44 plane;
    tool->Send(MT_MSG_WORK_PLANE, &plane);
    EXPECT_EQ(plane, frame);
    EXPECT_EQ(tool->mshMoved[0].pFollowTool, maker);
    const kglPickRay down = DownRay(1, 1), move = DownRay(3, 2);
    tool->Send(MT_MSG_HANDLE_PICKED, MT_Translate::HANDLE_X);
    tool->Send(MT_MSG_MOUSE_DOWN, &down);
    tool->Send(MT_MSG_MOUSE_MOVE, &move);
    // Attach told the tools of the still empty translation, the move of the dragged one.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], kglMatrix44());
    EXPECT_DOUBLE_EQ(heard[1].m[12], 2);
    EXPECT_EQ(maker->Count(MT_MSG_TRANSFORM_END), 0);
    tool->Send(MT_MSG_END);
    EXPECT_EQ(maker->Count(MT_MSG_TRANSFORM_END), 1);
    EXPECT_EQ(maker->Count(MT_MSG_OBJECT_MOVED), 1);
    leaf->producer = nullptr;
    maker->Release();
}

// Every point access Attach opens is closed, also when Attach fails, and End after a failed
// Attach sends nothing.
TEST_F(TranslateToolTest, PointAccessesAreClosedOnEveryPath)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    auto* maker = new kglTestTool;
    maker->answers[MT_MSG_TRANSFORM_BEGIN] = 1;
    maker->SetResult(leaf);
    server.points = 1;
    Select({leaf});
    intptr_t attached = -1;
    MT_Translate* tool = Start(&attached);
    EXPECT_EQ(attached, 0);  // the tool selected no point
    EXPECT_EQ(maker->Count(MT_MSG_COLLECT_SELECTED_POINTS), 1);
    EXPECT_EQ(maker->Count(MT_MSG_POINTS_EDITED), 1);
    EXPECT_EQ(maker->Count(MT_MSG_TRANSFORM_END), 1);
    const size_t heard = maker->log.size();
    tool->Send(MT_MSG_END);
    EXPECT_EQ(maker->log.size(), heard);

    kglVector4 point{0, 0, 0, 1};
    maker->onMessage = [&](kglTestTool& t, uint32_t message) {
        if (message == MT_MSG_COLLECT_SELECTED_POINTS)
            reinterpret_cast<kglFastMesh<kglVector4*>*>(t.log.back().a)->Append(&point);
    };
    tool = Start();
    tool->translation = {1, 2, 3, 1};
    tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
    ExpectNear(point, {1, 2, 3, 1});
    tool->Send(MT_MSG_END);
    EXPECT_EQ(maker->Count(MT_MSG_POINTS_EDITED), 2);
    leaf->producer = nullptr;
    maker->Release();
}

TEST_F(TranslateToolTest, SingularPlacementsAreSkipped)
{
    kglLeaf* flat = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    flat->matrix.Scale({1, 0, 1, 1});
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({flat});
    intptr_t attached = -1;
    Start(&attached);
    EXPECT_EQ(attached, 0);
    Select({flat, leaf});
    MT_Translate* tool = Start();
    ASSERT_EQ(tool->mshMoved.GetCount(), 1u);
    tool->translation = {1, 0, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
    ExpectNear(Origin(leaf), {1, 0, 0, 1});
    for (double v : flat->matrix.m)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(TranslateToolTest, TypedValuesThatAreNoNumbersAreRefused)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({leaf});
    MT_Translate* tool = Start();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    tool->translation = {nan, 0, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
    EXPECT_EQ(tool->translation, (kglVector4{0, 0, 0, 1}));
    tool->radius = -1;
    tool->Send(MT_MSG_CHANGED, MT_Translate::RADIUS);
    EXPECT_EQ(tool->radius, 5.0);
    tool->pivot = {inf, 0, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_Translate::PIVOT);
    EXPECT_TRUE(std::isfinite(tool->pivot.x));
    ExpectNear(Origin(leaf), {0, 0, 0, 1});
}

TEST_F(TranslateToolTest, DeletedNodesLeaveTheSharedState)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    kglLeaf* reference = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    auto* maker = new kglTestTool;
    maker->SetResult(leaf);
    maker->answers[MT_MSG_TRANSFORM_BEGIN] = 1;
    Select({leaf});
    MT_Translate* tool = Start();
    tool->params[MT_Translate::REFERENCE].value = reference;
    tool->Send(MT_MSG_INPUT_DELETED, reference);
    EXPECT_EQ(tool->params[MT_Translate::REFERENCE].value, nullptr);
    ASSERT_EQ(MT_Translate::notifiedLeaves.GetCount(), 1u);
    tool->Send(MT_MSG_INPUT_DELETED, leaf);
    EXPECT_EQ(MT_Translate::notifiedLeaves.GetCount(), 0u);
    EXPECT_EQ(tool->mshMoved.GetCount(), 0u);
    tool->Send(MT_MSG_END);
    EXPECT_EQ(maker->Count(MT_MSG_TRANSFORM_END), 0);
    leaf->producer = nullptr;
    maker->Release();
}

// Only the axes move: the origin goes, the points stay where they were in the world; back on
// moving objects, the points return to their start.
TEST_F(TranslateToolTest, AxesOnlyKeepTheGeometryInPlace)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({leaf});
    MT_Translate* tool = Start();
    kglSelectChoiceOption(MT_Translate::axesChoice, 2, AXES_ONLY);
    tool->Send(MT_MSG_CHANGED, MT_Translate::AXES_MODE);
    tool->translation = {0, 3, 0, 1};
    tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
    ExpectNear(Origin(leaf), {0, 3, 0, 1});
    ExpectNear(Desc(leaf).mshPoints[0], {-1, -3, 0, 1});
    kglSelectChoiceOption(MT_Translate::axesChoice, 2, AXES_MOVE_OBJECTS);
    tool->Send(MT_MSG_CHANGED, MT_Translate::AXES_MODE);
    ExpectNear(Origin(leaf), {0, 3, 0, 1});
    ExpectNear(Desc(leaf).mshPoints[0], {-1, 0, 0, 1});
}

// The button puts the origin at the middle of the curve's box; the curve stays in place.
TEST_F(TranslateToolTest, RecentringPutsTheOriginAtTheBoxCentre)
{
    kglLeaf* leaf = Curve({{2, 0, 0, 1}, {4, 2, 0, 1}}, {1, 0, 0, 1});
    Select({leaf});
    MT_Translate* tool = Start();
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Translate::RECENTRE), 1);
    ExpectNear(Origin(leaf), {4, 1, 0, 1});
    ExpectNear(Desc(leaf).mshPoints[0], {-1, -1, 0, 1});
    ExpectNear(Desc(leaf).mshPoints[1], {1, 1, 0, 1});
    // In point mode the button does nothing.
    tool->Send(MT_MSG_END);
    SelectAllPoints(leaf);
    server.points = 1;
    tool = Start();
    tool->Send(MT_MSG_CHANGED, MT_Translate::RECENTRE);
    ExpectNear(Origin(leaf), {4, 1, 0, 1});
}

// The panel and the views may talk to a tool that is not attached: it has nothing to move.
TEST_F(TranslateToolTest, InputBeforeAttachMovesNothing)
{
    auto* tool = new MT_Translate;
    const kglPickRay ray = DownRay(0, 1);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION), 0);
    tool->Send(MT_MSG_KEY, 39, 3);
    tool->Release();
    // Picks and drags of any of the three manipulators wait for Attach.
    for (kglModelingTool* unattached : {static_cast<kglModelingTool*>(new MT_Translate),
                                        static_cast<kglModelingTool*>(new MT_Rotate),
                                        static_cast<kglModelingTool*>(new MT_Scale)}) {
        unattached->Send(MT_MSG_HANDLE_PICKED, 13);
        unattached->Send(MT_MSG_MOUSE_DOWN, &ray);
        unattached->Send(MT_MSG_MOUSE_MOVE, &ray);
        unattached->Send(MT_MSG_MOUSE_UP, &ray);
        unattached->Send(MT_MSG_DRAW, 0);
        EXPECT_EQ(unattached->Send(MT_MSG_END), 1);
        unattached->Release();
    }
}

// Under multi-object point editing the points of a history object move by stored offsets,
// which survive its recomputation; the points themselves keep their values.
TEST_F(TranslateToolTest, HistoryPointsUnderMultiObjectEditingMoveByOffsets)
{
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    SelectAllPoints(leaf);
    auto* maker = new kglTestTool;
    maker->SetResult(leaf);
    server.points = 1;
    server.multiEdit = 1;
    Select({leaf});
    for (double step : {1.0, 2.0}) {
        MT_Translate* tool = Start();
        tool->translation = {0, 0, 1, 1};
        tool->Send(MT_MSG_CHANGED, MT_Translate::TRANSLATION);
        tool->Send(MT_MSG_END);
        for (int32_t i = 0; i < 2; i++) {
            kglPointOffset offset;
            offset.nPoint = i;
            leaf->SendKernel(LK_MSG_GET_OFFSET, &offset);
            ExpectNear(offset.vOffset, {0, 0, step, 1});
            EXPECT_EQ(Desc(leaf).mshPoints[uint32_t(i)].z, 0);
        }
    }
    EXPECT_EQ(maker->Count(MT_MSG_COLLECT_SELECTED_POINTS), 0);
    EXPECT_EQ(maker->Count(MT_MSG_POINTS_EDITED), 0);
    leaf->producer = nullptr;
    maker->Release();
}
