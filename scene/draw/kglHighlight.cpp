// Highlighted drawing: the kinds' style, the world's overlays and depth offset, and the
// highlight of what a pick hit.
#include "scene/draw/kglHighlight.h"

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglWorld.h"

// saved is read before VertexColor replaces the colour; depth writes are pushed before blending,
// the reverse of the order in which kglEndHighlightDraw pops them.
void kglBeginHighlightDraw(kglLorix& display, kglVector4& saved, const kglVector4& colour)
{
    saved = display.GetCurrentColor();
    display.SetLineWidth(5);
    display.SetPointSize(7);
    display.VertexColor(colour);
    display.SetRasterOffsetPlane(20);
    display.PushAndEnableService(kglLX_DepthWrite, 0);
    display.PushAndEnableService(kglLX_Blend, 1);
}

// Sizes go back to a fixed 1 and the offset plane to 0, not to values saved by
// kglBeginHighlightDraw.
void kglEndHighlightDraw(kglLorix& display, const kglVector4& saved)
{
    display.PopService(kglLX_Blend);
    display.PopService(kglLX_DepthWrite);
    display.SetRasterOffsetPlane(0);
    display.SetLineWidth(1);
    display.SetPointSize(1);
    display.VertexColor(saved);
}

// While an overlay is open a call changes nothing. The kind is recorded before the display check,
// so EndHighlight still closes it when there is no display.
void kglWorld::BeginHighlight(int32_t kind)
{
    kglLorix* display = kglGetLorix();
    if (openOverlayKind != -1)
        return;
    openOverlayKind = kind;
    if (!display)
        return;
    kglLorix& d = *display;
    // Kinds 0 and 1 are point overlays and kinds 2 to 5 are line overlays; any other kind only
    // opens the overlay.
    switch (kind) {
        case 0:
            d.SetPointSize(float(colors.overlayPointSize[0]));
            d.VertexColor(colors.color14);
            break;
        case 1:
            d.SetPointSize(float(colors.overlayPointSize[1]));
            d.VertexColor(colors.color11);
            d.EnableService(kglLX_BorderedPoints, 1);
            break;
        case 2:
            d.VertexColor(colors.color13);
            d.SetLineWidth(1);
            d.PushAndEnableService(kglLX_Blend, 1);
            break;
        case 3:
        case 4:
            d.VertexColor(colors.color11);
            d.SetLineWidth(2);
            break;
        case 5:
            d.VertexColor(colors.color13);
            d.SetLineWidth(2);
            break;
        default: break;
    }
}

int32_t kglWorld::EndHighlight()
{
    // The kind is cleared first, so BeginHighlight can open again even with no display; when there
    // is nothing to undo, the kind itself is returned.
    const int32_t kind = openOverlayKind;
    openOverlayKind = -1;
    kglLorix* display = kglGetLorix();
    if (!display)
        return kind;
    kglLorix& d = *display;
    switch (kind) {
        case 0:
        case 1:
            d.SetPointSize(1);
            return d.EnableService(kglLX_BorderedPoints, 0);
        case 2:
            d.PopService(kglLX_Blend);
            return d.EnableService(kglLX_LineStipple, 0);
        case 3:
        case 4:
        case 5: return d.EnableService(kglLX_LineStipple, 0);
        default: return kind;
    }
}

// A nonzero a pushes the model-view and scales eye depth by a times 0.999; an a of 0 pops it, so
// calls must pair. With a = 1, a point 100 units in front of the eye lands at 99.9.
int32_t kglWorld::PushDepthOffset(int32_t a)
{
    kglLorix* display = kglGetLorix();
    if (!display)
        return 0;
    if (a == 0)
        return display->PopMatrix();
    display->PushMatrix();
    kglLX_ViewXform xform;
    display->GetViewXform(xform);
    display->LoadIdentity();
    display->Scale(1, 1, float(a * 0.999));
    return display->MultMatrix(xform.modelView);
}

