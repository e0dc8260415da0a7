// Kit surfaces on borrowed records, parameter-plane curves of dimension 2 and the lifting of
// parameter curves onto surfaces.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/gs/IwSurface.h"

namespace {

// The paraboloid patch z = u^2 + v^2 over [0, 1]^2 as a biquadratic record (exact), and the
// parameter-plane line from (0.1, 0.2) to (0.9, 0.6), in one context.
struct Records {
    gwNLib::context ctx;
    gwNLib::surface s{};
    gwNLib::curve line{};
    Records() {
        // ctx holds all the records and is released in the destructor; in each test the kit
        // objects are declared after Records, so they go first.
        kglNLibInit(&ctx);
        // These allocators take highest indices: (2, 2) gives the 3 × 3 net, 5 gives 6 knots, and
        // 1 gives the 2 poles set below.
        s.net = S_getnet(2, 2, &ctx);
        s.knu = S_getknt(5, &ctx);
        s.knv = S_getknt(5, &ctx);
        s.p = s.q = 2;
        // Bernstein control values of t^2 on [0, 1]: 0, 0, 1.
        const double c[3] = {0, 0, 1}, x[3] = {0, 0.5, 1};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) s.net->Pw[i][j] = {x[i], x[j], c[i] + c[j], gwNLib::NL_W0};
        const double k[6] = {0, 0, 0, 1, 1, 1};
        std::copy(k, k + 6, s.knu->U);
        std::copy(k, k + 6, s.knv->U);
        line.pol = S_getpol(1, &ctx);
        line.knt = S_getknt(3, &ctx);
        line.p = 1;
        line.pol->Pw[0] = {0.1, 0.2, 0, gwNLib::NL_W0};
        line.pol->Pw[1] = {0.9, 0.6, 0, gwNLib::NL_W0};
        // Knots 0, 0, 2, 2 give the line the interval [0, 2], whose middle t = 1 is (0.5, 0.4).
        const double lk[4] = {0, 0, 2, 2};
        std::copy(lk, lk + 4, line.knt->U);
    }
    ~Records() { kglNLibExit(&ctx); }
};

TEST(IwLiftCurve, BorrowedSurfaceAndPlaneCurveReadTheRecords) {
    Records r;
    IwBSplineSurface surface(iwContext(), &r.s);
    EXPECT_EQ(surface.GetGwNurbPointer(), &r.s);
    IwPoint3d p;
    ASSERT_EQ(surface.EvaluatePoint({0.3, 0.4}, p), IW_SUCCESS);
    EXPECT_NEAR(p.z, 0.25, 1e-14);
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    EXPECT_EQ(domain.max.x, 1);
    IwBSplineCurve uv(iwContext(), &r.line, 2);
    EXPECT_EQ(uv.GetDimension(), 2u);
    ASSERT_EQ(uv.EvaluatePoint(1, p), IW_SUCCESS);
    EXPECT_NEAR(p.x, 0.5, 1e-15);
    EXPECT_NEAR(p.y, 0.4, 1e-15);

    // m = 4 no longer fits the 6 knots of the quadratic net.
    r.s.knu->m = 4;  // a record that does not add up is not taken
    IwBSplineSurface refused(iwContext(), &r.s);
    EXPECT_EQ(refused.GetGwNurbPointer(), nullptr);
    EXPECT_NE(refused.EvaluatePoint({0.3, 0.4}, p), IW_SUCCESS);
}

TEST(IwLiftCurve, LiftedCurveFollowsTheSurfaceAndBelongsToTheContext) {
    Records r;
    IwBSplineSurface surface(iwContext(), &r.s);
    IwBSplineCurve uv(iwContext(), &r.line, 2);
    {
        // The lifted curve is made in this local context and not deleted here; it goes when local
        // leaves scope.
        IwContext local(1000, 200, 200, 200);
        IwBSplineCurve* lifted = nullptr;
        double achieved = -1;
        ASSERT_EQ(surface.LiftCurve(local, surface.GetNaturalUVDomain(), uv, uv.GetNaturalInterval(),
                                    1e-7, &achieved, lifted),
                  IW_SUCCESS);
        ASSERT_NE(lifted, nullptr);
        EXPECT_GE(achieved, 0);
        EXPECT_LE(achieved, 1e-7);
        ASSERT_NE(lifted->GetGwNurbPointer(), nullptr);
        const IwExtent1d range = lifted->GetNaturalInterval();
        // The lift keeps the parameter curve's interval [0, 2].
        EXPECT_NEAR(range.min, 0, 1e-12);
        EXPECT_NEAR(range.max, 2, 1e-12);
        for (int k = 0; k <= 20; k++) {
            // At t the line is at (0.1 + 0.4t, 0.2 + 0.2t); for example t = 1 gives (0.5, 0.4) and
            // height 0.25 + 0.16 = 0.41.
            const double t = 0.1 * k, u = 0.1 + 0.4 * t, v = 0.2 + 0.2 * t;
            IwPoint3d p;
            ASSERT_EQ(lifted->EvaluatePoint(t, p), IW_SUCCESS);
            EXPECT_NEAR(p.x, u, 1e-7);
            EXPECT_NEAR(p.y, v, 1e-7);
            EXPECT_NEAR(p.z, u * u + v * v, 1e-7);
        }
    }  // the lifted curve goes with the context (ASan checks)
}

TEST(IwLiftCurve, LiftRefusesWhatItCannotTake) {
    Records r;
    IwBSplineSurface surface(iwContext(), &r.s);
    // The same record read with dimension 3 is no parameter curve and gives bad data; below, an
    // empty interval, a zero tolerance and a default-built domain are out of range, and lifted
    // stays null through all of them.
    IwBSplineCurve space(iwContext(), &r.line, 3);
    IwBSplineCurve uv(iwContext(), &r.line, 2);
    IwBSplineCurve* lifted = nullptr;
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    EXPECT_EQ(surface.LiftCurve(iwContext(), domain, space, space.GetNaturalInterval(), 1e-6, nullptr, lifted),
              IW_ERR_BAD_DATA);
    EXPECT_EQ(surface.LiftCurve(iwContext(), domain, uv, {1, 1}, 1e-6, nullptr, lifted), IW_ERR_OUT_OF_RANGE);
    EXPECT_EQ(surface.LiftCurve(iwContext(), domain, uv, uv.GetNaturalInterval(), 0, nullptr, lifted),
              IW_ERR_OUT_OF_RANGE);
    EXPECT_EQ(surface.LiftCurve(iwContext(), IwExtent2d(), uv, uv.GetNaturalInterval(), 1e-6, nullptr, lifted),
              IW_ERR_OUT_OF_RANGE);
    EXPECT_EQ(lifted, nullptr);
}

}  // namespace
