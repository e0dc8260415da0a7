// The intersection of trim regions: curves sorted by the box edges they lie on, cut where the
// two sides' inner curves cross, the pieces kept by the region they lie in, and the result
// written back as the description's marked trim curves.
#include "nurbs/kglTrimRegions.h"

#include <memory>
#include <new>
#include <vector>

#include "core/kglRegion2D.h"
#include "kits/gs/IwCurve.h"
#include "nurbs/kglBoxOverlap.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSTrimData.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

using CurveList = kglPtrMesh<kglNCurve*>;

// The trim curves of a description, each made a kglNURBS in the order of its loops, with the
// trim data that hands them to the description's surface.
class LoopCurves {
public:
    explicit LoopCurves(kglLKLD_NurbsCurve& trims) : list(trims), loops(trims.NewLoops()) {}
    ~LoopCurves() { list.DeleteLoops(loops); }
    LoopCurves(const LoopCurves&) = delete;
    LoopCurves& operator=(const LoopCurves&) = delete;

    // False when there are no loops.
    bool Build() {
        if (!loops || !list.BuildLoops(loops, 0) || loops->mshLoopSizes.GetCount() == 0) return false;
        curves.resize(loops->mshLoopCurves.GetCount());
        for (uint32_t i = 0; i < curves.size(); i++) {
            kglLKLD_NurbsCurveDesc* desc = list.GetDesc(int(loops->mshLoopCurves[i]));
            kglNURBS& c = curves[i];
            c.SetFromCurveDesc(desc, 1);
            const uint32_t segments = desc->mshPoints.GetCount() > 1 ? desc->mshPoints.GetCount() - 1 : 1;
            c.SetCurveSteps(desc->nOrder == 2 ? segments : 8 * segments);
        }
        data.nLoops = loops->mshLoopSizes.GetCount();
        data.pCurvesPerLoop = loops->mshLoopSizes.GetItems();
        data.pLoopFlags = loops->mshLoopClosed.GetItems();
        data.nCurves = uint32_t(curves.size());
        data.pCurves = curves.data();
        data.pCurveFlags = loops->mshLoopReversed.GetItems();
        return true;
    }

    kglNURBSTrimData data;

private:
    kglLKLD_NurbsCurve& list;
    kglLKLD_NurbsCurveLoops* loops;
    std::vector<kglNURBS> curves;
};

// The line of edge e of the box, from its start to its end.
void EdgeLine(const double box[4], int e, double start[3], double end[3]) {
    const double corners[4][2] = {{box[0], box[2]}, {box[1], box[2]}, {box[1], box[3]}, {box[0], box[3]}};
    start[0] = corners[e][0];
    start[1] = corners[e][1];
    end[0] = corners[(e + 1) % 4][0];
    end[1] = corners[(e + 1) % 4][1];
    start[2] = end[2] = 0;
}

// A kit curve of the parameter plane on a numerics curve's record, which it borrows.
std::unique_ptr<IwBSplineCurve> KitCurve(kglNCurve& curve) {
    auto kit = std::unique_ptr<IwBSplineCurve>(new (std::nothrow) IwBSplineCurve(iwContext(), &curve, 2));
    return kit && kit->GetGwNurbPointer() ? std::move(kit) : nullptr;
}

kglVector2 Middle(kglNCurve& curve, bool& ok) {
    double t0 = 0, t1 = 0, p[3] = {0, 0, 0};
    curve.GetDomain(&t0, &t1);
    ok = curve.Evaluate(0.5 * (t0 + t1), p, nullptr, nullptr);
    return {p[0], p[1]};
}

// The pieces of the curve between its cut parameters (its ends added), a cut closer than 0.001
// to the one before giving no piece; those whose middle `keep` accepts are appended to out.
template <class Keep>
bool AppendPieces(kglNCurve& curve, std::vector<double>& cuts, Keep&& keep, CurveList& out) {
    double t0, t1;
    if (!curve.GetDomain(&t0, &t1)) return false;
    cuts.push_back(t0);
    cuts.push_back(t1);
    kglSortDoubles(cuts.data(), int32_t(cuts.size()));
    for (size_t k = 1; k < cuts.size(); k++) {
        if (cuts[k] - cuts[k - 1] < 0.001) {
            cuts[k] = cuts[k - 1];
            continue;
        }
        std::unique_ptr<kglNCurve> piece(new (std::nothrow) kglNCurve);
        bool evaluated = false;
        if (!piece || !curve.ExtractSegment(cuts[k - 1], cuts[k], piece.get())) return false;
        const kglVector2 middle = Middle(*piece, evaluated);
        if (!evaluated) return false;
        if (!keep(middle)) continue;
        if (!out.Append(piece.get())) return false;
        piece.release();
    }
    return true;
}

