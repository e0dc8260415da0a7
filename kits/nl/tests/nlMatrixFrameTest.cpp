// The numerics kit's matrices, minimum search, planes and frames.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/nl/gwNLib.h"

namespace {

// One 3 x 3 input to M_ludcmp with the return it must give: 0 when the matrix is decomposed, 1
// when it is refused.
struct LuCase {
    const char* name;
    double rows[3][3];
    short answer;
};

TEST(nlMatrix, LuDecompositionAnswersOneForSingularMatrices) {
    const LuCase cases[] = {
        {"regular", {{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}}, 0},
        {"dependent rows", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 1},
        {"zero column", {{1, 0, 3}, {4, 0, 6}, {7, 0, 9}}, 1},
        {"not finite", {{1, 0, 0}, {0, NAN, 0}, {0, 0, 1}}, 1},
    };
    for (const LuCase& c : cases) {
        double rows[3][3];
        // M_ludcmp overwrites its input with the factors, so each case works on a copy and c.rows
        // stays as the reference for the rebuild below.
        std::copy(&c.rows[0][0], &c.rows[0][0] + 9, &rows[0][0]);
        // M_ludcmp takes the matrix as an array of row pointers, not as one flat block.
        double* a[3] = {rows[0], rows[1], rows[2]};
        int32_t index[3];
        double d = 0;
        EXPECT_EQ(M_ludcmp(a, 3, index, &d), c.answer) << c.name;
        if (c.answer != 0) continue;
        // L (unit diagonal) times U gives back the pivoted rows of the input.
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                double sum = 0;
                // L and U share the storage. Below the diagonal it holds L, whose ones on the
                // diagonal are implied (k == i gives 1.0). On and above the diagonal it holds U. k
                // stops at min(i, j) because L is lower and U is upper triangular.
                for (int k = 0; k <= std::min(i, j); k++) sum += (k == i ? 1.0 : a[i][k]) * a[k][j];
                // index[i] is the input row that ended in row i after pivoting.
                EXPECT_NEAR(sum, c.rows[index[i]][j], 1e-12) << c.name;
            }
        EXPECT_EQ(std::fabs(d), 1);
    }
}

// The minimum is 0 at x = 2; the return 0 marks an evaluation that worked.
short Parabola(double x, double* fx) {
    *fx = (x - 2) * (x - 2);
    return 0;
}

short Failing(double, double*) {
    return 1;
}

TEST(nlMatrix, MinimumInsideTheBracket) {
    double x = 0, fx = 0;
    // The bracket is a = 0, b = 1, c = 5, with f(b) given as (1 - 2)^2 = 1; the minimum 2 lies
    // inside (0, 5).
    ASSERT_EQ(M_minfun(0, 1, 5, 1, Parabola, 1e-9, 0, &x, &fx), 0);
    EXPECT_NEAR(x, 2, 1e-6);
    EXPECT_NEAR(fx, 0, 1e-10);
    // 16 = (6 - 2)^2 is the true f(6), so the refusal comes from b lying outside the bracket, not
    // from a wrong value.
    EXPECT_EQ(M_minfun(0, 6, 5, 16, Parabola, 1e-9, 0, &x, &fx), 1);  // b outside (a, c)
    EXPECT_EQ(M_minfun(0, 1, 5, 1, Failing, 1e-9, 0, &x, &fx), 1);
}

