// The birails: their parameters and answers, the rails read and joined when they change, the
// profile joined at every recompute, the sweep between the rails, its knot reduction and caps,
// and the two profile points drawn while the tool runs.
#include "tools/surfaces/MT_SurfBirail.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglCurveChains.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolInput.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/surfaces/kglIsoCurveCaps.h"
#include "tools/surfaces/kglSimplifySurface.h"
#include "tools/surfaces/kglSkinSections.h"

namespace {

constexpr uint32_t kBirailNameText = 15621, kBirailSubgroupText = 9031;
// One text per Option, in enum order.
constexpr uint32_t kBirailOptionTexts[MT_SurfBirail::OPTION_COUNT] = {16730, 16731, 17522, 17523, 17524, 17935};
// Curves shorter than this are passed over when rails and profiles are joined.
constexpr double kBirailDegenerate = 1e-6;
// Both rails closed, and the flag that keeps the profile's height.
constexpr int kBirailClosed = 1, kBirailKeepHeight = 2;
// The rules that take the rails' tessellation use this many steps.
constexpr uint32_t kBirailToleranceSections = 5;
// Floor for the chord tolerance in SectionCount, equal to the section tolerance's lower bound.
constexpr double kBirailFinestChord = 0.001;

kglLeafFilter birailCurveKinds[1] = {{0, kglCurveToolCurveKind, 0}};

const kglCurveToolClass birailClass{MT_SurfBirail::kToolId, kBirailNameText, kBirailSubgroupText, "icoSurfBirail", 0,
                                    MT_SurfBirail::kToolId, 0, false, false, false, 0, kglCurveToolSurfaceKind,
                                    MT_KIND_SURFACE, kglSurfacesGroupText};
const kglCurveToolClass birail576Class{MT_SurfBirail_576::kToolId, kBirailNameText, kBirailSubgroupText,
                                       "icoSurfBirail", 0, MT_SurfBirail_576::kToolId, 0, false, false, false, 0,
                                       kglCurveToolSurfaceKind, MT_KIND_SURFACE, kglSurfacesGroupText};

// The first birail stays out of the menus and counts sections on the rails made compatible; the
// later one counts them on the rails as read and sweeps open rails with chord-length parameters.
const MT_SurfBirail::Version firstBirail{birailClass, MT_SurfBirail::OPTION_COUNT - 1, true, 16, false, false, false};
// Fields follow Version's order: only this one counts all OPTION_COUNT options, so only it shows
// SWAP_POINTS, and it passes 8 instead of 16 as the open-rail flag.
const MT_SurfBirail::Version laterBirail{birail576Class, MT_SurfBirail::OPTION_COUNT, false, 8, true, true, true};

// How the chain's curves are taken: a rail's as stored (a closed pair is made periodic later,
// once), the profile's closed as their flags say and rational pieces approximated within the
// tolerance.
struct BirailPieces {
    // True copies points, knots and order straight from the description; false converts through
    // SetFromCurveDesc.
    bool asStored;
    const double* approximate;
};

// The curves of the list walked as one chain from its first curve, each usable curve appended to
// out, turned where the walk runs against it. False when an append fails or nothing was
// appended.
bool JoinBirailChain(kglLKLD_NurbsCurve& curves, kglNURBS& out, const BirailPieces& how)
{
    // Reset first, so an empty list or a chain of only skipped curves leaves out empty.
    out.Reset();
    if (curves.mshpCurves.GetCount() == 0)
        return false;
    kglCurveChainWalker walk;
    walk.Init(curves.GetDesc(0), 0);
    walk.Rewind();
    bool any = false;
    for (kglLKLD_NurbsCurveDesc* c = walk.GetCurrent(); c; c = walk.Next()) {
        // Curves with fewer than two points, degenerate or invalid ones are skipped rather than
        // failing the join; only a failed conversion or append fails it.
        if (c->mshPoints.GetCount() < 2 || c->IsDegenerate(kBirailDegenerate) || !c->IsValid(0))
            continue;
        kglNURBS piece;
        const bool taken = how.asStored ? piece.Set(c->mshPoints.GetItems(), c->mshKnots.GetItems(), uint32_t(c->nOrder),
                                                    c->mshPoints.GetCount(), 1, nullptr, 0)
                                        : piece.SetFromCurveDesc(c, 0);
        if (!taken)
            return false;
        if (how.approximate && piece.IsRational())
            piece.Approximate(*how.approximate);
        // GetEnd reports that the walk entered this curve at its end, so the piece is reversed to
        // keep the chain running one way.
        if (walk.GetEnd())
            piece.Reverse(0);
        if (!out.AppendCurve(piece))
            return false;
        any = true;
    }
    return any;
}

void TransformBirailCurve(kglNURBS& curve, const kglMatrix44& m)
{
    if (kglFastMesh<kglVector4>* points = curve.GetPoints())
        m.TransformPointsInPlace(points->GetItems(), points->GetCount());
}

// The curve's length before and after the parameter; false when the curve cannot be measured.
bool BirailLengthsAround(kglNURBS& curve, const kglVector4& picked, double tolerance, double& before,
                         double& after)
{
    kglNCurve whole, first, second;
    if (!whole.SetFromArrays(curve.GetPoints(), curve.GetUKnots(), curve.GetUOrder(), 0))
        return false;
    double t = 0, distance = 0;
    // The pick is projected to its closest parameter and the curve split there; the two lengths
    // tell which end the pick lies nearer.
    if (!whole.FindClosestPoint(picked, nullptr, 0, tolerance, &t, &distance) || !whole.Split(t, &first, &second))
        return false;
    before = first.GetLength(tolerance);
    after = second.GetLength(tolerance);
    return true;
}

}  // namespace

