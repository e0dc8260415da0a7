// The parts of the kit read straight from the numerics records: vector and box arithmetic,
// control polygons and degeneracy, distinct knots and the continuity rating of each knot.
#include <algorithm>
#include <cmath>

#include "kits/gs/IwSurface.h"

bool IwVector3d::IsFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

double IwVector3d::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

IwStatus IwVector3d::Unitize() {
    double len = Length();
    // The negated test also turns away a NaN length, so a vector with a NaN component is left
    // unchanged and answers IW_ERR_BAD_DATA; for example (3, 4, 0) has length 5 and becomes (0.6,
    // 0.8, 0).
    if (!(len >= 1e-12)) return IW_ERR_BAD_DATA;
    x /= len;
    y /= len;
    z /= len;
    return IW_SUCCESS;
}

IwStatus IwVector3d::CCWAngleBetween(const IwVector3d& from, const IwVector3d& to, double& angle) const {
    // The axis is unitized as a copy, so this vector itself is never changed.
    IwVector3d axis = *this;
    if (axis.Unitize() != IW_SUCCESS || !from.IsFinite() || !to.IsFinite()) return IW_ERR_BAD_DATA;
    // Both vectors as seen in the plane across the axis.
    auto across = [&](const IwVector3d& v) {
        // Removes the component along the unit axis, leaving the vector's shadow in the plane
        // across it.
        double along = v.x * axis.x + v.y * axis.y + v.z * axis.z;
        return IwVector3d(v.x - along * axis.x, v.y - along * axis.y, v.z - along * axis.z);
    };
    IwVector3d a = across(from), b = across(to);
    if (a.Unitize() != IW_SUCCESS || b.Unitize() != IW_SUCCESS) return IW_ERR_BAD_DATA;
    // c is a × b of the two unit shadows, so its part along the axis is the sine of the turn and a
    // · b its cosine.
    IwVector3d c(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    angle = std::atan2(c.x * axis.x + c.y * axis.y + c.z * axis.z, a.x * b.x + a.y * b.y + a.z * b.z);
    // atan2 answers in (-π, π], so negative turns wrap into [0, 2π): about z, x to y gives π/2,
    // while y to x gives -π/2 and becomes 3π/2.
    if (angle < 0) angle += 2 * M_PI;
    return IW_SUCCESS;
}

IwExtent3d IwExtent3d::Union(const IwExtent3d& o) const {
    // An extent empty in any one coordinate is dropped whole, so its other coordinates never widen
    // the result.
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {{std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)},
            {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)}};
}

double IwExtent3d::MaximumDistance(const IwExtent3d& o) const {
    if (IsEmpty() || o.IsEmpty()) return 0;
    IwExtent3d u = Union(o);
    // For [0,1]³ and [2,3]³ the union is [0,3]³ and the answer its diagonal, √27 ≈ 5.196.
    return IwVector3d(u.max.x - u.min.x, u.max.y - u.min.y, u.max.z - u.min.z).Length();
}

bool IwCurve::IsClosed(const IwExtent1d& interval, double tol) const {
    IwPoint3d a, b;
    // An end that cannot be evaluated makes the curve count as open.
    if (EvaluatePoint(interval.min, a) != IW_SUCCESS || EvaluatePoint(interval.max, b) != IW_SUCCESS)
        return false;
    // A tolerance of zero or below falls back to the context epsilon, 1e-10.
    double limit = tol > 0 ? tol : iwContext().GetEpsilon();
    return IwVector3d(b.x - a.x, b.y - a.y, b.z - a.z).Length() <= limit;
}

bool IwBSplineCurve::IsDegenerate(double tol) const {
    // A curve without a record never counts as degenerate.
    return record && U_iscurp(record, tol) == 1;
}

IwStatus IwBSplineCurve::GetPolygon(IwTA<IwPoint3d>& points) const {
    const gwNLib::polygon* pol = nullptr;
    if (U_curpol(record, &pol) != gwNLib::NL_OK) return IW_ERR_BAD_DATA;
    // The array is cleared only after the polygon is read, so on failure it keeps its old
    // contents.
    points.RemoveAll();
    for (int32_t i = 0; i <= pol->n; i++) {
        gwNLib::point p = U_hpocar(pol->Pw[i]);
        // pol->n is the last index, so n + 1 points come back; a two-dimensional curve gets z 0.
        points.Add({p.x, p.y, dimension == 2 ? 0.0 : p.z});
    }
    return IW_SUCCESS;
}

