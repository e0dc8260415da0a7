// One frame of a view: the camera asked for its render mode and set up over the scene's
// extent, the background (a gradient, a cleared colour or the textured sphere round the eye),
// the lights, the ground grid or the construction plane, the active tool's feedback and the
// tree; and the adaptive rule that lowers the render mode after a frame overran its budget.
#include <cmath>
#include <numbers>

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglLights.h"
#include "scene/kglCameraData.h"
#include "scene/kglFFError.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldServer.h"

namespace {

constexpr uint32_t kCameraFrame = CAMERA_SETUP_FRAME | CAMERA_SETUP_PROJECTION;
// Chosen for cameras of kindId 5 unless the world's display flags carry DRAW_PARALLEL_FLAT.
constexpr uint32_t kParallelFrame = kCameraFrame | CAMERA_SETUP_GROUND_GRID;

// The camera leaf behind a node, or null when the node is none.
kglLeaf* AsCamera(kglNode* node)
{
    // The static_cast below relies on every node that is not a group being a kglLeaf.
    if (!node || node->IsGroup())
        return nullptr;
    auto* leaf = static_cast<kglLeaf*>(node);
    return leaf->leafClass == LEAF_CLASS_CAMERA ? leaf : nullptr;
}

// The sphere the background texture is mapped on: 16 bands of 32 quads from the south pole
// up, longitudes from 180 degrees round, the texture running against the longitude. Made at
// the first frame that needs it and kept for the process.
const kglLX_DisplayList* BackgroundSphere(kglLorix& display)
{
    // Kept in a function static for the process. A failed creation leaves it null, so a later
    // frame tries again.
    static kglLX_DisplayList* sphere = nullptr;
    if (sphere)
        return sphere;
    constexpr int bands = 16, quads = 32;
    // The capacity is one vertex pair per longitude step per band: 16 * 33 * 2 = 1056 vertices.
    kglLX_DisplayList* list = display.CreateDisplayList(bands * (quads + 1) * 2);
    if (!list)
        return nullptr;
    for (int band = 0; band < bands; band++) {
        display.BeginPrimitive(kglLX_TriangleStrip, (quads + 1) * 2);
        for (int q = 0; q <= quads; q++) {
            const double u = double(q) / quads;
            // As u runs from 0 to 1, the longitude sweeps from pi to 3pi, one full turn. q = quads
            // repeats the q = 0 position with u 1, so the strip closes with the texture's far
            // edge.
            const double longitude = std::numbers::pi * (1 + 2 * u);
            // For each longitude the upper ring's vertex comes before the lower one, so the strip
            // zigzags between the band's two rings.
            for (int edge : {band + 1, band}) {
                const double v = double(edge) / bands;
                // v 0 lies at latitude -pi/2, the south pole, and v 1 at the north pole.
                const double latitude = std::numbers::pi * (v - 0.5);
                // The texture coordinate is set before its vertex. u is flipped, so the image runs
                // against the longitude.
                display.VertexTexCoords2(float(1 - u), float(v));
                display.AddVertex3(float(std::cos(latitude) * std::cos(longitude)),
                                   float(std::cos(latitude) * std::sin(longitude)), float(std::sin(latitude)));
            }
        }
        display.EndPrimitive();
    }
    display.EndDisplayList();
    sphere = list;
    return sphere;
}

void DrawGradient(kglLorix& display, const kglVector4& top, const kglVector4& bottom)
{
    // The depth test is off, so the gradient paints colour only. DrawScene calls this while both
    // matrices are still identity, so -1 to 1 spans the viewport.
    display.PushAndEnableService(kglLX_DepthTest, 0);
    display.BeginPrimitive(kglLX_TriangleFan, 4);
    // The first colour applies to the top two vertices and the second to the bottom two, giving a
    // vertical blend.
    display.VertexColor(top);
    display.AddVertex2(-1, 1);
    display.AddVertex2(1, 1);
    display.VertexColor(bottom);
    display.AddVertex2(1, -1);
    display.AddVertex2(-1, -1);
    display.EndPrimitive();
    display.PopService(kglLX_DepthTest);
}

// What the tool's feedback covers, in world coordinates, with the camera's projection set.
kglBBox MeasureFeedback(kglLorix& display, kglLeaf& camera, kglModelingTool& tool)
{
    // Only the projection is set. Bounding-box mode records the extent of what the tool draws
    // instead of showing it.
    camera.SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION);
    display.EnterBBoxMode();
    tool.Send(MT_MSG_DRAW, 1);
    return display.ExitBBoxMode();
}

