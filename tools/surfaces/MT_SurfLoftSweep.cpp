// The lofts' recompute: the path curve from the path leaf, the sections in the order of their
// positions, each loop index aligned and swept piece by piece with the sections anchored and
// turned, the results knot-reduced and capped, and the seam markers on the result.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "core/kglMem.h"
#include "core/kglPtrMesh.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/MT_SurfLoft.h"
#include "tools/surfaces/kglAlignSkinSections.h"
#include "tools/surfaces/kglIsoCurveCaps.h"
#include "tools/surfaces/kglSeamMarkers.h"
#include "tools/surfaces/kglSimplifySurface.h"
#include "tools/surfaces/kglSkinSections.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

constexpr uint32_t kLoftCaption = 15635;
// Squared length at or under which a vector counts as zero, for point gaps and cross products
// alike: points 1e-4 apart give 1e-8, so they count as one point.
constexpr double kLoftShortSquared = 1e-7;
// Seam markers sit on the result's iso-curves rebuilt within this share of their size.
constexpr double kLoftMarkerTolerance = 0.01;
// The first version draws its compatible profiles in this many steps.
constexpr uint32_t kLoftProfileSteps = 32;

// The main object's model tolerance, or 0.001 when there is no main object; it is used for
// rational path pieces and for tolerant profile compatibility.
double LoftModelTolerance()
{
    kglMain* main = kglGetMain();
    return main ? main->GetTolerance() : 0.001;
}

// The unit normal of the plane of the profile's control points: from the first point, the next
// one away from it and the next one off their line. False when the points span no plane.
bool LoftProfileNormal(kglNURBS& profile, kglVector4& normal)
{
    const kglFastMesh<kglVector4>& p = *profile.GetPoints();
    const uint32_t n = p.GetCount();
    // k skips every point lying on the first one, so the first edge has a usable length; with
    // fewer than two distinct points the search below never runs and the result is false.
    uint32_t k = 1;
    while (k < n && kglVec3LengthSq(p[k] - p[0]) <= kLoftShortSquared)
        k++;
    // Only x, y and z enter the test. Example: points (0,0,0), (1,0,0), (2,0,0), (1,1,0) give k =
    // 1, then j = 2 is collinear with a zero cross, then j = 3 gives cross (0,0,1), which becomes
    // the normal.
    for (uint32_t j = k + 1; j < n; j++) {
        const kglVector4 c = kglVec3Cross(p[k] - p[0], p[j] - p[0]);
        if (kglVec3LengthSq(c) > kLoftShortSquared) {
            normal = kglUnitVector(c);
            return true;
        }
    }
    return false;
}

// The profile turned by the angle (degrees) about its plane normal through the anchor; a
// profile that spans no plane stays as it is.
void TurnLoftProfile(kglNURBS& profile, const kglVector4& anchor, double degrees)
{
    kglVector4 normal;
    // A zero angle returns before any normal is looked for, leaving the profile untouched.
    if (degrees == 0 || !LoftProfileNormal(profile, normal))
        return;
    // The three steps build a rotation centred on the anchor: move there, turn about the normal,
    // move back.
    kglMatrix44 turn;
    turn.Translate(anchor);
    turn.RotateAxisDeg(normal, degrees);
    turn.Translate(-anchor);
    kglFastMesh<kglVector4>& points = *profile.GetPoints();
    for (kglVector4& p : points) {
        // The weight is saved and put back so only the position turns, whatever the transform
        // writes into w.
        const double w = p.w;
        turn.TransformPointsInPlace(&p, 1);
        p.w = w;
    }
}

