// Lofts through section curves: the sections are made compatible (one order, one knot vector on
// [0, 1]), then either fitted across column by column or taken directly as the control rows.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/kglMem.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSLoft.h"

namespace {

constexpr double kSnap = 1e-7;

bool IsCurveRecord(const kglNURBS& n) {
    return n.pPoints && n.pUKnots && !n.IsSurface() && n.pPoints->GetCount() >= 2 &&
           uint64_t(n.pUKnots->GetCount()) == uint64_t(n.pPoints->GetCount()) + n.nUOrder;
}

// Every target takes every other source's knots; sources on any range map onto the target's.
void MergeKnots(kglNURBS* targets, kglNURBS* sources, uint32_t count) {
    double snap = kSnap;
    for (uint32_t i = 0; i < count; i++)
        if (!targets[i].HasSimpleInnerKnots()) snap = 0;
    for (uint32_t i = 0; i < count; i++)
        for (uint32_t k = 0; k < count; k++)
            if (k != i && sources[k].pUKnots)
                targets[i].RefineKnots(sources[k].pUKnots->GetItems(),
                                       sources[k].pUKnots->GetCount(), 0, snap);
}

bool SamePointCounts(const kglNURBS* curves, uint32_t count) {
    for (uint32_t i = 1; i < count; i++)
        if (!curves[i].pPoints || curves[i].pPoints->GetCount() != curves[0].pPoints->GetCount())
            return false;
    return true;
}

// Raises the curves to one order and merges their knot vectors; 0 when the point counts still
// differ.
int MakeCurvesCompatible(kglNURBS* curves, uint32_t count) {
    if (count == 0) return 1;
    uint32_t order = 0;
    for (uint32_t i = 0; i < count; i++) order = std::max(order, curves[i].nUOrder);
    for (uint32_t i = 0; i < count; i++)
        if (curves[i].nUOrder < order && !curves[i].ElevateDegree(int(order - curves[i].nUOrder)))
            return 0;
    kglNURBSArray copies = kglNewNURBSArray(count);
    if (!copies) return 0;
    for (uint32_t i = 0; i < count; i++)
        if (!copies[i].Copy(curves[i])) return 0;
    MergeKnots(curves, copies.get(), count);
    return SamePointCounts(curves, count);
}

// The section preparation of both lofts: copies on one order and knot range, merged unless the
// caller says the sections are compatible already.
int PrepareSections(kglNURBS* sections, uint32_t count, bool merge, kglNURBSArray& prepared,
                    uint32_t& order) {
    prepared = kglNewNURBSArray(count);
    if (!prepared || !sections) return 0;
    order = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (!IsCurveRecord(sections[i]) || !prepared[i].Copy(sections[i])) return 0;
        order = std::max(order, prepared[i].nUOrder);
    }
    bool raised = false;
    for (uint32_t i = 0; i < count; i++) {
        kglNURBS& s = prepared[i];
        if (s.nUOrder < order) {
            if (!s.ElevateDegree(int(order - s.nUOrder))) return 0;
            raised = true;
        }
        kglRemapValues(s.pUKnots->GetItems(), int(s.pUKnots->GetCount()), 0, 1);
    }
    if (merge) {
        if (raised) {
            // The raised copies are the sources; the targets are copies of them.
            kglNURBSArray targets = kglNewNURBSArray(count);
            if (!targets) return 0;
            for (uint32_t i = 0; i < count; i++)
                if (!targets[i].Copy(prepared[i])) return 0;
            MergeKnots(targets.get(), prepared.get(), count);
            prepared = std::move(targets);
        } else {
            MergeKnots(prepared.get(), sections, count);
        }
    }
    return SamePointCounts(prepared.get(), count);
}

