// Surface records of the numerics kit: checks, the derivative table against difference
// quotients, the box, the surface knot tools, and the small record utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/nl/gwNLib.h"

namespace {

using gwNLib::hpoint;
using gwNLib::NL_W0;

// A biquadratic record over 3 x 4 points with an inner v knot; weights when asked.
struct SurfaceRecord {
    // Holds every array the record allocates; the destructor releases them all with kglNLibExit.
    gwNLib::context ctx;
    gwNLib::surface s{};
    explicit SurfaceRecord(bool rational) {
        kglNLibInit(&ctx);
        // Sizes are last indices. S_getnet(2, 3) gives 3 x 4 points, and the knot counts 6 and 7
        // match degree 2 (3 + 2 + 1 and 4 + 2 + 1).
        s.net = S_getnet(2, 3, &ctx);
        s.knu = S_getknt(5, &ctx);
        s.knv = S_getknt(6, &ctx);
        s.p = s.q = 2;
        // The inner v knot 0.4 splits v into two spans. The tests probe both side values exactly
        // there.
        const double u[6] = {0, 0, 0, 1, 1, 1}, v[7] = {0, 0, 0, 0.4, 1, 1, 1};
        std::copy_n(u, 6, s.knu->U);
        std::copy_n(v, 7, s.knv->U);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 4; j++) {
                // (i + 2j) % 3 gives the weights 1, 1.3 and 1.6, so neighbouring points differ in
                // weight. The rational surface is therefore not the polynomial one scaled.
                double w = rational ? 1 + 0.3 * ((i + 2 * j) % 3) : 1;
                hpoint h{double(i), double(j), std::sin(i + 0.7 * j), w};
                // Rational points are stored homogeneous, with x, y and z multiplied by w.
                // Polynomial points carry NL_W0 in the weight slot.
                s.net->Pw[i][j] = rational ? hpoint{w * h.x, w * h.y, w * h.z, w} : hpoint{h.x, h.y, h.z, NL_W0};
            }
    }
    ~SurfaceRecord() { kglNLibExit(&ctx); }
    // Evaluates with both side arguments at 2. A non-zero return fails the running test instead of
    // handing back a bad point.
    gwNLib::point At(double u, double v) const {
        gwNLib::point p{};
        EXPECT_EQ(N_surevn(&s, u, v, 2, 2, &p), 0);
        return p;
    }
};

TEST(nlSurface, DerivativeTableMatchesDifferenceQuotients) {
    for (bool rational : {false, true}) {
        SurfaceRecord r(rational);
        gwNLib::vector rows[3][3];
        // N_surder writes through row pointers: rows[k][l] holds the k-th u and l-th v derivative,
        // and rows[0][0] the point.
        gwNLib::vector* table[3] = {rows[0], rows[1], rows[2]};
        const double u = 0.37, v = 0.61, h = 1e-5;
        ASSERT_EQ(N_surder(&r.s, u, v, 2, 2, 1, 2, 2, table), 0);
        // Central differences with h = 1e-5 give first derivatives to about h^2. Second
        // differences lose precision to roughly eps / h^2, hence their looser 1e-4.
        auto P = [&](double a, double b) { return r.At(a, b); };
        const gwNLib::point p = P(u, v);
        EXPECT_NEAR(rows[0][0].z, p.z, 1e-14);
        EXPECT_NEAR(rows[1][0].z, (P(u + h, v).z - P(u - h, v).z) / (2 * h), 1e-8);
        EXPECT_NEAR(rows[0][1].z, (P(u, v + h).z - P(u, v - h).z) / (2 * h), 1e-8);
        EXPECT_NEAR(rows[2][0].z, (P(u + h, v).z - 2 * p.z + P(u - h, v).z) / (h * h), 1e-4);
        EXPECT_NEAR(rows[0][2].z, (P(u, v + h).z - 2 * p.z + P(u, v - h).z) / (h * h), 1e-4);
        // The mixed derivative uses four corners of a 2h by 2h square.
        EXPECT_NEAR(rows[1][1].z,
                    (P(u + h, v + h).z - P(u + h, v - h).z - P(u - h, v + h).z + P(u - h, v - h).z) / (4 * h * h),
                    1e-4);
    }
}

