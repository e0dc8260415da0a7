// The kit's tessellation measures and the curve stepping of the driver base.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/gs/IwTess.h"

namespace {

// Steps of a quarter of the interval that TestStep answers with a fixed verdict.
class FixedVerdictDriver final : public IwCurveTessDriver {
public:
    explicit FixedVerdictDriver(int verdict)
        : IwCurveTessDriver(0, 0, 0, 0, 0, 1), verdict(verdict) {}
    IwStatus Initialize(const IwExtent1d& interval, double& first, double& least,
                        double& largest) override {
        first = largest = interval.GetLength() / 4;
        least = 0;
        return IW_SUCCESS;
    }
    IwStatus TestStep(double, double, const IwCurveTessRecord&, const IwCurveTessRecord&,
                      int& out) override {
        out = verdict;
        tests++;
        return IW_SUCCESS;
    }
    int verdict;
    int tests = 0;
};

IwStatus StraightLine(double t, IwPoint3d& p, IwVector3d& d) {
    p = {t, 0, 0};
    d = {1, 0, 0};
    return IW_SUCCESS;
}

}  // namespace

TEST(IwTess, SteppingTakesAcceptedStepsEndsIncluded) {
    FixedVerdictDriver driver(0);
    IwTA<double> params;
    ASSERT_EQ(driver.TessellateCurve(StraightLine, IwExtent1d(1, 3), params), IW_SUCCESS);
    ASSERT_EQ(params.GetSize(), 5u);
    EXPECT_EQ(params[0], 1.0);
    EXPECT_DOUBLE_EQ(params[2], 2.0);
    EXPECT_EQ(params[4], 3.0);
}

// A driver that never accepts a step still ends: halving stops at 1e-4 of the interval.
TEST(IwTess, SteppingEndsWhenNoStepIsGoodEnough) {
    FixedVerdictDriver driver(1);
    IwTA<double> params;
    ASSERT_EQ(driver.TessellateCurve(StraightLine, IwExtent1d(0, 1e-6), params), IW_SUCCESS);
    EXPECT_EQ(params[params.GetSize() - 1], 1e-6);
    EXPECT_LE(params.GetSize(), 10001u);
    for (ULONG i = 1; i < params.GetSize(); i++) EXPECT_GT(params[i], params[i - 1]);
}

TEST(IwTess, HermiteMeasures) {
    IwHermiteCurve straight({0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0});
    EXPECT_NEAR(straight.ComputeChordHeight(), 0, 1e-15);
    EXPECT_NEAR(straight.ComputeAngleSpanned(), 0, 1e-12);
    // Tangents turning a right angle: the control polygon turns 45 + 45 degrees.
    IwHermiteCurve bend({0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0});
    EXPECT_NEAR(bend.ComputeAngleSpanned(), 90, 1e-9);
    EXPECT_NEAR(bend.GetBezierPoints()[1].x, 1, 1e-15);
    EXPECT_GT(bend.ComputeChordHeight(), 0.5);
}

TEST(IwTess, SizePairsAreAspectLongestShortest) {
    // Sides along the first parameter 4 and 2 long, along the second 1 and 1.
    IwPoint3d corners[4] = {{0, 0, 0}, {4, 0, 0}, {3, 1, 0}, {1, 1, 0}};
    IwVector2d aspect, longest, shortest;
    ASSERT_EQ(IwSurfaceCache::ComputeSizeTolerances(corners, aspect, longest, shortest),
              IW_SUCCESS);
    EXPECT_DOUBLE_EQ(longest.x, 4);
    EXPECT_DOUBLE_EQ(shortest.x, 2);
    EXPECT_DOUBLE_EQ(longest.y, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(aspect.x, 4 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(aspect.y, std::sqrt(2.0) / 2);
}
