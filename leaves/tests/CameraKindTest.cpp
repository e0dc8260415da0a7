// The camera kinds: lens and zoom, clamps, both projection set-ups with their depth ranges and
// view information, fitting, the home view, and the records with their older layouts.
#include <cmath>

#include "kglLeafKindTestWorld.h"
#include "scene/kglApplication.h"
#include "scene/kglCameraData.h"
#include "leaves/LK_CPlane.h"
#include "leaves/LK_ParaCamera.h"
#include "leaves/LK_PerspCamera.h"
#include "scene/tests/StreamFile.h"

namespace {

kglCameraData& Data(kglLeaf* leaf)
{
    // LK_MSG_GET_DATA answers the camera's data. The reference writes straight into the leaf's
    // kernel.
    return *reinterpret_cast<kglCameraData*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

// Only x, y and z are compared; w is ignored.
void ExpectNear(const kglVector4& a, const kglVector4& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Sets the application's render size for one scope. The destructor restores 640 by 480, the size
// the other tests assume, for example the default lens of 54.
class RenderSize {
public:
    RenderSize(uint32_t w, uint32_t h)
    {
        kglGetApplication()->renderWidth = w;
        kglGetApplication()->renderHeight = h;
    }
    ~RenderSize()
    {
        kglGetApplication()->renderWidth = 640;
        kglGetApplication()->renderHeight = 480;
    }
};

class CameraTest : public kglDepthLeafKindTest {
protected:
    // A camera at eye (0, 0, 10) looking at the origin with up +y, over the box [-1, 1]^3.
    kglLeaf* LookDown(int kind)
    {
        kglLeaf* camera = Add(kind);
        kglCameraData& d = Data(camera);
        d.eye = {0, 0, 10, 1};
        d.target = {0, 0, 0, 1};
        d.up = {0, 1, 0, 1};
        SetSceneBox({-1, -1, -1, 1}, {1, 1, 1, 1});
        return camera;
    }
    kglLX_Record LastProjection(kglLX_RecordOp op)
    {
        auto records = Recorded(op);
        EXPECT_FALSE(records.empty());
        // With nothing recorded, the EXPECT fails and a default record is returned so the caller
        // can still read fields.
        return records.empty() ? kglLX_Record() : records.back();
    }
};

TEST_F(CameraTest, LensFollowsZoomAndRenderSize)
{
    const struct {
        uint32_t w, h;
        double zoom, lens;
    } cases[] = {{640, 480, 2, 54}, {480, 640, 2, 72}, {640, 480, 1, 27}, {480, 480, 1, 36}};
    for (const auto& c : cases) {
        RenderSize size(c.w, c.h);
        EXPECT_DOUBLE_EQ(kglCameraLensFromZoom(c.zoom), c.lens) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(kglCameraZoomFromLens(c.lens), c.zoom) << c.w << "x" << c.h;
    }
    kglLeaf* camera = Add(kglPerspCameraKind);
    // A new perspective camera starts at lens 54, which is zoom 2 at the restored 640 by 480.
    EXPECT_DOUBLE_EQ(Data(camera).lens, 54.0);
}

TEST_F(CameraTest, ClampsZoomAndEyeDistanceKeepingTheDirection)
{
    kglLeaf* camera = LookDown(kglPerspCameraKind);
    kglCameraData& d = Data(camera);
    d.zoom = 0.05;
    d.target = {1, 2, 3, 1};
    d.eye = d.target + kglVector4(0, 1.2e7, 1.6e7, 1);
    EXPECT_EQ(camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION), 1);
    EXPECT_DOUBLE_EQ(d.zoom, 0.1);
    EXPECT_DOUBLE_EQ(d.lens, kglCameraLensFromZoom(0.1));
    // Zoom 0.05 is raised to 0.1 and the lens follows it. The eye, 2e7 from the target along (0,
    // 0.6, 0.8), is pulled in to 1e7 along the same direction: (0, 0.6e7, 0.8e7).
    ExpectNear(d.eye, d.target + kglVector4(0, 0.6e7, 0.8e7, 1), 1e-6);

    d.zoom = 2e7;
    d.eye = d.target + kglVector4(0.01, 0, 0, 1);
    // LK_MSG_INVALIDATE applies the same clamps: zoom 2e7 is cut to 1e7, an eye 0.01 away is
    // pushed out to 0.1, and the leaf is marked changed.
    camera->SendKernel(LK_MSG_INVALIDATE);
    EXPECT_DOUBLE_EQ(d.zoom, 1e7);
    ExpectNear(d.eye, d.target + kglVector4(0.1, 0, 0, 1));
    EXPECT_TRUE(camera->leafFlags & LEAF_FLAG_CHANGED);

    d.eye = d.target;
    camera->SendKernel(LK_MSG_INVALIDATE);
    // An eye on the target has no direction to scale along and is left there.
    EXPECT_EQ(d.eye, d.target);

    kglLeaf* parallel = Add(kglParaCameraKind);
    for (double extent : {1e-6, 6e6}) {
        Data(parallel).zoom = extent;
        parallel->SendKernel(LK_MSG_INVALIDATE);
        // The parallel zoom is held within [0.0001, 5e6].
        EXPECT_DOUBLE_EQ(Data(parallel).zoom, extent < 1 ? 0.0001 : 5000000.0);
    }
}

TEST_F(CameraTest, PerspectiveFrustumDepthRangeAndViewInfo)
{
    kglLeaf* camera = LookDown(kglPerspCameraKind);
    world.drawState.imageAspect = world.drawState.viewAspect = 640.0 / 480.0;
    EXPECT_EQ(camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION), 1);
    kglLX_Record p = LastProjection(kglLX_RecordOp::Perspective);
    EXPECT_NEAR(p.value.x, -3.267, 1e-5);
    EXPECT_NEAR(p.value.y, 3.267, 1e-5);
    EXPECT_NEAR(p.value.z, -2.45025, 1e-5);
    EXPECT_NEAR(p.value.w, 2.45025, 1e-5);
    // The box's nearest face is 9 from the eye and its farthest 11, giving near 9 × 0.99 = 8.91
    // and far 11 × 1.01 = 11.11. The half width is 3.267 and the half height 3.267 × 0.75 =
    // 2.45025.
    EXPECT_NEAR(p.value2.x, 8.91, 1e-5);
    EXPECT_NEAR(p.value2.y, 11.11, 1e-5);
    EXPECT_EQ(world.viewInfo.nViewKind, 3);
    EXPECT_EQ(world.viewInfo.bHasEye, 1);
    ExpectNear(world.viewInfo.vEye, {0, 0, 10, 1});
    ExpectNear(world.viewInfo.vDir, {0, 0, -1, 1});

    kglWorldViewInfo asked;
    EXPECT_EQ(camera->SendKernel(LK_MSG_GET_VIEWER, &asked), 1);
    EXPECT_EQ(asked.nViewKind, 3);
    // Without a place to write to, LK_MSG_GET_VIEWER answers 0.
    EXPECT_EQ(camera->SendKernel(LK_MSG_GET_VIEWER, nullptr), 0);

    // Corners behind the eye: the nearest plane the depth buffer resolves.
    SetSceneBox({-1, -1, -1, 1}, {1, 1, 12, 1});
    for (uint32_t bits : {24u, 16u}) {
        display.depthBits = bits;
        camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION);
        // With the box reaching past the eye at z 10, near falls to a floor tied to the depth
        // bits: 0.01089 with 24 bits and ten times that with 16.
        EXPECT_NEAR(LastProjection(kglLX_RecordOp::Perspective).value2.x, bits == 24 ? 0.01089 : 0.1089, 1e-7);
    }

