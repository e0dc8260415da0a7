// The point-cloud surface tool: its parameters and answers, the links to the cloud and the
// boundary leaves, the recompute that places the result like the cloud and fits it, and the
// frame handles it draws.
#include "tools/surfaces/MT_SurfFitPointsCloud.h"

#include <array>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "mesh/kglLKLD_PointMesh.h"
#include "mesh/kglPointMeshChunk.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"

namespace {

constexpr uint32_t kNameText = 15471, kGroupText = 8006;
constexpr int32_t kStartEachTime = 2;
constexpr int32_t kCurveKind = 0, kSurfaceKind = 1, kPointMeshKind = 9;
constexpr int32_t kDefaultCount = 4;
constexpr int kDegree = 3;
// The handles' length is the cloud's diagonal over this.
constexpr double kHandleShare = 1.7;
constexpr double kNoLength = 1e-7;
constexpr double kLoopTolerance = 0.1;
// The parameter of each input slot.
constexpr int kSlotParams[MT_SurfFitPointsCloud::kInputCount] = {
    MT_SurfFitPointsCloud::CLOUD, MT_SurfFitPointsCloud::B0, MT_SurfFitPointsCloud::B1, MT_SurfFitPointsCloud::B2,
    MT_SurfFitPointsCloud::B3};

kglLeafFilter pointMeshFilter[1] = {{0, kPointMeshKind, 0}};
kglLeafFilter curveFilter[1] = {{0, kCurveKind, 0}};

bool IsFrameParam(int index)
{
    return index >= MT_SurfFitPointsCloud::ORIGIN && index <= MT_SurfFitPointsCloud::V_HANDLE;
}

// A handle the input took in world coordinates carries the point mark; it comes into the
// result's coordinates once, and loses the mark.
void TakeMarkedHandle(kglVector4& handle, const kglMatrix44& toResult)
{
    // Only a handle that carries the mark is converted. Setting w to 1 gives the point unit weight
    // for the transform, so a later call finds no mark and leaves the handle alone.
    if (!(kglPointFlags(handle) & POINT_SELECTED))
        return;
    handle.w = 1;
    toResult.TransformPointsInPlace(&handle, 1);
}

// The numerics records of the boundaries, and what becomes of the count of each direction.
struct FitBoundaries {
    // The joined boundary curves in result coordinates, null for a side not given; MakeRecords
    // releases each one once its record is made.
    std::array<std::unique_ptr<kglNURBS>, 4> curves;
    std::array<gwNLib::curve, 4> records{};
    // Pointers into records, null for a missing side; this array goes to N_fitrp2 and N_fitsr1 as
    // the boundary set.
    std::array<gwNLib::curve*, 4> given{};

    // Raw pointers, so the orient and frame steps can reverse the curves in place while ownership
    // stays in curves.
    std::array<kglNURBS*, 4> Curves() const
    {
        return {curves[0].get(), curves[1].get(), curves[2].get(), curves[3].get()};
    }
    // True when either of two opposite sides is given; that makes the count of its direction come
    // from the curves.
    bool Any(int a, int b) const { return given[size_t(a)] || given[size_t(b)]; }
    // The count and degree of the first given of two boundaries.
    void Take(int a, int b, int32_t& count, int& degree) const
    {
        // The first side wins. Take(0, 0, ...) therefore reads B0 alone, and pol->n is the highest
        // control-point index, the same meaning uCount has.
        const gwNLib::curve* c = given[size_t(a)] ? given[size_t(a)] : given[size_t(b)];
        // With neither side given, count and degree keep the values they came in with.
        if (c)
            count = c->pol->n, degree = c->p;
    }
};

// The boundaries as numerics records, thinned within the tolerance; opposite ones made
// compatible, the second's knots taken for both. False when one cannot be made.
bool MakeRecords(FitBoundaries& bounds, double tolerance, gwNLib::context* ctx)
{
    for (size_t k = 0; k < 4; k++) {
        if (!bounds.curves[k])
            continue;
        gwNLib::curve& record = bounds.records[k];
        // The record is thinned in place, reading and writing the same record.
        if (!kglFitBoundaryRecord(*bounds.curves[k], record, ctx) || N_toocra(&record, tolerance, &record, ctx) != gwNLib::NL_OK)
            return false;
        bounds.given[k] = &record;
        // The record now holds the boundary in the numerics context, so the curve is no longer
        // needed.
        bounds.curves[k].reset();
    }
    // B0 with B2 (the u direction), and B1 with B3 (the v direction).
    for (auto [a, b] : {std::pair<size_t, size_t>{0, 2}, {1, 3}}) {
        if (!bounds.given[a] || !bounds.given[b])
            continue;
        gwNLib::curve pair[2] = {*bounds.given[a], *bounds.given[b]};
        if (N_toocco(pair, 1, ctx) != gwNLib::NL_OK)
            return false;
        bounds.records[a] = pair[0], bounds.records[b] = pair[1];
        // records[a] holds the same knot-block pointer as pair[0], so this copy also changes the
        // stored record; the compatible pair has equal m.
        std::copy_n(pair[1].knt->U, pair[1].knt->m + 1, pair[0].knt->U);
    }
    return true;
}

// Drops the points the classification puts beyond the boundaries (class 2), with their
// parameters.
void DropOutside(std::vector<gwNLib::point>& points, std::vector<double>& pu, std::vector<double>& pv, int32_t last,
                 const int32_t* listed, const int32_t* classes)
{
    // Runs from last down to 0, so with listed in rising order, erasing a later point does not
    // move the earlier ones still to be checked.
    for (int32_t k = last; k >= 0; k--)
        if (classes[k] == 2) {
            const auto at = ptrdiff_t(listed[k]);
            // All three vectors are erased at the same position so pu and pv stay aligned with
            // points.
            points.erase(points.begin() + at), pu.erase(pu.begin() + at), pv.erase(pv.begin() + at);
        }
}

}  // namespace

