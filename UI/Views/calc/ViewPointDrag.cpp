// The point a view drag moves: plane, locks, snaps; and the markers' colours.
#include "UI/Views/calc/ViewPointDrag.h"

#include <cmath>
#include <cstdlib>

#include "UI/Views/calc/ViewNavigation.h"
#include "UI/Views/calc/ViewPickRay.h"
#include "core/kglLinePlane.h"
#include "scene/draw/kglSnap.h"

namespace {

// A press turns into a drag at 4 pixels on either axis, so a move of (3, 3) is still a click.
constexpr int kViewDragThreshold = 4;
// A ray whose dot product with the unit plane normal is at most this counts as parallel and gives
// no point, instead of a crossing far away or undefined.
constexpr double kParallelRayLimit = 1e-7;

// Reads x, y and z as three consecutive doubles starting at x, so axis 0, 1, 2 selects x, y, z.
double& DragCoord(kglVector4& v, int axis) { return (&v.x)[axis]; }
double DragCoord(const kglVector4& v, int axis) { return (&v.x)[axis]; }

// The perspective working axis: 0 plane YZ, 1 plane XZ, anything else plane XY.
int WorkingAxis(int axis) { return axis == 0 || axis == 1 ? axis : 2; }

bool HasParamPlane(const ViewDragStep& step)
{
    // The direction must have a squared length above 0.5, so a zero or near-zero direction falls
    // back to the working-axis plane.
    return step.paramPoint && step.paramDirection && kglVec3LengthSq(*step.paramDirection) > 0.5;
}

// p is a copy whose w is set to 1, so the matrix applies its translation whatever w the caller's
// vector had.
kglVector4 DragTransformed(const kglMatrix44& m, kglVector4 p)
{
    p.w = 1;
    m.TransformPointsInPlace(&p, 1);
    return p;
}

// The plane of the working axis through the base (spanned by u and v), or the parameter's.
void DragPlane(const ViewDragStep& step, const kglVector4& direction, kglVector4& point, kglVector4& u, kglVector4& v)
{
    if (HasParamPlane(step)) {
        point = *step.paramPoint;
        u = *step.paramDirection;
        // v is perpendicular to both the direction and the ray, so the normal u x v is the part of
        // the ray across the direction. The plane therefore holds the direction and faces the ray
        // as squarely as such a plane can.
        v = kglVec3Cross(*step.paramDirection, direction);
        return;
    }
    // The base goes into work-plane coordinates, where the working planes are the coordinate
    // planes. Axis 0, for example, spans y and z and leaves x as the depth.
    point = DragTransformed(step.workPlaneInverse, step.base);
    switch (WorkingAxis(step.workingAxis)) {
        case 0: u = {0, 1, 0, 0}, v = {0, 0, 1, 0}; break;
        case 1: u = {1, 0, 0, 0}, v = {0, 0, 1, 0}; break;
        default: u = {1, 0, 0, 0}, v = {0, 1, 0, 0}; break;
    }
}

}  // namespace

ViewDragAxes ViewDragAxesOf(uint32_t flags, const bool switches[3])
{
    ViewDragAxes axes;
    // Any held X, Y or Z key replaces the switches entirely: holding only X allows x alone, even
    // when the switches allow all three. E sets free regardless of the other keys.
    const bool keys[3] = {(flags & kViewKeyX) != 0, (flags & kViewKeyY) != 0, (flags & kViewKeyZ) != 0};
    const bool anyKey = keys[0] || keys[1] || keys[2];
    for (int i = 0; i < 3; ++i)
        axes.allowed[i] = anyKey ? keys[i] : switches[i];
    axes.free = (flags & kViewKeyE) != 0;
    return axes;
}

bool ViewDragStarts(wlPoint press, wlPoint cursor)
{
    return std::abs(cursor.x - press.x) >= kViewDragThreshold || std::abs(cursor.y - press.y) >= kViewDragThreshold;
}

