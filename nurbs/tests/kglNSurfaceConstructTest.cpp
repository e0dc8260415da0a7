// kglNSurface surfaces of rotation and lofts: the construction reaches the numerics record,
// invalid curves are passed over and null input is refused.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/nl/gwNLib.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// The straight curve from (x, 0, z0) to (x, 0, z1) as a numerics cubic.
void SetLine(kglNCurve& c, double x, double z0, double z1) {
    const kglVector4 p[4] = {{x, 0, z0, 1},
                             {x, 1, z0 + (z1 - z0) / 3, 1},
                             {x, 1, z0 + 2 * (z1 - z0) / 3, 1},
                             {x, 0, z1, 1}};
    const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(c.Set(p, 4, k, 4, 0), 1);
}

void ExpectPoint(kglNSurface& s, double u, double v, double x, double y, double z, double tol) {
    double p[3];
    ASSERT_EQ(s.Evaluate(u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
    EXPECT_NEAR(p[2], z, tol);
}

TEST(kglNSurfaceConstruct, LoftPassesOverInvalidCurves) {
    kglNCurve a, invalid, b;
    SetLine(a, 0, 0, 1);
    SetLine(b, 2, 0, 1);
    kglNCurve* curves[4] = {&a, nullptr, &invalid, &b};
    kglNSurface s;
    ASSERT_EQ(s.Loft(curves, 4), 1);
    ASSERT_EQ(s.IsValid(), 1);
    double u0, u1, v0, v1;
    s.GetDomain(&u0, &u1, &v0, &v1);
    // Two sections across: the loft runs from the first curve to the second.
    ExpectPoint(s, u0, v0, 0, 0, 0, 1e-9);
    ExpectPoint(s, u1, v1, 2, 0, 1, 1e-9);
    EXPECT_EQ(s.Loft(nullptr, 3), 0);
}

TEST(kglNSurfaceConstruct, LoftFromArrayOfCurveObjects) {
    kglNCurve curves[3];
    SetLine(curves[0], 0, 0, 1);
    SetLine(curves[1], 1, 0, 2);
    SetLine(curves[2], 2, 0, 1);
    kglNSurface s;
    ASSERT_EQ(s.LoftFromArray(curves, 3), 1);
    ASSERT_EQ(s.IsValid(), 1);
    double u0, u1, v0, v1;
    s.GetDomain(&u0, &u1, &v0, &v1);
    ExpectPoint(s, u1, v0, 0, 0, 1, 1e-9);
    ExpectPoint(s, u1, v1, 2, 0, 1, 1e-9);
    EXPECT_EQ(s.LoftFromArray(nullptr, 3), 0);
}

TEST(kglNSurfaceConstruct, SpinOfADescriptionWithoutWeights) {
    kglLKLD_NurbsCurveDesc profile;
    // Weights and z marked missing: read as 1 and 0.
    profile.mshPoints.Append({1, 0, gwNLib::NL_Z0, gwNLib::NL_W0});
    profile.mshPoints.Append({1, 1, gwNLib::NL_Z0, gwNLib::NL_W0});
    for (double k : {0.0, 0.0, 1.0, 1.0}) profile.mshKnots.Append(k);
    profile.nOrder = 2;
    kglVector4 a{0, 0, 0, 1}, b{0, 1, 0, 1};
    kglNSurface s;
    // Turned about the y axis: a cylinder of radius 1.
    ASSERT_EQ(s.SetSpin(&a, &b, &profile, 0, 360, 0, 0), 1);
    ASSERT_EQ(s.IsValid(), 1);
    EXPECT_EQ(s.IsRational(), 1);
    for (double u : {0.0, 0.1, 0.37, 0.5, 0.9})
        for (double v : {0.0, 0.5, 1.0}) {
            double p[3];
            ASSERT_EQ(s.Evaluate(u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
            EXPECT_NEAR(std::hypot(p[0], p[2]), 1, 1e-12);
            EXPECT_NEAR(p[1], v, 1e-12);
        }
    EXPECT_EQ(s.SetSpin(&a, &b, nullptr, 0, 360, 0, 0), 0);
    // A start far above the end is brought round in one step.
    ASSERT_EQ(s.SetSpin(&a, &b, &profile, 1e17, 0, 0, 0), 1);
    EXPECT_EQ(s.IsValid(), 1);
}

}  // namespace