// The anchor of a section by the choice: the point at the parameter on the first piece whose
// knot range holds it, the centre of the box of all its control points, or its leaf's origin.
kglVector4 LoftAnchor(kglSafeMesh<kglNURBS>& pieces, int choice, double parameter, const kglVector4& origin)
{
    if (choice == 2)
        return origin;
    // Choice 0 tries the parameter first; when no piece's domain holds it or evaluation fails, it
    // falls through to the box centre, as choice 1 or any other value does.
    if (choice == 0) {
        for (kglNURBS& piece : pieces) {
            double a = 0, b = 0;
            piece.GetUDomain(&a, &b);
            if (parameter < a || parameter > b)
                continue;
            kglVector4 p{0, 0, 0, 1};
            piece.Prepare();
            const int found = piece.EvaluateCurvePoint(parameter, &p);
            piece.Unprepare();
            if (found)
                return {p.x, p.y, p.z, 1};
        }
    }
    // The box starts inverted so the first control point sets both corners. Example: points
    // (0,0,0) and (2,4,6) give centre (1,2,3).
    kglVector4 low{HUGE_VAL, HUGE_VAL, HUGE_VAL, 1}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, 1};
    for (kglNURBS& piece : pieces)
        for (const kglVector4& p : *piece.GetPoints()) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 1};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 1};
        }
    // A box still inverted means the pieces had no control points at all, so the leaf origin is
    // used.
    if (low.x > high.x)
        return origin;
    return {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2, 1};
}

}  // namespace

intptr_t MT_SurfLoft::Recompute(uint32_t message, int index)
{
    // Without a server, result leaf or data nothing is rebuilt and 0 is returned.
    if (!server || !resultLeaf || !data)
        return 0;
    // The result is invalidated before inputs are taken, so a failed TakeInputs still returns 1
    // with the result marked out of date.
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    if (!TakeInputs(index))
        return 1;
    // Index -1 stands for every parameter; the path parameter is then rewritten to the followed
    // node.
    if (index == PATH || index == -1) {
        TakeFollowed(static_cast<kglNode*>(params[PATH].value));
        params[PATH].value = followed;
    }
    TakeSectionEdit(index);
    // Profiles from the previous build are dropped so DrawProfiles shows only those made by this
    // one.
    compatibleProfiles.clear();
    kglWorld* world = server->GetWorld();
    if (world)
        world->NotifyEvent(0, kglMsgArg(kglLoadString(kLoftCaption)), 0);
    // The leaf is emptied before building and again on failure, so a build that stops midway
    // leaves no partial surfaces.
    EmptyLeaf();
    if (!Build(message))
        EmptyLeaf();
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    // Changed runs after the second invalidate, so dependants hear of the change only once the new
    // result is in place; event 2 then closes the progress opened by event 0.
    Changed(message);
    if (world)
        world->NotifyEvent(2, 0, 0);
    return 1;
}

void MT_SurfLoft::Changed(uint32_t message)
{
    kglPropagateUpdate(resultLeaf, message);
}

int MT_SurfLoft::SweepOptions(bool closedPath) const
{
    // Bit 1 of the sweep options marks a closed path; SweepPieces adds bit 2 for frame[1].
    return closedPath ? 1 : 0;
}

