// The polygon creation tools: the one-face polygon kept in the history with its point list and
// selection bytes, and the face-by-face entry of new faces into a polygon mesh.
#include "mesh/tools/MT_PMCreatePoly.h"

#include <algorithm>
#include <numeric>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglStream.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglBinaryData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// The group text shared by both tools: it sits in the class record below and is also what
// MT_PMFaceCreate answers for its group, so the two tools share one group.
constexpr uint32_t kPolygonGroupText = 8004;
// The same icon name serves the class record and MT_PMFaceCreate's icon answer.
constexpr const char* kCreatePolyIcon = "icoCreatePoly";

// The class record MT_PMCreatePoly hands to kglCurveTool, carrying its tool id, the shared icon
// name, the polygon-mesh kind and the shared group text.
const kglCurveToolClass createPolyClass = {MT_PMCreatePoly::kToolId,
                                           16264,
                                           0,
                                           kCreatePolyIcon,
                                           0,
                                           0,
                                           -1,
                                           false,
                                           true,
                                           false,
                                           0,
                                           MT_KIND_POLYMESH,
                                           MT_KIND_POLYMESH,
                                           kPolygonGroupText};

// The indices 0 .. n - 1; false when they cannot be listed (also for n = 0).
bool ListIndices(kglFastMesh<unsigned int>& indices, uint32_t n)
{
    // The zero check comes first, so an empty point list refuses the rebuild without sizing
    // anything; a failed SetCount refuses it too.
    if (n == 0 || !indices.SetCount(n, 0))
        return false;
    // Fills the list with 0, 1, ..., n - 1; for n = 4 that is 0, 1, 2, 3, one face through every
    // point in list order.
    std::iota(indices.begin(), indices.end(), 0u);
    return true;
}

}  // namespace

// ---- MT_PMCreatePoly ----------------------------------------------------------------------

MT_PMCreatePoly::MT_PMCreatePoly() : kglCurveTool(createPolyClass, params, PARAM_COUNT)
{
    // The parameter is an input array bound straight to the points member, so edits on the page
    // land in the list the rebuild reads.
    kglSetPointParam(params[POINTS], 16262, MTP_FLAG_INPUT, nullptr);
    params[POINTS].prompt = kglLoadString(16263);
    params[POINTS].isArray = 1;
    params[POINTS].pointListOption = 1;
    params[POINTS].value = &points;
}

bool MT_PMCreatePoly::TakeFirstDesc(kglLeaf& leaf)
{
    // A leaf whose mesh is not a polygon mesh gives null here, and the take fails.
    mesh = kglPolyMeshOf(&leaf);
    return mesh != nullptr;
}

// The rebuild makes a one-face mesh whose size list has a single entry equal to the point count.
// For example, 5 points give indices 0..4 and sizes {5}. It is refused when the selection bytes
// cannot be sized, when there are no points, or when the size cannot be appended.
kglRebuild MT_PMCreatePoly::Rebuild(int)
{
    resultLeaf->SendKernel(LK_MSG_RESET);
    kglFastMesh<unsigned int> indices, sizes;
    if (!SyncSelection() || !ListIndices(indices, points.GetCount()) || !sizes.Append(points.GetCount()))
        return kglRebuild::Refused;
    mesh->BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    // Only done when the server has a world: the world's aux matrix takes the result leaf's
    // matrix.
    if (kglWorld* world = server->GetWorld())
        *world->GetAuxMatrix() = resultLeaf->matrix;
    return kglRebuild::Rebuilt;
}

bool MT_PMCreatePoly::HandlePosition(int param, int item, kglVector4& position) const
{
    // Handles exist only for the points parameter and for items inside the list; an item of -1, or
    // of the count or more, gives no position.
    if (param != POINTS || item < 0 || uint32_t(item) >= points.GetCount())
        return false;
    position = points[uint32_t(item)];
    return true;
}

