// The parameters of the cloud's points: a plane frame, the user's or one found from the points
// (least-squares plane, then the turn of the smallest bounding rectangle), and each point's
// coordinates along its two axes scaled onto [0, 1].
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/surfaces/MT_SurfFitPointsCloud.h"

namespace {

using gwNLib::point;

constexpr double kRadiansPerDegree = 0.017453292519943295;
// The most a user frame's normal may lean from the plane of its axes (radians).
constexpr double kMostLean = 0.5;
constexpr double kDegreesPerRadian = 57.29577951308;
constexpr double kTurnTolerance = 0.00001;
// Turns (degrees) at which the bounding rectangle is measured first, and the brackets beyond them.
constexpr double kTurns[] = {0, 15, 35, 53, 75, 98};
constexpr double kBelowTurns = -10, kAboveTurns = 108;
// An extent in u or v this small, or this small a share of the other, counts as none: the
// points then lie along a line (up to the rounding of the frame's turn).
constexpr double kLeastExtent = 1e-7, kLeastShare = 1e-6;

point Pt(const kglVector4& v)
{
    return {v.x, v.y, v.z};
}

kglVector4 Vec(const point& p)
{
    return {p.x, p.y, p.z, 1};
}

// The 2D points the rectangle is measured on: the numerics minimiser takes a bare function,
// and the fit runs on the user-interface thread only.
thread_local const std::vector<std::array<double, 2>>* measured = nullptr;

short RectangleArea(double degrees, double* area)
{
    const double c = std::cos(degrees * kRadiansPerDegree), s = std::sin(degrees * kRadiansPerDegree);
    double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (const auto& p : *measured) {
        const double x = p[0] * c + p[1] * s, y = p[1] * c - p[0] * s;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    *area = (x1 - x0) * (y1 - y0);
    return gwNLib::NL_OK;
}

double Area(double degrees)
{
    double area = 0;
    RectangleArea(degrees, &area);
    return area;
}

// The turn of the smallest bounding rectangle of the 2D points, in degrees; false when the
// minimiser fails.
bool SmallestRectangleTurn(const std::vector<std::array<double, 2>>& flat, double& turn)
{
    measured = &flat;
    constexpr int count = int(std::size(kTurns));
    double areas[count];
    int best = 0;
    for (int k = 0; k < count; k++) {
        areas[k] = Area(kTurns[k]);
        if (areas[k] < areas[best])
            best = k;
    }
    turn = kTurns[best];
    double below = NAN, above = NAN;
    for (int k = best - 1; k >= 0 && std::isnan(below); k--)
        if (areas[k] > areas[best])
            below = kTurns[k];
    for (int k = best + 1; k < count && std::isnan(above); k++)
        if (areas[k] > areas[best])
            above = kTurns[k];
    if (std::isnan(below) && Area(kBelowTurns) > areas[best])
        below = kBelowTurns;
    if (std::isnan(above) && Area(kAboveTurns) > areas[best])
        above = kAboveTurns;
    bool found = true;
    if (!std::isnan(below) && !std::isnan(above)) {
        double area = 0;
        found = M_minfun(below, turn, above, areas[best], RectangleArea, kTurnTolerance, 0, &turn, &area) == gwNLib::NL_OK;
    }
    measured = nullptr;
    return found;
}

// The automatic frame: the points' least-squares plane through their centroid, its first axis
// across the world axis that lies most across the normal, turned to the smallest rectangle.
bool FrameFromPoints(std::vector<point>& P, kglVector4& origin, kglVector4& u, kglVector4& v, kglVector4& normal)
{
    const int32_t n = int32_t(P.size()) - 1;
    gwNLib::plane fitted;
    if (G_lsqpln(P.data(), n, &fitted) != gwNLib::NL_OK)
        return false;
    point C;
    A_initpo(&C);
    for (const point& p : P)
        C = A_sumpoi(&C, &p);
    C = A_scapoi(&C, 1.0 / (n + 1));
    gwNLib::vector N = fitted.n;
    gwNLib::plane plane;
    if (G_makpln(&C, &N, &plane) != gwNLib::NL_OK)
        return false;
    for (point& p : P)
        if (G_prjppl(&p, &plane, &p) != gwNLib::NL_OK)
            return false;
    gwNLib::vector K{0, 0, 0};
    double across = -1;
    for (const gwNLib::vector& e : {G_vecmak(1, 0, 0), G_vecmak(0, 1, 0), G_vecmak(0, 0, 1)}) {
        const gwNLib::vector c = G_veccro(&N, &e);
        if (const double length = G_vecmag(&c); length > across)
            across = length, K = c;
    }
    gwNLib::vector Q = G_veccro(&N, &K);
    if (G_vecnor(&K) != gwNLib::NL_OK || G_vecnor(&Q) != gwNLib::NL_OK)
        return false;
    kglNLibScope scope;
    gwNLib::rmatrix toFrame;
    if (M_makrma(4, 4, &toFrame, &scope.ctx) != gwNLib::NL_OK || G_traort(&C, &K, &Q, &toFrame) != gwNLib::NL_OK)
        return false;
    std::vector<std::array<double, 2>> flat(P.size());
    for (size_t i = 0; i < P.size(); i++) {
        const point local = A_trapoi(&toFrame, &P[i]);
        A_extpoc(&local, flat[i].data());
    }
    double turn = 0;
    if (!SmallestRectangleTurn(flat, turn))
        return false;
    if (turn != 0) {
        const double c = std::cos(turn * kRadiansPerDegree), s = std::sin(turn * kRadiansPerDegree);
        const gwNLib::vector turnedK = A_compoi(c, &K, s, &Q), turnedQ = A_compoi(c, &Q, -s, &K);
        K = turnedK, Q = turnedQ;
        if (G_vecnor(&K) != gwNLib::NL_OK || G_vecnor(&Q) != gwNLib::NL_OK)
            return false;
    }
    origin = Vec(C), u = Vec(K), v = Vec(Q), normal = Vec(N);
    return true;
}

// The user's frame: its normal must stay near the plane's, and the points are taken onto it.
bool UseUserFrame(std::vector<point>& P, const kglVector4& origin, kglVector4& u, kglVector4& v, const kglVector4& normal)
{
    point U = Pt(u), V = Pt(v), N = Pt(normal), O = Pt(origin);
    const gwNLib::vector X = G_veccro(&U, &V);
    if (G_vecmag(&X) <= LTOL || G_vecmag(&N) <= LTOL || G_vecang(&N, &X) > kMostLean * kDegreesPerRadian)
        return false;
    gwNLib::plane plane;
    if (G_vecnor(&U) != gwNLib::NL_OK || G_vecnor(&V) != gwNLib::NL_OK || G_makpln(&O, &N, &plane) != gwNLib::NL_OK)
        return false;
    for (point& p : P)
        if (G_prjppl(&p, &plane, &p) != gwNLib::NL_OK)
            return false;
    u = Vec(U), v = Vec(V);
    return true;
}

// The extent of the values; each is then scaled onto [0, 1], the largest capped at 1.
double Spread(double* t, size_t count)
{
    const auto [low, high] = std::minmax_element(t, t + count);
    const double t0 = *low, extent = *high - *low;
    if (extent > 0)
        for (size_t i = 0; i < count; i++)
            t[i] = std::min((t[i] - t0) / extent, 1.0);
    return extent;
}

}  // namespace

bool kglFitParameters(const std::vector<point>& points, bool userFrame, kglVector4& origin, kglVector4& u,
                      kglVector4& v, kglVector4& normal, double* pu, double* pv)
{
    if (points.empty())
        return false;
    std::vector<point> P = points;
    if (userFrame ? !UseUserFrame(P, origin, u, v, normal) : !FrameFromPoints(P, origin, u, v, normal))
        return false;
    // P - O = s U + t V in the plane: the Gram matrix of the axes solved by its LU factors.
    kglNLibScope scope;
    gwNLib::rmatrix gram;
    if (M_makrma(2, 2, &gram, &scope.ctx) != gwNLib::NL_OK)
        return false;
    const point U = Pt(u), V = Pt(v), O = Pt(origin);
    const double uv = G_vecdot(&U, &V);
    gram.a[0][0] = 1, gram.a[0][1] = uv, gram.a[1][0] = uv, gram.a[1][1] = 1;
    int32_t order[2];
    if (M_ludcmp(gram.a, 2, order, nullptr) != gwNLib::NL_OK)
        return false;
    double** lu = gram.a;
    for (size_t i = 0; i < P.size(); i++) {
        const gwNLib::vector D = G_vecdir(&O, &P[i]);
        double y[2] = {G_vecdot(&D, &U), G_vecdot(&D, &V)};
        // The rows were exchanged one step after the other.
        std::swap(y[0], y[order[0]]);
        std::swap(y[1], y[order[1]]);
        y[1] -= lu[1][0] * y[0];
        pv[i] = y[1] / lu[1][1];
        pu[i] = (y[0] - lu[0][1] * pv[i]) / lu[0][0];
    }
    const double uExtent = Spread(pu, P.size()), vExtent = Spread(pv, P.size());
    return std::min(uExtent, vExtent) > std::max(kLeastExtent, kLeastShare * std::max(uExtent, vExtent));
}