// Cut parameters of both curves where they meet: a point gives one on each, an overlapping
// stretch its two ends on each.
bool CollectCuts(const IwBSplineCurve& a, const IwBSplineCurve& r, double tol, std::vector<double>& cutsA,
                 std::vector<double>& cutsR) {
    IwSolutionArray solutions;
    if (a.GlobalCurveIntersect(a.GetNaturalInterval(), r, r.GetNaturalInterval(), tol, solutions) != IW_SUCCESS)
        return false;
    for (ULONG i = 0; i < solutions.GetSize(); i++) {
        const IwSolution& s = solutions[i];
        if (s.type != IW_SOLUTION_POINT && s.type != IW_SOLUTION_OVERLAP) continue;
        cutsA.push_back(s.thisStart);
        cutsR.push_back(s.otherStart);
        if (s.type == IW_SOLUTION_OVERLAP) {
            cutsA.push_back(s.thisEnd);
            cutsR.push_back(s.otherEnd);
        }
    }
    return true;
}

// One side of the intersection: a description's marked trim curves sorted by the box, kit
// curves of its inner curves and their cut parameters.
struct SortedTrims {
    uint32_t counts[4] = {0, 0, 0, 0};
    CurveList edges, inner;
    std::vector<std::unique_ptr<IwBSplineCurve>> kit;
    std::vector<std::vector<double>> cuts;

    bool Sort(const double box[4], kglLKLD_NurbsSurfDesc* desc) {
        if (!kglSortTrimCurvesByEdge(box, desc, counts, &edges, &inner)) return false;
        cuts.resize(inner.GetCount());
        for (kglNCurve* c : inner) {
            kit.push_back(KitCurve(*c));
            if (!kit.back()) return false;
        }
        return true;
    }
};

// A region locator over the trim polygons of a description, holding the polygons it refers to.
struct RegionOf {
    kglFastMesh<uint32_t> sizes;
    kglFastMesh<kglVector2> points;
    kglRegion2D region;

    bool Set(kglLKLD_NurbsSurfDesc* desc) {
        kglSurfDescTrimPolygons(desc, &sizes, &points);
        return region.Set(sizes.GetCount(), sizes.GetItems(), points.GetItems(), 1);
    }
};

void Announce(kglLeaf* leaf, kglLKLD_NurbsSurf* data, int32_t code, kglLKLD_NurbsCurveDesc* desc) {
    leaf->Send(NODE_MSG_NOTIFY, code, leaf, desc, data->GetEntityIndex(desc));
}

// Removes the marked trim curves in list order, each announced first; the other curves' joins
// to it are freed.
void RemoveMarked(kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglLKLD_NurbsCurve& trims) {
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& list = *trims.GetList();
    for (uint32_t i = 0; i < list.GetCount();) {
        kglLKLD_NurbsCurveDesc* desc = list[i];
        if (!desc || !(desc->nFlags & NURBS_DESC_TRIM_MARK)) {
            i++;
            continue;
        }
        Announce(leaf, data, WORLD_EVENT_ENTITY_REMOVED, desc);
        trims.FreeJoinsTo(desc);
        list.Remove(i, 1);
    }
}

// Each result curve that does not collapse to a point becomes a new marked trim curve of b.
bool AddResults(kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglLKLD_NurbsCurve& trims, CurveList& result) {
    for (kglNCurve* curve : result) {
        if (curve->IsDegenerate(1e-12)) continue;
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_CREATE_DESC, 0));
        if (!desc) return false;
        if (!trims.Append(desc)) {
            delete desc;
            return false;
        }
        Announce(leaf, data, WORLD_EVENT_ENTITY_ADDED, desc);
        if (!curve->GetCurveDesc(desc)) return false;
        desc->nFlags |= NURBS_DESC_TRIM_MARK;
    }
    return true;
}

}  // namespace

void kglSurfDescTrimPolygons(kglLKLD_NurbsSurfDesc* desc, kglFastMesh<uint32_t>* loopSizes,
                             kglFastMesh<kglVector2>* points) {
    loopSizes->Clear();
    points->Clear();
    kglNURBS surface;
    surface.SetFromSurfDesc(desc, 1);
    LoopCurves trims(*desc->GetTrims());
    if (!trims.Build()) return;
    surface.SetTrimData(&trims.data);
    surface.Prepare();
    surface.GetTrimPolygons(loopSizes, points, 0);
    surface.Unprepare();
    surface.SetTrimData(nullptr);
}

