// Flatness of a surface record and the point, vector and plane routines the coplanarity test
// of two surfaces uses.
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "kits/nl/gwNLib.h"

using namespace gwNLib;

// In nlTessellate.cpp.
Handle(Geom_BSplineSurface) nlEngineSurface(const surface* s);

short U_issurf(const surface* s, double tol, short* flat, plane* pl) {
    *flat = 0;
    if (!s || N_igsssk(s) != NL_OK) {
        E_seterr(NL_ERR_OUT_OF_RANGE, "U_issurf");
        return NL_FAIL;
    }
    try {
        GeomLib_IsPlanarSurface test(nlEngineSurface(s), tol);
        if (!test.IsPlanar()) return NL_OK;
        *flat = 1;
        if (pl) {
            const gp_Pln plane = test.Plan();
            const gp_Pnt o = plane.Location();
            const gp_Dir n = plane.Axis().Direction();
            *pl = {{o.X(), o.Y(), o.Z()}, {n.X(), n.Y(), n.Z()}};
        }
        return NL_OK;
    } catch (const Standard_Failure&) {
        E_seterr(NL_ERR_FLOAT, "U_issurf");
        return NL_FAIL;
    }
}

point A_euclid(const hpoint* p) {
    return U_hpocar(*p);
}

vector G_vecdif(const point* p, const point* q) {
    return G_vecdir(q, p);
}

double G_vecmag(const vector* v) {
    return std::sqrt(G_vecdot(v, v));
}

short G_disppl(const plane* pl, const point* p, double* dist) {
    vector n = pl->n;
    if (G_vecnip(&n) != NL_OK) return NL_FAIL;
    const vector d = G_vecdif(p, &pl->p);
    // A distance, not a side: a point below the plane is as far from it as one above.
    const double distance = std::fabs(G_vecdot(&d, &n));
    if (!std::isfinite(distance)) return NL_FAIL;
    *dist = distance;
    return NL_OK;
}
