// The geometry of one surface entity on its trims: loop polygons, splitting into one surface per
// outer loop with its holes, the trims' images on the surface, and shrinking to the trims.
#include "nurbs/kglNurbsTrimLoops.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/kglRegion2D.h"
#include "kits/gs/IwCurve.h"
#include "nurbs/kglDomainEdge.h"
#include "nurbs/kglFaceCurves.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "scene/kglMain.h"

namespace {

// The loop's curves as the trims hold them: null for a position outside the list.
kglLKLD_NurbsCurveDesc* LoopCurve(kglLKLD_NurbsCurve* trims, kglLKLD_NurbsCurveLoops* loops, uint32_t entry) {
    // The caller keeps entry below the size of mshLoopCurves; only the stored curve index is
    // checked here, against the trims' curve list.
    uint32_t index = loops->mshLoopCurves[entry];
    return index < trims->mshpCurves.GetCount() ? trims->mshpCurves[index] : nullptr;
}

// One curve's samples appended to points, walked backwards when reversed; the number appended.
int SampleCurve(kglLKLD_NurbsCurveDesc* curve, bool reversed, double tolerance,
                kglFastMesh<kglVector2>* points, uint32_t* added) {
    *added = 0;
    IwBSplineCurve* raw = nullptr;
    // A failed conversion or a null curve makes the whole sampling fail, which kglTrimLoopPolygons
    // turns into cleared outputs.
    if (!kglCurveDescToIwCurve(curve, &raw) || !raw) return 0;
    kglIwObjectPtr<IwBSplineCurve> kit(raw);
    IwTA<IwPoint3d> samples;
    // The whole natural interval is sampled within tolerance; of each 3D sample only x and y are
    // kept, as (u, v).
    if (kit->Tessellate(kit->GetNaturalInterval(), tolerance, 0.0, 1, nullptr, &samples) != IW_SUCCESS)
        return 0;
    ULONG n = samples.GetSize();
    // With one sample or none, nothing is appended and added stays 0, but the answer is success,
    // so the loop just contributes no points.
    if (n <= 1) return 1;
    // The samples of the reversed parametrisation are the same points in the other order.
    for (ULONG i = 0; i < n; i++) {
        // For example, with n = 4 and reversed, the samples are taken in the order 3, 2, 1, 0.
        const IwPoint3d& p = samples[reversed ? n - 1 - i : i];
        // If an append fails partway, the points already appended stay and added stays 0; the
        // caller's fail() clears them.
        if (!points->Append(kglVector2(p.x, p.y))) return 0;
    }
    *added = n;
    return 1;
}

// Twice the signed area that the control polygons of the loop's curves sweep, each curve
// counted backwards when it is walked reversed.
double LoopWinding(kglLKLD_NurbsCurve* trims, kglLKLD_NurbsCurveLoops* loops, uint32_t s, uint32_t n) {
    // The shoelace sum runs within each curve only. For the square (0,0), (1,0), (1,1), (0,1),
    // (0,0), the cross terms are 0, 1, 1 and 0, giving 2: positive means counter-clockwise.
    double d = 0;
    for (uint32_t i = s; i < s + n; i++) {
        const kglLKLD_NurbsCurveDesc* c = LoopCurve(trims, loops, i);
        // A missing curve adds nothing to the sum.
        if (!c) continue;
        double sum = 0;
        // Writing the bound as j + 1 < count keeps an empty curve from wrapping the unsigned
        // bound.
        for (uint32_t j = 0; j + 1 < c->mshPoints.GetCount(); j++) {
            const kglVector4 &p = c->mshPoints[j], &q = c->mshPoints[j + 1];
            sum += p.x * q.y - q.x * p.y;
        }
        // Walking a curve backwards flips the sign of every cross term, so the curve's sum is
        // negated.
        d += loops->mshLoopReversed[i] ? -sum : sum;
    }
    return d;
}

// A copy of the source's geometry and name, marks zeroed, no joins.
kglLKLD_NurbsCurveDesc* NewTrimCopy(const kglLKLD_NurbsCurveDesc* src) {
    // The unique_ptr frees the partial copy on each early return.
    auto c = std::make_unique<kglLKLD_NurbsCurveDesc>();
    c->strName = src->strName;
    if (!c->mshPoints.Assign(src->mshPoints) || !c->mshKnots.Assign(src->mshKnots) ||
        !c->mshPointFlags.SetCount(src->mshPoints.GetCount(), 1))
        return nullptr;
    c->nOrder = src->nOrder;
    c->nFlags = src->nFlags;
    // The caller owns the released copy.
    return c.release();
}

// A new surface with this one's name, the given net, zeroed marks, knots, orders and counts.
std::unique_ptr<kglLKLD_NurbsSurfDesc> NewPiece(const kglLKLD_NurbsSurfDesc& from,
                                                const kglFastMesh<kglVector4>& net, int32_t flags) {
    // Knots, orders and counts come from the source while the points come from net, so net must
    // hold nPointsU times nPointsV points.
    auto piece = std::make_unique<kglLKLD_NurbsSurfDesc>();
    piece->strName = from.strName;
    if (!piece->mshPoints.Assign(net) || !piece->mshPointFlags.SetCount(net.GetCount(), 1) ||
        !piece->mshKnotsU.Assign(from.mshKnotsU) || !piece->mshKnotsV.Assign(from.mshKnotsV))
        return nullptr;
    piece->nOrderU = from.nOrderU;
    piece->nOrderV = from.nOrderV;
    piece->nPointsU = from.nPointsU;
    piece->nPointsV = from.nPointsV;
    piece->nFlags = flags;
    return piece;
}

// Knots the split made removable go, through the numerics form, which keeps the net unchanged
// when the surface cannot be built.
void RemoveSplitKnots(kglLKLD_NurbsSurfDesc* piece) {
    kglNSurface surface;
    // If the surface cannot be built, the description is not touched; GetSurfDesc's answer is not
    // checked.
    if (!surface.SetFromSurfDesc(piece)) return;
    surface.RemoveKnots(1e-9, 1e-7);
    surface.GetSurfDesc(piece);
}

}  // namespace

