// Closing open trim curves along the parameter rectangle: ends near the border are snapped onto
// it, trims that run along the border go, and border segments (around the corners where
// needed) join consecutive trim ends; loops of border segments are closed at the end.
#include "nurbs/kglCloseInRectangle.h"

#include <new>
#include <vector>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeafKernel.h"

namespace {

// The surface kernel's message that removes and deletes one of its curves.
constexpr uint32_t kRemoveDescMessage = 15;

// A trim end on the border.
struct Endpoint {
    int side;
    int end;
    kglVector4 point;
    kglLKLD_NurbsCurveDesc* curve;
};

// How far along its side, counterclockwise, a point on it lies.
double AlongSide(const Endpoint& p) {
    switch (p.side) {
        case 0: return p.point.x;
        case 1: return p.point.y;
        case 2: return -p.point.x;
        default: return -p.point.y;
    }
}

// Before the first entry of its side that lies further along, so equal positions keep their order.
void InsertSorted(std::vector<Endpoint>& ends, const Endpoint& p) {
    auto at = ends.begin();
    while (at != ends.end() && (at->side < p.side || (at->side == p.side && AlongSide(*at) <= AlongSide(p)))) ++at;
    ends.insert(at, p);
}

// The corner that ends side k.
kglVector4 Corner(const kglDomainBounds& r, int k) {
    const double u[4] = {r.b, r.b, r.a, r.a}, v[4] = {r.c, r.d, r.d, r.c};
    return kglVector4(u[k & 3], v[k & 3], 0, 1);
}

struct Closer {
    kglLKLD_NurbsCurve& trims;
    kglLeaf* leaf;
    kglLKLD_NurbsSurf* data;
    kglLKLD_NurbsSurfDesc* entity;
    kglDomainBounds bounds;
    double e;

    kglLKLD_NurbsCurveDesc* Segment(kglLKLD_NurbsCurveDesc* previous, int previousEnd, const kglVector4& from,
                                    const kglVector4& to, kglLKLD_NurbsCurveDesc* next = nullptr, int nextEnd = 0) {
        return kglNewBoundarySegment(leaf, data, previous, entity, from, to, previousEnd, next, nextEnd);
    }

    // Every control point near the border: tested on copies, so that a trim that only touches
    // the border keeps its shape.
    bool AlongBorder(const kglLKLD_NurbsCurveDesc* c) const {
        for (kglVector4 p : c->mshPoints)
            if (kglClampToDomainEdge(bounds, p) < 0) return false;
        return true;
    }

    void Dispose(uint32_t i) {
        kglLKLD_NurbsCurveDesc* c = trims.mshpCurves[i];
        if (leaf) leaf->SendKernel(kRemoveDescMessage, c);
        // Without a leaf, or with one that did not take it out, the list lets it go.
        if (i < trims.mshpCurves.GetCount() && trims.mshpCurves[i] == c) {
            trims.FreeJoinsTo(c);
            trims.mshpCurves.Remove(i, 1);
        }
    }

    // Snaps the trims' ends onto the border, drops border trims; the ends on the border, sorted
    // counterclockwise.
    std::vector<Endpoint> CollectEnds() {
        std::vector<Endpoint> ends;
        for (uint32_t i = 0; i < trims.mshpCurves.GetCount();) {
            kglLKLD_NurbsCurveDesc* c = trims.mshpCurves[i];
            if (!c || c->mshPoints.GetCount() < 2) {
                i++;
                continue;
            }
            int first = kglClampToDomainEdge(bounds, c->EndPoint(0));
            int last = kglClampToDomainEdge(bounds, c->EndPoint(1));
            if (first >= 0 && last >= 0 && (c->mshPoints.GetCount() == 2 || AlongBorder(c))) {
                Dispose(i);
                continue;
            }
            if (first >= 0) InsertSorted(ends, {first, 0, c->EndPoint(0), c});
            if (last >= 0) InsertSorted(ends, {last, 1, c->EndPoint(1), c});
            i++;
        }
        return ends;
    }

    // From E's point along the border counterclockwise to F's point, around the corners between.
    void Bridge(const Endpoint& E, const Endpoint& F, bool direct) {
        if (direct) {
            Segment(E.curve, E.end, E.point, F.point, F.curve, F.end);
            return;
        }
        int k = E.side;
        kglLKLD_NurbsCurveDesc* previous = Segment(E.curve, E.end, E.point, Corner(bounds, k));
        for (; (k + 1) % 4 != F.side; k = (k + 1) % 4)
            previous = Segment(previous, 1, Corner(bounds, k), Corner(bounds, k + 1));
        Segment(previous, 1, Corner(bounds, k), F.point, F.curve, F.end);
    }

    // Without closeOuter the pairs are (0, 1), (2, 3) ...; with it (1, 2), (3, 4) ... and the
    // last pair wraps round to the first end.
    void PairEnds(std::vector<Endpoint> ends, bool closeOuter) {
        size_t h = ends.size() & ~size_t(1);
        if (ends.size() < 2) return;
        if (closeOuter) ends.push_back(ends[0]);
        size_t stop = closeOuter ? h : h - 1;
        for (size_t i = closeOuter ? 1 : 0; i < stop; i += 2) {
            const Endpoint &E = ends[i], &F = ends[i + 1];
            Bridge(E, F, E.side == F.side && i < h - 1);
        }
    }

