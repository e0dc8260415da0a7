// A frame of the world: the camera's questions and set-up, the adaptive render mode, the
// background, the tool's feedback around the tree, and the tree drawn through the batches.
#include "scene/draw/tests/kglDrawTestWorld.h"

#include <cmath>

#include "kits/img/kglImage.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/testing/kglTestTool.h"

namespace {

// A frame that lasts the given milliseconds: the first tick is its start, every later one
// lies that far on.
uint32_t frameLength;
// Counts the calls to FrameTicks; it is reset before each frame so that the frame's first question
// about the time gets the start tick.
int ticksAsked;
// The first call answers 1000 and every later one 1000 + frameLength, so any span the frame
// measures equals frameLength: with 101, the frame reads 1000 and then 1101, a 101 ms frame.
uint32_t FrameTicks() { return ticksAsked++ ? 1000 + frameLength : 1000; }

class kglDrawSceneTest : public kglRecordedWorldTest
{
protected:
    // The tick-count proc is global, so it is put back here; otherwise FrameTicks would keep
    // answering for every test that runs after this fixture.
    void TearDown() override
    {
        kglSetTickCountProc(nullptr);
        kglRecordedWorldTest::TearDown();
    }

    // The render mode a frame leaves behind after taking the given time.
    int32_t RenderModeAfter(uint32_t milliseconds, kglLeaf* camera)
    {
        // Both statics are set before the proc goes in, so the frame's first question about the
        // time already sees this frame's length and a fresh count.
        frameLength = milliseconds;
        ticksAsked = 0;
        kglSetTickCountProc(FrameTicks);
        // A frame drawn through a camera answers 1.
        EXPECT_EQ(world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr), 1);
        // The mode the frame leaves in drawState, which can differ from the one the camera kernel
        // asked for.
        return world.drawState.renderMode;
    }
};

TEST_F(kglDrawSceneTest, AnOverrunFrameLowersTheRenderModeOnlyWithAdaptiveRedraw)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    Kernel(camera).renderMode = RENDER_MATERIALS;
    // At 10 frames per second the expectations below put the limit at 100 ms: a 101 ms frame
    // lowers the mode, a 100 ms frame keeps it.
    world.minFramesPerSecond = 10;
    world.drawState.reserve = 0;

    // With adaptive redraw on, an overrun from RENDER_MATERIALS lands on RENDER_SHADED; switched
    // off, the same overrun changes nothing.
    world.adaptiveRedraw = 1;
    EXPECT_EQ(RenderModeAfter(101, camera), RENDER_SHADED);
    EXPECT_EQ(RenderModeAfter(100, camera), RENDER_MATERIALS);
    world.adaptiveRedraw = 0;
    EXPECT_EQ(RenderModeAfter(101, camera), RENDER_MATERIALS);

    world.adaptiveRedraw = 1;
    // One overrun lowers the mode by a single step, shaded to wire to boxes; boxes is the floor
    // and zebra is never lowered.
    const struct { int32_t from, to; } steps[] = {{RENDER_SHADED, RENDER_WIRE}, {RENDER_WIRE, RENDER_BOXES},
                                                  {RENDER_BOXES, RENDER_BOXES}, {RENDER_ZEBRA, RENDER_ZEBRA}};
    for (const auto& s : steps) {
        // 500 ms is far past the 100 ms limit, so each case overruns.
        Kernel(camera).renderMode = s.from;
        EXPECT_EQ(RenderModeAfter(500, camera), s.to) << s.from;
    }
}