kglVector4 ViewDragParallelPoint(const ViewDragStep& step, ViewDragAxes& axes, ViewDragDepth& depth, int& axis)
{
    // The view axis is the world axis that dominates the viewing direction. b and c are the other
    // two in cyclic order; axis 2, for example, gives 0 and 1.
    axis = ViewDominantAxis(step.eye - step.target);
    const int b = (axis + 1) % 3, c = (axis + 2) % 3;
    // A drag allowed only along the view axis cannot move on the facing plane, so it becomes an
    // elevation drag with the other axes opened. The caller's axes see this change too.
    if (axes.allowed[axis] && !axes.allowed[b] && !axes.allowed[c]) {
        axes.allowed[b] = axes.allowed[c] = true;
        axes.free = true;
    }
    kglVector4 q = step.farPoint;
    // The far point is already under the cursor. Giving it the picked point's depth puts it on the
    // plane through the picked point across the view axis, and the elevation base is re-armed for
    // the next E drag.
    if (!axes.free) {
        DragCoord(q, axis) = DragCoord(step.picked, axis);
        depth.fresh = true;
        return q;
    }
    // The first free step records the picked depth, and later steps add to that recorded depth
    // rather than to the picked point's current one.
    if (depth.fresh) {
        depth.base = DragCoord(step.picked, axis);
        depth.fresh = false;
    }
    // The cursor's height above the picked point along the screen's up direction becomes the
    // offset along the view axis. With base 2 and the far point 3 units higher, the depth is 5.
    const double elevation = kglVec3Dot(q - step.picked, kglUnitVector(step.up));
    q = step.picked;
    DragCoord(q, axis) = depth.base + elevation;
    return q;
}

bool ViewDragPerspectivePoint(const ViewDragStep& step, bool free, kglVector4& out)
{
    // The ray is built in work-plane coordinates and the hit is carried back to world coordinates
    // at the end.
    const kglVector4 eye = DragTransformed(step.workPlaneInverse, step.eye);
    const kglVector4 far = DragTransformed(step.workPlaneInverse, step.farPoint);
    kglVector4 d = far - eye;
    // The negated test also rejects NaN, as well as a zero-length ray when the far point coincides
    // with the eye.
    if (!(d.Normalize() > kglVectorTolerance))
        return false;
    kglVector4 base, u, v;
    DragPlane(step, d, base, u, v);
    const bool paramPlane = HasParamPlane(step);
    const int a = WorkingAxis(step.workingAxis);
    kglVector4 n = kglUnitVector(kglVec3Cross(u, v));
    // hit starts at the base, so any coordinate not copied below keeps the base's value.
    kglVector4 hit = base;
    if (!free) {
        kglVector4 crossing;
        double t = 0;
        if (std::fabs(kglVec3Dot(d, n)) <= kParallelRayLimit ||
            !kglIntersectLinePlanePN(&eye, &d, &base, &n, &t, &crossing))
            return false;
        // On a working-axis plane the depth coordinate stays the base's, which holds the point
        // exactly on the plane. A parameter plane takes all three coordinates from the crossing.
        for (int i = 0; i < 3; ++i)
            if (paramPlane || i != a)
                DragCoord(hit, i) = DragCoord(crossing, i);
    } else {
        // A free drag moves along the plane's normal through the base. The point on that normal
        // line closest to the ray gives the new position, and only the working-axis coordinate
        // changes unless the plane is the parameter's.
        const kglVector4 ray[2] = {eye, d};
        const kglVector4 normalLine[2] = {base, n};
        kglVector4 onRay, onNormal;
        double t1 = 0, t2 = 0;
        kglIntersectLines3D(ray, normalLine, &onRay, &onNormal, &t1, &t2);
        if (paramPlane)
            hit = onNormal;
        else
            DragCoord(hit, a) = DragCoord(onNormal, a);
    }
    out = DragTransformed(step.workPlane, hit);
    return kglFinitePoint(out);
}

