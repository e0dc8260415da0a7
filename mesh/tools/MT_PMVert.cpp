// The vertex edit tool: attach on the current polygon mesh, the list messages over its vertices,
// the buttons' mesh operations and the vertices' and normals' feedback.
#include "mesh/tools/MT_PMVert.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// The normals are drawn this fraction of the mesh's box diagonal long.
constexpr double kNormalLength = 0.1;

// Adds two vertices, from and from plus length times direction with w 1. For example, from
// (1,0,0), direction (0,0,1) and length 0.5 give (1,0,0.5).
void AddLine(kglLorix& d, const kglVector4& from, const kglVector4& direction, double length)
{
    d.AddVertex(from);
    d.AddVertex(kglVector4{from.x + length * direction.x, from.y + length * direction.y,
                           from.z + length * direction.z, 1});
}

}  // namespace

MT_PMVert::MT_PMVert()
{
    kglMTParameter& points = params[POINTS];
    points.label = kglLoadString(16480);
    points.type = MTP_POINT_REFS;
    // positions holds the pointers that Relist builds into the vertices' own coordinates.
    points.value = &positions;
    kglSetButtonParam(params[SELECT_ALL], 16481);
    kglSetButtonParam(params[SELECT_BORDER], 17020);
    kglSetButtonParam(params[DELETE_FACES], 16482);
    kglSetButtonParam(params[DISSOLVE], 16483);
    kglSetDoubleParam(params[WELD_DISTANCE], 16484, 0, &weldDistance, 0.001, 0.01);
    // The weld distance is bounded to 0 to 2.
    kglSetBounds(params[WELD_DISTANCE], true, 0.0, true, 2.0);
    kglSetButtonParam(params[WELD], 16485);
    normalsText[0] = kglLoadString(16479);
    kglSetFlagsParam(params[NORMALS], 16486, &normals, normalsText, normalsState, 1);
    kglSetDoubleParam(params[FACTOR], 17049, 0, &factor, 0.01, 0.1);
    kglSetBounds(params[FACTOR], true, 0.0, true, 0.9);
    // Hidden and bounded to 0 to 1, because Changed derives it from factor.
    kglSetDoubleParam(params[COUNTER_FACTOR], 16982, MTP_FLAG_HIDDEN, &counterFactor, 0.01, 0.1);
    kglSetBounds(params[COUNTER_FACTOR], true, 0.0, true, 1.0);
    // Smooth caps the pass count at kMostIterations.
    kglSetIntParam(params[ITERATIONS], 16983, &iterations, 1, 10);
    keepBorderText[0] = kglLoadString(16979);
    kglSetFlagsParam(params[KEEP_BORDER], 16980, &keepBorder, keepBorderText, keepBorderState, 1);
    kglSetButtonParam(params[SMOOTH], 16984);
}

intptr_t MT_PMVert::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16489));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8004));
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_CODE_21:
        case MT_MSG_COMMAND_SELECTION_LIST: return 0;
        case MT_MSG_SELECTED_ITEM_COUNT: return 2;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(16490));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoVertEdit"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMVert));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglNode*>(b));
        case MT_MSG_END: End(); return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGED: return Changed(int32_t(a));
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ITEM:
        case MT_MSG_SELECT_ITEM_RANGE:
        case MT_MSG_IS_ITEM_SELECTED:
        case MT_MSG_TOGGLE_ALL_ITEMS:
            // The list messages act on verts with the current index of POINTS, and they answer 0
            // when the list cannot be built.
            return Relist() ? verts.Message(*edit.Mesh(), message, params[POINTS].currentIndex, b) : 0;
        // Deleting selected items dissolves the selected vertices through the DISSOLVE change
        // instead of removing faces.
        case MT_MSG_DELETE_SELECTED_ITEMS: Send(MT_MSG_CHANGED, DISSOLVE); return 0;
        case MT_MSG_IS_ITEM_INDEX: return Relist() && verts.Valid(a);
        case MT_MSG_GET_POINT: return GetPoint(a, b);
        case MT_MSG_DRAW: Draw(a); return 0;
        case MT_MSG_HIGHLIGHT_HANDLE: return Highlight(reinterpret_cast<const MTHotSpot*>(a));
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_PMVert::Attach(kglModelingServer* attachServer, kglNode* given)
{
    if (!attachServer || !edit.Start(*attachServer, *this, kglMeshEditCopyText, PM_ELEMENTS_VERTS, given))
        return 0;
    // A fresh list is built and the current index starts at the first vertex.
    Relist();
    params[POINTS].currentIndex = 0;
    edit.StartInPlace(*this);
    return 1;
}

