// The rail sweeps' shared message procedure, parameters and recompute, and the sweep through
// the kit's sweepers in its own kit context.
#include "tools/surfaces/MT_RailSweep.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "kits/gs/IwSweep.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglToolOverlay.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

// These are the first text ids of each choice list; LoadRailSweepTexts reads consecutive ids, so
// the three rotation texts are 17687 to 17689.
constexpr uint32_t kRotationTexts = 17687, kDirectionTexts = 17690, kBlendTexts = 17694,
                   kInterpolationTexts = 17697, kUsageTexts = 17700;
// The value returned for MT_MSG_START_MODE.
constexpr int32_t kRailSweepStartMode = 2;
// The sweep tolerance grows with models larger than this across (a hundredth of the diagonal
// times the tolerance).
constexpr double kSweepScaleSpan = 100;
// The smallest sweep tolerance the page takes.
constexpr double kLeastSweepTolerance = 1e-6;
// Direction points closer than the root of this give the z axis.
constexpr double kShortestDirection = 1e-7;

void LoadRailSweepTexts(const char16_t** out, uint32_t first, int count)
{
    for (int k = 0; k < count; k++)
        out[k] = kglLoadString(first + uint32_t(k));
}

// When there is no main object, 0.001 is used.
double RailSweepModelTolerance()
{
    kglMain* main = kglGetMain();
    return main ? main->GetTolerance() : 0.001;
}

// The kit curves of the records (empty ones skipped), kept alive by held.
void RailSweepKitCurves(kglNURBS* curves, uint32_t count, std::vector<kglIwObjectPtr<IwBSplineCurve>>& held,
               IwTA<IwCurve*>& out)
{
    // Empty or unconvertible records are skipped, so out can be shorter than count, and its
    // positions no longer match the records' positions.
    for (uint32_t i = 0; i < count; i++) {
        IwBSplineCurve* raw = nullptr;
        if (curves[i].IsEmpty() || !kglNurbsToIwCurve(&curves[i], &raw) || !raw)
            continue;
        // held owns each kit curve, while out only borrows the pointer; out is valid only as long
        // as held lives.
        held.emplace_back(raw);
        out.Add(raw);
    }
}

}  // namespace

int MT_RailSweep::KitRotation(int choice)
{
    // Choice 0 gives Frenet, 1 gives corrected Frenet, and any other value gives fixed binormal.
    return choice == 0 ? IW_ROTATION_FRENET : choice == 1 ? IW_ROTATION_CORRECTED_FRENET : IW_ROTATION_FIXED_BINORMAL;
}

// Returns the index of the first nonzero flag, or 0 when none is set; for example {0, 0, 1} gives
// 2.
int kglChosen(const int32_t* values, int count)
{
    for (int k = 0; k < count; k++)
        if (values[k])
            return k;
    return 0;
}

MT_RailSweep::MT_RailSweep()
{
    LoadRailSweepTexts(rotationTexts, kRotationTexts, 3);
    LoadRailSweepTexts(directionTexts, kDirectionTexts, 4);
    LoadRailSweepTexts(blendTexts, kBlendTexts, 3);
    LoadRailSweepTexts(interpolationTexts, kInterpolationTexts, 3);
    LoadRailSweepTexts(usageTexts, kUsageTexts, 3);
}

MT_RailSweep::~MT_RailSweep()
{
    // Unlinks this tool from every input leaf's consumer list, so no leaf keeps a pointer to a
    // destroyed tool.
    DropInputs();
}

void MT_RailSweep::DropInputs()
{
    // The inputs list itself is left as it is; only the leaves' back links to this tool are
    // removed.
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
}

kglLeafFilter kglRailSweepCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};