// Each order of the table answers the lower orders with the same bits as the higher ones.
TEST(nlSurface, EveryDerivativeOrderAgreesToTheBit) {
    // Exact comparison: an order-1 table and an order-2 table must give identical bits for the
    // entries they share.
    auto same = [](const gwNLib::vector& a, const gwNLib::vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    for (bool rational : {false, true}) {
        SurfaceRecord r(rational);
        // The grid covers both ends of each direction and the inner knot v = 0.4.
        for (double u : {0.0, 0.2, 0.5, 1.0})
            for (double v : {0.0, 0.4, 0.7, 1.0})
                for (short side : {1, 2}) {
                    gwNLib::point p;
                    gwNLib::vector one[2][2], two[3][3];
                    gwNLib::vector* ones[2] = {one[0], one[1]};
                    gwNLib::vector* twos[3] = {two[0], two[1], two[2]};
                    ASSERT_EQ(N_surevn(&r.s, u, v, side, side, &p), 0);
                    ASSERT_EQ(N_surder(&r.s, u, v, side, side, 1, 1, 1, ones), 0);
                    ASSERT_EQ(N_surder(&r.s, u, v, side, side, 1, 2, 2, twos), 0);
                    // The point from N_surevn must equal entry [0][0] of the order-2 table bit for
                    // bit.
                    EXPECT_TRUE(same(p, two[0][0]));
                    for (int k = 0; k < 2; k++)
                        for (int l = 0; l < 2; l++) EXPECT_TRUE(same(one[k][l], two[k][l])) << u << " " << v;
                }
    }
}

TEST(nlSurface, BadRecordsAreRefused) {
    SurfaceRecord r(false);
    EXPECT_EQ(N_igsssk(&r.s), 0);
    gwNLib::point p;
    EXPECT_NE(N_surevn(&r.s, NAN, 0.5, 2, 2, &p), 0);
    // After 0, 0, 0 a knot of -1 makes the v knots decrease, which N_igsssk refuses.
    r.s.knv->U[3] = -1;
    EXPECT_NE(N_igsssk(&r.s), 0);
    gwNLib::surface empty;
    // U_inisur leaves the record empty; the check, evaluation and derivative table must all refuse
    // it.
    U_inisur(&empty);
    EXPECT_NE(N_igsssk(&empty), 0);
    EXPECT_NE(N_surevn(&empty, 0, 0, 2, 2, &p), 0);
    gwNLib::vector row[3];
    gwNLib::vector* table[1] = {row};
    EXPECT_NE(N_surder(&empty, 0, 0, 2, 2, 1, 0, 2, table), 0);
}

TEST(nlSurface, BoxHoldsTheCartesianNet) {
    SurfaceRecord r(true);
    double box[6];
    // The box comes as low/high pairs per axis. It holds the Cartesian net, x from 0 to 2 and y
    // from 0 to 3, although the stored points are multiplied by weights up to 1.6.
    ASSERT_EQ(N_surbox(&r.s, box), 0);
    EXPECT_DOUBLE_EQ(box[0], 0);
    EXPECT_DOUBLE_EQ(box[1], 2);
    EXPECT_DOUBLE_EQ(box[3], 3);
}

TEST(nlSurface, KnotToolsKeepTheShape) {
    SurfaceRecord a(true), b(true);
    const double x[2] = {0.25, 0.7};
    // Knots 0.25 and 0.7 go into u (1), then into v (2), back into the same record. The u knots
    // grow from last index 5 to 7 and the v knots from 6 to 8.
    ASSERT_EQ(N_toosrf(&a.s, x, 2, 1, &a.s, &a.ctx), 0);
    ASSERT_EQ(N_toosrf(&a.s, x, 2, 2, &a.s, &a.ctx), 0);
    EXPECT_EQ(a.s.knu->m, 7);
    EXPECT_EQ(a.s.knv->m, 8);
    ASSERT_EQ(N_toosde(&a.s, 1, 2, &a.s, &a.ctx, &a.ctx), 0);
    EXPECT_EQ(a.s.q, 3);
    // N_toosra removes knots within 1e-9. The u knots return to last index 5, and the comparison
    // against the untouched b below shows the shape kept.
    ASSERT_EQ(N_toosra(&a.s, 1e-9, 3, &a.s, &a.ctx), 0);
    EXPECT_EQ(a.s.knu->m, 5);  // the inserted u knots go again
    for (double u : {0.1, 0.5, 0.9})
        for (double v : {0.2, 0.4, 0.8}) {
            gwNLib::point p = a.At(u, v), q = b.At(u, v);
            EXPECT_NEAR(p.x, q.x, 1e-10);
            EXPECT_NEAR(p.z, q.z, 1e-10);
        }
    gwNLib::curve iso;
    // The curve runs along u at the fixed v = 0.4, so its point at 0.3 must match the surface at
    // (0.3, 0.4).
    ASSERT_EQ(N_tooscx(&b.s, 0.4, 1, &iso, &b.ctx), 0);  // runs in u at v = 0.4
    gwNLib::point c;
    ASSERT_EQ(N_curevn(&iso, 0.3, 2, &c), 0);
    EXPECT_NEAR(c.z, b.At(0.3, 0.4).z, 1e-12);
    const double u[2] = {0.2, 0.6}, v[2] = {0.5, 0.1};
    ASSERT_EQ(N_igsscp(&b.s, u, v, &b.ctx), 0);
    EXPECT_EQ(b.s.knu->U[0], 0.2);
    EXPECT_EQ(b.s.knv->U[b.s.knv->m], 0.5);
    EXPECT_NEAR(b.At(0.3, 0.3).z, a.At(0.3, 0.3).z, 1e-10);
}

TEST(nlRecordUtil, TablesDomainsAndPointArithmetic) {
    gwNLib::context ctx;
    kglNLibInit(&ctx);
    // Each table is sized by its last index: a[2], b[1] and n[3] can be read and come back null or
    // zero.
    gwNLib::curve** a = S_getcua(2, &ctx);
    gwNLib::curve*** b = S_getcub(1, &ctx);
    int32_t* n = S_geti1d(3, &ctx);
    ASSERT_TRUE(a && b && n);
    EXPECT_EQ(a[2], nullptr);
    EXPECT_EQ(b[1], nullptr);
    EXPECT_EQ(n[3], 0);
    EXPECT_EQ(S_getcua(-1, &ctx), nullptr);
    gwNLib::curve c;
    c.pol = S_getpol(2, &ctx);
    c.knt = S_getknt(5, &ctx);
    c.p = 2;
    const double k[6] = {1, 1, 1, 3, 3, 3};
    std::copy_n(k, 6, c.knt->U);
    double t0, t1;
    // With clamped knots the range is the first and last knot: 1 and 3.
    ASSERT_EQ(U_curpar(&c, &t0, &t1), 0);
    EXPECT_EQ(t0, 1);
    EXPECT_EQ(t1, 3);
    EXPECT_EQ(U_iscurn(&c), 0);
    EXPECT_NE(U_iscurn(nullptr), 0);
    gwNLib::point x{1, 2, 3}, y{4, 5, 6};
    // 2 x - y = (2 - 4, 4 - 5, 6 - 6) = (-2, -1, 0).
    gwNLib::point s = A_compoi(2, &x, -1, &y);
    EXPECT_EQ(s.x, -2);
    EXPECT_EQ(s.z, 0);
    double uv[2];
    A_extpoc(&y, uv);
    EXPECT_EQ(uv[1], 5);
    EXPECT_GT(MTOL, 0);
    kglNLibExit(&ctx);
}

}  // namespace
