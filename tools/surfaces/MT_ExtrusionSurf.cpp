// The extruded shell: input bookkeeping, the automatic normal and the handle rules, then the
// bottom, the top and the walls written into the result leaf.
#include "tools/surfaces/MT_ExtrusionSurf.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "kits/gs/IwBrep.h"
#include "kits/gs/IwCurve.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/kglDraftExtrudeCurves.h"

// Builds a shell from a surface object: the input surfaces as a bottom, a second copy moved or
// mirrored to the tip as a top, and walls from the input's lamina edges joining the two. Rebuild
// refuses drags unless update-while-dragging is on and refuses non-finite values. It then follows
// a newly picked input, fetches a kit boundary representation from it, refreshes the automatic
// normal, settles the handles, and empties and refills the result leaf. With draft on, the border
// curves go to the draft sweep instead. The tool owns brep: it is replaced on each recompute that
// has an input, read by CollectBorderCurves and deleted in the destructor.
int32_t MT_ExtrusionSurf::freeDirectionDefault = 0;

namespace {

constexpr uint32_t kShellNameText = 17385;

const kglCurveToolClass shellClass{MT_ExtrusionSurf::kToolId, kShellNameText, 0, "icoExtrusionSurf", 0,
                                   MT_ExtrusionSurf::kToolId, 0, false, false, false, 0, kglCurveToolSurfaceKind,
                                   MT_KIND_SURFACE, kglSurfacesGroupText};

// Only surface-kind leaves pass this filter for the INPUT parameter.
kglLeafFilter surfaceInputs[1] = {{0, kglCurveToolSurfaceKind, 0}};

bool Legacy()
{
    kglMain* main = kglGetMain();
    return main && main->legacy;
}

// The sum of the corner-net normals of the valid surfaces, made unit; (0, 0, 1) without one.
kglVector4 NetNormal(const kglLKLD_NurbsSurf& data)
{
    kglVector4 n{0, 0, 0, 1};
    for (const kglLKLD_NurbsSurfDesc* s : data.mshpSurfs) {
        if (!s || !s->IsValid(0))
            continue;
        const uint32_t lastU = s->nPointsU - 1, lastRow = (s->nPointsV - 1) * s->nPointsU;
        const kglVector4 &a = s->mshPoints[0], &b = s->mshPoints[lastU], &c = s->mshPoints[lastRow],
                         &d = s->mshPoints[lastRow + lastU];
        // The four corner cross products, taken round a, b, d, c, give twice the corner quad's
        // area vector: corners (0,0,0), (1,0,0), (0,1,0), (1,1,0) sum to (0,0,2), which becomes
        // (0,0,1).
        n += kglVec3Cross(a, b) + kglVec3Cross(b, d) + kglVec3Cross(d, c) + kglVec3Cross(c, a);
    }
    n.Normalize();
    // A sum that does not normalize to about unit length, such as opposite surfaces cancelling,
    // falls back to +Z.
    return kglLength3(n) < 0.9 ? kglVector4{0, 0, 1, 1} : n;
}

}  // namespace

MT_ExtrusionSurf::MT_ExtrusionSurf() : kglSurfaceTool(shellClass, params, PARAM_COUNT)
{
    inputNodes = &input;
    inputCount = 1;
    kglSetObjectParam(params[INPUT], 17382, MTP_FLAG_INPUT, surfaceInputs);
    params[INPUT].prompt = kglLoadString(17383);
    kglSetPointParam(params[BASE], 15487, MTP_FLAG_HIDDEN, &base);
    kglSetPointParam(params[TIP], 15488, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &tip, HEIGHT);
    const uint32_t optionTextIds[OPTION_COUNT] = {17380, 17381, 17782, 17975};
    for (int k = 0; k < OPTION_COUNT; k++)
        optionTexts[k] = kglLoadString(optionTextIds[k]);
    kglSetFlagsParam(params[OPTIONS], 17384, options, optionTexts, optionStates, OPTION_COUNT);
    kglSetPointParam(params[DIRECTION], 15493, 0, &direction);
    kglSetIntParam(params[ROWS], 15489, &rows, 2, 10);
    kglSetIntParam(params[WALL_ORDER], 15490, &wallOrder, 2, 7);
    params[WALL_ORDER].upperOn = 1;
    kglSetDoubleParam(params[HEIGHT], 15491, 0, &height, 0.1, 1.0);
    // The bounds are stored switched off; MT_MSG_INPUT_END later switches HEIGHT's lower bound of
    // 0 on.
    kglSetBounds(params[HEIGHT], false, 0, false, 10.0);
    params[HEIGHT].prompt = kglLoadString(15492);
    kglSetDoubleParam(params[DRAFT], 17534, 0, &draft, 0.1, 1.0);
    kglSetBounds(params[DRAFT], false, -10.0, false, 10.0);
}