void MT_RailSweep::InitParameters(kglMTParameter* params)
{
    // Each shared record is found through the virtual ParamIndex, so the derived tool's table
    // decides which record receives each setting.
    kglMTParameter& profileParam = params[ParamIndex(PROFILES)];
    kglSetObjectParam(profileParam, 17703, MTP_FLAG_INPUT, kglRailSweepCurveKinds);
    profileParam.prompt = kglLoadString(17704);
    profileParam.isArray = 1;
    profileParam.value = &profiles;
    kglSetChoiceParam(params[ParamIndex(DIRECTION)], 17705, direction, directionTexts, enabled, 4);
    kglSetPointParam(params[ParamIndex(POINT1)], 17706, 0, &point1);
    kglSetPointParam(params[ParamIndex(POINT2)], 17707, 0, &point2);
    kglSetChoiceParam(params[ParamIndex(BLEND_DEGREE)], 17708, blendDegree, blendTexts, enabled, 3);
    kglSetChoiceParam(params[ParamIndex(INTERPOLATION)], 17709, interpolation, interpolationTexts, enabled, 3);
    kglMTParameter& steps = params[ParamIndex(RAIL_STEPS)];
    // The step count has a lower bound of 2, and its upper bound is turned off.
    kglSetIntParam(steps, 17697, &railSteps, 2, 20);
    steps.upperOn = 0;
    kglMTParameter& tolerance = params[ParamIndex(SWEEP_TOLERANCE)];
    kglSetDoubleParam(tolerance, 17699, 0, &sweepTolerance, 0.01, 0.1);
    // The sweep tolerance is bounded below by kLeastSweepTolerance and has no upper bound.
    kglSetBounds(tolerance, true, kLeastSweepTolerance, false, 1.0);
}

intptr_t MT_RailSweep::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // The hook sees every message before the tool answers it.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return 1;
        case MT_MSG_NAME: return kglMsgArg(GetNameText());
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
        case MT_MSG_END: running = 0; return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, GetParams(), ParamCount());
        case MT_MSG_CHANGED: return Recompute();
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kglSurfacesGroupText));
        case MT_MSG_INSERT_ITEM: return InsertItem(int(a));
        case MT_MSG_DELETE_ITEM: return RemoveItem(int(a));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(Clone()));
        case MT_MSG_START_MODE: return kRailSweepStartMode;
        case MT_MSG_COPY_MATRIX: return CopyMatrixToWorld();
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_TOOL_ID: return GetToolId();
        case MT_MSG_DRAW: DrawFeedback(); return 0;
        case MT_MSG_ICON: return intptr_t(GetIcon());
        default: return DefaultProc(message, a, b);
    }
}

void MT_RailSweep::DrawFeedback()
{
    // Only the fixed direction between two points has anything to show.
    const bool twoPoints = UsesFixedDirection() && kglChosen(direction, 4) == 3;
    // twoPoints is computed once, before drawing, and both lambdas capture it by reference.
    kglDrawRunningToolOverlay(
        server, this, resultLeaf,
        [&](kglLorix& d, kglWorld& world) {
            if (twoPoints)
                kglDrawGuideLine(d, world, point1, point2);
        },
        [&](kglLorix& d, kglWorld& world) {
            if (twoPoints)
                kglDrawHandlePoints(d, world, {{ParamIndex(POINT1), &point1}, {ParamIndex(POINT2), &point2}});
        });
}

// The order matters: the server is set first, then the result leaf is adopted, then inputs are
// linked, then running starts. Without a server or a leaf, the result is 0.
intptr_t MT_RailSweep::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    server = attachServer;
    if (!server)
        return 0;
    kglLeaf* leaf = kglSurfaceResultLeaf(given, data);
    if (!leaf)
        return 0;
    AdoptResult(*server, leaf, !given);
    PrepareAttach();
    TakeInputs();
    return StartRunning();
}

void MT_RailSweep::SyncInputs()
{
    // A tool's own result, or a leaf built from it, cannot feed it.
    kglLeaf* result = resultLeaf;
    // An entry that is the result, or that the result depends on, is cleared to null. This keeps
    // the tool from feeding on its own output, which would form a cycle.
    for (kglFastMesh<kglNode*>* list : {&profiles, &rails})
        for (kglNode*& entry : *list)
            if (entry && (entry == result || result->DependsOn(entry)))
                entry = nullptr;
    // inputs is expected to be the profiles followed by the rails. Consumer links are rebuilt, and
    // the browser refreshed, only when some entry differs.
    const uint32_t n = profiles.GetCount();
    bool same = inputs.GetCount() == n + rails.GetCount();
    for (uint32_t i = 0; same && i < inputs.GetCount(); i++)
        same = inputs[i] == (i < n ? profiles[i] : rails[i - n]);
    if (same)
        return;
    TakeInputs();
    server->RefreshBrowser(-1);
}

