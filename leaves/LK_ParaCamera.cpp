// The parallel camera: the extent's clamp, the orthographic set-up with the depth range along
// the view, fitting, the home view and the "ldat" record with its older layouts.
#include "leaves/LK_ParaCamera.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglStream.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "leaves/kglCameraDecorations.h"
#include "leaves/kglLKLD_CPlane.h"

namespace {

// Bounds for data.zoom, which here is the width of the view across its shorter side: SetUp takes
// half of it as the half-extent, so zoom 10 shows 10 units across.
constexpr double kMinExtent = 0.0001, kMaxExtent = 5000000.0;

// The scene box made usable along the view: flat axes widened, the far reaches cut off.
kglBBox ViewableBox(kglBBox box)
{
    // The indexing treats vMin and vMax as three consecutive doubles x, y, z. An axis thinner than
    // 1e-6 grows by 0.001 each way, so a scene lying flat at z = 0 still gets a depth of 0.002.
    for (int i = 0; i < 3; i++) {
        double& lo = (&box.vMin.x)[i];
        double& hi = (&box.vMax.x)[i];
        if (hi - lo < 1e-6) {
            lo -= 0.001;
            hi += 0.001;
        }
    }
    // Cutting at ±1,000,000 keeps a huge or far-off scene box from stretching the depth range
    // computed in SetUp.
    kglBBox cube;
    cube.Set({-1000000, -1000000, -1000000, 1}, {1000000, 1000000, 1000000, 1});
    box.Intersect(cube);
    return box;
}

}  // namespace

intptr_t LK_ParaCamera::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    // The argument a is passed as HomeView's store flag. Every other message goes to the base
    // kernel.
    if (message == LK_MSG_HOME_VIEW) {
        HomeView(int(a));
        return 0;
    }
    return kglCameraKernel::Proc(message, a, b);
}

kglCameraKernel* LK_ParaCamera::Clone() const
{
    // Only the camera data and the three frames are set here; the clone starts with whatever the
    // constructor gives the other members.
    auto* clone = new LK_ParaCamera;
    clone->data = data;
    clone->worldFrame = worldFrame;
    clone->homeFrame = homeFrame;
    clone->previousFrame = previousFrame;
    return clone;
}

void LK_ParaCamera::Reset()
{
    data.eye = {0, 0, 1, 1};
    data.target = {0, 0, 0, 1};
    data.up = {0, 1, 0, 1};
    data.zoom = 1.0;
    // With zoom 1 the shorter side of the view spans one unit.
    data.lens = 0;
    displayMode = 0;
    drawOption = 3;
    zebraDir = 0;
}

void LK_ParaCamera::Clamp()
{
    data.zoom = std::clamp(data.zoom, kMinExtent, kMaxExtent);
}

kglParaCameraFrame LK_ParaCamera::WorldFrame(const kglMatrix44& m) const
{
    // Eye, target and up come from the placement under m, while the extent is data.zoom unscaled.
    const Placement p = PlacementUnder(m);
    return {p.eye, p.target, p.up, data.zoom};
}

kglWorldViewInfo LK_ParaCamera::ViewInfo(const kglMatrix44& global)
{
    const kglParaCameraFrame f = WorldFrame(global);
    const kglVector4 d = kglCameraUnit(f.target - f.eye);
    return {kglViewKindOfDirection(d), 0, f.eye, d};
}