int kglTrimLoopPolygons(kglLKLD_NurbsCurve* trims, kglLKLD_NurbsCurveLoops* loops, double tolerance,
                        kglFastMesh<unsigned int>* counts, kglFastMesh<kglVector2>* points) {
    // Init and Done bracket every exit: fail() calls Done too, so each call leaves the loops in
    // the same state.
    counts->Clear();
    points->Clear();
    loops->Init();
    auto fail = [&] {
        counts->Clear();
        points->Clear();
        loops->Done();
        return 0;
    };
    // entry runs on across all loops because mshLoopCurves holds the loops back to back. With
    // sizes {3, 2}, loop 0 uses entries 0 to 2 and loop 1 uses entries 3 and 4.
    uint32_t entry = 0;
    for (uint32_t k = 0; k < loops->mshLoopSizes.GetCount(); k++) {
        uint32_t total = 0;
        for (uint32_t i = 0; i < loops->mshLoopSizes[k]; i++, entry++) {
            if (entry >= loops->mshLoopCurves.GetCount()) return fail();
            kglLKLD_NurbsCurveDesc* curve = LoopCurve(trims, loops, entry);
            // A skipped curve still advances entry through the for step, so the later loops stay
            // aligned.
            if (!curve || !curve->IsValid(0) || curve->IsDegenerate(1e-6)) continue;
            uint32_t added = 0;
            if (!SampleCurve(curve, loops->mshLoopReversed[entry] != 0, tolerance, points, &added)) return fail();
            total += added;
        }
        // A loop whose curves were all skipped still gets a count of 0, so counts[k] belongs to
        // loop k.
        if (!counts->Append(total)) return fail();
    }
    loops->Done();
    return 1;
}