void MT_RailSweep::TakeInputs()
{
    // The old back links are dropped first, so a leaf no longer listed stops naming this tool.
    DropInputs();
    inputs.Assign(profiles);
    for (kglNode* rail : rails)
        inputs.Append(rail);
    // inputNodes and inputCount mirror inputs and are refreshed here after every rebuild.
    inputNodes = inputs.GetItems();
    inputCount = inputs.GetCount();
    // A leaf used twice, for example as both profile and rail, gets only one consumer entry.
    for (kglNode* node : inputs)
        if (auto* input = dynamic_cast<kglLeaf*>(node); input && input->consumers.IndexOf(this, 0) < 0)
            input->consumers.Append(this);
}

void MT_RailSweep::PlaceResult()
{
    // With no first input, placement stays as constructed; otherwise the result takes the first
    // input's global matrix.
    kglMatrix44 placement;
    kglNode* first = inputs.GetCount() > 0 ? inputs[0] : nullptr;
    if (first)
        first->GetGlobalMatrix(&placement, 0);
    kglPlaceAtGlobal(resultLeaf, placement);
}

intptr_t MT_RailSweep::Recompute()
{
    if (!server)
        return 0;
    PrepareInputs();
    SyncInputs();
    PlaceResult();
    uint32_t profileCount = 0;
    // Null profile entries are not counted here, though the full list length, nulls included, is
    // passed to the conversion and the sweep.
    for (kglNode* p : profiles)
        profileCount += p != nullptr;
    const uint32_t railCount = rails.GetCount();
    // A sweep needs one profile when there are rails and two when there are none. For example,
    // with no rail and one profile the result is reset and 1 is returned.
    const bool enough = (railCount > 0 && profileCount >= 1) || (railCount == 0 && profileCount >= 2);
    if (!enough) {
        resultLeaf->SendKernel(LK_MSG_RESET);
        NotifyChanged(resultLeaf, MT_MSG_CHANGED);
        return 1;
    }
    kglMatrix44 global, m;
    resultLeaf->GetGlobalMatrix(&global, 0);
    // m is the inverse of the result's global matrix, so the curves are converted into the
    // result's own space.
    global.InvertGeneral(m);
    resultLeaf->SendKernel(LK_MSG_RESET);
    // There must be a surface description to write into; if none can be made, the leaf is reset
    // and the call still returns 1.
    if (data->mshpSurfs.GetCount() == 0)
        resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr);
    if (data->mshpSurfs.GetCount() == 0) {
        resultLeaf->SendKernel(LK_MSG_RESET);
        return 1;
    }
    kglLKLD_NurbsSurfDesc* surface = data->mshpSurfs[0];
    // The arrays are allocated with at least one element. If an allocation fails, 0 is returned
    // with the leaf already reset.
    std::unique_ptr<kglNURBS[]> profileCurves(new (std::nothrow) kglNURBS[std::max(1u, profiles.GetCount())]);
    std::unique_ptr<kglNURBS[]> railCurves(new (std::nothrow) kglNURBS[std::max(1u, railCount)]);
    if (!profileCurves || !railCurves)
        return 0;
    ConvertCurveLeaves(profileCurves.get(), profiles.GetItems(), profiles.GetCount(), m);
    ConvertRailLeaves(railCurves.get(), rails.GetItems(), railCount, m);
    // Parameter states are updated from the rail count before the sweep runs.
    UpdateParamStates(railCount);
    kglWorld* world = server->GetWorld();
    // Events 0 and 2 bracket the sweep in the world; the closing event is sent even when the sweep
    // throws.
    if (world)
        world->NotifyEvent(0, kglMsgArg(GetNameText()), 0);
    int swept = 0;
    try {
        swept = Sweep(surface, profileCurves.get(), profiles.GetCount(), railCurves.get(), railCount);
    } catch (const std::exception&) {
        // A sweep that throws built nothing whole.
        swept = 0;
    }
    if (world)
        world->NotifyEvent(2, 0, 0);
    // A failed sweep leaves an empty leaf rather than a partly written surface.
    if (!swept)
        resultLeaf->SendKernel(LK_MSG_RESET);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    NotifyChanged(resultLeaf, MT_MSG_CHANGED);
    return 1;
}

