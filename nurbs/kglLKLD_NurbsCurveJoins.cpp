// Linking curve ends that meet, and walking the links into loops.
#include <cmath>

#include "nurbs/kglLKLD_NurbsCurve.h"

namespace {

// The nearest end found so far for one end of the searching curve.
struct Match {
    kglLKLD_NurbsCurveDesc* curve = nullptr;
    int end = -1;
    double best[2];
};

// Squared distance in space, below tol² and below the best so far.
struct SpaceMetric {
    double tol2;
    void Start(Match& m) const { m.best[0] = 2 * tol2; }
    bool Accept(const kglVector4& p, const kglVector4& q, Match& m) const {
        double d = p.DistanceSquared(q);
        if (!(d < tol2 && d < m.best[0])) return false;
        m.best[0] = d;
        return true;
    }
};

// Parameter-plane distance, u and v apart, each below its tolerance and its best so far.
struct PlaneMetric {
    double tolU, tolV;
    void Start(Match& m) const {
        m.best[0] = 2 * tolU;
        m.best[1] = 2 * tolV;
    }
    bool Accept(const kglVector4& p, const kglVector4& q, Match& m) const {
        double du = std::fabs(p.x - q.x), dv = std::fabs(p.y - q.y);
        if (!(du < tolU && du < m.best[0] && dv < tolV && dv < m.best[1])) return false;
        m.best[0] = du;
        m.best[1] = dv;
        return true;
    }
};

bool HasFreeEnd(const kglLKLD_NurbsCurveDesc* c) {
    return !c->rgJoin[0].pCurve || !c->rgJoin[1].pCurve;
}

// Curves whose points all lie within this of their first are points, not chain links.
constexpr double kChainDegenerate = 1e-6;

bool CanJoin(kglLKLD_NurbsCurveDesc* c, bool skipDegenerate) {
    return c && c->IsValid(0) && HasFreeEnd(c) && c->mshPoints.GetCount() &&
           !(skipDegenerate && c->IsDegenerate(kChainDegenerate));
}

template <class Metric>
void Consider(const Metric& metric, const kglVector4& from, kglLKLD_NurbsCurveDesc* b, int end, Match& m) {
    if (metric.Accept(from, b->EndPoint(end), m)) {
        m.curve = b;
        m.end = end;
    }
}

// End `end` of a joins end m.end of m.curve; a's end point is the one both keep.
void Commit(kglLKLD_NurbsCurveDesc* a, int end, const Match& m) {
    if (!m.curve) return;
    a->rgJoin[end].Set(m.curve, m.end, 1);
    m.curve->rgJoin[m.end].Set(a, end, 0);
    m.curve->EndPoint(m.end) = a->EndPoint(end);
}

template <class Metric>
void JoinEnds(kglPtrMesh<kglLKLD_NurbsCurveDesc*>& curves, const Metric& metric, bool skipDegenerate = false) {
    uint32_t n = curves.GetCount();
    for (uint32_t i = 0; i < n; i++) {
        kglLKLD_NurbsCurveDesc* a = curves[i];
        if (!CanJoin(a, skipDegenerate)) continue;
        bool firstFree = !a->rgJoin[0].pCurve, lastFree = !a->rgJoin[1].pCurve;
        Match first, last;
        metric.Start(first);
        metric.Start(last);
        // Curves before a have matched their ends already; a itself may close on itself.
        for (uint32_t j = i; j < n; j++) {
            kglLKLD_NurbsCurveDesc* b = curves[j];
            if (!CanJoin(b, skipDegenerate)) continue;
            bool bFirstFree = !b->rgJoin[0].pCurve, bLastFree = !b->rgJoin[1].pCurve;
            if (firstFree) {
                if (b != a && bFirstFree) Consider(metric, a->EndPoint(0), b, 0, first);
                if (bLastFree) Consider(metric, a->EndPoint(0), b, 1, first);
            }
            if (lastFree) {
                if (bFirstFree) Consider(metric, a->EndPoint(1), b, 0, last);
                if (b != a && bLastFree) Consider(metric, a->EndPoint(1), b, 1, last);
            }
        }
        Commit(a, 0, first);
        Commit(a, 1, last);
    }
}

void FreeAllJoins(kglPtrMesh<kglLKLD_NurbsCurveDesc*>& curves) {
    for (kglLKLD_NurbsCurveDesc* c : curves)
        if (c) {
            c->rgJoin[0].Init();
            c->rgJoin[1].Init();
        }
}

}  // namespace

int kglLKLD_NurbsCurve::FindJoins(double tol, int options) {
    if (!mshpCurves.GetCount()) return 1;
    if (options & 1) FreeAllJoins(mshpCurves);
    JoinEnds(mshpCurves, SpaceMetric{tol * tol});
    return 1;
}

