// The point mesh tools: direct editing of a point mesh's points, and the history tool that
// samples a picked object into a point mesh.
#include "mesh/tools/MT_PointMesh.h"

#include <algorithm>

#include "KGL_Lorix/kglLorix.h"
#include "mesh/kglLKLD_PointMesh.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPointMeshChunk.h"
#include "mesh/tools/kglMeshTools.h"
#include "nurbs/kglIwFaceBuilders.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolInput.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Text id of the group that both point mesh tools report, so the two are listed together.
constexpr uint32_t kPointCloudGroup = 8006;
// Trim curves shorter than this are left out of the sampled surface's region.
constexpr double kTrimCollapse = 1e-6;

// Selection is a bit in the point's own flag word, read and written through kglPointFlags and
// kglSetPointFlags, so it travels with the point when points are reordered or split off.
bool PointSelected(const kglVector4& p) { return kglPointFlags(p) & POINT_SELECTED; }
void SelectPoint(kglVector4& p, bool on)
{
    // Only the selection bit changes; the other flag bits are written back as they were.
    const uint32_t flags = kglPointFlags(p);
    kglSetPointFlags(p, on ? flags | POINT_SELECTED : flags & ~POINT_SELECTED);
}

// The tessellation vertices in use of each surface, evaluated on it.
bool SampleSurfaces(kglLKLD_NurbsSurf& data, double tolerance, kglFastMesh<kglVector4>& points)
{
    // A surface leaf with no surface descriptions fails, so Changed keeps the points it sampled
    // last time.
    if (!data.mshpSurfs.GetCount())
        return false;
    for (kglLKLD_NurbsSurfDesc* desc : data.mshpSurfs) {
        kglNSurface surface;
        // Each surface is rebuilt from its description, has its trims rebuilt without the trim
        // curves shorter than kTrimCollapse, and is tessellated at the tolerance; a failure at any
        // step fails the whole sampling.
        if (!surface.SetFromSurfDesc(desc) || !kglRebuildTrimRegion(desc, &surface, kTrimCollapse) ||
            !surface.Tessellate(tolerance, 0, 0))
            return false;
        kglNTess& tess = *surface.GetTess();
        for (uint32_t j = 0; j < tess.GetCount(); ++j) {
            // Tessellation vertices that GetNeighbours rejects are skipped, and only the others
            // are evaluated.
            if (!tess.GetNeighbours(int(j), nullptr))
                continue;
            double p[3];
            // The vertex's (u, v) is evaluated on the surface and stored with w = 1; a failed
            // evaluation or append ends the sampling with false.
            if (!surface.Evaluate(tess.GetU(j), tess.GetV(j), p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ||
                !points.Append({p[0], p[1], p[2], 1.0}))
                return false;
        }
    }
    return true;
}

// Unlike SampleSurfaces, an empty curve list succeeds with no points, and Changed then stores an
// empty point list.
bool SampleCurves(kglLKLD_NurbsCurve& data, double tolerance, kglFastMesh<kglVector4>& points)
{
    for (kglLKLD_NurbsCurveDesc* desc : data.mshpCurves) {
        kglNCurve curve;
        kglFastMesh<kglVector4> samples;
        // The curve's tessellation samples are appended as they come, fourth component included.
        if (!curve.SetFromCurveDesc(desc) || !curve.Tessellate(tolerance, 0, 0, nullptr, &samples))
            return false;
        for (const kglVector4& p : samples)
            if (!points.Append(p))
                return false;
    }
    return true;
}

}  // namespace

// ---- MT_PointMesh -------------------------------------------------------------------------

MT_PointMesh::MT_PointMesh()
{
    // POINTS is an array parameter shown as a point list, and SPLIT is a button whose press
    // reaches Changed with index SPLIT.
    kglSetPointParam(params[POINTS], 15964, 0, nullptr);
    params[POINTS].isArray = 1;
    params[POINTS].pointListOption = 1;
    kglSetButtonParam(params[SPLIT], 16685);
}