intptr_t MT_RailSweep::InsertItem(int index)
{
    // Any list other than the profiles is left to the rail handler.
    if (index != ParamIndex(PROFILES))
        return InsertRailItem(index);
    kglMTParameter& p = GetParams()[index];
    const uint32_t at = uint32_t(std::max(0, p.currentIndex));
    return at <= profiles.GetCount() && profiles.Insert(at, nullptr);
}

intptr_t MT_RailSweep::RemoveItem(int index)
{
    if (index != ParamIndex(PROFILES))
        return RemoveRailItem(index);
    // An out-of-range current index removes nothing, and 0 is returned either way.
    const int at = GetParams()[index].currentIndex;
    if (profiles.GetCount() > 0 && at >= 0 && uint32_t(at) < profiles.GetCount())
        profiles.Remove(uint32_t(at), 1);
    return 0;
}

void MT_RailSweep::InputDeleted(kglNode* node)
{
    if (!node)
        return;
    // The counts are taken before removal so that changes to each list can be told apart.
    const uint32_t profileCount = profiles.GetCount(), railCount = rails.GetCount();
    profiles.RemoveEvery(node, 0);
    rails.RemoveEvery(node, 0);
    // The leaf is going and drops its own list of users; the inputs only forget it.
    for (kglNode*& input : inputs)
        if (input == node)
            input = nullptr;
    // When a rail went, the rail record is cleared. The change message carries 0 for the profile
    // list and 1 for the rail list.
    if (rails.GetCount() != railCount)
        ClearRailParam();
    if (profiles.GetCount() != profileCount)
        Send(MT_MSG_CHANGED, 0);
    if (rails.GetCount() != railCount)
        Send(MT_MSG_CHANGED, 1);
}

void MT_RailSweep::SetIndexState(int index, bool on)
{
    kglMTParameter& p = GetParams()[index];
    // The record's disabled flag is flipped, and the server is told the new state.
    p.flags = on ? p.flags & ~uint32_t(MTP_FLAG_DISABLED) : p.flags | MTP_FLAG_DISABLED;
    server->SetParamState(this, index, on ? 1 : 0);
}

void MT_RailSweep::SetLogicalState(int logical, bool on)
{
    SetIndexState(ParamIndex(logical), on);
}

void MT_RailSweep::UpdateParamStates(uint32_t railCount)
{
    // With no rail, every rail-dependent record is off. Steps are enabled only for interpolation
    // choice 0, and the tolerance only for choice 2.
    const bool any = railCount > 0;
    const bool fixed = kglChosen(rotationType, 3) == 2;
    const int interp = kglChosen(interpolation, 3);
    SetLogicalState(ROTATION, any);
    SetLogicalState(RAIL_USAGE, any);
    SetLogicalState(DIRECTION, any && fixed);
    SetLogicalState(POINT1, any && fixed && kglChosen(direction, 4) == 3);
    SetLogicalState(POINT2, any && fixed && kglChosen(direction, 4) == 3);
    SetLogicalState(INTERPOLATION, any);
    SetLogicalState(RAIL_STEPS, any && interp == 0);
    SetLogicalState(SWEEP_TOLERANCE, any && interp == 2);
}

void MT_RailSweep::GetRailOptions(RailOptions& options) const
{
    options.rotation1 = KitRotation(kglChosen(rotationType, 3));
    options.usage1 = kglChosen(railUsage, 3);
    options.morph1 = 0;
}

int MT_RailSweep::SkinSections(kglLKLD_NurbsSurfDesc* surface, kglNURBS* sections, uint32_t count)
{
    // The skin degree is the blend choice plus one, so choice 2 gives degree 3.
    skinDegree = kglChosen(blendDegree, 3) + 1;
    return MT_AdvancedSurfacing::SkinSections(surface, sections, count);
}

