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