    // An empty scene still gets a depth range.
    world.GetBoundingBoxCache()->Reset();
    camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION);
    // An empty cache still gives a far plane, here 2.02.
    EXPECT_NEAR(LastProjection(kglLX_RecordOp::Perspective).value2.y, 2.02, 1e-6);
}

TEST_F(CameraTest, PerspectiveCameraWithoutLeafSetsNothingUp)
{
    kglLeafKernel* kernel = kglCreateKernelByKind(kglPerspCameraKind);
    // A kernel made without a leaf answers 0 and records no projection.
    EXPECT_EQ(kernel->Send(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION), 0);
    EXPECT_TRUE(Recorded(kglLX_RecordOp::Perspective).empty());
    kernel->Send(LK_MSG_RELEASE);
}

TEST_F(CameraTest, ParallelOrthoDepthRangeAndViewKind)
{
    kglLeaf* camera = LookDown(kglParaCameraKind);
    Data(camera).zoom = 4;
    world.drawState.viewAspect = 200.0 / 100.0;
    EXPECT_EQ(camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION), 1);
    kglLX_Record o = LastProjection(kglLX_RecordOp::Ortho);
    // Zoom 4 at aspect 2 gives half width 4 and half height 2. The depth range for the box, 2
    // deep, runs from 0 to 2.04.
    EXPECT_EQ(o.value, kglVector4(-4, 4, -2, 2));
    EXPECT_FLOAT_EQ(float(o.value2.x), 0.0f);
    EXPECT_FLOAT_EQ(float(o.value2.y), 2.04f);
    EXPECT_EQ(world.viewInfo.nViewKind, 2);
    // Looking straight down -z is view kind 2, without an eye.
    EXPECT_EQ(world.viewInfo.bHasEye, 0);

    Data(camera).eye = {0, 1, 10, 1};
    camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION);
    // An eye off the axis makes the view kind 3.
    EXPECT_EQ(world.viewInfo.nViewKind, 3);
    Data(camera).eye = {-10, 0, 0, 1};
    kglWorldViewInfo asked;
    camera->SendKernel(LK_MSG_GET_VIEWER, &asked);
    EXPECT_EQ(asked.nViewKind, 0);
    // Looking along x, LK_MSG_GET_VIEWER reports kind 0 into the given struct, and the world's
    // view information keeps the 3 from the last set-up.
    EXPECT_EQ(world.viewInfo.nViewKind, 3);
}