MT_SurfBirail::MT_SurfBirail() : MT_SurfBirail(firstBirail) {}

MT_SurfBirail_576::MT_SurfBirail_576() : MT_SurfBirail(laterBirail) {}

MT_SurfBirail::MT_SurfBirail(const Version& v)
    : kglSurfaceTool(v.toolClass, params, PARAM_COUNT), version(v)
{
    // Both tolerances start at the model tolerance; the reduction default is a tenth of it, 0.001
    // for a model tolerance of 0.01.
    const double tolerance = kglGetMain()->GetTolerance();
    sectionTolerance = simplifyTolerance = tolerance;
    defaultSimplifyTolerance = tolerance * 0.1;
    // Indexed by the parameter, which relies on PROFILE, RAIL1 and RAIL2 being 0 to 2.
    const uint32_t prompts[3][2] = {{15608, 15609}, {15610, 15611}, {15612, 15613}};
    for (int k = PROFILE; k <= RAIL2; k++) {
        kglSetObjectParam(params[k], prompts[k][0], MTP_FLAG_INPUT, birailCurveKinds);
        params[k].prompt = kglLoadString(prompts[k][1]);
    }
    keptTexts[0] = kglLoadString(15602);
    keptTexts[1] = kglLoadString(15603);
    kglSetChoiceParam(params[KEPT_CHOICE], 15614, keptChoice, keptTexts, keptStates, 2);
    params[KEPT_CHOICE].flags = MTP_FLAG_HIDDEN;
    kglSetDoubleParam(params[POINT1], 15615, 0, &fraction1, 0.01, 0.1);
    kglSetBounds(params[POINT1], true, 0, true, 1);
    kglSetDoubleParam(params[POINT2], 15616, 0, &fraction2, 0.01, 0.1);
    kglSetBounds(params[POINT2], true, 0, true, 1);
    for (int k = 0; k < RULE_COUNT; k++)
        ruleTexts[k] = kglLoadString(15604 + uint32_t(k));
    kglSetChoiceParam(params[SECTION_RULE], 15617, sectionRule, ruleTexts, ruleStates, RULE_COUNT);
    kglSetIntParam(params[PER_RAIL_POINT], 15604, &perRailPoint, 1, 10);
    kglSetIntParam(params[SECTION_COUNT], 15605, &sectionCount, 2, 10);
    kglSetDoubleParam(params[SECTION_TOLERANCE], 15607, 0, &sectionTolerance, 0.001, 0.01);
    kglSetBounds(params[SECTION_TOLERANCE], true, 0.001, false, 1.0);
    for (int k = 0; k < OPTION_COUNT; k++)
        optionTexts[k] = kglLoadString(kBirailOptionTexts[k]);
    // Only version.optionCount flags are offered, so the first birail shows five and hides
    // SWAP_POINTS.
    kglSetFlagsParam(params[OPTIONS], 16732, options, optionTexts, optionStates, version.optionCount);
    simplifyText = kglLoadString(17677);
    kglSetFlagsParam(params[SIMPLIFY], 0, &simplify, &simplifyText, &simplifyState, 1);
    params[SIMPLIFY].label = nullptr;
    kglSetDoubleParam(params[SIMPLIFY_TOLERANCE], 17678, MTP_FLAG_DISABLED, &simplifyTolerance, 0.0001, 0.001);
    kglSetBounds(params[SIMPLIFY_TOLERANCE], version.simplifyLowerBound, 1e-8, false, 0.1);
    inputNodes = slots;
    inputCount = 3;
}

