// Parameters of points inside a patch bounded by four curves: the nearest point of the curves'
// bilinearly blended (Coons) patch, found from the nearest of a grid of samples by Gauss-Newton
// steps, and whether the point lies inside the patch, on its border or beyond it.
#include <algorithm>
#include <cmath>

#include "kits/nl/nlFail.h"

using namespace gwNLib;

namespace {

constexpr int kStartGrid = 16;
constexpr int kMostSteps = 30;
constexpr double kStepDone = 1e-13;
constexpr double kOnBorder = 1e-7;
// How far beyond the border the search may look before the point counts as outside.
constexpr double kReach = 0.5;

// One boundary over [0, 1]: its point and first derivative.
struct PatchEdge {
    const curve* c;
    double a, b;

    bool At(double s, point& p, vector& d) const {
        vector ders[2];
        if (N_curder(c, a + s * (b - a), 2, 1, ders) != NL_OK) return false;
        p = ders[0];
        d = G_vecsca(b - a, &ders[1]);
        return true;
    }
};

point Mix(double a, const point& x, double b, const point& y) {
    return A_compoi(a, &x, b, &y);
}

// The blended patch of the edges b0 (v = 0), b2 (v = 1), b3 (u = 0) and b1 (u = 1).
class CoonsPatch {
public:
    explicit CoonsPatch(const PatchEdge (&e)[4]) : e(e) {}

    bool Corners() {
        vector d;
        return e[0].At(0, c00, d) && e[0].At(1, c10, d) && e[2].At(0, c01, d) && e[2].At(1, c11, d);
    }
    // Point and both first derivatives at (u, v).
    bool At(double u, double v, point& S, vector& Su, vector& Sv) const {
        point p0, p1, p2, p3;
        vector d0, d1, d2, d3;
        if (!e[0].At(u, p0, d0) || !e[1].At(v, p1, d1) || !e[2].At(u, p2, d2) || !e[3].At(v, p3, d3))
            return false;
        const point ruled = Sum(Mix(1 - v, p0, v, p2), Mix(1 - u, p3, u, p1));
        const point bilinear = Mix(1 - v, Mix(1 - u, c00, u, c10), v, Mix(1 - u, c01, u, c11));
        S = G_vecdif(&ruled, &bilinear);
        const point su = Sum(Mix(1 - v, d0, v, d2), G_vecdif(&p1, &p3));
        const point suCorners = Mix(1 - v, G_vecdif(&c10, &c00), v, G_vecdif(&c11, &c01));
        Su = G_vecdif(&su, &suCorners);
        const point sv = Sum(G_vecdif(&p2, &p0), Mix(1 - u, d3, u, d1));
        const point svCorners = Mix(1 - u, G_vecdif(&c01, &c00), u, G_vecdif(&c11, &c10));
        Sv = G_vecdif(&sv, &svCorners);
        return true;
    }

private:
    static point Sum(const point& a, const point& b) { return G_vecsum(&a, &b); }

    const PatchEdge (&e)[4];
    point c00{}, c10{}, c01{}, c11{};
};

// The nearest patch point's parameters from the start, within the reach beyond the border.
bool Nearest(const CoonsPatch& patch, const point& q, double& u, double& v) {
    for (int step = 0; step < kMostSteps; step++) {
        point S;
        vector Su, Sv;
        if (!patch.At(u, v, S, Su, Sv)) return false;
        const vector r = G_vecdif(&q, &S);
        const double a = G_vecdot(&Su, &Su), b = G_vecdot(&Su, &Sv), c = G_vecdot(&Sv, &Sv);
        const double det = a * c - b * b;
        if (M_chkfop(1, det, 4) != NL_OK) return step > 0;
        const double ru = G_vecdot(&Su, &r), rv = G_vecdot(&Sv, &r);
        const double du = (c * ru - b * rv) / det, dv = (a * rv - b * ru) / det;
        u = std::clamp(u + du, -kReach, 1 + kReach);
        v = std::clamp(v + dv, -kReach, 1 + kReach);
        if (std::fabs(du) + std::fabs(dv) < kStepDone) break;
    }
    return std::isfinite(u) && std::isfinite(v);
}

}  // namespace

short N_fitrp2(const point* Q, int32_t n, curve* const* b, double* u, double* v, int32_t* last, int32_t** index,
               int32_t** classes, context* ctx) {
    if (!Q || !b || !u || !v || !last || !index || !classes || n < 0) return nlFail("N_fitrp2");
    PatchEdge edges[4];
    for (int k = 0; k < 4; k++) {
        const curve* c = b[k];
        if (!c || N_igscsk(c) != NL_OK) return nlFail("N_fitrp2");
        edges[k] = {c, c->knt->U[c->p], c->knt->U[c->knt->m - c->p]};
        if (!(edges[k].b > edges[k].a)) return nlFail("N_fitrp2");
    }
    CoonsPatch patch(edges);
    if (!patch.Corners()) return nlFail("N_fitrp2", NL_ERR_FLOAT);
    point grid[kStartGrid + 1][kStartGrid + 1];
    for (int i = 0; i <= kStartGrid; i++)
        for (int j = 0; j <= kStartGrid; j++) {
            vector Su, Sv;
            if (!patch.At(double(i) / kStartGrid, double(j) / kStartGrid, grid[i][j], Su, Sv))
                return nlFail("N_fitrp2", NL_ERR_FLOAT);
        }
    int32_t* listed = S_geti1d(n, ctx);
    int32_t* kinds = S_geti1d(n, ctx);
    if (!listed || !kinds) return nlFail("N_fitrp2");
    for (int32_t k = 0; k <= n; k++) {
        double best = HUGE_VAL;
        for (int i = 0; i <= kStartGrid; i++)
            for (int j = 0; j <= kStartGrid; j++) {
                const vector d = G_vecdif(&Q[k], &grid[i][j]);
                if (const double dd = G_vecdot(&d, &d); dd < best)
                    best = dd, u[k] = double(i) / kStartGrid, v[k] = double(j) / kStartGrid;
            }
        if (!Nearest(patch, Q[k], u[k], v[k])) return nlFail("N_fitrp2", NL_ERR_FLOAT);
        const double beyond = std::max({-u[k], u[k] - 1, -v[k], v[k] - 1});
        listed[k] = k;
        kinds[k] = beyond > kOnBorder ? 2 : beyond > -kOnBorder ? 1 : 0;
        u[k] = std::clamp(u[k], 0.0, 1.0);
        v[k] = std::clamp(v[k], 0.0, 1.0);
    }
    *last = n;
    *index = listed;
    *classes = kinds;
    return NL_OK;
}
