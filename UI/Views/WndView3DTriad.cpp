// The axis triad in a view's lower-left corner: axes, letters and, in a perspective view, the
// navigation plane with its lock sign; the window pixels the message handler hit-tests.
#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/calc/ViewTriad.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglCameraData.h"
#include "scene/kglWorld.h"

namespace {

// 7 x 10 letters (a byte per row) and the 11 x 12 lock (two bytes per row), bottom row first.
constexpr uint8_t kLetterX[] = {0x82, 0x44, 0x44, 0x28, 0x10, 0x10, 0x28, 0x44, 0x44, 0x82};
constexpr uint8_t kLetterY[] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x28, 0x44, 0x44, 0x82, 0x82};
constexpr uint8_t kLetterZ[] = {0xFE, 0x80, 0x40, 0x20, 0x10, 0x10, 0x08, 0x04, 0x02, 0xFE};
constexpr const uint8_t* kLetters[3] = {kLetterX, kLetterY, kLetterZ};
constexpr uint8_t kLock[] = {0xFF, 0xE0, 0xFF, 0xE0, 0xFF, 0xE0, 0xFB, 0xE0, 0xFB, 0xE0, 0xFF, 0xE0,
                             0xFF, 0xE0, 0x60, 0xC0, 0x40, 0x40, 0x40, 0x40, 0x31, 0x80, 0x1F, 0x00};

}  // namespace

void WndView3D::ComputeTriad(const kglLX_ViewXform& xform)
{
    display.PushMatrix();
    display.MatrixMode(kglLX_Projection);
    display.PushMatrix();
    kglMatrix44 frame;
    // Only a perspective camera takes the work plane as the triad's frame; otherwise the
    // default-constructed matrix is used.
    if (CameraKind() == 6)
        if (kglModelingServer* server = kglGetApplication()->GetModelingServer())
            server->GetWorkPlane(&frame, 0);
    const ViewTriadAxes axes = ViewComputeTriadAxes(frame, xform.modelView);
    for (int i = 0; i < 4; ++i)
        triadPoint[i] = axes.point[i];
    for (int i = 0; i < 3; ++i) {
        triadLen2[i] = axes.len2[i];
        triadEnd2D[i] = axes.end2D[i];
    }
    RECT c;
    GetClientRect(window, &c);
    const float s = float(kViewTriadOffset);
    display.LoadIdentity();
    // The ortho range is shifted by the offset, so the triad origin lands that many pixels in from
    // the lower-left corner. For example, an offset of 40 puts it 40 pixels right of and above
    // that corner.
    display.SetOrtho(-s, float(c.right) - s, -s, float(c.bottom) - s, -1, 1);
    display.MatrixMode(kglLX_ModelView);
    display.LoadIdentity();
    const wlRect client{c.left, c.top, c.right, c.bottom};
    triadRect = ViewTriadLockRect(client);
    triadInnerRect = ViewTriadInnerRect(client);
    // The triad transform is captured here and later reused by BeginTriad and by the projection in
    // DrawTriad.
    display.GetViewXform(triadXform);
    // Both matrices are restored, so computing the triad leaves the scene transform as it was.
    display.MatrixMode(kglLX_Projection);
    display.PopMatrix();
    display.MatrixMode(kglLX_ModelView);
    display.PopMatrix();
}

// Must be paired with EndTriad, which pops the same two matrices and two services in reverse
// order.
void WndView3D::BeginTriad()
{
    display.PushMatrix();
    display.MatrixMode(kglLX_Projection);
    display.PushMatrix();
    display.PushAndEnableService(kglLX_Lighting, 0);
    display.PushAndEnableService(kglLX_DepthTest, 0);
    display.VertexColor3(0, 0, 0);
    display.SetViewXform(triadXform);
}

void WndView3D::EndTriad()
{
    display.MatrixMode(kglLX_Projection);
    display.PopMatrix();
    display.MatrixMode(kglLX_ModelView);
    display.PopMatrix();
    display.PopService(kglLX_DepthTest);
    display.PopService(kglLX_Lighting);
}