IwStatus IwBSplineCurve::Copy(IwContext& ctx, IwBSplineCurve*& out) const {
    if (!record) return IW_ERR_BAD_DATA;
    auto* copy = new IwBSplineCurve(ctx, dimension);
    IwStatus status = copy->SetRecord(*record);
    // out is set only on success; a copy whose record cannot be set is deleted here.
    if (status != IW_SUCCESS) {
        delete copy;
        return status;
    }
    out = copy;
    return IW_SUCCESS;
}

namespace {

// Distinct values of a full knot vector with multiplicities; values closer than the knot
// tolerance are one knot.
void DistinctKnots(const gwNLib::knotvector& k, IwTA<double>& knots, IwTA<ULONG>& mults) {
    knots.RemoveAll();
    mults.RemoveAll();
    for (int32_t i = 0; i <= k.m; i++) {
        // Each knot is compared with the last distinct value, not the previous raw knot, so a run
        // of values each within 1e-7 of its start merges; {0,0,0,0.5,1,1,1} gives knots {0,0.5,1}
        // and multiplicities {3,1,3}. The i test keeps the first pass from reading an empty array.
        if (i && k.U[i] - knots[knots.GetSize() - 1] <= 1e-7) {
            mults[mults.GetSize() - 1]++;
        } else {
            knots.Add(k.U[i]);
            mults.Add(1);
        }
    }
}

bool Same(const gwNLib::vector& a, const gwNLib::vector& b, double scale) {
    // The sum of coordinate differences is held to 1e-7 of the scale, so the test is relative for
    // large derivatives.
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) <= 1e-7 * scale;
}

double Norm(const gwNLib::vector& a) {
    return std::sqrt(G_vecdot(&a, &a));
}

bool Parallel(const gwNLib::vector& a, const gwNLib::vector& b) {
    gwNLib::vector c = G_veccro(&a, &b);
    double na = Norm(a), nb = Norm(b);
    // Vectors must point the same way: opposite tangents are not counted parallel, and the
    // cross-product test bounds the sine of their angle by 1e-7.
    return na > 1e-12 && nb > 1e-12 && G_vecdot(&a, &b) > 0 && Norm(c) <= 1e-7 * na * nb;
}

// Curvature vector (d2 - (d2.t) t) / |d1|^2 with t the unit tangent.
gwNLib::vector Curvature(const gwNLib::vector& d1, const gwNLib::vector& d2) {
    double n2 = G_vecdot(&d1, &d1);
    gwNLib::vector t = G_vecsca(1 / std::sqrt(n2), &d1);
    gwNLib::vector along = G_vecsca(G_vecdot(&d2, &t), &t);
    gwNLib::vector normal = G_vecdir(&along, &d2);
    // The tangential part of d2 is removed and the rest divided by |d1|².
    return G_vecsca(1 / n2, &normal);
}

// The rating of a knot from the point and first two derivatives on either side (d[0..2]),
// the knot's multiplicity and the degree: exact continuity from the knots where it is high
// enough, otherwise from comparing the two sides.
int RateKnot(const gwNLib::vector* below, const gwNLib::vector* above, int degree, ULONG mult) {
    // Degree 5 with a simple knot gives 4 and is rated without evaluating; degree 3 with a simple
    // knot gives 2 and is compared side by side.
    int smooth = degree - int(mult);  // the continuity order the knot vector guarantees
    if (smooth >= 3) return IW_CONT_BETTER;
    double scale = std::max({1.0, Norm(below[0]), Norm(below[1]), Norm(above[1])});
    // Sides whose points differ are a gap, rated IW_CONT_NONE before any derivative is compared.
    if (!Same(below[0], above[0], scale)) return IW_CONT_NONE;
    if (Same(below[1], above[1], scale)) {
        double scale2 = std::max({1.0, Norm(below[2]), Norm(above[2])});
        // Up to degree 2 the second derivative is the last that is not zero.
        if (Same(below[2], above[2], scale2)) return degree <= 2 ? IW_CONT_BETTER : IW_CONT_C2;
        return Same(Curvature(below[1], below[2]), Curvature(above[1], above[2]), scale2)
                   ? IW_CONT_G2
                   : IW_CONT_C1;
    }
    // Reached only when the first derivatives differ; a matching direction alone still earns G1.
    return Parallel(below[1], above[1]) ? IW_CONT_G1 : IW_CONT_C0;
}

// Fills ratings from rate(k) for the inner distinct knots; the end knots rate 0.
template <class Rate>
void RateKnots(ULONG count, Rate rate, int& lowest, IwTA<int>& ratings) {
    ratings.RemoveAll();
    lowest = IW_CONT_BETTER;
    for (ULONG k = 0; k < count; k++) {
        // End knots rate IW_CONT_NONE and stay out of lowest, so with fewer than three distinct
        // knots lowest stays IW_CONT_BETTER.
        int r = k == 0 || k + 1 == count ? int(IW_CONT_NONE) : rate(k);
        if (k > 0 && k + 1 < count) lowest = std::min(lowest, r);
        ratings.Add(r);
    }
}

}  // namespace

