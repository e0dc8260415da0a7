// Preparing picked curves as chains: dropping unusable curves, cutting curves at their corners
// (clusters of coincident control points), exploding polylines, and merging the curves of a
// chain that continue each other tangentially.
#include "nurbs/kglCurveChains.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/kglLinePlane.h"
#include "nurbs/kglNURBS.h"

// --- kglCurveChainWalker -------------------------------------------------------------------------

namespace {

// The link at the far end of the walker's curve, or null where no curve continues: a free end,
// or an end number no curve has, as a damaged file may give.
const kglLKLD_NurbsCurveJoin* FarJoin(const kglCurveChainWalker& w) {
    if (!w.pCurrent) return nullptr;
    // The walk entered pCurrent at nEntry, so it leaves through the opposite end, 1 - nEntry.
    const kglLKLD_NurbsCurveJoin& join = w.pCurrent->rgJoin[1 - w.nEntry];
    // A link without a curve, or naming an end other than 0 or 1, counts as a free end, so rgJoin
    // is never indexed with a bad end number.
    return join.pCurve && (join.nEnd == 0 || join.nEnd == 1) ? &join : nullptr;
}

}  // namespace

void kglCurveChainWalker::Init(kglLKLD_NurbsCurveDesc* curve, int end) {
    pCurrent = pStart = curve;
    // Any nonzero end counts as 1.
    nEntry = end ? 1 : 0;
    walked.clear();
    // The start counts as walked, so Next stops when the joins lead back to it; Init also forgets
    // the curves of any earlier walk.
    walked.insert(curve);
}

kglLKLD_NurbsCurveDesc* kglCurveChainWalker::Step() {
    if (!pCurrent) return nullptr;
    const kglLKLD_NurbsCurveJoin* join = FarJoin(*this);
    // At a free end pCurrent becomes null and the walker is spent: Step, Next and Rewind then
    // return null.
    pCurrent = join ? join->pCurve : nullptr;
    if (join) {
        // The next curve is entered at the end the link names, which decides the direction it is
        // walked in.
        nEntry = join->nEnd;
        walked.insert(pCurrent);
    }
    return pCurrent;
}

kglLKLD_NurbsCurveDesc* kglCurveChainWalker::Next() {
    const kglLKLD_NurbsCurveJoin* join = FarJoin(*this);
    // Checked before moving, so a refused step leaves pCurrent and nEntry as they were.
    if (!join || walked.count(join->pCurve)) return nullptr;
    return Step();
}

kglLKLD_NurbsCurveDesc* kglCurveChainWalker::Rewind() {
    if (!pCurrent) return nullptr;
    // Facing the other way, Next now walks the chain backwards from the current curve.
    nEntry = 1 - nEntry;
    // Walks back until a free end, the start or an already walked curve; on a closed chain that is
    // the curve just after the old start.
    while (Next()) {
    }
    // Restarts there, entering through the end the backward walk would have left by, so the walk
    // faces forward again with a fresh walked set.
    Init(pCurrent, 1 - nEntry);
    return pCurrent;
}

// --- Pieces --------------------------------------------------------------------------------------

double kglCurveParamAtDistance(double u0, double step, double lo, double hi, kglNCurve* curve,
                               const kglVector4& q) {
    // An inverted or empty band has nothing to search for: u0 comes back unchanged.
    if (lo > hi || hi - lo < 1e-12) return u0;
    double first = 0, last = 0;
    curve->GetDomain(&first, &last);
    double u = u0, previous = 0;
    // A step this small makes no headway, and a zero step none at all.
    while (std::fabs(step) >= 1e-12) {
        double p[3] = {};
        curve->Evaluate(u, p, nullptr, nullptr);
        double d = kglVector4(p[0], p[1], p[2]).DistanceSquared(q);
        // Squared distances are compared, so lo and hi are squares as well; the callers pass 0.5
        // tol² and tol².
        if (lo < d && d < hi) return u;
        // The step halves and turns back when the point is beyond the band and moving away, or has
        // jumped from beyond it to its near side. Example: u0 = 0 on q, step 0.1: d = 0, so u goes
        // to 0.1; d = 4 tol² there, so the step becomes -0.05 and u = 0.05, where d = 0.8 tol²
        // lies in the band and is returned.
        if ((d >= hi && d > previous) || (d <= lo && previous > hi)) step = -0.5 * step;
        u += step;
        previous = d;
        // Written so that a parameter gone NaN ends the search too.
        if (!(u > first)) return first;
        if (!(u < last)) return last;
    }
    // The step has shrunk below 1e-12 without meeting the band; the parameter last stepped to is
    // returned.
    return u;
}