void MT_PMCreatePoly::DrawHandles(kglLorix& d, kglWorld& world)
{
    // Each point is drawn as a handle, with the selection bytes passed along to show which are
    // marked.
    kglDrawPointHandles(d, world, POINTS, points, &selected);
}

// Save and load carry the selection bytes with the tool's history data; any message not handled
// here goes to DefaultProc.
intptr_t MT_PMCreatePoly::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(16266));
        case MT_MSG_NO_MENU: return 1;
        case MT_MSG_COPY_MATRIX: return CopyMatrixToWorld() ? 1 : 0;
        case MT_MSG_SAVE_DATA: return SaveSelection(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return LoadSelection(reinterpret_cast<kglStream*>(a));
        default: return DefaultProc(message, a, b);
    }
}

// Points read from a file or typed on the page arrive without selection bytes: they start
// unselected, the bytes of the points before them kept.
bool MT_PMCreatePoly::SyncSelection()
{
    // With 3 bytes and 5 points, the list grows to 5 and bytes 3 and 4 are zeroed. With 5 bytes
    // and 3 points, it shrinks, and the fill from index 3 covers nothing.
    const uint32_t had = selected.GetCount(), n = points.GetCount();
    if (had == n)
        return true;
    if (n == 0) {
        selected.Clear();
        return true;
    }
    if (!selected.SetCount(n, 0))
        return false;
    // The fill zeroes the new bytes whatever SetCount put there; it starts at min(had, n) so that
    // a shrink leaves an empty range.
    std::fill(selected.begin() + std::min(had, n), selected.end(), 0);
    return true;
}

intptr_t MT_PMCreatePoly::SaveSelection(kglStream* stream) const
{
    const uint32_t n = selected.GetCount();
    // Layout: an int32 count, then that many bytes, and for a count of 0 only the count. The
    // answer is 1 only when every write succeeds.
    return kglStreamWriteInt32(stream, int32_t(n)) && (n == 0 || kglStreamWrite(stream, selected.GetItems(), n));
}

// A count beyond the bytes the chunk has left fails before anything is sized; the bytes change
// only once all of them arrived.
intptr_t MT_PMCreatePoly::LoadSelection(kglStream* stream)
{
    int32_t n = 0;
    // Negative counts fail, and so do counts larger than what the stream has left, so a damaged
    // count never sizes a buffer.
    if (!kglStreamReadInt32(stream, &n) || n < 0 || uint32_t(n) > kglStreamBytesLeft(stream))
        return 0;
    kglFastMesh<unsigned char> read;
    // Reading into a separate buffer keeps selected untouched when the read fails part way.
    if (n > 0 && (!read.SetCount(uint32_t(n), 0) || !kglStreamRead(stream, read.GetItems(), uint32_t(n))))
        return 0;
    return selected.Assign(read);
}

bool MT_PMCreatePoly::Marked(uint32_t entry) const
{
    // Entries past the last selection byte read as unmarked.
    return entry < selected.GetCount() && selected[entry];
}

void MT_PMCreatePoly::SetMark(uint32_t entry, bool mark)
{
    // Syncing first gives every point a byte before the mark is written.
    if (SyncSelection())
        selected[entry] = mark;
}

// A copy of the last point wherever it goes, unselected.
bool MT_PMCreatePoly::InsertPoint(uint32_t at)
{
    const uint32_t n = points.GetCount();
    // On an empty list the new point starts at the origin with w = 1.
    const kglVector4 copy = n ? points[n - 1] : kglVector4{0, 0, 0, 1};
    // Syncing before the insert keeps both lists the same length, so the new byte can go in at the
    // same index as the point.
    if (!SyncSelection() || !points.Insert(at, copy))
        return false;
    // When the byte cannot go in, the point is taken out again so that points and bytes stay
    // paired.
    if (!selected.Insert(at, 0)) {
        points.Remove(at, 1);
        return false;
    }
    Send(MT_MSG_CHANGED, POINTS);
    return true;
}