intptr_t MT_PointMesh::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // Every message goes to the hook first, including the ones answered below.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POINTMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(15965));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kPointCloudGroup));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(15966));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoPointMesh"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PointMesh));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END:
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_START_MODE:
        case MT_MSG_CLEARS_SELECTION: return 1;
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Changed(message, int(a));
        // A point is inserted only when a mesh is attached; the message answers 1 either way.
        case MT_MSG_INSERT_ITEM:
            if (data)
                InsertPoint();
            return 1;
        case MT_MSG_DELETE_ITEM:
        case MT_MSG_DELETE_SELECTED_ITEMS: {
            // Nothing is removed unless the current index names a point in the list.
            const int32_t current = params[POINTS].currentIndex;
            if (!data || current < 0 || uint32_t(current) >= data->mshPointList.GetCount())
                return 0;
            // After the removal the kernel is invalidated, a change is announced and the page is
            // refreshed, so the drawing and the list show the shorter list.
            data->mshPointList.Remove(uint32_t(current), 1);
            leaf->SendKernel(LK_MSG_INVALIDATE);
            Send(MT_MSG_CHANGED, 0);
            server->RefreshParam(this, 0, 0);
            return 0;
        }
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
        case MT_MSG_TOGGLE_ITEM:
        case MT_MSG_SELECT_ITEM_RANGE:
        case MT_MSG_IS_ITEM_SELECTED:
        // All selection messages go to ItemMessage with b as the index; they answer 0 while no
        // mesh is attached.
        case MT_MSG_TOGGLE_ALL_ITEMS: return data ? ItemMessage(message, b) : 0;
        case MT_MSG_COPY_MATRIX:
            if (leaf)
                kglCopyLeafMatrixToWorld(server, leaf);
            return 0;
        case MT_MSG_GET_POINT: {
            const auto* hit = reinterpret_cast<const kglHitRecord*>(a);
            auto* out = reinterpret_cast<kglVector4*>(b);
            // Only a hit on the POINTS parameter whose item is an index into the list gives a
            // point, because Draw names each picked point by its index.
            if (!hit || !out || !data || hit->GetParam() != POINTS || hit->GetItem() < 0 ||
                uint32_t(hit->GetItem()) >= data->mshPointList.GetCount())
                return 0;
            *out = data->mshPointList[uint32_t(hit->GetItem())];
            return 1;
        }
        // A is an item index only when it lies in 0 to count - 1 of the attached mesh.
        case MT_MSG_IS_ITEM_INDEX: return data && a >= 0 && uint32_t(a) < data->mshPointList.GetCount();
        case MT_MSG_DRAW: Draw(a); return 0;
        default: return DefaultProc(message, a, b);
    }
}

// The first selected node that yields a point mesh leaf is edited; when none does, a new point
// mesh object is made and added.
intptr_t MT_PointMesh::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server)
        return 0;
    leaf = nullptr;
    if (kglFastMesh<kglNode*>* selection = server->GetSelection())
        for (kglNode* node : *selection)
            if ((leaf = kglLeafOfKind(node, MT_KIND_POINTMESH)))
                break;
    // The input flag is cleared first and set again only for a new mesh, so a re-attach to an
    // existing mesh does not keep it from an earlier run.
    params[POINTS].flags &= ~MTP_FLAG_INPUT;
    if (leaf) {
        data = kglPointMeshOf(leaf);
    } else {
        leaf = kglNewLeafByKind(MT_KIND_POINTMESH);
        data = kglPointMeshOf(leaf);
        // A new leaf that holds no point mesh data is deleted and the attach fails.
        if (!data) {
            if (leaf)
                leaf->Delete();
            leaf = nullptr;
            return 0;
        }
        server->NameNewObjectByTool(this, leaf);
        // With the control key down the new object is placed interactively.
        server->AddNode(leaf, server->IsControlKeyDown() ? MS_ADD_PLACE_INTERACTIVELY : 0);
        params[POINTS].flags |= MTP_FLAG_INPUT;
    }
    if (!data)
        return 0;
    // The parameter points straight at the mesh's list, so edits made through the point list
    // change the mesh itself.
    params[POINTS].value = &data->mshPointList;
    params[POINTS].currentIndex = 0;
    // The leaf records this tool's id as its edit tool.
    leaf->editTool = int32_t(kToolId);
    running = 1;
    return 1;
}

