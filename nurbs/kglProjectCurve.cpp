// Projection of curves onto surfaces through the geometry kit, piece by piece and patch by
// patch, and the descriptions its results become.
#include "nurbs/kglProjectCurve.h"

#include <memory>
#include <vector>

#include "nurbs/kglIwCurveList.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "nurbs/kglTrimRegions.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

void Append(IwTA<IwCurve*>* to, IwTA<IwCurve*>& from) {
    // Moves the pointers: from is emptied, so each curve is listed only in to.
    for (ULONG i = 0; i < from.GetSize(); i++) to->Add(from[i]);
    from.RemoveAll();
}

// The curve cut at its corners into pieces owned by the list; a stretch shorter than 0.001 joins
// the piece after it.
bool CutAtCorners(IwBSplineCurve& curve, kglIwCurveList& pieces) {
    int lowest = 0;
    IwTA<int> ratings;
    if (curve.CalculateContinuities(lowest, ratings) != IW_SUCCESS) return false;
    // Continuity above G1 everywhere means there is no corner, so the whole curve is copied as a
    // single piece.
    if (lowest > IW_CONT_G1) {
        IwBSplineCurve* whole = nullptr;
        if (curve.Copy(iwContext(), whole) != IW_SUCCESS) return false;
        pieces.Add(whole);
        return true;
    }
    IwTA<double> knots;
    IwTA<ULONG> mults;
    curve.GetKnots(knots, mults);
    double start = knots[0];
    for (ULONG k = 1; k < knots.GetSize(); k++) {
        // A knot rated C1 or better is not a cut, so the piece runs on past it.
        if (ratings[k] >= IW_CONT_C1) continue;
        IwBSplineCurve* piece = nullptr;
        if (curve.Copy(iwContext(), piece) != IW_SUCCESS) return false;
        std::unique_ptr<IwBSplineCurve> held(piece);
        // Each piece is a copy of the whole curve trimmed to [start, knots[k]].
        if (piece->Trim({start, knots[k]}) != IW_SUCCESS) return false;
        const IwExtent1d span = piece->GetNaturalInterval();
        // length starts at 1, so a piece is measured exactly only when the 10-sample estimate is
        // under 0.1. A piece estimated at 0.1 or more is always kept.
        double estimate = 0, length = 1;
        piece->ApproximateLength(span, 10, estimate);
        if (estimate < 0.1) piece->Length(span, 1e-7, length);
        // A dropped piece leaves start where it was, so the next piece covers it. With knots 0,
        // 0.0005 and 1, the piece [0, 0.0005] is dropped and the next one spans [0, 1].
        if (estimate < 0.1 && length < 0.001) continue;
        pieces.Add(held.release());
        start = knots[k];
    }
    return true;
}

// The common part: the curve cut into pieces, each projected; space or parameter-plane
// results into out. 0 for a kit failure; 1 with nothing when there is nothing to project.
int Project(kglNURBS* curve, const kglVector4& dir, kglNURBS* surface, double tol, bool wantUV,
            kglIwCurveList& out) {
    const uint32_t count = curve->GetNumU();
    // A curve with fewer points than its order, or with at most one point, has nothing to project;
    // this counts as success.
    if (count < curve->GetUOrder() || count <= 1) return 1;
    IwBSplineCurve* kc = nullptr;
    IwBSplineSurface* ks = nullptr;
    const int made = kglNurbsToIwCurve(curve, &kc);
    // Both conversions run before the check, so each unique_ptr frees whatever was made when the
    // other fails.
    std::unique_ptr<IwBSplineCurve> kitCurve(kc);
    const int madeSurface = kglNurbsToIwSurface(surface, &ks);
    std::unique_ptr<IwBSplineSurface> kitSurface(ks);
    if (!made || !madeSurface || !kc || !ks) return 0;
    kglIwCurveList pieces;
    if (!CutAtCorners(*kitCurve, pieces)) return 0;
    for (ULONG i = 0; i < pieces.GetSize(); i++)
        if (kglIwProjectCurveOnSurface(ks, static_cast<IwBSplineCurve*>(pieces[i]), dir.x, dir.y,
                                       dir.z, wantUV ? nullptr : &out, wantUV ? &out : nullptr,
                                       tol) != IW_SUCCESS)
            return 0;
    return 1;
}

