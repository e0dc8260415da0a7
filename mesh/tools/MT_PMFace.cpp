// The face edit tool: attach on the current mesh, the face selection through hot spots, the
// button actions, the live offset and inset of the selected faces, and the centroid feedback.
#include "mesh/tools/MT_PMFace.h"

#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// The text of the warning that Extrude shows when the extrude turned off the together option it
// was asked for.
constexpr uint32_t kTogetherLostText = 20055;
// The leaf-kernel message that makes the mesh mark out of date what its selected elements, or the
// spread of a move, touch.
constexpr uint32_t kSelectedEdited = 17;
// How many vertex records a move fetches ahead of the one it places.
constexpr uint32_t kFetchAhead = 16;
// Set while the tool computes once at its start: the display keeps what it has.
int32_t suppressInvalidate = 0;

// A face the tool offers for picking and selection: one with a plane and a place.
bool Offered(kglLKLD_PM_WFace* f)
{
    // The centre is computed before the corner count is checked. A face whose centre comes out
    // non-finite is neither drawn, picked nor chosen by select all, and neither is a face of fewer
    // than three corners.
    kglVector4 c;
    f->GetCenter(&c);
    return f->nLinks >= 3 && std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z);
}

// A direction with any non-finite part becomes the zero vector with w of 1, so the move adds
// nothing along it. For example, (NaN, 0, 0) becomes (0, 0, 0, 1).
kglVector4 FiniteOrZero(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : kglVector4{0, 0, 0, 1};
}

}  // namespace

MT_PMFace::MT_PMFace()
{
    params[FACES].label = kglLoadString(16513);
    params[FACES].type = MTP_PICK;
    params[FACES].flags = MTP_FLAG_HIDDEN;
    const struct {
        int index;
        uint32_t text;
    } buttons[] = {{SELECT_ALL, 16514}, {FLIP, 16515}, {UNUSED, 16516}, {UNIFY, 16912}, {REMOVE, 16517},
                   {COLLAPSE, 16518},   {EXTRUDE, 20050}, {DETACH, 16520}, {SPLIT, 16522}};
    for (const auto& button : buttons)
        kglSetButtonParam(params[button.index], button.text);
    // These two parameters stay in the list but are hidden. COLLAPSE is still reached through the
    // delete-selected message.
    params[UNUSED].flags = MTP_FLAG_HIDDEN;
    params[COLLAPSE].flags = MTP_FLAG_HIDDEN;
    normalsText[0] = kglLoadString(16508);
    kglSetFlagsParam(params[SHOW_NORMALS], 16519, &showNormals, normalsText, normalsState, 1);
    kglSetDoubleParam(params[OFFSET], 20051, 0, &offset, 0.1, 1.0);
    kglSetBounds(params[OFFSET], false, -10.0, false, 10.0);
    kglSetDoubleParam(params[INSET], 17050, 0, &inset, 0.1, 1.0);
    kglSetBounds(params[INSET], false, -10.0, false, 10.0);
    togetherText[0] = kglLoadString(20054);
    kglSetFlagsParam(params[TOGETHER], 20052, &together, togetherText, togetherState, 1);
    // Four texts from consecutive string numbers, one for each entry of splitType, which the SPLIT
    // branch of Changed scans in the same order.
    for (int i = 0; i < 4; i++)
        splitTexts[i] = kglLoadString(16509 + uint32_t(i));
    kglSetChoiceParam(params[SPLIT_TYPE], 16521, splitType, splitTexts, splitStates, 4);
}

intptr_t MT_PMFace::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16523));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8004));
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_CODE_21:
        case MT_MSG_COMMAND_SELECTION_LIST: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoFaceEdit"));
        // Only handle 0 may be dragged.
        case MT_MSG_CAN_DRAG_HANDLE: return a == 0 ? 1 : 0;
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMFace));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglNode*>(b));
        case MT_MSG_END: End(); return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // Both messages go to Changed, which hands the message on to kglMeshEdited.
        case MT_MSG_CHANGED: return Changed(message, int(a));
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ITEM:
        case MT_MSG_IS_ITEM_SELECTED:
        case MT_MSG_TOGGLE_ALL_ITEMS: return Select(message);
        // Deleting the selected items runs the hidden COLLAPSE action, not REMOVE.
        case MT_MSG_DELETE_SELECTED_ITEMS: Send(MT_MSG_CHANGED, COLLAPSE); return 0;
        case MT_MSG_HIGHLIGHT_HANDLE: DrawHotFace(reinterpret_cast<const MTHotSpot*>(a)); return 1;
        case MT_MSG_DRAW: Draw(a); return 0;
        default: return DefaultProc(message, a, b);
    }
}