void MT_PMCreatePoly::DeletePoint(uint32_t entry)
{
    points.Remove(entry, 1);
    // The byte is removed only when one exists at that index.
    if (entry < selected.GetCount())
        selected.Remove(entry, 1);
    Send(MT_MSG_CHANGED, POINTS);
}

// ---- MT_PMFaceCreate ----------------------------------------------------------------------

MT_PMFaceCreate::MT_PMFaceCreate()
{
    // The corners parameter is a hidden input array bound to the corners member, so the page
    // writes the clicked corners straight into it.
    kglSetPointParam(params[CORNERS], 19450, MTP_FLAG_INPUT | MTP_FLAG_HIDDEN, nullptr);
    params[CORNERS].prompt = kglLoadString(19451);
    params[CORNERS].isArray = 1;
    params[CORNERS].pointListOption = 1;
    params[CORNERS].value = &corners;
    // The default weld distance is ten times the application's tolerance; a tolerance of 0.001
    // gives 0.01. The parameter below bounds it to between 0 and 2.
    weldDistance = kglGetMain()->GetTolerance() * 10.0;
    kglSetDoubleParam(params[WELD], 19452, 0, &weldDistance, 0.1, 1.0);
    kglSetBounds(params[WELD], true, 0.0, true, 2.0);
}

intptr_t MT_PMFaceCreate::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(19453));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kPolygonGroupText));
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap(kCreatePolyIcon));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMFaceCreate));
        // The tool keeps nothing in the history: a model file naming it with a result is refused.
        case MT_MSG_ATTACH: return b ? 0 : Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END:
            // Ending restores any snap flags a list input changed, and only after that does the
            // tool count as stopped.
            RestoreSnapFlags();
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED:
            // A completed change of the corners may close a face. Any other change or changing
            // message is passed on to the leaf's dependents, when a leaf exists.
            if (message == MT_MSG_CHANGED && a == CORNERS)
                return CornerChanged();
            if (leaf)
                kglPropagateUpdate(leaf, message);
            return 0;
        case MT_MSG_INSERT_ITEM: return InsertCorner();
        case MT_MSG_DELETE_ITEM: return DeleteCorner();
        case MT_MSG_LIST_INPUT_BEGIN:
            if (b == CORNERS)
                BeginListInput();
            return 0;
        case MT_MSG_LIST_INPUT_END:
            if (b == CORNERS)
                EndListInput();
            return 0;
        case MT_MSG_CANCEL_INPUT: CancelInput(); return 2;
        case MT_MSG_DRAW: Draw(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_PMFaceCreate::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server)
        return 0;
    // The tool edits the polygon mesh under the current node. With none there, it makes a new
    // polygon-mesh leaf, names it and adds it to the document.
    leaf = kglLeafOfKind(server->GetCurrentNode(), MT_KIND_POLYMESH);
    const bool made = !leaf;
    if (made) {
        leaf = kglNewLeafByKind(MT_KIND_POLYMESH);
        if (!leaf)
            return 0;
        server->NameNewObjectByTool(this, leaf);
        server->AddNode(leaf, 0);
    }
    mesh = kglPolyMeshOf(leaf);
    if (!mesh) {
        // Only a leaf made here is deleted again when it turns out to have no polygon mesh.
        if (made)
            leaf->Delete();
        leaf = nullptr;
        return 0;
    }
    // The leaf's global matrix is kept so that corners offered for snapping are placed by the
    // leaf's transform.
    leaf->GetGlobalMatrix(&leafMatrix, 0);
    if (!CollectFaces())
        return 0;
    running = 1;
    return 1;
}

