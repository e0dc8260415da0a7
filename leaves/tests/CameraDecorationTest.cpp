// What cameras draw while they set up a view: the background image quads of both kinds and
// fits, the perspective camera's frame, and the parallel camera's snapping grid.
#include <cmath>

#include "kglLeafKindTestWorld.h"
#include "scene/kglCameraData.h"
#include "leaves/LK_ParaCamera.h"
#include "leaves/LK_PerspCamera.h"

namespace {

// Frame plus projection: the set-up flags most tests pass.
constexpr uint32_t kFrame = CAMERA_SETUP_FRAME | CAMERA_SETUP_PROJECTION;
// A made-up non-null handle that stands in for a loaded picture. No texture is created for it.
const kglLX_Texture kPicture = reinterpret_cast<kglLX_Texture>(0x51);

class DecorationTest : public kglDepthLeafKindTest {
protected:
    void TearDown() override
    {
        // The handle is cleared from every image taken before the base TearDown runs, so the
        // cameras no longer hold it.
        for (kglLKLD_CamBkImg* image : images)
            image->texture = nullptr;
        kglDepthLeafKindTest::TearDown();
    }

    kglLeaf* Camera(int kind, const kglVector4& eye = {0, 0, 10, 1})
    {
        kglLeaf* camera = Add(kind);
        auto* d = reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
        d->eye = eye;
        d->target = {0, 0, 0, 1};
        d->up = {0, 1, 0, 1};
        SetSceneBox({-1, -1, -1, 1}, {1, 1, 1, 1});
        // Both aspects are set to 640 by 480, which the perspective numbers below depend on.
        world.drawState.imageAspect = world.drawState.viewAspect = 640.0 / 480.0;
        return camera;
    }
    kglLKLD_CamBkImg& Image(kglLeaf* camera)
    {
        // LK_MSG_GET_BKIMG answers a pointer to the camera's own background image, so changes made
        // through it reach the camera. Each image is remembered for TearDown.
        auto* image = reinterpret_cast<kglLKLD_CamBkImg*>(camera->SendKernel(LK_MSG_GET_BKIMG));
        image->texture = kPicture;
        images.push_back(image);
        return *image;
    }
    std::vector<kglRecordingLorix::Primitive> Drawn(kglLX_Primitives kind) const
    {
        std::vector<kglRecordingLorix::Primitive> out;
        for (const auto& p : display.Primitives())
            if (p.kind == kind)
                out.push_back(p);
        // Keeps the recorded order, so index 0 is the first primitive of that kind.
        return out;
    }
    // The corners of the one background quad drawn, in (x, y).
    std::vector<kglVector2> Quad() const
    {
        std::vector<kglVector2> corners;
        auto fans = Drawn(kglLX_TriangleFan);
        // Exactly one triangle fan is expected. With none, an empty list is returned and
        // ExpectCorners fails on the size.
        EXPECT_EQ(fans.size(), 1u);
        if (!fans.empty())
            for (const kglVector4& v : fans[0].vertices)
                corners.push_back({v.x, v.y});
        return corners;
    }

    std::vector<kglLKLD_CamBkImg*> images;
};

void ExpectCorners(const std::vector<kglVector2>& got, const std::vector<kglVector2>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
        // Corners are compared in order, not as a set, so a change in winding or in the start
        // corner also fails.
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << "corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << "corner " << i;
    }
}

TEST_F(DecorationTest, PerspectiveBackgroundQuadPerFit)
{
    // The picture's half extents at the near plane of the 640 x 480 view over [-1, 1]^3.
    const double x = 2.97, y = 2.2275;
    // x / y = 2.97 / 2.2275 = 4/3, the 640 by 480 aspect.
    kglLeaf* camera = Camera(kglPerspCameraKind);
    kglLKLD_CamBkImg& image = Image(camera);
    // The offset and centred cases expect quarter-turned corners. The stretched case expects the
    // plain frame from (-x, -y) counterclockwise.
    image.rotation = 90;
    const struct {
        int32_t fit;
        double scale, offset;
        std::vector<kglVector2> corners;
    } cases[] = {
        {CAMBKIMG_FIT_OFFSET, 0.5, 0.5, {{0, 0}, {0, -x}, {y, -x}, {y, 0}}},
        {CAMBKIMG_FIT_CENTRED, 1, 0, {{-y, x}, {-y, -x}, {y, -x}, {y, x}}},
        {CAMBKIMG_FIT_STRETCHED, 1, 0, {{-x, -y}, {x, -y}, {x, y}, {-x, y}}},
    };
    for (const auto& c : cases) {
        image.fit = c.fit;
        image.widthScale = image.heightScale = c.scale;
        image.xOffset = image.yOffset = c.offset;
        display.ClearRecords();
        camera->SendKernel(LK_MSG_SETUP_CAMERA, kFrame);
        SCOPED_TRACE(c.fit);
        ExpectCorners(Quad(), c.corners);
        kglLX_Record ortho = Recorded(kglLX_RecordOp::Ortho).front();
        // The ortho half width is 1.1 × x = 3.267 whatever the fit: the same as the perspective
        // frustum's half width for this view.
        EXPECT_NEAR(ortho.value.y, 1.1 * x, 1e-5);
    }

    // Attached to the model, or asked while picking: the perspective camera draws none.
    image.placement = CAMBKIMG_ATTACHED_TO_MODEL;
    display.ClearRecords();
    camera->SendKernel(LK_MSG_SETUP_CAMERA, kFrame);
    // Once attached to the model, the perspective camera draws no quad.
    EXPECT_TRUE(Drawn(kglLX_TriangleFan).empty());
    image.placement = CAMBKIMG_FIXED_TO_VIEW;
    display.ClearRecords();
    // Picking suppresses the quad even for an image fixed to the view.
    camera->SendKernel(LK_MSG_SETUP_CAMERA, kFrame | CAMERA_SETUP_PICKING);
    EXPECT_TRUE(Drawn(kglLX_TriangleFan).empty());
}