bool MT_SurfLoft::BuildPath(uint32_t message, kglNURBS& path, bool& closed)
{
    // Only a leaf of the curve tool's curve kind serves as a path; otherwise the result's matrix
    // is reset to identity and nothing is built.
    auto* leaf = dynamic_cast<kglLeaf*>(followed);
    if (!leaf || leaf->kindId != kglCurveToolCurveKind) {
        resultLeaf->matrix.SetIdentity();
        return false;
    }
    kglMatrix44 global;
    leaf->GetGlobalMatrix(&global, 0);
    kglPlaceAtGlobal(resultLeaf, global);
    auto* curves = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!curves)
        return false;
    uint32_t pieces = 0, periodic = 0;
    path.Reset();
    for (uint32_t i = 0; i < curves->mshpCurves.GetCount(); i++) {
        kglLKLD_NurbsCurveDesc* desc = curves->mshpCurves[i];
        kglNURBS piece;
        if (!desc || !kglLeafCurveRecord(*leaf, *desc, i, piece))
            continue;
        // A periodic record is made periodic and then trimmed to its domain; either step failing
        // fails the whole path.
        if (desc->nFlags & NURBS_DESC_PERIODIC) {
            periodic++;
            double t0 = 0, t1 = 0;
            if (!piece.MakePeriodic(0) || (piece.GetUDomain(&t0, &t1) == 1 && !piece.ExtractDomain(t0, t1, 0, 0)))
                return false;
        }
        // Pieces with any weight other than one are approximated within the model tolerance first;
        // a failing approximation or append fails the path.
        if ((kglHasNonUnitWeight(*piece.GetPoints()) && !piece.Approximate(LoftModelTolerance())) ||
            !path.AppendCurve(piece))
            return false;
        pieces++;
    }
    // Skipped records do not count; no usable piece or fewer than two control points means no
    // path.
    if (pieces == 0 || path.GetNumU() < 2)
        return false;
    // The path counts as closed only when it is a single periodic record.
    closed = pieces == 1 && periodic == 1;
    // Order below 3 is raised to 3, so a polyline path becomes at least quadratic.
    if (path.GetUOrder() < 3 && !path.ElevateDegree(int(3 - path.GetUOrder())))
        return false;
    // 2 while the user is dragging, otherwise 16, 8 or 4 by the first sampling flag set from the
    // highest. Example: 10 control points with only sampling[1] set give 9 * 8 + 1 = 73 steps.
    const uint32_t perSpan = message == MT_MSG_CHANGING ? 2 : sampling[2] ? 16 : sampling[1] ? 8 : 4;
    path.SetCurveSteps((path.GetNumU() - 1) * perSpan + 1);
    return true;
}

std::vector<uint32_t> MT_SurfLoft::SweepOrder() const
{
    // Indices are sorted rather than sections, so flips, seams and angles stay addressed by list
    // entry; the stable sort keeps equal positions in list order: positions {0.5, 0, 0.5} give {1,
    // 0, 2}.
    std::vector<uint32_t> order(list.GetCount());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b) { return positions[a] < positions[b]; });
    return order;
}

bool MT_SurfLoft::Build(uint32_t message)
{
    kglNURBS path;
    bool closed = false;
    if (!BuildPath(message, path, closed) || list.GetCount() < 2 || !FitSectionLists())
        return false;
    const std::vector<uint32_t> order = SweepOrder();
    const uint32_t n = uint32_t(order.size());
    std::vector<kglNode*> leaves(n);
    // Every built flag starts at 2; an entry still at 2 after set.Build is treated as a section
    // that was not built and is left out below.
    std::vector<unsigned char> sectionFlips(n), built(n, 2);
    std::vector<double> sectionSeams(n);
    std::vector<kglVector4> origins(n);
    for (uint32_t k = 0; k < n; k++) {
        leaves[k] = list[order[k]];
        sectionFlips[k] = SectionFlip(order[k]);
        sectionSeams[k] = SectionSeam(order[k]);
    }
    // The inverse of the result's global matrix brings each section into the result leaf's space.
    kglMatrix44 toResult;
    resultLeaf->GetGlobalMatrix(&toResult, 0);
    toResult.InvertInPlace();
    kglSkinSectionSet set;
    kglSkinSectionChains chains;
    if (!set.Build(leaves.data(), n, toResult, sectionFlips.data(), sectionSeams.data(), origins.data(),
                   built.data()) ||
        set.count < 2 || !chains.Init(set))
        return false;
    // The list entry, position and angle of every section that was built, in sweeping order.
    std::vector<uint32_t> entry;
    std::vector<double> at, turn;
    for (uint32_t k = 0; k < n; k++)
        if (built[k] != 2) {
            entry.push_back(order[k]);
            at.push_back(positions[order[k]]);
            turn.push_back(angles[order[k]]);
        }
    kglPtrMesh<kglNCurve*> seamCurves;
    std::vector<kglLKLD_NurbsSurfDesc*> all;
    const bool automatic = AutomaticSeams();
    // One pass per loop index, up to LoopsLofted of the fewest loops any section has; each pass
    // aligns that loop's chains, optionally joins pieces and sweeps them.
    for (uint32_t m = 0; m < LoopsLofted(set.minLoops); m++) {
        if (!kglAlignSkinSections(chains, m, seamCurves, automatic))
            return false;
        if (JoinsPieces())
            chains.JoinEach();
        // Seams are reported only once, from the first loop's alignment, and only when chosen
        // automatically; entry maps each built section back to its list entry.
        if (m == 0 && automatic)
            SeamsFound(set.seams.get(), entry);
        std::vector<kglLKLD_NurbsSurfDesc*> made;
        // Chain parameters are unified before sweeping so matching pieces can be made compatible.
        if (!kglNurbsUnifyChainParams(chains.chains.get(), chains.count) ||
            !SweepPieces(chains.chains.get(), chains.count, at.data(), turn.data(), origins.data(), path, closed, made))
            return false;
        // LoopSwept sees only this loop's surfaces; AllSwept later gets every surface of every
        // loop.
        LoopSwept(made);
        all.insert(all.end(), made.begin(), made.end());
    }
    AllSwept(all);
    return true;
}