MT_SurfBirail::~MT_SurfBirail()
{
    // Each input leaf drops this tool from its consumers, so no leaf keeps pointing at a deleted
    // tool; slots that are not leaves are passed over.
    for (kglNode* node : slots)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
}

kglCurveTool* MT_SurfBirail::Clone() const
{
    // version refers to one of the two static Versions, so its address tells which class to make.
    if (&version == &laterBirail)
        return new MT_SurfBirail_576;
    return new MT_SurfBirail;
}

kglLeaf* MT_SurfBirail::CurveInput(int param) const
{
    auto* leaf = dynamic_cast<kglLeaf*>(slots[param]);
    // A slot holding anything but a curve leaf counts as no input.
    return leaf && leaf->kindId == kglCurveToolCurveKind ? leaf : nullptr;
}

void MT_SurfBirail::ForgetResult()
{
    EmptyLeaf();
    // Dropping the unreduced copy keeps Resimplify from restoring a surface built from older
    // inputs.
    hasUnreduced = false;
}

kglRebuild MT_SurfBirail::Rebuild(int index)
{
    kglSetParamGreyed(*server, *this, params[SIMPLIFY_TOLERANCE], SIMPLIFY_TOLERANCE, !simplify);
    if (index == SECTION_COUNT)
        CapCount(sectionCount);
    // Reduces the current result again from its unreduced copy, ahead of the full recompute below.
    if (index == SIMPLIFY || index == SIMPLIFY_TOLERANCE)
        Resimplify();
    if (index == PROFILE || index == -1)
        kglTakeToolInput(*server, *this, params[PROFILE], slots[PROFILE]);
    for (int r = 0; r < 2; r++) {
        const int param = RAIL1 + r;
        // A rail not named by index keeps the curve read before.
        if (index != param && index != -1)
            continue;
        kglTakeToolInput(*server, *this, params[param], slots[param]);
        if (kglLeaf* leaf = CurveInput(param)) {
            kglRebuild read = ReadRail(r, *leaf);
            // Kept and Refused end the recompute here; Kept leaves the last result in place.
            if (read != kglRebuild::Rebuilt)
                return read;
        }
    }
    for (int param : {PROFILE, RAIL1, RAIL2}) {
        kglLeaf* leaf = CurveInput(param);
        auto* data = leaf ? reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
        // A missing input, one without curves or a rail that joined to nothing empties the result,
        // which still counts as rebuilt; param - RAIL1 maps RAIL1 and RAIL2 to rails 0 and 1.
        if (!data || data->mshpCurves.GetCount() == 0 || (param != PROFILE && rails[param - RAIL1].curve.IsEmpty())) {
            ForgetResult();
            return kglRebuild::Rebuilt;
        }
    }
    return Build();
}

