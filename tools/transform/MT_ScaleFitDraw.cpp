// The scale-to-fit tool in the views: the box outline, the fixed point and the pickable corner
// handles, and the handle positions the views ask for while one is dragged.
#include "tools/transform/MT_ScaleFit.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"

namespace {

// Highlight layers for BeginHighlight: the box outline, the separate fixed-point marker and the
// pickable handles each get their own.
constexpr int32_t kBoxOverlay = 2;
constexpr int32_t kPointOverlay = 0;
constexpr int32_t kHandleOverlay = 1;
// Service code that PushAndEnableService and PopService take as a pair around all drawing in Draw.
constexpr uint32_t kNoLighting = 2;

}  // namespace

// Answers only for the min and max handles, with the handle values rather than the drawn corners.
// It returns 0 for the fixed point, for any other code, and when the hit record or the output is
// null.
intptr_t MT_ScaleFit::HandlePoint(const void* hit, kglVector4* out) const
{
    const auto* record = static_cast<const kglHitRecord*>(hit);
    if (!record || !out)
        return 0;
    switch (record->GetParam()) {
        case MIN_HANDLE: *out = values.minHandle; return 1;
        case MAX_HANDLE: *out = values.maxHandle; return 1;
        default: return 0;
    }
}

// Draws only when there is a display, a world and a target, and the server reports the tool as
// interactive. Every push, whether matrix, service, highlight or name, is undone before returning.
void MT_ScaleFit::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !target || !server->IsToolInteractive(this))
        return;
    display->PushMatrix();
    // With a local box the corners are in the target's own coordinates, so its global matrix is
    // multiplied in first.
    if (boxLocal)
        display->MultMatrix(TargetGlobal());
    display->PushAndEnableService(kNoLighting, 0);
    kglBBox box;
    box.Set(values.minCorner, values.maxCorner);
    kglVector4 corner[8];
    box.GetCorners(corner);
    // Corner i has bit 0 for x, bit 1 for y and bit 2 for z at the maximum.
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    world->BeginHighlight(kBoxOverlay);
    // Twelve edges with two vertices each give the 24 vertices announced here.
    display->BeginPrimitive(kglLX_Lines, 24);
    for (const auto& edge : edges) {
        display->AddVertex(corner[edge[0]]);
        display->AddVertex(corner[edge[1]]);
    }
    display->EndPrimitive();
    world->EndHighlight();
    // About the fixed point, the point is drawn as a pickable handle below. Otherwise it is only
    // marked, larger, and the size drops back to 5 for the handles.
    const bool about = options[ABOUT_FIXED_POINT] != 0;
    if (!about) {
        world->BeginHighlight(kPointOverlay);
        display->SetPointSize(8.0f);
        display->BeginPrimitive(kglLX_Points, 1);
        display->AddVertex(values.fixedPoint);
        display->EndPrimitive();
        world->EndHighlight();
        display->SetPointSize(5.0f);
    }
    world->BeginHighlight(kHandleOverlay);
    // These three names enclose each handle's code. The loop pops the code, and the three pops
    // after the loop match these pushes.
    display->PushName(1);
    display->PushNamePtr(this);
    display->PushNamePtr(nullptr);
    const struct {
        uint32_t code;
        const kglVector4* point;
    } handles[] = {{MIN_HANDLE, &values.minCorner}, {MAX_HANDLE, &values.maxCorner}, {FIXED_POINT, &values.fixedPoint}};
    for (const auto& handle : handles) {
        // The fixed point can be picked only when scaling about it.
        if (handle.code == FIXED_POINT && !about)
            continue;
        display->PushName(handle.code);
        display->BeginPrimitive(kglLX_Points, 1);
        display->AddVertex(*handle.point);
        display->EndPrimitive();
        display->PopName();
    }
    display->PopName();
    display->PopName();
    display->PopName();
    world->EndHighlight();
    display->PopService(kNoLighting);
    display->PopMatrix();
}