int kglAppendTrimLoop(kglLKLD_NurbsSurfDesc* target, kglLKLD_NurbsCurveLoops* loops,
                      kglLKLD_NurbsCurve* trims, uint32_t k, int hole) {
    loops->Init();
    // k must be below the number of loops; mshLoopSizes is indexed without a check.
    uint32_t s = loops->LoopStart(k), n = loops->mshLoopSizes[k];
    bool clockwise = LoopWinding(trims, loops, s, n) < 0;
    // An outer loop is reversed when it is clockwise, and a hole when it is counter-clockwise.
    // Either way the result runs counter-clockwise for an outer loop and clockwise for a hole.
    bool reverse = (hole != 0) != clockwise;
    std::vector<kglLKLD_NurbsCurveDesc*> made;
    for (uint32_t i = 0; i < n; i++) {
        // Reversing the loop walks its entries from last to first.
        uint32_t entry = reverse ? s + n - 1 - i : s + i;
        const kglLKLD_NurbsCurveDesc* src = LoopCurve(trims, loops, entry);
        kglLKLD_NurbsCurveDesc* c = src ? NewTrimCopy(src) : nullptr;
        if (!c) continue;
        // A copy is turned when its stored flag and the loop reversal differ. When the curve is
        // stored reversed and the loop is reversed too, the two cancel and the copy stays as
        // stored.
        if ((loops->mshLoopReversed[entry] != 0) != reverse) {
            kglNURBS turn;
            // Attach makes Reverse act on the copy's own points and knots.
            turn.Attach(&c->mshPoints, &c->mshKnots, uint32_t(c->nOrder), 1, nullptr, 0);
            turn.Reverse(0);
        }
        // If the append fails, the copy is freed and the loop closes over the remaining curves.
        if (!target->lkldTrims.Append(c)) {
            delete c;
            continue;
        }
        made.push_back(c);
    }
    for (size_t m = 0; m < made.size(); m++) {
        kglLKLD_NurbsCurveDesc* c = made[m];
        // Cyclic predecessor: for m = 0 it is made[size - 1]. A single curve joins itself, and an
        // empty list skips the loop, so there is no modulo by zero.
        kglLKLD_NurbsCurveDesc* p = made[(m + made.size() - 1) % made.size()];
        c->rgJoin[0].Set(p, 1, 1);
        p->rgJoin[1].Set(c, 0, 0);
        // Overwriting the previous curve's end with this curve's start makes the loop close
        // exactly.
        if (p->mshPoints.GetCount() && c->mshPoints.GetCount()) p->EndPoint(1) = c->EndPoint(0);
    }
    // The answer is 1 even when curves were skipped or not appended.
    loops->Done();
    return 1;
}

int kglLKLD_NurbsSurfDesc::Split(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list) {
    // A split with no offsets.
    return SplitWithOffsets(list, nullptr);
}

int kglLKLD_NurbsSurfDesc::SplitWithOffsets(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list,
                                            kglFastMesh<kglVector4>* offsets) {
    if (!list) return 0;
    kglLKLD_NurbsCurveLoops loops;
    kglFastMesh<unsigned int> counts;
    kglFastMesh<kglVector2> points;
    // The loops are sampled at 0.001 only to test which loop contains which.
    if (!lkldTrims.BuildLoops(&loops, 1) || !kglTrimLoopPolygons(&lkldTrims, &loops, 0.001, &counts, &points))
        return 0;

    kglFastMesh<kglVector4> net;
    // Offsets go into a copy, so this surface's points are left unchanged.
    if (!net.Assign(mshPoints)) return 0;
    if (offsets)
        for (uint32_t i = 0; i < std::min(offsets->GetCount(), net.GetCount()); i++) net[i] += (*offsets)[i];

    // On success the list takes the piece; otherwise the unique_ptr frees it.
    auto hand = [&](std::unique_ptr<kglLKLD_NurbsSurfDesc> piece) {
        if (!piece || !list->Append(piece.get())) return 0;
        piece.release();
        return 1;
    };
    uint32_t nLoops = counts.GetCount();
    // With no loops or no points, one untrimmed piece is made, keeping the surface's own flags
    // without the split mark.
    if (!nLoops || !points.GetCount()) return hand(NewPiece(*this, net, nFlags));

    std::vector<kglRegion2D> regions(nLoops);
    std::vector<uint32_t> first(nLoops);
    // first[k] is the running start of loop k's points: counts {5, 4} give first {0, 5}.
    for (uint32_t k = 0, at = 0; k < nLoops; at += counts[k], k++) {
        first[k] = at;
        if (!regions[k].Set(1, &counts[k], points.GetItems() + at, 1)) return 0;
    }
    // A loop's containers are the loops around its first point; their number is its depth.
    std::vector<kglFastMesh<unsigned int>> containers(nLoops);
    for (uint32_t c = 0; c < nLoops; c++) {
        // A loop without points has no first point to test, so it keeps depth 0.
        if (!counts[c]) continue;
        for (uint32_t j = 0; j < nLoops; j++)
            if (j != c && regions[j].Contains(points[first[c]]) && !containers[c].Append(j)) return 0;
    }
    for (uint32_t k = 0; k < nLoops; k++) {
        uint32_t depth = containers[k].GetCount();
        // Odd depth marks a hole. For an outer loop A holding hole B, which holds island C, the
        // depths are 0, 1 and 2, so A (with hole B) and C each become a piece.
        if (depth % 2) continue;
        auto piece = NewPiece(*this, net, nFlags | NURBS_DESC_SPLIT);
        if (!piece) return 0;
        kglAppendTrimLoop(piece.get(), &loops, &lkldTrims, k, 0);
        // A loop is a hole of k only when it lies exactly one level deeper and inside k. C above
        // lies in A at depth 2, so C is not a hole of A.
        for (uint32_t j = 0; j < nLoops; j++)
            if (containers[j].GetCount() == depth + 1 && containers[j].Find(k, 0) >= 0)
                kglAppendTrimLoop(piece.get(), &loops, &lkldTrims, j, 1);
        RemoveSplitKnots(piece.get());
        piece->ShrinkToTrims();
        // On a failure, the pieces already handed over stay in the list.
        if (!hand(std::move(piece))) return 0;
    }
    return 1;
}

