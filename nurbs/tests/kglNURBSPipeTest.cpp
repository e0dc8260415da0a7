// The pipe along a control polygon: rows placed at the path's points, turned from mitre plane to
// mitre plane, stretched across corners, weighted by the path, and the degenerate paths.
#include <gtest/gtest.h>

#include <cmath>

#include "nurbs/tests/kglNURBSTestData.h"

namespace {

// The segment from (-1, 0, 0) to (1, 0, 0) with its middle at (0, 0.5, 0), weights 1, 2, 1.
void SetProfile(kglNURBS& n) {
    SetCurve(n, {{-1, 0, 0, 1}, {0, 0.5, 0, 2}, {1, 0, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
}

struct Pipe {
    kglNURBS_Swung swung;
    kglNURBS surface;

    Pipe(const std::vector<kglVector4>& path, kglVector4 start, kglVector4 end) {
        SetProfile(*swung.pSection);
        std::vector<double> knots(path.size() + 2);
        for (size_t i = 0; i < knots.size(); i++)
            knots[i] = i < 2 ? 0 : i < path.size() ? i - 1.0 : path.size() - 1.0;
        SetCurve(*swung.pPath, path, knots, 2);
        swung.vStartTangent = start;
        swung.vEndTangent = end;
    }
    const kglVector4& At(uint32_t row, uint32_t j) { return surface.LockPoints()[row * 3 + j]; }
};

TEST(kglNURBSPipe, StraightPathTranslatesTheProfile) {
    Pipe p({{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 3, 1}}, {0, 0, 1, 1}, {0, 0, 1, 1});
    ASSERT_EQ(p.surface.Pipe(&p.swung), 1);
    ASSERT_EQ(p.surface.GetNumU(), 3u);
    ASSERT_EQ(p.surface.GetNumV(), 3u);
    EXPECT_EQ(p.surface.GetUOrder(), 3u);
    EXPECT_EQ(p.surface.GetVOrder(), 2u);
    const double z[3] = {0, 1, 3};
    for (uint32_t k = 0; k < 3; k++) {
        // Exactly: no stretch and no turn.
        EXPECT_EQ(p.At(k, 0).x, -1);
        EXPECT_EQ(p.At(k, 1).y, 0.5);
        EXPECT_EQ(p.At(k, 2).z, z[k]);
        EXPECT_EQ(p.At(k, 1).w, 2);
    }
}

TEST(kglNURBSPipe, RightAngleStretchesAcrossTheTurn) {
    Pipe p({{0, 0, 0, 1}, {0, 0, 2, 1}, {2, 0, 2, 1}}, {0, 0, 1, 1}, {1, 0, 0, 1});
    ASSERT_EQ(p.surface.Pipe(&p.swung), 1);
    const kglVector4 corner{0, 0, 2, 1};
    // The profile's x axis runs across the turn at the corner, lengthened by 1 / cos 45.
    EXPECT_NEAR(p.At(1, 0).Distance(corner), 1.4142135623730951, 1e-12);
    ExpectNear3(p.At(1, 2), 1, 0, 1);
    ExpectNear3(p.At(1, 0), -1, 0, 3);
    EXPECT_NEAR(p.At(1, 1).y, 0.5, 1e-12);  // not across the turn: unchanged
    // After the turn the profile lies across the new direction, unstretched.
    ExpectNear3(p.At(2, 0), 2, 0, 3);
    ExpectNear3(p.At(2, 2), 2, 0, 1);
    // The record keeps the last mitre normal for a following call.
    ExpectNear3(p.swung.vPlaneNormal, 1, 0, 0);
}

TEST(kglNURBSPipe, HairpinStretchIsCapped) {
    Pipe p({{0, 0, 0, 1}, {0, 0, 2, 1}, {0.01, 0, 0, 1}}, {0, 0, 1, 1}, {0, 0, -1, 1});
    ASSERT_EQ(p.surface.Pipe(&p.swung), 1);
    const kglVector4 turn{0, 0, 2, 1};
    EXPECT_NEAR(p.At(1, 0).Distance(turn), 100, 0.01);
    EXPECT_NEAR(p.At(1, 2).Distance(turn), 100, 0.01);
}

TEST(kglNURBSPipe, RationalPathMultipliesTheWeights) {
    kglNURBS_Swung swung;
    SetProfile(*swung.pSection);
    SetCurve(*swung.pPath, {{0, 0, 0, 1}, {0, 0, 1, 3}, {0, 0, 1, 1}, {0, 0, 2, 0.5}},
             {0, 0, 0, 1, 2, 2, 2}, 3);
    swung.vStartTangent = swung.vEndTangent = {0, 0, 1, 1};
    kglNURBS s;
    ASSERT_EQ(s.Pipe(&swung), 1);
    const double pathW[4] = {1, 3, 1, 0.5}, profileW[3] = {1, 2, 1};
    for (uint32_t k = 0; k < 4; k++)
        for (uint32_t j = 0; j < 3; j++)
            EXPECT_EQ(s.LockPoints()[k * 3 + j].w, pathW[k] * profileW[j]);
    // The repeated point at z = 1 takes its direction from the next distinct one.
    ExpectNear3(s.LockPoints()[2 * 3 + 0], -1, 0, 1);
    EXPECT_EQ(std::vector<double>(s.LockVKnots(), s.LockVKnots() + s.GetVKnotsSize()),
              (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
}

TEST(kglNURBSPipe, PathOfOnePointUsesTheStartTangentOrUp) {
    for (kglVector4 start : {kglVector4{0, 0, 0, 1}, kglVector4{0, 1, 0, 1}}) {
        Pipe p({{1, 1, 1, 1}, {1, 1, 1 + 1e-8, 1}, {1, 1, 1, 1}}, start, {0, 0, 0, 1});
        ASSERT_EQ(p.surface.Pipe(&p.swung), 1);
        for (uint32_t k = 0; k < 3; k++) {
            ExpectNear3(p.At(k, 0), 0, 1, 1, 1e-7);
            ExpectNear3(p.At(k, 1), 1, 1.5, 1, 1e-7);
        }
    }
}

TEST(kglNURBSPipe, RefusalsAndNothingToDo) {
    kglNURBS_Swung swung;
    kglNURBS s;
    SetBicubic(*swung.pSection, false);
    SetCurve(*swung.pPath, {{0, 0, 0, 1}, {0, 0, 1, 1}}, {0, 0, 1, 1}, 2);
    SetCurve(s, {{0, 0, 0, 1}, {0, 0, 1, 1}}, {0, 0, 1, 1}, 2);
    EXPECT_EQ(s.Pipe(&swung), 0);
    EXPECT_EQ(s.GetPointsSize(), 2u);  // unchanged
    SetCurve(*swung.pSection, {{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 1, 1}, 2);
    s.Prepare();
    EXPECT_EQ(s.Pipe(&swung), 0);  // a prepared record is not refilled
    s.Unprepare();
    EXPECT_EQ(s.GetPointsSize(), 2u);
    SetCurve(*swung.pSection, {{0, 0, 0, 1}}, {0, 1}, 1);
    EXPECT_EQ(s.Pipe(&swung), 1);
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
