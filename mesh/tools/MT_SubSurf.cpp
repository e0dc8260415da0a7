// The subdivision tools: the history tool with its creases on a free input, and the tool that
// subdivides the selected faces in place.
#include "mesh/tools/MT_SubSurf.h"

#include <algorithm>
#include <string>

#include "KGL_Lorix/kglLorix.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolInput.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Text ids both tools answer for their group, their subgroup and their edge items.
constexpr uint32_t kGroupText = 8004, kSubgroupText = 9083;
constexpr uint32_t kEdgeText = 9999, kFaceText = 16978, kEdgeItemsText = 15654;
// Levels past this grow a mesh sixteen-fold per level beyond any use.
constexpr int32_t kMostLevels = 5;
// Tools enter crease weights ten times their stored value.
constexpr double kCreaseScale = 0.1;

// One batch of list changes at a time for both tools: while it is open the crease control is
// refreshed once, at its end, not at every item.
int listBatch = 0;

// The edge list's messages for both tools: selecting an edge shows its crease, and the crease
// control follows every single pick; an area selection refreshes it once, at its end.
template <class Tool>
intptr_t EdgeListMessage(Tool& tool, kglModelingServer* server, kglLKLD_PolyMesh& mesh, uint32_t message, intptr_t index)
{
    // The list handles the message first. A select then loads the crease field from the current
    // edge's stored weight, scaled up, so a weight of 0.05 shows as 0.5.
    const int32_t current = tool.params[Tool::EDGES].currentIndex;
    const intptr_t answer = tool.edges.Message(mesh, message, current, index);
    if (message == MT_MSG_SELECT_ITEM && tool.edges.Valid(current))
        tool.crease = tool.edges.records[uint32_t(current)]->dWeight / kCreaseScale;
    // Single picks refresh the crease field at once; during an area selection the refresh waits
    // for EndListBatch.
    if ((message == MT_MSG_SELECT_ITEM || message == MT_MSG_DESELECT_ITEM) && !listBatch && server)
        server->RefreshParam(&tool, Tool::CREASE, 0);
    return answer;
}

template <class Tool>
void EndListBatch(Tool& tool, kglModelingServer* server)
{
    // One refresh covers the whole batch. The batch is then closed so that later single picks
    // refresh again.
    if (server)
        server->RefreshParam(&tool, Tool::CREASE, 0);
    listBatch = 0;
}

// Gives every selected listed edge the crease weight.
void SetCreases(const kglPMItems<kglLKLD_PM_WEdge>& edges, double crease)
{
    // Only selected edges change, and the entered value is scaled down: an entry of 1.0 is stored
    // as 0.1.
    for (kglLKLD_PM_WEdge* e : edges.records)
        if (e->nFlags & PM_SELECTED)
            e->dWeight = crease * kCreaseScale;
}

// The integer, double and flags records both tools share.
void SetLevelParam(kglMTParameter& p, int32_t* level)
{
    // Levels run from 1 to kMostLevels, and upperOn is set on the record.
    kglSetIntParam(p, 15651, level, 1, kMostLevels);
    p.upperOn = 1;
}

void SetCreaseParam(kglMTParameter& p, double* crease)
{
    kglSetDoubleParam(p, 15652, 0, crease, 0.1, 1.0);
    // Entered crease values are bounded from 0 to 10, which become 0 to 1 once SetCreases scales
    // them.
    kglSetBounds(p, true, 0.0, true, 10.0);
}

void SetSmoothParam(kglMTParameter& p, int32_t* smooth, const char16_t** text, int32_t* state)
{
    text[0] = kglLoadString(15647);
    // A single flag, labelled by the one loaded text.
    kglSetFlagsParam(p, 15650, smooth, text, state, 1);
}

template <class Record>
void SetListParam(kglMTParameter& p, kglPMItems<Record>& items)
{
    // The list is hidden and has an empty label; its value points at the items' names.
    p.label = u"";
    p.type = MTP_LIST;
    p.flags = MTP_FLAG_HIDDEN;
    p.value = &items.names;
}

// The level a file or the page left, within what the subdivision takes.
int32_t ClampedLevel(kglMTParameter& p, int32_t& level)
{
    // The level is clamped both in the field and in the record, so Subdivide gets 1 .. 5. A level
    // of 9 read from a file becomes 5.
    level = std::clamp(level, 1, kMostLevels);
    p.ClampInt();
    return level;
}

void DrawEdges(kglMeshFeedback& f, const kglPMItems<kglLKLD_PM_WEdge>& edges)
{
    for (uint32_t i = 0; i < edges.records.GetCount(); i++) {
        const kglLKLD_PM_WEdge* e = edges.records[i];
        // Each edge is named by its list index so that a pick maps back to the same record;
        // selected edges are drawn highlighted.
        f.d.LoadName(i);
        f.Line(e->pHeadVert->vPos, e->pTailVert->vPos, e->nFlags & PM_SELECTED);
    }
}

}  // namespace