void DrawFeedback(kglLorix& display, kglModelingTool& tool)
{
    // Feedback is drawn 2 pixels wide, and the width returns to 1 for the rest of the frame.
    display.SetLineWidth(2);
    tool.Send(MT_MSG_DRAW, 0);
    display.SetLineWidth(1);
}

}  // namespace

int32_t kglWorld::UpdateViewXform(kglNode* node)
{
    kglLeaf* camera = AsCamera(node);
    kglLorix* display = kglGetLorix();
    if (!camera || !display)
        return 0;
    // Only the projection is set here, with no frame, grid or clip box. The result is copied into
    // drawState, so readers of it see this camera's transform without a frame being drawn.
    camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION);
    display->GetViewXform(drawState.viewXform);
    drawState.modelView = drawState.viewXform.modelView;
    return 1;
}

int32_t kglWorld::DrawScene(kglNode* node, kglModelingTool* tool, kglNode* start, int32_t drawType,
                            uintptr_t deviceContext, kglLX_ViewXform* viewXform)
{
    kglLeaf* camera = AsCamera(node);
    kglLorix* display = kglGetLorix();
    if (!camera || !display) {
        // A node that is not a camera leaf, or a missing display, reports an error and draws
        // nothing.
        kglFFErrorReport();
        return 0;
    }
    kglLorix& d = *display;
    kglDisplayState& s = drawState;
    s.drawnLeaves = 0;
    s.currentCamera = camera;
    kglBBox sceneBox;
    // The scene box is read before any drawing. It seeds both the clip box and the ground grid's
    // extent.
    GetBoundingBox(&sceneBox, 0);
    if (!start)
        start = root;

    // drawType 3 draws straight to the front buffer; every other type draws to the back buffer.
    d.SetDrawBuffer(drawType == 3 ? kglLX_FrontBuffer : kglLX_BackBuffer);
    d.MatrixMode(kglLX_Projection);
    d.LoadIdentity();
    d.MatrixMode(kglLX_ModelView);
    d.LoadIdentity();
    // The camera kernel's answers fix this frame's mode, line option and zebra direction. The mode
    // can still change below, for a missing texture or an overrun frame.
    s.renderMode = int32_t(camera->SendKernel(LK_MSG_GET_DISPLAY_MODE));
    s.cameraLines = int32_t(camera->SendKernel(LK_MSG_GET_DRAW_OPTION));
    s.cameraZebra = int32_t(camera->SendKernel(LK_MSG_GET_ZEBRA_DIR));
    const bool shaded = !kglIsLineMode(s.renderMode);

    bool gradient;
    // A shaded mode, or any curvature leaf, turns on normalising and depth writes and always takes
    // the gradient. Line modes use the gradient only for drawType 0 to 2.
    if (shaded || curvatureLeaves.GetCount()) {
        d.EnableService(kglLX_Normalize | kglLX_DepthWrite | kglLX_DepthTest, 1);
        gradient = true;
    } else {
        d.EnableService(kglLX_Normalize | kglLX_DepthTest, 0);
        gradient = drawType >= 0 && drawType <= 2;
    }
    // The line-mode branch just switched depth testing off, so it is turned on again here for
    // every mode.
    d.EnableService(kglLX_DepthTest, 1);
    // Only depth is cleared here. Colour comes from the gradient, the sphere or the colour clear
    // below.
    d.ClearBuffers(kglLX_ClearDepth, s.backgroundColor);

    kglLightSet lights;
    CollectLights(root, &lights, animationMode);
    if (!lights.lights.GetCount())
        kglInstallDefaultLights(d);
    d.EnableService(kglLX_Lighting, 0);

    // The textured sphere replaces the gradient only in materials mode, with a background texture
    // and a camera of kindId 6.
    const bool sphere = s.renderMode == RENDER_MATERIALS && s.backgroundTexture && camera->kindId == 6;
    kglVector4 eye{0, 0, 0, 1};
    if (sphere) {
        // The sphere centres on the eye the camera's data gives. Without data it stays at the
        // world origin.
        if (auto* data = reinterpret_cast<const kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA)))
            eye = data->eye;
    } else if (gradient) {
        kglVector4 top = s.backgroundColor, bottom = s.backgroundColor;
        if (worldServer)
            worldServer->GetBackgroundColours(deviceContext, &top, &bottom);
        DrawGradient(d, top, bottom);
    } else {
        d.ClearBuffers(kglLX_ClearColor, s.backgroundColor);
    }

    // The depth range covers the scene, the tool's feedback, the sphere and the grid.
    kglBBox clip = sceneBox;
    if (tool)
        clip.Union(MeasureFeedback(d, *camera, *tool));
    if (sphere) {
        // A cube 11 units each way around the eye holds the sphere of radius 10 that
        // DrawBackgroundSphere draws, so the depth range takes it in.
        clip.AddPoint({eye.x - 11, eye.y - 11, eye.z - 11, 1});
        clip.AddPoint({eye.x + 11, eye.y + 11, eye.z + 11, 1});
    }
    kglBBox extent;
    // Lights, curvature plots and the origins of selected leaves widen the depth range. An empty
    // extent is skipped.
    if (!GetSceneExtent(extent).IsEmpty())
        clip.Union(extent);
    if (camera->kindId == 6) {
        kglMatrix44 workPlane;
        // Without a modelling server, workPlane stays default-constructed, and the grid frame is
        // taken from it as it is.
        if (modelingServer)
            modelingServer->GetWorkPlane(&workPlane, 0);
        // Recomputed each frame, so the grid's square follows the scene box. Its box joins the
        // clip range because the grid reaches beyond the scene.
        s.groundGrid.Set(&workPlane, sceneBox, true);
        clip.Union(s.groundGrid.box);
    }
    // The clip box is sent before the full camera setup below, with every bound already gathered.
    camera->SendKernel(LK_MSG_SET_CLIP_BOX, &clip);

    // Later rules override earlier ones. kindId 5 takes the grid frame unless DRAW_PARALLEL_FLAT
    // is set. kindId 6 adds the grid unless DRAW_NO_GROUND_GRID is set or a construction plane is
    // current. drawType 4 keeps only the projection. A background sphere always drops the grid.
    uint32_t cameraFlags = kCameraFrame;
    if (camera->kindId == 5 && !(displayFlags & DRAW_PARALLEL_FLAT))
        cameraFlags = kParallelFrame;
    if (camera->kindId == 6 && !(displayFlags & DRAW_NO_GROUND_GRID) && !currentCPlane)
        cameraFlags |= CAMERA_SETUP_GROUND_GRID;
    if (drawType == 4)
        cameraFlags = CAMERA_SETUP_PROJECTION;
    if (sphere)
        cameraFlags &= ~uint32_t(CAMERA_SETUP_GROUND_GRID);
    camera->SendKernel(LK_MSG_SETUP_CAMERA, cameraFlags);
    // Textured mode without a texture falls back to shaded for this frame.
    if (s.renderMode == RENDER_TEXTURED && !s.texture)
        s.renderMode = RENDER_SHADED;

    // The transform read after the camera setup is stored, copied to the caller when asked, and
    // its model-view is kept for restoring the matrix later.
    d.GetViewXform(s.viewXform);
    if (viewXform)
        *viewXform = s.viewXform;
    s.modelView = s.viewXform.modelView;
    if (sphere)
        DrawBackgroundSphere(d, eye);

    d.EnableService(kglLX_PolygonOffset, 1);
    // Collected lights are installed only in shaded modes. Line modes install none beyond the
    // defaults.
    if (shaded && lights.lights.GetCount())
        kglInstallLights(d, lights);

    d.InitNames();
    // Name 0 sits at the bottom of the name stack beneath every name pushed while the frame draws.
    d.PushName(0);
    start->flags |= NODE_FLAG_DRAWN;
    int32_t leafCount = 0;
    CountLeaves(start, &leafCount);
    // The event carries the number of leaves under start.
    NotifyEvent(0, kglMsgArg(u"Drawing..."), leafCount);
    // Starts the frame's budget from the adaptive-redraw setting and the minimum frame rate;
    // PastDeadline reads it at the end.
    s.StartFrame(adaptiveRedraw, minFramesPerSecond);

    // Tools that draw under the shaded scene do so before it, pulled slightly forward.
    const bool feedbackFirst = tool && shaded && tool->Send(MT_MSG_SKIP_SCENE_DRAW) == 0;
    if (feedbackFirst) {
        d.PushMatrix();
        d.SetRasterOffsetPlane(-1);
        DrawFeedback(d, *tool);
        d.SetRasterOffsetPlane(0);
        d.PopMatrix();
    }

    kglMatrix44 startMatrix;
    // Multiplies the start node's global matrix onto the camera's model-view before the grid or
    // plane is drawn.
    start->GetGlobalMatrix(&startMatrix, 1);
    d.MultMatrix(startMatrix);
    const bool groundGrid = camera->kindId == 6 && (cameraFlags & CAMERA_SETUP_GROUND_GRID);
    // Line modes draw the grid or construction plane before the leaves; shaded modes draw it after
    // them.
    if (!shaded)
        DrawWorkPlane(d, groundGrid);

    d.SetViewXform(s.viewXform);
    // Depth cueing applies only with a camera of kindId 6.
    DrawLeaves(start, &s.drawnLeaves, camera->kindId == 6);

    if (tool && !feedbackFirst) {
        d.PushMatrix();
        // Feedback drawn after the leaves uses the camera's model-view alone, without the start
        // node's matrix.
        d.LoadMatrix(s.modelView);
        DrawFeedback(d, *tool);
        d.PopMatrix();
    }
    if (shaded)
        DrawWorkPlane(d, groundGrid);

    d.SetViewXform(s.viewXform);
    d.FlushDrawing();
    NotifyEvent(2, 0, 0);
    if (s.PastDeadline())
        s.renderMode = kglLowerRenderMode(s.renderMode);
    return 1;
}