// Drops the knots of the loft that its shape does not need, through the numerics surface; the
// loft stays as it is when nothing goes or the surface cannot be read back.
void RemoveRedundantKnots(kglNURBS& loft) {
    kglNSurface surface;
    if (!surface.SetFromArrays(loft.pPoints, loft.pUKnots, loft.nUOrder, loft.nVCount, loft.pVKnots,
                               loft.nVOrder, 0, 0) ||
        !surface.RemoveKnots(1e-9, 1e-7))
        return;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> uKnots, vKnots;
    uint32_t uCount = 0, vCount = 0, uOrder = 0, vOrder = 0;
    if (!surface.GetArrays(&points, &uCount, &uKnots, &uOrder, &vCount, &vKnots, &vOrder) ||
        vCount < 2)
        return;
    loft.Set(points.GetItems(), uKnots.GetItems(), uOrder, uCount, vCount, vKnots.GetItems(),
             vOrder);
}

// The fit of one column of points across the sections, by the loft flags.
int FitColumn(kglNURBS& column, std::vector<kglVector4>& points, int flags,
              kglFastMesh<double>* params) {
    const uint32_t n = uint32_t(points.size());
    if (flags & 2) return column.InterpolateClosed(points.data(), n);
    const int parametrisation = flags & 8 ? 2 : flags & 4 ? 1 : 0;
    if (flags & 48)
        return column.ApproximatePoints(points.data(), n, parametrisation, flags & 16 ? 0 : 1);
    if (flags & 8) return column.InterpolatePoints(points.data(), n, 2);
    kglVector4 start{0, 0, 0, 1}, end{0, 0, 0, 1};
    if (flags & 4)
        return column.InterpolatePointsParams(points.data(), n, params, &start, &end, 1, 1);
    return column.FitPoints(points.data(), n, &start, &end, 1, 1, 0, 1.0);
}

// Whether the column fits by the flags give every point a parameter by its place alone (the
// closed fit, and the smoothing and approximating fits with uniform parameters), so that fits
// of different coordinates of one column agree on their parameters.
bool FitsAtPlaces(int flags) {
    return (flags & 2) || !(flags & 12);
}

// A column of rational sections, fitted in homogeneous coordinates so that the loft keeps the
// sections' weights: (w x, w y) and (w z, w) go through two carrier curves by one fit on shared
// parameters (the flags' own fit when it parametrises by place, else interpolation at the loft
// parameters), each with the section index as its third coordinate so that no point is taken
// for a repeat of the one before.
int FitRationalColumn(kglNURBS& column, const std::vector<kglVector4>& points, int flags,
                      kglFastMesh<double>* params) {
    const uint32_t n = uint32_t(points.size());
    std::vector<kglVector4> a, b;
    for (uint32_t k = 0; k < n; k++) {
        const kglVector4& p = points[k];
        a.push_back({p.w * p.x, p.w * p.y, double(k), 1});
        b.push_back({p.w * p.z, p.w, double(k), 1});
    }
    kglNURBS carriers[2];
    std::vector<kglVector4>* data[2] = {&a, &b};
    for (int c = 0; c < 2; c++) {
        kglVector4 start{0, 0, 0, 1}, end{0, 0, 0, 1};
        int fitted = FitsAtPlaces(flags) ? FitColumn(carriers[c], *data[c], flags, params)
                                         : carriers[c].InterpolatePointsParams(data[c]->data(), n, params,
                                                                               &start, &end, 1, 1);
        if (!fitted) return 0;
    }
    // The fits drop redundant knots on their own; both carriers are brought back to one vector.
    if (!MakeCurvesCompatible(carriers, 2)) return 0;
    const uint32_t m = carriers[0].pPoints->GetCount();
    if (!column.Set(nullptr, carriers[0].pUKnots->GetItems(), carriers[0].nUOrder, m, 1, nullptr,
                    0))
        return 0;
    const kglVector4 *A = carriers[0].pPoints->GetItems(), *B = carriers[1].pPoints->GetItems();
    for (uint32_t i = 0; i < m; i++) {
        const double w = B[i].y;
        if (!(w > 0)) return 0;
        (*column.pPoints)[i] = {A[i].x / w, A[i].y / w, B[i].x / w, w};
    }
    return 1;
}

}  // namespace

kglNURBSArray kglNewNURBSArray(uint32_t count) {
    return kglNURBSArray(new (std::nothrow) kglNURBS[count]);
}