int kglLinkCurvePiece(kglLKLD_NurbsCurveDesc* piece, kglLKLD_NurbsCurve* list, kglLKLD_NurbsCurveDesc* previous) {
    // The piece is deleted here on failure, so the caller must not use it after a 0.
    if (!list->Append(piece)) {
        delete piece;
        return 0;
    }
    if (!previous) return 1;
    // previous's end 1 and the piece's end 0 are linked both ways, so a walker crosses from one to
    // the other in order.
    previous->rgJoin[1].Set(piece, 0, 1);
    piece->rgJoin[0].Set(previous, 1, 0);
    // Both ends move to their midpoint with weight 1, closing any small gap. Example: (0, 0, 0)
    // and (2, 0, 0) both become (1, 0, 0, 1).
    if (previous->mshPoints.GetCount() && piece->mshPoints.GetCount()) {
        kglVector4& a = previous->EndPoint(1);
        kglVector4& b = piece->EndPoint(0);
        a = b = kglVector4(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.5 * (a.z + b.z), 1);
    }
    return 1;
}

kglLKLD_NurbsCurveDesc* kglNewLinePiece(const kglVector4& a, const kglVector4& b, kglLKLD_NurbsCurve* list,
                                        kglLKLD_NurbsCurveDesc* previous) {
    auto piece = std::make_unique<kglLKLD_NurbsCurveDesc>();
    // Clamped knots for order 2 with two points: a straight line over [0, 1].
    const double knots[4] = {0, 0, 1, 1};
    if (!piece->mshPoints.Append(a) || !piece->mshPoints.Append(b) || !piece->mshPointFlags.SetCount(2, 1) ||
        !piece->mshKnots.SetFrom(knots, 4))
        return nullptr;
    piece->nOrder = 2;
    // Released before linking because kglLinkCurvePiece deletes the piece itself when appending
    // fails; on the earlier failures the unique_ptr frees it.
    kglLKLD_NurbsCurveDesc* made = piece.release();
    return kglLinkCurvePiece(made, list, previous) ? made : nullptr;
}

kglLKLD_NurbsCurveDesc* kglNewSegmentPiece(double ua, double ub, kglLKLD_NurbsCurve* list,
                                           kglLKLD_NurbsCurveDesc* previous, kglNCurve* curve) {
    kglNCurve segment;
    auto piece = std::make_unique<kglLKLD_NurbsCurveDesc>();
    if (!curve->ExtractSegment(ua, ub, &segment) || !segment.GetCurveDesc(piece.get()) ||
        !piece->mshPointFlags.SetCount(piece->mshPoints.GetCount(), 1))
        return nullptr;
    kglLKLD_NurbsCurveDesc* made = piece.release();
    return kglLinkCurvePiece(made, list, previous) ? made : nullptr;
}

// --- The list's chain operations -----------------------------------------------------------------

int kglLKLD_NurbsCurve::IndexOfDesc(const kglLKLD_NurbsCurveDesc* curve, int from) const {
    if (from < 0 || uint32_t(from) >= mshpCurves.GetCount()) return -1;
    return mshpCurves.IndexOf(const_cast<kglLKLD_NurbsCurveDesc*>(curve), uint32_t(from));
}

int kglLKLD_NurbsCurve::RemoveDegenerate() {
    // i advances only past kept curves, since Remove shifts the next one into slot i.
    for (uint32_t i = 0; i < mshpCurves.GetCount();) {
        kglLKLD_NurbsCurveDesc* c = mshpCurves[i];
        if (c && c->IsValid(0) && !c->IsDegenerate(1e-6)) {
            i++;
            continue;
        }
        // Links other curves hold to it are undone before it leaves the list.
        FreeJoinsTo(c);
        mshpCurves.Remove(i, 1);
    }
    return 1;
}