namespace {

// The handle's names after the hit type and the tool, as the tool is asked about them.
MTHotSpot HandleNames(const kglHitRecord& hit)
{
    // Names 0 and 1, the hit type and the tool, are skipped; the rest are copied until the array
    // is full, so a record of two names gives count 0.
    MTHotSpot names{};
    const uint32_t n = hit.NameCount();
    for (uint32_t i = 2; i < n && names.count < int32_t(std::size(names.names)); i++)
        names.names[names.count++] = hit.Name(i);
    return names;
}

// Draws again, stippled and wide, the part of the tool's feedback drawn under the hit's names.
void DrawHandle(kglLorix& d, const kglHitRecord& hit, kglModelingTool& tool)
{
    // Depth testing goes off so the redrawn handle shows over whatever covers it, and it stays
    // off.
    d.EnableService(kglLX_DepthTest, 0);
    MTHotSpot names = HandleNames(hit);
    d.PushMatrix();
    // Only a tool that answers 0 is redrawn: its drawing is captured in feedback mode, and just
    // the geometry under this hit's words is drawn again, stippled.
    if (tool.Send(MT_MSG_HIGHLIGHT_HANDLE, &names) == 0) {
        d.EnterFeedbackMode(65536);
        tool.Send(MT_MSG_DRAW, 1);
        kglLX_Feedback* feedback = d.ExitFeedbackMode();
        // With no feedback or no matching geometry nothing is drawn; whatever was found is deleted
        // once.
        if (kglLX_FeedbackGeom* geometry = feedback ? d.FindFeedbackGeom(feedback, hit.Words()) : nullptr) {
            d.SetLineWidth(3);
            d.SetPointSize(7);
            d.SetLineStipple(3);
            d.EnableService(kglLX_LineStipple, 1);
            d.DrawFeedbackGeom(geometry);
            d.EnableService(kglLX_LineStipple, 0);
            d.DeleteFeedbackGeom(geometry);
        }
        if (feedback)
            d.DeleteFeedback(feedback);
    }
    d.PopMatrix();
}

}  // namespace

int32_t kglWorld::DrawHitHighlight(const kglLX_ViewXform& viewXform, const kglHitRecord& hit)
{
    kglLorix* display = kglGetLorix();
    if (!display)
        return 0;
    kglLorix& d = *display;
    d.SetViewXform(viewXform);
    d.EnableService(kglLX_Normalize | kglLX_DepthTest | kglLX_Lighting, 0);
    d.EnableService(kglLX_Blend, 1);
    kglVector4 colour = colors.color10;
    colour.w = 0.5;
    d.VertexColor(colour);
    d.SetLineWidth(1);
    d.SetLineStipple(7);
    d.SetPointSize(5);

    // Object hits on a leaf draw through the leaf's kind under its global matrix, stippled; groups
    // and other hit types draw nothing but still return 1.
    if (hit.HitType() == HIT_OBJECT && hit.GetNode() && !hit.GetNode()->IsGroup()) {
        auto* leaf = static_cast<kglLeaf*>(hit.GetNode());
        kglMatrix44 m;
        leaf->GetGlobalMatrix(&m, 1);
        d.PushMatrix();
        d.MultMatrix(m);
        d.EnableService(kglLX_LineStipple, 1);
        leaf->SendKernel(LK_MSG_DRAW_HIT, &hit);
        d.EnableService(kglLX_LineStipple, 0);
        d.PopMatrix();
    } else if (hit.HitType() == HIT_MT_HOTSPOT && hit.GetTool()) {
        DrawHandle(d, hit, *hit.GetTool());
    }
    // Only the line width and blending are restored; depth testing, lighting, the stipple pattern
    // and the point size stay as set above.
    d.SetLineWidth(1);
    d.EnableService(kglLX_Blend, 0);
    return 1;
}