MT_SurfFitPointsCloud::MT_SurfFitPointsCloud()
{
    // Static, so the text pointers the choice parameters keep outlive the constructor; each
    // construction loads them again.
    static const char16_t* firstTexts[2];
    static const char16_t* secondTexts[2];
    firstTexts[0] = kglLoadString(15450), firstTexts[1] = kglLoadString(15451);
    secondTexts[0] = kglLoadString(15452), secondTexts[1] = kglLoadString(15453);
    // Only the cloud is flagged as an input; the four boundaries (flag 0) are optional.
    kglSetObjectParam(params[CLOUD], 15454, MTP_FLAG_INPUT, pointMeshFilter);
    params[CLOUD].prompt = kglLoadString(15455);
    kglSetIntParam(params[U_COUNT], 15456, &uCount, 2, 100);
    params[U_COUNT].prompt = kglLoadString(15457);
    kglSetIntParam(params[V_COUNT], 15458, &vCount, 2, 100);
    params[V_COUNT].prompt = kglLoadString(15459);
    kglSetChoiceParam(params[FIRST_OPTION], 15460, firstOption, firstTexts);
    kglSetChoiceParam(params[SECOND_OPTION], 15461, secondOption, secondTexts);
    for (int k = B0; k <= B3; k++)
        kglSetObjectParam(params[k], 15462 + uint32_t(k - B0), 0, curveFilter);
    // Listed in ORIGIN to V_HANDLE order, so k - ORIGIN picks the matching member.
    kglVector4* frame[] = {&origin, &uDirection, &vDirection, &uHandle, &vHandle};
    for (int k = ORIGIN; k <= V_HANDLE; k++)
        kglSetPointParam(params[k], 15466 + uint32_t(k - ORIGIN), MTP_FLAG_HIDDEN, frame[k - ORIGIN]);
}

intptr_t MT_SurfFitPointsCloud::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_SURFACE;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kNameText));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // Both messages recompute, with the changed parameter's index in a (-1 for all).
        case MT_MSG_CHANGED: return Recompute(message, int(a));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kGroupText));
        // The clone is a fresh tool with constructor defaults; no parameter values are copied.
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_SurfFitPointsCloud));
        case MT_MSG_START_MODE: return kStartEachTime;
        case MT_MSG_COPY_MATRIX: return kglCopyLeafMatrixToWorld(server, resultLeaf);
        case MT_MSG_GET_POINT: return HandlePosition(reinterpret_cast<const void*>(a), reinterpret_cast<kglVector4*>(b));
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_DRAW: return Draw();
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoSurfFitPointsCloud"));
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_SurfFitPointsCloud::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!server)
        return 0;
    // Without a given leaf a new surface-kind leaf is made, and AdoptResult is told so through
    // !given.
    kglLeaf* leaf = given ? given : kglNewLeafByKind(kSurfaceKind);
    if (!leaf)
        return 0;
    handleLength = 1.0;
    // Zero counts make the first recompute fall back to kDefaultCount, 4 in each direction.
    uCount = vCount = 0;
    std::fill(std::begin(slots), std::end(slots), nullptr);
    inputNodes = slots;
    inputCount = kInputCount;
    AdoptResult(*server, leaf, !given);
    // Index -1 registers every input, takes both handles and treats the frame as the user's.
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

