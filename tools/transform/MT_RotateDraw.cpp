// The rotate tool's manipulator: the pivot, the custom axis, the rings the view direction and
// the drag leave visible, the swept angle as a stippled sector, the axis labels and, during a
// drag, the angle.
#include <cstdio>

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHandles.h"
#include "scene/draw/kglMarkers.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"
#include "tools/transform/MT_Rotate.h"
#include "tools/transform/kglTransformDrag.h"

namespace {

// Ring line width, the view ring's radius relative to the frame rings, the shortest drawable axis,
// and the label distance as a fraction of the manipulator size.
constexpr double kRingWidth = 3;
constexpr double kViewRingScale = 1.2;
constexpr double kShortestAxis = 1e-5;
constexpr double kLabelDistance = 0.8;

// The frame rings: their code, axis and in-plane reference.
struct FrameRing {
    int32_t code;
    kglVector4 axis, reference;
};
// The Y ring turns about -Y, as AxisOfChoice does; each reference is the ring's in-plane start
// direction.
const FrameRing kFrameRings[3] = {{MT_Rotate::RING_X, {1, 0, 0, 1}, {0, 1, 0, 1}},
                                  {MT_Rotate::RING_Y, {0, -1, 0, 1}, {0, 0, 1, 1}},
                                  {MT_Rotate::RING_Z, {0, 0, 1, 1}, {1, 0, 0, 1}}};

// One ring handle swept from the reference direction through sweep degrees.
void Ring(kglLorix& display, const kglVector4& centre, const kglVector4& axis, const kglVector4& reference,
          double radius, double sweep, const kglVector4& color)
{
    kglRingHandle ring;
    ring.centre = centre;
    ring.normal = axis;
    ring.reference = reference;
    ring.radius = radius;
    ring.endAngle = sweep;
    ring.lineWidth = kRingWidth;
    ring.color = color;
    kglDrawRingHandle(display, ring);
}

}  // namespace

void MT_Rotate::DrawRings(kglLorix& d, const kglManipulatorView& view, double s)
{
    const int32_t choice = kglChoiceOption(axisChoice, 5);
    // With a custom axis only the custom ring is drawn, and not even that when the axis is too
    // short to define a plane.
    if (choice == AXIS_CUSTOM) {
        if (kglLength3(axis) >= kShortestAxis) {
            BeginHandle(d, RING_CUSTOM);
            Ring(d, pivot, axis, InPlaneReference(axis), s, 360, handleColors[4]);
            EndHandle(d);
        }
        return;
    }
    for (int i = 0; i < 3; i++) {
        const FrameRing& ring = kFrameRings[i];
        // During a drag only the dragged ring shows; rings whose plane the view does not show are
        // skipped.
        if ((dragMode != kglHandleNone && dragMode != ring.code) || !PlaneVisible(view, i))
            continue;
        BeginHandle(d, uint32_t(ring.code));
        // The dragged ring is drawn full, the others as quarter arcs.
        Ring(d, pivot, ring.axis, ring.reference, s, dragMode == ring.code ? 360 : 90, handleColors[i]);
        EndHandle(d);
        d.VertexColor(kglLabelColour);
        // Labels sit between the reference and the direction across it: for the X ring, Y plus X x
        // Y = Z, so along (0,1,1)/sqrt2 at 0.8 s from the pivot.
        const kglVector4 across = kglVec3Cross(ring.axis, ring.reference);
        kglDrawText3D(d, pivot + kglUnitVector(ring.reference + across) * (kLabelDistance * s), kglAxisLabelTexts[i]);
    }
    // While the view ring is dragged it keeps the drag's axis; otherwise it faces the view.
    const kglVector4 viewAxis = dragMode == RING_VIEW ? axis : view.frameNormal;
    BeginHandle(d, RING_VIEW);
    Ring(d, pivot, viewAxis, InPlaneReference(viewAxis), kViewRingScale * s, 360, handleColors[3]);
    EndHandle(d);
}

void MT_Rotate::Draw(intptr_t useCache, intptr_t b)
{
    kglLorix* display = ManipulatorDisplay();
    if (!display)
        return;
    kglLorix& d = *display;
    kglWorld* world = server->GetWorld();
    kglManipulatorView view;
    // Centred on the pivot in world terms; the view's size scales every ring, label and sector
    // below.
    BeginManipulator(d, useCache, ToWorld(pivot), view);
    const double s = view.size;
    const int32_t choice = kglChoiceOption(axisChoice, 5);

    world->BeginHighlight(1);
    BeginHandle(d, HANDLE_PIVOT);
    d.BeginPrimitive(kglLX_Points, 1);
    d.AddVertex(pivot);
    d.EndPrimitive();
    EndHandle(d);
    world->EndHighlight();
    // The custom axis shows as a line from the pivot to its tip, with the tip as a draggable
    // handle.
    if (choice == AXIS_CUSTOM) {
        world->BeginHighlight(2);
        d.BeginPrimitive(kglLX_Lines, 2);
        d.AddVertex(pivot);
        d.AddVertex(pivot + axis);
        d.EndPrimitive();
        world->EndHighlight();
        world->BeginHighlight(1);
        BeginHandle(d, HANDLE_AXIS_TIP);
        d.BeginPrimitive(kglLX_Points, 1);
        d.AddVertex(pivot + axis);
        d.EndPrimitive();
        EndHandle(d);
        world->EndHighlight();
    }
    DrawRings(d, view, s);

    // The sector needs a long enough axis and a selected choice; its colour follows the choice, so
    // AXIS_VIEW (4) takes handleColors[3], the view ring's.
    if (kglLength3(axis) >= kShortestAxis && choice >= AXIS_X) {
        // Before a drag the sector starts at the axis' in-plane reference.
        const bool fromDrag = dragging && kglLength3(dragStart - pivot) >= kShortestAxis;
        const kglVector4 start = fromDrag ? dragStart : pivot + InPlaneReference(axis);
        // The view sector uses the view ring's larger radius.
        const double radius = choice == AXIS_VIEW ? kViewRingScale * s : s;
        kglDrawArcGizmo(d, pivot, axis, start, radius, angle, handleColors[choice - AXIS_X]);
    }
    if (dragging) {
        char text[32];
        // Two decimals, drawn at the current drag point.
        std::snprintf(text, sizeof text, "%.2f", angle);
        d.VertexColor(kglLabelColour);
        kglDrawText3D(d, dragCurrent, text);
    }
    EndManipulator(d);
    // Moved control points are drawn after the manipulator closes.
    DrawMovedPoints(d, useCache, b);
}