// Each closed profile is re-seamed to start where it comes nearest the first rail. Open profiles
// are left unchanged, and any failed conversion or solve returns 0.
int MT_RailSweep::SeatProfilesOnRail(kglNURBS* profileCurves, uint32_t count, kglNURBS& firstRail)
{
    if (firstRail.IsEmpty() || firstRail.IsDegenerate())
        return 0;
    IwBSplineCurve* rawRail = nullptr;
    if (!kglNurbsToIwCurve(&firstRail, &rawRail) || !rawRail)
        return 0;
    // The rail's kit curve is freed on every return.
    kglIwObjectPtr<IwBSplineCurve> rail(rawRail);
    for (uint32_t i = 0; i < count; i++) {
        kglNURBS& profile = profileCurves[i];
        if (!IsClosedCurve(profile))
            continue;
        IwBSplineCurve* raw = nullptr;
        if (!kglNurbsToIwCurve(&profile, &raw) || !raw)
            return 0;
        kglIwObjectPtr<IwCurve> kit(raw);
        const IwExtent1d interval = kit->GetNaturalInterval();
        IwSolutionArray solutions(8);
        if (kit->GlobalCurveSolve(interval, *rail, rail->GetNaturalInterval(), IW_SO_MINIMIZE,
                                  RailSweepModelTolerance(), nullptr, IwVector3d(), 0, solutions) != IW_SUCCESS)
            return 0;
        if (solutions.GetSize() > 0) {
            const double t = solutions[0].param;
            // A nearest point within a two-hundredth of the interval of an end keeps the seam
            // where it is. For example, on [0, 1] any t within 0.005 of 0 or 1 does.
            if (!interval.IsValueOnBoundary(t, interval.GetLength() / 200)) {
                IwCurve* moved = nullptr;
                if (static_cast<IwBSplineCurve*>(kit.get())->CreateBySplitAndJoinClosed(iwContext(), t, moved) !=
                    IW_SUCCESS)
                    return 0;
                // The split curve replaces the original, which the holder frees.
                kit.reset(moved);
            }
        }
        kglFastMesh<kglVector4> points;
        kglFastMesh<double> knots;
        int order = 0;
        // The profile record is rewritten from the kit curve, whether or not it was split.
        if (!kit || !kit->IsKindOf(IwBSplineCurve_TYPE) ||
            !kglNurbsFromIwCurve(static_cast<IwBSplineCurve*>(kit.get()), &points, &knots, &order) ||
            !profile.Set(points.GetItems(), knots.GetItems(), uint32_t(order), points.GetCount(), 0, nullptr, 3))
            return 0;
    }
    return 1;
}

