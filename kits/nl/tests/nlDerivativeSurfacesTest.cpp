// Derivative surfaces, grid evaluation, curvature from the derivative table of a rational sphere,
// and the removal of one knot within a tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/nl/gwNLib.h"

namespace {

using gwNLib::hpoint;
using gwNLib::NL_W0;

using Context = kglNLibScope;

// A record over the points (i over u, j over v) with clamped knots.
gwNLib::surface Surface(Context& c, const std::vector<std::vector<hpoint>>& net, std::vector<double> u,
                        std::vector<double> v, int p, int q) {
    // The record is value-initialised, so fields not set below start at zero. The allocators take
    // last indices rather than counts: a 4 x 5 net becomes n = 3, m = 4, and eight knots give a
    // last knot index of 7. Every row must be as long as the first, because that length sizes the
    // net while each row is copied whole.
    gwNLib::surface s{};
    s.net = S_getnet(int32_t(net.size()) - 1, int32_t(net[0].size()) - 1, &c.ctx);
    s.knu = S_getknt(int32_t(u.size()) - 1, &c.ctx);
    s.knv = S_getknt(int32_t(v.size()) - 1, &c.ctx);
    s.p = int16_t(p);
    s.q = int16_t(q);
    std::copy(u.begin(), u.end(), s.knu->U);
    std::copy(v.begin(), v.end(), s.knv->U);
    for (size_t i = 0; i < net.size(); i++) std::copy(net[i].begin(), net[i].end(), s.net->Pw[i]);
    return s;
}

// A bicubic over 4 x 5 points with an inner v knot.
gwNLib::surface Bicubic(Context& c) {
    std::vector<std::vector<hpoint>> net(4);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 5; j++) net[size_t(i)].push_back({double(i), double(j), std::sin(i + 0.7 * j), NL_W0});
    // Clamped knots need points + degree + 1 entries: 4 + 3 + 1 = 8 in u, and 5 + 3 + 1 = 9 in v.
    // The extra v knot is the inner 0.5. The weights are NL_W0, so the surface is non-rational.
    return Surface(c, net, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 3, 3);
}

// The octant of the sphere of radius R: a quarter circle in u swept round the z axis in v.
gwNLib::surface SphereOctant(Context& c, double R) {
    // h is cos 45°, the weight of the middle point of a quadratic quarter circle.
    const double h = std::sqrt(0.5);
    const double profile[3][3] = {{R, 0, 1}, {R, R, h}, {0, R, 1}};  // radius, height, weight
    const double turn[3][3] = {{1, 0, 1}, {1, 1, h}, {0, 1, 1}};     // x, y factors, weight
    std::vector<std::vector<hpoint>> net(3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            // Tensor product: the weights multiply, so the middle point gets h * h = 0.5. The
            // profile radius is scaled by the turn factors. For example, i = 1, j = 1 gives the
            // point (R, R, R).
            const double w = profile[i][2] * turn[j][2];
            const double x = profile[i][0] * turn[j][0], y = profile[i][0] * turn[j][1], z = profile[i][1];
            // Points are stored homogeneous, with the coordinates premultiplied by the weight.
            net[size_t(i)].push_back({w * x, w * y, w * z, w});
        }
    // One biquadratic Bezier patch, clamped on [0, 1] in both directions.
    return Surface(c, net, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 2, 2);
}

gwNLib::point Eval(const gwNLib::surface& s, double u, double v) {
    gwNLib::point p{};
    // EXPECT rather than ASSERT, so a failed evaluation is recorded and the zero point is
    // returned.
    EXPECT_EQ(N_surevn(&s, u, v, 2, 2, &p), 0);
    return p;
}

TEST(nlDerivativeSurfaces, SymbolicDerivativesMatchTheDerivativeTable) {
    Context c;
    gwNLib::surface s = Bicubic(c);
    // N_symsda fills der[k][l] with the surface of the k-th u and l-th v derivative, up to order 2
    // in each direction.
    gwNLib::surface der[3][3]{};
    ASSERT_EQ(N_symsda(&s, 2, 2, der, &c.ctx), 0);
    gwNLib::vector rows[3][3];
    // Row pointers let N_surder write rows[k][l] through table[k][l].
    gwNLib::vector* table[3] = {rows[0], rows[1], rows[2]};
    for (double u : {0.1, 0.5, 0.9})
        for (double v : {0.2, 0.5, 0.75}) {
            ASSERT_EQ(N_surder(&s, u, v, 2, 2, 1, 2, 2, table), 0);
            // Only the five pairs with 1 <= k + l <= 2 are compared; der[0][0] and the higher
            // mixed orders are not checked.
            for (auto [k, l] : {std::pair{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}}) {
                const gwNLib::point d = Eval(der[k][l], u, v);
                EXPECT_NEAR(d.x, rows[k][l].x, 1e-11) << k << l;
                EXPECT_NEAR(d.y, rows[k][l].y, 1e-11) << k << l;
                EXPECT_NEAR(d.z, rows[k][l].z, 1e-11) << k << l;
            }
        }
}

TEST(nlDerivativeSurfaces, RationalAndLowDegreeSurfacesFail) {
    Context c;
    gwNLib::surface sphere = SphereOctant(c, 2);
    gwNLib::surface der[3][3]{};
    // The rational sphere is refused.
    EXPECT_NE(N_symsda(&sphere, 2, 2, der, &c.ctx), 0);
    // A non-rational biquadratic has no second derivative surface of degree 1 or more.
    for (int32_t i = 0; i <= sphere.net->n; i++)
        for (int32_t j = 0; j <= sphere.net->m; j++) sphere.net->Pw[i][j].w = NL_W0;
    EXPECT_NE(N_symsda(&sphere, 2, 2, der, &c.ctx), 0);
    // First derivatives of a biquadratic are degree 1, so orders 1, 1 succeed once the weights are
    // reset.
    EXPECT_EQ(N_symsda(&sphere, 1, 1, der, &c.ctx), 0);
}