MT_PMFace::~MT_PMFace()
{
    // Released while running: the mesh must not call back into a freed tool.
    if (running)
        edit.End(this);
}

intptr_t MT_PMFace::Attach(kglModelingServer* attachServer, kglNode* given)
{
    if (!attachServer || !edit.Start(*attachServer, *this, kglMeshEditCopyText, PM_ELEMENTS_FACES, given))
        return 0;
    // Mesh() compares this serial on every call, so a mesh swapped in later is never edited with
    // this tool's records.
    meshSerial = edit.Mesh()->nSerial;
    edit.SetDrawHooks(nullptr, nullptr, this);
    params[FACES].currentIndex = 0;
    ClearMove();
    together = 1;
    suppressInvalidate = 1;
    // Any Changed run by the start reads suppressInvalidate, so the flag is set before this call
    // and cleared only after it.
    StartInPlace();
    suppressInvalidate = 0;
    return 1;
}

void MT_PMFace::End()
{
    // running is cleared before the mesh is let go, so the destructor does not end the edit a
    // second time.
    running = 0;
    ClearMove();
    edit.End(this);
}

kglLKLD_PolyMesh* MT_PMFace::Mesh()
{
    kglLKLD_PolyMesh* mesh = edit.Mesh();
    if (mesh && mesh->nSerial == meshSerial)
        return mesh;
    ClearMove();
    edit.End(this);
    return nullptr;
}

void MT_PMFace::ClearMove()
{
    // This also resets offset and inset to zero. Changed then refreshes both parameters, so after
    // any action but a move they show zero again.
    moveVerts.Clear();
    moveStarts.Clear();
    moveNormals.Clear();
    moveInsets.Clear();
    moveSpread.faces.Clear();
    moveSpread.verts.Clear();
    offset = inset = movedOffset = movedInset = 0.0;
}

bool MT_PMFace::BeginMove(kglLKLD_PolyMesh& mesh)
{
    // The three lists are filled in order, each only if the one before succeeded.
    const bool listed = mesh.GetInsetOffsets(0.0, &moveInsets) && mesh.GetVertsOfSelectedFaces(&moveVerts) &&
                        mesh.GetMoveSpread(moveVerts, moveSpread);
    const uint32_t n = moveVerts.GetCount();
    // Move reads the insets by the same index as the vertices, so the counts must match. On any
    // failure every list is emptied, and the next Changed tries again.
    if (!listed || moveInsets.GetCount() != n || !moveStarts.SetCount(n, 0) || !moveNormals.SetCount(n, 0)) {
        ClearMove();
        return false;
    }
    for (uint32_t i = 0; i < n; i++) {
        kglLKLD_PM_WVert* v = moveVerts[i];
        v->GetPos(&moveStarts[i]);
        kglVector4 normal{0, 0, 0, 1};
        // A vertex with no links keeps the zero normal and so does not move with the offset.
        if (v->pLinks)
            v->GetSelectedNormal(&normal);
        // A degenerate face has no direction to give: its corners stay.
        moveNormals[i] = FiniteOrZero(normal);
        moveInsets[i] = FiniteOrZero(moveInsets[i]);
    }
    return true;
}

void MT_PMFace::Move()
{
    // A non-finite value falls back to the last one applied. For example, offset NaN with
    // movedOffset 0.3 moves by 0.3 again.
    if (!std::isfinite(offset))
        offset = movedOffset;
    if (!std::isfinite(inset))
        inset = movedInset;
    const uint32_t n = moveVerts.GetCount();
    const kglVector4* start = moveStarts.begin();
    const kglVector4* normal = moveNormals.begin();
    const kglVector4* in = moveInsets.begin();
    for (uint32_t i = 0; i < n; i++) {
        // The records lie apart in memory: fetching ahead, and placing each without a look in its
        // table of virtual functions, keeps a long move from waiting on every record.
        if (i + kFetchAhead < n)
            __builtin_prefetch(moveVerts[i + kFetchAhead]->vPos, 1);
        // Each position is computed from the start taken by BeginMove, so moves do not add up.
        // Start (1,0,0), inset direction (-0.5,0,0), normal (0,0,1), inset 0.2 and offset 0.1 give
        // (0.9, 0, 0.1). Changing the offset to 0.3 then gives (0.9, 0, 0.3).
        moveVerts[i]->kglLKLD_PM_WVert::SetPos(start[i].x + inset * in[i].x + offset * normal[i].x,
                             start[i].y + inset * in[i].y + offset * normal[i].y,
                             start[i].z + inset * in[i].z + offset * normal[i].z);
    }
    movedOffset = offset;
    movedInset = inset;
    // The mesh's kernel marks out of date what the spread lists, once for the whole move.
    edit.target.leaf->SendKernel(kSelectedEdited, &moveSpread);
}