int MT_RailSweep::BuildRailSweep(kglLKLD_NurbsSurfDesc* surface, kglNURBS* profileCurves, uint32_t profileCount,
                                 kglNURBS* railCurves, uint32_t railCount)
{
    // Profiles are seated only when there are rails; alignment runs in both cases.
    if (railCount > 0 && !SeatProfilesOnRail(profileCurves, profileCount, railCurves[0]))
        return 0;
    if (!AlignSections(profileCurves, profileCount, 1, 0))
        return 0;
    // The kit objects of this sweep go with its context; the holders free them on every path.
    IwContext ctx(1000, 200, 200, 200);
    std::vector<kglIwObjectPtr<IwBSplineCurve>> held;
    IwTA<IwCurve*> railList, profileList;
    IwTA<IwSurface*> railSurfaces;
    RailSweepKitCurves(railCurves, railCount, held, railList);
    RailSweepKitCurves(profileCurves, profileCount, held, profileList);
    IwExtent3d box;
    for (const auto& curve : held) {
        IwExtent3d one;
        if (curve->CalculateBoundingBox(curve->GetNaturalInterval(), one) != IW_SUCCESS)
            return 0;
        box = box.Union(one);
    }
    // The n-rail set-up takes one surface per rail; all of them are null here.
    for (ULONG i = 0; i < railList.GetSize(); i++)
        railSurfaces.Add(nullptr);
    // If nothing survives conversion, 1 is returned without writing the surface.
    if (railList.GetSize() == 0 || profileList.GetSize() == 0)
        return 1;

    // The page's tolerance is used only for interpolation choice 2; otherwise the model tolerance
    // is used. The negated comparison also catches NaN.
    double tolerance = kglChosen(interpolation, 3) == 2 ? sweepTolerance : RailSweepModelTolerance();
    // A file may hold what the page never lets through.
    if (!(tolerance >= kLeastSweepTolerance) || !std::isfinite(tolerance))
        tolerance = RailSweepModelTolerance();
    // Above a span of 100 the tolerance grows with the model. For example, a span of 500 and a
    // tolerance of 0.01 give 0.05, while a span of 50 leaves 0.01.
    const double span = box.GetSize().Length();
    if (span * tolerance / kSweepScaleSpan > tolerance)
        tolerance = span * tolerance / kSweepScaleSpan;
    builtTolerance = tolerance;

    RailOptions options;
    GetRailOptions(options);
    IwVector3d along(0, 0, 1);
    // Choice 0 aims along x and 1 along y. Choice 3 uses point2 minus point1, unless its squared
    // length is at most 1e-7 (points 1e-4 apart, for instance); every other case aims along z.
    switch (kglChosen(direction, 4)) {
        case 0: along = {1, 0, 0}; break;
        case 1: along = {0, 1, 0}; break;
        case 3: {
            const kglVector4 d = point2 - point1;
            if (d.x * d.x + d.y * d.y + d.z * d.z > kShortestDirection)
                along = {d.x, d.y, d.z};
            break;
        }
        default: break;
    }

    builtDirection = {along.x, along.y, along.z, 1};

    // Both sweepers get the same settings, but only one of them builds the surface.
    IwSurfaceSweeper two(tolerance, 1.0, 0.0, 0.0);
    IwNRailSweeper many(tolerance, 1.0);
    for (IwSurfaceSweeper* s : {&two, static_cast<IwSurfaceSweeper*>(&many)}) {
        s->SetProfileReApproxCtrlPoints(0);
        s->SetNumberRailSteps(ULONG(std::max(railSteps, 0)));
        s->SetRotationalSweep(rotationalSweep != 0);
        s->SetBlendDegree(ULONG(kglChosen(blendDegree, 3) + 1));
        s->SetUniformScaling(uniformScaling != 0);
        // Interpolation choice 0 sends 2 to the kit, and every other choice sends 0.
        s->SetSurfaceInterpolation(kglChosen(interpolation, 3) == 0 ? 2 : 0);
    }
    const bool firstClosed = profileList[0]->IsClosed(profileList[0]->GetNaturalInterval(), 0.0);
    const ULONG n = railList.GetSize();
    IwBSplineSurface* made = nullptr;
    IwStatus status;
    // One rail, or two rails with an open first profile, use the two-rail sweeper. Three or more
    // rails, or two rails with a closed first profile, use the n-rail sweeper.
    builtByNRail = !(n == 1 || (n == 2 && !firstClosed));
    if (!builtByNRail) {
        status = two.SetUpTwoRailSweep(ctx, railList[0], n > 1 ? railList[1] : nullptr, options.rotation1,
                                       options.rotation2, along, profileList, nullptr, nullptr, nullptr, nullptr);
        if (status == IW_SUCCESS) {
            // A missing right rail, as with a single rail, is skipped; each existing rail gets its
            // own morph type and usage.
            for (int r = 0; r < 2; r++) {
                IwSweepRail* rail = r == 0 ? two.GetLeftRail() : two.GetRightRail();
                if (!rail)
                    continue;
                rail->SetMorphType(r == 0 ? options.morph1 : options.morph2);
                rail->SetNumMorphControlPoints(0);
                rail->SetMorphFallOff(0);
                rail->SetMorphStrength(0.0);
                rail->SetRailUsage(r == 0 ? options.usage1 : options.usage2);
            }
            status = two.CreateRailSweep(ctx, made);
        }
    } else {
        IwTA<int> morphTypes, usages;
        IwTA<ULONG> morphPoints;
        IwTA<double> fallOffs, strengths, ones;
        // In the n-rail case every rail takes the first rail's morph type and usage, and every
        // profile gets weights of 1.
        for (ULONG i = 0; i < n; i++) {
            morphTypes.Add(options.morph1);
            morphPoints.Add(0);
            fallOffs.Add(0);
            strengths.Add(0.0);
            usages.Add(options.usage1);
        }
        for (ULONG i = 0; i < profileList.GetSize(); i++)
            ones.Add(1.0);
        status = many.SetUpNRailSweepCurves(ctx, railList, railSurfaces, options.rotation1, along, morphTypes,
                                            morphPoints, fallOffs, strengths, usages, profileList, ones, ones, 2, 1);
        if (status == IW_SUCCESS)
            status = many.CreateRailSweep(ctx, made);
    }
    // The holder frees the kit surface after it has been copied into the record.
    kglIwObjectPtr<IwBSplineSurface> swept(made);
    if (status != IW_SUCCESS || !swept)
        return 0;
    return WriteKitSurface(swept.get(), surface);
}
