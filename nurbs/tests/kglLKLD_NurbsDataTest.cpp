// Validity and degeneracy of the NURBS curve and surface descriptions.
#include <gtest/gtest.h>

#include <vector>

#include "core/tests/DebugLogCapture.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// Points run along x at 0, 1, 2 and so on with weight 1. The knots and order are set separately,
// so a test can make the counts disagree on purpose.
void FillCurve(kglLKLD_NurbsCurveDesc& c, std::vector<double> knots, int points, int order) {
    for (int i = 0; i < points; i++) c.mshPoints.Append({double(i), 0, 0, 1});
    c.mshKnots.SetFrom(knots.data(), uint32_t(knots.size()));
    c.nOrder = order;
}

// A net of 3 by 2 points, where i % 3 steps along U and i / 3 steps along V. The knot counts are 6
// = 3 + 3 and 4 = 2 + 2.
void FillSurface(kglLKLD_NurbsSurfDesc& s) {
    for (int i = 0; i < 6; i++) s.mshPoints.Append({double(i % 3), double(i / 3), 0, 1});
    s.mshKnotsU.SetFrom(std::vector<double>{0, 0, 0, 1, 1, 1}.data(), 6);
    s.mshKnotsV.SetFrom(std::vector<double>{0, 0, 1, 1}.data(), 4);
    s.nOrderU = 3;
    s.nOrderV = 2;
    s.nPointsU = 3;
    s.nPointsV = 2;
}

TEST(kglLKLD_NurbsData, CurveValidity) {
    DebugLogCapture log;
    kglLKLD_NurbsCurveDesc good, falling, counts;
    FillCurve(good, {0, 0, 0, 1, 1, 1}, 3, 3);
    EXPECT_EQ(good.IsValid(0), 1);
    // Knot 2 is 1 and knot 3 is 0.5, a descending pair, which the log names as
    // mshKnots[2]>mshKnots[3].
    FillCurve(falling, {0, 0, 1, 0.5, 1, 1}, 3, 3);
    EXPECT_EQ(falling.IsValid(0), 0);
    // Three points with order 3 need 6 knots; five fail the count check.
    FillCurve(counts, {0, 0, 0, 1, 1}, 3, 3);
    EXPECT_EQ(counts.IsValid(0), 0);
    std::string text = log.Read();
    EXPECT_NE(text.find("ERROR: mshKnots[2]>mshKnots[3]"), std::string::npos);
    EXPECT_NE(text.find("ERROR: mshKnots.GetCount()!=mshPoints.GetCount()+nOrder"), std::string::npos);
}

// An empty curve counts as degenerate. Two points 0.0009 apart give a squared distance of 8.1e-7,
// under 1e-6, so the curve is still degenerate. A point at 0.002 gives 4e-6 from the first point,
// which is above 1e-6.
TEST(kglLKLD_NurbsData, CurveDegeneracyComparesSquaredDistances) {
    kglLKLD_NurbsCurveDesc c;
    EXPECT_EQ(c.IsDegenerate(1e-6), 1);
    c.mshPoints.Append({0, 0, 0, 1});
    c.mshPoints.Append({0.0009, 0, 0, 1});
    EXPECT_EQ(c.IsDegenerate(1e-6), 1);
    c.mshPoints.Append({0.002, 0, 0, 1});
    EXPECT_EQ(c.IsDegenerate(1e-6), 0);
}

TEST(kglLKLD_NurbsData, SurfaceValidity) {
    DebugLogCapture log;
    kglLKLD_NurbsSurfDesc good;
    FillSurface(good);
    EXPECT_EQ(good.IsValid(0), 1);

    kglLKLD_NurbsSurfDesc narrow;
    FillSurface(narrow);
    // The V knots now span only 1e-7, which is rejected as too narrow.
    narrow.mshKnotsV.SetFrom(std::vector<double>{0, 0, 1e-7, 1e-7}.data(), 4);
    EXPECT_EQ(narrow.IsValid(0), 0);
    EXPECT_NE(log.Read().find("V-Knots range is too narrow"), std::string::npos);

    kglLKLD_NurbsSurfDesc trimmed;
    FillSurface(trimmed);
    auto* trim = new kglLKLD_NurbsCurveDesc;
    // Two points with order 2 need 4 knots, so this trim is invalid, and one bad trim makes the
    // whole surface invalid.
    FillCurve(*trim, {0, 0, 1}, 2, 2);  // one knot short
    trimmed.lkldTrims.mshpCurves.Append(trim);
    EXPECT_EQ(trimmed.IsValid(0), 0);
    EXPECT_NE(log.Read().find("Invalid trim curve"), std::string::npos);

    // A default surface, with no points or knots, is invalid.
    kglLKLD_NurbsSurfDesc empty;
    EXPECT_EQ(empty.IsValid(0), 0);
}

}  // namespace