kglLeaf* MT_SurfFitPointsCloud::Input(int param) const
{
    // Yields null when the parameter's node is not a leaf.
    return dynamic_cast<kglLeaf*>(static_cast<kglNode*>(params[param].value));
}

void MT_SurfFitPointsCloud::Register(int k)
{
    const int param = kSlotParams[k];
    kglNode* node = static_cast<kglNode*>(params[param].value);
    // The result itself, or a leaf made from it, would have the surface follow itself.
    if (node && resultLeaf && (node == resultLeaf || resultLeaf->DependsOn(node)))
        params[param].value = node = nullptr;
    // An unchanged node returns early, so repeated recomputes do not append this tool to the
    // consumers again.
    if (node == slots[k])
        return;
    if (auto* old = dynamic_cast<kglLeaf*>(slots[k]))
        old->consumers.RemoveEvery(this, 0);
    if (auto* leaf = dynamic_cast<kglLeaf*>(node))
        leaf->consumers.Append(this);
    slots[k] = node;
    server->RefreshBrowser(0);
    server->RefreshParams(0, 0);
}

void MT_SurfFitPointsCloud::InputDeleted(kglNode* node)
{
    for (int k = 0; k < kInputCount; k++) {
        const int param = kSlotParams[k];
        // A null node matches no slot.
        if (!node || params[param].value != node)
            continue;
        params[param].value = nullptr;
        // The leaf is going and drops its own list of users.
        slots[k] = nullptr;
        // Register then finds both the parameter and the slot null and does nothing more.
        Send(MT_MSG_CHANGED, param);
    }
}

void MT_SurfFitPointsCloud::ApplyHandles(int index, kglVector4& normal)
{
    // When the U handle moved, or on a full recompute, the axis is read from the handle; otherwise
    // the handle is put back at handleLength along the axis.
    if (index == U_HANDLE || index == -1) {
        uDirection = kglUnitOrSame(uHandle - origin);
        server->RefreshParam(this, U_DIRECTION, 0);
    } else {
        uDirection = kglUnitOrSame(uDirection);
        uHandle = origin + handleLength * uDirection;
    }
    if (index == V_HANDLE || index == -1) {
        vDirection = kglUnitOrSame(vHandle - origin);
        server->RefreshParam(this, V_DIRECTION, 0);
    } else {
        vDirection = kglUnitOrSame(vDirection);
        // The V handle follows lastAcross, not vDirection. Example: u (1,0,0) and v along (1,1,0)
        // give the normal (0,0,1) and lastAcross (0,1,0), so the handle sits square to u.
        vHandle = origin + handleLength * lastAcross;
    }
    normal = kglUnitOrSame(kglVec3Cross(uDirection, vDirection));
    lastAcross = kglVec3Cross(normal, uDirection);
}

kglLeaf* MT_SurfFitPointsCloud::PlacedCloud(int index)
{
    // Index -1 registers all five slots; otherwise only the slot whose parameter changed.
    for (int k = 0; k < kInputCount; k++)
        if (index == -1 || index == kSlotParams[k])
            Register(k);
    kglLeaf* cloud = Input(CLOUD);
    if (cloud) {
        kglMatrix44 placement;
        cloud->GetGlobalMatrix(&placement, 0);
        // The result takes the cloud's global placement, so the cloud's raw mesh points are
        // already in result coordinates.
        kglPlaceAtGlobal(resultLeaf, placement);
    } else {
        resultLeaf->matrix.SetIdentity();
    }
    // The result is emptied before any fit, so every later failure leaves it empty.
    resultLeaf->SendKernel(LK_MSG_RESET);
    if (!cloud || cloud->kindId != kPointMeshKind)
        return nullptr;
    for (int k = B0; k <= B3; k++)
        if (params[k].value && (!Input(k) || Input(k)->kindId != kCurveKind))
            return nullptr;
    return cloud;
}

void MT_SurfFitPointsCloud::EnableCount(int param, bool fromCurves)
{
    params[param].flags = fromCurves ? params[param].flags | MTP_FLAG_DISABLED : params[param].flags & ~MTP_FLAG_DISABLED;
    server->SetParamState(this, param, !fromCurves);
}