int kglNURBS::LoftParameters(kglFastMesh<double>* parameters, kglNURBS* sections, uint32_t count) {
    if (count == 0) return 1;
    if (!parameters || !sections || !sections[0].pPoints) return 0;
    const uint32_t n = sections[0].pPoints->GetCount();
    for (uint32_t k = 1; k < count; k++)
        if (!sections[k].pPoints || sections[k].pPoints->GetCount() < n) return 0;
    // d[j][k]: the step of column j from section k to section k + 1.
    std::vector<std::vector<double>> d(n, std::vector<double>(count - 1));
    std::vector<double> total(n, 0);
    for (uint32_t j = 0; j < n; j++)
        for (uint32_t k = 0; k + 1 < count; k++) {
            d[j][k] = (*sections[k + 1].pPoints)[j].Distance((*sections[k].pPoints)[j]);
            total[j] += d[j][k];
        }
    uint32_t valid = 0;
    for (uint32_t j = 0; j < n; j++) valid += total[j] >= 1e-12;
    if (!parameters->SetCount(count, 0)) return 0;
    double* t = parameters->GetItems();
    t[0] = 0;
    for (uint32_t k = 1; k + 1 < count; k++) {
        double sum = 0;
        for (uint32_t j = 0; j < n; j++)
            if (total[j] >= 1e-12) sum += d[j][k - 1] / total[j];
        t[k] = t[k - 1] + (valid ? sum / valid : 0);
    }
    t[count - 1] = 1;
    return 1;
}

int kglNURBS::Loft(kglNURBS* sections, uint32_t count, int flags) {
    if (bPrepared) return 0;
    Reset();
    if (count < 2) return 1;
    kglNURBSArray prepared;
    uint32_t order = 0;
    if (!PrepareSections(sections, count, !(flags & 1), prepared, order)) return 0;

    bool rational = false;
    for (uint32_t k = 0; k < count; k++) rational = rational || prepared[k].IsRational();
    kglFastMesh<double> params;
    if (((flags & 4) || (rational && !FitsAtPlaces(flags))) &&
        !LoftParameters(&params, prepared.get(), count))
        return 0;

    const uint32_t n = prepared[0].pPoints->GetCount();
    kglNURBSArray columns = kglNewNURBSArray(n);
    if (!columns) return 0;
    std::vector<kglVector4> points(count);
    for (uint32_t j = 0; j < n; j++) {
        for (uint32_t k = 0; k < count; k++) points[k] = (*prepared[k].pPoints)[j];
        int fitted = rational ? FitRationalColumn(columns[j], points, flags, &params)
                              : FitColumn(columns[j], points, flags, &params);
        if (!fitted) return 0;
    }
    if (!MakeCurvesCompatible(columns.get(), n)) return 0;

    const kglNURBS& first = columns[0];
    const uint32_t m = first.pPoints->GetCount();
    if (!Set(nullptr, prepared[0].pUKnots->GetItems(), order, n, m, first.pUKnots->GetItems(),
             first.nUOrder))
        return 0;
    kglVector4* P = pPoints->GetItems();
    for (uint32_t i = 0; i < m; i++)
        for (uint32_t j = 0; j < n; j++) P[size_t(i) * n + j] = (*columns[j].pPoints)[i];
    RemoveRedundantKnots(*this);
    return 1;
}

int kglNURBS::LoftCurves(kglNURBS* sections, uint32_t count, uint32_t crossOrder) {
    if (bPrepared) return 0;
    Reset();
    if (count < 2) return 1;
    kglNURBSArray prepared;
    uint32_t order = 0;
    if (!PrepareSections(sections, count, true, prepared, order)) return 0;
    const uint32_t across = std::clamp(crossOrder, 1u, count);
    const uint32_t n = prepared[0].pPoints->GetCount();
    if (!Set(nullptr, prepared[0].pUKnots->GetItems(), order, n, count, nullptr, across)) return 0;
    double* V = pVKnots->GetItems();
    for (uint32_t i = 0; i < count + across; i++)
        V[i] = i < across ? 0 : double(std::min(i - across + 1, count - across + 1));
    kglVector4* P = pPoints->GetItems();
    for (uint32_t k = 0; k < count; k++)
        std::copy_n(prepared[k].pPoints->GetItems(), n, P + size_t(k) * n);
    return 1;
}
