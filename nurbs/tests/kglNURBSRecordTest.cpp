// The kglNURBS record: construction, ownership of its arrays, fills, reads and settings.
#include <gtest/gtest.h>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "nurbs/tests/kglNURBSTestData.h"

namespace {

// A new record has both orders 3, no arrays, 100 curve steps, 20 segments each way, rational on,
// draw flags 25, texture scales 1, and the shared default callback.
TEST(kglNURBSRecord, NewRecordHasTheDefaults) {
    kglNURBS n;
    EXPECT_EQ(n.GetUOrder(), 3u);
    EXPECT_EQ(n.GetVOrder(), 3u);
    EXPECT_EQ(n.GetNumU(), 0u);
    EXPECT_EQ(n.GetNumV(), 0u);
    EXPECT_EQ(n.GetPoints(), nullptr);
    EXPECT_EQ(n.GetUKnots(), nullptr);
    EXPECT_TRUE(n.IsEmpty());
    EXPECT_EQ(n.GetCurveSteps(), 100u);
    EXPECT_EQ(n.GetUSegments(), 20u);
    EXPECT_EQ(n.GetVSegments(), 20u);
    EXPECT_EQ(n.bRational, 1);
    EXPECT_EQ(n.nDrawFlags, 25u);
    EXPECT_EQ(n.dTexScale[0], 1.0);
    EXPECT_EQ(n.dTexScale[1], 1.0);
    EXPECT_EQ(n.pDrawCallback, &kglNURBSDefaultDrawCallback());
}

// After a curve fill the v knots are freed and both count fields read 0. GetNumU still reports 7
// points, with 11 = 7 + 4 knots.
TEST(kglNURBSRecord, SetOfACurveLeavesTheCountsAtZeroAndFreesOwnedVKnots) {
    kglNURBS n;
    SetBicubic(n, false);
    ASSERT_NE(n.pVKnots, nullptr);
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    EXPECT_EQ(n.pVKnots, nullptr);
    EXPECT_EQ(n.nUCount, 0u);
    EXPECT_EQ(n.nVCount, 0u);
    EXPECT_EQ(n.GetNumU(), 7u);
    EXPECT_EQ(n.GetNumUKnots(), 11u);
}

// With null sources Set only sizes the arrays, 5 points and 5 knots, and an order of 0 is reported
// as 1.
TEST(kglNURBSRecord, SetWithoutSourcesSizesTheArrays) {
    kglNURBS n;
    ASSERT_EQ(n.Set(nullptr, nullptr, 0, 5, 0, nullptr, 0), 1);
    EXPECT_EQ(n.GetPointsSize(), 5u);
    EXPECT_EQ(n.GetUKnotsSize(), 5u);
    EXPECT_EQ(n.GetUOrder(), 1u);
}

// After Attach, Reset keeps the borrowed arrays as the target, so SetCurve and Copy write into
// them. Only after Clear does Copy allocate its own arrays, and the borrowed ones keep the 5
// points last written.
TEST(kglNURBSRecord, SetAndCopyWriteIntoBorrowedArraysUntilClear) {
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    kglNURBS n;
    ASSERT_EQ(n.Attach(&points, &knots, 4, 1, nullptr, 0), 1);
    n.Reset();
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    EXPECT_EQ(n.GetPoints(), &points);
    EXPECT_EQ(points.GetCount(), 7u);
    kglNURBS other;
    SetCurve(other, FivePoints(), {0, 0, 0, 1, 2, 3, 3, 3}, 3);
    ASSERT_EQ(n.Copy(other), 1);
    EXPECT_EQ(knots.GetCount(), 8u);
    n.Clear();
    ASSERT_EQ(n.Copy(other), 1);
    EXPECT_NE(n.GetPoints(), &points);
    EXPECT_EQ(points.GetCount(), 5u);  // the borrowed arrays keep what was written
}

// Order 0 is reported as 1, and 12 points over 3 rows give 4 in u. The same knot array serves both
// directions. Destroying the record must leave both arrays for the caller to delete.
TEST(kglNURBSRecord, AttachBorrowsAndTheRecordFreesNothingOfIt) {
    auto* points = new kglFastMesh<kglVector4>;
    auto* knots = new kglFastMesh<double>;
    points->SetCount(12, 1);
    {
        kglNURBS n;
        ASSERT_EQ(n.Attach(points, knots, 0, 3, knots, 0), 1);
        EXPECT_EQ(n.GetUOrder(), 1u);
        EXPECT_EQ(n.GetNumU(), 4u);
        EXPECT_EQ(n.GetNumV(), 3u);
    }
    EXPECT_EQ(points->GetCount(), 12u);  // under ASan a freed array would show here
    delete points;
    delete knots;
}

// Copying an empty record succeeds and empties the target.
TEST(kglNURBSRecord, CopyOfAnEmptyRecordLeavesItEmpty) {
    kglNURBS empty, n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    EXPECT_EQ(n.Copy(empty), 1);
    EXPECT_EQ(n.GetPointsSize(), 0u);
}

TEST(kglNURBSRecord, CopyOfASurfaceTakesKnotsOrdersAndCounts) {
    kglNURBS s, n;
    SetBicubic(s, true);
    ASSERT_EQ(n.Copy(s), 1);
    EXPECT_EQ(n.GetNumU(), 4u);
    EXPECT_EQ(n.GetNumV(), 5u);
    EXPECT_EQ(n.GetNumVKnots(), 9u);
    EXPECT_EQ(n.GetVOrder(), 4u);
    EXPECT_EQ(n.GetPoints()->GetItems()[5], s.GetPoints()->GetItems()[5]);
}

// Once prepared, Set, Copy, Attach and GetCurveData all return 0. The out-pointer stays null and
// the 7 points are kept.
TEST(kglNURBSRecord, PreparedRecordRefusesFillsAndReads) {
    kglNURBS n, other;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    SetCurve(other, FivePoints(), {0, 0, 0, 1, 2, 3, 3, 3}, 3);
    n.Prepare();
    ASSERT_TRUE(n.bPrepared);
    EXPECT_EQ(n.Set(nullptr, nullptr, 2, 2, 1, nullptr, 0), 0);
    EXPECT_EQ(n.Copy(other), 0);
    EXPECT_EQ(n.Attach(other.GetPoints(), other.GetUKnots(), 3, 1, nullptr, 0), 0);
    kglFastMesh<kglVector4>* points = nullptr;
    EXPECT_EQ(n.GetCurveData(0, &points, nullptr, nullptr), 0u);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(n.GetPointsSize(), 7u);
}

// With 1, GetCurveData hands over the record's own arrays and returns the order 4. They outlive
// the record, so the caller must delete them.
TEST(kglNURBSRecord, DetachedArraysOutliveTheRecord) {
    kglFastMesh<kglVector4>* points = nullptr;
    kglFastMesh<double>* knots = nullptr;
    uint32_t order = 0;
    {
        kglNURBS n;
        SetCurve(n, CubicPoints(), kCubicKnots, 4);
        EXPECT_EQ(n.GetCurveData(1, &points, &knots, &order), 4u);
        EXPECT_EQ(n.GetPoints(), points);
    }
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetCount(), 7u);
    EXPECT_EQ(knots->GetCount(), 11u);
    delete points;
    delete knots;
}

