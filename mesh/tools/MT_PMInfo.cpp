// The polygon mesh information tool: attach points the records at the mesh's live counters and
// takes the border count and the box once; the feedback draws the border edges.
#include "mesh/tools/MT_PMInfo.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

MT_PMInfo::MT_PMInfo()
{
    // The page shows these records as read-only fields.
    constexpr uint32_t shownOnly = MTP_FLAG_NO_SLIDER;
    // Every record starts as a read-only integer field with its own label, and the lines below
    // give other types and values to the border count, the switch and the box.
    const uint32_t labels[PARAM_COUNT] = {15972, 15973, 15974, 15975, 17023, 15976, 15977, 15978, 15979};
    for (int i = 0; i < PARAM_COUNT; i++) {
        params[i].label = kglLoadString(labels[i]);
        params[i].type = MTP_INT;
        params[i].flags = shownOnly;
    }
    // borderCount belongs to the tool and is counted once in Attach, so unlike the mesh counters
    // it does not follow later edits.
    params[BORDERS].value = &borderCount;
    showText[0] = kglLoadString(17022);
    // SHOW_BORDERS replaces the integer record set up by the loop with a one-flag switch that
    // writes showBorders.
    kglSetFlagsParam(params[SHOW_BORDERS], 17023, &showBorders, showText, showState, 1);
    // BOX becomes a point field showing boxSize.
    params[BOX].type = MTP_POINT;
    params[BOX].value = &boxSize;
}

intptr_t MT_PMInfo::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(15980));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8004));
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoInfo"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMInfo));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END:
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_DRAW: Draw(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_PMInfo::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server)
        return 0;
    kglFastMesh<kglNode*>* selection = server->GetSelection();
    // The tool needs exactly one selected node. None or several show the message and the attach
    // fails.
    if (!selection || selection->GetCount() != 1) {
        server->MessageBox(int(kToolId), kglLoadString(15981), int(0x80040000));
        return 0;
    }
    leaf = kglLeafOfKind(server->GetCurrentNode(), MT_KIND_POLYMESH);
    mesh = kglPolyMeshOf(leaf);
    // A current node without a polygon mesh fails without a message.
    if (!mesh)
        return 0;
    borderCount = 0;
    // An edge counts when it lacks a face on either side. A lone quad, for example, counts 4.
    kglRingForEach(mesh->pEdges, [&](kglLKLD_PM_WEdge* e) { borderCount += !e->HasBothFaces(); });
    // VERTICES to FACES are 0 to 2 in the same order as counters, so these records point at the
    // mesh's own counters and show their values as they change.
    uint32_t* counters[] = {&mesh->nVertices, &mesh->nEdges, &mesh->nFaces};
    for (int i = VERTICES; i <= FACES; i++)
        params[i].value = counters[i];
    params[SEL_VERTICES].value = &mesh->nSelVert;
    params[SEL_EDGES].value = &mesh->nSelEdge;
    params[SEL_FACES].value = &mesh->nSelFace;
    const kglBBox* box = mesh->GetBBox(nullptr);
    // The box's extent on each axis, or zero with no box or no vertices. For example, vMin (0,0,0)
    // and vMax (2,1,3) give (2,1,3,0).
    boxSize = box && mesh->nVertices ? kglVector4{box->vMax.x - box->vMin.x, box->vMax.y - box->vMin.y, box->vMax.z - box->vMin.z, 0}
                                     : kglVector4{0, 0, 0, 0};
    // The leaf is marked with this tool's id.
    leaf->editTool = int32_t(kToolId);
    return StartInPlace();
}

void MT_PMInfo::Draw()
{
    kglLorix* d = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Nothing is drawn until the switch is set, or without a mesh, device or world.
    if (!showBorders || !d || !world || !mesh)
        return;
    kglMatrix44 global;
    // The edge positions are in the leaf's space, so its global matrix is multiplied in between a
    // push and the PopMatrix at the end.
    leaf->GetGlobalMatrix(&global, 0);
    d->PushMatrix();
    d->MultMatrix(global);
    // The lighting state is pushed here and restored by PopService after the lines.
    d->PushAndEnableService(kglLX_Lighting, 0);
    world->BeginHighlight(2);
    d->VertexColor3(1, 0, 0);
    // The primitive is sized for two vertices for each edge counted at attach.
    d->BeginPrimitive(kglLX_Lines, 2 * uint32_t(borderCount));
    kglRingForEach(mesh->pEdges, [&](kglLKLD_PM_WEdge* e) {
        // Only edges carrying the border flag add a line.
        if (!(e->nFlags & PM_EDGE_BORDER))
            return;
        d->AddVertex(kglVector4{e->pHeadVert->vPos[0], e->pHeadVert->vPos[1], e->pHeadVert->vPos[2], 1});
        d->AddVertex(kglVector4{e->pTailVert->vPos[0], e->pTailVert->vPos[1], e->pTailVert->vPos[2], 1});
    });
    d->EndPrimitive();
    world->EndHighlight();
    d->PopService(kglLX_Lighting);
    d->PopMatrix();
}