void MT_PMFace::Extrude(kglLKLD_PolyMesh& mesh)
{
    // ExtrudeFaces may change together through its pointer. The warning comes only when it was
    // asked for and then turned off.
    const int32_t asked = together;
    mesh.ExtrudeFaces(0.0, nullptr, &together, 0, 0.0, 0);
    if (asked && together != asked)
        edit.server->MessageBox(int(kToolId), kglLoadString(kTogetherLostText), int(0x80000000u | MS_BOX_WARNING | MS_BOX_OK));
    ClearMove();
}

bool MT_PMFace::Detach(kglLKLD_PolyMesh& mesh)
{
    kglLeaf* leaf = kglNewLeafByKind(MT_KIND_POLYMESH);
    if (!leaf)
        return false;
    kglLKLD_PolyMesh* part = kglPolyMeshOf(leaf);
    // The new leaf is deleted whenever no faces reach it, so no empty node is added.
    if (!part || !mesh.MoveFaces(part, nullptr) || !part->nFaces) {
        leaf->Delete();
        return part != nullptr;
    }
    // The part takes the source's matrix, so the detached faces stay where they were in the world.
    leaf->matrix = edit.target.leaf->matrix;
    edit.server->AddNode(leaf, MS_ADD_KEEP_CURRENT);
    return true;
}

intptr_t MT_PMFace::Changed(uint32_t message, int index)
{
    kglLKLD_PolyMesh* mesh = Mesh();
    if (!mesh)
        return 0;
    // The move records are taken before any action while faces are selected and none are held yet.
    // If that fails, the whole change, button actions included, does nothing.
    if (!moveVerts.GetCount() && mesh->nSelFace && !BeginMove(*mesh))
        return 0;
    // Flip and unify keep the records when they report success, as the offset and inset moves do.
    // Every other case drops them, so the next change lists the selection afresh.
    bool keepMove = false;
    switch (index) {
        case SELECT_ALL: Select(MT_MSG_SELECT_ALL_ITEMS); break;
        case FLIP: keepMove = mesh->FlipSelectedFaces(); break;
        case UNIFY: keepMove = mesh->UnifyOrientation(); break;
        case REMOVE: mesh->DeleteFaces(nullptr, nullptr); break;
        case COLLAPSE: mesh->CollapseFaces(nullptr); break;
        case OFFSET:
        case INSET:
            Move();
            keepMove = true;
            break;
        case EXTRUDE: Extrude(*mesh); break;
        case DETACH:
            if (!Detach(*mesh))
                return 0;
            break;
        case SPLIT:
            // The first set entry decides the split. For example, {0,0,1,0} calls SplitFaces(2).
            // With no entry set, nothing is split.
            for (int type = 0; type < 4; type++)
                if (splitType[type]) {
                    mesh->SplitFaces(type, nullptr);
                    break;
                }
            break;
        default: break;
    }
    if (!keepMove)
        ClearMove();
    edit.server->RefreshParam(this, OFFSET, 0);
    edit.server->RefreshParam(this, INSET, 0);
    // Passing !suppressInvalidate keeps the display as it is during the computation at start.
    kglMeshEdited(*edit.server, edit.target.leaf, message, !suppressInvalidate);
    return 1;
}

kglLKLD_PM_WFace* MT_PMFace::FaceAt(int64_t place)
{
    kglLKLD_PolyMesh* mesh = Mesh();
    // The walk costs one step per place. Place 2 is pFaces->pNext->pNext.
    if (!mesh || place < 0 || place >= int64_t(mesh->nFaces))
        return nullptr;
    kglLKLD_PM_WFace* f = mesh->pFaces;
    for (int64_t i = 0; i < place; i++)
        f = f->pNext;
    return Offered(f) ? f : nullptr;
}