// ---- MT_SubSurf ---------------------------------------------------------------------------

MT_SubSurf::MT_SubSurf()
{
    // The tool has one input node, the input member itself.
    inputNodes = &input;
    inputCount = 1;
    kglSetObjectParam(params[INPUT], 15648, MTP_FLAG_INPUT, &meshOnly);
    params[INPUT].prompt = kglLoadString(15649);
    SetSmoothParam(params[SMOOTH], &smooth, smoothText, smoothState);
    SetLevelParam(params[LEVEL], &level);
    SetCreaseParam(params[CREASE], &crease);
    SetListParam(params[EDGES], edges);
}

MT_SubSurf::~MT_SubSurf()
{
    // On destruction the tool takes itself off the input leaf's consumers, so the leaf no longer
    // refers to it.
    if (auto* leaf = dynamic_cast<kglLeaf*>(input))
        leaf->consumers.RemoveEvery(this, 0);
}

intptr_t MT_SubSurf::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(15653));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kGroupText));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kSubgroupText));
        case MT_MSG_START_MODE: return 2;
        case MT_MSG_POINTS_EDITED: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(kEdgeItemsText));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoSubSurf"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_SubSurf));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END:
            // Ending closes any open list batch, because listBatch is shared by both tools.
            running = 0;
            listBatch = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGED: return Changed(int(a));
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ITEM:
        case MT_MSG_SELECT_ITEM_RANGE:
        case MT_MSG_IS_ITEM_SELECTED:
        case MT_MSG_TOGGLE_ALL_ITEMS: {
            // Every list message relists from the input first, so the edges follow the mesh as it
            // is now. Without a free input mesh the message answers 0.
            kglLKLD_PolyMesh* mesh = FreeMesh();
            Relist();
            if (!mesh)
                return 0;
            return EdgeListMessage(*this, server, *mesh, message, b);
        }
        case MT_MSG_COLLECT_SELECTED_POINTS: {
            auto* collector = reinterpret_cast<kglFastMesh<double*>*>(a);
            kglLKLD_PolyMesh* mesh = FreeMesh();
            if (mesh && collector)
                mesh->GetSelectedEdgeVertPosPtrs(collector);
            return 0;
        }
        case MT_MSG_SELECTED_ITEM_COUNT: {
            kglLKLD_PolyMesh* mesh = FreeMesh();
            return mesh ? mesh->nSelEdge : 0;
        }
        case MT_MSG_INPUT_DELETED:
            // Only the deletion of this tool's own input clears it; the change is sent before the
            // edge list is cleared.
            if (a && reinterpret_cast<kglNode*>(a) == input) {
                input = nullptr;
                params[INPUT].value = nullptr;
                Send(MT_MSG_CHANGED, 0);
                edges.Clear();
            }
            return 0;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_AREA_SELECT_BEGIN: listBatch = 1; return 0;
        case MT_MSG_AREA_SELECT_END: EndListBatch(*this, server); return 0;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_SubSurf::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!server)
        return 0;
    kglLeaf* leaf = given;
    // Without a given leaf, a new polymesh leaf is made, named by the tool and added to the scene;
    // it becomes the result.
    if (!leaf) {
        leaf = kglNewLeafByKind(MT_KIND_POLYMESH);
        if (!leaf)
            return 0;
        server->NameNewObjectByTool(this, leaf);
        server->AddNode(leaf, 0);
    }
    input = nullptr;
    params[INPUT].value = nullptr;
    resultLeaf = leaf;
    leaf->producer = this;
    if (!kglPolyMeshOf(leaf)) {
        // A result without a mesh could never show the subdivision: the tool does not start.
        leaf->producer = nullptr;
        resultLeaf = nullptr;
        // Only a leaf made here is deleted; a given leaf is kept.
        if (!given)
            leaf->Delete();
        return 0;
    }
    // -1 runs Changed as a recompute, before running is set.
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

kglLKLD_PolyMesh* MT_SubSurf::FreeMesh() const
{
    auto* leaf = kglLeafOfKind(input, MT_KIND_POLYMESH);
    // A mesh counts as free only when the input is a polymesh leaf that no tool produces. Only a
    // free mesh has its edges listed and creased.
    return leaf && !leaf->producer ? kglPolyMeshOf(leaf) : nullptr;
}

void MT_SubSurf::Relist()
{
    kglLKLD_PolyMesh* mesh = FreeMesh();
    // Any failure to gather or name the edges leaves the list empty rather than partial.
    if (!mesh || !mesh->GetAllEdges(&edges.records) || !edges.Name(kEdgeText))
        edges.Clear();
}

