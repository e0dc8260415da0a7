// kglNCurve fitting: approximation within a tolerance, global interpolation, the local cubic,
// interpolation with estimated end derivatives and cubic splines at given parameters or over a
// scaled parameter range. Every fit starts from an empty curve and ends by removing redundant
// knots.
#include <cmath>
#include <cstring>
#include <vector>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNCurveFit.h"

using gwNLib::point;
using gwNLib::vector;

namespace {

// The knot clean-up of the fits removes redundant knots but does not snap them to the grid of
// the editing clean-up: snapping moves a knot by up to 5e-8 of the range, and with it the
// curve off the points it was made to pass through.
void CleanFit(kglNCurve& c) {
    c.RemoveKnots(1e-9, 0);
}

// count points of three doubles at a byte stride, with room for one more.
std::vector<point> StridedPoints(const double* first, uint32_t stride, uint32_t count) {
    std::vector<point> Q;
    Q.reserve(size_t(count) + 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    for (uint32_t i = 0; i < count; i++) {
        double xyz[3];
        std::memcpy(xyz, bytes + size_t(i) * stride, sizeof xyz);
        Q.push_back({xyz[0], xyz[1], xyz[2]});
    }
    return Q;
}

vector VectorOf(const kglVector4& v) {
    return {v.x, v.y, v.z};
}

kglVector4 Vector4Of(const vector& v) {
    return {v.x, v.y, v.z, 1.0};
}

vector Scaled(const kglVector4& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}

}  // namespace

int kglNCurve::FitApproximate(const kglVector4* points, uint32_t count, uint32_t order, double tol) {
    Clear();
    if (!points || count == 0 || count > uint32_t(INT32_MAX)) return 0;
    const int degree = int(std::min(order, count)) - 1;
    const std::vector<point> Q = kglFitPointsOf(points, count);
    if (N_fitcae(Q.data(), int32_t(count) - 1, 0, degree, degree, tol, 1, this, &ctx) != 0) return 0;
    CleanFit(*this);
    return 1;
}

int kglNCurve::FitInterpolate(const kglVector4* points, int count, int type) {
    Clear();
    if (!points || count <= 0) return 0;
    const std::vector<point> Q = kglFitPointsOf(points, uint32_t(count));
    const int32_t n = count - 1;
    if (N_fitgci(Q.data(), n, std::min(n, 3), kglParamCode(type), this, &ctx) != 0) return 0;
    CleanFit(*this);
    return 1;
}

int kglNCurve::FitLocalCubic(const double* points, uint32_t stride, uint32_t count, int method, int closed) {
    Clear();
    if (!points || count > uint32_t(INT32_MAX) - 1) return 0;
    std::vector<point> Q = StridedPoints(points, stride, count);
    int32_t n = int32_t(count) - 1;
    if (closed && count > 0) {
        const vector gap = G_vecdir(&Q.front(), &Q.back());
        // Points that already close are used as they come.
        if (std::sqrt(G_vecdot(&gap, &gap)) >= MTOL) Q.push_back(Q.front()), n = int32_t(count);
    }
    if (kgl_N_fitclc(Q.data(), n, method ? 2 : 1, closed, this, &ctx) != 0) return 0;
    CleanFit(*this);
    return 1;
}

int kglNCurve::FitPoints(const double* points, uint32_t stride, uint32_t count, int type, int endFlag) {
    Clear();
    // The end derivatives are estimated, which takes two points.
    if (!points || count < 2 || count > uint32_t(INT32_MAX) - 8) return 0;
    const std::vector<point> Q = StridedPoints(points, stride, count);
    const int32_t n = int32_t(count) - 1;
    std::vector<double> u(count);
    N_fitcpa(Q.data(), n, 1, kglParamCode(type), u.data());
    vector D0, Dn;
    if (!(endFlag ? kglEndDerivativesByChords(count, Q.data(), &D0, &Dn)
                  : kglEndDerivativesByParams(count, u.data(), &D0, &Dn, Q.data())))
        return 0;
    const int degree = std::min(n + 2, 3);
    std::vector<double> U(size_t(n) + size_t(degree) + 4);
    gwNLib::knotvector knots{n + degree + 3, U.data()};
    if (N_fitknd(u.data(), n, degree, &knots) != 0 ||
        N_fitcdu(Q.data(), n, 1, u.data(), &knots, degree, &D0, &Dn, this, &ctx) != 0)
        return 0;
    CleanFit(*this);
    return 1;
}

int kglNCurve::FitSplineParams(const kglVector4* points, uint32_t count, kglFastMesh<double>* params,
                               kglVector4* D0, kglVector4* Dn, int est0, int estN) {
    if (!params || params->GetCount() != count) return 0;
    Clear();
    if (!points || count == 0 || count > uint32_t(INT32_MAX) - 8) return 0;
    if ((!D0 && !est0) || (!Dn && !estN)) return 0;
    vector d0 = D0 ? VectorOf(*D0) : vector{}, dn = Dn ? VectorOf(*Dn) : vector{};
    if (est0 || estN) {
        vector e0, en;
        if (!kglEndDerivativesOfPoints(count, points, params->GetItems(), &e0, &en)) return 0;
        if (est0) d0 = e0;
        if (estN) dn = en;
        if (est0 && D0) *D0 = Vector4Of(e0);
        if (estN && Dn) *Dn = Vector4Of(en);
    }
    const std::vector<point> Q = kglFitPointsOf(points, count);
    if (kgl_N_fitcsp(Q.data(), int32_t(count) - 1, params->GetItems(), d0, dn, this, &ctx) != 0) return 0;
    CleanFit(*this);
    return 1;
}

int kglNCurve::FitSpline(const kglVector4* points, uint32_t count, kglVector4* D0, kglVector4* Dn, int est0,
                         int estN, int type, double scale) {
    Clear();
    if (!points || count == 0 || count > uint32_t(INT32_MAX) - 8) return 0;
    if ((!D0 && !est0) || (!Dn && !estN)) return 0;
    const int code = kglParamCode(type);
    const bool scaled = scale > 1e-7 && scale != 1.0;
    // Derivatives for the fit over [0, 1]: estimates as they come, given ones times the scale.
    vector d0 = D0 ? Scaled(*D0, scaled ? scale : 1.0) : vector{};
    vector dn = Dn ? Scaled(*Dn, scaled ? scale : 1.0) : vector{};
    if (est0 || estN) {
        vector e0, en;
        if (!kglEndDerivatives(count, points, code, &e0, &en)) return 0;
        if (est0) d0 = e0;
        if (estN) dn = en;
    }
    const std::vector<point> Q = kglFitPointsOf(points, count);
    if (N_fitcsp(Q.data(), int32_t(count) - 1, &d0, &dn, code, this, &ctx) != 0) return 0;
    CleanFit(*this);
    // The caller's vectors change only now that the fit has succeeded, and come back with
    // respect to the caller's range.
    if (scaled) ReparametrizeKnots(0, scale);
    const double back = scaled ? 1 / scale : 1.0;
    if (D0) *D0 = Vector4Of(G_vecsca(back, &d0));
    if (Dn) *Dn = Vector4Of(G_vecsca(back, &dn));
    return 1;
}
