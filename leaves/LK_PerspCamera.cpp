// The perspective camera: clamping, the projection set-up with its depth range, fitting, and
// the record with its older layouts.
#include "leaves/LK_PerspCamera.h"

#include <algorithm>
#include <cstdio>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglStream.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

// The zoom bounds; the lens is always derived from the zoom. The distance bounds apply to the
// eye's distance from the target.
constexpr double kMinZoom = 0.1, kMaxZoom = 10000000.0;
constexpr double kMinDistance = 0.1, kMaxDistance = 10000000.0;

// The near distance: just in front of the nearest corner, but no nearer than the depth
// buffer resolves at that far distance.
void DepthRange(const kglVector4* corners, int n, int depthBits, double& nearDistance, double& farDistance)
{
    // The corners are in view space, looking down -z, so -z is the distance in front of the eye.
    // The far distance is at least 2.
    farDistance = 2.0;
    for (int i = 0; i < n; i++)
        farDistance = std::max(farDistance, -corners[i].z);
    // With 24 or more depth bits the near plane may come to 1/1000 of the far distance; with fewer
    // bits, only to 1/100.
    const double minNear = farDistance * (depthBits >= 24 ? 0.001 : 0.01);
    nearDistance = farDistance;
    for (int i = 0; i < n; i++) {
        const double d = -corners[i].z;
        // A corner behind the eye or closer than minNear pins the near distance to minNear. For
        // example, corners at 5 to 100 with 24 bits give minNear 0.1, near 4.95 and far 101.
        if (d < minNear) {
            nearDistance = minNear;
            break;
        }
        if (d > minNear && d < nearDistance)
            nearDistance = d;
    }
    // With no corners, both distances start at 2, giving 1.98 and 2.02.
    nearDistance *= 0.99;
    farDistance *= 1.01;
}

}  // namespace

kglCameraFrameStyle kglReadCameraFrameStyle()
{
    const char16_t* file = kglGetFolder(KGL_FOLDER_SETTINGS);
    char16_t text[64];
    kglCameraFrameStyle style;
    kglGetPrivateProfileString(u"Camera Frame", u"Pattern", u"00010000", text, 64, file);
    style.pattern = 0;
    for (int i = 0; i < 8 && text[i]; i++)
        style.pattern = uint8_t(style.pattern << 1 | (text[i] == u'1'));
    kglGetPrivateProfileString(u"Camera Frame", u"Color", u"255 255 255", text, 64, file);
    char narrow[64];
    for (int i = 0; i < 64; i++)
        narrow[i] = text[i] < 128 ? char(text[i]) : '?';
    int r = 255, g = 255, b = 255;
    std::sscanf(narrow, "%d %d %d", &r, &g, &b);
    style.colour = {r / 255.0, g / 255.0, b / 255.0, 1};
    return style;
}

LK_PerspCamera::LK_PerspCamera()
{
    // Both constructors place the background image fixed to the view, centred and unscaled.
    PlaceBkImageInView();
}

LK_PerspCamera::LK_PerspCamera(const kglCameraFrameStyle& frameStyle) : frameStyle(frameStyle)
{
    PlaceBkImageInView();
}

void LK_PerspCamera::PlaceBkImageInView()
{
    bkImage.placement = CAMBKIMG_FIXED_TO_VIEW;
    bkImage.fit = CAMBKIMG_FIT_CENTRED;
    bkImage.widthScale = bkImage.heightScale = 1.0;
}

kglCameraKernel* LK_PerspCamera::Clone() const
{
    // The clone rereads the frame style from the settings rather than taking this camera's style;
    // only the data is copied.
    auto* clone = new LK_PerspCamera(kglReadCameraFrameStyle());
    clone->data = data;
    return clone;
}

void LK_PerspCamera::Reset()
{
    data.eye = {0, 0, 1, 1};
    data.target = {0, 0, 0, 1};
    data.up = {0, 1, 0, 1};
    data.zoom = 2.0;
    data.lens = kglCameraLensFromZoom(data.zoom);
    data.reserved = 0;
    displayMode = 1;
    drawOption = 1;
    zebraDir = 0;
    PlaceBkImageInView();
}

void LK_PerspCamera::Clamp()
{
    data.zoom = std::clamp(data.zoom, kMinZoom, kMaxZoom);
    // The lens is rederived from the clamped zoom.
    data.lens = kglCameraLensFromZoom(data.zoom);
    kglVector4 v = data.eye - data.target;
    const double d = kglLength3(v);
    v.Normalize();
    // The eye moves along its own direction from the target, so a distance of 0.05 becomes 0.1 and
    // the view direction is kept.
    if (d < kMinDistance)
        data.eye = data.target + kMinDistance * v;
    else if (d > kMaxDistance)
        data.eye = data.target + kMaxDistance * v;
    // The w of 1 is restored after the vector arithmetic.
    data.eye.w = 1;
}

kglWorldViewInfo LK_PerspCamera::ViewInfo(const kglMatrix44& global)
{
    const Placement p = PlacementUnder(global);
    // These fixed values match those SetUp writes to the world's view info.
    return {3, 1, p.eye, kglCameraUnit(p.target - p.eye)};
}