bool MT_PMVert::Relist()
{
    kglLKLD_PolyMesh* mesh = edit.Mesh();
    // addresses receives a pointer to each vertex's position doubles.
    kglFastMesh<double*> addresses;
    // Any failure empties both lists and returns false, so no index refers to an old vertex.
    if (!mesh || !mesh->GetAllVerts(&verts.records) || !mesh->GetVertPosPtrs(&addresses) ||
        !positions.SetCount(addresses.GetCount(), 0)) {
        verts.Clear();
        positions.Clear();
        return false;
    }
    // The position's three doubles open the vertex's fields, its flag word following them.
    for (uint32_t i = 0; i < addresses.GetCount(); i++)
        positions[i] = reinterpret_cast<kglVector4*>(addresses[i]);
    return true;
}

intptr_t MT_PMVert::Changed(int32_t index)
{
    // Every operation needs a server and a fresh list.
    if (!edit.server || !Relist())
        return 0;
    kglLKLD_PolyMesh& mesh = *edit.Mesh();
    switch (index) {
        case SELECT_ALL: verts.Select(mesh); break;
        case SELECT_BORDER: verts.Select(mesh, PM_VERT_BORDER); break;
        case DELETE_FACES: DeleteFacesAround(); break;
        case DISSOLVE: Dissolve(); break;
        case WELD: {
            kglFastMesh<kglLKLD_PM_WVert*> border;
            // Only selected vertices on the border are welded.
            if (mesh.GetSelectedBorderVerts(&border))
                mesh.WeldVerts(weldDistance, 1, &border);
            break;
        }
        case FACTOR:
        // Editing either factor sets counterFactor to factor plus 0.01. For example, factor 0.5
        // gives 0.51, and the upper bound of 0.9 gives 0.91, inside the counter bound of 1.
        case COUNTER_FACTOR: counterFactor = factor + 0.01; break;
        case SMOOTH: Smooth(); break;
        default: break;
    }
    // Listed again because deletes, dissolves and welds change the vertex set. The edit is
    // reported for every index, the default included.
    Relist();
    edit.Changed(true);
    return 1;
}

void MT_PMVert::DeleteFacesAround()
{
    kglLKLD_PolyMesh& mesh = *edit.Mesh();
    kglFastMesh<kglLKLD_PM_WVert*> selected;
    if (mesh.GetSelectedVerts(&selected))
        kglPMDeleteFaces(mesh, kglPMFacesAround(selected));
}

void MT_PMVert::Dissolve()
{
    kglLKLD_PolyMesh& mesh = *edit.Mesh();
    kglFastMesh<kglLKLD_PM_WVert*> selected;
    if (!mesh.GetSelectedVerts(&selected))
        return;
    // Dissolving removes only the vertex itself and one of its edges, so the rest of the list
    // stays valid.
    for (kglLKLD_PM_WVert* v : selected)
        if (v->nLinks == 2)
            mesh.DissolveVert(v->pLinks->pEdge, v);
    // The mesh's derived data is invalidated once, after all the dissolves.
    mesh.InvalidateAll();
}

void MT_PMVert::Smooth()
{
    kglLKLD_PolyMesh& mesh = *edit.Mesh();
    // For example, iterations 15 against a cap of 10 would run 10 passes.
    const int32_t passes = std::min(iterations, kMostIterations);
    for (int32_t i = 0; i < passes; i++) {
        mesh.RelaxVerts(factor, keepBorder, nullptr);
        // Each pass relaxes by factor and then by the negative counter factor, for example +0.5
        // then -0.51.
        mesh.RelaxVerts(-counterFactor, keepBorder, nullptr);
    }
    mesh.InvalidateAll();
}