intptr_t MT_SubSurf::Changed(int index)
{
    if (!server)
        return 0;
    if (index == INPUT || index == -1) {
        // An input change clears the list and takes the new input. Only a pick copies the input's
        // renderer settings; the -1 from Attach does not.
        if (params[INPUT].value != input) {
            edges.Clear();
            if (kglTakeToolInput(*server, *this, params[INPUT], input) && input) {
                // A pick (not a recompute) gives the result the input's renderer settings.
                if (auto* leaf = dynamic_cast<kglLeaf*>(input); leaf && index != -1)
                    resultLeaf->rendererData.Assign(leaf->rendererData);
                kglSetInputConsumed(*server, *this, input, true);
            }
            server->RedrawViews();
        }
        if (kglPolyMeshOf(input)) {
            const bool free = FreeMesh() != nullptr;
            // The crease field is enabled only for a free mesh, and the record's flag and the
            // server's state are kept in step.
            params[CREASE].flags = free ? params[CREASE].flags & ~MTP_FLAG_DISABLED : params[CREASE].flags | MTP_FLAG_DISABLED;
            server->SetParamState(this, CREASE, free);
        }
    }
    Relist();
    if (index == CREASE) {
        if (FreeMesh()) {
            SetCreases(edges, crease);
        } else {
            // A crease entered on a produced mesh is not kept: the field goes back to 0.
            crease = 0.0;
            server->RefreshParam(this, CREASE, 0);
        }
    }
    server->RefreshParams(0, 0);
    // Each recompute starts from a fresh copy of the source with the input's matrix and subdivides
    // it at the clamped level, so earlier results never compound.
    resultLeaf->SendKernel(LK_MSG_RESET);
    kglLKLD_PolyMesh* source = kglPolyMeshOf(input);
    kglLKLD_PolyMesh* result = kglPolyMeshOf(resultLeaf);
    if (source && result) {
        resultLeaf->matrix = input->matrix;
        const bool made = result->Copy(source, nullptr) &&
                          result->Subdivide(ClampedLevel(params[LEVEL], level), 1, smooth, 0);
        // kglMarkLeafModified is told whether the copy or the subdivision failed.
        kglMarkLeafModified(resultLeaf, !made);
        resultLeaf->SendKernel(LK_MSG_INVALIDATE);
        NotifyChanged(resultLeaf, MT_MSG_CHANGED);
    }
    return 1;
}

void MT_SubSurf::Draw()
{
    kglLorix* d = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Relist runs before the checks, so the list is current even when nothing is drawn.
    Relist();
    if (!d || !world || !resultLeaf || !server->IsToolInteractive(this))
        return;
    kglMeshFeedback feedback(*d, *world, this, resultLeaf, 1, {4, 0});
    DrawEdges(feedback, edges);
}

// ---- MT_SubSurf1 --------------------------------------------------------------------------

MT_SubSurf1::MT_SubSurf1()
{
    kglSetButtonParam(params[APPLY], 16915);
    modeTexts[0] = kglLoadString(16914);
    modeTexts[1] = kglLoadString(16913);
    // The mode is a two-way choice between faces and edges; FaceMode decides which list, selection
    // and drawing are used.
    kglSetChoiceParam(params[MODE], 16916, mode, modeTexts, modeStates, 2);
    SetSmoothParam(params[SMOOTH], &smooth, smoothText, smoothState);
    SetLevelParam(params[LEVEL], &level);
    SetCreaseParam(params[CREASE], &crease);
    SetListParam(params[EDGES], edges);
    SetListParam(params[FACES], faces);
}

intptr_t MT_SubSurf1::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16917));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kGroupText));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kSubgroupText));
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_POINTS_EDITED: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        // The item text follows the mode.
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(FaceMode() ? 16918 : kEdgeItemsText));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoSubSurfSel"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_SubSurf1));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END: End(); return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGED: return Changed(int(a));
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ITEM:
        case MT_MSG_SELECT_ITEM_RANGE:
        case MT_MSG_IS_ITEM_SELECTED:
        case MT_MSG_TOGGLE_ALL_ITEMS: {
            if (!target.mesh)
                return 0;
            Relist();
            if (FaceMode())
                return faces.Message(*target.mesh, message, params[FACES].currentIndex, b);
            return EdgeListMessage(*this, server, *target.mesh, message, b);
        }
        case MT_MSG_COLLECT_SELECTED_POINTS: {
            auto* collector = reinterpret_cast<kglFastMesh<double*>*>(a);
            if (target.mesh && collector)
                FaceMode() ? target.mesh->GetSelectedFaceVertPosPtrs(collector)
                           : target.mesh->GetSelectedEdgeVertPosPtrs(collector);
            return 0;
        }
        case MT_MSG_SELECTED_ITEM_COUNT:
            return target.mesh ? (FaceMode() ? target.mesh->nSelFace : target.mesh->nSelEdge) : 0;
        case MT_MSG_DRAW: Draw(); return 0;
        case MT_MSG_AREA_SELECT_BEGIN: listBatch = 1; return 0;
        case MT_MSG_AREA_SELECT_END: EndListBatch(*this, server); return 0;
        default: return DefaultProc(message, a, b);
    }
}