intptr_t MT_PointMesh::Changed(uint32_t message, int index)
{
    if (!server || !data)
        return 0;
    // A split that cannot make its new mesh fails the change before anything is invalidated.
    if (index == SPLIT && !Split())
        return 0;
    leaf->SendKernel(LK_MSG_INVALIDATE);
    kglPropagateUpdate(leaf, message);
    return 1;
}

bool MT_PointMesh::Split()
{
    kglFastMesh<kglVector4>& points = data->mshPointList;
    // With no selected point nothing is made and the split counts as done.
    if (std::none_of(points.begin(), points.end(), PointSelected))
        return true;
    kglLeaf* split = kglNewLeafByKind(MT_KIND_POINTMESH);
    kglLKLD_PointMesh* target = kglPointMeshOf(split);
    if (!target) {
        if (split)
            split->Delete();
        return false;
    }
    // The new mesh takes the edited leaf's matrix, so the moved points keep their place in the
    // world.
    split->matrix = leaf->matrix;
    // The index advances only past unselected points; a selected one is appended to the new mesh
    // and removed, so the next point slides into i. With A (selected), B, C (selected) the new
    // mesh gets A, C and B stays. If an append fails the loop stops, and the points moved so far
    // remain in the new mesh.
    for (uint32_t i = 0; i < points.GetCount();) {
        if (!PointSelected(points[i])) {
            i++;
        } else if (!target->mshPointList.Append(points[i])) {
            break;
        } else {
            points.Remove(i, 1);
        }
    }
    // The original leaf is invalidated afterwards by Changed.
    server->AddNode(split, MS_ADD_KEEP_CURRENT);
    split->SendKernel(LK_MSG_INVALIDATE);
    return true;
}

void MT_PointMesh::InsertPoint()
{
    kglFastMesh<kglVector4>& points = data->mshPointList;
    const int32_t current = params[POINTS].currentIndex;
    kglVector4 point{0, 0, 0, 1};
    // From a current index of 2 upward the point before it is copied, flags included. At 0 or 1
    // the new point is the origin.
    if (current >= 2 && uint32_t(current) - 1 < points.GetCount())
        point = points[uint32_t(current) - 1];
    // A current index inside the list inserts before that point; any other index, such as the
    // count or -1, appends.
    if (current >= 0 && uint32_t(current) < points.GetCount())
        points.Insert(uint32_t(current), point);
    else
        points.Append(point);
}

intptr_t MT_PointMesh::ItemMessage(uint32_t message, intptr_t index)
{
    kglFastMesh<kglVector4>& points = data->mshPointList;
    const uint32_t count = points.GetCount();
    const int32_t current = params[POINTS].currentIndex;
    // The single-item messages act on the current index of the point list, not on the passed
    // index.
    const bool valid = current >= 0 && uint32_t(current) < count;
    switch (message) {
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
            if (valid)
                SelectPoint(points[uint32_t(current)], message == MT_MSG_SELECT_ITEM);
            return 0;
        case MT_MSG_TOGGLE_ITEM:
            if (valid)
                SelectPoint(points[uint32_t(current)], !PointSelected(points[uint32_t(current)]));
            return 0;
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
            for (kglVector4& p : points)
                SelectPoint(p, message == MT_MSG_SELECT_ALL_ITEMS);
            return 0;
        case MT_MSG_TOGGLE_ALL_ITEMS:
            for (kglVector4& p : points)
                SelectPoint(p, !PointSelected(p));
            return 0;
        case MT_MSG_SELECT_ITEM_RANGE: {
            // A range replaces the selection: all points are cleared, then min(current, index) to
            // max(current, index) is selected with the top clamped to count - 1. With 5 points,
            // current 3 and index 8 gives 3 to 4; current 7 and index 9 gives last 4 below the
            // start, so nothing is selected.
            ItemMessage(MT_MSG_DESELECT_ALL_ITEMS, 0);
            if (!count || current < 0 || index < 0)
                return 0;
            const uint32_t last = uint32_t(std::min<intptr_t>(std::max<intptr_t>(current, index), count - 1));
            for (uint32_t i = uint32_t(std::min<intptr_t>(current, index)); i <= last; i++)
                SelectPoint(points[i], true);
            return 0;
        }
        // This query alone uses the passed index.
        case MT_MSG_IS_ITEM_SELECTED: return index >= 0 && uint32_t(index) < count && PointSelected(points[uint32_t(index)]);
        default: return 0;
    }
}