int kglLKLD_NurbsSurfDesc::ShrinkToTrims() {
    // Without the shrink flag the surface is left as is, and the answer is always 1.
    if (!(nFlags & NURBS_DESC_SHRINK)) return 1;
    double umin = INFINITY, umax = -INFINITY, vmin = INFINITY, vmax = -INFINITY;
    for (const kglLKLD_NurbsCurveDesc* c : lkldTrims.mshpCurves)
        if (c)
            for (const kglVector4& p : c->mshPoints) {
                umin = std::min(umin, p.x);
                umax = std::max(umax, p.x);
                vmin = std::min(vmin, p.y);
                vmax = std::max(vmax, p.y);
            }
    // Each side is padded by a tenth of the span: u from 0 to 1 becomes -0.1 to 1.1.
    double du = 0.1 * (umax - umin), dv = 0.1 * (vmax - vmin);
    umin -= du, umax += du, vmin -= dv, vmax += dv;
    // Comparisons that fail for a box without points and for NaN alike.
    if (!(umax - umin > 1e-7 && vmax - vmin > 1e-7)) return 1;
    kglNSurface surface;
    // If the build or the extraction fails, the surface stays whole.
    if (surface.SetFromSurfDesc(this) && surface.ExtractPatch(umin, umax, vmin, vmax)) surface.GetSurfDesc(this);
    return 1;
}

int kglLKLD_NurbsSurfDesc::UpdateTrimCurves(double tolerance) {
    kglNSurface surface;
    if (!surface.SetFromSurfDesc(this)) return 0;
    double ua, ub, va, vb;
    surface.GetDomain(&ua, &ub, &va, &vb);
    // The border curves in the order of the edge numbers, and which of them shrink to a pole.
    const double at[4] = {va, ub, vb, ua};
    kglNCurve border[4];
    bool pole[4];
    for (int k = 0; k < 4; k++) {
        if (!surface.ExtractIsoCurve(at[k], k % 2, &border[k])) return 0;
        kglLKLD_NurbsCurveDesc image;
        border[k].GetCurveDesc(&image);
        // An edge whose iso curve collapses within 1e-6 counts as a pole.
        pole[k] = image.IsDegenerate(1e-6);
    }
    for (kglLKLD_NurbsCurveDesc* trim : lkldTrims.mshpCurves) {
        // A trim is redone only when state bit 0 is set or its tolerance differs from this call's.
        if (!trim || (!(trim->nTessState & 1) && trim->dCurveTolerance == tolerance)) continue;
        kglNCurve uv;
        if (!uv.SetFromCurveDesc(trim)) return 0;
        int edge = kglNCurveOnDomainEdge(&uv, &surface);
        // kglNCurveOnDomainEdge answers 1 to 4 for an edge, hence edge - 1. A trim on a pole edge
        // takes that edge's iso curve as it is.
        if (edge && pole[edge - 1]) {
            if (!trim->ncCurve.Copy(border[edge - 1])) return 0;
        } else if (!uv.IsValid() || !trim->ncCurve.MakeCurveOnSurface(&uv, &surface, 4, tolerance)) {
            // A failure leaves the trims handled earlier in this call already updated.
            return 0;
        }
        // Clearing bit 0 and storing the tolerance lets a later call with the same tolerance skip
        // this trim.
        trim->nTessState &= ~1;
        trim->dCurveTolerance = tolerance;
    }
    return 1;
}