// Answers nonzero only for draw mode 0, for an edge Relist tagged as inner to the selected faces,
// and only while the tool is interactive.
int MT_SubSurf1::EdgeDrawHook(void* tool, int drawMode, void* edge)
{
    auto* self = static_cast<MT_SubSurf1*>(tool);
    if (drawMode || !edge || !static_cast<kglLKLD_PM_WEdge*>(edge)->uTag || !self->server)
        return 0;
    return self->server->IsToolInteractive(self);
}

intptr_t MT_SubSurf1::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    // When the target cannot start, the tool answers 0. Relist installs the mesh hooks before
    // StartInPlace runs.
    if (!server || !target.Start(*server, *this, kglMeshEditCopyText))
        return 0;
    Relist();
    return StartInPlace();
}

void MT_SubSurf1::End()
{
    running = 0;
    listBatch = 0;
    // The mesh outlives the tool: it must not call back into it.
    if (target.mesh && target.mesh->pHookData == this) {
        target.mesh->pfnDrawEdge = nullptr;
        target.mesh->pfnDrawFaces = nullptr;
        target.mesh->pHookData = nullptr;
    }
    target = kglMeshEditTarget();
}

void MT_SubSurf1::Relist()
{
    // Relist dereferences target.mesh without a check; MessageProc, Changed and Draw check it
    // before calling.
    kglLKLD_PolyMesh& mesh = *target.mesh;
    edges.records.Clear();
    kglRingForEach(mesh.pEdges, [&](kglLKLD_PM_WEdge* e) {
        // An edge is listed only when both its faces are selected, so only edges inside the
        // selected region take creases. uTag marks the same edges for EdgeDrawHook.
        const bool inner = e->HasBothFaces() && (e->pLeftFace->nFlags & PM_SELECTED) &&
                           (e->pRightFace->nFlags & PM_SELECTED);
        e->uTag = inner;
        // A failed append empties the list.
        if (inner && !edges.records.Append(e))
            edges.records.Clear();
    });
    if (!edges.Name(kEdgeText) || !mesh.GetAllFaces(&faces.records) || !faces.Name(kFaceText)) {
        edges.Clear();
        faces.Clear();
    }
    // The selection mode is 2 for faces and 1 for edges. The edge hook is installed only in edge
    // mode, and the hook data points at this tool until End clears it.
    mesh.nSelMode = FaceMode() ? 2 : 1;
    mesh.pfnDrawFaces = nullptr;
    mesh.pfnDrawEdge = FaceMode() ? nullptr : EdgeDrawHook;
    mesh.pHookData = this;
}

intptr_t MT_SubSurf1::Changed(int index)
{
    if (!server || !target.mesh)
        return 0;
    Relist();
    if (index == CREASE) {
        // The crease goes to the selected listed edges, then the page is refreshed.
        SetCreases(edges, crease);
        server->RefreshParams(0, 0);
    }
    if (index == APPLY) {
        // Apply subdivides the selected faces at the clamped level. It then relists, because the
        // edges and faces changed, and marks the face and edge blocks dirty.
        target.mesh->SubdivideSelected(ClampedLevel(params[LEVEL], level), smooth);
        Relist();
        target.mesh->nDirty |= PM_MESH_DIRTY_FACE_BLOCK | PM_MESH_DIRTY_EDGE_BLOCK;
    }
    // Every change, a mode switch included, is reported as an edit of the target leaf.
    kglMeshEdited(*server, target.leaf);
    return 1;
}

void MT_SubSurf1::Draw()
{
    kglLorix* d = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!d || !world || !target.mesh || !server->IsToolInteractive(this))
        return;
    Relist();
    kglMeshFeedback feedback(*d, *world, this, target.leaf, 1, {FaceMode() ? 6u : 5u, 0});
    if (!FaceMode()) {
        DrawEdges(feedback, edges);
        return;
    }
    // Face mode draws a point at each face's centre, named by its list index. The point is
    // coloured with world colour 10 when the face is selected and 11 when it is not.
    for (uint32_t i = 0; i < faces.records.GetCount(); i++) {
        kglLKLD_PM_WFace* f = faces.records[i];
        kglVector4 centre;
        f->GetCenter(&centre);
        d->LoadName(i);
        d->VertexColor((f->nFlags & PM_SELECTED) ? *world->GetColor10() : *world->GetColor11());
        d->BeginPrimitive(kglLX_Points, 1);
        d->AddVertex(centre);
        d->EndPrimitive();
    }
}
