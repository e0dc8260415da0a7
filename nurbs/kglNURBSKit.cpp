// Conversions between kglNURBS records and the geometry kit.
#include "nurbs/kglNURBSKit.h"

#include <cmath>
#include <memory>

#include "kits/gs/IwSurface.h"
#include "nurbs/kglNURBS.h"

namespace {

// Distinct values and multiplicities by one walk: a knot closer than 1e-7 to the one before it
// joins the current run, which keeps the value of its first knot.
void GroupKnots(const double* knots, uint32_t n, IwTA<double>& values, IwTA<ULONG>& mults) {
    // A knot is compared with the knot just before it, not with the run's first value, so close
    // steps chain: 0, 0.6e-7 and 1.2e-7 form one run of multiplicity 3 kept at value 0.
    for (uint32_t i = 0; i < n; i++) {
        if (i && std::fabs(knots[i] - knots[i - 1]) < 1e-7) {
            // Only reached for i above 0, after the first knot has already added an entry, so the
            // last multiplicity exists.
            mults[mults.GetSize() - 1]++;
        } else {
            values.Add(knots[i]);
            mults.Add(1);
        }
    }
}

// Fills a point array and a full knot vector from canonical kit data.
bool FillKnots(kglFastMesh<double>& out, const IwTA<double>& values, const IwTA<ULONG>& mults) {
    // The output is cleared first, so a failed Append leaves only a partial vector behind.
    out.Clear();
    // Each value is repeated by its multiplicity: values {0, 1} with multiplicities {3, 3} give 0
    // 0 0 1 1 1.
    for (ULONG i = 0; i < values.GetSize(); i++)
        for (ULONG k = 0; k < mults[i]; k++)
            if (!out.Append(values[i])) return false;
    return true;
}

}  // namespace

int kglNurbsToIwCurve(kglNURBS* nurbs, IwBSplineCurve** out) {
    // An empty record returns before anything is written, so *out keeps whatever the caller had
    // there.
    if (nurbs->IsEmpty()) return 0;
    auto curve = std::make_unique<IwBSplineCurve>(iwContext(), 3);
    kglFastMesh<double>* knots = nurbs->GetUKnots();
    kglFastMesh<kglVector4>* points = nurbs->GetPoints();
    // The cast below passes the points as a flat run of doubles, which holds only while kglVector4
    // is exactly four packed doubles.
    static_assert(sizeof(kglVector4) == 4 * sizeof(double), "points go to the kit as 4 doubles");
    // The kit takes the point count from the knots and the degree; a shorter point array
    // would be read past its end.
    bool consistent = knots && uint64_t(knots->GetCount()) == uint64_t(points->GetCount()) + nurbs->GetUOrder();
    // The record's order is one more than the kit's degree.
    IwStatus status = consistent
        ? curve->SetExpert(3, nurbs->GetUOrder() - 1, 5, 0, knots->GetCount(), knots->GetItems(), 2,
                           4, reinterpret_cast<const double*>(points->GetItems()))
        : IW_ERR_BAD_DATA;
    // On failure the holder deletes the unfinished curve as it leaves scope.
    if (status != IW_SUCCESS) {
        *out = nullptr;
        return 0;
    }
    *out = curve.release();
    return 1;
}