MT_ExtrusionSurf::~MT_ExtrusionSurf()
{
    delete brep;
}

kglLeaf* MT_ExtrusionSurf::SurfaceInput() const
{
    auto* leaf = dynamic_cast<kglLeaf*>(input);
    return leaf && leaf->kindId == kglCurveToolSurfaceKind ? leaf : nullptr;
}

kglRebuild MT_ExtrusionSurf::Rebuild(int index)
{
    // During a drag, nothing is rebuilt unless updating while dragging is chosen.
    if (changeMessage == MT_MSG_CHANGING && !options[UPDATE_WHILE_DRAGGING])
        return kglRebuild::Refused;
    // A value that is not a number builds nothing and moves no handle.
    if (!std::isfinite(height) || !std::isfinite(draft) || !kglFinite3(base) || !kglFinite3(tip) ||
        !kglFinite3(direction)) {
        EmptyLeaf();
        NotifyChanged(resultLeaf, changeMessage);
        return kglRebuild::Refused;
    }
    const bool isNew = FollowInput(index);
    kglLeaf* surfaceInput = SurfaceInput();
    if (surfaceInput) {
        // The previous brep is deleted before a new one is fetched; legacy mode asks the leaf to
        // make one, and other modes ask it to give one.
        delete brep;
        brep = reinterpret_cast<IwBrep*>(Legacy() ? surfaceInput->SendKernel(LK_MSG_MAKE_IW_BREP, nullptr, nullptr)
                                                  : surfaceInput->SendKernel(LK_MSG_GET_IW_BREP, nullptr));
        // Without a brep, the result is emptied and the recompute refused, without a change
        // notice.
        if (!brep) {
            EmptyLeaf();
            return kglRebuild::Refused;
        }
    }
    // The normal must be refreshed before MoveHandles, which projects base and tip drags onto
    // automaticNormal.
    FollowNormal(index, isNew);
    ShowDraftState();
    MoveHandles(index);
    EmptyLeaf();
    if (!surfaceInput) {
        NotifyChanged(resultLeaf, changeMessage);
        return kglRebuild::Refused;
    }
    CopyInputPlacement();
    // The input is marked consumed only once.
    if (!(surfaceInput->leafFlags & LEAF_FLAG_CONSUMED))
        kglSetInputConsumed(*server, *this, surfaceInput, true);
    if (auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(surfaceInput->SendKernel(LK_MSG_GET_DATA)))
        BuildShell(*data);
    if (Legacy())
        resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    if (!options[UPDATE_WHILE_DRAGGING])
        server->RedrawViews();
    return kglRebuild::Rebuilt;
}

bool MT_ExtrusionSurf::FollowInput(int index)
{
    // Unlike the curve extrusion, any recompute follows the input whenever the picked value
    // differs, whatever the index.
    if (params[INPUT].value == input)
        return false;
    if (attachedFromFile) {
        attachedFromFile = false;
        kglApplyOldDraftRule(*server, draft, options[WITH_DRAFT]);
    }
    kglTakeToolInput(*server, *this, params[INPUT], input);
    auto* leaf = dynamic_cast<kglLeaf*>(input);
    // Renderer data is copied from the input except on a general (-1) recompute.
    if (leaf && index != -1)
        resultLeaf->rendererData = leaf->rendererData;
    // Base and tip are reset to the input's box centre only for a pick through INPUT.
    if (index != INPUT || !leaf)
        return false;
    kglBBox box;
    leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, nullptr);
    base = box.GetCenter();
    tip = base + direction;
    return true;
}