TEST_F(kglDrawSceneTest, CameraFlagsFollowTheCameraKindTheDisplayFlagsAndTheDrawType)
{
    // This leaf serves as the construction plane in the cases that set withCPlane.
    kglLeaf* cplane = AddLeaf(8);
    const struct {
        int index;
        uint32_t displayFlags;
        bool withCPlane;
        int32_t drawType;
        uint32_t flags;
    } cases[] = {
        {TEST_PARALLEL_CAMERA, 0, false, 0, 0x1003},
        {TEST_PARALLEL_CAMERA, DRAW_PARALLEL_FLAT, false, 0, 0x1001},
        {TEST_PERSPECTIVE_CAMERA, 0, false, 0, 0x1003},
        {TEST_PERSPECTIVE_CAMERA, DRAW_NO_GROUND_GRID, false, 0, 0x1001},
        {TEST_PERSPECTIVE_CAMERA, 0, true, 0, 0x1001},
        {TEST_PARALLEL_CAMERA, 0, false, 4, 1},
        {TEST_PERSPECTIVE_CAMERA, 0, false, 4, 1},
    };
    // Each case adds its own camera and deletes it at the end, so the cameras of earlier cases are
    // gone from the tree.
    for (const auto& c : cases) {
        kglLeaf* camera = AddLeaf(c.index);
        world.displayFlags = c.displayFlags;
        world.currentCPlane = c.withCPlane ? cplane : nullptr;
        // ASSERT because the set-up check below needs a drawn frame.
        ASSERT_EQ(world.DrawScene(camera, nullptr, nullptr, c.drawType, 0, nullptr), 1);
        ASSERT_FALSE(Kernel(camera).setups.empty());
        // The last set-up of the frame holds the flags. With draw type 0 both camera kinds give
        // 0x1003 by default and 0x1001 once the matching display flag or a construction plane is
        // set; draw type 4 gives 1 for both kinds.
        EXPECT_EQ(Kernel(camera).setups.back(), c.flags) << "camera " << c.index << " draw type " << c.drawType;
        camera->Delete();
    }
    // Cleared so that the world holds no pointer to the plane leaf after the test.
    world.currentCPlane = nullptr;
}