bool MT_PMFaceCreate::CollectFaces()
{
    corners.Clear();
    faceSizes.Clear();
    cornerVerts.Clear();
    // Numbering the vertices sets the uTag that cornerVerts records below; CloseFace uses those
    // tags as indices into vertexPoints.
    mesh->NumberVerts(0, 1);
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    kglLKLD_PM_WFace* face = mesh->GetFirstFace();
    // The loop stops at the mesh's face count or at the end of the face chain, whichever comes
    // first.
    for (uint32_t i = 0; face && i < mesh->nFaces; i++, face = face->GetNext()) {
        if (!face->GetVerts(&verts, 0) || !faceSizes.Append(verts.GetCount()))
            return false;
        for (kglLKLD_PM_WVert* v : verts)
            if (!corners.Append({v->vPos[0], v->vPos[1], v->vPos[2], 1}) || !cornerVerts.Append(uint32_t(v->uTag)))
                return false;
    }
    if (!mesh->GetVertPositions(&vertexPoints, 1))
        return false;
    // The first free slot follows the existing corners. A mesh of two triangles gives 6 corners,
    // sizes {3, 3} and firstEntered 6, and the page's current index moves to 6.
    firstEntered = corners.GetCount();
    params[CORNERS].currentIndex = int32_t(firstEntered);
    entered = 0;
    return true;
}

intptr_t MT_PMFaceCreate::CornerChanged()
{
    if (!server || !mesh)
        return 0;
    const uint32_t count = corners.GetCount();
    const int32_t current = params[CORNERS].currentIndex;
    // Closing needs the current corner strictly after the first entered one, so the first corner
    // can never close the face against itself.
    const bool onEntered = current > int32_t(firstEntered) && uint32_t(current) < count;
    // The changed corner, the first entered one included, is offered for snapping so that later
    // clicks can snap to it.
    if (current >= int32_t(firstEntered) && uint32_t(current) < count)
        OfferForSnapping(uint32_t(current), 1);
    // With firstEntered 6 and 10 corners, entered is 4.
    entered = count >= firstEntered ? count - firstEntered : 0;
    // At least three corners must have been entered. Distances are compared squared: a weld
    // distance of 0.01 closes at squared distances below 0.0001.
    if (onEntered && entered > 2 &&
        corners[uint32_t(current)].DistanceSquared(corners[firstEntered]) < weldDistance * weldDistance)
        CloseFace(entered);
    kglMeshEdited(*server, leaf);
    return 1;
}

// The faces there are keep their vertices, shared as they are, so that the weld joins the new
// face's corners to them and to each other without pulling together vertices of the mesh that
// lie close but apart.
bool MT_PMFaceCreate::CloseFace(uint32_t count)
{
    kglLKLD_PolyMesh built;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices;
    const uint32_t existing = vertexPoints.GetCount(), sizesBefore = faceSizes.GetCount();
    // The points are the existing vertex positions followed by the entered corners. The indices
    // are the existing corners' vertex tags followed by one new index per entered corner. For
    // example, 4 vertices, firstEntered 6 and count 3 give 7 points, with indices 6..8 set to 4, 5
    // and 6.
    bool made = faceSizes.Append(count) && points.Assign(vertexPoints) &&
                points.InsertN(existing, corners.GetItems() + firstEntered, count) &&
                indices.Assign(cornerVerts) && indices.SetCount(firstEntered + count, 0);
    if (made) {
        for (uint32_t i = 0; i < count; i++)
            indices[firstEntered + i] = existing + i;
        // The object's mesh is touched only by the final Copy; every earlier step works on the
        // local mesh built here.
        made = built.BuildFromPolygons(&points, &indices, &faceSizes, nullptr, nullptr) &&
               built.WeldVerts(weldDistance, 1, nullptr) && built.UnifyOrientation() && mesh->Copy(&built, nullptr);
    }
    if (!made) {
        // The size appended for the new face is dropped again, so a failed close leaves faceSizes
        // as it was.
        faceSizes.SetCount(sizesBefore, 0);
        return false;
    }
    // Recollecting reads back the welded mesh and moves firstEntered past the new face's corners,
    // which empties the entered list.
    if (!CollectFaces())
        return false;
    // The page moves on to the next corner after the change.
    params[CORNERS].currentIndex--;
    server->RedrawViews();
    return true;
}