TEST(nlMatrix, ProductAndFrameMatrix) {
    gwNLib::context ctx;
    kglNLibInit(&ctx);
    gwNLib::rmatrix a, b, p;
    M_inirma(&p);
    // M_inirma leaves p empty, so M_rmarmp must allocate the product itself.
    EXPECT_EQ(p.a, nullptr);
    ASSERT_EQ(M_makrma(2, 3, &a, &ctx), 0);
    ASSERT_EQ(M_makrma(3, 1, &b, &ctx), 0);
    for (int i = 0; i < 3; i++) {
        a.a[0][i] = i + 1;
        a.a[1][i] = 1;
        b.a[i][0] = 2;
    }
    ASSERT_EQ(M_rmarmp(&a, &b, &p, &ctx), 0);
    EXPECT_EQ(p.rows, 2);
    EXPECT_EQ(p.cols, 1);
    // Row 0 of a is (1, 2, 3) and b is a column of 2s: 2 + 4 + 6 = 12. Row 1 is all ones: 2 + 2 +
    // 2 = 6.
    EXPECT_EQ(p.a[0][0], 12);
    EXPECT_EQ(p.a[1][0], 6);
    // A 2 x 3 matrix times another 2 x 3 has inner sizes 3 and 2, so M_rmarmp refuses it with 1.
    EXPECT_EQ(M_rmarmp(&a, &a, &p, &ctx), 1);

    // The frame at (1, 2, 3) turned a quarter about z: its x axis is world y.
    gwNLib::rmatrix m;
    ASSERT_EQ(M_makrma(4, 4, &m, &ctx), 0);
    gwNLib::point origin{1, 2, 3};
    // Neither direction is unit, and y is not perpendicular to x; G_traort is still expected to
    // give the axes (0, 1, 0) and (-1, 0, 0).
    gwNLib::vector x = G_vecmak(0, 2, 0), y = G_vecmak(-1, 0.5, 0);
    ASSERT_EQ(G_traort(&origin, &x, &y, &m), 0);
    gwNLib::point world{1, 5, 7};
    // world - origin = (0, 3, 4). Along the frame's x (world y) that gives 3, along its y (world
    // -x) 0, and along z 4.
    gwNLib::point local = A_trapoi(&m, &world);
    EXPECT_NEAR(local.x, 3, 1e-15);
    EXPECT_NEAR(local.y, 0, 1e-15);
    EXPECT_NEAR(local.z, 4, 1e-15);
    gwNLib::vector parallel = G_vecmak(0, -1, 0);
    EXPECT_EQ(G_traort(&origin, &x, &parallel, &m), 1);
    kglNLibExit(&ctx);
}

TEST(nlFrame, PlanesThroughPointsAndProjection) {
    const gwNLib::point square[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    gwNLib::plane pl;
    // The count is the last index, as in the kit's other arrays, so 3 takes all four corners.
    ASSERT_EQ(G_lsqpln(square, 3, &pl), 0);
    // The plane's normal may point either way, so only its size along z is checked.
    EXPECT_NEAR(std::fabs(pl.n.z), 1, 1e-12);
    EXPECT_NEAR(pl.n.x, 0, 1e-12);
    EXPECT_NEAR(pl.n.y, 0, 1e-12);
    EXPECT_NEAR(pl.p.z, 1, 1e-12);
    const gwNLib::point line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    EXPECT_EQ(G_lsqpln(line, 2, &pl), 1);

    gwNLib::point p{0, 0, 2};
    gwNLib::vector n = G_vecmak(0, 0, 3);
    ASSERT_EQ(G_makpln(&p, &n, &pl), 0);
    // The normal comes back normalised: length 3 becomes 1.
    EXPECT_EQ(pl.n.z, 1);
    gwNLib::point q{4, 5, -1}, onPlane;
    ASSERT_EQ(G_prjppl(&q, &pl, &onPlane), 0);
    EXPECT_EQ(onPlane.x, 4);
    EXPECT_EQ(onPlane.y, 5);
    // Projection along (0, 0, 1) keeps x and y and moves z from -1 to the plane's height 2.
    EXPECT_EQ(onPlane.z, 2);
    gwNLib::vector null = G_vecmak(0, 0, 0);
    EXPECT_EQ(G_makpln(&p, &null, &pl), 1);
}

TEST(nlFrame, PointArraysFromTheContext) {
    gwNLib::context ctx;
    // Before kglNLibInit the context hands out no memory.
    EXPECT_EQ(S_getp1d(2, &ctx), nullptr);
    kglNLibInit(&ctx);
    gwNLib::point* pts = S_getp1d(2, &ctx);
    ASSERT_NE(pts, nullptr);
    // Last index 2 gives three points, each zeroed.
    EXPECT_EQ(pts[2].z, 0);
    EXPECT_EQ(S_getp1d(-2, &ctx), nullptr);
    kglNLibExit(&ctx);
}

}  // namespace