kglRebuild MT_SurfBirail::ReadRail(int r, kglLeaf& leaf)
{
    Rail& rail = rails[r];
    rail.data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf.SendKernel(LK_MSG_GET_DATA));
    kglLKLD_NurbsCurve copy;
    // Cleanup works on a copy, so RemoveDegenerate and FindJoins leave the leaf's own data as it
    // was.
    if (!rail.data || !copy.Copy(rail.data))
        return kglRebuild::Kept;
    copy.RemoveDegenerate();
    if (copy.mshpCurves.GetCount() == 0)
        return kglRebuild::Kept;
    // Joins found within the model tolerance let the walk pass from one curve to the next.
    copy.FindJoins(kglGetMain()->GetTolerance(), 0);
    if (!JoinBirailChain(copy, rail.curve, {true, nullptr})) {
        rail.curve.Reset();
        ForgetResult();
        return kglRebuild::Refused;
    }
    // Closed only when the leaf holds a single periodic curve; a loop of several curves counts as
    // open.
    rail.closed = rail.data->mshpCurves.GetCount() == 1 && (rail.data->GetDesc(0)->nFlags & NURBS_DESC_PERIODIC) != 0;
    kglMatrix44 global;
    leaf.GetGlobalMatrix(&global, 0);
    // The joined rail is kept in world coordinates; Sweep carries a copy into the result's frame.
    TransformBirailCurve(rail.curve, global);
    if (pickedAt)
        OrientRail(r, *pickedAt);
    return kglRebuild::Rebuilt;
}

void MT_SurfBirail::OrientRail(int r, const kglVector4& picked)
{
    double before = 0, after = 0;
    if (!kglFinite3(picked) ||
        !BirailLengthsAround(rails[r].curve, picked, kglGetMain()->GetTolerance(), before, after))
        return;
    // A pick nearer the end reverses the rail: a length of 9 before and 1 after sets the reverse
    // flag, so Sweep runs the rail from the picked end.
    options[REVERSE_RAIL1 + r] = after < before;
    server->RefreshParam(this, OPTIONS, 0);
}