int kglIwCurveOnLine(const double start[3], const double end[3], const IwBSplineCurve& curve, double tol) {
    const gwNLib::line line{{start[0], start[1], start[2]}, {end[0] - start[0], end[1] - start[1], end[2] - start[2]}};
    gwNLib::vector direction = line.v;
    IwTA<IwPoint3d> polygon;
    if (G_vecnip(&direction) != gwNLib::NL_OK || curve.GetPolygon(polygon) != IW_SUCCESS || polygon.GetSize() == 0)
        return 0;
    for (ULONG i = 0; i < polygon.GetSize(); i++) {
        const gwNLib::point p{polygon[i].x, polygon[i].y, polygon[i].z};
        double distance;
        // A point the library cannot measure is passed over.
        if (G_displn(&line, &p, &distance) == gwNLib::NL_OK && distance > tol) return 0;
    }
    return 1;
}

int kglSortTrimCurvesByEdge(const double box[4], kglLKLD_NurbsSurfDesc* desc, uint32_t counts[4],
                            kglPtrMesh<kglNCurve*>* edgeCurves, kglPtrMesh<kglNCurve*>* innerCurves) {
    for (int e = 0; e < 4; e++) counts[e] = 0;
    for (kglLKLD_NurbsCurveDesc* trim : *desc->GetTrims()->GetList()) {
        if (!trim || !(trim->nFlags & NURBS_DESC_TRIM_MARK)) continue;
        std::unique_ptr<kglNCurve> curve(new (std::nothrow) kglNCurve);
        if (!curve || !curve->SetFromCurveDesc(trim)) return 0;
        std::unique_ptr<IwBSplineCurve> kit = KitCurve(*curve);
        if (!kit) return 0;
        int edge = 0;
        for (double start[3], end[3]; edge < 4; edge++) {
            EdgeLine(box, edge, start, end);
            if (kglIwCurveOnLine(start, end, *kit, 1e-7)) break;
        }
        kit.reset();
        const bool onEdge = edge < 4;
        uint32_t groupEnd = 0;
        for (int e = 0; onEdge && e <= edge; e++) groupEnd += counts[e];
        if (!(onEdge ? edgeCurves->Insert(groupEnd, curve.get()) : innerCurves->Append(curve.get()))) return 0;
        curve.release();
        if (onEdge) counts[edge]++;
    }
    return 1;
}

int kglIntersectTrimRegions(kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglLKLD_NurbsSurfDesc* a,
                            kglLKLD_NurbsSurfDesc* b, double tol, const double box[4]) {
    if (!leaf || !data || !a || !b) return 0;
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> regions;
    if (!b->Split(&regions)) return 0;
    RegionOf inA;
    SortedTrims sortedA;
    if (!inA.Set(a) || !sortedA.Sort(box, a)) return 0;

    CurveList result;
    for (kglLKLD_NurbsSurfDesc* r : regions) {
        SortedTrims sortedR;
        if (!sortedR.Sort(box, r) ||
            !kglOverlapCurvesOnBox(sortedA.counts, sortedA.edges, sortedR.counts, sortedR.edges, &result))
            return 0;
        for (size_t j = 0; j < sortedR.kit.size(); j++)
            for (size_t q = 0; q < sortedA.kit.size(); q++)
                if (!CollectCuts(*sortedA.kit[q], *sortedR.kit[j], tol, sortedA.cuts[q], sortedR.cuts[j])) return 0;
        for (uint32_t j = 0; j < sortedR.inner.GetCount(); j++)
            if (!AppendPieces(*sortedR.inner[j], sortedR.cuts[j],
                              [&](kglVector2 m) { return inA.region.ContainsXY(m.x, m.y); }, result))
                return 0;
    }

    CurveList candidates;
    for (uint32_t q = 0; q < sortedA.inner.GetCount(); q++)
        if (!AppendPieces(*sortedA.inner[q], sortedA.cuts[q], [](kglVector2) { return true; }, candidates))
            return 0;
    for (kglLKLD_NurbsSurfDesc* r : regions) {
        RegionOf inR;
        if (!inR.Set(r)) return 0;
        for (kglNCurve* piece : candidates) {
            bool evaluated = false;
            const kglVector2 middle = Middle(*piece, evaluated);
            if (!evaluated || !inR.region.ContainsNear(&middle, 1e-6)) continue;
            std::unique_ptr<kglNCurve> copy(new (std::nothrow) kglNCurve);
            if (!copy || !copy->Copy(*piece) || !result.Append(copy.get())) return 0;
            copy.release();
        }
    }

    kglLKLD_NurbsCurve& trims = *b->GetTrims();
    RemoveMarked(leaf, data, trims);
    return AddResults(leaf, data, trims, result) ? 1 : 0;
}