void MT_ExtrusionSurf::FollowNormal(int index, bool isNew)
{
    kglLeaf* leaf = SurfaceInput();
    auto* data = leaf ? reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    // The normal is refreshed only when the direction is tied, the input has data, and the
    // recompute is for a new input, a general one or an option change.
    if (options[FREE_DIRECTION] || !data || !(isNew || index == -1 || index == OPTIONS))
        return;
    kglVector4 n = NetNormal(*data);
    // On later recomputes the normal keeps the side the handles point to.
    if (!isNew && kglVec3Dot(n, tip - base) < 0)
        n = -n;
    automaticNormal = n;
    // A general recompute only refreshes automaticNormal; the handles move only for a new input or
    // an option change.
    if (!isNew && index != OPTIONS)
        return;
    kglBBox box;
    leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, nullptr);
    base = box.GetCenter();
    // The tip is placed at the height along the normal, and the direction becomes that normal.
    tip = base + n * height;
    direction = n;
    server->RedrawViews();
}

void MT_ExtrusionSurf::ShowDraftState()
{
    if (std::isfinite(draft))
        draft = std::clamp(draft, -kglSteepestDraft, kglSteepestDraft);
    const bool withDraft = options[WITH_DRAFT] != 0;
    kglSetParamGreyed(*server, *this, params[ROWS], ROWS, withDraft);
    kglSetParamGreyed(*server, *this, params[WALL_ORDER], WALL_ORDER, withDraft);
    kglSetParamGreyed(*server, *this, params[DRAFT], DRAFT, !withDraft);
    // The mirror option is disabled while draft is on, since the draft sweep builds no top.
    optionStates[MIRROR_TOP] = withDraft ? 0 : 1;
}

void MT_ExtrusionSurf::MoveHandles(int index)
{
    if (index == TIP) {
        const int32_t was = options[FREE_DIRECTION];
        options[FREE_DIRECTION] = server->IsShiftKeyDown() ? 1 : freeDirectionDefault;
        if (options[FREE_DIRECTION] != was)
            server->RefreshParam(this, OPTIONS, 0);
    }
    kglVector4 axis = kglUnitOrSame(direction);
    // A freed direction writes zeros into TIP's reserved values instead of the unit direction.
    if (options[FREE_DIRECTION])
        axis = {0, 0, 0, 1};
    std::copy_n(&axis.x, 3, params[TIP].reserved);

    if (index == HEIGHT) {
        // A negative typed height turns the direction round and keeps the height positive.
        if (height < 0) {
            direction = -direction;
            height = -height;
        }
        tip = base + kglUnitOrSame(direction) * height;
        server->RefreshParam(this, HEIGHT, 0);
        return;
    }
    // While free, a typed direction moves the tip at the current height.
    if (index == DIRECTION && options[FREE_DIRECTION]) {
        tip = base + kglUnitOrSame(direction) * height;
        return;
    }
    // Without an input the handles have nothing to stand on and leave the height as typed.
    if (!SurfaceInput())
        return;
    if (index == TIP && server->IsShiftKeyDown())
        SnapTipToAxis();
    kglVector4 d = tip - base;
    // In tied mode, base and tip drags are projected onto the automatic normal, so the vector
    // keeps that line.
    if ((index == BASE || index == TIP) && !options[FREE_DIRECTION]) {
        tip = base + automaticNormal * kglVec3Dot(automaticNormal, d);
        d = tip - base;
    }
    const double length = kglLength3(d);
    // The height is replaced only when it differs by more than 1e-7, and a vector shorter than
    // 1e-5 keeps the previous direction.
    if (std::abs(std::abs(height) - length) > 1e-7)
        height = length;
    if (std::abs(height) > 1e-5)
        direction = d * (1 / std::abs(height));
    direction.w = 1;
    server->RefreshParam(this, HEIGHT, 0);
    server->RefreshParam(this, DIRECTION, 0);
}