void kglWorld::DrawBackgroundSphere(kglLorix& d, const kglVector4& eye)
{
    d.EnableService(kglLX_Texture2D, 1);
    // With depth test and writes off, the sphere hides nothing drawn after it, however near it
    // lies.
    d.PushAndEnableService(kglLX_DepthTest, 0);
    d.PushAndEnableService(kglLX_DepthWrite, 0);
    d.SetTexture(drawState.backgroundTexture);
    d.SetTextureFiltering(kglLX_TexLinear, kglLX_TexLinear);
    d.SetTexturePerspective(1);
    // The unit sphere is moved to the eye and scaled to radius 10, inside the 11-unit cube
    // DrawScene added to the clip box.
    d.Translate(float(eye.x), float(eye.y), float(eye.z));
    d.Scale(10, 10, 10);
    // When the list could not be made, the sphere is skipped, but the state is still restored.
    if (const kglLX_DisplayList* sphere = BackgroundSphere(d))
        d.ExecuteDisplayList(sphere);
    d.SetTexture(nullptr);
    d.PopService(kglLX_DepthWrite);
    d.PopService(kglLX_DepthTest);
    d.EnableService(kglLX_Texture2D, 0);
    // Translate and Scale changed the model-view, so the camera's stored model-view is loaded
    // back.
    d.LoadMatrix(drawState.modelView);
}

