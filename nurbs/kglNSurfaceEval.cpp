// kglNSurface evaluation: the point, the normal and the derivatives at a parameter pair, with
// the normal from nearby points where the derivatives collapse; and the control box.
#include <cmath>

#include "core/kglBBox.h"
#include "nurbs/kglNSurface.h"

namespace {

using gwNLib::vector;

void Put(double* out, const vector& v) {
    // A null target is skipped, so callers ask for any subset of outputs.
    if (!out) return;
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Normalises in place unless the vector is no longer than 1e-7; the squared length after.
double Normalize(vector& v) {
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 1e-7) v = {v.x / len, v.y / len, v.z / len};
    // The squared length is near 1 for a normalised vector and near 0 for one too short to
    // normalise, so callers test it against 0.5.
    return G_vecdot(&v, &v);
}

}  // namespace

int kglNSurface::Evaluate(double u, double v, double* point, double* normal, double* su, double* sv,
                          double* suu, double* svv, double* suv) {
    // Parameters are clamped to the domain before evaluation.
    if (!KeptValid()) return 0;
    ClampParameters(&u, &v);
    const double* U = knu->U;
    const double* V = knv->U;
    // Side 1 is chosen past the middle of the knot range, side 2 otherwise. With knots 0..4, u = 3
    // gives 1.
    const short uSide = u > (U[0] + U[knu->m]) / 2 ? 1 : 2;
    const short vSide = v > (V[0] + V[knv->m]) / 2 ? 1 : 2;
    if (!normal && !su && !sv && !suv && !suu && !svv) {
        if (!point) return 1;
        gwNLib::point at;
        if (N_surevn(this, u, v, uSide, vSide, &at) != 0) return 0;
        Put(point, at);
        return 1;
    }
    // rows[k][l] holds the derivative taken k times in u and l times in v, with rows[0][0] the
    // point. Second order is asked for only when suu or svv is wanted.
    vector rows[3][3];
    vector* table[3] = {rows[0], rows[1], rows[2]};
    const int order = suu || svv ? 2 : 1;
    if (N_surder(this, u, v, uSide, vSide, 1, order, order, table) != 0) return 0;
    Put(point, rows[0][0]);
    if (normal) {
        vector n = G_veccro(&rows[0][1], &rows[1][0]);
        // A cross product with no usable length means the partials are parallel or zero, so the
        // normal comes from nearby points.
        if (Normalize(n) < 0.5) {
            if (!FallbackNormal(u, v, rows[1][0], rows[0][1], normal)) return 0;
        } else {
            Put(normal, n);
        }
    }
    Put(su, rows[1][0]);
    Put(sv, rows[0][1]);
    if (order == 2) {
        Put(suu, rows[2][0]);
        Put(svv, rows[0][2]);
    }
    Put(suv, rows[1][1]);
    return 1;
}

// su and sv are normalised in place. The one that cannot be normalised compares smaller and is
// taken as collapsed. The step grows from 0.001 of the domain, doubling up to 0.512, which gives
// ten tries. A step that would pass the upper end is taken backwards.
int kglNSurface::FallbackNormal(double u, double v, vector& su, vector& sv, double* normal) {
    // Step across the collapsed direction to points that span the tangent plane.
    const bool suCollapsed = Normalize(sv) > Normalize(su);
    const double uLow = knu->U[0], uHigh = knu->U[knu->m];
    const double vLow = knv->U[0], vHigh = knv->U[knv->m];
    auto at = [this](double a, double b, gwNLib::point& out) {
        // Only the point is asked for, so this evaluation never re-enters the fallback.
        return Evaluate(a, b, &out.x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    for (double s = 0.001; s < 1; s *= 2) {
        double du = s * (uHigh - uLow), dv = s * (vHigh - vLow);
        if (u + du > uHigh) du = -du;
        if (v + dv > vHigh) dv = -dv;
        gwNLib::point Q, R, T;
        vector n;
        if (suCollapsed) {
            if (!at(u, v, Q) || !at(u + du, v + dv, R) || !at(u, v + dv, T)) return 0;
            vector a = G_vecdir(&Q, &T), b = G_vecdir(&Q, &R);
            n = G_veccro(&a, &b);
        } else {
            if (!at(u, v, Q) || !at(u + du, v, T) || !at(u + du, v + dv, R)) return 0;
            vector a = G_vecdir(&Q, &R), b = G_vecdir(&Q, &T);
            n = G_veccro(&a, &b);
        }
        // Reversing exactly one step flips the cross product, so its sign is restored.
        if (du * dv < 0) n = {-n.x, -n.y, -n.z};
        if (Normalize(n) > 0.5) {
            Put(normal, n);
            return 1;
        }
    }
    return 0;
}

// The box holds the control points, each divided by its weight unless the weight is 0, 1 or the
// NL_W0 mark. A null box returns 1 untouched.
int kglNSurface::GetBoundingBox(kglBBox* box) {
    if (!box) return 1;
    box->Reset();
    if (!net || !net->Pw) return 1;
    for (int32_t i = 0; i <= net->n; i++)
        for (int32_t j = 0; j <= net->m; j++) {
            const gwNLib::hpoint& P = net->Pw[i][j];
            if (P.w != gwNLib::NL_W0 && P.w != 1.0 && P.w != 0.0)
                box->AddPoint({P.x / P.w, P.y / P.w, P.z / P.w, 1.0});
            else
                box->AddPoint({P.x, P.y, P.z, 1.0});
        }
    return 1;
}