void MT_PointMesh::Draw(intptr_t flags)
{
    kglLorix* d = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Points are drawn only while the server takes this tool as interactive.
    if (!d || !world || !data || !server->IsToolInteractive(this))
        return;
    const kglFastMesh<kglVector4>& points = data->mshPointList;
    kglMeshFeedback feedback(*d, *world, this, leaf, 1, {0, 0});
    // Bit 0 of the flags asks for picking.
    const bool picking = flags & 1;
    // A plain draw sends all points as one primitive, coloured one by one, while picking gives
    // each point its own primitive under its index as name.
    if (!picking)
        d->BeginPrimitive(kglLX_Points, points.GetCount());
    for (uint32_t i = 0; i < points.GetCount(); i++) {
        // W is set to 1 whatever the stored fourth component holds.
        const kglVector4 at{points[i].x, points[i].y, points[i].z, 1};
        if (picking) {
            d->LoadName(i);
            d->BeginPrimitive(kglLX_Points, 1);
            d->AddVertex(at);
            d->EndPrimitive();
            continue;
        }
        // Selected points take the world's colour 10 and the others colour 11.
        d->VertexColor(PointSelected(points[i]) ? *world->GetColor10() : *world->GetColor11());
        d->AddVertex(at);
    }
    if (!picking)
        d->EndPrimitive();
}

// ---- MT_PointMeshFromSurf -----------------------------------------------------------------

MT_PointMeshFromSurf::MT_PointMeshFromSurf()
{
    // The tool has one input node, kept in input.
    inputNodes = &input;
    inputCount = 1;
    // The object is picked through the four leaf filters in kinds, the kinds that Sample handles.
    kglSetObjectParam(params[OBJECT], 15967, MTP_FLAG_INPUT, kinds);
    params[OBJECT].prompt = kglLoadString(15968);
    params[OBJECT].filterCount = 4;
    kglSetDoubleParam(params[TOLERANCE], 15969, 0, &tolerance, 0.01, 0.1);
    params[TOLERANCE].prompt = kglLoadString(15970);
    // The tolerance is bounded by 0.001 and 1.0.
    kglSetBounds(params[TOLERANCE], true, 0.001, false, 1.0);
}

MT_PointMeshFromSurf::~MT_PointMeshFromSurf()
{
    // The input leaf stops listing this tool among its consumers.
    if (auto* leaf = dynamic_cast<kglLeaf*>(input))
        leaf->consumers.RemoveEvery(this, 0);
}

intptr_t MT_PointMeshFromSurf::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POINTMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(15971));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kPointCloudGroup));
        case MT_MSG_START_MODE: return 2;
        case MT_MSG_CODE_21: return 1;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoPointMeshFromSurf"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PointMeshFromSurf));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END:
            // The tool ends with the tolerance enabled again, whatever kind was last sampled.
            EnableTolerance(true);
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Changed(message, int(a));
        case MT_MSG_COPY_MATRIX: return CopyMatrixToWorld();
        case MT_MSG_INPUT_DELETED:
            // When the deleted node was the input, a change with index 0 (OBJECT) runs Changed
            // again without it.
            if (kglForgetDeletedInput(params[OBJECT], input, a))
                Send(MT_MSG_CHANGED, 0);
            return 0;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_PointMeshFromSurf::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!server)
        return 0;
    // A given leaf comes back with the tool and must hold a point mesh; otherwise a new leaf is
    // made and takes the program's tolerance.
    kglLeaf* leaf = given;
    if (!leaf) {
        leaf = kglNewLeafByKind(MT_KIND_POINTMESH);
        if (!kglPointMeshOf(leaf)) {
            if (leaf)
                leaf->Delete();
            return 0;
        }
        server->NameNewObjectByTool(this, leaf);
        tolerance = kglGetMain()->GetTolerance();
    } else if (!kglPointMeshOf(leaf)) {
        return 0;
    }
    resultLeaf = leaf;
    leaf->producer = this;
    // Only a leaf made here is added to the scene.
    if (!given)
        server->AddNode(leaf, 0);
    EnableTolerance(true);
    // Index -1 makes Changed take the picked input and sample it at once.
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