TEST_F(DecorationTest, ParallelBackgroundQuadPerFitAndPlacement)
{
    kglLeaf* camera = Camera(kglParaCameraKind);
    // This overrides the 4/3 aspect set in Camera, so the view is 2 wide to 1 high.
    world.drawState.viewAspect = 2;
    kglLKLD_CamBkImg& image = Image(camera);
    image.placement = CAMBKIMG_FIXED_TO_VIEW;
    image.rotation = 90;
    image.xOffset = 1;
    image.widthScale = 2;
    image.heightScale = 1;
    const struct {
        int32_t fit;
        kglVector4 ortho;
        std::vector<kglVector2> corners;
    } cases[] = {
        {CAMBKIMG_FIT_OFFSET, {0, 2, 0, 1}, {{1, 0}, {1, -2}, {2, -2}, {2, 0}}},
        {CAMBKIMG_FIT_CENTRED, {-2, 2, -1, 1}, {{0, 2}, {0, -2}, {2, -2}, {2, 2}}},
        {CAMBKIMG_FIT_STRETCHED, {0, 1, 0, 1}, {{1, 0}, {1, -1}, {2, -1}, {2, 0}}},
    };
    for (const auto& c : cases) {
        image.fit = c.fit;
        display.ClearRecords();
        camera->SendKernel(LK_MSG_SETUP_CAMERA, kFrame);
        SCOPED_TRACE(c.fit);
        ExpectCorners(Quad(), c.corners);
        // Each fit also records its own ortho box: (0, 2, 0, 1) offset, (-2, 2, -1, 1) centred,
        // (0, 1, 0, 1) stretched.
        EXPECT_EQ(Recorded(kglLX_RecordOp::Ortho).front().value, c.ortho);
    }

    // Attached to the model: in model units on the plane of the view's right and up
    // directions through the origin, which the depth range then covers.
    image.placement = CAMBKIMG_ATTACHED_TO_MODEL;
    image.fit = CAMBKIMG_FIT_CENTRED;
    image.rotation = 0;
    image.xOffset = 0;
    display.ClearRecords();
    camera->SendKernel(LK_MSG_SETUP_CAMERA, kFrame);
    ExpectCorners(Quad(), {{-1, -0.5}, {1, -0.5}, {1, 0.5}, {-1, 0.5}});
    // This placement records a single ortho, the same count as for the view-fixed fits.
    EXPECT_EQ(Recorded(kglLX_RecordOp::Ortho).size(), 1u);
}

TEST_F(DecorationTest, PerspectiveFrameOutlinesThePictureOverEverything)
{
    kglLeaf* camera = Camera(kglPerspCameraKind);
    camera->SendKernel(LK_MSG_SETUP_CAMERA, kFrame);
    auto loops = Drawn(kglLX_LineLoop);
    ASSERT_EQ(loops.size(), 1u);
    // The frame lies at 1.001 times the near distance of 8.91 in front of the eye at z 10: z = 10
    // - 8.91891 = 1.08109.
    const double x = 2.97, y = 2.2275, z = 10 - 8.91 * 1.001;
    const kglVector4 want[4] = {{-x, -y, z, 1}, {-x, y, z, 1}, {x, y, z, 1}, {x, -y, z, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(loops[0].vertices[i].x, want[i].x, 1e-5);
        EXPECT_NEAR(loops[0].vertices[i].y, want[i].y, 1e-5);
        EXPECT_NEAR(loops[0].vertices[i].z, want[i].z, 1e-5);
    }
    EXPECT_EQ(loops[0].colours[0], kglVector4(1, 1, 1, 1));
    // Besides the loop, one points primitive is drawn.
    EXPECT_EQ(Drawn(kglLX_Points).size(), 1u);
    EXPECT_EQ(display.StateValues(kglLX_StateLineStipple), std::vector<double>{0x10});
    // Depth testing switches to Always for the frame and back to Less afterwards, so the frame
    // shows over the model while later drawing is depth-tested again.
    EXPECT_EQ(display.StateValues(kglLX_StateDepthFunc), (std::vector<double>{kglLX_Always, kglLX_Less}));

    display.ClearRecords();
    camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PICKING | CAMERA_SETUP_PROJECTION);
    // Picking without CAMERA_SETUP_FRAME draws no frame.
    EXPECT_TRUE(Drawn(kglLX_LineLoop).empty());
}

