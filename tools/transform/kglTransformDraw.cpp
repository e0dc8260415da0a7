// The common frame of the manipulators: colours, the reference frame, services, the size and
// screen axes of each view, the pick names of the handles, visibility against the view
// direction, and the moved points of point mode.
#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglMarkers.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "leaves/kglNurbsKernel.h"
#include "tools/transform/kglTransformTool.h"

namespace {

constexpr double kCos10 = 0.98480775301220802;
constexpr double kCos80 = 0.17364817766693041;
constexpr unsigned kManipulatorPixels = 100;

}  // namespace

bool kglTransformTool::AxisVisible(const kglManipulatorView& view, int axis)
{
    // frameNormal is made unit length in BeginManipulator and each axis vector is a unit axis, so
    // the dot product is the cosine of the angle between view and axis. A view 5 degrees off X
    // gives about 0.996, which is not below kCos10, so the X handle hides.
    return std::abs(kglVec3Dot(view.frameNormal, axisVectors[axis])) < kCos10;
}

bool kglTransformTool::PlaneVisible(const kglManipulatorView& view, int normalAxis)
{
    // The plane's normal is tested here. A view 85 degrees from that normal, nearly edge-on, gives
    // about 0.087, which is not above kCos80, so the plane handle hides.
    return std::abs(kglVec3Dot(view.frameNormal, axisVectors[normalAxis])) > kCos80;
}

bool kglTransformTool::BeginManipulator(kglLorix& display, intptr_t useCache, const kglVector4& worldCentre,
                                        kglManipulatorView& view)
{
    // The alphas are shared statics, so every draw rewrites them: 0.2 when dimmed, 0.65 otherwise.
    for (kglVector4& color : handleColors)
        color.w = dimmed ? 0.2 : 0.65;
    if (!labelFont)
        labelFont = display.FontCreate(u"Arial");
    kglMatrix44 frame, inverse;
    ReferenceFrame(frame);
    frame.Invert(inverse);
    const uintptr_t id = display.GetCurrentViewID();
    auto cached = viewCache.find(id);
    // With useCache set and an entry for this view, the size and axes of an earlier draw are
    // reused. Either way the entry is written back, so the next cached draw finds these values.
    if (useCache && cached != viewCache.end()) {
        view = cached->second;
    } else {
        view.size = kglPixelsToWorld(display, worldCentre, kManipulatorPixels);
        kglGetScreenAxes(display, view.up, view.right, view.normal);
        kglVector4 n = view.normal;
        // Only the direction is transformed. It is then made unit length so the dot products stay
        // cosines even when the frame scales.
        inverse.TransformVectorsInPlace(&n, 1);
        view.frameNormal = kglUnitVector(n);
    }
    viewCache[id] = view;
    // EndManipulator undoes each push here in reverse order, so the two calls must always be
    // paired.
    display.PushMatrix();
    display.PushAndEnableService(kglLX_Lighting, 0);
    display.MultMatrix(frame);
    display.PushServicesDE(kglLX_DepthTest | kglLX_DepthWrite, kglLX_Blend);
    // A hit on this tool carries the names 1, the tool and the first object, and BeginHandle adds
    // the handle code. A dimmed manipulator pushes none, so EndManipulator and EndHandle pop under
    // the same flag.
    if (!dimmed) {
        display.PushName(1);
        display.PushNamePtr(this);
        display.PushNamePtr(firstObject);
    }
    return true;
}

void kglTransformTool::EndManipulator(kglLorix& display)
{
    if (!dimmed) {
        display.PopName();
        display.PopName();
        display.PopName();
    }
    display.PopServices();
    display.PopService(kglLX_Lighting);
    display.PopMatrix();
}

void kglTransformTool::BeginHandle(kglLorix& display, uint32_t code)
{
    if (!dimmed)
        display.PushName(code);
}

void kglTransformTool::EndHandle(kglLorix& display)
{
    if (!dimmed)
        display.PopName();
}

void kglTransformTool::DrawMovedPoints(kglLorix& display, intptr_t a, intptr_t b)
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!pointMode || !world)
        return;
    for (PointInfo& record : mshPointInfo) {
        display.PushMatrix();
        // The view matrix is loaded fresh for each record and the leaf's start global matrix is
        // applied to it, so records never compound their matrices.
        display.LoadMatrix(world->lastViewMatrix);
        display.MultMatrix(record.mtxGlobal);
        world->BeginHighlight(0);
        // For a history-made leaf under multi-object editing, the control net is not drawn. Each
        // point shows at its value plus the offset the kernel reports, and points past
        // mshPointData get no offset.
        const bool offsets = multiEdit && record.pleaf->producer;
        if (!offsets)
            record.pleaf->SendKernel(LK_MSG_DRAW_CONTROL_NET);
        display.BeginPrimitive(kglLX_Points, record.mshpPoints.GetCount());
        for (uint32_t i = 0; i < record.mshpPoints.GetCount(); i++) {
            kglVector4 p = *record.mshpPoints[i];
            if (offsets && i < record.mshPointData.GetCount()) {
                kglPointOffset offset = record.mshPointData[i];
                record.pleaf->SendKernel(LK_MSG_GET_OFFSET, &offset);
                p += offset.vOffset;
            }
            display.AddVertex(p);
        }
        display.EndPrimitive();
        world->EndHighlight();
        display.PopMatrix();
    }
    // Producing tools draw their own handles only outside multi-object editing. world being
    // non-null means server is too, and the interactive override is set only around those draws.
    if (multiEdit)
        return;
    server->SetInteractiveOverride(1);
    for (PointInfo& record : mshPointInfo)
        if (record.pleaf->producer)
            record.pleaf->producer->Send(MT_MSG_DRAW, a, b);
    server->SetInteractiveOverride(0);
}

kglLorix* kglTransformTool::ManipulatorDisplay()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !running || !server->IsToolInteractive(this))
        return nullptr;
    return display;
}
