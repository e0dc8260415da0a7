// GeomAPI_ProjectPointOnSurf on the engine's B-spline surface, for the closest-point benchmark.
#include "kits/gs/bench/closest_anchor.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <vector>

namespace closest_anchor {

// Holds the engine's surface handle; made by MakeSurface and owned by the caller until Free.
struct Surface {
    Handle(Geom_BSplineSurface) s;
};

namespace {

// Turns a full knot vector into distinct values and multiplicities, merging only runs of exactly
// equal neighbours: {0,0,0,0,1,2,2,2,2} gives values {0,1,2} and mults {4,1,4}. Exactly count
// values are read.
void Distinct(const double* k, int count, TColStd_Array1OfReal& values, TColStd_Array1OfInteger& mults) {
    std::vector<double> v;
    std::vector<int> m;
    for (int i = 0; i < count; i++) {
        if (!v.empty() && k[i] == v.back())
            m.back()++;
        else
            v.push_back(k[i]), m.push_back(1);
    }
    // Resizing without keeping contents is enough, as every entry is written below.
    values.Resize(1, int(v.size()), false);
    mults.Resize(1, int(v.size()), false);
    for (size_t i = 0; i < v.size(); i++) values(int(i) + 1) = v[i], mults(int(i) + 1) = m[i];
}

}  // namespace

Surface* MakeSurface(const double* xyzw, int nu, int nv, const double* uKnots, int uOrder,
                     const double* vKnots, int vOrder) {
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int j = 0; j < nv; j++)
        for (int i = 0; i < nu; i++) {
            // Point (i, j) starts at 4 * (i + j * nu) doubles, so the u index runs fastest.
            const double* p = xyzw + 4 * (i + j * nu);
            poles(i + 1, j + 1) = gp_Pnt(p[0], p[1], p[2]);
            weights(i + 1, j + 1) = p[3];
        }
    TColStd_Array1OfReal uk, vk;
    TColStd_Array1OfInteger um, vm;
    // Each direction reads n + order knots; the degree passed below is order - 1.
    Distinct(uKnots, nu + uOrder, uk, um);
    Distinct(vKnots, nv + vOrder, vk, vm);
    // The weights are passed, so the surface is built as rational.
    return new Surface{new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, uOrder - 1, vOrder - 1)};
}

void Free(Surface* surface) {
    delete surface;
}

double ProjectAll(const Surface* surface, const double* xyz, int count, bool perQuery) {
    double u0, u1, v0, v1, sum = 0;
    // The whole domain bounds both ways of projecting, so the two are compared on the same range.
    surface->s->Bounds(u0, u1, v0, v1);
    GeomAPI_ProjectPointOnSurf once;
    // The shared projector is set up on the surface only once; each Perform then reuses that
    // setup, which is the cost the perQuery flag contrasts.
    if (!perQuery) once.Init(surface->s, u0, u1, v0, v1, 1e-9);
    for (int i = 0; i < count; i++) {
        const gp_Pnt p(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        if (perQuery) {
            // This constructor both sets up and projects, so setup is paid for every point.
            GeomAPI_ProjectPointOnSurf proj(p, surface->s, u0, u1, v0, v1, 1e-9);
            // A point with no solution adds nothing to the sum.
            if (proj.NbPoints() > 0) sum += proj.LowerDistance();
        } else {
            once.Perform(p);
            if (once.NbPoints() > 0) sum += once.LowerDistance();
        }
    }
    return sum;
}

}  // namespace closest_anchor
