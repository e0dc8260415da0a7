// Arithmetic of a point dragged in a 3D view: the allowed axes from the keys, the threshold
// that turns a press into a drag, the plane the cursor moves the point on (parallel views: the
// plane through the point facing the viewer; perspective views: a plane of the work plane's
// frame or of a parameter's direction), the axis locks, the snaps, and the marker colours.
#pragma once

#include <cstdint>
#include <functional>

#include "UI/WindowLib/calc/wlGeometry.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"

class kglSnap;

// The input flags' keys that lock a drag to axes (Z, Y, X) or move it along the working axis (E).
enum : uint32_t { kViewKeyZ = 1u << 28, kViewKeyY = 1u << 29, kViewKeyX = 1u << 30, kViewKeyE = 1u << 31 };

struct ViewDragAxes {
    bool allowed[3] = {true, true, true};
    bool free = false;  // the point moves along the working axis (key E)
};

// The keys X, Y, Z held choose the allowed axes; without any of them the application's axis
// switches do.
ViewDragAxes ViewDragAxesOf(uint32_t flags, const bool switches[3]);

// A press becomes a drag once the cursor is 4 pixels or more from it on either axis.
bool ViewDragStarts(wlPoint press, wlPoint cursor);

// What a parallel view's elevation drag (E) remembers between moves: the depth of its first step.
struct ViewDragDepth {
    bool fresh = true;
    double base = 0;
};

// The snaps of one step: snapping off leaves both empty. objectSnap moves the point onto an
// object or a candidate point and answers whether it did, telling when it snapped on an object
// along the pick line; grid takes the point when nothing else did.
struct ViewDragSnaps {
    std::function<bool(kglVector4& point, bool& onObject)> objectSnap;
    kglSnap* grid = nullptr;
    bool snap3D = true;  // a snap may change the coordinate along the working axis
};

// One drag step's inputs, world coordinates unless said.
struct ViewDragStep {
    bool perspective = false;
    kglVector4 farPoint{0, 0, 0, 1};  // the cursor unprojected to the far plane
    kglVector4 eye{0, 0, 1, 1}, target{0, 0, 0, 1}, up{0, 1, 0, 0};
    kglMatrix44 workPlane, workPlaneInverse;
    kglVector4 picked{0, 0, 0, 1};      // the application's picked point
    kglVector4 base{0, 0, 0, 1};        // perspective: the point the plane passes through
    kglVector4 grabOffset{0, 0, 0, 0};  // the grabbed object's origin minus the picked point
    kglVector4 start{0, 0, 0, 1};       // the picked point saved at the start of the move
    int workingAxis = 2;                // perspective: 0 plane YZ, 1 plane XZ, else XY
    // Perspective, a single point parameter with a direction: the plane holds the direction and
    // the ray and passes through the value (work-plane coordinates).
    const kglVector4* paramPoint = nullptr;
    const kglVector4* paramDirection = nullptr;
    ViewDragAxes axes;
};

struct ViewDragResult {
    kglVector4 raw{0, 0, 0, 1};      // before snapping
    kglVector4 snapped{0, 0, 0, 1};  // where the snaps put it, before the locks restore axes
    kglVector4 point{0, 0, 0, 1};    // the point to write
    int axis = 2;                    // the working (perspective) or view (parallel) axis
    bool free = false;
    bool snappedAny = false;
    bool onObject = false;
};

// The point under the cursor on the parallel view's plane through the picked point. Allowing
// only the view axis drags along it instead (as E does).
kglVector4 ViewDragParallelPoint(const ViewDragStep& step, ViewDragAxes& axes, ViewDragDepth& depth, int& axis);

// The point under the cursor on the perspective view's plane, in world coordinates; false, with
// nothing written, when the ray runs parallel to the plane or the point is not finite.
bool ViewDragPerspectivePoint(const ViewDragStep& step, bool free, kglVector4& out);

// A whole step: plane point, grab offset, axis locks, snaps. False when the cursor gives no
// point (the point stays where it was).
bool ViewDragPoint(const ViewDragStep& step, ViewDragDepth& depth, const ViewDragSnaps& snaps,
                   ViewDragResult& result);

// The marker drawn at a snapped point (a hollow 4 x 4 square) and the crosshair drawn at the raw
// point (20 x 20, two-pixel arms six long around an empty centre): rows from the bottom, packed
// from the most significant bit, rows one and three bytes long.
extern const uint8_t kViewMarkerBits[4];
extern const uint8_t kViewCrosshairBits[20 * 3];

// The two colours of a marker setting: "%lf %lf %lf - %lf %lf %lf", components 0 to 255, the
// first for an unsnapped point, the second for a snapped one. Missing or unreadable components
// keep the default's (white, then red).
void ViewParseMarkerColors(const char16_t* text, kglVector4 colors[2]);