intptr_t MT_SurfFitPointsCloud::Recompute(uint32_t message, int index)
{
    if (!server || !resultLeaf)
        return 0;
    kglLeaf* cloud = PlacedCloud(index);
    if (!cloud)
        return 0;
    kglMatrix44 toResult;
    resultLeaf->GetGlobalMatrix(&toResult, 0);
    // The inverse of the result's global matrix maps world coordinates into result coordinates.
    toResult.InvertInPlace();

    const double tolerance = kglGetMain()->GetTolerance();
    FitBoundaries bounds;
    for (int k = 0; k < 4; k++)
        if (kglLeaf* leaf = Input(B0 + k); leaf && !kglFitBoundaryCurve(*leaf, toResult, tolerance, bounds.curves[size_t(k)]))
            return 0;
    if (index == U_HANDLE || index == -1)
        TakeMarkedHandle(uHandle, toResult);
    if (index == V_HANDLE || index == -1)
        TakeMarkedHandle(vHandle, toResult);
    allFour = bounds.curves[0] && bounds.curves[1] && bounds.curves[2] && bounds.curves[3];
    bool frameFromCurves = false;
    // With all four sides given, the curves are only oriented into a loop. With fewer, the sides
    // given may fix the frame, and those curves may be reversed in the process.
    if (const std::array<kglNURBS*, 4> curves = bounds.Curves(); allFour)
        kglFitOrientLoop(curves.data());
    else
        frameFromCurves = kglFitFrameFromBoundaries(curves.data(), origin, uDirection, vDirection);
    // The records MakeRecords allocates live in this context until Recompute returns, through both
    // numerics calls.
    kglNLibScope numerics;
    if (!MakeRecords(bounds, tolerance, &numerics.ctx))
        return 0;

    auto* mesh = reinterpret_cast<kglLKLD_PointMesh*>(cloud->SendKernel(LK_MSG_GET_DATA));
    const kglFastMesh<kglVector4>* cloudPoints = mesh ? mesh->GetPoints() : nullptr;
    if (!cloudPoints || cloudPoints->GetCount() == 0)
        return 0;
    kglBBox box;
    box.SetFromPoints(*cloudPoints, nullptr);
    // Example: a diagonal of 3.4 gives handles 2.0 long. A single point has a zero diagonal and
    // keeps 1.0.
    handleLength = box.GetDiagonal() / kHandleShare;
    if (handleLength < kNoLength)
        handleLength = 1.0;
    std::vector<gwNLib::point> points;
    points.reserve(cloudPoints->GetCount());
    for (const kglVector4& p : *cloudPoints)
        points.push_back({p.x, p.y, p.z});
    int uDegree = kDegree, vDegree = kDegree;
    if (uCount == 0)
        uCount = kDefaultCount;
    if (vCount == 0)
        vCount = kDefaultCount;
    kglVector4 normal;
    ApplyHandles(index, normal);

    const bool uFromCurves = bounds.Any(0, 2), vFromCurves = bounds.Any(1, 3);
    EnableCount(U_COUNT, uFromCurves);
    EnableCount(V_COUNT, vFromCurves);
    // The two choices pass on to N_fitsr1 as 1 or 2.
    const int q4 = secondOption[0] ? 2 : 1;
    const int q3 = firstOption[0] ? 1 : 2;
    // When false, kglFitParameters finds the frame from the points and writes it back.
    const bool userFrame = IsFrameParam(index) || index == -1 || frameFromCurves;
    // A count a boundary dictates goes back to the user's after the fit.
    const int32_t su = uFromCurves ? uCount : 0, sv = vFromCurves ? vCount : 0;
    // Example: with a user count of 6 and a B0 whose n is 9, the fit runs with 9 and the count
    // returns to 6 afterwards.
    auto restoreCounts = [&] {
        uCount = su ? su : uCount;
        vCount = sv ? sv : vCount;
    };

    std::vector<double> pu(points.size()), pv(points.size());
    bool parametrised;
    if (!allFour) {
        // kglFitParameters writes its v axis into this copy, not into vDirection.
        kglVector4 across = lastAcross;
        parametrised = kglFitParameters(points, userFrame, origin, uDirection, across, normal, pu.data(), pv.data());
        bounds.Take(0, 2, uCount, uDegree);
        bounds.Take(1, 3, vCount, vDegree);
        // After a change that is not to the frame, the frame used for the parameters becomes the
        // shown frame and handles.
        if (parametrised && !IsFrameParam(index) && index != -1) {
            uDirection = kglUnitOrSame(uDirection), vDirection = kglUnitOrSame(across);
            uHandle = origin + handleLength * uDirection;
            vHandle = origin + handleLength * vDirection;
            lastAcross = vDirection;
        }
    } else {
        int32_t last = -1, *listed = nullptr, *classes = nullptr;
        parametrised = N_fitrp2(points.data(), int32_t(points.size()) - 1, bounds.given.data(), pu.data(), pv.data(),
                                &last, &listed, &classes, &numerics.ctx) == gwNLib::NL_OK;
        if (parametrised)
            DropOutside(points, pu, pv, last, listed, classes);
        bounds.Take(0, 0, uCount, uDegree);
        bounds.Take(1, 1, vCount, vDegree);
        // Both counts drop together until the points cover the control net. Example: 20 points
        // with counts 4 and 4 need 25, so the counts become 3 and 3, which need 16.
        while (int64_t(points.size()) < int64_t(uCount + 1) * (vCount + 1))
            uCount--, vCount--;
    }
    kglNSurface surface;
    const bool fitted = parametrised && !points.empty() && uCount >= 1 && vCount >= 1 &&
                        N_fitsr1(points.data(), nullptr, pu.data(), pv.data(), int32_t(points.size()) - 1,
                                 bounds.given.data(), nullptr, uCount, vCount, uDegree, vDegree, 0, nullptr, q4, q3, 1, 0,
                                 &surface, &surface.ctx) == gwNLib::NL_OK;
    // Runs before the fitted check, so a failed fit restores the counts too.
    restoreCounts();
    if (!fitted)
        return 0;
    server->RefreshParam(this, U_COUNT, 0);
    server->RefreshParam(this, V_COUNT, 0);
    return WriteSurface(surface, message);
}