// The ground grid of a perspective camera, else the current construction plane.
void kglWorld::DrawWorkPlane(kglLorix& d, bool groundGrid)
{
    if (groundGrid) {
        DrawGroundGrid(d);
    } else if (currentCPlane) {
        kglMatrix44 m;
        currentCPlane->GetGlobalMatrix(&m, 1);
        d.PushMatrix();
        d.MultMatrix(m);
        currentCPlane->Draw(DRAW_CPLANE, nullptr);
        d.PopMatrix();
    }
}

void kglWorld::DrawGroundGrid(kglLorix& d)
{
    const kglPlaneFrame& grid = drawState.groundGrid;
    d.PushAndEnableService(kglLX_Lighting, 0);
    // LessEqual lets grid lines at exactly a surface's depth pass. The previous function is
    // restored at the end.
    const kglLX_CmpFunc depthFunc = d.GetDepthFunc();
    d.SetDepthFunc(kglLX_LessEqual);
    const double e = grid.size;
    // The grid spans -size to size along each axis. For example, size 50 gives a square 100 axis
    // units wide, centred on origin.
    DrawPlaneGrid(d, grid.origin, grid.xAxis, grid.yAxis, -e, -e, e, e);
    d.VertexColor(colors.color13);
    d.SetLineWidth(1.5f);
    // Two lines through origin, each from -size to size along one axis: 4 vertices in all, drawn
    // 1.5 wide in colour 13.
    d.BeginPrimitive(kglLX_Lines, 4);
    for (const kglVector4* axis : {&grid.xAxis, &grid.yAxis}) {
        for (double t : {-e, e})
            d.AddVertex3(float(grid.origin.x + axis->x * t), float(grid.origin.y + axis->y * t),
                         float(grid.origin.z + axis->z * t));
    }
    d.EndPrimitive();
    d.SetLineWidth(1);
    d.SetDepthFunc(depthFunc);
    d.PopService(kglLX_Lighting);
}

