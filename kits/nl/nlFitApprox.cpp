// Approximation of points within a tolerance by a spline of fixed degree, through Open
// CASCADE's least-squares point approximation; few points are interpolated exactly instead.
#include <Approx_ParametrizationType.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <cmath>

#include "kits/nl/gwNLib.h"
#include "kits/nl/nlFail.h"

using namespace gwNLib;

namespace {

Approx_ParametrizationType ParametrizationOf(int ptype) {
    return ptype == 1 ? Approx_Centripetal : ptype == 2 ? Approx_IsoParametric : Approx_ChordLength;
}

// The smoothest continuity asked for that the degree can carry.
GeomAbs_Shape ContinuityOf(int degree, int mode) {
    const int wanted = mode == 1 ? 2 : 1;
    switch (std::min(wanted, degree - 1)) {
    case 0: return GeomAbs_C0;
    case 1: return GeomAbs_C1;
    default: return GeomAbs_C2;
    }
}

}  // namespace

short N_fitcae(const point* Q, int32_t n, int ptype, int degMin, int degMax, double tol, int mode,
               curve* out, context* ctx) {
    if (!Q || !out || n < 1 || degMin < 1 || degMax < degMin || degMax > 25 || !(tol > 0))
        return nlFail("N_fitcae");
    for (int32_t i = 0; i <= n; i++)
        if (!std::isfinite(Q[i].x) || !std::isfinite(Q[i].y) || !std::isfinite(Q[i].z))
            return nlFail("N_fitcae");
    // As many points as the degree's single segment holds: that segment passes through them.
    if (n <= degMin) return N_fitgci(Q, n, n, ptype == 2 ? 1 : ptype == 1 ? 3 : 2, out, ctx);
    Handle(Geom_BSplineCurve) c;
    try {
        TColgp_Array1OfPnt points(1, n + 1);
        for (int32_t i = 0; i <= n; i++) points(i + 1) = gp_Pnt(Q[i].x, Q[i].y, Q[i].z);
        GeomAPI_PointsToBSpline fit(points, ParametrizationOf(ptype), degMin, degMax,
                                    ContinuityOf(degMin, mode), tol);
        if (!fit.IsDone()) return nlFail("N_fitcae", NL_ERR_METHOD);
        c = fit.Curve();
    } catch (const Standard_Failure&) {
        return nlFail("N_fitcae", NL_ERR_METHOD);
    }
    if (c.IsNull()) return nlFail("N_fitcae", NL_ERR_METHOD);
    TColStd_Array1OfReal seq(1, c->NbPoles() + c->Degree() + 1);
    c->KnotSequence(seq);
    curve made;
    if (U_curchk(&made, c->NbPoles() - 1, c->Degree(), seq.Length() - 1, ctx) != NL_OK) return NL_FAIL;
    for (int i = 1; i <= c->NbPoles(); i++) {
        const gp_Pnt& q = c->Pole(i);
        made.pol->Pw[i - 1] = {q.X(), q.Y(), q.Z(), NL_W0};
    }
    std::copy(seq.begin(), seq.end(), made.knt->U);
    *out = made;
    return NL_OK;
}
