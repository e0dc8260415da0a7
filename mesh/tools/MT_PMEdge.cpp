// The edge edit tool: attach on the current polygon mesh with the edge-drawing hook, picks of
// edges by their place in the ring, the buttons' mesh operations and the edges' feedback.
#include "mesh/tools/MT_PMEdge.h"

#include <string>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglString.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Degrees to radians (pi / 180), for the smooth and merge angles, which the page shows in degrees.
constexpr double kRadiansPerDegree = 0.01745329251994;

}  // namespace

MT_PMEdge::MT_PMEdge()
{
    kglMTParameter& picks = params[EDGES];
    picks.label = kglLoadString(16494);
    picks.type = MTP_PICK;
    picks.flags = MTP_FLAG_HIDDEN;
    kglSetButtonParam(params[SELECT_ALL], 16495);
    kglSetButtonParam(params[SELECT_BORDER], 17021);
    kglSetButtonParam(params[SMOOTH], 16496);
    kglSetButtonParam(params[SHARP], 16497);
    smoothnessTexts[0] = kglLoadString(16491);
    smoothnessTexts[1] = kglLoadString(16492);
    kglSetChoiceParam(params[SMOOTHNESS], 16498, smoothness, smoothnessTexts, smoothnessStates, 2);
    // The smooth angle starts disabled; ChooseSmoothness enables it together with the mesh option
    // when edges are made smooth by angle.
    kglSetDoubleParam(params[SMOOTH_ANGLE], 16499, MTP_FLAG_DISABLED, &smoothAngle, 1.0, 5.0);
    kglSetBounds(params[SMOOTH_ANGLE], true, 0.0, false, 30.0);
    meshOptionText[0] = kglLoadString(16493);
    kglSetFlagsParam(params[MESH_OPTION], 16500, &meshOption, meshOptionText, meshOptionState, 1);
    params[MESH_OPTION].flags = MTP_FLAG_HIDDEN;
    kglSetButtonParam(params[DELETE_FACES], 16501);
    kglSetDoubleParam(params[ZIP_DISTANCE], 16985, 0, &zipDistance, 0.001, 0.01);
    kglSetBounds(params[ZIP_DISTANCE], true, 0.0, false, 2.0);
    kglSetDoubleParam(params[ZIP_ANGLE], 16986, 0, &zipAngle, 1.0, 5.0);
    kglSetBounds(params[ZIP_ANGLE], true, 0.0, true, 180.0);
    kglSetButtonParam(params[ZIP], 16987);
    kglSetDoubleParam(params[MERGE_ANGLE], 16502, 0, &mergeAngle, 1.0, 5.0);
    kglSetBounds(params[MERGE_ANGLE], true, 0.0, false, 30.0);
    kglSetButtonParam(params[MERGE], 16503);
    kglSetButtonParam(params[UNUSED], 16504);
    params[UNUSED].flags = MTP_FLAG_HIDDEN;
    kglSetDoubleParam(params[JITTER], 16505, 0, &jitter, 0.01, 0.1);
    kglSetBounds(params[JITTER], true, 0.0, true, 0.999);
    kglSetButtonParam(params[SPLIT], 16506);
    kglSetButtonParam(params[TURN], 16988);
}

MT_PMEdge::~MT_PMEdge()
{
    // Released while running: the mesh must not call back into a freed tool.
    if (running)
        edit.End(this);
}

intptr_t MT_PMEdge::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16507));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8004));
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_CODE_21:
        case MT_MSG_COMMAND_SELECTION_LIST: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoEdgeEdit"));
        // Only handle 0 may be dragged.
        case MT_MSG_CAN_DRAG_HANDLE: return a == 0;
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMEdge));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglNode*>(b));
        case MT_MSG_END: End(); return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGED: return Changed(int32_t(a));
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ITEM:
        case MT_MSG_IS_ITEM_SELECTED:
        case MT_MSG_TOGGLE_ALL_ITEMS: return Select(message);
        // Deleting the selected items runs the same path as the delete-faces button.
        case MT_MSG_DELETE_SELECTED_ITEMS: Send(MT_MSG_CHANGED, DELETE_FACES); return 0;
        case MT_MSG_HANDLE_TEXT: return HandleText(reinterpret_cast<const uint32_t*>(a), b);
        case MT_MSG_DRAW: Draw(a); return 0;
        case MT_MSG_HIGHLIGHT_HANDLE: return Highlight(reinterpret_cast<const MTHotSpot*>(a));
        default: return DefaultProc(message, a, b);
    }
}

