// Trim loops of a kglNURBS surface sampled into parameter-space polygons, and the wireframe hatch
// they clip.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSTrimData.h"
#include "nurbs/tests/kglNURBSRecordingCallback.h"
#include "nurbs/tests/kglNURBSTestData.h"
#include "nurbs/tests/kglTrimmedTestData.h"

namespace {

// The sizes must agree before any point is compared; the index is streamed so a failure names the
// point.
void ExpectPoints(const std::vector<kglVector2>& got, const std::vector<kglVector2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); k++) {
        EXPECT_NEAR(got[k].x, want[k].x, 1e-12) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 1e-12) << k;
    }
}

// Shoelace sum with wrap-around, positive for counter-clockwise order; for (0, 0), (1, 0), (1, 1),
// (0, 1) the terms are 0, 0, 1, 1, giving 2. A closing point equal to the first adds a zero term.
double SignedArea2(const std::vector<kglVector2>& p) {
    double sum = 0;
    for (size_t k = 0; k < p.size(); k++) {
        const kglVector2& prev = p[k ? k - 1 : p.size() - 1];
        sum += prev.x * p[k].y - p[k].x * prev.y;
    }
    return sum;
}

TEST(GetTrimPolygons, ZeroLoopsGiveEmptyOutputs) {
    Trimmed t;
    t.sizes.Append(3);
    t.points.Append({1, 2});
    // Zero loops must still clear the stale entries put in sizes and points above.
    EXPECT_EQ(t.Polygons(0), 1);
    EXPECT_EQ(t.sizes.GetCount(), 0u);
    EXPECT_EQ(t.points.GetCount(), 0u);
}

TEST(GetTrimPolygons, AClosedCurveGetsNoExtraClosingPoint) {
    Trimmed t;
    kglNURBS circle;
    ASSERT_EQ(circle.SetCircle({0.5, 0.5, 0, 1}, 0.2), 1);
    circle.SetCurveSteps(40);
    t.Loop({circle});
    ASSERT_EQ(t.Polygons(0), 1);
    ASSERT_EQ(t.sizes.GetCount(), 1u);
    EXPECT_EQ(t.sizes[0], 41u);  // the steps and the end, which meets the start
    for (const kglVector2& p : t.points) EXPECT_NEAR(p.Distance({0.5, 0.5}), 0.2, 1e-9);
    EXPECT_TRUE(t.curves[0].bPrepared == 0);
}

TEST(GetTrimPolygons, OpenEndsAreClosedByTheFirstPoint) {
    Trimmed t;
    t.Loop({Polyline({{0, 0}, {1, 0}, {1, 1}})});
    ASSERT_EQ(t.Polygons(0), 1);
    ExpectPoints(t.LoopPoints(0), {{0, 0}, {1, 0}, {1, 1}, {0, 0}});
}