// A new description of the curve leaf holding the kit curve, its point marks cleared.
bool AppendCurve(const IwBSplineCurve* made, kglLeaf* curveLeaf) {
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(curveLeaf->SendKernel(LK_MSG_NEW_DESC, 0));
    // A null description from the leaf, or a failed conversion, fails the append.
    if (!desc || !kglNurbsFromIwCurve(made, desc->GetPoints(), desc->GetKnots(), desc->GetOrder()))
        return false;
    kglFastMesh<unsigned char>& flags = *desc->GetPointFlags();
    if (!flags.SetCount(desc->GetPoints()->GetCount(), 1)) return false;
    // Every point mark is set to 0.
    for (unsigned char& f : flags) f = 0;
    return true;
}

// Where a projected curve came from: the curve seen along the direction (its points moved into
// the plane across the direction through the origin) finds the curve point a projected point
// was cast from.
class CastFrom {
public:
    bool Set(kglNURBS& curve, const kglVector4& dir) {
        along = dir;
        // A direction of length 1e-7 or less fails; along is unit length from here on.
        if (along.Normalize() <= 1e-7 || !flat.Copy(curve)) return false;
        for (kglVector4& p : *flat.GetPoints()) p = Across(p);
        IwBSplineCurve* raw = nullptr;
        const int made = kglNurbsToIwCurve(&curve, &raw);
        original.reset(raw);
        // original keeps the unmoved curve so that a parameter found on flat can be evaluated at
        // the source.
        return made && raw;
    }
    // Whether the middle of the projected curve lies ahead of its source along the direction.
    bool Ahead(const IwBSplineCurve& cast, double tol) {
        const IwExtent1d span = cast.GetNaturalInterval();
        IwPoint3d mid, from;
        double t = 0;
        if (cast.EvaluatePoint(0.5 * (span.min + span.max), mid) != IW_SUCCESS) return false;
        const kglVector4 at{mid.x, mid.y, mid.z, 1};
        // flat is the curve with only its points moved, so the parameter closest to the flattened
        // middle is the source point that lies on the middle's line along the direction.
        if (!flat.FindClosestPoint(Across(at), tol, &t, nullptr, nullptr) ||
            original->EvaluatePoint(t, from) != IW_SUCCESS)
            return false;
        // This is the signed distance along the direction, with slack tol. With along (0, 0, 1)
        // and the source at z = 0, a middle at z = 5 is ahead and one at z = -5 is not.
        return (mid.x - from.x) * along.x + (mid.y - from.y) * along.y + (mid.z - from.z) * along.z > -tol;
    }

private:
    kglVector4 Across(const kglVector4& p) const {
        // h is p's component along the unit direction. With along (0, 0, 1), p (1, 2, 3) becomes
        // (1, 2, 0), and w is kept.
        const double h = p.x * along.x + p.y * along.y + p.z * along.z;
        return {p.x - h * along.x, p.y - h * along.y, p.z - h * along.z, p.w};
    }

    kglVector4 along;
    kglNURBS flat;
    std::unique_ptr<IwBSplineCurve> original;
};

}  // namespace