intptr_t MT_PMVert::GetPoint(intptr_t hitArg, intptr_t outArg)
{
    const auto* hit = reinterpret_cast<const kglHitRecord*>(hitArg);
    auto* out = reinterpret_cast<kglVector4*>(outArg);
    // Only POINTS hits whose item names a vertex in a fresh list are answered.
    if (!hit || !out || hit->GetParam() != POINTS || !Relist() || !verts.Valid(hit->GetItem()))
        return 0;
    verts.records[uint32_t(hit->GetItem())]->GetPos(out);
    // w is set to 1 so that the answer is a point.
    out->w = 1;
    return 1;
}

void MT_PMVert::Draw(intptr_t flags)
{
    kglLorix* d = kglGetLorix();
    kglModelingServer* server = edit.server;
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Drawn only while the server reports the tool as interactive.
    if (!d || !world || !server->IsToolInteractive(this) || !Relist())
        return;
    if (normals)
        DrawNormals(*d, *world);
    kglMeshFeedback feedback(*d, *world, this, edit.Leaf(), 1, {POINTS, 0});
    kglVector4 p;
    // With bit 1 set, each vertex is its own primitive under a name equal to its index, which the
    // pick reads back as the item. Otherwise all vertices go in one batch, coloured by selection.
    if (flags & 1) {
        for (uint32_t i = 0; i < verts.records.GetCount(); i++) {
            d->LoadName(i);
            d->BeginPrimitive(kglLX_Points, 1);
            d->AddVertex(*verts.records[i]->GetPos(&p));
            d->EndPrimitive();
        }
        return;
    }
    d->BeginPrimitive(kglLX_Points, verts.records.GetCount());
    for (kglLKLD_PM_WVert* v : verts.records) {
        // Selected vertices take the world's color8 and the rest take color7.
        d->VertexColor((v->nFlags & PM_SELECTED) ? world->colors.color8 : world->colors.color7);
        d->AddVertex(*v->GetPos(&p));
    }
    d->EndPrimitive();
}

// A vertex on smooth edges shows its normal; one marked sharp the normal it has in each face.
void MT_PMVert::DrawNormals(kglLorix& d, kglWorld& world)
{
    kglLKLD_PolyMesh& mesh = *edit.Mesh();
    const kglBBox* box = mesh.GetBBox(nullptr);
    const double length = kNormalLength * (box ? box->GetDiagonal() : 0.0);
    kglLeafDrawFrame frame(d, edit.Leaf());
    world.BeginHighlight(5);
    // The count is 0 because a sharp vertex adds one line per face, which is not known in advance.
    d.BeginPrimitive(kglLX_Lines, 0);
    kglVector4 at, normal;
    for (kglLKLD_PM_WVert* v : verts.records) {
        v->GetPos(&at);
        if (!(v->nFlags & PM_VERT_SHARP)) {
            AddLine(d, at, *v->GetNormal(&normal), length);
            continue;
        }
        kglFastMesh<kglLKLD_PM_WVert*> one;
        // A one-vertex list makes kglPMFacesAround give only this vertex's faces. A failed append
        // skips the vertex.
        if (!one.Append(v))
            continue;
        for (kglLKLD_PM_WFace* f : kglPMFacesAround(one))
            AddLine(d, at, *v->GetCornerNormal(&normal, f), length);
    }
    d.EndPrimitive();
    world.EndHighlight();
}

intptr_t MT_PMVert::Highlight(const MTHotSpot* spot)
{
    kglLorix* d = kglGetLorix();
    const int64_t item = kglMeshHotSpotItem(spot);
    // Answers 1 even when no vertex is drawn.
    if (!d || !Relist() || !verts.Valid(intptr_t(item)))
        return 1;
    kglLeafDrawFrame frame(*d, edit.Leaf());
    kglVector4 p;
    d->BeginPrimitive(kglLX_Points, 1);
    d->AddVertex(*verts.records[uint32_t(item)]->GetPos(&p));
    d->EndPrimitive();
    return 1;
}

void MT_PMVert::End()
{
    running = 0;
    edit.End(this);
    // Both lists are cleared so that no pointer into the mesh outlives the edit.
    verts.Clear();
    positions.Clear();
}
