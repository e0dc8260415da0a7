// The move tool's manipulator: the leader line from the pivot, the centre point, the three
// arrows and plane squares that the view direction leaves visible, and the axis labels.
#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHandles.h"
#include "scene/draw/kglMarkers.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"
#include "tools/transform/MT_Translate.h"

namespace {

// The arrows' pick names: the item 2 in the high 16 bits, the handle code in the low ones.
constexpr uint32_t kArrowItem = 0x20000;
// Line width of each arrow's shaft, passed as the arrow handle's lineWidth.
constexpr double kArrowWidth = 3;
// Indexed by axis 0 to 2; a label is drawn only beside an arrow whose axis is visible.
const char* const kAxisLabels[3] = {"x", "y", "z"};

// The plane squares: their code, normal axis and the two axes of the plane.
struct PlaneHandle {
    // Passed unchanged to BeginHandle as the square's pick name, without the arrow item bits.
    int32_t code;
    // normal selects the colour and the visibility test; the square sits at the sum of the first
    // and second axis vectors.
    int normal, first, second;
};
// XY faces z (2), YZ faces x (0), XZ faces y (1).
constexpr PlaneHandle kPlanes[3] = {
    {MT_Translate::HANDLE_XY, 2, 0, 1}, {MT_Translate::HANDLE_YZ, 0, 1, 2}, {MT_Translate::HANDLE_XZ, 1, 0, 2}};

}  // namespace

// While attachArgument is set only the moved points are drawn; otherwise the manipulator is drawn
// first and the moved points last.
void MT_Translate::Draw(intptr_t useCache, intptr_t b)
{
    kglLorix* display = ManipulatorDisplay();
    if (!display)
        return;
    kglLorix& d = *display;
    kglWorld* world = server->GetWorld();
    if (attachArgument) {
        DrawMovedPoints(d, useCache, b);
        return;
    }
    // Only axes whose bit is set in the mask take the translation. For example, mask 0b101 adds
    // translation x and z to the pivot and leaves y at the pivot's.
    const int32_t mask = Mask();
    kglVector4 centre = pivot;
    for (int axis = 0; axis < 3; axis++)
        if (mask & (1 << axis))
            (&centre.x)[axis] += (&translation.x)[axis];
    kglManipulatorView view;
    // Only the manipulator's origin goes through ToWorld; the parts below are given pivot-based
    // points directly, and every size comes from view.size.
    BeginManipulator(d, useCache, ToWorld(centre), view);
    const double s = view.size;

    // The leader joins the pivot to the moved centre, so it has no length while the translation on
    // the masked axes is zero.
    world->BeginHighlight(2);
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(pivot);
    d.AddVertex(centre);
    d.EndPrimitive();
    world->EndHighlight();

    world->BeginHighlight(1);
    BeginHandle(d, kglHandleCentre);
    d.BeginPrimitive(kglLX_Points, 1);
    d.AddVertex(centre);
    d.EndPrimitive();
    EndHandle(d);
    world->EndHighlight();

    // Worked with s = 21: the shaft starts 7 out, runs 21 - 3 - 7 = 11 to 18, and the end marker,
    // 3 long with radius 1, ends exactly at s.
    for (int axis = 0; axis < 3; axis++) {
        if (!AxisVisible(view, axis))
            continue;
        kglAxisHandle arrow;
        arrow.start = centre + axisVectors[axis] * (s / 3);
        arrow.direction = axisVectors[axis];
        arrow.length = s - s / 7 - s / 3;
        arrow.lineWidth = kArrowWidth;
        arrow.color = handleColors[axis];
        arrow.flags = 2;
        arrow.endMarker.kind = 0;
        arrow.endMarker.color = handleColors[axis];
        arrow.endMarker.size = s / 7;
        arrow.endMarker.radius = s / 21;
        // Arrow codes rely on the y and z handles following HANDLE_X directly; the item bits set
        // them apart from the plane squares.
        BeginHandle(d, kArrowItem | uint32_t(HANDLE_X + axis));
        kglDrawAxisHandle(d, arrow);
        EndHandle(d);
    }
    // Each square's centre lies s/4 along both of its plane's axes, its size is s/6, and it is
    // coloured by its normal axis.
    for (const PlaneHandle& plane : kPlanes) {
        if (!PlaneVisible(view, plane.normal))
            continue;
        BeginHandle(d, uint32_t(plane.code));
        kglDrawPlaneMarker(d, centre + (axisVectors[plane.first] + axisVectors[plane.second]) * (s / 4),
                           axisVectors[plane.normal], s / 6, handleColors[plane.normal]);
        EndHandle(d);
    }
    // The outlines are an open L: from s/3 on the first axis, to the corner at s/3 on both axes,
    // then to s/3 on the second. They are drawn outside any handle, so they cannot be picked.
    for (const PlaneHandle& plane : kPlanes) {
        if (!PlaneVisible(view, plane.normal))
            continue;
        d.VertexColor(handleColors[plane.normal]);
        d.BeginPrimitive(kglLX_LineStrip, 3);
        d.AddVertex(centre + axisVectors[plane.first] * (s / 3));
        d.AddVertex(centre + (axisVectors[plane.first] + axisVectors[plane.second]) * (s / 3));
        d.AddVertex(centre + axisVectors[plane.second] * (s / 3));
        d.EndPrimitive();
    }
    // The view's up direction is brought through the inverted reference frame, so the label offset
    // points up on screen in the manipulator's coordinates.
    kglMatrix44 frame, inverse;
    ReferenceFrame(frame);
    frame.Invert(inverse);
    kglVector4 up = view.up;
    inverse.TransformVectorsInPlace(&up, 1);
    d.VertexColor(kglVector4{0, 0, 0, 1});
    // The previous font is kept only when a label font replaces it, and is restored after the
    // labels.
    kglLX_Font* previous = labelFont ? d.SelectFont(labelFont) : nullptr;
    for (int axis = 0; axis < 3; axis++)
        if (AxisVisible(view, axis))
            kglDrawText3D(d, centre + axisVectors[axis] * (0.8 * s) + up * (0.1 * s), kAxisLabels[axis]);
    if (labelFont)
        d.SelectFont(previous);
    EndManipulator(d);
    DrawMovedPoints(d, useCache, b);
}