int32_t kglWorld::DrawLeaves(kglNode* start, int32_t* drawnLeaves, int32_t depthCue)
{
    kglLorix* display = kglGetLorix();
    // Without a display, nothing is drawn, yet 1 is returned.
    if (!display)
        return 1;
    kglLorix& d = *display;
    kglDisplayState& s = drawState;
    if (!start)
        start = root;
    d.GetViewXform(s.viewXform);
    // The view volume is rebuilt from the current combined matrix before the leaves are drawn
    // against it.
    s.viewVolume.SetFromMatrix(s.viewXform.combined);

    // Cleared first, so the batches hold only what this pass's leaves add.
    batches.Clear();
    // Leaves fill the batches rather than drawing. The batches are drawn after the finished jobs
    // and the depth cue.
    start->Draw(displayFlags | DRAW_BATCHED, drawnLeaves);
    DrawFinishedJobs(d);

    if (depthCue)
        SetDepthCue(d);
    // The glow settings are read fresh before StyleOf copies them into the batch style.
    kglCurrentGlowSettings().Read();
    DrawBatches(d);
    // Fog and blend, which SetDepthCue may have turned on, are switched off, so they do not reach
    // the feedback and grid drawn later.
    d.EnableService(kglLX_Fog | kglLX_Blend, 0);
    ReleaseBatches();
    return 1;
}

// The results of the background jobs that finished since the last frame, each under its
// leaf's matrix.
void kglWorld::DrawFinishedJobs(kglLorix& d)
{
    kglLeaf* leaf;
    intptr_t arg;
    while (NextFinishedJob(&leaf, &arg)) {
        kglMatrix44 m;
        leaf->GetGlobalMatrix(&m, 1);
        // Each job starts from the view transform again, so one job's matrix never carries into
        // the next.
        d.SetViewXform(drawState.viewXform);
        d.PushMatrix();
        d.MultMatrix(m);
        leaf->SendKernel(LK_MSG_DRAW_FINISHED_JOB, displayFlags, arg);
        d.PopMatrix();
    }
}

// Linear fog from the scene's centre to its far side: white and see-through over lines,
// black over shaded surfaces.
void kglWorld::SetDepthCue(kglLorix& d)
{
    kglVector4 centre = boundingBoxCache.GetCenter();
    centre.w = 1;
    // The box centre is taken into eye space. For example, a centre at z -20 with a diagonal of 10
    // gives fog running from distance 20 to 30.
    drawState.viewXform.modelView.TransformPointsInPlace(&centre, 1);
    const double z = centre.z;
    d.SetFogMode(kglLX_FogLinear);
    d.SetFogRange(-z, boundingBoxCache.GetDiagonal() - z);
    if (drawState.renderMode == RENDER_WIRE) {
        d.SetFogColor({1, 1, 1, 0.3});
        // Blending is needed for the translucent white fog. DrawLeaves switches fog and blend off
        // again after the batches.
        d.EnableService(kglLX_Blend, 1);
    } else {
        d.SetFogColor({0, 0, 0, 1});
    }
    d.EnableService(kglLX_Fog, 1);
}