bool MT_SurfLoft::SweepPieces(kglSafeMesh<kglNURBS>* chains, uint32_t n, const double* sweptPositions,
                              const double* sweptAngles, const kglVector4* origins, kglNURBS& path, bool closed,
                              std::vector<kglLKLD_NurbsSurfDesc*>& made)
{
    // The first section closes the list as one more profile at the path's end.
    std::vector<kglVector4> anchors(n + 1);
    // Position 1.0 and the first angle are added so the wrapped first section sits at the path's
    // end. Example: sections at 0, 0.4 and 0.7 give at = {0, 0.4, 0.7, 1}.
    std::vector<double> at(sweptPositions, sweptPositions + n), turn(sweptAngles, sweptAngles + n);
    at.push_back(1.0);
    turn.push_back(sweptAngles[0]);
    // anchor[0] picks the point at anchorParameter, else anchor[2] the leaf origin, else the box
    // centre.
    const int choice = anchor[0] ? 0 : anchor[2] ? 2 : 1;
    for (uint32_t i = 0; i <= n; i++)
        anchors[i] = LoftAnchor(chains[i % n], choice, anchorParameter, origins[i % n]);
    // On an open path only the n real sections are swept, though the extra profile still takes
    // part in making them compatible.
    const uint32_t swept = closed ? n + 1 : n;
    const int options = (frame[1] ? 2 : 0) | SweepOptions(closed);
    // One sweep per piece of the first chain; piece s of every chain forms one set of profiles.
    for (uint32_t s = 0; s < chains[0].GetCount(); s++) {
        std::vector<kglNURBS> profiles(n + 1);
        for (uint32_t i = 0; i <= n; i++)
            profiles[i] = chains[i % n][s];
        // compatibility[0] asks for exact compatibility, otherwise within compatibleTolerance when
        // compatibility[2] is set, else within the model tolerance.
        const int compatible = compatibility[0] ? kglNurbsMakeCompatible(profiles.data(), n + 1)
                                                : kglNurbsMakeCompatibleTol(profiles.data(), n + 1,
                                                                            compatibility[2] ? compatibleTolerance
                                                                                             : LoftModelTolerance());
        if (!compatible)
            return false;
        // Turning comes after compatibility and before ProfilesMade, so the drawn profiles show
        // the turned shapes.
        for (uint32_t i = 0; i < swept; i++)
            TurnLoftProfile(profiles[i], anchors[i], turn[i]);
        ProfilesMade(profiles, swept);
        // A new surface record is asked of the result leaf's kernel; the sweep is attached to it
        // so the swept net lands in that record.
        auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        if (!surface)
            return false;
        kglNURBS sweep;
        kglAttachNet(sweep, *surface);
        // A sweep with no U points or fewer than two V points counts as failed.
        if (!sweep.Sweep(profiles.data(), at.data(), anchors.data(), swept, &path, nullptr, nullptr, options,
                         nullptr) ||
            sweep.GetNumU() == 0 || sweep.GetNumV() < 2)
            return false;
        // The U knots are mapped onto the range 0 to 1.
        kglRemapValues(surface->mshKnotsU.GetItems(), int(surface->mshKnotsU.GetCount()), 0, 1);
        // A closed path gives a surface periodic in V; earlier flags on the record are replaced.
        surface->nFlags = closed ? NURBS_DESC_PERIODIC_V : 0;
        if (!kglTakeNetShape(*surface, sweep))
            return false;
        Simplify(*surface);
        made.push_back(surface);
    }
    return true;
}

