// The numerics kit: arena contexts, storage, errors, vectors and the least-squares solver.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/nl/gwNLib.h"

namespace {

TEST(gwNLib, StorageComesFromAStartedContextZeroed) {
    gwNLib::context ctx;
    EXPECT_EQ(S_getpol(3, &ctx), nullptr);  // not started
    ASSERT_EQ(kglNLibInit(&ctx), &ctx);
    gwNLib::polygon* pol = S_getpol(3, &ctx);
    gwNLib::knotvector* knt = S_getknt(7, &ctx);
    gwNLib::ctrlnet* net = S_getnet(2, 4, &ctx);
    double** m = S_getr2d(3, 2, &ctx);
    ASSERT_TRUE(pol && knt && net && m);
    EXPECT_EQ(pol->n, 3);
    EXPECT_EQ(pol->Pw[3].w, 0);
    EXPECT_EQ(knt->m, 7);
    EXPECT_EQ(knt->U[7], 0);
    EXPECT_EQ(net->n, 2);
    EXPECT_EQ(net->m, 4);
    net->Pw[2][4] = {1, 2, 3, 4};
    EXPECT_EQ(net->Pw[1][4].x, 0);
    m[2][1] = 5;
    EXPECT_EQ(m[2][0], 0);
    EXPECT_EQ(S_getpol(-2, &ctx), nullptr);
    EXPECT_EQ(S_getr1d(-1, &ctx), nullptr);
    kglNLibReset(&ctx);  // everything goes at once; under ASan nothing leaks
    EXPECT_NE(S_getr1d(4, &ctx), nullptr);
    kglNLibExit(&ctx);
    EXPECT_EQ(S_getr1d(4, &ctx), nullptr);
}

TEST(gwNLib, LastErrorKeepsCodeAndRoutine) {
    E_seterr(gwNLib::NL_ERR_METHOD, "N_test");
    const char* tag = nullptr;
    EXPECT_EQ(E_geterr(&tag), 13);
    EXPECT_STREQ(tag, "N_test");
    E_clrerr();
    EXPECT_EQ(E_geterr(nullptr), 0);
}

TEST(gwNLib, VectorRoutines) {
    gwNLib::point a{1, 0, 0}, b{1, 2, 0};
    gwNLib::vector d = G_vecdir(&a, &b);
    EXPECT_EQ(d.y, 2);
    gwNLib::vector x{1, 0, 0}, y{0, 3, 0};
    gwNLib::vector z = G_veccro(&x, &y);
    EXPECT_EQ(z.z, 3);
    EXPECT_NEAR(G_vecang(&x, &y), 90, 1e-12);
    gwNLib::vector small{1, 1e-9, 0};
    EXPECT_NEAR(G_vecang(&x, &small), 1e-9 * 180 / M_PI, 1e-20);
    EXPECT_EQ(G_vecnor(&y), 0);
    EXPECT_EQ(y.y, 1);
    gwNLib::vector null{0, 0, 0};
    EXPECT_EQ(G_vecnor(&null), 1);
    EXPECT_EQ(null.x, 0);
    gwNLib::vector s = G_vecsca(-2, &x);
    EXPECT_EQ(s.x, -2);
    EXPECT_EQ(G_vecdot(&s, &x), -2);
    gwNLib::point acc;
    A_initpo(&acc);
    acc = A_sumpoi(&acc, &b);
    acc = A_scapoi(&acc, 0.5);
    EXPECT_EQ(acc.y, 1);
}

TEST(gwNLib, DistanceOfAPointFromALine) {
    // The line through (1, 1, 0) along (2, 0, 0): the direction's length does not matter, and
    // points beyond the base on either side measure across the line only.
    const gwNLib::line ln{{1, 1, 0}, {2, 0, 0}};
    const struct {
        gwNLib::point p;
        double distance;
    } cases[] = {{{1, 1, 0}, 0}, {{-4, 1, 3}, 3}, {{7, 5, 3}, 5}, {{1e6, 1, 0}, 0}};
    for (const auto& c : cases) {
        double d = -1;
        EXPECT_EQ(G_displn(&ln, &c.p, &d), 0);
        EXPECT_NEAR(d, c.distance, 1e-12);
    }
    // A line without direction, or an unusable point: failure, the distance untouched.
    double d = -1;
    const gwNLib::line point{{1, 1, 0}, {1e-11, 0, 0}};
    const gwNLib::point p{0, 0, 0}, nan{NAN, 0, 0};
    EXPECT_EQ(G_displn(&point, &p, &d), 1);
    EXPECT_EQ(G_displn(&ln, &nan, &d), 1);
    EXPECT_EQ(d, -1);
}

TEST(gwNLib, FloatingCheck) {
    EXPECT_EQ(M_chkfop(1, 2.0, 4), 0);
    EXPECT_EQ(M_chkfop(1, NAN, 4), 1);
    EXPECT_EQ(M_chkfop(1, INFINITY, 0), 1);
    EXPECT_EQ(M_chkfop(1, 0.0, 4), 1);
    EXPECT_EQ(M_chkfop(1, 0.0, 0), 0);
}

TEST(gwNLib, SingularValueDecompositionSolvesLeastSquares) {
    gwNLib::context ctx;
    N_inurbs(&ctx);
    // y = 1 + 2 x fitted through four points, one off the line.
    const double xs[] = {0, 1, 2, 3}, ys[] = {1, 3, 5, 7.4};
    double** a = S_getr2d(4, 2, &ctx);
    double** v = S_getr2d(2, 2, &ctx);
    double w[2], x[2];
    for (int i = 0; i < 4; i++) {
        a[i][0] = 1;
        a[i][1] = xs[i];
    }
    ASSERT_EQ(M_svdcpf(a, 4, 2, w, v), 0);
    ASSERT_EQ(M_svdsbf(a, w, v, 4, 2, ys, x), 0);
    EXPECT_NEAR(x[0], 0.92, 1e-12);
    EXPECT_NEAR(x[1], 2.12, 1e-12);
    EXPECT_EQ(M_svdcpf(a, 1, 2, w, v), 1);  // fewer rows than columns
    N_enurbs(&ctx);
}

}  // namespace