// A zero u scale is not stored and 3 stays, while the v scale is replaced.
TEST(kglNURBSRecord, TextureScaleKeepsValuesTooSmall) {
    kglNURBS n;
    n.SetTextureScale(3, 4);
    n.SetTextureScale(0, 2);
    EXPECT_EQ(n.dTexScale[0], 3);
    EXPECT_EQ(n.dTexScale[1], 2);
}

// Reversed ends are stored sorted and reported with 1. Equal ends report 0 and the knot range
// 0..4. An empty record reports 0 with 0, 0.
TEST(kglNURBSRecord, DomainsAreStoredSortedAndEqualEndsMeanTheKnots) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    double a, b;
    n.SetUDomain(5, 2);
    EXPECT_EQ(n.GetUDomain(&a, &b), 1);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 5);
    n.SetUDomain(3, 3);
    EXPECT_EQ(n.GetUDomain(&a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 4);
    kglNURBS empty;
    EXPECT_EQ(empty.GetVDomain(&a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

// A single point, and three points within 0.0009 of each other, count as degenerate. Two points
// 0.002 apart do not.
TEST(kglNURBSRecord, DegenerateRecords) {
    kglNURBS n;
    SetCurve(n, {{1, 1, 1, 1}}, {0, 1}, 1);
    EXPECT_EQ(n.IsDegenerate(), 1);
    SetCurve(n, {{1, 1, 1, 1}, {1.0005, 1, 1, 1}, {1, 1.0009, 1, 1}}, {0, 0, 0, 1, 1, 1}, 3);
    EXPECT_EQ(n.IsDegenerate(), 1);
    SetCurve(n, {{1, 1, 1, 1}, {1.002, 1, 1, 1}}, {0, 0, 1, 1}, 2);
    EXPECT_EQ(n.IsDegenerate(), 0);
}

// Reset keeps draw settings such as the 7 steps but drops the borrowed tolerance pointers and
// collapses the domain. ResetDrawSettings restores 100 steps.
TEST(kglNURBSRecord, ResetKeepsSettingsAndClearsTheBorrowedPointers) {
    kglNURBS n;
    double tol = 0.1;
    n.SetCurveSteps(7);
    n.pDrawingTolerance = &tol;
    n.pKitChordTolerance = &tol;
    n.SetUDomain(1, 2);
    n.Reset();
    EXPECT_EQ(n.GetCurveSteps(), 7u);
    EXPECT_EQ(n.pDrawingTolerance, nullptr);
    EXPECT_EQ(n.pKitChordTolerance, nullptr);
    EXPECT_EQ(n.dUDomain[0], n.dUDomain[1]);
    n.ResetDrawSettings();
    EXPECT_EQ(n.GetCurveSteps(), 100u);
}

// A callback that counts what reaches it.
struct CountingCallback : kglNURBS_IDrawCallback {
    // Each hook returns its new count, so the first BeginPrimitive returns 1.
    int begins = 0, vertices = 0;
    int BeginPrimitive(int) override { return ++begins; }
    int Vertex(const double*) override { return ++vertices; }
    int TexCoords(const kglVector2&) override { return 1; }
    int TexCoords2(float, float) override { return 1; }
    int Normal(const kglVector4&) override { return 1; }
    int EndPrimitive() override { return 1; }
};

TEST(kglNURBSRecord, DrawCallbackIsSetAndNullRestoresTheDefault) {
    kglNURBS n;
    CountingCallback mine;
    n.SetDrawCallback(&mine);
    EXPECT_EQ(n.pDrawCallback, &mine);
    n.SetDrawCallback(nullptr);
    EXPECT_EQ(n.pDrawCallback, &kglNURBSDefaultDrawCallback());
}

// The default callback is one shared instance. Without a display BeginPrimitive returns 0. The
// display is detached before lorix leaves scope so the shared callback keeps no dangling pointer.
TEST(kglNURBSRecord, DefaultCallbackForwardsToTheDisplayObject) {
    kglRecordingLorix lorix;
    kglNURBS_DrawCallback& cb = kglNURBSDefaultDrawCallback();
    EXPECT_EQ(cb.BeginPrimitive(KGL_NURBS_LINE_STRIP), 0);  // no display yet: nothing happens
    cb.SetDisplay(&lorix);
    double v[3] = {1, 2, 3};
    cb.BeginPrimitive(KGL_NURBS_LINE_STRIP);
    cb.Normal({0, 0, 1, 1});
    cb.Vertex(v);
    cb.EndPrimitive();
    cb.SetDisplay(nullptr);
    auto prims = lorix.Primitives();
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].kind, kglLX_LineStrip);
    ASSERT_EQ(prims[0].vertices.size(), 1u);
    EXPECT_EQ(prims[0].vertices[0].z, 3);
}

// A swung record made with new owns two empty curves and unit frame axes. Delete must free both
// curves with their arrays, and the array form checks plain construction and destruction.
TEST(kglNURBSRecord, SwungRecordOwnsTwoEmptyCurves) {
    auto* swung = new kglNURBS_Swung;
    ASSERT_NE(swung->pSection, nullptr);
    ASSERT_NE(swung->pPath, nullptr);
    EXPECT_TRUE(swung->pSection->IsEmpty());
    EXPECT_EQ(swung->vFrameX, kglVector4(1, 0, 0, 1));
    EXPECT_EQ(swung->vFrameY, kglVector4(0, 1, 0, 1));
    EXPECT_EQ(swung->nFlag, 0);
    SetCurve(*swung->pPath, CubicPoints(), kCubicKnots, 4);
    swung->Delete();  // under ASan: both curves and their arrays go with it
    delete[] new kglNURBS_Swung[3];
}

TEST(kglNURBSRecord, DeleteDestroysARecordMadeWithNew) {
    auto* n = new kglNURBS;
    SetBicubic(*n, false);
    n->Delete();
}

// The sources point into the record's own arrays from index 3. Set must copy them before
// replacing, so the new first point and knot are the old fourth ones.
TEST(kglNURBSRecord, SetFromItsOwnArraysReadsTheDataBeforeReplacingIt) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    // The last four points and knots of the record itself, as a caller trimming a curve does.
    ASSERT_EQ(n.Set(n.GetPoints()->GetItems() + 3, n.GetUKnots()->GetItems() + 3, 4, 4, 1, nullptr, 0), 1);
    ASSERT_EQ(n.GetPointsSize(), 4u);
    EXPECT_EQ((*n.GetPoints())[0], CubicPoints()[3]);
    EXPECT_EQ((*n.GetUKnots())[0], kCubicKnots[3]);
}

}  // namespace