kglRebuild MT_SurfBirail::Build()
{
    // Emptied first, so every failure below leaves an empty result rather than the previous
    // surface.
    ForgetResult();
    kglLKLD_NurbsSurfDesc* made = Surface();
    if (!made) {
        ForgetResult();
        return kglRebuild::Refused;
    }
    kglMatrix44 toResult;
    resultLeaf->GetGlobalMatrix(&toResult, 0);
    // The inverse of the result leaf's global matrix carries world coordinates into the result's
    // frame.
    toResult.InvertInPlace();

    // The profile's curves cleaned up and carried into the result's frame as a skin section.
    kglSkinSectionSet section;
    kglNode* profileNode = slots[PROFILE];
    if (!section.Build(&profileNode, 1, toResult, nullptr, nullptr, nullptr, nullptr)) {
        ForgetResult();
        return kglRebuild::Refused;
    }
    kglNURBS profile;
    const double tolerance = kglGetMain()->GetTolerance();
    if (section.count == 0 || !JoinBirailChain(section.curves[0], profile, {false, &tolerance})) {
        ForgetResult();
        // No section means nothing to sweep and an empty but rebuilt result; a failed join
        // refuses.
        return section.count == 0 ? kglRebuild::Rebuilt : kglRebuild::Refused;
    }
    if (profile.IsDegenerate()) {
        ForgetResult();
        return kglRebuild::Rebuilt;
    }
    kglLKLD_NurbsSurfDesc& surface = *made;
    if (!Sweep(surface, profile, toResult)) {
        ForgetResult();
        return kglRebuild::Refused;
    }
    // The copy taken before reduction lets Resimplify reduce again with another tolerance without
    // sweeping anew.
    unreduced = surface;
    hasUnreduced = true;
    // Reduction always runs, with the default tolerance while simplify is off.
    kglSimplifySurface(surface, ReduceTolerance());
    // end 0 caps the start and 1 the end, each only when its option is set.
    for (int end : {0, 1})
        if (options[end ? CAP_END : CAP_START])
            kglCapSurfaceEnds({&surface}, end, *resultLeaf);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

bool MT_SurfBirail::Sweep(kglLKLD_NurbsSurfDesc& surface, kglNURBS& profile, const kglMatrix44& toResult)
{
    kglNURBS r1, r2;
    // Copies, so transforming, reversing and making compatible leave the stored world rails
    // unchanged.
    if (!r1.Copy(rails[0].curve) || !r2.Copy(rails[1].curve))
        return false;
    kglNURBS* both[2] = {&r1, &r2};
    for (int r = 0; r < 2; r++) {
        TransformBirailCurve(*both[r], toResult);
        if (options[REVERSE_RAIL1 + r])
            both[r]->Reverse(0);
    }
    // A closed rail is stored laid out for periodic closing: closed here, it takes its whole
    // shape, also beside an open rail.
    for (int r = 0; r < 2; r++)
        if (rails[r].closed) {
            // Made periodic and then cut to its whole domain, so a closed rail sweeps its full
            // loop whether or not the other rail is closed.
            both[r]->MakePeriodic(0);
            double t0 = 0, t1 = 0;
            both[r]->GetUDomain(&t0, &t1);
            both[r]->ExtractDomain(t0, t1, 0, 0);
        }
    const bool closed = rails[0].closed && rails[1].closed;

    // Fractions outside the domain (a damaged file's) sweep nothing.
    if (!(fraction1 >= 0 && fraction1 <= 1 && fraction2 >= 0 && fraction2 <= 1))
        return false;
    // The fractions map into the profile's domain: with domain 2 to 6, fraction 0.25 evaluates at
    // 3. p1 and p2 are in the result's frame because the profile is.
    double lo = 0, hi = 0;
    profile.GetUDomain(&lo, &hi);
    profile.Prepare();
    const bool evaluated = profile.EvaluateCurvePoint(lo + fraction1 * (hi - lo), &p1) &&
                           profile.EvaluateCurvePoint(lo + fraction2 * (hi - lo), &p2);
    profile.Unprepare();
    if (!evaluated)
        return false;

    // The later version counts on the rails as read, before compatibility can change their control
    // points; the first counts afterwards, which matters to the per-point rule.
    uint32_t n = version.countsBeforeCompatible ? SectionCount(r1, r2) : 0;
    if (!kglNurbsMakeCompatiblePtrs(both, 2))
        return false;
    if (!version.countsBeforeCompatible)
        n = SectionCount(r1, r2);
    // Both closed gives 1, otherwise the version's open-rail flag; keep-height adds 2, so open
    // rails with it pass 8 | 2 = 10 in the later version.
    int flags = closed ? kBirailClosed : version.openRailsFlag;
    if (options[KEEP_HEIGHT])
        flags |= kBirailKeepHeight;
    // A first-version tool cannot swap: its option count stops before SWAP_POINTS.
    const bool swapped = version.optionCount > SWAP_POINTS && options[SWAP_POINTS];
    kglVector4 first = swapped ? p2 : p1, second = swapped ? p1 : p2;

    kglNURBS swept;
    kglAttachNet(swept, surface);
    if (!swept.Birail(&profile, &r1, &r2, n, flags, &first, &second) || swept.GetNumU() < 2 || swept.GetNumV() < 2)
        return false;
    // The flags are replaced: periodic in v only when both rails are closed.
    surface.nFlags = closed ? NURBS_DESC_PERIODIC_V : 0;
    return kglTakeNetShape(surface, swept);
}

uint32_t MT_SurfBirail::SectionCount(kglNURBS& r1, kglNURBS& r2)
{
    // Cleared first, so a count rule leaves no tessellation tolerance on the rails.
    r1.pKitChordTolerance = r2.pKitChordTolerance = nullptr;
    int64_t n = kBirailToleranceSections;
    if (sectionRule[PER_POINT_RULE])
        n = int64_t(perRailPoint) * std::max(r1.GetNumU(), r2.GetNumU());
    else if (sectionRule[FIXED_RULE])
        n = sectionCount;
    else {
        chordTolerance = sectionRule[MODEL_TOLERANCE_RULE] ? kglGetMain()->GetTolerance() : sectionTolerance;
        // The section tolerance's lower bound also holds for a value no page checked.
        if (!(chordTolerance >= kBirailFinestChord))
            chordTolerance = kBirailFinestChord;
        r1.pKitChordTolerance = r2.pKitChordTolerance = &chordTolerance;
    }
    // Clamped to at least one section and at most kglMostNetPoints; a count of 0 becomes 1.
    return uint32_t(std::clamp<int64_t>(n, 1, kglMostNetPoints));
}

double MT_SurfBirail::ReduceTolerance() const
{
    const double tolerance = simplify ? simplifyTolerance : defaultSimplifyTolerance;
    // Zero, negative, infinite or NaN values fall back to the default: simplify on with a
    // tolerance of 0 reduces with the default.
    return tolerance > 0 && std::isfinite(tolerance) ? tolerance : defaultSimplifyTolerance;
}

void MT_SurfBirail::Resimplify()
{
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(resultLeaf->SendKernel(LK_MSG_GET_DATA));
    // Only a result of exactly one valid surface with a valid unreduced copy is reduced again
    // here; otherwise nothing happens.
    if (!data || !hasUnreduced || data->mshpSurfs.GetCount() != 1 || !data->mshpSurfs[0]->IsValid(0) ||
        !unreduced.IsValid(0))
        return;
    // Progress events are sent only while simplify is on.
    kglWorld* world = simplify ? server->GetWorld() : nullptr;
    if (world)
        world->NotifyEvent(0, kglMsgArg(u"Simplify"), 1);
    kglLKLD_NurbsSurfDesc& surface = *data->mshpSurfs[0];
    // If the copy fails, the surface stays as it was and is not reduced.
    if (surface.Copy(unreduced, nullptr))
        kglSimplifySurface(surface, ReduceTolerance());
    if (world) {
        world->NotifyEvent(1, 0, 0);
        world->NotifyEvent(2, 0, 0);
    }
}

void MT_SurfBirail::DrawFeedback(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(0);
    d.VertexColor(world.colors.color14);
    d.BeginPrimitive(kglLX_Points, 2);
    d.AddVertex(p1);
    d.AddVertex(p2);
    d.EndPrimitive();
    world.EndHighlight();
}

void MT_SurfBirail::InputDeleted(kglNode* node)
{
    bool cleared[3] = {};
    // Every slot is cleared before any message goes out, so a change handler finds all deleted
    // inputs already forgotten; cleared is indexed by param because PROFILE to RAIL2 are 0 to 2.
    for (int param : {PROFILE, RAIL1, RAIL2})
        cleared[param] = kglForgetDeletedInput(params[param], slots[param], intptr_t(node));
    for (int param : {PROFILE, RAIL1, RAIL2})
        if (cleared[param])
            Send(MT_MSG_CHANGED, param);
}

intptr_t MT_SurfBirail::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_NO_MENU: return version.outOfMenus;
        case MT_MSG_COPY_MATRIX: CopyMatrixToWorld(); return 0;
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_REJECT_PICK:
            // The later version rejects a rail pick whose object is already the other rail; the
            // first passes the message on to DefaultProc.
            if (!version.refusesOtherRail)
                break;
            if (a == RAIL1)
                return b && reinterpret_cast<void*>(b) == params[RAIL2].value;
            if (a == RAIL2)
                return b && reinterpret_cast<void*>(b) == params[RAIL1].value;
            return 0;
        default: break;
    }
    return DefaultProc(message, a, b);
}
