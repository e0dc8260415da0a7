// Curve records of the numerics kit: checks, evaluation from either side of a knot, the box,
// arc length and the knot and degree tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/nl/gwNLib.h"
#include "kits/nl/nlCurveWork.h"
#include "kits/nl/tests/nlTestPoints.h"

namespace {

using gwNLib::hpoint;
using gwNLib::NL_W0;

// A curve record in its own context.
struct CurveRecord {
    gwNLib::context ctx;
    gwNLib::curve c{};
    // The record sizes are last indices, one less than the counts; the points and knots are copied
    // into the context's storage.
    CurveRecord(std::vector<hpoint> pts, std::vector<double> knots, int degree) {
        kglNLibInit(&ctx);
        c.pol = S_getpol(int32_t(pts.size()) - 1, &ctx);
        c.knt = S_getknt(int32_t(knots.size()) - 1, &ctx);
        c.p = int16_t(degree);
        std::copy(pts.begin(), pts.end(), c.pol->Pw);
        std::copy(knots.begin(), knots.end(), c.knt->U);
    }
    // Ending the context releases every record built in it, including results such as refined or
    // raised curves.
    ~CurveRecord() { kglNLibExit(&ctx); }
    // Side 2 is the default, so a point on a knot is taken from the span above it.
    gwNLib::point At(double t, short side = 2) const {
        gwNLib::point p{};
        N_curevn(&c, t, side, &p);
        return p;
    }
};

// Both the middle weight of the quarter circle and cos 45 degrees.
const double r = std::sqrt(0.5);

// A rational quadratic whose stored coordinates are already multiplied by the weight: the middle
// point (r, r) with weight r is the Cartesian corner (1, 1), so the curve is the unit quarter
// circle from (1, 0) to (0, 1).
CurveRecord QuarterCircle() {
    return CurveRecord({{1, 0, 0, 1}, {r, r, 0, r}, {0, 1, 0, 1}}, {0, 0, 0, 1, 1, 1}, 2);
}

// Seven cubic control points on the domain [0, 4], with the inner knot 1 doubled.
CurveRecord Cubic() {
    return CurveRecord({{0, 0, 0, NL_W0}, {1, 2, 0, NL_W0}, {2, 2, 1, NL_W0}, {3, 0, 1, NL_W0}, {4, -1, 0, NL_W0},
                   {5, 1, 2, NL_W0}, {6, 0, 0, NL_W0}},
                  {0, 0, 0, 0, 1, 1, 2, 4, 4, 4, 4}, 3);
}

TEST(nlCurve, CheckAndEmptyRecords) {
    CurveRecord q = QuarterCircle();
    EXPECT_EQ(N_igscsk(&q.c), 0);
    // The knots become 0, 0, 0, 1, 0.5, 1, which no longer rise, so the check must fail.
    q.c.knt->U[4] = 0.5;
    EXPECT_NE(N_igscsk(&q.c), 0);
    gwNLib::curve empty;
    U_inicur(&empty);
    EXPECT_EQ(empty.pol, nullptr);
    EXPECT_NE(N_igscsk(&empty), 0);
    gwNLib::point p;
    EXPECT_NE(N_curevn(&empty, 0, 1, &p), 0);
}

TEST(nlCurve, EvaluationSidesAndRationalDerivatives) {
    // A polyline with a corner at the knot 1: the side decides which span's tangent comes out.
    CurveRecord line({{0, 0, 0, NL_W0}, {1, 1, 0, NL_W0}, {3, 1, 0, NL_W0}}, {0, 0, 1, 2, 2}, 1);
    gwNLib::vector d[2];
    // Side 1 at the knot 1 takes the span [0, 1], where x rises by 1 per unit; side 2 takes [1,
    // 2], where it rises by 2.
    ASSERT_EQ(N_curder(&line.c, 1, 1, 1, d), 0);
    EXPECT_DOUBLE_EQ(d[1].x, 1);
    ASSERT_EQ(N_curder(&line.c, 1, 2, 1, d), 0);
    EXPECT_DOUBLE_EQ(d[1].x, 2);
    ASSERT_EQ(N_curder(&line.c, 0, 1, 1, d), 0);  // no span below the start: from above
    EXPECT_DOUBLE_EQ(d[1].x, 1);
    ASSERT_EQ(N_curder(&line.c, 2, 2, 1, d), 0);  // none above the end: from below
    EXPECT_DOUBLE_EQ(d[1].x, 2);

    CurveRecord q = QuarterCircle();
    for (double t : {0.0, 0.3, 0.5, 1.0}) {
        gwNLib::vector e[3];
        ASSERT_EQ(N_curder(&q.c, t, 1, 2, e), 0);
        // On the unit circle |C| = 1, so C . C' = 0, and differentiating once more gives C . C'' +
        // C' . C' = 0.
        EXPECT_NEAR(e[0].x * e[0].x + e[0].y * e[0].y, 1, 1e-14);
        EXPECT_NEAR(G_vecdot(&e[0], &e[1]), 0, 1e-14);
        EXPECT_NEAR(G_vecdot(&e[0], &e[2]) + G_vecdot(&e[1], &e[1]), 0, 1e-12);
    }
    gwNLib::point mid = q.At(0.5);
    // By symmetry the parameter midpoint lies on the diagonal, where x = cos 45 degrees.
    EXPECT_NEAR(mid.x, r, 1e-15);
}

// A record without weights answers what the same record with every weight 1 answers through the
// quotient rule, up to the second derivative, also where the degree leaves no second one.
TEST(nlCurve, DerivativesWithoutWeightsAreThoseOfWeightOne) {
    for (int degree : {1, 2, 3}) {
        std::vector<hpoint> bare, weighted;
        for (int i = 0; i < 5; i++) {
            // Even points store NL_Z0 in the bare record and 0 in the weighted one, so both
            // records describe the same Cartesian points.
            bare.push_back({double(i), std::sin(1.3 * i), i % 2 ? -0.5 * i : gwNLib::NL_Z0, NL_W0});
            weighted.push_back({bare.back().x, bare.back().y, i % 2 ? -0.5 * i : 0.0, 1.0});
        }
        // A clamped uniform knot vector on [0, 5 - degree]; for degree 3 it is 0, 0, 0, 0, 1, 2,
        // 2, 2, 2, which is nine knots for five points.
        std::vector<double> knots(size_t(degree + 1), 0.0);
        for (int k = 1; k < 5 - degree; k++) knots.push_back(k);
        knots.insert(knots.end(), size_t(degree + 1), double(5 - degree));
        CurveRecord a(bare, knots, degree), b(weighted, knots, degree);
        for (double t = 0; t <= 5 - degree; t += 0.25)
            for (short side : {1, 2}) {
                gwNLib::vector u[3], w[3];
                ASSERT_EQ(N_curder(&a.c, t, side, 2, u), 0);
                ASSERT_EQ(N_curder(&b.c, t, side, 2, w), 0);
                for (int q = 0; q < 3; q++) {
                    EXPECT_DOUBLE_EQ(u[q].x, w[q].x) << degree << " " << t << " " << q;
                    EXPECT_DOUBLE_EQ(u[q].y, w[q].y) << degree << " " << t << " " << q;
                    EXPECT_DOUBLE_EQ(u[q].z, w[q].z) << degree << " " << t << " " << q;
                }
            }
    }
}

TEST(nlCurve, BoxAndLength) {
    CurveRecord q = QuarterCircle();
    double box[6];
    ASSERT_EQ(N_curbox(&q.c, box), 0);
    EXPECT_DOUBLE_EQ(box[0], 0);
    // The quarter arc spans 0 to 1 in both x and y.
    EXPECT_DOUBLE_EQ(box[1], 1);
    EXPECT_DOUBLE_EQ(box[3], 1);
    double len = 0;
    // With a 1e-12 tolerance the length of the quarter arc matches pi / 2 to 1e-11.
    ASSERT_EQ(N_gprcle(&q.c, 0, 1, 1e-12, 1, &len), 0);
    EXPECT_NEAR(len, M_PI / 2, 1e-11);
    ASSERT_EQ(N_gprcle(&q.c, 0, 1, 0, 0, &len), 0);  // one rule: close, not exact
    EXPECT_NEAR(len, M_PI / 2, 1e-3);
}

TEST(nlCurve, SegmentOfAnUnclampedCurveKeepsTheShape) {
    // Uniform knots 0 to 6 with degree 2 leave the curve defined only on [2, 4], and the ends are
    // not clamped to the end points.
    CurveRecord u({{0, 0, 0, NL_W0}, {1, 2, 0, NL_W0}, {3, 2, 0, NL_W0}, {4, 0, 0, NL_W0}}, {0, 1, 2, 3, 4, 5, 6}, 2);
    gwNLib::curve piece;
    ASSERT_EQ(N_toocsg(&u.c, 2, 4, &piece, &u.ctx), 0);
    EXPECT_EQ(std::vector<double>(piece.knt->U, piece.knt->U + 7), (std::vector<double>{2, 2, 2, 3, 4, 4, 4}));
    // At t = 2 the uniform quadratic is the midpoint of P0 and P1, so x = (0 + 1) / 2 = 0.5; at t
    // = 4 it is the midpoint of P2 and P3, so x = (3 + 4) / 2 = 3.5.
    EXPECT_DOUBLE_EQ(piece.pol->Pw[0].x, 0.5);
    EXPECT_DOUBLE_EQ(piece.pol->Pw[3].x, 3.5);
    for (double t = 2; t <= 4; t += 0.125) {
        gwNLib::point a = u.At(t), b;
        N_curevn(&piece, t, 2, &b);
        EXPECT_LT(Gap(a, b), 1e-14) << t;
    }
    // An empty interval cannot be cut out.
    EXPECT_NE(N_toocsg(&u.c, 3, 3, &piece, &u.ctx), 0);
}

TEST(nlCurve, RefineRemoveElevateAndReverse) {
    CurveRecord c = Cubic();
    const double x[3] = {0.5, 2.5, 3};
    gwNLib::curve refined, cleaned, raised, reversed;
    ASSERT_EQ(N_toocrf(&c.c, x, 3, &refined, &c.ctx), 0);
    // Three inserted knots add three control points to the seven, giving the last index 9.
    EXPECT_EQ(refined.pol->n, 9);
    ASSERT_EQ(N_toocra(&refined, 1e-10, &cleaned, &c.ctx), 0);
    // Removal within 1e-10 takes away exactly the three inserted knots.
    EXPECT_EQ(std::vector<double>(cleaned.knt->U, cleaned.knt->U + 11),
              std::vector<double>(c.c.knt->U, c.c.knt->U + 11));
    ASSERT_EQ(N_toocde(&c.c, 1, &raised, &c.ctx), 0);
    EXPECT_EQ(raised.p, 4);
    // Elevation raises the multiplicity of each of the four distinct knots 0, 1, 2, 4 by one: 11 +
    // 4 = 15 knots, so the last index is 14.
    EXPECT_EQ(raised.knt->m, 14);
    ASSERT_EQ(N_currev(&c.c, &reversed, &c.ctx), 0);
    for (double t = 0; t <= 4; t += 0.25) {
        gwNLib::point a = c.At(t), b, e, f;
        N_curevn(&refined, t, 2, &b);
        N_curevn(&raised, t, 2, &e);
        // The reversed curve at 4 - t is the original at t; its side 1 matches the original's side
        // 2.
        N_curevn(&reversed, 4 - t, 1, &f);
        EXPECT_LT(Gap(a, b), 1e-13) << t;
        EXPECT_LT(Gap(a, e), 1e-13) << t;
        EXPECT_LT(Gap(a, f), 1e-13) << t;
    }
    // The double knot 1 is a real corner of the derivative's continuity: it stays.
    ASSERT_EQ(N_toocra(&c.c, 1e-10, &cleaned, &c.ctx), 0);
    EXPECT_EQ(cleaned.knt->m, 10);
}

// Each order of evaluation answers the lower orders with the same bits as the higher ones.
TEST(nlCurve, EveryDerivativeOrderAgreesToTheBit) {
    CurveRecord line({{0, 0, 0, NL_W0}, {1, 2, 0, NL_W0}, {3, 1, 1, NL_W0}}, {0, 0, 1, 2, 2}, 1);
    CurveRecord quintic({{0, 0, 0, 1}, {1, 2, 0, 2}, {2, 2, 1, 0.5}, {3, 0, 1, 1}, {4, -1, 0, 3}, {5, 1, 2, 1}, {6, 0, 0, 1}},
                   {0, 0, 0, 0, 0, 0, 1.5, 2, 2, 2, 2, 2, 2}, 5);
    CurveRecord records[] = {QuarterCircle(), Cubic()};
    for (const CurveRecord* c : {&line, &quintic, &records[0], &records[1]}) {
        const double* U = c->c.knt->U;
        // The evaluated domain runs from U[p] to U[n + 1].
        const double a = U[c->c.p], b = U[c->c.pol->n + 1];
        for (int i = 0; i <= 40; i++)
            for (short side : {1, 2}) {
                const double t = a + (b - a) * i / 40;
                gwNLib::point p;
                gwNLib::vector first[2], second[3];
                ASSERT_EQ(N_curevn(&c->c, t, side, &p), 0);
                ASSERT_EQ(N_curder(&c->c, t, side, 1, first), 0);
                ASSERT_EQ(N_curder(&c->c, t, side, 2, second), 0);
                for (const gwNLib::vector& v : {p, first[0]})
                    EXPECT_TRUE(v.x == second[0].x && v.y == second[0].y && v.z == second[0].z) << t;
                EXPECT_TRUE(first[1].x == second[1].x && first[1].y == second[1].y && first[1].z == second[1].z) << t;
            }
    }
}

TEST(nlCurve, RefinementEqualsInsertingOneValueAtATime) {
    struct Case {
        const char* what;
        CurveRecord record;
        std::vector<double> values;  // rising
    };
    std::vector<double> many;
    // Fractional parts of multiples of 0.618034, scaled to [0, 4) and sorted so that the values
    // rise.
    for (int i = 0; i < 400; i++) many.push_back(std::fmod(i * 0.618034, 1.0) * 4);
    std::sort(many.begin(), many.end());
    Case cases[] = {
        {"rational, between knots", QuarterCircle(), {0.1, 0.3, 0.6, 0.9}},
        {"rational, repeated beyond the degree", QuarterCircle(), {0.2, 0.2, 0.2, 0.2, 0.7}},
        {"at the knots and the domain ends", Cubic(), {0, 1, 1, 2, 2, 2, 2, 3.5}},
        {"close together in one span", Cubic(), {2.1, 2.1000001, 2.2, 2.2, 2.3}},
        {"many", Cubic(), many},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        gwNLib::WorkCurve refined, inserted;
        ASSERT_TRUE(refined.Load(&k.record.c));
        ASSERT_TRUE(inserted.Load(&k.record.c));
        ASSERT_TRUE(refined.TakesKnots(k.values.data(), int(k.values.size())));
        refined.RefineKnots(k.values);
        for (double u : k.values)
            if (inserted.Multiplicity(u) < inserted.p) inserted.InsertKnot(u);
        EXPECT_EQ(refined.U, inserted.U);
        EXPECT_EQ(refined.P, inserted.P);  // bit for bit
    }
    const double beyond[2] = {0.5, 4};
    gwNLib::WorkCurve w;
    ASSERT_TRUE(w.Load(&cases[2].record.c));
    EXPECT_FALSE(w.TakesKnots(beyond, 2));
}

TEST(nlCurve, ApproximationIsWithinTheTolerance) {
    CurveRecord q = QuarterCircle();
    gwNLib::curve approx;
    ASSERT_EQ(N_appgca(&q.c, 1e-4, 3, 3, 1, &approx, &q.ctx), 0);
    EXPECT_LE(approx.p, 3);
    // The approximation is polynomial, with no weights.
    EXPECT_EQ(approx.pol->Pw[0].w, NL_W0);
    for (double t = 0; t <= 1; t += 0.01) {
        gwNLib::point b;
        N_curevn(&approx, t, 2, &b);
        // Every sample stays within 1e-4 of the unit circle.
        EXPECT_NEAR(std::hypot(b.x, b.y), 1, 1e-4);
    }
    // A zero tolerance is refused.
    EXPECT_NE(N_appgca(&q.c, 0, 3, 3, 1, &approx, &q.ctx), 0);
}

}  // namespace