TEST_F(kglDrawSceneTest, OnlyCamerasDraw)
{
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 1, 0});
    // A plain leaf and the root group are both refused with 0, and UpdateViewXform refuses the
    // leaf in the same way.
    EXPECT_EQ(world.DrawScene(leaf, nullptr, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(world.DrawScene(world.GetRootGroup(), nullptr, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(world.UpdateViewXform(leaf), 0);
    // None of the refused calls reached the display.
    EXPECT_TRUE(display.Records().empty());
    // With no display library set, even a camera is refused.
    kglSetLorix(nullptr);
    EXPECT_EQ(world.DrawScene(AddLeaf(TEST_PARALLEL_CAMERA), nullptr, nullptr, 0, 0, nullptr), 0);
}

TEST_F(kglDrawSceneTest, TheTreeDrawsInTheBatchPassWithTheCameraLeftOut)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    kglLeaf* leaf = AddGeometry({0, 0, 0}, {1, 1, 0});
    Kernel(camera).renderMode = RENDER_TEXTURED;
    Kernel(camera).cameraLines = 3;
    Kernel(camera).cameraZebra = 1;
    // 77 is there only to be overwritten: after the frame, the out transform carries the width of
    // drawState's view transform.
    kglLX_ViewXform out;
    out.width = 77;
    ASSERT_EQ(world.DrawScene(camera, nullptr, nullptr, 0, 0, &out), 1);

    EXPECT_EQ(world.drawState.currentCamera, camera);
    EXPECT_EQ(world.drawState.renderMode, RENDER_SHADED);  // no texture to show
    EXPECT_EQ(world.drawState.cameraLines, 3);
    EXPECT_EQ(world.drawState.cameraZebra, 1);
    EXPECT_EQ(out.width, world.drawState.viewXform.width);
    // The camera is left out of the batch pass, and the one geometry leaf gets exactly one draw
    // message.
    EXPECT_EQ(Kernel(camera).Count(LK_MSG_DRAW), 0);
    ASSERT_EQ(Kernel(leaf).Count(LK_MSG_DRAW), 1);
    EXPECT_EQ(world.drawState.drawnLeaves, 1);
    EXPECT_TRUE(world.GetRootGroup()->flags & NODE_FLAG_DRAWN);
    // The depth range covers the scene.
    EXPECT_LE(Kernel(camera).depthBox.vMin.x, 0);
    EXPECT_GE(Kernel(camera).depthBox.vMax.y, 1);
}

TEST_F(kglDrawSceneTest, TheFrameReportsItsProgressOverTheLeavesItCounts)
{
    // Static so that the lambda, which captures nothing, can reach it.
    static std::vector<std::pair<int32_t, intptr_t>> reports;
    reports.clear();
    // Keeps each report's first and third arguments.
    world.SetCallback([](int32_t a, intptr_t, intptr_t c) {
        reports.push_back({a, c});
        return 0;
    });
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    AddGeometry({0, 0, 0}, {1, 1, 0});
    AddGeometry({0, 0, 0}, {1, 1, 0});
    world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_FALSE(reports.empty());
    // The first report carries 0 and the leaf count: one camera plus two geometries makes 3.
    EXPECT_EQ(reports.front(), std::pair(0, intptr_t(3)));  // the camera counts as a leaf
    // The last report carries 2 as its first value.
    EXPECT_EQ(reports.back().first, 2);
}

TEST_F(kglDrawSceneTest, ShadedFramesDrawTheToolBeforeTheTreeLineFramesAfter)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    AddGeometry({0, 0, 0}, {1, 1, 0});
    kglTestTool tool;
    // On its draw message the tool draws a single point at (9, 9, 9), which is how its place in
    // the frame's order is seen.
    tool.onMessage = [](kglTestTool&, uint32_t message) {
        if (message != MT_MSG_DRAW)
            return;
        kglGetLorix()->BeginPrimitive(kglLX_Points, 1);
        kglGetLorix()->AddVertex3(9, 9, 9);
        kglGetLorix()->EndPrimitive();
    };
    for (int32_t mode : {RENDER_SHADED, RENDER_WIRE}) {
        display.ClearRecords();
        Kernel(camera).renderMode = mode;
        // Draw type 1, with the tool passed in.
        world.DrawScene(camera, &tool, nullptr, 1, 0, nullptr);
        std::vector<kglLX_Primitives> kinds;
        // Only points and triangles are kept, so other primitives, such as the background, don't
        // enter the order. In a shaded frame the tool's point comes before the tree's triangles;
        // in a wire frame it comes after them.
        for (const auto& p : display.Primitives())
            if (p.kind == kglLX_Points || p.kind == kglLX_Triangles)
                kinds.push_back(p.kind);
        // The first point is the feedback measured for the depth range.
        if (mode == RENDER_SHADED)
            EXPECT_EQ(kinds, (std::vector{kglLX_Points, kglLX_Points, kglLX_Triangles}));
        else
            EXPECT_EQ(kinds, (std::vector{kglLX_Points, kglLX_Triangles, kglLX_Points}));
    }
}

TEST_F(kglDrawSceneTest, LineFramesOfTheFirstDrawTypesHaveAGradientOthersAClearedBackground)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    // The gradient is recognised by this colour on its first vertex.
    world.drawState.backgroundColor = {0.1, 0.2, 0.3, 1};
    for (int32_t drawType : {0, 3}) {
        display.ClearRecords();
        world.DrawScene(camera, nullptr, nullptr, drawType, 0, nullptr);
        bool gradient = false;
        // A 4-vertex triangle fan whose first colour is the background colour is taken as the
        // gradient.
        for (const auto& p : display.Primitives())
            gradient |= p.kind == kglLX_TriangleFan && p.vertices.size() == 4 &&
                        p.colours[0] == world.drawState.backgroundColor;
        EXPECT_EQ(gradient, drawType == 0);
        // The last draw buffer set is the front buffer for draw type 3 and the back buffer for
        // draw type 0.
        EXPECT_EQ(display.StateValues(kglLX_StateDrawBuffer).back(), drawType == 3 ? kglLX_FrontBuffer : kglLX_BackBuffer);
    }
}