namespace {

bool Usable(const kglLKLD_NurbsCurveDesc* c) {
    return c && c->mshPoints.GetCount() && !c->IsDegenerate(1e-6) && c->IsValid(0);
}

// Knot j of a knot vector, clamped to its ends (the corner arithmetic may look past them for
// curves whose numerics form has other knots than the description).
double KnotAt(const kglFastMesh<double>& knots, int64_t j) {
    // Example: with 5 knots, j = -1 gives knots[0] and j = 7 gives knots[4]; an empty vector gives
    // 0.
    if (!knots.GetCount()) return 0;
    return knots[uint32_t(std::clamp<int64_t>(j, 0, int64_t(knots.GetCount()) - 1))];
}

// Cutting one curve at its corners, as SplitAtCorners does for each curve of the list.
struct CornerSplit {
    kglLKLD_NurbsCurve& list;
    // The tolerance squared, compared with DistanceSquared throughout.
    double tol2;
    // Set by flag bit 2 of SplitAtCorners: counter advances but no curve changes.
    bool countOnly;
    unsigned int counter = 0;

    // Points within tol of p, counted from `from` in steps of `dir` while they stay near.
    uint32_t RunNear(const kglFastMesh<kglVector4>& pts, int64_t from, int dir, const kglVector4& p) const {
        uint32_t n = 0;
        // Example: from 0 in direction 1 with p = pts[0], pts[0] itself counts, so the run is at
        // least 1 and ends at the first point tol or more away.
        for (int64_t i = from; i >= 0 && i < int64_t(pts.GetCount()) && pts[uint32_t(i)].DistanceSquared(p) < tol2; i += dir)
            n++;
        return n;
    }

    static void Average(kglFastMesh<kglVector4>& pts, const std::vector<uint32_t>& at, double w) {
        // The sum's weight is overwritten below; every listed point becomes the centroid of their
        // x, y, z with weight w.
        kglVector4 sum(0, 0, 0, w);
        for (uint32_t i : at) sum += pts[i];
        sum /= double(at.size());
        sum.w = w;
        for (uint32_t i : at) pts[i] = sum;
    }

    // A periodic curve whose seam points coincide is opened there; 0 when that fails.
    int OpenSeam(kglLKLD_NurbsCurveDesc* c) {
        kglFastMesh<kglVector4>& pts = c->mshPoints;
        uint32_t n = pts.GetCount();
        // Not periodic, fewer than two points, or seam ends apart: nothing to open, and no
        // failure.
        if (!(c->nFlags & NURBS_DESC_PERIODIC) || n < 2 || pts[0].DistanceSquared(pts[n - 1]) >= tol2) return 1;
        counter += 2;
        std::vector<uint32_t> cluster{0, n - 1};
        // The cluster grows inwards from both ends while points stay within tol of pts[0]; head <
        // tail and tail >= head keep any point from being taken twice, and tail > 0 keeps the
        // unsigned index from wrapping.
        uint32_t head = 1, tail = n - 2;
        for (; head < tail && pts[head].DistanceSquared(pts[0]) < tol2; head++) cluster.push_back(head);
        for (; tail >= head && tail > 0 && pts[tail].DistanceSquared(pts[0]) < tol2; tail--) cluster.push_back(tail);
        // A seam with fewer than order - 1 coincident points stays periodic.
        if (countOnly || int64_t(cluster.size()) < int64_t(c->nOrder) - 1) return 1;
        Average(pts, cluster, 1);
        kglNCurve open;
        // The averaged description is rebuilt through kglNCurve before the periodic flag is
        // cleared; a failed round trip answers 0.
        if (!open.SetFromCurveDesc(c) || !open.GetCurveDesc(c)) return 0;
        c->nFlags &= ~NURBS_DESC_PERIODIC;
        return c->mshPointFlags.SetCount(c->mshPoints.GetCount(), 1);
    }