TEST_F(CameraTest, FitWithCoincidingEyeAndTargetLooksAlongTheDefaultDirection)
{
    kglLeaf* camera = Add(kglPerspCameraKind);
    kglCameraData& d = Data(camera);
    d.eye = d.target = {0, 0, 0, 1};
    kglBBox box;
    box.Set({1, 1, 1, 1}, {3, 3, 3, 1});
    camera->SendKernel(LK_MSG_FIT_BOX, &box);
    ExpectNear(d.target, {2, 2, 2, 1});
    // With no direction between eye and target, the fit looks along (-1, -0.5, -1.1) normalised,
    // centres the target on the box centre (2, 2, 2) and places the eye 6 away.
    kglVector4 dir = d.eye - d.target, expected{-1, -0.5, -1.1, 1};
    const double distance = dir.Normalize();
    expected.Normalize();
    ExpectNear(dir, expected);
    EXPECT_DOUBLE_EQ(distance, (1 + 2) * 2.0);

    // A box flat in both view directions leaves the camera as it was.
    d.eye = {0, 0, 10, 1};
    d.target = {0, 0, 0, 1};
    const kglCameraData before = d;
    box.Set({5, 5, -1, 1}, {5, 5, 1, 1});
    kglLeaf* parallel = Add(kglParaCameraKind);
    Data(parallel) = before;
    // A box that is flat in both x and y gives the fit nothing to size, so eye and zoom stay as
    // they were.
    parallel->SendKernel(LK_MSG_FIT_BOX, &box);
    EXPECT_EQ(Data(parallel).eye, before.eye);
    EXPECT_EQ(Data(parallel).zoom, before.zoom);
}

TEST_F(CameraTest, ParallelFitCentresAndSizesTheExtent)
{
    kglLeaf* camera = Add(kglParaCameraKind);
    kglCameraData& d = Data(camera);
    d.eye = {0, 0, 10, 1};
    kglBBox box;
    box.Set({0, 0, 0, 1}, {4, 2, 1, 1});
    camera->SendKernel(LK_MSG_FIT_BOX, &box);
    // Zoom 4.4 is 1.1 times the box's width of 4. The target moves to the box centre, and the eye
    // keeps its distance of 10 along +z.
    EXPECT_DOUBLE_EQ(d.zoom, 4.4);
    ExpectNear(d.target, {2, 1, 0.5, 1});
    ExpectNear(d.eye, {2, 1, 10.5, 1});
}