void MT_PointMeshFromSurf::EnableTolerance(bool on)
{
    kglMTParameter& p = params[TOLERANCE];
    p.flags = on ? p.flags & ~MTP_FLAG_DISABLED : p.flags | MTP_FLAG_DISABLED;
    if (server)
        server->SetParamState(this, TOLERANCE, on);
}

bool MT_PointMeshFromSurf::CopyMatrixToWorld()
{
    return resultLeaf && kglCopyLeafMatrixToWorld(server, resultLeaf);
}

bool MT_PointMeshFromSurf::Sample(kglLeaf& picked, kglFastMesh<kglVector4>& points)
{
    // The picked leaf's kernel returns its data, which is cast by the leaf's kind below.
    auto* data = reinterpret_cast<void*>(picked.SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return false;
    switch (picked.kindId) {
        case 1:
            // Only the surface and curve kinds use the tolerance, so it is enabled for them and
            // disabled for the polygon mesh and point source kinds.
            EnableTolerance(true);
            return SampleSurfaces(*static_cast<kglLKLD_NurbsSurf*>(data), tolerance, points);
        case 0:
            EnableTolerance(true);
            return SampleCurves(*static_cast<kglLKLD_NurbsCurve*>(data), tolerance, points);
        case MT_KIND_POLYMESH:
            EnableTolerance(false);
            return static_cast<kglLKLD_PolyMesh*>(data)->GetVertPositions(&points, 1);
        case kglPointSourceKind: {
            EnableTolerance(false);
            kglPointSource* source = static_cast<kglPointSourceData*>(data)->GetPointSource();
            // A point source that fills no points fails, so Changed keeps the earlier points.
            return source && source->FillPoints(&points) && points.GetCount();
        }
        default: return false;
    }
}

intptr_t MT_PointMeshFromSurf::Changed(uint32_t message, int index)
{
    if (!server || !resultLeaf)
        return 0;
    // The input is taken only when the object changed, or on the first run from Attach, and only
    // if the parameter now names another node.
    if ((index == OBJECT || index == -1) && params[OBJECT].value != input) {
        kglTakeToolInput(*server, *this, params[OBJECT], input);
        server->RedrawViews();
    }
    server->RefreshParams(0, 0);
    auto* picked = dynamic_cast<kglLeaf*>(input);
    // With no input the result is reset to the identity matrix and its points are left as they
    // were.
    if (!picked) {
        resultLeaf->matrix.SetIdentity();
        return 1;
    }
    kglMatrix44 global;
    picked->GetGlobalMatrix(&global, 0);
    // The result takes the picked leaf's global matrix, since Sample returns points in the picked
    // leaf's own frame.
    kglPlaceAtGlobal(resultLeaf, global);
    const int32_t kind = picked->kindId;
    // A kind that Sample cannot read leaves the result's points as they were and still answers 1.
    if (kind != 0 && kind != 1 && kind != MT_KIND_POLYMESH && kind != kglPointSourceKind)
        return 1;
    // Sampled aside, so that a failed sampling leaves the last points in place.
    kglFastMesh<kglVector4> points;
    kglLKLD_PointMesh* result = kglPointMeshOf(resultLeaf);
    // Sampling runs only when the result leaf holds a point mesh.
    const bool sampled = result && Sample(*picked, points);
    kglMarkLeafModified(resultLeaf, !sampled);
    if (!sampled)
        return 0;
    // After the reset the point mesh is fetched from the leaf again rather than through the
    // earlier pointer.
    resultLeaf->SendKernel(LK_MSG_RESET);
    result = kglPointMeshOf(resultLeaf);
    if (!result || !result->mshPointList.Assign(points))
        return 0;
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    NotifyChanged(resultLeaf, message);
    // The world matrix is copied from the result, which now holds the new points.
    CopyMatrixToWorld();
    return 1;
}
