// Camera arithmetic of the 3D views: navigation drags, the wheel, the zoom box and the
// six-axis device.
#include "UI/Views/calc/ViewNavigation.h"

#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"

namespace {

constexpr double kMinEyeDistance = 0.1;
constexpr double kMaxEyeDistance = 1e7;

// Indexes x, y and z as consecutive members, with axis 0 to 2.
double& Coord(kglVector4& v, int axis) { return (&v.x)[axis]; }

kglVector4 Unit(kglVector4 v)
{
    v.Normalize();
    return v;
}

// The eye offset held between the nearest and the farthest distance from the target.
kglVector4 ClampEyeOffset(kglVector4 v)
{
    const double len = kglLength3(v);
    // A zero offset stays zero instead of being divided by its length. An offset of length 0.05 is
    // doubled to 0.1.
    if (len > 0 && len < kMinEyeDistance)
        return v * (kMinEyeDistance / len);
    if (len > kMaxEyeDistance)
        return v * (kMaxEyeDistance / len);
    return v;
}

// Drag factors: down (dy >= 0) grows by 1 + 8 dy / H; up shrinks by its inverse.
double GrowDown(double dy, int screenHeight)
{
    // With a screen height of 1000, dy 50 gives 1.4 and dy -50 gives 1 / 1.4.
    const double f = 1 + 8 * std::fabs(dy) / screenHeight;
    return dy >= 0 ? f : 1 / f;
}

double ShrinkDown(double dy, int screenHeight) { return 1 / GrowDown(dy, screenHeight); }

// Moves eye and target by (h, v) along the two world axes across the view direction f, with the
// signs that make a view along a world axis move the way the screen does.
void PanAlongWorldAxes(const kglVector4& f, double h, double v, kglCameraData& camera)
{
    const int axis = ViewDominantAxis(f);
    int horizontal, vertical;
    ViewPanAxes(axis, horizontal, vertical);
    if ((axis == 0 && f.x > 0) || (axis == 1 && f.y < 0))
        h = -h;
    if (axis == 2 && f.z > 0)
        v = -v;
    Coord(camera.eye, horizontal) += h;
    Coord(camera.target, horizontal) += h;
    Coord(camera.eye, vertical) += v;
    Coord(camera.target, vertical) += v;
}

// The rotation about a point: p -> centre + r (p - centre).
kglMatrix44 AboutPoint(const kglMatrix44& r, const kglVector4& centre)
{
    kglMatrix44 m;
    m.Translate(centre);
    m.PreMultiply(r);
    m.Translate(-centre);
    return m;
}

kglVector4 Transformed(const kglMatrix44& m, kglVector4 p)
{
    m.TransformPointsInPlace(&p, 1);
    return p;
}

kglVector4 Turned(const kglMatrix44& m, const kglVector4& v)
{
    kglVector4 out;
    m.TransformVectors(&v, &out, 1);
    return out;
}

bool PerspectiveStep(int mode, const ViewNavCopy& copy, double dx, double dy, int screenWidth, int screenHeight,
                     int clientWidth, int clientHeight, kglCameraData& camera)
{
    switch (mode) {
        case ViewNavOrbit: {
            kglMatrix44 r;
            // Every step starts from the copy, so the angles count from the start of the drag. A
            // full screen width turns 180 degrees about world z, and a full height turns 180
            // degrees about the side axis.
            r.RotateXYZDeg(kglVector4(0, 0, 180 * dx / screenWidth));
            r.RotateAxisDeg(copy.side, -180 * dy / screenHeight);
            camera.eye = Transformed(AboutPoint(r, copy.target), copy.eye);
            // Up is turned by the same rotation as the eye offset, so it stays perpendicular to
            // the view.
            camera.up = Turned(r, copy.up);
            return true;
        }
        case ViewNavDolly:
            // Dragging down moves the eye away from the target by the factor, held between 0.1 and
            // 1e7.
            camera.eye = copy.target + ClampEyeOffset((copy.eye - copy.target) * GrowDown(dy, screenHeight));
            return true;
        // Dragging down lowers a perspective zoom, while the parallel zoom below grows instead.
        case ViewNavZoom: camera.zoom = copy.scale * ShrinkDown(dy, screenHeight); return true;
        case ViewNavDollyZoom: {
            double g = ShrinkDown(dy, screenHeight);
            // Eye distance and zoom scale by the same g. When dragging up, g is lowered so the
            // zoom ends at no more than 1e7.
            if (dy < 0 && copy.scale * g > kMaxEyeDistance)
                g = kMaxEyeDistance / copy.scale;
            camera.eye = copy.target + (copy.eye - copy.target) * g;
            camera.zoom = copy.scale * g;
            return true;
        }
        case ViewNavPan: {
            if (copy.scale <= 0)
                return false;
            const kglVector4 f = copy.target - copy.eye;
            const kglVector4 right = Unit(kglVec3Cross(f, copy.up));
            const kglVector4 up = Unit(kglVec3Cross(right, f));
            // Converts pixels to world units. A distance of 10, zoom 2 and a client of 800 x 600
            // give 10 / 2 / 600, about 0.0083 per pixel.
            const double s = kglLength3(f) / copy.scale / std::min(clientWidth, clientHeight);
            // The camera moves against the drag horizontally and with it vertically.
            const kglVector4 move = (up * dy - right * dx) * s;
            camera.eye = copy.eye + move;
            camera.target = copy.target + move;
            return true;
        }
        default: return false;
    }
}

bool ParallelStep(int mode, const ViewNavCopy& copy, double dx, double dy, int screenHeight, int clientWidth,
                  int clientHeight, kglCameraData& camera)
{
    if (mode == ViewNavZoom) {
        camera.zoom = copy.scale * GrowDown(dy, screenHeight);
        return true;
    }
    if (mode != ViewNavPan || copy.scale <= 0)
        return false;
    // One pixel moves the camera by zoom divided by the smaller client side.
    const double m = std::min(clientWidth, clientHeight);
    camera.eye = copy.eye;
    camera.target = copy.target;
    PanAlongWorldAxes(copy.target - copy.eye, -dx * copy.scale / m, dy * copy.scale / m, camera);
    return true;
}

}  // namespace