void MT_ExtrusionSurf::SnapTipToAxis()
{
    kglMatrix44 global;
    // The snap here uses the result leaf's global matrix.
    resultLeaf->GetGlobalMatrix(&global, 0);
    tip = kglSnapToAxis(global, base, tip);
    server->RefreshParam(this, TIP, 0);
}

kglMatrix44 MT_ExtrusionSurf::TopTransform() const
{
    const kglVector4 d = tip - base;
    kglMatrix44 m;
    if (!options[MIRROR_TOP]) {
        // Without mirroring, the top is the bottom translated by tip - base.
        m.m[12] = d.x, m.m[13] = d.y, m.m[14] = d.z;
        return m;
    }
    // u, v and n make a frame in which n lies along the direction; a direction along x gives a
    // near-zero u, which falls back to z.
    kglVector4 u = kglVec3Cross({1, 0, 0, 1}, direction);
    if (u.Normalize() < 1e-6)
        u = {0, 0, 1, 1};
    kglVector4 v = kglVec3Cross(u, direction);
    v.Normalize();
    kglVector4 n = kglVec3Cross(v, u);
    n.Normalize();
    // The reflection I - 2 n n^T across the plane through the middle of the handles.
    const kglVector4 q = base + d * 0.5;
    // With base (0,0,0), tip (0,0,2) and direction (0,0,1): n is (0,0,1), q is (0,0,1) and offset
    // is 2, so the matrix flips z and adds 2. A point at z 0.5 goes to 1.5.
    const double offset = 2 * kglVec3Dot(q, n);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            m.m[j * 4 + i] = (i == j ? 1 : 0) - 2 * (&n.x)[i] * (&n.x)[j];
        m.m[12 + i] = offset * (&n.x)[i];
    }
    return m;
}

void MT_ExtrusionSurf::BuildShell(const kglLKLD_NurbsSurf& data)
{
    kglLKLD_NurbsCurve borders;
    // The border curves are needed on both paths, as draft sweep input or as wall edges.
    CollectBorderCurves(borders);
    if (options[WITH_DRAFT]) {
        const double along[3] = {direction.x, direction.y, direction.z};
        // The draft path builds neither bottom nor top, only the swept borders.
        kglDraftExtrudeCurves(&borders, height, along, draft, resultLeaf);
        return;
    }
    kglFastMesh<kglLKLD_NurbsSurfDesc*> inputs;
    if (!data.CollectSurfaces(inputs))
        return;
    const kglMatrix44 top = TopTransform();
    // Pass 0 makes the bottom as given, and pass 1 makes the top through TopTransform.
    for (int copy = 0; copy < 2; copy++)
        for (kglLKLD_NurbsSurfDesc* s : inputs) {
            auto* made = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, s));
            if (made && copy == 1)
                top.TransformPointsInPlace(made->mshPoints.GetItems(), made->mshPoints.GetCount());
        }
    // The walls stop at the first one AddWall reports as failed.
    for (const kglLKLD_NurbsCurveDesc* edge : borders.mshpCurves)
        if (!AddWall(*edge, top))
            break;
}