bool ViewDragPoint(const ViewDragStep& step, ViewDragDepth& depth, const ViewDragSnaps& snaps, ViewDragResult& result)
{
    // This is a copy because the parallel path may open axes; step.axes stays as the caller set
    // it.
    ViewDragAxes axes = step.axes;
    kglVector4 q;
    if (!step.perspective) {
        q = ViewDragParallelPoint(step, axes, depth, result.axis);
    } else {
        result.axis = WorkingAxis(step.workingAxis);
        const int a = result.axis;
        // As in parallel views, allowing only the working axis means moving along it.
        axes.free = axes.free || (axes.allowed[a] && !axes.allowed[(a + 1) % 3] && !axes.allowed[(a + 2) % 3]);
        if (!ViewDragPerspectivePoint(step, axes.free, q))
            return false;
    }
    if (!kglFinitePoint(q))
        return false;
    result.free = axes.free;
    kglVector4 p = q + step.grabOffset;
    kglVector4 raw = p;
    // Locked axes take the start plus the grab offset in both raw and p, so the snaps already see
    // the locked values.
    for (int i = 0; i < 3; ++i)
        if (!axes.allowed[i])
            DragCoord(raw, i) = DragCoord(p, i) = DragCoord(step.start, i) + DragCoord(step.grabOffset, i);
    result.snappedAny = result.onObject = false;
    if (snaps.objectSnap)
        result.snappedAny = snaps.objectSnap(p, result.onObject);
    if (!result.snappedAny && snaps.grid)
        snaps.grid->SnapToGrid(&p.x, &p.y, &p.z);
    result.snapped = p;
    // Snaps may move locked coordinates. They are restored only after snapped is recorded, so
    // snapped shows where the snap went while point still honours the locks.
    for (int i = 0; i < 3; ++i)
        if (!axes.allowed[i])
            DragCoord(p, i) = DragCoord(raw, i);
    // A non-free drag keeps the raw depth on its axis when 3D snapping is off. In parallel views
    // it also keeps the raw depth when the snap landed on an object.
    if (!axes.free && (!snaps.snap3D || (!step.perspective && result.onObject)))
        DragCoord(p, result.axis) = DragCoord(raw, result.axis);
    p.w = raw.w = 1;
    result.raw = raw;
    result.point = p;
    return kglFinitePoint(p);
}

const uint8_t kViewMarkerBits[4] = {0xF0, 0x90, 0x90, 0xF0};

// Columns 9-10 in rows 0-5 and 14-19; columns 0-5 and 14-19 in rows 9 and 10.
const uint8_t kViewCrosshairBits[20 * 3] = {
    0x00, 0x60, 0x00, 0x00, 0x60, 0x00, 0x00, 0x60, 0x00, 0x00, 0x60, 0x00, 0x00, 0x60, 0x00,
    0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x03, 0xF0,
    0xFC, 0x03, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00,
    0x00, 0x60, 0x00, 0x00, 0x60, 0x00, 0x00, 0x60, 0x00, 0x00, 0x60, 0x00, 0x00, 0x60, 0x00,
};

void ViewParseMarkerColors(const char16_t* text, kglVector4 colors[2])
{
    double values[6] = {255, 255, 255, 255, 0, 0};
    // A null text reads as empty, which leaves both default colours.
    const char16_t* at = text ? text : u"";
    auto skipBlanks = [&at] {
        while (*at == ' ' || *at == '\t')
            ++at;
    };
    for (int i = 0; i < 6; ++i) {
        skipBlanks();
        // The fourth number must follow a '-' separator. Without one, reading stops and the second
        // colour keeps its default.
        if (i == 3) {
            if (*at != '-')
                break;
            ++at;
            skipBlanks();
        }
        // One number, its characters copied as they are; anything else ends the reading.
        char number[64];
        size_t n = 0;
        // Copies ASCII characters up to a blank, the end, or a '-' after the first character, so
        // '-' can only begin a number. At most 63 characters fit, leaving room for the terminator.
        while (n + 1 < sizeof number && *at && *at != ' ' && *at != '\t' && *at < 128 && (n == 0 || *at != '-'))
            number[n++] = char(*at++);
        number[n] = 0;
        char* end = nullptr;
        const double v = std::strtod(number, &end);
        // An empty token, trailing characters strtod did not use, or a non-finite value stops the
        // reading, and the components read so far are kept. "10 20 x", for example, keeps 10 and
        // 20 and the default 255.
        if (!n || *end || !std::isfinite(v))
            break;
        values[i] = v;
    }
    for (int k = 0; k < 2; ++k)
        colors[k] = {values[3 * k] / 255, values[3 * k + 1] / 255, values[3 * k + 2] / 255, 1};
}