    // A polyline loses the end cluster's extra points; another curve's end moves to where it
    // leaves the cluster. i is the cluster's size, end 0 the start and 1 the end.
    void CleanEnd(kglLKLD_NurbsCurveDesc* c, uint32_t i, int end, const kglFastMesh<double>& knots,
                  kglNCurve& k, double& u) {
        kglFastMesh<kglVector4>& pts = c->mshPoints;
        int64_t n = pts.GetCount(), order = c->nOrder;
        // Counted even when only counting.
        counter++;
        if (countOnly) return;
        if (order == 2) {
            // Example: n = 6 with an end cluster of i = 3 (points 3, 4, 5) removes points 4 and 5
            // and keeps 3; at the start points 0 to i - 2 go, keeping point i - 1.
            uint32_t at = end ? uint32_t(n - i + 1) : 0;
            pts.Remove(at, i - 1);
            c->mshPointFlags.Remove(at, i - 1);
            // An order-2 curve needs its point count + 2 knots.
            c->mshKnots.SetCount(pts.GetCount() + 2, 1);
            c->Normalize();
            return;
        }
        // Copied before the loop overwrites the cluster, so every cluster point lands on the end
        // point.
        kglVector4 p = c->EndPoint(end);
        for (uint32_t j = 0; j < i; j++) pts[end ? uint32_t(n - 1 - j) : j] = p;
        // u, which Split later trims to, becomes the parameter where the curve is between √0.5 tol
        // and tol from the end point, searched from knot order - 1 forwards (or from the far end
        // backwards) in steps of a tenth of the knots under the cluster.
        if (!end)
            u = kglCurveParamAtDistance(KnotAt(knots, order - 1), 0.1 * (KnotAt(knots, order + i - 2) - KnotAt(knots, 1)),
                                        0.5 * tol2, tol2, &k, p);
        else
            u = kglCurveParamAtDistance(KnotAt(knots, n + order - i - 1),
                                        -0.1 * (KnotAt(knots, n + order - 2) - KnotAt(knots, n - i + 1)), 0.5 * tol2,
                                        tol2, &k, p);
    }

    // Two-point lines between the polyline's points that lie apart, linked in order.
    int Explode(kglLKLD_NurbsCurveDesc* c) {
        const kglFastMesh<kglVector4>& pts = c->mshPoints;
        // anchor starts the next line: each point farther than tol from it ends a line there,
        // nearer points are skipped. Example: (0,0), (0.0001,0), (1,0) with tol 0.001 give one
        // line from (0,0) to (1,0).
        kglVector4 anchor = pts[0];
        kglLKLD_NurbsCurveDesc* previous = nullptr;
        auto line = [&](const kglVector4& to) {
            previous = kglNewLinePiece(anchor, to, &list, previous);
            // The lines keep only the polyline's closing flag.
            if (previous) previous->nFlags = c->nFlags & NURBS_DESC_CLOSING;
            anchor = to;
            return previous != nullptr;
        };
        for (uint32_t j = 1; j < pts.GetCount(); j++)
            if (pts[j].DistanceSquared(anchor) > tol2 && !line(pts[j])) return 0;
        // A periodic polyline gets a last line back to its first point.
        if ((c->nFlags & NURBS_DESC_PERIODIC) && !line(pts[0])) return 0;
        return 1;
    }

    struct Corner {
        // last is the index of the cluster's last point, size its point count.
        uint32_t last, size;
    };

    // Interior clusters of at least order - 1 points become corners, their points averaged.
    std::vector<Corner> FindCorners(kglLKLD_NurbsCurveDesc* c) {
        kglFastMesh<kglVector4>& pts = c->mshPoints;
        bool periodic = c->nFlags & NURBS_DESC_PERIODIC;
        std::vector<Corner> corners;
        std::vector<uint32_t> cluster{0};
        auto close = [&](bool final) {
            if (int64_t(cluster.size()) < int64_t(c->nOrder) - 1) return;
            bool atStart = cluster[0] == 0;
            // The cluster still open when the points run out is an end cluster, left to CleanEnd,
            // unless the curve is periodic; one starting at point 0 there is the whole curve.
            if (final && (atStart || !periodic)) return;
            counter++;
            // A cluster at point 0 is counted, but cut at only on a periodic curve of order above
            // 2.
            if (countOnly || (atStart && !(periodic && c->nOrder > 2))) return;
            Average(pts, cluster, pts[cluster[0]].w);
            corners.push_back({cluster.back(), uint32_t(cluster.size())});
        };
        for (uint32_t j = 1; j < pts.GetCount(); j++) {
            // Points join while within tol of the cluster's first point, not of the previous one,
            // so a slow drift ends the cluster.
            if (pts[j].DistanceSquared(pts[cluster[0]]) < tol2) {
                cluster.push_back(j);
                continue;
            }
            close(false);
            cluster.assign(1, j);
        }
        close(true);
        return corners;
    }