void MT_ExtrusionSurf::CollectBorderCurves(kglLKLD_NurbsCurve& curves) const
{
    IwTA<IwEdge*> edges;
    brep->GetAll(edges);
    for (ULONG e = 0; e < edges.GetSize(); e++) {
        IwBSplineCurve* kit = nullptr;
        // Only lamina edges give border curves; an edge whose space curve cannot be made is
        // skipped.
        if (!edges[e]->IsLamina() || edges[e]->CreateSpaceCurve(iwContext(), kit) != IW_SUCCESS || !kit)
            continue;
        std::unique_ptr<IwBSplineCurve> owned(kit);
        kglNCurve curve;
        auto desc = std::make_unique<kglLKLD_NurbsCurveDesc>();
        // The descriptor is released to the list only once it is appended; otherwise the
        // unique_ptrs free both it and the kit curve.
        if (kit->GetGwNurbPointer() && curve.SetFromNLibCurve(*kit->GetGwNurbPointer()) &&
            curve.GetCurveDesc(desc.get()) && kglClearPointFlags(*desc) && curves.Append(desc.get()))
            desc.release();
    }
}

// A wall that cannot be given its net is taken out again and ends the walls; one that cannot
// be given its knots empties the whole result.
bool MT_ExtrusionSurf::AddWall(const kglLKLD_NurbsCurveDesc& edge, const kglMatrix44& top)
{
    auto* wall = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    // When no descriptor is made, this wall is skipped and later walls still run.
    if (!wall)
        return true;
    const uint32_t count = edge.mshPoints.GetCount(), rowCount = uint32_t(std::max(rows, 2));
    const uint32_t order = uint32_t(std::clamp(std::min(wallOrder, int32_t(rowCount)), 2, 7));
    // Too many rows or a net that cannot be sized takes this wall out and ends the walls.
    if (rowCount > kglMostNetPoints || !wall->mshPoints.SetCount(count * rowCount, 0) ||
        !wall->mshPointFlags.SetCount(count * rowCount, 1)) {
        resultLeaf->SendKernel(LK_MSG_REMOVE_DESC, wall);
        return false;
    }
    if (!wall->mshKnotsU.Assign(edge.mshKnots) || !kglSetClampedKnots(wall->mshKnotsV, rowCount, order)) {
        EmptyLeaf();
        return false;
    }
    for (uint32_t i = 0; i < count; i++) {
        const kglVector4 a = edge.mshPoints[i];
        kglVector4 b = a;
        top.TransformPointsInPlace(&b, 1);
        for (uint32_t j = 0; j < rowCount; j++) {
            // Each edge point runs in rows to its image under the top transform, so the walls meet
            // the moved or mirrored top: 3 rows give a, the midpoint and b. The w of a is kept.
            kglVector4 p = a + (b - a) * (double(j) / (rowCount - 1));
            p.w = a.w;
            wall->mshPoints[i + j * count] = p;
        }
    }
    wall->nOrderU = edge.nOrder;
    wall->nOrderV = int32_t(order);
    wall->nPointsU = count;
    wall->nPointsV = rowCount;
    wall->nFlags = 0;
    return true;
}

bool MT_ExtrusionSurf::HandlePosition(int param, int, kglVector4& position) const
{
    return kglHandlePoint({{BASE, &base}, {TIP, &tip}}, param, position);
}

void MT_ExtrusionSurf::DrawFeedback(kglLorix& d, kglWorld& world)
{
    kglDrawGuideLine(d, world, base, tip);
}

void MT_ExtrusionSurf::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{BASE, &base}, {TIP, &tip}});
}

intptr_t MT_ExtrusionSurf::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_COPY_MATRIX:
            if (a == 2)
                freeDirectionDefault = options[FREE_DIRECTION];
            if (!input)
                return 0;
            CopyInputPlacement();
            return CopyMatrixToWorld() ? 1 : 0;
        case MT_MSG_INPUT_DELETED:
            if (kglForgetDeletedInput(params[INPUT], input, a))
                Send(MT_MSG_CHANGED, INPUT);
            return 0;
        case MT_MSG_EDIT_POINTS:
            if (auto* list = reinterpret_cast<kglFastMesh<kglVector4*>*>(a)) {
                list->Append(&base);
                list->Append(&tip);
            }
            return 0;
        // The end of input switches on HEIGHT's stored lower bound of 0.
        case MT_MSG_INPUT_END: params[HEIGHT].lowerOn = 1; return 0;
        default: return DefaultProc(message, a, b);
    }
}