TEST(NLibPolygons, PointTestPolygonsAndLeastSquaresPlane) {
    gwNLib::context ctx;
    kglNLibInit(&ctx);
    gwNLib::curve c{S_getpol(2, &ctx), 1, S_getknt(4, &ctx)};
    const double k[5] = {0, 0, 1, 2, 2};
    std::copy(k, k + 5, c.knt->U);
    // Rational points whose stored coordinates differ but whose Cartesian points coincide.
    c.pol->Pw[0] = {1, 2, gwNLib::NL_Z0, gwNLib::NL_W0};
    c.pol->Pw[1] = {2, 4, 0, 2};
    c.pol->Pw[2] = {1, 2, 0, gwNLib::NL_W0};
    EXPECT_EQ(U_iscurp(&c, 1e-12), 1);
    c.pol->Pw[2].x = 1.001;
    EXPECT_EQ(U_iscurp(&c, 1e-12), 0);
    EXPECT_EQ(U_iscurp(&c, 0.01), 1);
    const gwNLib::polygon* pol = nullptr;
    ASSERT_EQ(U_curpol(&c, &pol), gwNLib::NL_OK);
    EXPECT_EQ(pol, c.pol);
    c.knt->m = 3;  // a record that does not add up has no polygon
    EXPECT_NE(U_curpol(&c, &pol), gwNLib::NL_OK);
    EXPECT_EQ(U_iscurp(&c, 1), 0);

    // A 2 x 3 net on the plane z = x + y, one point lifted by 0.1.
    gwNLib::surface s{S_getnet(1, 2, &ctx), 1, 1, S_getknt(3, &ctx), S_getknt(4, &ctx)};
    const double ku[4] = {0, 0, 1, 1}, kv[5] = {0, 0, 0.5, 1, 1};
    std::copy(ku, ku + 4, s.knu->U);
    std::copy(kv, kv + 5, s.knv->U);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++) s.net->Pw[i][j] = {double(i), double(j), double(i + j), gwNLib::NL_W0};
    gwNLib::polygon* flat = nullptr;
    ASSERT_EQ(U_mapcnt(&s, &flat, &ctx), gwNLib::NL_OK);
    ASSERT_EQ(flat->n, 5);
    EXPECT_EQ(flat->Pw[4].y, 1);  // row 1, column 1
    gwNLib::plane pl{};
    double dev = -1;
    ASSERT_EQ(G_lsqdpl(flat, &pl, &dev), gwNLib::NL_OK);
    EXPECT_NEAR(dev, 0, 1e-12);
    EXPECT_NEAR(std::fabs(pl.n.x), 1 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(pl.n.x, pl.n.y, 1e-12);
    flat->Pw[5].z += 0.1;
    ASSERT_EQ(G_lsqdpl(flat, &pl, &dev), gwNLib::NL_OK);
    EXPECT_GT(dev, 0.01);
    // Points on one line span no plane.
    for (int i = 0; i <= 5; i++) flat->Pw[i] = {double(i), 2.0 * i, 0, gwNLib::NL_W0};
    EXPECT_NE(G_lsqdpl(flat, &pl, &dev), gwNLib::NL_OK);
    kglNLibExit(&ctx);
}