intptr_t MT_SurfFitPointsCloud::WriteSurface(kglNSurface& surface, uint32_t message)
{
    // With no description the leaf is reset and 1 is still returned.
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!desc) {
        resultLeaf->SendKernel(LK_MSG_RESET);
        return 1;
    }
    surface.GetSurfDesc(desc);
    // One zeroed flag per control point.
    if (!desc->mshPointFlags.SetCount(desc->mshPoints.GetCount(), 1)) {
        resultLeaf->SendKernel(LK_MSG_RESET);
        return 0;
    }
    std::fill(desc->mshPointFlags.begin(), desc->mshPointFlags.end(), 0);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    // The message passes down, so a change still in progress stays distinct from a finished one.
    kglPropagateUpdate(resultLeaf, message);
    return 1;
}

intptr_t MT_SurfFitPointsCloud::HandlePosition(const void* hit, kglVector4* out) const
{
    if (!hit || !out)
        return 0;
    const int param = static_cast<const kglHitRecord*>(hit)->GetParam();
    // The origin is drawn but answers no position here; only the U and V handles do.
    if (param != U_HANDLE && param != V_HANDLE)
        return 0;
    *out = param == U_HANDLE ? uHandle : vHandle;
    return 1;
}

intptr_t MT_SurfFitPointsCloud::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !resultLeaf || !server->IsToolInteractive(this))
        return 0;
    // No frame is drawn during point input or when four boundaries define the surface.
    if (server->IsPointInputActive() || allFour)
        return 1;
    kglLorix& d = *display;
    const kglVector4 uEnd = origin + handleLength * uDirection;
    // V is drawn along the real V handle's direction at handleLength, not along vDirection.
    const kglVector4 vEnd = origin + handleLength * kglUnitOrSame(vHandle - origin);
    auto axes = [&] {
        world->BeginHighlight(5);
        for (auto [end, colour] : {std::pair{uEnd, world->colors.color10}, std::pair{vEnd, world->colors.color7}}) {
            d.VertexColor(colour);
            d.BeginPrimitive(kglLX_Lines, 2);
            d.AddVertex(origin);
            d.AddVertex(end);
            d.EndPrimitive();
        }
        world->EndHighlight();
    };
    auto handles = [&] {
        world->BeginHighlight(1);
        kglDrawHandlePoint(d, ORIGIN, origin);
        kglDrawHandlePoint(d, U_HANDLE, uEnd);
        kglDrawHandlePoint(d, V_HANDLE, vEnd);
        world->EndHighlight();
    };
    kglDrawToolOverlay(d, this, *resultLeaf, axes, handles);
    return 0;
}