IwStatus kglIwProjectCurveOnSurface(IwBSplineSurface* surface, IwBSplineCurve* curve, double dx,
                                    double dy, double dz, IwTA<IwCurve*>* spaceCurves,
                                    IwTA<IwCurve*>* uvCurves, double tol) {
    int lowestU = 0, lowestV = 0;
    IwTA<int> ratingsU, ratingsV;
    if (IwStatus st = surface->CalculateContinuities(0, lowestU, ratingsU); st != IW_SUCCESS) return st;
    if (IwStatus st = surface->CalculateContinuities(1, lowestV, ratingsV); st != IW_SUCCESS) return st;
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    const IwVector3d dir(dx, dy, dz);
    IwExtent3d curveBox;
    // If the curve's box cannot be found, the answer is success with nothing added.
    if (curve->CalculateBoundingBox(curve->GetNaturalInterval(), curveBox) != IW_SUCCESS) return IW_SUCCESS;

    // A surface smooth in both directions is projected over its whole domain in one call.
    if (lowestU > IW_CONT_G1 && lowestV > IW_CONT_G1) {
        IwExtent3d surfaceBox;
        if (surface->CalculateBoundingBox(domain, surfaceBox) != IW_SUCCESS) return IW_SUCCESS;
        // Four times the box measure also used for each patch below.
        const double bound = 4 * curveBox.MaximumDistance(surfaceBox);
        return surface->CreateParallelProjectionCurves(iwContext(), domain, *curve, dir, &bound, &tol,
                                                       nullptr, spaceCurves, uvCurves);
    }
    const std::vector<double> cutsU = kglIwSurfaceCuts(*surface, 0, ratingsU, domain.min.x, domain.max.x);
    const std::vector<double> cutsV = kglIwSurfaceCuts(*surface, 1, ratingsV, domain.min.y, domain.max.y);
    constexpr double kShrink = 1e-7;  // each patch stays clear of its creases
    // Patches lie between consecutive cuts. Cuts {0, 0.5, 1} give [1e-7, 0.5 - 1e-7] and [0.5 +
    // 1e-7, 1 - 1e-7] in that direction.
    for (size_t j = 0; j + 1 < cutsV.size(); j++)
        for (size_t i = 0; i + 1 < cutsU.size(); i++) {
            const IwExtent2d patch(cutsU[i] + kShrink, cutsV[j] + kShrink, cutsU[i + 1] - kShrink,
                                   cutsV[j + 1] - kShrink);
            IwExtent3d patchBox;
            if (surface->CalculateBoundingBox(patch, patchBox) != IW_SUCCESS) return IW_SUCCESS;
            // The diagonal of the union of both boxes.
            const double bound = 4 * curveBox.MaximumDistance(patchBox);
            // Each patch fills its own lists, which are then moved into the caller's; a list the
            // caller did not ask for is passed as null.
            kglIwCurveList space, uv;
            IwStatus st = surface->CreateParallelProjectionCurves(
                iwContext(), patch, *curve, dir, &bound, &tol, nullptr, spaceCurves ? &space : nullptr,
                uvCurves ? &uv : nullptr);
            if (st != IW_SUCCESS) return st;
            if (spaceCurves) Append(spaceCurves, space);
            if (uvCurves) Append(uvCurves, uv);
        }
    return IW_SUCCESS;
}

int kglProjectCurveToTrims(kglLKLD_NurbsSurfDesc* desc, kglNURBS* curve, const kglVector4& dir,
                           kglLeaf* surfaceLeaf, kglLKLD_NurbsSurf* data, kglNURBS* surface,
                           double tol) {
    kglIwCurveList results;
    if (!Project(curve, dir, surface, tol, true, results)) return 0;
    for (ULONG i = 0; i < results.GetSize(); i++) {
        auto* uv = static_cast<IwBSplineCurve*>(results[i]);
        // Results that are degenerate within 1e-12 become no trim.
        if (!uv || uv->IsDegenerate(1e-12)) continue;
        auto* trim = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(surfaceLeaf->SendKernel(LK_MSG_CREATE_DESC, 0));
        if (!trim) return 0;
        if (!desc->GetTrims()->Append(trim)) {
            // A trim the description did not take is freed before failing.
            delete trim;
            return 0;
        }
        // The new trim is announced before its geometry is filled in.
        surfaceLeaf->Send(NODE_MSG_NOTIFY, WORLD_EVENT_ENTITY_ADDED, surfaceLeaf, trim,
                          data->GetEntityIndex(trim));
        if (!kglNurbsFromIwCurve(uv, trim->GetPoints(), trim->GetKnots(), trim->GetOrder())) return 0;
        *trim->GetFlags() |= NURBS_DESC_TRIM_MARK;
    }
    return 1;
}

int kglProjectCurveToCurves(kglNURBS* curve, const kglVector4& dir, kglLeaf* curveLeaf,
                            kglNURBS* surface, double tol) {
    kglIwCurveList results;
    // Space results only; each one becomes a new curve description of the leaf.
    if (!Project(curve, dir, surface, tol, false, results)) return 0;
    for (ULONG i = 0; i < results.GetSize(); i++)
        if (!AppendCurve(static_cast<IwBSplineCurve*>(results[i]), curveLeaf)) return 0;
    return 1;
}

int kglProjectCurveOnSurface(kglLKLD_NurbsSurfDesc*, kglNURBS* curve, const kglVector4& dir,
                             kglLeaf* curveLeaf, kglNURBS* surface, double tol) {
    kglIwCurveList results;
    if (!Project(curve, dir, surface, tol, false, results)) return 0;
    // With nothing projected, the direction is not checked and the answer is success.
    if (results.GetSize() == 0) return 1;
    CastFrom from;
    if (!from.Set(*curve, dir)) return 0;
    for (ULONG i = 0; i < results.GetSize(); i++) {
        auto* cast = static_cast<IwBSplineCurve*>(results[i]);
        // Results behind the curve along the direction are passed over without failing.
        if (from.Ahead(*cast, tol) && !AppendCurve(cast, curveLeaf)) return 0;
    }
    return 1;
}