int kglNurbsToIwSurface(kglNURBS* nurbs, IwBSplineSurface** out) {
    // The record's points are split into separate positions and weights, the form CreateCanonical
    // takes below.
    uint32_t n = nurbs->GetPointsSize();
    const kglVector4* points = nurbs->LockPoints();
    IwTA<IwPoint3d> poles(n);
    IwTA<double> weights(n);
    for (uint32_t i = 0; i < n; i++) {
        poles.Add({points[i].x, points[i].y, points[i].z});
        weights.Add(points[i].w);
    }
    nurbs->UnlockPoints();

    IwTA<double> uValues, vValues;
    IwTA<ULONG> uMults, vMults;
    // The v knots are grouped first because the kit surface takes v as its first direction.
    GroupKnots(nurbs->LockVKnots(), nurbs->GetVKnotsSize(), vValues, vMults);
    nurbs->UnlockVKnots();
    GroupKnots(nurbs->LockUKnots(), nurbs->GetUKnotsSize(), uValues, uMults);
    nurbs->UnlockUKnots();

    double ua, ub, va, vb;
    nurbs->GetUDomain(&ua, &ub);
    nurbs->GetVDomain(&va, &vb);
    // The extent lists v before u to match that direction order.
    IwExtent2d domain(va, ua, vb, ub);
    // A reversed domain is reported and replaced by a default extent instead of being passed on.
    if (va > vb || ua > ub) {
        iwos_ErrorMessage(IW_ERR_BAD_EXTENT, nullptr, 0, nullptr);
        domain = IwExtent2d();
    }
    IwBSplineSurface* surface = nullptr;
    IwStatus status = IwBSplineSurface::CreateCanonical(
        iwContext(), nurbs->GetVOrder() - 1, nurbs->GetUOrder() - 1, poles, 9, vMults, uMults,
        vValues, uValues, 1, &weights, domain, surface);
    // On failure *out is left as it was.
    if (status != IW_SUCCESS) return 0;
    *out = surface;
    return 1;
}

int kglNurbsFromIwCurve(const IwBSplineCurve* curve, kglFastMesh<kglVector4>* points,
                        kglFastMesh<double>* knots, int* order) {
    ULONG dim, degree;
    int form, knotType;
    IwTA<IwPoint3d> poles;
    IwTA<ULONG> mults;
    IwTA<double> values, weights;
    if (curve->GetCanonical(dim, degree, poles, form, mults, values, knotType, weights) != IW_SUCCESS)
        return 0;
    *order = int(degree) + 1;
    points->Clear();
    for (ULONG i = 0; i < poles.GetSize(); i++) {
        const IwPoint3d& p = poles[i];
        // A curve without weights gets weight 1 on every point.
        double w = weights.GetSize() ? weights[i] : 1.0;
        kglVector4 v = dim == 2 ? kglVector4(p.y, p.x, p.z, w) : kglVector4(p.x, p.y, p.z, w);
        if (!points->Append(v)) return 0;
    }
    return FillKnots(*knots, values, mults) ? 1 : 0;
}

int kglNurbsFromIwSurface(const IwBSplineSurface* surface, kglFastMesh<kglVector4>* points,
                          kglFastMesh<double>* uKnots, int* uOrder, int* vCount,
                          kglFastMesh<double>* vKnots, int* vOrder) {
    ULONG firstDegree, secondDegree;
    int form, knotType;
    IwTA<IwPoint3d> poles;
    IwTA<ULONG> firstMults, secondMults;
    IwTA<double> firstValues, secondValues, weights;
    if (surface->GetCanonical(firstDegree, secondDegree, poles, form, firstMults, secondMults,
                              firstValues, secondValues, knotType, weights) != IW_SUCCESS)
        return 0;
    *uOrder = int(secondDegree) + 1;
    *vOrder = int(firstDegree) + 1;
    points->Clear();
    for (ULONG i = 0; i < poles.GetSize(); i++) {
        // Zero weights are read as 1, as are all weights when the kit gives none.
        double w = weights.GetSize() && weights[i] != 0 ? weights[i] : 1.0;
        if (!points->Append({poles[i].x, poles[i].y, poles[i].z, w})) return 0;
    }
    if (!FillKnots(*vKnots, firstValues, firstMults) || !FillKnots(*uKnots, secondValues, secondMults))
        return 0;
    *vCount = int(vKnots->GetCount()) - *vOrder;
    return 1;
}

std::vector<double> kglIwSurfaceCuts(const IwBSplineSurface& surface, int direction,
                                     const IwTA<int>& ratings, double start, double end) {
    IwTA<double> knots;
    IwTA<ULONG> multiplicities;
    // Start and end always bound the list, so a failed knot query still yields {start, end}.
    std::vector<double> cuts{start};
    if (surface.GetKnots(direction, knots, multiplicities) == IW_SUCCESS)
        for (ULONG i = 1; i + 1 < knots.GetSize() && i < ratings.GetSize(); i++)
            if (ratings[i] < IW_CONT_C1) cuts.push_back(knots[i]);
    cuts.push_back(end);
    return cuts;
}