    // The curve cut into pieces between its corners, appended and linked in order.
    int CutAtCorners(kglLKLD_NurbsCurveDesc* c, const std::vector<Corner>& corners) {
        kglNCurve k;
        kglFastMesh<double> knots;
        // The kglNCurve form's knots may differ from the description's; KnotAt clamps the indices
        // computed from the description's point count.
        if (!k.SetFromCurveDesc(c) || !k.GetArrays(nullptr, &knots, nullptr) || !knots.GetCount()) return 0;
        bool periodic = c->nFlags & NURBS_DESC_PERIODIC;
        int64_t order = c->nOrder, n = c->mshPoints.GetCount();
        // u is where the next piece starts: the first knot, then the far side of each corner.
        double u = knots[0];
        bool pieceFollows = true;
        kglLKLD_NurbsCurveDesc* previous = nullptr;
        for (const Corner& corner : corners) {
            // f is the cluster's first point and s its size; on a periodic curve its knots are
            // taken order - 2 places further on.
            int64_t f = int64_t(corner.last) - corner.size + 1, s = corner.size;
            int64_t p = periodic ? f + order - 2 : f;
            kglVector4 q = c->mshPoints[uint32_t(f)];
            // A tenth of span is the search step. Example: order 3, open, f = 3, s = 2: span =
            // knot 6 - knot 4, and both searches start from knot 5.
            double span = KnotAt(knots, order + p + s - 2) - KnotAt(knots, p + 1);
            // ua is found backwards, where the curve is between √0.5 tol and tol before the corner
            // point, so the piece stops short of the cluster.
            double ua = kglCurveParamAtDistance(KnotAt(knots, order + p - 1), -0.1 * span, 0.5 * tol2, tol2, &k, q);
            if (!(previous = kglNewSegmentPiece(u, ua, &list, previous, &k))) return 0;
            // No piece follows a cluster reaching the last point of an open curve.
            pieceFollows = f + s < n || periodic;
            if (pieceFollows)
                u = kglCurveParamAtDistance(KnotAt(knots, order + p - 1), 0.1 * span, 0.5 * tol2, tol2, &k, q);
        }
        return !pieceFollows || kglNewSegmentPiece(u, knots[knots.GetCount() - 1], &list, previous, &k);
    }

    void Drop(kglLKLD_NurbsCurveDesc* c) {
        // Only taken out of the list; SplitAtCorners cleared every join before splitting.
        int at = list.IndexOf(c);
        if (at >= 0) list.mshpCurves.Remove(uint32_t(at), 1);
    }

    int Split(kglLKLD_NurbsCurveDesc* c) {
        if (!Usable(c)) return 1;
        if (!OpenSeam(c)) return 0;
        kglNCurve k;
        kglFastMesh<double> knots;
        if (!k.SetFromCurveDesc(c) || !k.GetArrays(nullptr, &knots, nullptr)) return 0;
        double u0 = 0, u1 = 0;
        k.GetDomain(&u0, &u1);
        bool polyline = c->nOrder == 2, trimmed = false;
        for (int end = 0; end < 2; end++) {
            const kglFastMesh<kglVector4>& pts = c->mshPoints;
            int64_t from = end ? int64_t(pts.GetCount()) - 1 : 0;
            uint32_t i = RunNear(pts, from, end ? -1 : 1, pts[uint32_t(from)]);
            // A run of one is no cluster; a run over every point is a collapsed curve and is left
            // alone.
            if (i < 2 || i >= pts.GetCount()) continue;
            // u0 or u1 goes by reference for CleanEnd to move inwards.
            CleanEnd(c, i, end, knots, k, end ? u1 : u0);
            trimmed = true;
        }
        // The cleaned ends are cut off by trimming to the moved parameters and writing the curve
        // back into c.
        if (!polyline && trimmed && !countOnly) {
            if (!k.Trim(u0, u1) || !k.GetCurveDesc(c) || !c->mshPointFlags.SetCount(c->mshPoints.GetCount(), 1))
                return 0;
        }
        if (polyline) {
            counter += c->mshPoints.GetCount();
            if (countOnly) return 1;
            if (!Explode(c)) return 0;
            // The exploded lines replace the polyline in the list.
            Drop(c);
            return 1;
        }
        std::vector<Corner> corners = FindCorners(c);
        if (corners.empty() || countOnly) return 1;
        if (!CutAtCorners(c, corners)) return 0;
        Drop(c);
        return 1;
    }
};

}  // namespace