ViewNavCopy ViewNavCopyOf(const kglCameraData& camera)
{
    ViewNavCopy copy;
    copy.eye = camera.eye;
    copy.up = camera.up;
    copy.target = camera.target;
    copy.side = kglVec3Cross(camera.up, camera.eye - camera.target);
    copy.scale = camera.zoom;
    return copy;
}

int ViewDominantAxis(const kglVector4& d)
{
    const double x = std::fabs(d.x), y = std::fabs(d.y), z = std::fabs(d.z);
    // Ties fall through to the later axis: (1, 1, 0.5) gives 1, and (1, 1, 1) gives 2.
    if (y < x)
        return z < x ? 0 : 2;
    return z < y ? 1 : 2;
}

void ViewPanAxes(int viewAxis, int& horizontal, int& vertical)
{
    // A view along z (axis 2) pans along x and y, and a view along x pans along y and z.
    horizontal = viewAxis == 0 ? 1 : 0;
    vertical = viewAxis == 2 ? 1 : 2;
}

int ViewRightDragMode(bool perspective, bool ctrl, bool shift)
{
    // Ctrl is checked first, so Ctrl with Shift still pans.
    if (ctrl)
        return ViewNavPan;
    if (shift)
        return perspective ? ViewNavDolly : ViewNavZoom;
    return perspective ? ViewNavOrbit : ViewNavPan;
}

