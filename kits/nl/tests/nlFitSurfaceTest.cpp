// Surfaces fitted to points by the numerics kit: data a bicubic holds is reproduced, boundary
// records hold the edges, bad input and undecided nets fail, and points are given parameters
// inside a patch of four boundaries.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "kits/nl/gwNLib.h"
#include "kits/nl/tests/nlTestPoints.h"

namespace {

using gwNLib::point;
using Field = std::function<double(double, double)>;

// Points and their (u, v) parameters are kept as parallel arrays of equal length.
struct Cloud {
    std::vector<point> Q;
    std::vector<double> u, v;
};

// side x side points of z = f(x, y) over [0, 1]², the parameters being x and y.
Cloud Grid(int side, const Field& f) {
    Cloud c;
    // v is the outer loop, so point index = j * side + i.
    for (int j = 0; j < side; j++)
        for (int i = 0; i < side; i++) {
            const double x = double(i) / (side - 1), y = double(j) / (side - 1);
            c.Q.push_back({x, y, f(x, y)});
            c.u.push_back(x);
            c.v.push_back(y);
        }
    return c;
}

short Fit(const Cloud& c, gwNLib::curve* const* b, int uLast, int vLast, int fairing, int knotMode,
          gwNLib::surface& s, gwNLib::context& ctx) {
    // The point count is passed as a last index, both degrees are 3, and uLast and vLast are the
    // net's last indices. DataABicubicHolds checks that uLast = 4 yields net->n = 4.
    return N_fitsr1(c.Q.data(), nullptr, c.u.data(), c.v.data(), int32_t(c.Q.size()) - 1, b, nullptr, uLast, vLast, 3,
                    3, 0, nullptr, fairing, knotMode, 1, 0, &s, &ctx);
}

double Farthest(const gwNLib::surface& s, const Cloud& c) {
    // The largest distance between each point and the surface evaluated at that point's own
    // parameters.
    double far = 0;
    for (size_t i = 0; i < c.Q.size(); i++) {
        point p;
        EXPECT_EQ(N_surevn(&s, c.u[i], c.v[i], 2, 2, &p), 0);
        far = std::max(far, Gap(p, c.Q[i]));
    }
    return far;
}

// A non-rational record through the points with clamped uniform knots.
gwNLib::curve Record(const std::vector<point>& P, int p, gwNLib::context& ctx) {
    gwNLib::curve c;
    const int32_t n = int32_t(P.size()) - 1;
    // U_curchk sets up the record from last point index n, degree p and last knot index n + p + 1.
    EXPECT_EQ(U_curchk(&c, n, p, n + p + 1, &ctx), 0);
    for (int32_t i = 0; i <= n; i++) c.pol->Pw[i] = {P[size_t(i)].x, P[size_t(i)].y, P[size_t(i)].z, gwNLib::NL_W0};
    for (int32_t k = 0; k <= n + p + 1; k++)
        c.knt->U[k] = std::clamp(double(k - p) / (n - p + 1), 0.0, 1.0);
    return c;
}

gwNLib::curve Line(const point& a, const point& b, gwNLib::context& ctx) {
    // Degree 1 with two points: knots 0,0,1,1.
    return Record({a, b}, 1, ctx);
}

TEST(nlFitSurface, DataABicubicHoldsIsReproducedWithEitherKnotChoice) {
    const struct {
        const char* name;
        Field f;
    } fields[] = {{"plane", [](double x, double y) { return 0.5 * x + 0.25 * y + 1; }},
                  {"paraboloid", [](double x, double y) { return x * x + y * y; }},
                  {"cubic twist", [](double x, double y) { return x * x * x * y - y * y * y; }}};
    // Each field is a polynomial of degree at most three in x and in y. A bicubic net can hold it,
    // so the fit of 121 points with a 5 x 5 net should match to 1e-9 under both knot modes.
    for (const auto& field : fields)
        for (int knotMode : {1, 2}) {
            SCOPED_TRACE(std::string(field.name) + " knots " + std::to_string(knotMode));
            // A fresh scope per case keeps each fit's allocations apart.
            kglNLibScope scope;
            gwNLib::surface s;
            const Cloud c = Grid(11, field.f);
            ASSERT_EQ(Fit(c, nullptr, 4, 4, 1, knotMode, s, scope.ctx), 0);
            EXPECT_EQ(s.net->n, 4);
            EXPECT_EQ(s.net->m, 4);
            EXPECT_EQ(s.p, 3);
            EXPECT_LT(Farthest(s, c), 1e-9);
        }
}

TEST(nlFitSurface, FairingSmoothsOnlyWhenAsked) {
    // A bump the net cannot follow: the second option pays distance for a calmer net.
    const Cloud c = Grid(21, [](double x, double y) { return std::exp(-40 * ((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5))); });
    kglNLibScope scope;
    gwNLib::surface plain, faired;
    ASSERT_EQ(Fit(c, nullptr, 6, 6, 1, 2, plain, scope.ctx), 0);
    ASSERT_EQ(Fit(c, nullptr, 6, 6, 2, 2, faired, scope.ctx), 0);
    // With fairing option 2, the fit misses the points by at least 1e-3 more than the plain fit.
    EXPECT_GT(Farthest(faired, c), Farthest(plain, c) + 1e-3);
}

TEST(nlFitSurface, BoundariesHoldTheEdgesExactlyOrAsNearAsTheNetAllows) {
    kglNLibScope scope;
    // Along both fixed edges the data x * y is zero, so only the bend in the bottom record
    // disagrees with the points.
    const Cloud c = Grid(9, [](double x, double y) { return x * y; });
    // b[0] a cubic of five points on v = 0 with a bend the points do not have.
    std::vector<point> P;
    // The middle point is raised to 0.3 while the data there is 0, so the net can only match it if
    // the boundary wins.
    for (int i = 0; i <= 4; i++) P.push_back({i / 4.0, 0, i == 2 ? 0.3 : 0.0});
    gwNLib::curve bottom = Record(P, 3, scope.ctx);
    gwNLib::curve left = Line({0, 0, 0}, {0, 1, 0}, scope.ctx);
    // Index 0 is the edge v = 0 and index 3 the edge u = 0. Null entries leave those edges free.
    gwNLib::curve* edges[4] = {&bottom, nullptr, nullptr, &left};
    gwNLib::surface s;
    // uLast = 4 equals the bottom record's last point index, so its row and its nine knots can be
    // copied exactly.
    ASSERT_EQ(Fit(c, edges, 4, 5, 1, 2, s, scope.ctx), 0);
    for (int i = 0; i <= 4; i++) EXPECT_NEAR(s.net->Pw[i][0].z, P[size_t(i)].z, 1e-12) << i;
    // The u knots of the fit must equal the bottom record's knots.
    for (int k = 0; k <= 8; k++) EXPECT_NEAR(s.knu->U[k], bottom.knt->U[k], 1e-15) << k;
    // The straight b[3] is held along u = 0 although the net has six points that way.
    for (int j = 0; j <= 5; j++) {
        point p;
        // The left record is degree 1 with two points, yet the six-point v direction must still
        // trace it as the straight segment x = 0, z = 0, y = v.
        ASSERT_EQ(N_surevn(&s, 0, j / 5.0, 2, 2, &p), 0);
        EXPECT_NEAR(p.x, 0, 1e-12);
        EXPECT_NEAR(p.z, 0, 1e-12);
        EXPECT_NEAR(p.y, j / 5.0, 1e-12);
    }
}

TEST(nlFitSurface, InputThatDecidesNoSurfaceFails) {
    kglNLibScope scope;
    gwNLib::surface s;
    Cloud line;
    // Every point has v = 0.5, so nothing decides the surface in v.
    for (int i = 0; i < 30; i++) {
        line.Q.push_back({i / 29.0, 0, 0});
        line.u.push_back(i / 29.0);
        line.v.push_back(0.5);
    }
    Cloud bad = Grid(5, [](double, double) { return 0.0; });
    // Only the z coordinate of the fourth point is NaN.
    bad.Q[3].z = NAN;
    const Cloud good = Grid(5, [](double, double) { return 0.0; });
    const struct {
        const char* name;
        // Each lambda captures the shared output surface and scope by reference.
        std::function<short()> fit;
    } cases[] = {
        {"points on one parameter line", [&] { return Fit(line, nullptr, 3, 3, 1, 2, s, scope.ctx); }},
        {"a coordinate not a number", [&] { return Fit(bad, nullptr, 3, 3, 1, 2, s, scope.ctx); }},
        {"a net too large", [&] { return Fit(good, nullptr, 300, 300, 1, 2, s, scope.ctx); }},
        {"a count beyond any net", [&] { return Fit(good, nullptr, INT32_MAX, 3, 1, 2, s, scope.ctx); }},
        {"a fairing the library lacks", [&] { return Fit(good, nullptr, 3, 3, 3, 2, s, scope.ctx); }},
        {"no point", [&] {
             // A last point index of -1 means no points at all.
             return N_fitsr1(good.Q.data(), nullptr, good.u.data(), good.v.data(), -1, nullptr, nullptr, 3, 3, 3, 3, 0,
                             nullptr, 1, 2, 1, 0, &s, &scope.ctx);
         }},
    };
    // Every case must return nonzero.
    for (const auto& c : cases) EXPECT_NE(c.fit(), 0) << c.name;
}

TEST(nlFitSurface, PointsOfAPatchOfFourBoundariesGetTheirParametersAndClasses) {
    kglNLibScope scope;
    // A twisted quad whose bottom edge is a cubic arc: the patch point at (u, v) is found back.
    std::vector<point> bottomPoints{{0, 0, 0}, {0.3, -0.2, 0.1}, {0.7, -0.2, 0.1}, {1, 0, 0}};
    gwNLib::curve bottom = Record(bottomPoints, 3, scope.ctx);
    gwNLib::curve right = Line({1, 0, 0}, {1, 1, 0.5}, scope.ctx);
    gwNLib::curve top = Line({0, 1, 0}, {1, 1, 0.5}, scope.ctx);
    gwNLib::curve left = Line({0, 0, 0}, {0, 1, 0}, scope.ctx);
    gwNLib::curve* edges[4] = {&bottom, &right, &top, &left};
    const double uv[][2] = {{0.25, 0.5}, {0.8, 0.1}, {0.5, 0.95}, {0, 0.4}};
    // Used as the combination a·x + b·y.
    auto mix = [](double a, const point& x, double b, const point& y) { return A_compoi(a, &x, b, &y); };
    const point c00{0, 0, 0}, c10{1, 0, 0}, c01{0, 1, 0}, c11{1, 1, 0.5};
    std::vector<point> Q;
    for (const auto& [u, v] : uv) {
        // The ruled surfaces between opposite edges summed, less the bilinear patch of the corners.
        point b, t;
        ASSERT_EQ(N_curevn(&bottom, u, 2, &b), 0);
        ASSERT_EQ(N_curevn(&top, u, 2, &t), 0);
        // The two straight side edges, evaluated in closed form at v: the right one rises in z
        // with slope 0.5.
        const point l{0, v, 0}, r{1, v, 0.5 * v};
        const point across = mix(1 - v, b, v, t), along = mix(1 - u, l, u, r);
        const point ruled = G_vecsum(&across, &along);
        const point corners = mix(1 - v, mix(1 - u, c00, u, c10), v, mix(1 - u, c01, u, c11));
        // The Coons patch point at (u, v), so the fit should find (u, v) back for each.
        Q.push_back(G_vecdif(&ruled, &corners));
    }
    Q.push_back({0.5, 1.4, 1});   // beyond the top edge
    Q.push_back({1, 0.5, 0.25});  // on the right edge
    std::vector<double> u(Q.size()), v(Q.size());
    int32_t last = -1, *index = nullptr, *classes = nullptr;
    // index and classes are returned through pointers.
    ASSERT_EQ(N_fitrp2(Q.data(), int32_t(Q.size()) - 1, edges, u.data(), v.data(), &last, &index, &classes, &scope.ctx), 0);
    // Four patch points plus two extra give last index 5.
    ASSERT_EQ(last, 5);
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(u[size_t(k)], uv[k][0], 1e-9) << k;
        EXPECT_NEAR(v[size_t(k)], uv[k][1], 1e-9) << k;
        EXPECT_EQ(index[k], k);
    }
    // Class 0 is expected for an interior point, 1 for the two points on edges (u = 0, and the
    // right edge), and 2 for the point beyond the top.
    EXPECT_EQ(classes[0], 0);
    EXPECT_EQ(classes[3], 1);
    EXPECT_EQ(classes[4], 2);
    EXPECT_EQ(classes[5], 1);
    // (1, 0.5, 0.25) is the right edge at v = 0.5, so u = 1, v = 0.5.
    EXPECT_NEAR(u[5], 1, 1e-9);
    EXPECT_NEAR(v[5], 0.5, 1e-9);
    gwNLib::curve* missing[4] = {&bottom, &right, nullptr, &left};
    // A missing edge is refused even for a single point.
    EXPECT_NE(N_fitrp2(Q.data(), 0, missing, u.data(), v.data(), &last, &index, &classes, &scope.ctx), 0);
}

}  // namespace