TEST_F(kglDrawSceneTest, UpdateViewXformSetsUpTheCameraAndStoresTheModelView)
{
    kglLeaf* camera = AddLeaf(TEST_PARALLEL_CAMERA);
    kglLX_ViewXform xform;
    // The display's model-view gets a translation, so the stored matrix matches only if it was
    // copied from the display.
    xform.modelView.Translate({0, 0, -4, 1});
    display.SetViewXform(xform);
    EXPECT_EQ(world.UpdateViewXform(camera), 1);
    // Here the camera's set-up flags are CAMERA_SETUP_PROJECTION and nothing more.
    EXPECT_EQ(Kernel(camera).setups.back(), uint32_t(CAMERA_SETUP_PROJECTION));
    EXPECT_EQ(world.drawState.modelView, xform.modelView);
}

}  // namespace

namespace {

TEST_F(kglDrawSceneTest, PerspectiveLineFramesDrawTheGroundGridOrElseTheConstructionPlane)
{
    kglLeaf* camera = AddLeaf(TEST_PERSPECTIVE_CAMERA);
    AddGeometry({-1, -1, 0}, {1, 1, 0});
    world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr);
    // The grid's two axis lines through its origin, in the grid colour, 1.5 wide.
    bool axes = false;
    // The axis lines are told apart by their 4 vertices, the grid colour color13, and a first pair
    // mirrored in x at y 0.
    for (const auto& p : display.Primitives())
        axes |= p.kind == kglLX_Lines && p.vertices.size() == 4 && p.colours[0] == world.colors.color13 &&
                p.vertices[0].x == -p.vertices[1].x && p.vertices[0].y == 0;
    EXPECT_TRUE(axes);
    // A line width of 1.5 appears only while the grid is drawn.
    auto widths = display.StateValues(kglLX_StateLineWidth);
    EXPECT_NE(std::find(widths.begin(), widths.end(), 1.5), widths.end());

    kglLeaf* cplane = AddLeaf(8);
    Kernel(cplane).box.Set({0, 0, 0}, {1, 1, 0});
    world.currentCPlane = cplane;
    display.ClearRecords();
    world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr);
    // The plane leaf is drawn twice: first on its own with exactly DRAW_CPLANE, then once more.
    ASSERT_EQ(Kernel(cplane).drawFlags.size(), 2u);
    EXPECT_EQ(Kernel(cplane).drawFlags[0], uint32_t(DRAW_CPLANE));  // then in the tree
    widths = display.StateValues(kglLX_StateLineWidth);
    // With a construction plane set, no 1.5 width appears, so the grid was not drawn.
    EXPECT_EQ(std::find(widths.begin(), widths.end(), 1.5), widths.end());
    world.currentCPlane = nullptr;
}

TEST_F(kglDrawSceneTest, PerspectiveFramesFogTheSceneFromItsCentreToItsFarSide)
{
    kglLeaf* camera = AddLeaf(TEST_PERSPECTIVE_CAMERA);
    AddGeometry({0, 0, -4}, {2, 2, -2});
    world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr);
    // The scene box runs from (0, 0, -4) to (2, 2, 0): the camera's empty box counts as the
    // origin. Its centre lies 2 in front of the eye, its diagonal is the root of 24.
    auto ranges = display.RecordsOf(kglLX_RecordOp::State);
    // Only the fog-range state records are kept.
    std::erase_if(ranges, [](const kglLX_Record& r) { return r.code != kglLX_StateFogRange; });
    ASSERT_EQ(ranges.size(), 1u);
    // The range starts at the centre's distance, 2, and ends at that distance plus the whole
    // diagonal, about 2 + 4.899.
    EXPECT_DOUBLE_EQ(ranges[0].value.x, 2);
    EXPECT_DOUBLE_EQ(ranges[0].value.y, std::sqrt(24.0) + 2);
    auto colours = display.RecordsOf(kglLX_RecordOp::State);
    bool whiteFog = false;
    // The fog colour is white with an alpha of 0.3.
    for (const auto& r : colours)
        whiteFog |= r.code == kglLX_StateFogColor && r.value == kglVector4(1, 1, 1, 0.3);
    EXPECT_TRUE(whiteFog);
    // Fog and blending are both off again once the frame is done.
    EXPECT_EQ(display.IsServiceEnabled(kglLX_Fog), 0);
    EXPECT_EQ(display.IsServiceEnabled(kglLX_Blend), 0);

    display.ClearRecords();
    // A parallel camera sets no fog range at all.
    world.DrawScene(AddLeaf(TEST_PARALLEL_CAMERA), nullptr, nullptr, 0, 0, nullptr);
    EXPECT_TRUE(display.StateValues(kglLX_StateFogRange).empty());
}