int kglLKLD_NurbsCurve::SplitAtCorners(double tol, int, int flags, unsigned int* count) {
    // Flag bit 2 makes a count-only pass; the second int argument is not read.
    CornerSplit split{*this, tol * tol, (flags & 2) != 0};
    // Only the curves there now; every join is rebuilt by the caller afterwards.
    std::vector<kglLKLD_NurbsCurveDesc*> curves(mshpCurves.begin(), mshpCurves.end());
    // Clearing first means each piece links only to neighbouring pieces of its own curve.
    for (kglLKLD_NurbsCurveDesc* c : curves)
        if (c) {
            c->rgJoin[0].Init();
            c->rgJoin[1].Init();
        }
    int ok = 1;
    for (kglLKLD_NurbsCurveDesc* c : curves)
        if (!(ok = split.Split(c))) break;
    if (count) *count = split.counter;
    return ok;
}

// --- MergeChains ---------------------------------------------------------------------------------

namespace {

// Per-slot status: 2 once walked, 1 when merged into an earlier curve and due to leave the list.
constexpr unsigned char kVisited = 2;
constexpr unsigned char kRemove = 1;

// The curve's ends exchange their links, and the curves at either end learn which end of it
// they are joined to now.
void SwapJoins(kglLKLD_NurbsCurveDesc* c) {
    // Example: A's end 1 joined to c's end 0; after the swap that link sits at c's end 1, so A's
    // link is changed to name end 1.
    std::swap(c->rgJoin[0], c->rgJoin[1]);
    for (int e = 0; e < 2; e++) {
        kglLKLD_NurbsCurveJoin& join = c->rgJoin[e];
        if (join.pCurve && (join.nEnd == 0 || join.nEnd == 1) && join.pCurve->rgJoin[join.nEnd].pCurve == c)
            join.pCurve->rgJoin[join.nEnd].nEnd = e;
    }
}

void AttachCurve(kglNURBS& n, kglLKLD_NurbsCurveDesc* c) {
    n.Attach(&c->mshPoints, &c->mshKnots, uint32_t(c->nOrder), 1, nullptr, 0);
}

// The junction knot u removed as often as the degree allows within tol; how often it went.
unsigned int RemoveJunctionKnot(kglNURBS& joined, double u, double tol) {
    unsigned int removed = 0;
    // At most order - 1 removals, the degree: up to 3 for a cubic.
    for (uint32_t t = 0; t + 1 < joined.GetUOrder(); t++) {
        // Re-read each round, since a removal changes the knot vector.
        const kglFastMesh<double>* knots = joined.GetUKnots();
        int last = -1;
        for (uint32_t j = 0; j < knots->GetCount(); j++)
            if ((*knots)[j] == u) last = int(j);
        // Stops when u is gone or one more removal would move the curve beyond tol.
        if (last < 0 || !joined.RemoveKnot(uint32_t(last), tol, 0)) break;
        removed++;
    }
    return removed;
}

}  // namespace