void MT_SurfLoft::ProfilesMade(const std::vector<kglNURBS>& profiles, uint32_t count)
{
    // Only the first count profiles are kept, so on an open path the wrapped extra profile is not
    // drawn.
    compatibleProfiles.emplace_back(profiles.begin(), profiles.begin() + count);
}

void MT_SurfLoft::DrawProfiles()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !resultLeaf || !server->IsToolInteractive(this))
        return;
    kglLorix& d = *display;
    kglMatrix44 global;
    resultLeaf->GetGlobalMatrix(&global, 1);
    d.PushMatrix();
    d.MultMatrix(global);
    d.PushAndEnableService(kglLX_Lighting, 0);
    world->BeginHighlight(2);
    d.VertexColor({1, 1, 0, 1});
    for (std::vector<kglNURBS>& piece : compatibleProfiles)
        for (kglNURBS& profile : piece) {
            // Each profile is drawn as a line strip of 33 evenly spaced parameters across its
            // domain; a point that fails to evaluate is left out.
            profile.SetCurveSteps(kLoftProfileSteps);
            profile.Prepare();
            d.BeginPrimitive(kglLX_LineStrip, kLoftProfileSteps + 1);
            for (uint32_t i = 0; i <= kLoftProfileSteps; i++) {
                kglVector4 p;
                if (profile.EvaluateCurvePoint(profile.dU0 + (profile.dU1 - profile.dU0) * i / kLoftProfileSteps, &p))
                    d.AddVertex(p);
            }
            d.EndPrimitive();
            profile.Unprepare();
        }
    world->EndHighlight();
    d.PopService(kglLX_Lighting);
    d.PopMatrix();
}

intptr_t MT_SurfLoft_499::Recompute(uint32_t message, int index)
{
    if (!server || !resultLeaf || !data)
        return 0;
    // Resimplify runs first because it needs the unreduced copies from the last build, which are
    // cleared next and refilled by Simplify during the rebuild.
    if (index == SIMPLIFY || index == SIMPLIFY_TOL)
        Resimplify();
    unreduced.clear();
    // The simplify tolerance is greyed out whenever simplification is off.
    kglSetParamGreyed(*server, *this, params[SIMPLIFY_TOL], SIMPLIFY_TOL, !simplify);
    return MT_SurfLoft::Recompute(message, index);
}

void MT_SurfLoft_499::Changed(uint32_t message)
{
    NotifyChanged(resultLeaf, message);
}

void MT_SurfLoft_499::SeamsFound(const double* seamsOfSections, const std::vector<uint32_t>& entryOfSection)
{
    // Seams arrive in built-section order; entryOfSection maps each back to its list entry, so
    // unbuilt entries keep their old seam.
    for (size_t s = 0; s < entryOfSection.size(); s++)
        seams[entryOfSection[s]] = seamsOfSections[s];
    const int at = Current();
    // The seam parameter shows the current entry's seam, or 0 when no entry is current.
    seam = at >= 0 ? seams[uint32_t(at)] : 0;
    server->RefreshParam(this, SEAM, 0);
}