int MT_PMEdge::EdgeDrawHook(void* tool, int drawMode, void*)
{
    auto* self = static_cast<MT_PMEdge*>(tool);
    // Only draw mode 0 with a server can answer nonzero; the answer is then whether the server
    // counts this tool as interactive.
    if (drawMode || !self->edit.server)
        return 0;
    return self->edit.server->IsToolInteractive(self);
}

intptr_t MT_PMEdge::Attach(kglModelingServer* attachServer, kglNode* given)
{
    if (!attachServer || !edit.Start(*attachServer, *this, kglMeshEditCopyText, PM_ELEMENTS_EDGES, given))
        return 0;
    edit.SetDrawHooks(nullptr, EdgeDrawHook, this);
    // The edges are listed before any pick so that places in the ring mean something. Jitter goes
    // back to 0 on each attach, and the mesh option mirrors the mesh's reclassify flag.
    Relist();
    params[EDGES].currentIndex = 0;
    jitter = 0;
    meshOption = edit.Mesh()->TestFlags(PM_MESH_RECLASSIFY, 0) ? 1 : 0;
    edit.StartInPlace(*this);
    return 1;
}

bool MT_PMEdge::Relist()
{
    kglLKLD_PolyMesh* mesh = edit.Mesh();
    // On failure or with no mesh, the list is cleared, so a pick by place finds no edge.
    if (mesh && mesh->GetAllEdges(&edges.records))
        return true;
    edges.Clear();
    return false;
}

// The picked edge is the one under the current hot spot; the messages on all edges need none.
intptr_t MT_PMEdge::Select(uint32_t message)
{
    // Relisting first makes item numbers match the current ring.
    if (!Relist())
        return 0;
    const int64_t item = edit.HotSpotItem();
    const bool onAll = message == MT_MSG_SELECT_ALL_ITEMS || message == MT_MSG_DESELECT_ALL_ITEMS ||
                       message == MT_MSG_TOGGLE_ALL_ITEMS;
    // Messages on one edge need a valid item; messages on all edges go ahead whatever the hot spot
    // holds.
    if (!onAll && !edges.Valid(intptr_t(item)))
        return 0;
    return edges.Message(*edit.Mesh(), message, int32_t(item), intptr_t(item));
}

intptr_t MT_PMEdge::Changed(int32_t index)
{
    if (!edit.server || !Relist())
        return 0;
    kglLKLD_PolyMesh& mesh = *edit.Mesh();
    kglFastMesh<kglLKLD_PM_WEdge*> selected;
    switch (index) {
        case SELECT_ALL: edges.Select(mesh); break;
        case SELECT_BORDER: edges.Select(mesh, PM_EDGE_BORDER); break;
        // With the first smoothness choice set, -1.0 is passed in place of the mesh's own smooth
        // angle.
        case SMOOTH: mesh.ClassifyEdgesByAngle(smoothness[0] ? -1.0 : mesh.dSmoothAngle, nullptr); break;
        case SHARP: MakeSharp(); break;
        case SMOOTHNESS: ChooseSmoothness(); break;
        // The angle is stored in radians: 30 degrees becomes about 0.5236.
        case SMOOTH_ANGLE: mesh.dSmoothAngle = smoothAngle * kRadiansPerDegree; break;
        case MESH_OPTION:
            meshOption ? mesh.SetFlags(PM_MESH_RECLASSIFY, 0) : mesh.ClearFlags(PM_MESH_RECLASSIFY, 0);
            break;
        case DELETE_FACES: DeleteFaces(); break;
        case ZIP:
            // Zipping runs only when the list of selected edges could be gathered.
            if (mesh.GetSelectedEdges(&selected))
                mesh.ZipBorders(zipDistance, zipAngle, 1, &selected);
            break;
        case MERGE: mesh.MergeFlatFaces(mergeAngle * kRadiansPerDegree, nullptr); break;
        case SPLIT: mesh.SplitEdgesAtMidpoint(jitter, nullptr); break;
        case TURN: mesh.TurnEdges(nullptr); break;
        default: break;
    }
    // The list is read again after the operation, since zipping, merging, splitting, turning and
    // deleting change the edges.
    Relist();
    edit.Changed(false);
    return 1;
}

