// The scale tool's manipulator: the pivot, the arrows with cube heads and the plane squares
// with their corner brackets that the view direction leaves visible, the uniform ring in the
// screen plane and the axis labels; yellow heads, squares and brackets while every handle
// scales uniformly.
#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHandles.h"
#include "scene/draw/kglMarkers.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"
#include "tools/transform/MT_Scale.h"
#include "tools/transform/kglTransformDrag.h"

namespace {

// Line width of both the arrows and the ring.
constexpr double kScaleHandleWidth = 3;
// Marker kind drawn at each arrow's end.
constexpr int32_t kScaleCubeHead = 1;

// The plane squares: their code, normal axis and the two axes of the plane.
struct ScalePlane {
    // Code of the square handle, the index of its normal axis, and the two axes that span it. For
    // example, SQUARE_XY has normal 2 and spans axes 0 and 1.
    int32_t code;
    int normal, first, second;
};
constexpr ScalePlane kScalePlanes[3] = {
    {MT_Scale::SQUARE_XY, 2, 0, 1}, {MT_Scale::SQUARE_YZ, 0, 1, 2}, {MT_Scale::SQUARE_XZ, 1, 0, 2}};

}  // namespace

// Needs a display, server and world. Geometry is in frame coordinates around the pivot and sized
// by view.size s. The brackets and labels are drawn outside any BeginHandle/EndHandle pair, after
// the ring.
void MT_Scale::Draw(intptr_t useCache, intptr_t b)
{
    kglLorix* display = ManipulatorDisplay();
    if (!display)
        return;
    kglLorix& d = *display;
    kglWorld* world = server->GetWorld();
    kglManipulatorView view;
    BeginManipulator(d, useCache, ToWorld(pivot), view);
    const double s = view.size;
    const bool uniform = UniformOnly();
    const kglVector4& yellow = handleColors[3];

    world->BeginHighlight(1);
    BeginHandle(d, HANDLE_PIVOT);
    d.BeginPrimitive(kglLX_Points, 1);
    d.AddVertex(pivot);
    d.EndPrimitive();
    EndHandle(d);
    world->EndHighlight();

    for (int axis = 0; axis < 3; axis++) {
        if (!AxisVisible(view, axis))
            continue;
        kglAxisHandle arrow;
        // The arrow starts s/3 from the pivot, and its head of size s/7 ends at s. With s = 21 the
        // shaft runs from 7 to 18 and the head from 18 to 21.
        arrow.start = pivot + axisVectors[axis] * (s / 3);
        arrow.direction = axisVectors[axis];
        arrow.length = s - s / 3 - s / 7;
        arrow.lineWidth = kScaleHandleWidth;
        arrow.color = handleColors[axis];
        arrow.flags = 2 | 4;
        arrow.endMarker.kind = kScaleCubeHead;
        arrow.endMarker.color = uniform ? yellow : handleColors[axis];
        arrow.endMarker.size = s / 7;
        BeginHandle(d, uint32_t(ARROW_X + axis));
        kglDrawAxisHandle(d, arrow);
        EndHandle(d);
    }
    for (const ScalePlane& plane : kScalePlanes) {
        if (!PlaneVisible(view, plane.normal))
            continue;
        BeginHandle(d, uint32_t(plane.code));
        // Each square sits s/4 out along both of its plane axes, has size s/6, and takes the
        // colour of its normal axis unless scaling is uniform.
        kglDrawPlaneMarker(d, pivot + (axisVectors[plane.first] + axisVectors[plane.second]) * (s / 4),
                           axisVectors[plane.normal], s / 6, uniform ? yellow : handleColors[plane.normal]);
        EndHandle(d);
    }

    kglMatrix44 frame, inverse;
    ReferenceFrame(frame);
    frame.Invert(inverse);
    // The view's up and right are mapped through the inverse frame so that the ring's reference
    // and the label offsets are in frame coordinates like everything else.
    kglVector4 up = view.up, right = view.right;
    inverse.TransformVectorsInPlace(&up, 1);
    inverse.TransformVectorsInPlace(&right, 1);
    kglRingHandle ring;
    ring.centre = pivot;
    ring.normal = view.frameNormal;
    ring.reference = kglUnitVector(right);
    // Radius 4s/3 places the ring outside the arrows, which end at s.
    ring.radius = 4 * s / 3;
    ring.lineWidth = kScaleHandleWidth;
    ring.color = yellow;
    BeginHandle(d, RING);
    kglDrawRingHandle(d, ring);
    EndHandle(d);

    for (const ScalePlane& plane : kScalePlanes) {
        if (!PlaneVisible(view, plane.normal))
            continue;
        d.VertexColor(uniform ? yellow : handleColors[plane.normal]);
        d.BeginPrimitive(kglLX_LineStrip, 3);
        // The bracket runs from s/3 on one axis to the corner (s/3, s/3) and on to s/3 on the
        // other axis, meeting the arrow starts.
        d.AddVertex(pivot + axisVectors[plane.first] * (s / 3));
        d.AddVertex(pivot + (axisVectors[plane.first] + axisVectors[plane.second]) * (s / 3));
        d.AddVertex(pivot + axisVectors[plane.second] * (s / 3));
        d.EndPrimitive();
    }
    d.VertexColor(kglLabelColour);
    for (int axis = 0; axis < 3; axis++)
        if (AxisVisible(view, axis))
            kglDrawText3D(d, pivot + axisVectors[axis] * (0.8 * s) + up * (0.1 * s), kglAxisLabelTexts[axis]);
    EndManipulator(d);
    // The moved points are drawn after the manipulator is closed.
    DrawMovedPoints(d, useCache, b);
}