void MT_SurfLoft_499::LoopSwept(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces)
{
    // Caps go on each loop's surfaces as made, or, when CapsPerLoop is false, on all surfaces at
    // once in AllSwept.
    if (CapsPerLoop())
        Cap(surfaces);
}

void MT_SurfLoft_499::AllSwept(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces)
{
    // The count lets Resimplify and DrawSeams act only while the leaf holds exactly this build's
    // surfaces.
    surfacesMade = uint32_t(surfaces.size());
    if (!CapsPerLoop())
        Cap(surfaces);
}

void MT_SurfLoft_499::Simplify(kglLKLD_NurbsSurfDesc& surface)
{
    // A pre-reduction copy is kept only when copying succeeds; a failed copy leaves unreduced
    // shorter than surfacesMade, which stops Resimplify.
    auto copy = std::make_unique<kglLKLD_NurbsSurfDesc>();
    if (copy->Copy(surface, nullptr))
        unreduced.push_back(std::move(copy));
    kglSimplifySurface(surface, simplify ? simplifyTolerance : defaultSimplifyTolerance);
}

void MT_SurfLoft_499::Resimplify()
{
    const uint32_t n = uint32_t(unreduced.size());
    // Copies must exist, match the number of surfaces built and not outnumber the leaf's surfaces.
    if (n == 0 || n != surfacesMade || data->mshpSurfs.GetCount() < n)
        return;
    kglWorld* world = server->GetWorld();
    const bool shown = world && simplify;
    // Progress events go out only when simplification is on: 0 with the count, 1 after each
    // surface, 2 at the end.
    if (shown)
        world->NotifyEvent(0, kglMsgArg(u"Simplify"), n);
    for (uint32_t i = 0; i < n; i++) {
        kglLKLD_NurbsSurfDesc& surface = *data->mshpSurfs[i];
        // Each surface is restored from its unreduced copy before reducing, so repeated tolerance
        // changes never compound.
        if (surface.Copy(*unreduced[i], nullptr))
            kglSimplifySurface(surface, simplify ? simplifyTolerance : defaultSimplifyTolerance);
        if (shown)
            world->NotifyEvent(1, i + 1, 0);
    }
    if (shown)
        world->NotifyEvent(2, 0, 0);
}

void MT_SurfLoft_499::Cap(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces)
{
    // End 0 is the start cap and end 1 the end cap, each made only when its option is set.
    for (int end : {0, 1})
        if (options[end ? CAP_END : CAP_START])
            kglCapSurfaceEnds(surfaces, end, *resultLeaf);
}

void MT_SurfLoft_499::DrawSeams()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !resultLeaf || !data || !server->IsToolInteractive(this) ||
        data->mshpSurfs.GetCount() != surfacesMade)
        return;
    // Each section's seam: parameter 0 of the first iso-curve through its position that holds it.
    std::vector<kglVector4> points;
    // Each position is an iso-parameter in direction 0; positions with no such point get no
    // marker.
    for (double v : positions)
        for (uint32_t s = 0; s < surfacesMade; s++) {
            kglNSurface surface;
            kglNCurve iso;
            double t0 = 0, t1 = 0, p[3];
            if (!surface.SetFromSurfDesc(data->mshpSurfs[s]) || !surface.ExtractIsoCurve(v, 0, &iso) ||
                !iso.RebuildToTolerance(kLoftMarkerTolerance) || !iso.GetDomain(&t0, &t1) || t0 > 0 || t1 < 0 ||
                !iso.Evaluate(0, p, nullptr, nullptr))
                continue;
            points.push_back({p[0], p[1], p[2], 1});
            break;
        }
    kglLorix& d = *display;
    d.PushAndEnableService(kglLX_Lighting, 0);
    // A depth offset lifts the markers over the surfaces they sit on.
    world->PushDepthOffset(1);
    world->BeginHighlight(4);
    kglDrawSeamMarkers(d, *world, *resultLeaf, points);
    world->EndHighlight();
    world->PushDepthOffset(0);
    d.PopService(kglLX_Lighting);
}