int kglLKLD_NurbsCurve::MergeChains(unsigned int minRemoved, double tol) {
    double tol2 = tol * tol;
    uint32_t n = mshpCurves.GetCount();
    std::vector<unsigned char> status(n, 0);
    for (uint32_t i = 0; i < n; i++) {
        kglLKLD_NurbsCurveDesc* start = mshpCurves[i];
        // Null, already walked and periodic curves start no chain.
        if (!start || (status[i] & kVisited) || (start->nFlags & NURBS_DESC_PERIODIC)) continue;
        kglCurveChainWalker walk;
        walk.Init(start, 0);
        // Each open chain is merged from its first curve.
        walk.Rewind();
        kglLKLD_NurbsCurveDesc* d = nullptr;
        kglNURBS joined;
        for (kglLKLD_NurbsCurveDesc* p = walk.GetCurrent(); p; p = walk.Next()) {
            int at = IndexOf(p);
            // A curve outside the list ends this chain.
            if (at < 0) break;
            status[uint32_t(at)] |= kVisited;
            // Unusable curves are marked walked but neither merged nor removed.
            if (p->mshPoints.GetCount() < 2 || p->IsDegenerate(1e-6) || !p->IsValid(0)) continue;
            // A curve walked backwards is turned round; the walk then leaves it through its last end.
            if (walk.GetEnd()) {
                kglNURBS turn;
                AttachCurve(turn, p);
                turn.Reverse(0);
                // Entry 0 keeps the walk heading to the same neighbour, whose link now sits at end
                // 1.
                SwapJoins(p);
                walk.SetEnd(0);
            }
            // The first usable curve is the merge target d, and joined works on d's arrays.
            if (!d) {
                d = p;
                AttachCurve(joined, d);
                continue;
            }
            kglNURBS next;
            AttachCurve(next, p);
            const kglVector4 &last = d->EndPoint(1), &before = d->mshPoints[d->mshPoints.GetCount() - 2];
            const kglVector4 &f0 = p->mshPoints[0], &f1 = p->mshPoints[1];
            // A gap of tol or more, or a chain leading back to d, starts a new merge target at p.
            if (last.DistanceSquared(f0) >= tol2 || p == d) {
                d = p;
                AttachCurve(joined, d);
                continue;
            }
            kglVector4 dir(f1.x - before.x, f1.y - before.y, f1.z - before.z), foot;
            double t = 0;
            // f0 projected on the line from d's second to last point to p's second: within tol
            // means the end tangents nearly line up.
            kglProjectPointOnLine(&before, &dir, &f0, &foot, &t);
            bool tangent = foot.DistanceSquared(f0) < tol2;
            if (tangent) {
                kglNURBS trial;
                // A trial copy, so joined and d stay unchanged when the merge is refused.
                if (!trial.Copy(joined)) return 0;
                const kglFastMesh<double>* knots = trial.GetUKnots();
                double u = (*knots)[knots->GetCount() - 1];
                if (!trial.AppendCurve(next)) return 0;
                // Too few removals of the junction knot keep the curves apart. Example: minRemoved
                // 2 with one removal within tol.
                if (RemoveJunctionKnot(trial, u, tol) < minRemoved) {
                    d = p;
                    AttachCurve(joined, d);
                    continue;
                }
                if (!d->mshPoints.Assign(*trial.GetPoints()) || !d->mshKnots.Assign(*trial.GetUKnots())) return 0;
                d->nOrder = int32_t(trial.GetUOrder());
            } else if (minRemoved == 0) {
                if (!joined.AppendCurve(next)) return 0;
                d->nOrder = int32_t(joined.GetUOrder());
            } else {
                d = p;
                AttachCurve(joined, d);
                continue;
            }
            // d takes p's far link so the chain continues from d, joined is reattached to d's
            // changed arrays, and p leaves the list after every chain is done.
            d->mshPointFlags.SetCount(d->mshPoints.GetCount(), 1);
            d->rgJoin[1] = p->rgJoin[1];
            AttachCurve(joined, d);
            status[uint32_t(at)] |= kRemove;
        }
    }
    // From the back, so the indices still to remove stay valid.
    for (uint32_t i = n; i-- > 0;)
        if (status[i] & kRemove) mshpCurves.Remove(i, 1);
    Repair();
    // Joins are found anew at tol for the merged list.
    FindJoinsDefault(tol);
    return 1;
}