void MT_PMFaceCreate::BeginListInput()
{
    // Every corner so far, existing and entered, becomes a snapping candidate.
    OfferForSnapping(0, corners.GetCount());
    entered = 0;
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // snapSaved keeps a second begin from overwriting the flags saved by the first; object-point
    // snapping is switched on until the input ends.
    if (!world || snapSaved)
        return;
    savedSnapFlags = world->snap.flags;
    snapSaved = true;
    world->snap.flags |= SNAP_OBJECT_POINTS;
}

void MT_PMFaceCreate::EndListInput()
{
    RestoreSnapFlags();
    // Nothing is closed unless more than two corners were entered and all of them lie inside the
    // list.
    if (!server || !mesh || entered <= 2 || firstEntered + entered > corners.GetCount())
        return;
    if (CloseFace(entered))
        kglMeshEdited(*server, leaf);
    server->ActivateParam(CORNERS);
}

void MT_PMFaceCreate::CancelInput()
{
    RestoreSnapFlags();
    // Cancelling drops only the entered corners; the existing faces' corners stay.
    if (corners.GetCount() > firstEntered)
        corners.SetCount(firstEntered, 0);
    params[CORNERS].currentIndex = int32_t(firstEntered);
    entered = 0;
}

void MT_PMFaceCreate::RestoreSnapFlags()
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (world && snapSaved)
        world->snap.flags = savedSnapFlags;
    // The saved state is cleared even without a world, so the next begin saves fresh flags.
    snapSaved = false;
}

void MT_PMFaceCreate::OfferForSnapping(uint32_t from, uint32_t count)
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (world && count > 0)
        world->AppendPoints(corners.GetItems() + from, int32_t(count), &leafMatrix);
}

// Corners go in and out among the entered ones only: the existing faces' corners keep their
// places, which the face sizes count.
intptr_t MT_PMFaceCreate::InsertCorner()
{
    const int32_t current = params[CORNERS].currentIndex;
    if (current < 0)
        return 0;
    // Clamping to between firstEntered and the count keeps insertions out of the existing faces'
    // corners. With firstEntered 6, a current index of 2 inserts at 6.
    const uint32_t at = std::clamp(uint32_t(current), firstEntered, corners.GetCount());
    const kglVector4 copy = at > 0 ? corners[at - 1] : kglVector4{0, 0, 0, 1};
    return corners.Insert(at, copy);
}

intptr_t MT_PMFaceCreate::DeleteCorner()
{
    const int32_t current = params[CORNERS].currentIndex;
    // Only entered corners can be deleted.
    if (current < int32_t(firstEntered) || uint32_t(current) >= corners.GetCount())
        return 0;
    corners.Remove(uint32_t(current), 1);
    return 1;
}

void MT_PMFaceCreate::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Nothing is drawn until at least one corner has been entered.
    if (!display || !world || !leaf || corners.GetCount() <= firstEntered)
        return;
    kglFastMesh<kglVector4> face;
    if (!face.InsertN(0, corners.GetItems() + firstEntered, corners.GetCount() - firstEntered))
        return;
    kglLorix& d = *display;
    kglDrawToolOverlay(
        d, this, *leaf,
        [&] {
            // Inside a highlight, the entered corners are drawn as points with w forced to 1, then
            // a polyline is drawn through them.
            world->BeginHighlight(1);
            d.BeginPrimitive(kglLX_Points, face.GetCount());
            for (const kglVector4& p : face)
                d.AddVertex(kglVector4{p.x, p.y, p.z, 1});
            d.EndPrimitive();
            world->EndHighlight();
            kglDrawPolyline(d, *world, face, true);
        },
        [] {});
}