TEST(GetTrimPolygons, ABackwardsCurveContinuesTheLoop) {
    Trimmed t;
    t.Loop({Polyline({{0, 0}, {1, 0}, {1, 1}}), Polyline({{0, 0}, {0, 1}, {1, 1}})});
    // One entry per curve: the second polyline is walked from (1, 1) back to (0, 0).
    t.backwards = {0, 1};
    ASSERT_EQ(t.Polygons(0), 1);
    // The shared corner (1, 1) comes once; the loop ends on its first point as sampled.
    ExpectPoints(t.LoopPoints(0), {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
}

TEST(GetTrimPolygons, NestingOrientsOuterLoopsCounterClockwiseAndHolesClockwise) {
    for (bool outerCCW : {false, true})
        for (bool innerCCW : {false, true}) {
            Trimmed t;
            t.Loop({Square(0, 1, outerCCW)});
            t.Loop({Square(0.3, 0.6, innerCCW)});
            // Flag 2 forces the outer loop counter-clockwise and the hole clockwise whatever the
            // input direction.
            ASSERT_EQ(t.Polygons(2), 1);
            EXPECT_GT(SignedArea2(t.LoopPoints(0)), 0);
            EXPECT_LT(SignedArea2(t.LoopPoints(1)), 0);
            // Without the flag the loops keep their input direction.
            ASSERT_EQ(t.Polygons(0), 1);
            EXPECT_EQ(SignedArea2(t.LoopPoints(0)) > 0, outerCCW);
            EXPECT_EQ(SignedArea2(t.LoopPoints(1)) > 0, innerCCW);
        }
}

TEST(GetTrimPolygons, ACurveOutsideTheDomainIsDroppedAndItsLoopLeftOpen) {
    Trimmed dropped, kept;
    for (Trimmed* t : {&dropped, &kept})
        t->Loop({Polyline({{0, 0}, {1, 0}}), Polyline({{2, 0}, {2, 1}}), Polyline({{1, 1}, {0, 1}})});
    ASSERT_EQ(dropped.Polygons(1), 1);
    // Each two-point line is sampled at its ends and midpoint; with flag 1 the outside line is
    // gone and no closing point is added.
    ExpectPoints(dropped.LoopPoints(0), {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}});
    ASSERT_EQ(kept.Polygons(0), 1);
    EXPECT_EQ(kept.sizes[0], 10u);  // every curve, and the first point again
}

TEST(GetTrimPolygons, ADrawingToleranceSamplesTheCurvesOnTheSurface) {
    Trimmed t;
    kglNURBS circle;
    ASSERT_EQ(circle.SetCircle({0.5, 0.5, 0, 1}, 0.2), 1);
    t.Loop({circle});
    double tolerance = 1e-3;
    // The tolerance is read through this pointer, so the local must outlive the Polygons call.
    t.surface.pDrawingTolerance = &tolerance;
    ASSERT_EQ(t.Polygons(0), 1);
    ASSERT_EQ(t.sizes.GetCount(), 1u);
    ASSERT_GT(t.sizes[0], 8u);
    for (const kglVector2& p : t.points) EXPECT_NEAR(p.Distance({0.5, 0.5}), 0.2, 1e-9);
    // Chords stay within the tolerance (times the diagonal sqrt 2) of the circle.
    for (uint32_t k = 1; k < t.points.GetCount(); k++) {
        const double half = 0.5 * t.points[k].Distance(t.points[k - 1]);
        // A chord of half-length half on a circle of radius 0.2 strays from it by 0.2 − sqrt(0.04
        // − half²); 1.5e-3 leaves room above 1e-3 × sqrt 2 ≈ 1.414e-3.
        EXPECT_LT(0.2 - std::sqrt(0.04 - half * half), 1.5e-3);
    }
}

// A point list that takes nothing more, as when its memory runs out.
struct RefusingPoints : kglFastMesh<kglVector2> {
    // Both ways of growing the list fail, so the first point is refused whichever one the sampler
    // uses.
    int Append(const kglVector2&) override { return 0; }
    int InsertN(uint32_t, const kglVector2*, uint32_t) override { return 0; }
};

TEST(GetTrimPolygons, PointsThatCannotGrowEmptyBothOutputsAndUnprepareTheCurves) {
    Trimmed t;
    t.Loop({Square(0, 1, true)});
    t.Loop({Square(0.3, 0.6, true)});
    // Filling the outputs first lets the test see that the failing call empties sizes as well.
    ASSERT_EQ(t.Polygons(0), 1);
    RefusingPoints refusing;
    t.surface.Prepare();
    EXPECT_EQ(t.surface.GetTrimPolygons(&t.sizes, &refusing, 0), 0);
    t.surface.Unprepare();
    EXPECT_EQ(t.sizes.GetCount(), 0u);
    EXPECT_EQ(refusing.GetCount(), 0u);
    for (const kglNURBS& c : t.curves) EXPECT_EQ(c.bPrepared, 0);
}

TEST(GetTrimPolygons, LoopsNamingMoreCurvesThanTheDataHoldsAreRefused) {
    Trimmed t;
    t.Loop({Square(0, 1, true)});
    // The loop claims two curves while the data holds only one.
    t.curvesPerLoop[0] = 2;
    EXPECT_EQ(t.Polygons(0), 0);
    EXPECT_EQ(t.points.GetCount(), 0u);
}

TEST(GetTrimPolygons, TheWireframeHatchOfATrimmedSurfaceRunsBetweenItsLoops) {
    Trimmed t;
    t.Loop({Square(0, 1, true)});
    t.Loop({Square(0.33, 0.67, false)});
    kglNURBSRecordingCallback recorder;
    t.surface.SetDrawCallback(&recorder);
    t.surface.SetDrawFlags(0x04);
    ASSERT_EQ(t.Polygons(0), 1);
    t.surface.Prepare();
    ASSERT_EQ(t.surface.Draw(), 1);
    t.surface.Unprepare();
    // 19 interior lines in each direction; the 7 at 0.35 .. 0.65 cross the hole in two parts.
    ASSERT_EQ(recorder.primitives.size(), 2u * (19 + 7));
    // The six unbroken lines v = 0.05 .. 0.30 take indices 0 to 5.
    const auto& beforeHole = recorder.primitives[6];  // the first part of the line v = 0.35
    ExpectNear3(beforeHole.vertices.front(), 0, 0.35, 0);
    // This part stops at u = 0.33, the hole's edge.
    ExpectNear3(beforeHole.vertices.back(), 0.33, 0.35, 0);
}

}  // namespace
