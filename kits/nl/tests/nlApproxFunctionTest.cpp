// Approximation of a point function by a B-spline: tolerance met everywhere, ends interpolated,
// end tangent directions kept, and the failures of bad input and failing functions.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/nl/gwNLib.h"
#include "kits/nl/tests/nlTestPoints.h"

namespace {

// A unit-radius helix rising 0.3 per radian; its derivative is (-sin t, cos t, 0.3), which gives
// the end tangents t0 and t1 in the helix test.
short Helix(double t, gwNLib::point* p) {
    *p = {std::cos(t), std::sin(t), 0.3 * t};
    return gwNLib::NL_OK;
}

// A straight line, which one cubic span of four control points reproduces exactly; the line test
// expects pol->n == 3.
short Line(double t, gwNLib::point* p) {
    *p = {1 + 2 * t, -t, 0.5 * t};
    return gwNLib::NL_OK;
}

// The function fails for every t above 1, so an interval reaching past 1 must make the
// approximation fail.
short FailsPastOne(double t, gwNLib::point* p) {
    *p = {t, 0, 0};
    return t > 1 ? gwNLib::NL_FAIL : gwNLib::NL_OK;
}

// Owns a started context for the test's lifetime; c starts zeroed, so c.pol stays null until an
// approximation succeeds.
struct Result {
    gwNLib::context ctx;
    gwNLib::curve c{};
    Result() { kglNLibInit(&ctx); }
    ~Result() { kglNLibExit(&ctx); }
    gwNLib::vector D(double t, int k) const {
        gwNLib::vector d[3];
        // At or below 1 the derivatives come from the span above t, past 1 from the span below, so
        // both domain ends 0 and 3 are evaluated inside the curve.
        N_curder(&c, t, t > 1 ? 1 : 2, 2, d);
        return d[k];
    }
};

TEST(nlApproxFunction, HelixWithinToleranceWithItsEndTangents) {
    for (double tol : {1e-3, 1e-6}) {
        Result r;
        const gwNLib::vector t0{0, 1, 0.3}, t1{-std::sin(3.0), std::cos(3.0), 0.3};
        ASSERT_EQ(N_apppca(Helix, 0, 3, &t0, &t1, 3, 2, 0, tol, 1e6, 1e-10, &r.c, &r.ctx), 0);
        ASSERT_EQ(N_igscsk(&r.c), 0);
        EXPECT_EQ(r.c.p, 3);
        EXPECT_EQ(r.c.knt->U[0], 0);
        EXPECT_EQ(r.c.knt->U[r.c.knt->m], 3);
        EXPECT_EQ(r.c.pol->Pw[0].w, gwNLib::NL_W0);
        // 301 samples, 0.01 apart, cover the whole domain [0, 3].
        for (int k = 0; k <= 300; k++) {
            const double t = 0.01 * k;
            gwNLib::point got, want;
            N_curevn(&r.c, t, 1, &got);
            Helix(t, &want);
            EXPECT_LE(Gap(got, want), tol) << t;
        }
        gwNLib::point a, b;
        N_curevn(&r.c, 0, 2, &a);
        N_curevn(&r.c, 3, 1, &b);
        gwNLib::point h0, h3;
        Helix(0, &h0);
        Helix(3, &h3);
        EXPECT_LT(Gap(a, h0), 1e-12);
        EXPECT_LT(Gap(b, h3), 1e-12);
        // The end derivatives are parallel to the tangents given.
        for (auto [t, want] : {std::pair{0.0, t0}, std::pair{3.0, t1}}) {
            // Only the direction is compared, as an angle in degrees, because the derivative's
            // length need not match the given tangent.
            const gwNLib::vector d = r.D(t, 1);
            EXPECT_LT(G_vecang(&d, &want), 1e-6) << t;
        }
    }
}

TEST(nlApproxFunction, LineNeedsOneSpanAndNoTangents) {
    Result r;
    ASSERT_EQ(N_apppca(Line, -1, 2, nullptr, nullptr, 3, 2, 0, 1e-9, 1e6, 1e-10, &r.c, &r.ctx), 0);
    EXPECT_EQ(r.c.pol->n, 3);
    gwNLib::point got, want;
    N_curevn(&r.c, 0.7, 1, &got);
    Line(0.7, &want);
    EXPECT_LT(Gap(got, want), 1e-9);
}

TEST(nlApproxFunction, BadInputAndFailingFunctionsFail) {
    Result r;
    E_clrerr();
    // An empty interval (1 to 1) fails and records code 14 with the routine's name.
    EXPECT_EQ(N_apppca(Line, 1, 1, nullptr, nullptr, 3, 2, 0, 1e-6, 1e6, 1e-10, &r.c, &r.ctx), 1);
    const char* tag = nullptr;
    EXPECT_EQ(E_geterr(&tag), 14);
    EXPECT_STREQ(tag, "N_apppca");
    EXPECT_EQ(N_apppca(Line, 0, 1, nullptr, nullptr, 0, 2, 0, 1e-6, 1e6, 1e-10, &r.c, &r.ctx), 1);
    EXPECT_EQ(N_apppca(Line, 0, 1, nullptr, nullptr, 3, 2, 0, 0, 1e6, 1e-10, &r.c, &r.ctx), 1);
    EXPECT_EQ(N_apppca(Line, 0, NAN, nullptr, nullptr, 3, 2, 0, 1e-6, 1e6, 1e-10, &r.c, &r.ctx), 1);
    EXPECT_EQ(N_apppca(FailsPastOne, 0, 2, nullptr, nullptr, 3, 2, 0, 1e-6, 1e6, 1e-10, &r.c, &r.ctx), 1);
    // Values beyond the limit.
    EXPECT_EQ(N_apppca(Line, 0, 10, nullptr, nullptr, 3, 2, 0, 1e-6, 5, 1e-10, &r.c, &r.ctx), 1);
    // None of the failing calls above wrote a result.
    EXPECT_EQ(r.c.pol, nullptr);  // the result stays as it was
}

// The y coordinate has a corner at t = 0.3, which no smooth span can follow exactly.
short Kink(double t, gwNLib::point* p) {
    *p = {t, std::fabs(t - 0.3), 0};
    return gwNLib::NL_OK;
}

TEST(nlApproxFunction, KinkIsMetByHalvingSpansNearIt) {
    Result r;
    ASSERT_EQ(N_apppca(Kink, 0, 1, nullptr, nullptr, 3, 2, 0, 1e-4, 1e6, 1e-10, &r.c, &r.ctx), 0);
    for (int k = 0; k <= 1000; k++) {
        gwNLib::point got, want;
        N_curevn(&r.c, 0.001 * k, 1, &got);
        Kink(0.001 * k, &want);
        // The check allows 1.5 times the requested 1e-4.
        EXPECT_LE(Gap(got, want), 1.5e-4) << k;
    }
}

}  // namespace
