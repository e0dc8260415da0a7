// The perspective camera tool: its parameters, attaching, the reset and duplicate buttons, the
// handles and the point answers for picked handles.
#include "leaves/MT_CameraPersp.h"

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "leaves/kglCameraKernel.h"

namespace {

// Text ids loaded for the name and group answers; kParamTexts holds one label id per Param, so its
// order must follow the enum from EYE to DUPLICATE.
constexpr uint32_t kNameText = 16305, kGroupText = 8007;
constexpr uint32_t kParamTexts[MT_CameraPersp::PARAM_COUNT] = {16300, 16301, 16302, 16303, 17780, 17889, 17890};

// Where a new or reset camera is put: the eye at (22, -36, 42) looking at (0, 0, 5) with +z as up,
// each a point with w = 1.
const kglVector4 kStartEye{22, -36, 42, 1}, kStartTarget{0, 0, 5, 1}, kStartUp{0, 0, 1, 1};

// A double parameter whose lowerOn flag is set and upperOn flag cleared, so 0.1 is the only bound
// the flags turn on; the steps are 0.1 and 1.0.
void SetDouble(kglMTParameter& p)
{
    p.type = MTP_DOUBLE;
    p.lowerOn = 1;
    p.lower = 0.1;
    p.upperOn = 0;
    p.upper = 10.0;
    p.smallStep = 0.1;
    p.largeStep = 1.0;
}

}  // namespace

// ZOOM is hidden because Changed always recomputes it from the lens; EYE, TARGET and UP keep their
// default type, and the two buttons reach Changed with their own index.
MT_CameraPersp::MT_CameraPersp()
{
    for (int i = 0; i < PARAM_COUNT; i++)
        params[i].label = kglLoadString(kParamTexts[i]);
    SetDouble(params[ZOOM]);
    params[ZOOM].flags |= MTP_FLAG_HIDDEN;
    SetDouble(params[LENS]);
    params[RESET_VIEW].type = MTP_BUTTON;
    params[DUPLICATE].type = MTP_BUTTON;
}

intptr_t MT_CameraPersp::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_CAMERA;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kNameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Changed(message, int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kGroupText));
        // The clone has no camera and no record; the constructor sets no value pointers, so it
        // needs MT_MSG_ATTACH before its parameters lead anywhere.
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_CameraPersp));
        case MT_MSG_START_MODE:
        case MT_MSG_CODE_21:
        case MT_MSG_CLEARS_SELECTION: return 1;
        case MT_MSG_GET_POINT:
            return GetPoint(reinterpret_cast<const kglHitRecord*>(a), reinterpret_cast<kglVector4*>(b));
        case MT_MSG_TOOL_ID: return kglCameraPerspToolId;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoCameraPersp"));
        default: return DefaultProc(message, a, b);
    }
}

// Takes the first selected leaf that is a perspective camera without a producer, else makes a new
// one; on any failure it returns 0 with camera and data left null.
intptr_t MT_CameraPersp::Attach(kglModelingServer* modelingServer)
{
    server = modelingServer;
    camera = nullptr;
    data = nullptr;
    if (!server)
        return 0;
    if (kglFastMesh<kglNode*>* selection = server->GetSelection()) {
        for (kglNode* node : *selection) {
            auto* leaf = node && !node->IsGroup() ? static_cast<kglLeaf*>(node) : nullptr;
            if (leaf && leaf->kindId == kglPerspCameraKind && !leaf->producer) {
                camera = leaf;
                break;
            }
        }
    }
    // Only a camera made here is deleted on failure, named, added to the server and given the
    // start view and a fit to the scene; a selected camera keeps its own values.
    const bool made = !camera;
    if (made && !(camera = kglNewLeafByKind(kglPerspCameraKind)))
        return 0;
    data = reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
    if (!data) {
        if (made)
            camera->Delete();
        camera = nullptr;
        return 0;
    }
    if (made) {
        server->NameNewObjectByTool(this, camera);
        server->AddNode(camera, 0);
    }
    // The parameters edit the camera's record in place, so every user edit lands directly in data.
    params[EYE].value = &data->eye;
    params[TARGET].value = &data->target;
    params[UP].value = &data->up;
    params[ZOOM].value = &data->zoom;
    params[LENS].value = &data->lens;
    if (made) {
        data->eye = kStartEye;
        data->target = kStartTarget;
        data->up = kStartUp;
        data->reserved = 0;
        FitToScene();
    }
    // A squared length below 1e-7 (a length under about 0.0003) counts as no up direction and is
    // replaced by +z.
    if (kglVec3LengthSq(data->up) < 1e-7)
        data->up = kStartUp;
    // The tip of the up line that Draw draws from the eye.
    upHandle = data->eye + data->up;
    camera->editTool = kglCameraPerspToolId;
    return StartInPlace();
}