int LK_ParaCamera::SetUp(uint32_t flags)
{
    // The zoom is clamped before any frame is taken, so worldFrame.extent always lies within the
    // clamp's bounds.
    Clamp();
    kglWorld* world = World();
    kglLorix* display = kglGetLorix();
    if (!leaf || !world || !display)
        return 0;
    kglLorix& d = *display;
    const bool picking = flags & CAMERA_SETUP_PICKING;
    const bool frame = !picking && (flags & CAMERA_SETUP_FRAME);
    const double aspect = world->drawState.viewAspect;
    const kglMatrix44 m = GlobalMatrix();
    worldFrame = WorldFrame(m);

    if (frame && bkImage.Drawable(CAMBKIMG_FIXED_TO_VIEW))
        kglDrawBkImgFixedPara(d, bkImage, aspect);
    d.MatrixMode(kglLX_ModelView);
    d.LoadIdentity();
    const bool attached = frame && bkImage.Drawable(CAMBKIMG_ATTACHED_TO_MODEL);

    const kglVector4 dir = kglCameraUnit(worldFrame.target - worldFrame.eye);
    // The world's view info is rewritten on each set-up, picking included.
    world->viewInfo = {kglViewKindOfDirection(dir), 0, worldFrame.eye, dir};

    kglBBox box = SceneBox(*world, ViewableBox(*world->GetBoundingBoxCache()));
    // The origin joins the box so that an image attached to the model lies inside the depth range.
    if (attached)
        box.AddPoint({0, 0, 0, 1});
    // The depth range: the box's extent along the view line through the target.
    kglVector4 corners[8];
    box.GetCorners(corners);
    double tMin = 0, tMax = 0;
    for (int i = 0; i < 8; i++) {
        const double t = kglVec3Dot(corners[i] - worldFrame.target, dir);
        // The first corner seeds both ends. For example, with the target at the origin, dir
        // (0,0,-1) and a box spanning z -2 to 3, t runs from -3 to 2; after the 1% margin the
        // range is -3.05 to 2.05.
        tMin = i ? std::min(tMin, t) : t;
        tMax = i ? std::max(tMax, t) : t;
    }
    // A flat or empty range is widened to one unit, so the far plane never meets the near one.
    if (tMax - tMin < 1)
        tMax = tMin + 1;
    const double margin = 0.01 * (tMax - tMin);
    tMin -= margin;
    tMax += margin;

    // The eye is moved back to the near end of the range, so the near plane 0 touches the box and
    // the far plane tMax - tMin reaches its far side.
    const kglVector4 viewEye = worldFrame.target + tMin * dir;
    d.MultMatrix(kglCameraViewMatrix(viewEye, viewEye + dir, worldFrame.up));

    d.MatrixMode(kglLX_Projection);
    // When picking, the projection is not reset before the orthographic one is applied.
    if (!picking)
        d.LoadIdentity();
    const double h = data.zoom / 2;
    // The shorter side gets h. Aspect 2 with zoom 10 gives hw 10 and hh 5; aspect 0.5 gives hw 5
    // and hh 10.
    const double hw = aspect > 1 ? h * aspect : h, hh = aspect > 1 ? h : h / aspect;
    d.SetOrtho(float(-hw), float(hw), float(-hh), float(hh), 0, float(tMax - tMin));
    d.MatrixMode(kglLX_ModelView);
    // Picking stops here, before the attached image, the grid and the environment texture.
    if (picking)
        return 1;

    if (attached)
        kglDrawBkImgAttached(d, bkImage, worldFrame.target - worldFrame.eye, worldFrame.up);
    if (flags & CAMERA_SETUP_GROUND_GRID)
        kglDrawCameraSnapGrid(d, *world, {m, data.eye, data.target, hw, hh, viewEye, dir});
    world->drawState.texture = EnvironmentTexture();
    return 1;
}

void LK_ParaCamera::Fit(const kglBBox& box)
{
    kglMatrix44 inverse;
    // The box corners go into the camera's own frame, so its x and y sizes are the width and
    // height seen through the view.
    kglCameraUpFrame(data.eye, data.target, data.up).Invert(inverse);
    kglVector4 corners[8];
    box.GetCorners(corners);
    inverse.TransformPointsInPlace(corners, 8);
    kglBBox framed;
    framed.AddPointArray(corners, 8, nullptr);
    // A box under 0.001 across keeps the current zoom and is only centred. A box seen end-on (both
    // sizes under 1e-6) leaves the camera untouched. Otherwise the zoom gets a 10% margin: a 20 by
    // 8 view gives zoom 22.
    if (framed.GetDiagonal() > 0.001) {
        const kglVector4 size = framed.GetSize();
        const double s = std::max(size.x, size.y);
        if (s < 1e-6)
            return;
        data.zoom = 1.1 * s;
    }
    // Keeping the eye's offset from the target keeps the view direction and distance while the
    // target moves to the box centre.
    const kglVector4 offset = data.eye - data.target;
    data.target = box.GetCenter();
    data.target.w = 1;
    data.eye = data.target + offset;
    // Coordinates within 0.001 of the target are snapped to it, so a view along an axis stays
    // exactly on that axis.
    for (int i = 0; i < 3; i++)
        if (std::fabs((&data.eye.x)[i] - (&data.target.x)[i]) < 0.001)
            (&data.eye.x)[i] = (&data.target.x)[i];
    Send(LK_MSG_INVALIDATE);
}