int kglLKLD_NurbsCurve::BuildChains(double tol, int, int, kglLKLD_NurbsCurveLoops* loops) {
    FreeAllJoins(mshpCurves);
    JoinEnds(mshpCurves, SpaceMetric{tol * tol}, true);
    return loops ? BuildLoops(loops, 0) : 1;
}

int kglLKLD_NurbsCurve::FindJoins2D(double tolU, double tolV) {
    if (!mshpCurves.GetCount()) return 1;
    FreeAllJoins(mshpCurves);
    JoinEnds(mshpCurves, PlaneMetric{tolU, tolV});
    return 1;
}

// --- BuildLoops ----------------------------------------------------------------------------------

namespace {

// One walk of BuildLoops: the visited marks and the loop being gathered at the arrays' end.
struct LoopWalk {
    const kglLKLD_NurbsCurve& list;
    kglLKLD_NurbsCurveLoops& loops;
    kglFastMesh<unsigned char>& marks;
    uint32_t start = 0;  // the loop's first entry
    uint32_t size = 0;
    int keep = 0;
    int closed = 0;

    // The curve position and entry end across the join at end `side` of x; -1 at a free end,
    // at a curve outside the list or at an end number no curve has.
    int Follow(const kglLKLD_NurbsCurveDesc* x, int side, int& entry) {
        const kglLKLD_NurbsCurveJoin& join = x->rgJoin[side];
        if (!join.pCurve) return -1;
        if (keep) keep = x->nFlags & NURBS_DESC_CLOSING;
        entry = join.nEnd;
        if (entry != 0 && entry != 1) return -1;
        return list.IndexOf(join.pCurve);
    }

    bool Add(uint32_t p, unsigned char reversed, bool atStart) {
        uint32_t at = atStart ? start : loops.mshLoopCurves.GetCount();
        marks[p] = 1;
        if (!loops.mshLoopCurves.Insert(at, p)) return false;
        if (!loops.mshLoopReversed.Insert(at, reversed)) {
            loops.mshLoopCurves.Remove(at, 1);
            return false;
        }
        size++;
        return true;
    }

    // 0 when memory fails or the backward walk runs into a visited curve.
    int Walk(uint32_t s) {
        start = loops.mshLoopCurves.GetCount();
        size = 0;
        closed = 0;
        const kglLKLD_NurbsCurveDesc* first = list.mshpCurves[s];
        keep = first->nFlags & NURBS_DESC_CLOSING;
        if (!Add(s, 0, false)) return 0;
        const kglLKLD_NurbsCurveDesc* x = first;
        int side = 1, entry = 0;
        for (int p; (p = Follow(x, side, entry)) >= 0;) {
            if (marks[uint32_t(p)]) {
                closed = 1;
                break;
            }
            if (!Add(uint32_t(p), (unsigned char)entry, false)) return 0;
            x = list.mshpCurves[uint32_t(p)];
            side = 1 - entry;
        }
        if (closed) return 1;
        x = first;
        side = 0;
        for (int p; (p = Follow(x, side, entry)) >= 0;) {
            if (marks[uint32_t(p)]) return 0;
            if (!Add(uint32_t(p), (unsigned char)(1 - entry), true)) return 0;
            x = list.mshpCurves[uint32_t(p)];
            side = 1 - entry;
        }
        return 1;
    }
};

}  // namespace

int kglLKLD_NurbsCurve::BuildLoops(kglLKLD_NurbsCurveLoops* loops, int boundaryOnly) {
    if (!loops) return 0;
    loops->mshLoopSizes.Clear();
    loops->mshLoopClosed.Clear();
    loops->mshLoopCurves.Clear();
    loops->mshLoopReversed.Clear();
    uint32_t n = mshpCurves.GetCount();
    kglFastMesh<unsigned char> marks;
    if (!marks.SetCount(n, 1)) return 0;
    LoopWalk walk{*this, *loops, marks};
    for (uint32_t s = 0; s < n; s++) {
        // A null entry belongs to no loop.
        if (marks[s] || !mshpCurves[s]) continue;
        if (!walk.Walk(s)) return 0;
        if (!boundaryOnly || walk.keep) {
            if (!loops->mshLoopSizes.Append(walk.size)) return 0;
            if (!loops->mshLoopClosed.Append((unsigned char)walk.closed)) {
                loops->mshLoopSizes.RemoveLast();
                return 0;
            }
        } else {
            loops->mshLoopCurves.Remove(walk.start, walk.size);
            loops->mshLoopReversed.Remove(walk.start, walk.size);
        }
    }
    return 1;
}