IwStatus IwBSplineCurve::GetKnots(IwTA<double>& knots, IwTA<ULONG>& mults) const {
    if (!record) return IW_ERR_BAD_DATA;
    DistinctKnots(*record->knt, knots, mults);
    return IW_SUCCESS;
}

IwStatus IwBSplineCurve::CalculateContinuities(int& lowest, IwTA<int>& ratings) const {
    IwTA<double> knots;
    IwTA<ULONG> mults;
    if (GetKnots(knots, mults) != IW_SUCCESS) return IW_ERR_BAD_DATA;
    bool failed = false;
    RateKnots(knots.GetSize(), [&](ULONG k) {
        gwNLib::vector below[3], above[3];
        // Side flag 1 evaluates from below the knot and 2 from above, each with the point and
        // first two derivatives.
        if (N_curder(record, knots[k], 1, 2, below) != gwNLib::NL_OK ||
            N_curder(record, knots[k], 2, 2, above) != gwNLib::NL_OK) {
            // A failed evaluation still lets the other knots be rated; ratings are filled but the
            // call answers IW_ERR_BAD_DATA.
            failed = true;
            return int(IW_CONT_NONE);
        }
        return RateKnot(below, above, record->p, mults[k]);
    }, lowest, ratings);
    return failed ? IW_ERR_BAD_DATA : IW_SUCCESS;
}

IwStatus IwBSplineSurface::GetKnots(int direction, IwTA<double>& knots, IwTA<ULONG>& mults) const {
    if (!record) return IW_ERR_BAD_DATA;
    DistinctKnots(direction == 0 ? *record->knu : *record->knv, knots, mults);
    return IW_SUCCESS;
}

IwStatus IwBSplineSurface::GetNumberControlPoints(ULONG& first, ULONG& second) const {
    if (!record) return IW_ERR_BAD_DATA;
    // n and m are last indices, so each count is one more.
    first = ULONG(record->net->n + 1);
    second = ULONG(record->net->m + 1);
    return IW_SUCCESS;
}

IwStatus IwBSplineSurface::CalculateContinuities(int direction, int& lowest, IwTA<int>& ratings) const {
    IwTA<double> knots, across;
    IwTA<ULONG> mults, acrossMults;
    if (GetKnots(direction, knots, mults) != IW_SUCCESS) return IW_ERR_BAD_DATA;
    // Its status goes unchecked because the record was found present just above.
    GetKnots(direction == 0 ? 1 : 0, across, acrossMults);
    // A knot line is rated by its worst point: samples at every knot of the other direction and
    // the middles of its spans.
    std::vector<double> samples;
    for (ULONG i = 0; i < across.GetSize(); i++) {
        samples.push_back(across[i]);
        // Knots {0,1,2} across give samples {0, 0.5, 1, 1.5, 2}.
        if (i + 1 < across.GetSize()) samples.push_back(0.5 * (across[i] + across[i + 1]));
    }
    const int degree = direction == 0 ? record->p : record->q;
    bool failed = false;
    RateKnots(knots.GetSize(), [&](ULONG k) {
        int worst = IW_CONT_BETTER;
        gwNLib::vector rows[3][3];
        gwNLib::vector* table[3] = {rows[0], rows[1], rows[2]};
        for (double s : samples) {
            gwNLib::vector below[3], above[3];
            for (short side : {1, 2}) {
                double u = direction == 0 ? knots[k] : s, v = direction == 0 ? s : knots[k];
                // The side flag goes only on the knot's direction; the sampled direction always
                // evaluates with flag 1.
                short us = direction == 0 ? side : 1, vs = direction == 0 ? 1 : side;
                // Derivatives reach order 2 along the knot's direction and 0 across it, so they
                // sit in the first column of the table for u and in its first row for v.
                if (N_surder(record, u, v, us, vs, 1, direction == 0 ? 2 : 0,
                             direction == 0 ? 0 : 2, table) != gwNLib::NL_OK) {
                    failed = true;
                    // This leaves the knot at IW_CONT_NONE and skips its remaining samples.
                    return int(IW_CONT_NONE);
                }
                gwNLib::vector* d = side == 1 ? below : above;
                for (int o = 0; o < 3; o++) d[o] = direction == 0 ? table[o][0] : table[0][o];
            }
            // The knot line takes the lowest rating of all its samples.
            worst = std::min(worst, RateKnot(below, above, degree, mults[k]));
        }
        return worst;
    }, lowest, ratings);
    return failed ? IW_ERR_BAD_DATA : IW_SUCCESS;
}