void LK_ParaCamera::HomeView(int store)
{
    // previousFrame keeps the world frame as it was before the restore.
    previousFrame = worldFrame;
    if (store)
        homeFrame = {data.eye, data.target, data.up, data.zoom};
    data.eye = homeFrame.eye;
    data.target = homeFrame.target;
    data.up = homeFrame.up;
    data.zoom = homeFrame.extent;
    kglWorld* world = World();
    kglLeaf* plane = world ? world->currentCPlane : nullptr;
    if (!plane)
        return;
    // Centred on the construction plane, sized by its diagonal.
    const kglVector4 d = data.target - data.eye;
    data.target = {0, 0, 0, 1};
    data.eye = -d;
    data.eye.w = 1;
    data.zoom = 10.0;
    if (auto* cplane = reinterpret_cast<const kglLKLD_CPlane*>(plane->SendKernel(LK_MSG_GET_DATA)))
        data.zoom = std::sqrt(cplane->width * cplane->width + cplane->height * cplane->height);
}

int LK_ParaCamera::Save(kglStream* s)
{
    kglChunk chunk(kglChunkId("ldat"));
    if (!chunk.BeginWrite(s))
        return 0;
    // ReadRecord reads placement, extent and lens, then the background image, in this same order.
    return kglWriteCameraPlacement(s, data.eye, data.target, data.up) && kglStreamWriteDouble(s, data.zoom) && kglStreamWriteDouble(s, data.lens) && bkImage.Write(s) &&
           WriteTail(s) && chunk.EndWrite(s);
}

int LK_ParaCamera::Load(kglStream* s, uint32_t version)
{
    kglChunk chunk;
    if (!chunk.BeginRead(s))
        return 0;
    // Only the low 16 bits of the version are used as the build. A chunk with another id is not
    // read, and only EndRead runs on it.
    if (chunk.id == kglChunkId("ldat") && !ReadRecord(s, version & 0xFFFF))
        return 0;
    return chunk.EndRead(s);
}

int LK_ParaCamera::ReadRecord(kglStream* s, uint32_t build)
{
    kglParaCameraFrame& home = homeFrame;
    if (!kglReadCameraPlacement(s, home.eye, home.target, home.up) || !kglStreamReadDouble(s, &home.extent) || !kglStreamReadDouble(s, &data.lens))
        return 0;
    // The loaded placement goes to both homeFrame and data, so a loaded camera opens at its home
    // view.
    data.eye = home.eye;
    data.target = home.target;
    data.up = home.up;
    data.zoom = home.extent;
    if (!ReadBkImage(s))
        return 0;
    // Files older than the environment build end after the background image, and the display
    // settings keep their current values.
    if (build < kglFirstEnvironmentBuild)
        return 1;
    if (!ReadEnvironment(s) || !kglStreamReadInt32(s, &displayMode))
        return 0;
    if (build <= kglLastViewModeBuild) {
        // Modes 2 to 5 become 1, 0, 1 and 3, so old mode 4 reads as 1. Other values are kept as
        // they stand.
        static const int32_t modes[] = {1, 0, 1, 3};  // old view modes 2 to 5
        if (displayMode >= 2 && displayMode <= 5)
            displayMode = modes[displayMode - 2];
    }
    return kglStreamReadInt32(s, &drawOption) && kglStreamReadInt32(s, &zebraDir);
}