class GridTest : public DecorationTest {
protected:
    void SetUp() override
    {
        DecorationTest::SetUp();
        // 10 pixels to a model unit in a 200 x 100 view centred on the origin.
        kglLX_ViewXform xform;
        xform.width = 200;
        xform.height = 100;
        xform.combined.m[0] = 0.1;
        xform.combined.m[5] = 0.2;
        display.SetViewXform(xform);
    }
    kglLeaf* GridCamera(const kglVector4& eye)
    {
        kglLeaf* camera = Camera(kglParaCameraKind, eye);
        // A parallel zoom of 10 with aspect 2 gives a view 20 units wide and 10 high (compare zoom
        // 4 giving the ortho (-4, 4, -2, 2) in CameraKindTest).
        reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA))->zoom = 10;
        world.drawState.viewAspect = 2;
        return camera;
    }
    static constexpr uint32_t kGridFrame = kFrame | CAMERA_SETUP_GROUND_GRID;
};

TEST_F(GridTest, LevelsCloserThanEightPixelsAreLeftOutTheAxesStay)
{
    kglLeaf* camera = GridCamera({0, 0, 10, 1});
    for (kglGridLevel& level : world.snap.levels)
        level.color.w = 0.7;
    world.snap.currentLevel = 3;
    camera->SendKernel(LK_MSG_SETUP_CAMERA, kGridFrame);

    // Level 0 (0.1, a pixel apart) is left out; levels 1 and 3 draw lines, level 2 crosses.
    auto lines = Drawn(kglLX_Lines);
    ASSERT_EQ(lines.size(), 4u);
    // At spacing 1, the 20 by 10 view holds 20 + 10 lines of two vertices each. The drawn alpha of
    // 0.2 differs from the level's 0.7.
    EXPECT_EQ(lines[0].vertices.size(), 2u * (20 + 10));
    EXPECT_EQ(lines[0].colours[0].w, 0.2);
    // The third primitive is level 2's crosses, in the world's color13.
    EXPECT_EQ(lines[2].colours[0], world.colors.color13);
    EXPECT_TRUE(Drawn(kglLX_Points).empty());
    for (const kglGridLevel& level : world.snap.levels)
        EXPECT_EQ(level.color.w, 0.7);
    EXPECT_EQ(world.snap.currentLevel, 3);
    // Drawing the grid neither changes the current level nor turns grid snapping on.
    EXPECT_EQ(world.snap.flags & SNAP_GRID, 0);

    for (kglGridLevel& level : world.snap.levels)
        level.spacing = {0.5, 0.5, 0.5, 1};
    display.ClearRecords();
    camera->SendKernel(LK_MSG_SETUP_CAMERA, kGridFrame);
    lines = Drawn(kglLX_Lines);
    ASSERT_EQ(lines.size(), 1u);
    // What remains is one line list of 4 vertices in color13: the two axes.
    EXPECT_EQ(lines[0].vertices.size(), 4u);
    EXPECT_EQ(lines[0].colours[0], world.colors.color13);

    display.ClearRecords();
    camera->SendKernel(LK_MSG_SETUP_CAMERA, kFrame);
    // Without CAMERA_SETUP_GROUND_GRID no lines are drawn at all.
    EXPECT_TRUE(Drawn(kglLX_Lines).empty());
}

TEST_F(GridTest, TheGridPlaneLiesAcrossTheMainAxisOfTheView)
{
    // Ties go to z over the others and to y over x.
    const struct {
        kglVector4 eye;
        int normal;
    } cases[] = {{{10, 10, 10, 1}, 2}, {{10, 10, 0, 1}, 1}, {{10, 1, 2, 1}, 0}};
    for (const auto& c : cases) {
        kglLeaf* camera = GridCamera(c.eye);
        display.ClearRecords();
        camera->SendKernel(LK_MSG_SETUP_CAMERA, kGridFrame);
        auto lines = Drawn(kglLX_Lines);
        ASSERT_FALSE(lines.empty());
        const double depth = lines[0].vertices[0].GetAt(c.normal);
        for (const kglVector4& v : lines.back().vertices)
            EXPECT_NEAR(v.GetAt(c.normal), depth, 1e-5) << c.normal;
    }
}

}  // namespace