bool ViewNavigateStep(int mode, bool perspective, const ViewNavCopy& copy, double dx, double dy, int screenWidth,
                      int screenHeight, int clientWidth, int clientHeight, kglCameraData& camera)
{
    // The steps divide by these sizes, so a zero or negative size writes nothing.
    if (screenWidth <= 0 || screenHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return false;
    return perspective
               ? PerspectiveStep(mode, copy, dx, dy, screenWidth, screenHeight, clientWidth, clientHeight, camera)
               : ParallelStep(mode, copy, dx, dy, screenHeight, clientWidth, clientHeight, camera);
}

double ViewWheelFactor(int delta, bool reverse)
{
    // A delta of 120 gives 1.1, -120 gives 0.9, and -240 gives 0.45. Reverse swaps the sign before
    // this.
    double w = delta / 120.0;
    if (reverse)
        w = -w;
    if (w == 0)
        return 0;
    return w > 0 ? 1.1 * w : -0.9 / w;
}

bool ViewWheelStep(bool perspective, double k, int x, int y, int clientWidth, int clientHeight,
                   kglCameraData& camera)
{
    if (k <= 0 || camera.zoom <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return false;
    const double m = std::min(clientWidth, clientHeight);
    // The cursor's offset from the client centre, in units of the smaller side, with y turned so
    // that up is positive.
    const double fx = (x - clientWidth / 2.0) / m, fy = -(y - clientHeight / 2.0) / m;
    if (!perspective) {
        const double zoom = camera.zoom * k;
        // A zoom of 10 with k 0.9 becomes 9, a change of 1. With the cursor at fx 0.25, the camera
        // pans by 0.25 world units.
        const double change = camera.zoom - zoom;
        camera.zoom = zoom;
        PanAlongWorldAxes(camera.target - camera.eye, fx * change, fy * change, camera);
        return true;
    }
    const kglVector4 before = camera.eye - camera.target;
    const kglVector4 offset = ClampEyeOffset(before * k);
    // How much the eye distance shrank after the clamp, divided by the zoom.
    const double change = (kglLength3(before) - kglLength3(offset)) / camera.zoom;
    const kglVector4 right = Unit(kglVec3Cross(camera.up, offset));
    const kglVector4 up = Unit(kglVec3Cross(offset, right));
    const kglVector4 move = right * (fx * change) + up * (fy * change);
    camera.eye = camera.target + offset + move;
    camera.target = camera.target + move;
    return true;
}

bool ViewZoomBoxActs(const wlRect& box) { return box.Width() > 8 && box.Height() > 8; }

bool ViewZoomBoxPerspective(const wlRect& box, int clientWidth, int clientHeight, kglCameraData& camera)
{
    if (!ViewZoomBoxActs(box) || camera.zoom <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return false;
    const double cw = clientWidth, ch = clientHeight;
    const double cx = box.left + box.Width() / 2.0, cy = box.top + box.Height() / 2.0;
    double vertical, horizontal;
    // The narrow side spans atan(1 / zoom), and the long side is widened by the aspect ratio. At
    // zoom 1 in 800 x 600, vertical is 45 degrees and horizontal is about 53.1 degrees.
    if (cw > ch) {
        vertical = std::atan(1 / camera.zoom);
        horizontal = std::atan(cw / ch / camera.zoom);
    } else {
        horizontal = std::atan(1 / camera.zoom);
        vertical = std::atan(ch / cw / camera.zoom);
    }
    const double turnV = -(cy - ch / 2) * vertical / ch;
    const double turnH = (cx - cw / 2) * horizontal / cw;
    kglMatrix44 r;
    r.RotateXYZ(kglVector4(0, 0, turnH));
    r.RotateAxis(kglVec3Cross(camera.up, camera.eye - camera.target), turnV);
    // The target turns about the eye, so the camera turns in place toward the box centre.
    camera.target = Transformed(AboutPoint(r, camera.eye), camera.target);
    camera.up = Turned(r, camera.up);
    // A 200 x 100 box in 800 x 600 gives q = max(0.25, 0.167) = 0.25, so the eye moves to a
    // quarter of its distance.
    const double q = std::max(box.Width() / cw, box.Height() / ch);
    camera.eye = camera.target + (camera.eye - camera.target) * q;
    return true;
}

void ViewZoomBoxParallel(const kglVector4& a, const kglVector4& b, const kglVector4& c, kglCameraData& camera)
{
    const kglVector4 shift = (a + b) * 0.5 - c;
    camera.eye = camera.eye + shift;
    camera.target = camera.target + shift;
    const double extent[3] = {std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)};
    // The first axis along which the shift is nearly zero sets the zoom from the larger extent
    // across it. If no axis qualifies, the zoom is kept.
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(shift.GetAt(axis)) < 1e-7) {
            camera.zoom = std::max(extent[(axis + 1) % 3], extent[(axis + 2) % 3]);
            return;
        }
}

void ViewNavigate6DParallel(const kglVector4& t, kglCameraData& camera)
{
    const double s = camera.zoom;
    PanAlongWorldAxes(camera.target - camera.eye, -t.x * s, -t.y * s, camera);
    // A t.z of 1 multiplies the zoom by 1.1.
    camera.zoom = s * (1 + 0.1 * t.z);
}

void ViewNavigate6DPerspective(const kglVector4& t, const kglVector4& r, kglCameraData& camera)
{
    kglVector4 d = camera.target - camera.eye;
    kglVector4 right = kglVec3Cross(d, camera.up);
    kglVector4 trueUp = kglVec3Cross(right, d);
    // One unit of t moves the camera a tenth of the eye-target distance.
    const double k = kglLength3(d) / 10;
    right.Normalize();
    trueUp.Normalize();
    d.Normalize();
    const kglVector4 move = right * (-t.x * k) + trueUp * (-t.y * k) + d * (-t.z * k);
    camera.eye = camera.eye + move;
    camera.target = camera.target + move;

    kglMatrix44 turn;
    turn.Translate(camera.target);
    // Each unit of r turns 10 degrees: r.y about world z and r.x about the right axis.
    turn.RotateXYZDeg(kglVector4(0, 0, 10 * r.y));
    turn.RotateAxisDeg(right, -10 * r.x);
    turn.Translate(-camera.target);
    camera.eye = Transformed(turn, camera.eye);

    // Upright again: the new side direction across world z; a view along z has none, and its
    // up vector stays.
    d = camera.target - camera.eye;
    const kglVector4 z(0, 0, camera.up.z < 0 ? -1 : 1);
    kglVector4 side = kglVec3Cross(d, z);
    // Right was normalized above, so a length of 0.9 or less marks one that had no direction. In
    // that case, as for a view along z, up is kept.
    if (kglLength3(side) < 1e-7 || kglLength3(right) <= 0.9)
        return;
    // Side is made to point like the old right, so the new up keeps its old sense.
    if (kglVec3Dot(side, right) < 0)
        side = -side;
    side.Normalize();
    camera.up = Unit(kglVec3Cross(side, d));
}