TEST(nlDerivativeSurfaces, GridEvaluationIsPointwiseEvaluation) {
    Context c;
    gwNLib::surface s = Bicubic(c);
    const double u[3] = {0, 0.3, 1}, v[2] = {0.25, 0.5};
    gwNLib::point grid[6];
    // The grid is u-major: grid[i * 2 + j] holds u[i] with v[j].
    ASSERT_EQ(N_surevg(&s, u, v, 3, 2, 1, 1, grid), 0);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++) {
            gwNLib::point p{};
            ASSERT_EQ(N_surevn(&s, u[i], v[j], 1, 1, &p), 0);
            // Exact equality: grid evaluation must give bit-identical values to point evaluation,
            // the end u values 0 and 1 included.
            EXPECT_EQ(grid[i * 2 + j].z, p.z);
        }
    // A null parameter array is refused.
    EXPECT_NE(N_surevg(&s, u, nullptr, 3, 2, 1, 1, grid), 0);
}

// Gaussian and absolute curvature of the rational sphere from its point-wise derivative table.
TEST(nlDerivativeSurfaces, SphereOctantCurvatureFromTheDerivativeTable) {
    Context c;
    gwNLib::surface s = SphereOctant(c, 2);
    gwNLib::vector rows[3][3];
    gwNLib::vector* table[3] = {rows[0], rows[1], rows[2]};
    auto dot = [](const gwNLib::vector& a, const gwNLib::vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (double u : {0.05, 0.3, 0.6, 0.9})  // u = 1 is the pole
        for (double v : {0.0, 0.4, 1.0}) {
            // For radius 2, K = 1 / R² = 0.25 and both principal curvatures have magnitude 1/2.
            ASSERT_EQ(N_surder(&s, u, v, 2, 2, 1, 2, 2, table), 0);
            const gwNLib::vector Su = rows[1][0], Sv = rows[0][1];
            gwNLib::vector n = G_veccro(&Su, &Sv);
            // The normal is made unit length, so L, M, N are the second fundamental form
            // coefficients.
            ASSERT_EQ(G_vecnor(&n), 0);
            const double E = dot(Su, Su), F = dot(Su, Sv), G = dot(Sv, Sv);
            const double L = dot(rows[2][0], n), M = dot(rows[1][1], n), N = dot(rows[0][2], n);
            const double K = (L * N - M * M) / (E * G - F * F);
            const double H = (E * N - 2 * F * M + G * L) / (2 * (E * G - F * F));
            // On a sphere H² = K, so the root is zero. For example, H = ±0.5 gives |H| + |H| = 1.
            // The max clamps a slightly negative rounding error.
            const double root = std::sqrt(std::max(H * H - K, 0.0));
            EXPECT_NEAR(K, 0.25, 1e-9) << u << " " << v;
            // Absolute values are used because the sign of H follows the orientation of the
            // normal.
            EXPECT_NEAR(std::fabs(H + root) + std::fabs(H - root), 1.0, 1e-9) << u << " " << v;
        }
}

TEST(nlDerivativeSurfaces, KnotRemovalWithinTheTolerance) {
    Context c;
    // A straight line with a double knot at 0.5.
    gwNLib::curve twice{};
    twice.pol = S_getpol(3, &c.ctx);
    // 4 points of degree 1 need 6 knots, a last index of 5.
    twice.knt = S_getknt(5, &c.ctx);
    twice.p = 1;
    // Points 1 and 2 coincide at the double knot, and all four lie on one line.
    const hpoint points[4] = {{0, 0, 0, NL_W0}, {1.5, 0.5, 0, NL_W0}, {1.5, 0.5, 0, NL_W0}, {3, 1, 0, NL_W0}};
    const double k[6] = {0, 0, 0.5, 0.5, 1, 1};
    std::copy_n(points, 4, twice.pol->Pw);
    std::copy_n(k, 6, twice.knt->U);
    int removed = -1;
    // Each call removes one occurrence of 0.5: n drops from 3 to 2. The next call then drops the
    // collinear middle point, leaving n = 1.
    ASSERT_EQ(N_toocrm(&twice, 0.5, 1, 1e-9, &removed, &c.ctx), 0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(twice.pol->n, 2);
    ASSERT_EQ(N_toocrm(&twice, 0.5, 1, 1e-9, &removed, &c.ctx), 0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(twice.pol->n, 1);

    // A real corner stays.
    gwNLib::curve corner{};
    corner.pol = S_getpol(2, &c.ctx);
    corner.knt = S_getknt(4, &c.ctx);
    corner.p = 1;
    corner.pol->Pw[0] = {0, 0, 0, NL_W0};
    corner.pol->Pw[1] = {1, 0, 0, NL_W0};
    corner.pol->Pw[2] = {1, 1, 0, NL_W0};
    // A 90° bend at (1, 0). Removing the knot would straighten the curve to the chord, whose
    // midpoint (0.5, 0.5) is about 0.707 from the corner, far beyond 1e-3.
    const double ck[5] = {0, 0, 0.5, 1, 1};
    std::copy_n(ck, 5, corner.knt->U);
    // Success with removed = 0: the knot stays and the net is unchanged.
    ASSERT_EQ(N_toocrm(&corner, 0.5, 1, 1e-3, &removed, &c.ctx), 0);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(corner.pol->n, 2);
    // A null count pointer is refused.
    EXPECT_NE(N_toocrm(&corner, 0.5, 1, 1e-3, nullptr, &c.ctx), 0);
}

}  // namespace