// Does nothing when the server has no world; otherwise the kernel fits the camera to the world's
// cached bounding box.
void MT_CameraPersp::FitToScene()
{
    if (kglWorld* world = server->GetWorld())
        camera->SendKernel(LK_MSG_FIT_BOX, world->GetBoundingBoxCache());
}

intptr_t MT_CameraPersp::Changed(uint32_t message, int index)
{
    if (!data)
        return 0;
    // The button actions run before the update, and a failed duplicate returns 0 before the zoom,
    // the views or the world's auxiliary matrix are touched.
    if (index == RESET_VIEW)
        ResetView();
    else if (index == DUPLICATE && !Duplicate())
        return 0;
    // The lens is what the user edits; the zoom follows it.
    data->zoom = kglCameraZoomFromLens(data->lens);
    // After the record changes, the views looking through the camera are told, the change is
    // passed on with the same changing or changed message, and the world's auxiliary matrix takes
    // the camera's matrix.
    server->ViewObjectChanged(camera);
    kglPropagateUpdate(camera, message);
    if (kglWorld* world = server->GetWorld())
        *world->GetAuxMatrix() = camera->matrix;
    return 1;
}

void MT_CameraPersp::ResetView()
{
    data->eye = kStartEye;
    data->target = kStartTarget;
    data->up = kStartUp;
    // The lens is derived from a zoom of 2.0 so the pair agree; Changed then derives the zoom back
    // from this lens.
    data->zoom = 2.0;
    data->lens = kglCameraLensFromZoom(data->zoom);
    data->reserved = 0;
    FitToScene();
    // Shows the reset values, since the record was changed behind the parameter fields.
    server->RefreshParams(0, 0);
}

// Makes a second camera with the same matrix and a copy of the record and adds it to the server;
// this tool stays attached to the original.
int MT_CameraPersp::Duplicate()
{
    kglLeaf* copy = kglNewLeafByKind(kglPerspCameraKind);
    if (!copy)
        return 0;
    copy->matrix = camera->matrix;
    auto* copyData = reinterpret_cast<kglCameraData*>(copy->SendKernel(LK_MSG_GET_DATA));
    if (!copyData) {
        copy->Delete();
        return 0;
    }
    *copyData = *data;
    // The copy's record was overwritten directly, so its kernel is told to invalidate.
    copy->SendKernel(LK_MSG_INVALIDATE);
    server->AddNode(copy, 0);
    server->ClearCurrent();
    return 1;
}

// The eye and the target are points; the lens is a single value, answered as (lens, 0, 0, 1).
intptr_t MT_CameraPersp::GetPoint(const kglHitRecord* hit, kglVector4* point) const
{
    if (!hit || !point || !data)
        return 0;
    // Only EYE, TARGET and LENS have a point; a hit on UP, ZOOM or a button answers 0.
    switch (hit->GetParam()) {
        case EYE: *point = data->eye; return 1;
        case TARGET: *point = data->target; return 1;
        case LENS: *point = {data->lens, 0, 0, 1}; return 1;
        default: return 0;
    }
}

void MT_CameraPersp::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Draws nothing without a display, a world, a record, or while the server does not report the
    // tool as interactive.
    if (!display || !world || !data || !server->IsToolInteractive(this))
        return;
    kglLorix& d = *display;
    // Two lines from the eye, one to the target and one to eye + up, in colour 13; it then leaves
    // the overlay point size and colour 14 set for points drawn after it.
    auto sightAndUp = [&] {
        d.VertexColor(world->colors.color13);
        d.BeginPrimitive(kglLX_Lines, 4);
        d.AddVertex(data->eye);
        d.AddVertex(data->target);
        d.AddVertex(data->eye);
        d.AddVertex(data->eye + data->up);
        d.EndPrimitive();
        d.SetPointSize(float(world->colors.overlayPointSize[0]));
        d.VertexColor(world->colors.color14);
    };
    // Hits on the handles name (1, tool, camera, parameter index).
    auto eyeAndTarget = [&] {
        for (int index : {EYE, TARGET}) {
            d.PushName(unsigned(index));
            d.BeginPrimitive(kglLX_Points, 1);
            d.AddVertex(index == EYE ? data->eye : data->target);
            d.EndPrimitive();
            d.PopName();
        }
    };
    kglDrawToolOverlay(d, this, *camera, sightAndUp, eyeAndTarget);
}

// The tool id and the argument are ignored; every call gives a fresh, unattached tool.
kglModelingTool* kglNewCameraPerspTool(uint32_t, int)
{
    return new MT_CameraPersp;
}