TEST_F(CameraTest, HomeViewRestoresOrCentresOnTheConstructionPlane)
{
    kglLeaf* camera = Add(kglParaCameraKind);
    kglCameraData& d = Data(camera);
    d.eye = {1, 2, 3, 1};
    d.target = {1, 2, 0, 1};
    d.zoom = 7;
    // Argument 1 stores the current view as home, and 0 restores it, eye and zoom included.
    camera->SendKernel(LK_MSG_HOME_VIEW, 1);
    d.eye = {9, 9, 9, 1};
    d.zoom = 1;
    camera->SendKernel(LK_MSG_HOME_VIEW, 0);
    EXPECT_EQ(d.eye, kglVector4(1, 2, 3, 1));
    EXPECT_EQ(d.zoom, 7);

    world.currentCPlane = Add(kglCPlaneKind);
    camera->SendKernel(LK_MSG_HOME_VIEW, 0);
    EXPECT_EQ(d.target, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(d.eye, kglVector4(0, 0, 3, 1));
    // With a current plane, home centres on it. The eye keeps the stored distance of 3 along +z,
    // and the zoom becomes √200, the diagonal of the default 10 by 10 plane.
    EXPECT_EQ(d.zoom, 14.142135623730951);
}

class CameraRecordTest : public CameraTest {
protected:
    // The kernel's record written by one camera and read by a fresh camera of the kind.
    kglLeaf* RoundTrip(kglLeaf* camera, uint32_t version, int* loaded = nullptr)
    {
        kglStream* out = file.OpenWrite();
        EXPECT_EQ(camera->SendKernel(LK_MSG_SAVE, out), 1);
        Bytes bytes = file.Contents();
        if (cut)
            bytes.resize(bytes.size() - cut);
        kglLeaf* copy = Add(camera->kindId);
        // The version is passed as the load's second argument. cut bytes are dropped from the end
        // first, which simulates a truncated record.
        const int answer = int(copy->SendKernel(LK_MSG_LOAD, file.OpenRead(bytes), version));
        if (loaded)
            *loaded = answer;
        file.Close();
        return copy;
    }
    StreamFile file;
    size_t cut = 0;
};

TEST_F(CameraRecordTest, BothKindsRoundTripTheirRecords)
{
    for (int kind : {kglPerspCameraKind, kglParaCameraKind}) {
        kglLeaf* camera = Add(kind);
        kglCameraData& d = Data(camera);
        d.eye = {1, 2, 3, 1};
        d.target = {4, 5, 6, 1};
        d.up = {0, 0, 1, 1};
        d.zoom = 3.5;
        camera->SendKernel(LK_MSG_SET_DISPLAY_MODE, 2);
        camera->SendKernel(LK_MSG_SET_DRAW_OPTION, 3);
        camera->SendKernel(LK_MSG_SET_ZEBRA_DIR, 1);
        auto* image = reinterpret_cast<kglLKLD_CamBkImg*>(camera->SendKernel(LK_MSG_GET_BKIMG));
        // A file that cannot be found still keeps its name, but the copy gets no texture.
        image->fileName = u"missing-picture.png";
        image->rotation = 30;
        int loaded = 0;
        kglLeaf* copy = RoundTrip(camera, 3000, &loaded);
        EXPECT_EQ(loaded, 1) << kind;
        EXPECT_EQ(Data(copy).eye, d.eye) << kind;
        EXPECT_EQ(Data(copy).target, d.target) << kind;
        EXPECT_EQ(Data(copy).up, d.up) << kind;
        EXPECT_EQ(Data(copy).zoom, 3.5) << kind;
        EXPECT_EQ(copy->SendKernel(LK_MSG_GET_DISPLAY_MODE), 2) << kind;
        EXPECT_EQ(copy->SendKernel(LK_MSG_GET_DRAW_OPTION), 3) << kind;
        EXPECT_EQ(copy->SendKernel(LK_MSG_GET_ZEBRA_DIR), 1) << kind;
        auto* copied = reinterpret_cast<kglLKLD_CamBkImg*>(copy->SendKernel(LK_MSG_GET_BKIMG));
        EXPECT_EQ(copied->fileName, image->fileName) << kind;
        EXPECT_EQ(copied->rotation, 30) << kind;
        EXPECT_EQ(copied->texture, nullptr) << kind;
    }
}

TEST_F(CameraRecordTest, OldPerspectiveRecordsMapTheViewModeAndEndAfterTheImage)
{
    kglLeaf* camera = Add(kglPerspCameraKind);
    camera->SendKernel(LK_MSG_SET_DISPLAY_MODE, 4);
    Data(camera).environmentPath = u"env.png";
    kglLeaf* copy = RoundTrip(camera, 700);
    // A version-700 record maps display mode 4 to 1 with draw option 3, and does not read the
    // environment path.
    EXPECT_EQ(copy->SendKernel(LK_MSG_GET_DISPLAY_MODE), 1);
    EXPECT_EQ(copy->SendKernel(LK_MSG_GET_DRAW_OPTION), 3);
    EXPECT_TRUE(Data(copy).environmentPath.IsEmpty());

    // From build 812 on, the later values override the mapped ones.
    copy = RoundTrip(camera, 2000);
    EXPECT_EQ(copy->SendKernel(LK_MSG_GET_DISPLAY_MODE), 4);
    EXPECT_EQ(copy->SendKernel(LK_MSG_GET_DRAW_OPTION), 1);
    EXPECT_EQ(Data(copy).environmentPath, kglString(u"env.png"));
}

TEST_F(CameraRecordTest, OldParallelRecordsMapTheDisplayMode)
{
    kglLeaf* camera = Add(kglParaCameraKind);
    camera->SendKernel(LK_MSG_SET_DISPLAY_MODE, 5);
    EXPECT_EQ(RoundTrip(camera, 2017)->SendKernel(LK_MSG_GET_DISPLAY_MODE), 3);
    // A parallel record below version 2018 maps display mode 5 to 3. From 2018 the mode is kept as
    // written.
    EXPECT_EQ(RoundTrip(camera, 2018)->SendKernel(LK_MSG_GET_DISPLAY_MODE), 5);
}

TEST_F(CameraRecordTest, ParallelChunkOfAnotherIdIsSkipped)
{
    StreamFile other;
    kglStream* out = other.OpenWrite();
    kglChunk chunk(kglChunkId("xdat"));
    chunk.BeginWrite(out);
    for (int i = 0; i < 11; i++)
        kglStreamWriteDouble(out, 99);
    chunk.EndWrite(out);
    const Bytes bytes = other.Contents();
    kglLeaf* camera = Add(kglParaCameraKind);
    // A chunk with another id is skipped: the load answers 1 and the camera keeps its defaults,
    // eye (0, 0, 1) and zoom 1.
    EXPECT_EQ(camera->SendKernel(LK_MSG_LOAD, other.OpenRead(bytes), 3000), 1);
    EXPECT_EQ(Data(camera).eye, kglVector4(0, 0, 1, 1));
    EXPECT_EQ(Data(camera).zoom, 1.0);
}

TEST_F(CameraRecordTest, CutRecordsFailAndKeepWhatWasRead)
{
    for (int kind : {kglPerspCameraKind, kglParaCameraKind}) {
        kglLeaf* camera = Add(kind);
        Data(camera).eye = {5, 6, 7, 1};
        cut = 20;
        int loaded = 1;
        kglLeaf* copy = RoundTrip(camera, 3000, &loaded);
        // A record with its last 20 bytes removed makes the load answer 0 for both kinds.
        EXPECT_EQ(loaded, 0) << kind;
        // The bare perspective record keeps what it read; the parallel chunk no longer fits.
        if (kind == kglPerspCameraKind) {
            EXPECT_EQ(Data(copy).eye, kglVector4(5, 6, 7, 1));
        }
    }
}

TEST_F(CameraTest, MessagesCommonToBothKinds)
{
    const struct {
        int kind;
        int32_t displayMode, drawOption;
        const char16_t* name;
    } kinds[] = {{kglParaCameraKind, 0, 3, u"Parallel #1"}, {kglPerspCameraKind, 1, 1, u"Camera #1"}};
    for (const auto& k : kinds) {
        kglLeaf* camera = kglNewLeafByKind(k.kind);
        EXPECT_EQ(camera->leafClass, LEAF_CLASS_CAMERA);
        EXPECT_EQ(camera->SendKernel(LK_MSG_GET_DISPLAY_MODE), k.displayMode);
        EXPECT_EQ(camera->SendKernel(LK_MSG_GET_DRAW_OPTION), k.drawOption);
        EXPECT_EQ(camera->SendKernel(LK_MSG_GET_SELECTED), 1);
        // Named once it joins a world.
        EXPECT_EQ(camera->SendKernel(LK_MSG_DEFAULT_NAME), 0);
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, camera);
        EXPECT_EQ(kglString(reinterpret_cast<const char16_t*>(camera->SendKernel(LK_MSG_DEFAULT_NAME))),
                  kglString(k.name));
        // Naming uses the kind's counter, which then stands at 2, ready for the next camera of
        // that kind.
        EXPECT_EQ(world.nameCounters.kindCounters[k.kind], 2);

        kglBBox clip;
        clip.Set({0, 0, 50, 1}, {1, 1, 60, 1});
        // Setting the clip box answers 0, yet the kernel stores the box.
        EXPECT_EQ(camera->SendKernel(LK_MSG_SET_CLIP_BOX, &clip), 0);
        auto* kernel = static_cast<kglCameraKernel*>(camera->kernel);
        EXPECT_EQ(kernel->clipBox.vMax.z, 60);

        // A clone copies the record, not the environment texture.
        Data(camera).environmentPath = u"nowhere.png";
        // A made-up handle is set, then cleared again after the clone check, so the camera never
        // holds it beyond this test.
        Data(camera).environmentTexture = reinterpret_cast<kglLX_Texture>(7);
        auto* clone = reinterpret_cast<kglLeafKernel*>(camera->SendKernel(LK_MSG_CLONE));
        auto* cloned = reinterpret_cast<kglCameraData*>(clone->Send(LK_MSG_GET_DATA));
        EXPECT_EQ(cloned->environmentPath, kglString(u"nowhere.png"));
        EXPECT_EQ(cloned->environmentTexture, nullptr);
        clone->Send(LK_MSG_RELEASE);
        Data(camera).environmentTexture = nullptr;
    }
}

}  // namespace
