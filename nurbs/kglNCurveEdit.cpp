// kglNCurve editing: the knot clean-up that ends every edit, trimming, pieces and splits, degree
// elevation, approximation, reversal, reparametrisation, transformation and weight clamping.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "core/kglMem.h"
#include "nurbs/kglNCurve.h"

// Knots are snapped to a 1e-7 grid of the unit range, then removed within 1e-9.
void kglNCurve::CleanKnots() {
    RemoveKnots(kglKnotCleanTolerance, kglKnotCleanStep);
}

// Knots are mapped onto [0, 1] and snapped, the numerics routines remove what they can in place,
// and the knots are mapped back onto the saved first and last values, so the domain stays the
// same. The answer is 1 only when both routines succeeded and the knot count shrank.
int kglNCurve::RemoveKnots(double tol, double step) {
    if (!IsValid()) return 0;
    const double first = knt->U[0], last = knt->U[knt->m];
    const int count = knt->m + 1;
    kglRemapValues(knt->U, count, 0, 1);
    kglSnapValues(knt->U, count, step);
    bool done = N_igscsk(this) == 0 && N_toocra(this, tol, this, &ctx) == 0;
    // The count is read again because removal may have shortened the vector. The mapping back also
    // runs after a failed routine, so the knots always return to the caller's range.
    kglRemapValues(knt->U, knt->m + 1, first, last);
    Edited();
    return done && knt->m + 1 != count;
}

int kglNCurve::Trim(double t0, double t1) {
    if (!IsValid()) return 0;
    ClampParameter(t0);
    ClampParameter(t1);
    if (N_toocsg(this, t0, t1, this, &ctx) != 0) return 0;
    CleanKnots();
    return 1;
}

int kglNCurve::ExtractSegment(double t0, double t1, kglNCurve* target) {
    if (!target || !IsValid()) return 0;
    if (target == this) return Trim(t0, t1);
    // The piece is allocated in the target's own context, so its memory belongs to the target.
    if (N_toocsg(this, t0, t1, target, &target->ctx) != 0) return 0;
    target->CleanKnots();
    return 1;
}

int kglNCurve::Split(double t, kglNCurve* first, kglNCurve* second) {
    if (!first || !second || first == second || first == this || second == this) return 0;
    first->Clear();
    second->Clear();
    if (!IsValid()) return 0;
    double t0, t1;
    GetDomain(&t0, &t1);
    // For a domain [0, 4], t = -1 copies the whole curve into second and leaves first empty; t = 5
    // does the reverse.
    if (t <= t0) return second->Copy(*this);
    if (t >= t1) return first->Copy(*this);
    if (N_toocsg(this, t0, t, first, &first->ctx) != 0 || N_toocsg(this, t, t1, second, &second->ctx) != 0)
        return 0;
    first->CleanKnots();
    second->CleanKnots();
    return 1;
}

// Each pass covers one distinct inner knot, with e its multiplicity. For p = 2 and U = 0 0 0 1 1 2
// 2 2 (m = 7): c = 3, e = 2, piece [0, 1]; then c = 5 ends the loop and the last piece is [1, U[5]
// = 2].
int kglNCurve::SplitAtKnots(int, kglPtrMesh<kglNCurve*>* pieces) {
    if (!pieces || !IsValid()) return 0;
    const double* U = knt->U;
    const int32_t m = knt->m;
    auto piece = [&](double a, double b) {
        auto curve = std::unique_ptr<kglNCurve>(new (std::nothrow) kglNCurve);
        if (!curve || N_toocsg(this, a, b, curve.get(), &curve->ctx) != 0 || !pieces->Append(curve.get()))
            return false;
        // Ownership passes to the list only after Append succeeded.
        curve.release();
        return true;
    };
    double start = U[p];
    int32_t c = p + 1;
    while (c < m - p) {
        int32_t e = 1;
        while (c + e <= m && U[c + e] == U[c]) e++;
        if (!piece(start, U[c])) {
            // The list owns the pieces made so far, so clearing it drops them all.
            pieces->Clear();
            return 0;
        }
        start = U[c];
        c += e;
    }
    if (!piece(start, U[c])) {
        pieces->Clear();
        return 0;
    }
    return 1;
}

int kglNCurve::ElevateDegree(int by) {
    if (!IsValid()) return 0;
    if (N_toocde(this, by, this, &ctx) != 0) return 0;
    CleanKnots();
    return 1;
}

int kglNCurve::Approximate(double tol) {
    if (!IsValid()) return 0;
    // The copy is the source, because this curve is emptied to receive the result.
    kglNCurve copy;
    if (!copy.Copy(*this) || !copy.IsValid()) return 0;
    Clear();
    // When the second attempt also fails, the curve keeps what that attempt left in it.
    if (N_appgca(&copy, tol, 3, 3, 1, this, &ctx) != 0 && N_appgca(&copy, tol, 3, 3, 0, this, &ctx) != 0)
        return 0;
    CleanKnots();
    return 1;
}

int kglNCurve::RebuildToTolerance(double relTol) {
    kglBBox box;
    double start = 0, end = 0;
    if (!IsValid() || !std::isfinite(relTol) || relTol <= 0 || !GetBoundingBox(&box) || !GetDomain(&start, &end))
        return 0;
    const double diagonal = box.GetDiagonal();
    // A zero or NaN diagonal leaves the curve unchanged and still answers 1.
    if (!(diagonal > 0)) return 1;
    kglNCurve rebuilt;
    if (!rebuilt.Copy(*this) || !rebuilt.Approximate(relTol * diagonal) || !rebuilt.IsValid()) return 0;
    // The approximation may change the parameter range, so the old domain is restored before the
    // swap.
    rebuilt.ReparametrizeKnots(start, end);
    Swap(rebuilt);
    return 1;
}

int kglNCurve::Reverse() {
    if (!IsValid()) return 0;
    // The record is marked changed first, because the reversal writes in place even when it fails.
    Edited();
    return N_currev(this, this, &ctx) == 0;
}

void kglNCurve::ReparametrizeKnots(double a, double b) {
    if (!IsValid()) return;
    kglRemapValues(knt->U, knt->m + 1, a, b);
    Edited();
}

void kglNCurve::Transform(const kglMatrix44& m) {
    if (!IsValid()) return;
    Edited();
    static_assert(sizeof(gwNLib::hpoint) == sizeof(kglVector4));
    auto* points = reinterpret_cast<kglVector4*>(pol->Pw);
    if (!IsRational()) {
        m.TransformPointsInPlace(points, unsigned(pol->n + 1));
        return;
    }
    for (int32_t i = 0; i <= pol->n; i++) {
        kglVector4& q = points[i];
        const double w = q.w;
        // A weight near zero or exactly 1 is transformed as it is stored. Any other weight is
        // divided out, the Cartesian point is transformed, and the weight is multiplied back in.
        if (w > 1e-7 && w != 1.0) {
            kglVector4 c{q.x / w, q.y / w, q.z / w, 1.0};
            m.TransformPointsInPlace(&c, 1);
            q = {c.x * w, c.y * w, c.z * w, w};
        } else {
            m.TransformPointsInPlace(&q, 1);
        }
    }
}

int kglNCurve::ClampWeights() {
    if (!pol || !pol->Pw) return 0;
    Edited();
    for (int32_t i = 0; i <= pol->n; i++) {
        double& w = pol->Pw[i].w;
        // NL_W0 marks a point with no weight and is left alone.
        if (w != gwNLib::NL_W0) w = std::clamp(w, 0.01, 10.0);
    }
    return 1;
}
