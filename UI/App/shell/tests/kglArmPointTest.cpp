// Arm positions in model units: inches to metres to the model's unit, then the scan transform
// while it applies.
#include "UI/App/shell/kglArmPoint.h"

#include <gtest/gtest.h>

#include "scene/kglWorld.h"

// Each case sets the world's unit and converts the tip {1, 2, 3}, given in inches, first to metres
// and then to that unit. For example, 1 inch is 0.0254 m, which is 25.4 in millimetres.
TEST(ArmPoint, InchesBecomeTheModelsUnit)
{
    kglWorld world;
    const double tip[3] = {1, 2, 3};
    // A default scan state has its transform switched off, so only the unit conversion acts here.
    const kglScanState none;
    struct Case {
        int32_t unit;
        kglVector4 expected;
    } cases[] = {
        {UNIT_MILLIMETRE, {25.4, 50.8, 76.2}},
        {UNIT_METRE, {0.0254, 0.0508, 0.0762}},
        {UNIT_INCH, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        world.unit = c.unit;
        // The lambda reads world.unit on every call, so changing the unit between cases changes
        // the result.
        const kglVector4 p = kglArmModelPoint(tip, [&](double metres) { return world.FromUnits(metres); }, none);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.unit;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.unit;
        EXPECT_NEAR(p.z, c.expected.z, 1e-9) << c.unit;
    }
}

TEST(ArmPoint, TheScanTransformActsOnlyWhileItApplies)
{
    const double tip[3] = {1, 0, 0};
    kglScanState scan;
    // The point is scaled by 2 on every axis and then moved 10 along x.
    scan.transform.Scale({2, 2, 2, 1});
    scan.transform.m[12] = 10;  // then moved along x
    // Converts metres back to inches, so with the transform off the point comes back as the tip
    // itself.
    const auto inches = [](double metres) { return metres / kglArmInch; };
    EXPECT_NEAR(kglArmModelPoint(tip, inches, scan).x, 1, 1e-12);
    scan.apply = 1;
    const kglVector4 p = kglArmModelPoint(tip, inches, scan);
    // The tip's 1 inch, doubled and moved by 10, gives 12. The transform acts on the point after
    // it has been converted into model units.
    EXPECT_NEAR(p.x, 12, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
}