intptr_t MT_PMFace::Select(uint32_t message)
{
    kglLKLD_PolyMesh* mesh = Mesh();
    if (!mesh)
        return 0;
    auto all = [&](auto change) { kglRingForEach(mesh->pFaces, change); };
    switch (message) {
        case MT_MSG_SELECT_ALL_ITEMS:
            // Faces already selected stay selected even if not offered, and every offered face is
            // added.
            all([&](kglLKLD_PM_WFace* f) { kglPMSelect(*mesh, f, (f->nFlags & PM_SELECTED) || Offered(f)); });
            return 0;
        case MT_MSG_DESELECT_ALL_ITEMS: all([&](kglLKLD_PM_WFace* f) { kglPMSelect(*mesh, f, false); }); return 0;
        case MT_MSG_TOGGLE_ALL_ITEMS:
            // Selected faces are deselected, and only offered faces that were unselected become
            // selected.
            all([&](kglLKLD_PM_WFace* f) { kglPMSelect(*mesh, f, !(f->nFlags & PM_SELECTED) && Offered(f)); });
            return 0;
        default: break;
    }
    // The other messages name one face by its hot-spot item, taken as its place in the face ring.
    kglLKLD_PM_WFace* f = FaceAt(edit.HotSpotItem());
    if (!f)
        return 0;
    const bool selected = f->nFlags & PM_SELECTED;
    if (message == MT_MSG_IS_ITEM_SELECTED)
        return selected ? 1 : 0;
    // Select sets the face, deselect clears it, and toggle inverts it.
    kglPMSelect(*mesh, f, message == MT_MSG_SELECT_ITEM || (message == MT_MSG_TOGGLE_ITEM && !selected));
    return 0;
}

void MT_PMFace::Draw(intptr_t flags)
{
    kglLorix* d = kglGetLorix();
    kglLKLD_PolyMesh* mesh = Mesh();
    kglWorld* world = mesh ? edit.server->GetWorld() : nullptr;
    if (!d || !world || !edit.server->IsToolInteractive(this) || world->drawState.renderMode == RENDER_BOXES)
        return;
    {
        kglMeshFeedback feedback(*d, *world, this, edit.Leaf(), 1, {FACES});
        world->PushDepthOffset(1);
        // Bit 0 of the flags asks for picking. Then each point is drawn as its own primitive under
        // its name, so a hit names one face. Normal drawing puts all points in one primitive sized
        // by the face count.
        const bool picking = flags & 1;
        if (!picking)
            d->BeginPrimitive(kglLX_Points, mesh->nFaces);
        uint32_t place = 0;
        kglRingForEach(mesh->pFaces, [&](kglLKLD_PM_WFace* f) {
            // The name advances before the offered check, so names stay equal to ring places as
            // FaceAt walks them. If face 0 is skipped, face 1 is still named 1.
            const uint32_t name = place++;
            if (!Offered(f))
                return;
            kglVector4 centre;
            f->GetCenter(&centre);
            if (picking) {
                d->PushName(name);
                d->BeginPrimitive(kglLX_Points, 1);
            } else {
                d->VertexColor((f->nFlags & PM_SELECTED) ? *world->GetColor10() : *world->GetColor11());
            }
            d->AddVertex(centre);
            if (picking) {
                d->EndPrimitive();
                d->PopName();
            }
        });
        if (!picking)
            d->EndPrimitive();
        world->PushDepthOffset(0);
    }
    if (!showNormals)
        return;
    const double length = 0.1 * mesh->GetBBox(nullptr)->GetDiagonal();
    kglMeshFeedback normals(*d, *world, this, edit.Leaf(), 1, {});
    kglRingForEach(mesh->pFaces, [&](kglLKLD_PM_WFace* f) {
        if (!Offered(f))
            return;
        kglVector4 centre, normal;
        f->GetCenter(&centre);
        f->GetNormal(&normal);
        const kglVector4 tip = centre + normal * length;
        normals.Line(&centre.x, &tip.x, f->nFlags & PM_SELECTED);
    });
}

void MT_PMFace::DrawHotFace(const MTHotSpot* spot)
{
    kglLorix* d = kglGetLorix();
    kglLKLD_PM_WFace* f = FaceAt(kglMeshHotSpotItem(spot));
    if (!d || !f)
        return;
    // The point is drawn in the leaf's frame, at the highlighted face's centre.
    kglLeafDrawFrame frame(*d, edit.Leaf());
    kglVector4 centre;
    f->GetCenter(&centre);
    d->BeginPrimitive(kglLX_Points, 1);
    d->AddVertex(centre);
    d->EndPrimitive();
}