void MT_PMEdge::MakeSharp()
{
    // Only edges carrying PM_SELECTED are made sharp.
    for (kglLKLD_PM_WEdge* e : edges.records)
        if (e->nFlags & PM_SELECTED)
            kglPMMakeSharp(e);
}

// The angle and the option only count when the edges are made smooth by angle.
void MT_PMEdge::ChooseSmoothness()
{
    // Smoothing by angle is chosen when the first choice is off. Both dependent parameters are
    // enabled or disabled to match and reported to the server, and the mesh's angle is refreshed
    // from the page.
    const bool byAngle = !smoothness[0];
    for (int index : {SMOOTH_ANGLE, MESH_OPTION}) {
        params[index].flags = byAngle ? params[index].flags & ~MTP_FLAG_DISABLED : params[index].flags | MTP_FLAG_DISABLED;
        edit.server->SetParamState(this, index, byAngle);
    }
    edit.Mesh()->dSmoothAngle = smoothAngle * kRadiansPerDegree;
}

void MT_PMEdge::DeleteFaces()
{
    // The faces found from the selected edges are deleted from the mesh.
    kglPMDeleteFaces(*edit.Mesh(), kglPMFacesOfSelected(edges.records));
}

void MT_PMEdge::Draw(intptr_t flags)
{
    kglLorix* d = kglGetLorix();
    kglModelingServer* server = edit.server;
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Nothing is drawn in render mode -1, while the tool is not interactive, or when the edges
    // cannot be listed.
    if (!d || !world || world->drawState.renderMode == -1 || !server->IsToolInteractive(this) || !Relist())
        return;
    kglMeshFeedback feedback(*d, *world, this, edit.Leaf(), 1, {EDGES});
    // With bit 1 of the flags set, each edge is drawn under its place in the ring as its name, so
    // a pick reports that place. Otherwise all edges go into one line primitive, two vertices
    // each, with selected edges in the world's color 10 and the rest in color 11.
    if (flags & 1) {
        for (uint32_t i = 0; i < edges.records.GetCount(); i++) {
            const kglLKLD_PM_WEdge* e = edges.records[i];
            d->PushName(i);
            feedback.Line(e->pHeadVert->vPos, e->pTailVert->vPos, e->nFlags & PM_SELECTED);
            d->PopName();
        }
        return;
    }
    kglVector4 p;
    d->BeginPrimitive(kglLX_Lines, 2 * edges.records.GetCount());
    for (kglLKLD_PM_WEdge* e : edges.records) {
        d->VertexColor((e->nFlags & PM_SELECTED) ? *world->GetColor10() : *world->GetColor11());
        d->AddVertex(*e->pHeadVert->GetPos(&p));
        d->AddVertex(*e->pTailVert->GetPos(&p));
    }
    d->EndPrimitive();
}

intptr_t MT_PMEdge::Highlight(const MTHotSpot* spot)
{
    kglLorix* d = kglGetLorix();
    const int64_t item = kglMeshHotSpotItem(spot);
    // The answer is 1 even when nothing is drawn.
    if (!d || !Relist() || !edges.Valid(intptr_t(item)))
        return 1;
    kglLeafDrawFrame frame(*d, edit.Leaf());
    // The edge under the hot spot is drawn alone as one line inside the leaf's draw frame.
    kglLKLD_PM_WEdge* e = edges.records[uint32_t(item)];
    kglVector4 p;
    d->BeginPrimitive(kglLX_Lines, 2);
    d->AddVertex(*e->pHeadVert->GetPos(&p));
    d->AddVertex(*e->pTailVert->GetPos(&p));
    d->EndPrimitive();
    return 1;
}

// The names of a pick from its type on: 1, the tool, the leaf, the parameter and the edge's place.
intptr_t MT_PMEdge::HandleText(const uint32_t* names, intptr_t count)
{
    // The static string keeps the returned text alive after the call, until the next call
    // overwrites it.
    static std::u16string text;
    // The low 16 bits of the fourth name must name the edge parameter, and at least five names are
    // needed.
    if (!names || count < 5 || (names[3] & 0xFFFF) != EDGES)
        return 0;
    // The edge's place is shown in hexadecimal: place 26 gives "0x1a".
    text = kglFormatWide(u"0x%x", names[4]);
    return kglMsgArg(text.c_str());
}

void MT_PMEdge::End()
{
    // The tool counts as stopped before the edit ends; clearing the list afterwards keeps a later
    // pick by place from finding an edge.
    running = 0;
    edit.End(this);
    edges.Clear();
}
