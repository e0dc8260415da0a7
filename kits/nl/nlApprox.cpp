// Approximation of a curve record by a non-rational spline of low degree, through Open
// CASCADE's curve approximation.
#include <GeomAbs_Shape.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <cmath>

#include "kits/nl/nlCurveWork.h"

using namespace gwNLib;

namespace {

// The piece budget never falls below this, so a curve of few spans can still be met closely.
constexpr int kLeastSegments = 100;

// Builds an Open CASCADE B-spline from the working curve by collapsing the flat knot vector into
// distinct values with multiplicities. Knots within 1e-12 of each other, scaled by |u| when above
// one, count as one. For example, {0,0,0,1,1,1} gives knots {0,1} with multiplicities {3,3}.
Handle(Geom_BSplineCurve) ToEngine(const WorkCurve& w) {
    std::vector<double> values;
    std::vector<int> mults;
    for (double u : w.U) {
        if (!values.empty() && std::fabs(u - values.back()) <= 1e-12 * std::max(1.0, std::fabs(u)))
            mults.back()++;
        else
            values.push_back(u), mults.push_back(1);
    }
    TColStd_Array1OfReal knots(1, int(values.size()));
    TColStd_Array1OfInteger m(1, int(values.size()));
    for (size_t i = 0; i < values.size(); i++) knots(int(i) + 1) = values[i], m(int(i) + 1) = mults[i];
    TColgp_Array1OfPnt poles(1, w.n() + 1);
    TColStd_Array1OfReal weights(1, w.n() + 1);
    for (int i = 0; i <= w.n(); i++) {
        const hvec& q = w.P[size_t(i)];
        // Working poles are homogeneous (weighted x, y, z and weight), so dividing by the weight
        // gives the Cartesian pole. The caller has already checked that the weight is positive.
        poles(i + 1) = gp_Pnt(q[0] / q[3], q[1] / q[3], q[2] / q[3]);
        weights(i + 1) = q[3];
    }
    return w.rational ? new Geom_BSplineCurve(poles, weights, knots, m, w.p)
                      : new Geom_BSplineCurve(poles, knots, m, w.p);
}

// Copies the curve back the other way: the flat knot sequence has NbPoles + Degree + 1 entries,
// and each pole is multiplied by its weight again.
bool FromEngine(const Handle(Geom_BSplineCurve)& c, WorkCurve& w) {
    w = WorkCurve();
    w.p = c->Degree();
    w.rational = c->IsRational();
    TColStd_Array1OfReal seq(1, c->NbPoles() + c->Degree() + 1);
    c->KnotSequence(seq);
    w.U.assign(seq.begin(), seq.end());
    for (int i = 1; i <= c->NbPoles(); i++) {
        const gp_Pnt& q = c->Pole(i);
        double wt = w.rational ? c->Weight(i) : 1.0;
        w.P.push_back({wt * q.X(), wt * q.Y(), wt * q.Z(), wt});
    }
    return true;
}

}  // namespace

short N_appgca(const curve* in, double tol, int maxDegree, int segmentsPerSpan, int mode,
               curve* out, context* ctx) {
    WorkCurve w;
    if (!out || !w.Load(in) || !(tol > 0) || maxDegree < 1 || maxDegree > 25 || segmentsPerSpan < 1 ||
        w.U[size_t(w.p)] >= w.U[size_t(w.n() + 1)]) {
        E_seterr(NL_ERR_OUT_OF_RANGE, "N_appgca");
        return NL_FAIL;
    }
    // Weights that are zero, negative or NaN are rejected before ToEngine divides by them.
    for (const hvec& q : w.P)
        if (!(q[3] > 0)) {
            E_seterr(NL_ERR_OUT_OF_RANGE, "N_appgca");
            return NL_FAIL;
        }
    int spans = 0;
    // Only non-empty spans are counted. With U = {0,0,0,1,1,2,2,2} and p = 2, k runs from 2 to 4
    // and gives 2 spans.
    for (int k = w.p; k <= w.n(); k++) spans += w.U[size_t(k)] < w.U[size_t(k + 1)];
    WorkCurve result;
    try {
        // The segment budget is clamped to between 100 and 10000, so 2 spans at 4 per span still
        // get 100. Mode 1 asks for C1 continuity and any other mode asks for C0.
        GeomConvert_ApproxCurve approx(ToEngine(w), tol, mode == 1 ? GeomAbs_C1 : GeomAbs_C0,
                                       std::clamp(spans * segmentsPerSpan, kLeastSegments, 10000), maxDegree);
        // A reported error above tol, or one that is NaN, fails the call.
        if (!approx.IsDone() || !approx.HasResult() || !(approx.MaxError() <= tol)) {
            E_seterr(NL_ERR_METHOD, "N_appgca");
            return NL_FAIL;
        }
        FromEngine(approx.Curve(), result);
    } catch (const Standard_Failure&) {
        E_seterr(NL_ERR_METHOD, "N_appgca");
        return NL_FAIL;
    }
    // The result is stored locally first, so *out is written only on success.
    curve stored;
    if (!result.Store(&stored, ctx)) return NL_FAIL;
    *out = stored;
    return NL_OK;
}
