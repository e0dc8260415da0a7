// Compatible kglNCurve arrays through the numerics library, the merging of short knot spans of
// a numerics record, and record copies.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kglMem.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNCurvePoints.h"

namespace {

// Copies of the curves made compatible by the numerics routine, then set back one by one.
template <class Compat>
int MakeCompatible(kglNCurve* curves, uint32_t count, bool unitRange, Compat&& compat) {
    if (!curves || count == 0 || count > uint32_t(INT32_MAX)) return 0;
    for (uint32_t i = 0; i < count; i++)
        if (!curves[i].IsValid()) return 0;
    kglNLibScope own;
    std::vector<gwNLib::curve> records(count);
    for (uint32_t i = 0; i < count; i++) {
        if (!kglNCurveCopyRecord(&records[i], &own.ctx, &curves[i])) return 0;
        if (unitRange) kglRemapValues(records[i].knt->U, records[i].knt->m + 1, 0, 1);
    }
    if (compat(records.data(), int32_t(count) - 1, &own.ctx) != 0) return 0;
    for (uint32_t i = 0; i < count; i++) {
        const gwNLib::curve& r = records[i];
        std::vector<kglVector4> points(size_t(r.pol->n) + 1);
        for (int32_t k = 0; k <= r.pol->n; k++) points[size_t(k)] = kglNCurveCartesian(r.pol->Pw[k]);
        if (!curves[i].Set(points.data(), uint32_t(r.pol->n) + 1, r.knt->U, uint32_t(r.p) + 1, 0)) return 0;
    }
    return 1;
}

}  // namespace

int kglNCurveCopyRecord(gwNLib::curve* record, gwNLib::context* ctx, kglNCurve* curve) {
    if (!record || !curve || !curve->IsValid()) return 0;
    U_inicur(record);
    gwNLib::polygon* pol = S_getpol(curve->pol->n, ctx);
    gwNLib::knotvector* knt = S_getknt(curve->knt->m, ctx);
    if (!pol || !knt) return 0;
    std::copy_n(curve->pol->Pw, curve->pol->n + 1, pol->Pw);
    std::copy_n(curve->knt->U, curve->knt->m + 1, knt->U);
    record->pol = pol;
    record->knt = knt;
    record->p = curve->p;
    return 1;
}

int kglNCurveArrayMakeCompatible(kglNCurve* curves, uint32_t count) {
    return MakeCompatible(curves, count, true, [](gwNLib::curve* c, int32_t last, gwNLib::context* ctx) {
        return N_toocco(c, last, ctx);
    });
}

int kglNCurveArrayMakeCompatibleTol(kglNCurve* curves, uint32_t count, double tol) {
    return MakeCompatible(curves, count, false, [tol](gwNLib::curve* c, int32_t last, gwNLib::context* ctx) {
        return N_tooacc(c, last, tol, ctx);
    });
}

int kglNCurveMergeShortSpans(gwNLib::curve* record, gwNLib::context* ctx, double tol) {
    int32_t n, m;
    int p;
    gwNLib::hpoint* storedPoints;
    double* storedKnots;
    if (!record || !ctx || U_curbre(record, &n, &storedPoints, &p, &m, &storedKnots) != 0) return 0;
    // The work runs on copies: the record changes only when a valid result replaces it.
    std::vector<gwNLib::hpoint> Pw(storedPoints, storedPoints + n + 1);
    std::vector<double> U(storedKnots, storedKnots + m + 1);
    const int32_t oldN = n;
    const bool rational = std::any_of(Pw.begin(), Pw.end(), [](const gwNLib::hpoint& q) { return q.w != gwNLib::NL_W0; });
    auto dropKnots = [&](int32_t from, int32_t k) {
        U.erase(U.begin() + from, U.begin() + from + k);
        m -= k;
    };
    auto dropPoints = [&](int32_t from, int32_t k) {
        Pw.erase(Pw.begin() + from, Pw.begin() + from + k);
        n -= k;
    };
    // Inner knots are U[p + 1 .. m - p - 1]; those within tol of an end are the ends' business.
    auto inner = [&](int32_t i) { return i >= p + 1 && i <= m - p - 1; };
    auto nearEnd = [&](int32_t i) { return U[size_t(i)] - U[0] < tol || U[size_t(m)] - U[size_t(i)] < tol; };

    // Clusters of inner knots closer than tol to their first: more than p of them are cut back
    // to p, and the control points between them merged into their average.
    int32_t e = p + 1;
    while (inner(e) && nearEnd(e)) e++;
    while (inner(e) && !nearEnd(e)) {
        int32_t i = 1;
        while (inner(e + i) && U[size_t(e + i)] - U[size_t(e)] < tol) i++;
        if (i <= p) {
            e += i;
            continue;
        }
        const int32_t w = i - p;
        gwNLib::hpoint sum{0, 0, 0, 0};
        for (int32_t k = e - 1; k <= e - 1 + w; k++) {
            const gwNLib::hpoint& q = Pw[size_t(k)];
            sum.x += q.x, sum.y += q.y, sum.z += q.z == gwNLib::NL_Z0 ? 0.0 : q.z;
            sum.w += q.w == gwNLib::NL_W0 ? 1.0 : q.w;
        }
        const double s = 1.0 / (w + 1);
        Pw[size_t(e - 1)] = {sum.x * s, sum.y * s, sum.z * s, rational ? sum.w * s : gwNLib::NL_W0};
        dropKnots(e + p, w);
        dropPoints(e, w);
        e += p;
    }
    // Short spans at the start: their knots go with the control points after the first; at the
    // end likewise, the knots that close the short spans going and the clamped end staying.
    int32_t k = 0;
    while (inner(p + 1 + k) && U[size_t(p + 1 + k)] - U[0] < tol) k++;
    dropKnots(p + 1, k);
    dropPoints(1, k);
    k = 0;
    while (inner(m - p - 1 - k) && U[size_t(m)] - U[size_t(m - p - 1 - k)] < tol) k++;
    dropKnots(m - p - k, k);
    dropPoints(n - k, k);

    if (n == oldN) return 1;
    if (n < p) return 0;
    kglNLibScope own;
    gwNLib::polygon* pol;
    gwNLib::knotvector* knt;
    gwNLib::curve result;
    if (U_curppk(&pol, &knt, &own.ctx) != 0 || U_makknt(U.data(), m, knt) != 0 ||
        U_makpl1(Pw.data(), n, pol) != 0 || U_curcmp(pol, p, knt, &result, ctx) != 0)
        return 0;
    *record = result;
    return 1;
}