TEST_F(kglDrawSceneTest, ResetReleasesTheBackgroundTexture)
{
    kglImage image;
    ASSERT_EQ(image.Set(4, 4, 2), 1);
    world.drawState.backgroundTexture = display.CreateTexture(image, 4, 0);
    ASSERT_NE(world.drawState.backgroundTexture, nullptr);
    // Copied because Reset clears the field that the deleted handle is compared with.
    const kglLX_Texture texture = world.drawState.backgroundTexture;
    world.Reset();
    const auto deleted = display.RecordsOf(kglLX_RecordOp::DeleteTexture);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].object, texture);
    EXPECT_EQ(world.drawState.backgroundTexture, nullptr);
    // A second reset has nothing left to release.
    world.Reset();
    EXPECT_EQ(display.RecordsOf(kglLX_RecordOp::DeleteTexture).size(), 1u);
}

class kglBackgroundSphereTest : public kglGLWorldTest
{
};

TEST_F(kglBackgroundSphereTest, MaterialFramesOfPerspectiveCamerasWithABackgroundDrawTheSphereRoundTheEye)
{
    kglLeaf* camera = AddLeaf(TEST_PERSPECTIVE_CAMERA);
    Kernel(camera).renderMode = RENDER_MATERIALS;
    Kernel(camera).camera.eye = {1, 2, 3, 1};
    // The recording display wraps the fixture's display, so this test sees the sphere's calls.
    kglRecordingLorix recording(lorix, 0);
    kglSetLorix(&recording);
    world.drawState.backgroundTexture = reinterpret_cast<kglLX_Texture>(uintptr_t(77));
    ASSERT_EQ(world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr), 1);

    // The sphere is drawn by executing exactly one display list.
    EXPECT_EQ(recording.RecordsOf(kglLX_RecordOp::ExecuteList).size(), 1u);
    auto translations = recording.RecordsOf(kglLX_RecordOp::Translate);
    // The sphere is moved to the eye at (1, 2, 3) and scaled by 10 in every axis.
    ASSERT_EQ(translations.size(), 1u);
    EXPECT_EQ(translations[0].value, kglVector4(1, 2, 3, 0));
    auto scales = recording.RecordsOf(kglLX_RecordOp::Scale);
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_EQ(scales[0].value, kglVector4(10, 10, 10, 0));
    // A frame that draws the sphere sets up the camera without the ground-grid bit.
    EXPECT_EQ(Kernel(camera).setups.back() & CAMERA_SETUP_GROUND_GRID, 0u);
    // The depth box is widened to hold the sphere around the eye.
    EXPECT_GE(Kernel(camera).depthBox.vMax.z, 14);
    EXPECT_LE(Kernel(camera).depthBox.vMin.x, -10);
    // Texturing is off again after the sphere.
    EXPECT_EQ(recording.IsServiceEnabled(kglLX_Texture2D), 0);

    // Without the texture the frame has no sphere.
    world.drawState.backgroundTexture = nullptr;
    recording.ClearRecords();
    world.DrawScene(camera, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_TRUE(recording.RecordsOf(kglLX_RecordOp::ExecuteList).empty());
}

}  // namespace