void WndView3D::DrawTriad()
{
    // The axis from the lengths can be overridden: a current construction plane in perspective
    // forces axis 2, otherwise a work-plane choice wins.
    triadAxis = ViewTriadAxis(triadLen2);
    const bool perspective = CameraKind() == 6;
    const kglCameraData* data = CameraData();
    const int constraint = perspective && data ? data->workPlaneChoice : -1;
    if (perspective && world.currentCPlane)
        triadAxis = 2;
    else if (constraint != -1)
        triadAxis = constraint;

    display.SetLineWidth(2);
    display.BeginPrimitive(kglLX_Lines, 6);
    for (int i = 0; i < 3; ++i) {
        // The chosen axis is drawn gray and the other two red.
        if (i == triadAxis)
            display.VertexColor3(0.5f, 0.5f, 0.5f);
        else
            display.VertexColor3(1, 0, 0);
        display.AddVertex2(0, 0);
        display.AddVertex(triadEnd2D[i]);
    }
    display.EndPrimitive();
    display.SetLineWidth(1);

    for (int i = 0; i < 3; ++i) {
        const kglVector4& d = triadPoint[i + 1];
        // A letter whose axis fails the shown test is left out.
        if (!ViewTriadLetterShown(d))
            continue;
        if (i == triadAxis)
            display.VertexColor3(0.5f, 0.5f, 0.5f);
        else
            display.VertexColor3(0.5f, 0, 0);
        // The 3.5 offset centres the 7-pixel-wide letter on its point.
        display.DrawBitmap(float(kViewTriadLetterDistance * d.x - 3.5), float(kViewTriadLetterDistance * d.y - 8), 7,
                           10, kLetters[i], 0, 0);
    }

    if (perspective) {
        kglVector2 quad[4];
        BuildPlaneQuad(triadAxis, quad);
        // Without a constraint the plane is green. A constraint turns it red and adds the lock.
        if (constraint == -1) {
            display.VertexColor4(0, 0.5f, 0, 0.6f);
        } else {
            display.VertexColor4(1, 0, 0, 0.6f);
            DrawLockSign();
        }
        DrawPlaneOutline(quad);
        DrawPlaneFill(quad, 0.2f);
    }

    RECT c;
    GetClientRect(window, &c);
    // The first point stays at the origin; the next three are the axis ends.
    kglVector4 in[4] = {{0, 0, 0}};
    for (int i = 0; i < 3; ++i)
        in[i + 1] = kglVector4(triadEnd2D[i].x, triadEnd2D[i].y, 0);
    kglVector4 out[4];
    display.Project(&triadXform, in, out, 4);
    for (int i = 0; i < 4; ++i)
        triadPixels[i] = {int(out[i].x), int(c.bottom - out[i].y)};
}

void WndView3D::BuildPlaneQuad(int axis, kglVector2 corners[4]) { ViewBuildPlaneQuad(triadEnd2D, axis, corners); }

void WndView3D::DrawPlaneOutline(const kglVector2 corners[4])
{
    display.PushAndEnableService(kglLX_Blend, 1);
    display.SetLineWidth(2);
    display.BeginPrimitive(kglLX_LineLoop, 4);
    for (int i = 0; i < 4; ++i)
        display.AddVertex(corners[i]);
    display.EndPrimitive();
    display.SetLineWidth(1);
    display.PopService(kglLX_Blend);
}

void WndView3D::DrawPlaneFill(const kglVector2 corners[4], float alpha)
{
    display.VertexColor4(0.5f, 0.5f, 0, alpha);
    display.PushAndEnableService(kglLX_Blend, 1);
    display.BeginPrimitive(kglLX_TriangleFan, 4);
    for (int i = 0; i < 4; ++i)
        display.AddVertex(corners[i]);
    display.EndPrimitive();
    display.PopService(kglLX_Blend);
}

void WndView3D::DrawLockSign()
{
    // The lock is placed at the letter distance on both axes from the triad origin.
    display.DrawBitmap(float(kViewTriadLetterDistance), float(kViewTriadLetterDistance), 11, 12, kLock, 0, 0);
}