    void AddRectangle() {
        kglLKLD_NurbsCurveDesc* first = Segment(nullptr, 1, Corner(bounds, 0), Corner(bounds, 1));
        kglLKLD_NurbsCurveDesc* previous = first;
        for (int k = 1; k < 3; k++) previous = Segment(previous, 1, Corner(bounds, k), Corner(bounds, k + 1));
        Segment(previous, 1, Corner(bounds, 3), Corner(bounds, 0), first, 0);
    }

    // Chains of border segments that stay open are closed: linked when their ends meet within
    // e, else by one more segment.
    void CloseBorderLoops() {
        kglLKLD_NurbsCurveLoops loops;
        if (!trims.BuildLoops(&loops, 1)) return;
        for (uint32_t k = 0, s = 0; k < loops.mshLoopSizes.GetCount(); s += loops.mshLoopSizes[k], k++) {
            if (loops.mshLoopClosed[k]) continue;
            uint32_t n = loops.mshLoopSizes[k], t = s + n - 1;
            kglLKLD_NurbsCurveDesc* S = trims.mshpCurves[loops.mshLoopCurves[s]];
            kglLKLD_NurbsCurveDesc* T = trims.mshpCurves[loops.mshLoopCurves[t]];
            if (!S->mshPoints.GetCount() || !T->mshPoints.GetCount()) {
                for (uint32_t i = s; i <= t; i++) trims.mshpCurves[loops.mshLoopCurves[i]]->nFlags &= ~NURBS_DESC_CLOSING;
                continue;
            }
            int startEnd = loops.mshLoopReversed[s] ? 1 : 0, endEnd = loops.mshLoopReversed[t] ? 0 : 1;
            kglVector4 &F = S->EndPoint(startEnd), &L = T->EndPoint(endEnd);
            if (F.DistanceSquared(L) < e * e) {
                S->rgJoin[startEnd].Set(T, endEnd, 1);
                T->rgJoin[endEnd].Set(S, startEnd, 0);
                F = L;
            } else {
                Segment(T, endEnd, L, F, S, startEnd);
            }
        }
    }
};

}  // namespace

int kglClampToDomainEdge(const kglDomainBounds& r, kglVector4& p) {
    if (p.y < r.cIn) {
        p.y = r.c;
        return 0;
    }
    if (p.x > r.bIn) {
        p.x = r.b;
        return 1;
    }
    if (p.y > r.dIn) {
        p.y = r.d;
        return 2;
    }
    if (p.x < r.aIn) {
        p.x = r.a;
        return 3;
    }
    return -1;
}

kglLKLD_NurbsCurveDesc* kglNewBoundarySegment(kglLeaf* leaf, kglLKLD_NurbsSurf* data,
                                              kglLKLD_NurbsCurveDesc* previous, kglLKLD_NurbsSurfDesc* entity,
                                              const kglVector4& from, const kglVector4& to, int previousEnd,
                                              kglLKLD_NurbsCurveDesc* next, int nextEnd) {
    if (!entity) return nullptr;
    auto* segment = leaf ? reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_CREATE_DESC, 0))
                         : new (std::nothrow) kglLKLD_NurbsCurveDesc;
    if (!segment) return nullptr;
    const double knots[4] = {0, 0, 1, 1};
    // The new curve is in no list yet: it is ours to delete when it cannot be filled or stored.
    if (!segment->mshPoints.Append(from) || !segment->mshPoints.Append(to) || !segment->mshKnots.SetFrom(knots, 4) ||
        !segment->mshPointFlags.SetCount(2, 1) || !entity->lkldTrims.Append(segment)) {
        delete segment;
        return nullptr;
    }
    segment->nOrder = 2;
    segment->nFlags = NURBS_DESC_CLOSING;
    if (leaf) leaf->Send(NODE_MSG_NOTIFY, 2, leaf, segment, data ? data->GetEntityIndex(segment) : -1);
    if (previous) {
        previous->rgJoin[previousEnd].Set(segment, 0, 1);
        segment->rgJoin[0].Set(previous, previousEnd, 0);
    }
    if (next) {
        next->rgJoin[nextEnd].Set(segment, 1, 1);
        segment->rgJoin[1].Set(next, nextEnd, 0);
    }
    return segment;
}

int kglLKLD_NurbsCurve::CloseInRectangle(kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglLKLD_NurbsSurfDesc* entity,
                                         double a, double b, double c, double d, double e, int closeOuter) {
    if (!entity || &entity->lkldTrims != this) return 1;
    Closer closer{*this, leaf, data, entity, kglDomainBounds(a, b, c, d, e), e};
    std::vector<Endpoint> ends = closer.CollectEnds();
    closer.PairEnds(ends, closeOuter != 0);
    if (ends.empty() && (!mshpCurves.GetCount() || closeOuter)) closer.AddRectangle();
    closer.CloseBorderLoops();
    return 1;
}