int LK_PerspCamera::SetUp(uint32_t flags)
{
    Clamp();
    kglWorld* world = World();
    kglLorix* display = kglGetLorix();
    if (!leaf || !world || !display)
        return 0;
    kglLorix& d = *display;
    const bool picking = flags & CAMERA_SETUP_PICKING;
    const auto [e, t, u] = PlacementUnder(GlobalMatrix());

    d.MatrixMode(kglLX_Projection);
    if (!picking)
        d.LoadIdentity();
    world->viewInfo = {3, 1, e, kglCameraUnit(t - e)};

    const kglBBox box = SceneBox(*world, *world->GetBoundingBoxCache());
    const kglMatrix44 view = kglCameraViewMatrix(e, t, u);
    kglVector4 corners[8];
    int n = 0;
    // An empty scene box gives no corners, and DepthRange then falls back to 1.98 to 2.02.
    if (!box.IsEmpty()) {
        box.GetCorners(corners);
        view.TransformPointsInPlace(corners, 8);
        n = 8;
    }
    kglLX_Caps caps;
    d.GetCaps(caps);
    double nearDistance, farDistance;
    DepthRange(corners, n, int(caps.depthBits), nearDistance, farDistance);

    // Half the picture's shorter side at the near plane; the view extends the picture on the
    // sides or at top and bottom.
    const double h = nearDistance / (2 * data.zoom);
    const double a1 = world->drawState.imageAspect, a0 = world->drawState.viewAspect;
    const double x = a1 > 1 ? h * a1 : h, y = a1 > 1 ? h : h / a1;
    // When the view is wider than the image, the width grows; otherwise the height grows. With h
    // 0.25, image aspect 1.5 and view aspect 2, x is 0.375 and y 0.25, then xv 0.5 and yv 0.25.
    const double xv = a1 < a0 ? a0 * y : x, yv = a1 < a0 ? y : x / a0;

    if (!picking && (flags & CAMERA_SETUP_FRAME) && bkImage.Drawable(CAMBKIMG_FIXED_TO_VIEW))
        kglDrawBkImgFixedPersp(d, bkImage, x, y, xv, yv);

    d.MatrixMode(kglLX_Projection);
    // The 1.1 factor leaves a 10% border around the view extents.
    d.SetPerspective(float(-1.1 * xv), float(1.1 * xv), float(-1.1 * yv), float(1.1 * yv), float(nearDistance),
                     float(farDistance));
    d.MatrixMode(kglLX_ModelView);
    d.LoadIdentity();
    d.MultMatrix(view);
    if (!picking) {
        kglDrawCameraFrame(d, frameStyle, x, y, nearDistance, e, t, u);
        world->drawState.texture = EnvironmentTexture();
    }
    return 1;
}

void LK_PerspCamera::Fit(const kglBBox& box)
{
    kglVector4 corners[8];
    box.GetCorners(corners);
    const kglMatrix44 frame = kglCameraUpFrame(data.eye, data.target, data.up);
    frame.TransformPointsInPlace(corners, 8);
    kglBBox framed;
    framed.AddPointArray(corners, 8, nullptr);

    const kglMatrix44 m = GlobalMatrix();
    auto [e, t, u] = PlacementUnder(m);
    kglVector4 centre = box.GetCenter();
    centre.w = 1;
    // A box under 0.001 across keeps the eye, moves the target to the centre and sets up to +z.
    if (framed.GetDiagonal() <= 0.001) {
        t = centre;
        u = {0, 0, 1, 1};
    } else {
        const kglVector4 size = framed.GetSize();
        const double w = std::max(size.x, size.y);
        if (w < 1e-6)
            return;
        // The distance grows with both depth and width and scales with the zoom: depth 4, width 10
        // and zoom 2 give 24.
        const double distance = (size.z / 2 + w) * data.zoom;
        kglVector4 direction = e - t;
        // If the eye sits on the target, a fixed oblique direction is used instead.
        if (direction.Normalize() <= kglVectorTolerance)
            direction = kglCameraUnit({-1, -0.5, -1.1, 1});
        t = centre;
        e = t + distance * direction;
    }
    kglMatrix44 inverse;
    // e, t and u came from the world placement, so they go back through the inverse global matrix
    // before being stored.
    m.Invert(inverse);
    inverse.TransformPointsInPlace(&e, 1);
    inverse.TransformPointsInPlace(&t, 1);
    inverse.TransformVectorsInPlace(&u, 1);
    data.eye = {e.x, e.y, e.z, 1};
    data.target = {t.x, t.y, t.z, 1};
    data.up = u;
    Send(LK_MSG_INVALIDATE);
}

int LK_PerspCamera::Save(kglStream* s)
{
    // Load reads these fields in this order, with displayMode read into the old view-mode slot.
    return kglWriteCameraPlacement(s, data.eye, data.target, data.up) && kglStreamWriteDouble(s, data.zoom) && kglStreamWriteDouble(s, data.reserved) &&
           kglStreamWriteInt32(s, displayMode) && bkImage.Write(s) && WriteTail(s);
}

int LK_PerspCamera::Load(kglStream* s, uint32_t version)
{
    const uint32_t build = version & 0xFFFF;
    if (!kglReadCameraPlacement(s, data.eye, data.target, data.up) || !kglStreamReadDouble(s, &data.zoom) || !kglStreamReadDouble(s, &data.reserved))
        return 0;
    // The lens is not stored; it is rederived from the zoom.
    data.lens = kglCameraLensFromZoom(data.zoom);
    int32_t viewMode;
    if (!kglStreamReadInt32(s, &viewMode))
        return 0;
    if (build <= kglLastViewModeBuild) {
        // Old view modes as (display mode, draw option).
        static const int32_t modes[][2] = {{1, 0}, {0, 0}, {1, 3}, {3, 0}};
        if (viewMode >= 2 && viewMode <= 5) {
            displayMode = modes[viewMode - 2][0];
            drawOption = modes[viewMode - 2][1];
        }
    }
    if (!ReadBkImage(s))
        return 0;
    if (build < kglFirstEnvironmentBuild)
        return 1;
    // In newer files the display mode written after the environment overrides the value mapped
    // above.
    return ReadEnvironment(s) && kglStreamReadInt32(s, &displayMode) && kglStreamReadInt32(s, &drawOption) &&
           kglStreamReadInt32(s, &zebraDir);
}
