// Curve descriptions and lists: joining ends, walking loops, copying, normalizing and repairing.
#include <gtest/gtest.h>

#include <vector>

#include "core/tests/DebugLogCapture.h"
#include "core/tests/kglVtableSlot.h"
#include "nurbs/tests/kglCurveTestData.h"

namespace {

// Copies a mesh's elements into a std::vector so that EXPECT_EQ can compare a whole sequence at
// once; the unsigned char overload widens each flag to unsigned.
std::vector<unsigned> Entries(const kglFastMesh<unsigned>& m) { return {m.begin(), m.end()}; }
std::vector<unsigned> Entries(const kglFastMesh<unsigned char>& m) { return {m.begin(), m.end()}; }

// The gap 0.0009 is under the 0.001 tolerance and joins, while a gap of exactly 0.001 does not, so
// the test shows the comparison is strict.
TEST(kglLKLD_NurbsCurve, EndsJoinOnlyBelowTheTolerance) {
    struct Case {
        double gap;
        bool joined;
    };
    // Each case builds a fresh list, so a join made for one gap cannot carry into the next case.
    for (Case c : {Case{0.0009, true}, Case{0.001, false}}) {
        kglLKLD_NurbsCurve list;
        list.Append(kglTestLine({-1, 0, 0}, {0, 0, 0}));
        list.Append(kglTestLine({c.gap, 0, 0}, {1, 0, 0}));
        // FindJoinsDefault returns 1 in both cases, even when nothing joins, so its result does
        // not say whether any join was found.
        ASSERT_EQ(list.FindJoinsDefault(0.001), 1);
        kglLKLD_NurbsCurveDesc *a = list.GetDesc(0), *b = list.GetDesc(1);
        // End 1 of the earlier curve is the one expected to meet end 0 of the later curve;
        // streaming c.gap labels a failure with the case that caused it.
        EXPECT_EQ(a->rgJoin[1].pCurve == b, c.joined) << c.gap;
        if (c.joined) {
            EXPECT_EQ(a->rgJoin[1].nEnd, 0);
            // The master flag is set on the earlier curve's side of the join and cleared on the
            // later curve's side.
            EXPECT_EQ(a->rgJoin[1].bMaster, 1);
            EXPECT_EQ(b->rgJoin[0].pCurve, a);
            EXPECT_EQ(b->rgJoin[0].bMaster, 0);
            // The later curve's end moves onto the earlier one's.
            EXPECT_EQ(b->mshPoints[0].x, 0.0);
        } else {
            EXPECT_EQ(b->rgJoin[0].pCurve, nullptr);
            // With no join, the later curve's first point keeps its x of 0.001, so only ends that
            // join are moved.
            EXPECT_EQ(b->mshPoints[0].x, 0.001);
        }
    }
}

// The fourth point lies 0.0001 from the first, which is under the tolerance, so the curve's two
// ends join each other on the same descriptor.
TEST(kglLKLD_NurbsCurve, ClosedCurveJoinsItself) {
    kglLKLD_NurbsCurve list;
    list.Append(kglTestCurve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.0001, 0, 0}}, 3));
    list.FindJoinsDefault(0.001);
    kglLKLD_NurbsCurveDesc* c = list.GetDesc(0);
    EXPECT_EQ(c->rgJoin[0].pCurve, c);
    EXPECT_EQ(c->rgJoin[0].nEnd, 1);
    EXPECT_EQ(c->rgJoin[0].bMaster, 0);
    EXPECT_EQ(c->rgJoin[1].pCurve, c);
    EXPECT_EQ(c->rgJoin[1].nEnd, 0);
    EXPECT_EQ(c->rgJoin[1].bMaster, 1);
    // The last point is snapped onto the first point: x goes from 0.0001 to 0.0.
    EXPECT_EQ(c->mshPoints[3].x, 0.0);
}

// FindJoins2D tests each coordinate against its own tolerance. The gap is 0.05 in x and 0.001 in
// y, so a join needs both 0.05 < tolU and 0.001 < tolV. Case two fails on x, and case three fails
// on y because 0.001 is not under 0.001.
TEST(kglLKLD_NurbsCurve, ParameterPlaneJoinsCompareEachCoordinate) {
    struct Case {
        double tolU, tolV;
        bool joined;
    };
    for (Case c : {Case{0.1, 0.01, true}, Case{0.01, 0.01, false}, Case{0.1, 0.001, false}}) {
        kglLKLD_NurbsCurve list;
        list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
        // Curve 1 also starts 5 away from curve 0's end in z, and the join still forms in the
        // first case, so z is not compared.
        list.Append(kglTestLine({1.05, 0.001, 5}, {1, 1, 0}));
        list.Append(kglTestLine({1, 1, 0}, {1, 2, 0}));
        list.GetDesc(2)->rgJoin[1].Set(list.GetDesc(0), 0, 0);  // every end is freed first
        list.FindJoins2D(c.tolU, c.tolV);
        EXPECT_EQ(list.GetDesc(0)->rgJoin[1].pCurve == list.GetDesc(1), c.joined);
        // Curve 1 ends exactly where curve 2 starts, so this join forms under every pair of
        // tolerances.
        EXPECT_EQ(list.GetDesc(1)->rgJoin[1].pCurve, list.GetDesc(2));
        EXPECT_EQ(list.GetDesc(2)->rgJoin[1].pCurve, nullptr);
    }
}

// Three collinear segments chained end to end. The free ends at x 0 and x 3 make the loop open,
// and the chain order stays 0, 1, 2 even when the middle segment runs backwards.
TEST(kglLKLD_NurbsCurve, LoopsFollowTheJoinsAndMarkReversedCurves) {
    struct Case {
        bool bReversed;
        std::vector<unsigned> reversed;
    };
    for (Case c : {Case{false, {0, 0, 0}}, Case{true, {0, 1, 0}}}) {
        kglLKLD_NurbsCurve list;
        list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
        // In the reversed case the middle line runs from x 2 to x 1, so the loop must enter it at
        // its end 1. That is why mshLoopReversed marks index 1.
        list.Append(c.bReversed ? kglTestLine({2, 0, 0}, {1, 0, 0}) : kglTestLine({1, 0, 0}, {2, 0, 0}));
        list.Append(kglTestLine({2, 0, 0}, {3, 0, 0}));
        list.FindJoinsDefault(0.001);
        kglLKLD_NurbsCurveLoops* loops = list.NewLoops();
        // The 0 passed here is the same argument that, set to 1, keeps only the loops made of
        // closing curves.
        ASSERT_EQ(list.BuildLoops(loops, 0), 1);
        EXPECT_EQ(Entries(loops->mshLoopSizes), std::vector<unsigned>{3});
        EXPECT_EQ(Entries(loops->mshLoopClosed), std::vector<unsigned>{0});
        EXPECT_EQ(Entries(loops->mshLoopCurves), (std::vector<unsigned>{0, 1, 2}));
        EXPECT_EQ(Entries(loops->mshLoopReversed), c.reversed);
        // Loops obtained from NewLoops are released through DeleteLoops on the same list.
        list.DeleteLoops(loops);
    }
}

// BuildChains does not trust existing joins. The stale link between curves 0 and 3 is cleared. The
// zero-length curve 1 is passed over, so curve 0 joins curve 2 directly across the 0.0005 gap.
// This leaves one chain of two curves and two chains of one curve each.
TEST(kglLKLD_NurbsCurve, ChainsAreBuiltAfreshAndPassOverPointCurves) {
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    list.Append(kglTestLine({1, 0, 0}, {1, 0, 0}));  // a point where the two lines meet
    list.Append(kglTestLine({1.0005, 0, 0}, {2, 0, 0}));
    list.Append(kglTestLine({5, 0, 0}, {6, 0, 0}));
    // A stale join that no longer matches where the curves lie.
    list.GetDesc(3)->rgJoin[0].Set(list.GetDesc(0), 0, 1);
    list.GetDesc(0)->rgJoin[0].Set(list.GetDesc(3), 0, 0);
    kglLKLD_NurbsCurveLoops* loops = list.NewLoops();
    ASSERT_EQ(list.BuildChains(0.001, 0, 1, loops), 1);
    // Curve 0's end 1 skips the point curve at x 1 and reaches curve 2, whose start lies 0.0005
    // away.
    EXPECT_EQ(list.GetDesc(0)->rgJoin[1].pCurve, list.GetDesc(2));
    EXPECT_EQ(list.GetDesc(1)->rgJoin[0].pCurve, nullptr);
    EXPECT_EQ(list.GetDesc(3)->rgJoin[0].pCurve, nullptr);
    // One chain holds curves 0 and 2, and the point curve and the distant curve 3 each stand
    // alone.
    EXPECT_EQ(Entries(loops->mshLoopSizes), (std::vector<unsigned>{2, 1, 1}));
    list.DeleteLoops(loops);
    // A null loops pointer is accepted and the call still returns 1, so chains can be built for
    // their joins alone.
    EXPECT_EQ(list.BuildChains(0.001, 0, 1, nullptr), 1);
}

// Curve 0 is listed before curve 1 even though curve 1 comes first along the chain. The expected
// curve order 1, 0 shows that an open loop starts at its free end, not at the lowest index.
TEST(kglLKLD_NurbsCurve, LoopsStartAtTheOpenEndAndKeepOnlyBorderChainsWhenAsked) {
    kglLKLD_NurbsCurve list;
    // A chain entered in its middle, then a closed triangle of closing segments.
    list.Append(kglTestLine({1, 0, 0}, {2, 0, 0}));
    list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    kglTestAppendPolygon(list, {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, NURBS_DESC_CLOSING);
    // The joins are set by hand on both sides and FindJoins is never called, so BuildLoops must
    // use the joins as they stand.
    list.GetDesc(1)->rgJoin[1].Set(list.GetDesc(0), 0, 1);
    list.GetDesc(0)->rgJoin[0].Set(list.GetDesc(1), 1, 0);
    // A stack object is used instead of NewLoops, and the second BuildLoops call replaces the
    // first call's contents instead of adding to them.
    kglLKLD_NurbsCurveLoops loops;
    ASSERT_EQ(list.BuildLoops(&loops, 0), 1);
    EXPECT_EQ(Entries(loops.mshLoopSizes), (std::vector<unsigned>{2, 3}));
    EXPECT_EQ(Entries(loops.mshLoopClosed), (std::vector<unsigned>{0, 1}));
    // The triangle's curves are numbered 2, 3 and 4, after the two chain curves.
    EXPECT_EQ(Entries(loops.mshLoopCurves), (std::vector<unsigned>{1, 0, 2, 3, 4}));
    // With 1 as the argument, the open chain is dropped and only the loop of NURBS_DESC_CLOSING
    // curves is kept.
    ASSERT_EQ(list.BuildLoops(&loops, 1), 1);
    EXPECT_EQ(Entries(loops.mshLoopSizes), std::vector<unsigned>{3});
    EXPECT_EQ(Entries(loops.mshLoopCurves), (std::vector<unsigned>{2, 3, 4}));
}

TEST(kglLKLD_NurbsCurve, LoopsIgnoreEndNumbersNoCurveHas) {
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    list.Append(kglTestLine({1, 0, 0}, {2, 0, 0}));
    // End 7 does not exist on a curve, whose ends are 0 and 1, and only one side of this join is
    // set. BuildLoops does not follow it, so each curve forms its own loop.
    list.GetDesc(0)->rgJoin[1].Set(list.GetDesc(1), 7, 1);
    kglLKLD_NurbsCurveLoops loops;
    ASSERT_EQ(list.BuildLoops(&loops, 0), 1);
    EXPECT_EQ(Entries(loops.mshLoopSizes), (std::vector<unsigned>{1, 1}));
}

// With order 4 and only two points, Normalize pads the net up to the order. The padding ends at
// the original last point, so point 3 keeps y 2.
TEST(kglLKLD_NurbsCurve, NormalizePadsAndRebuildsKnots) {
    kglLKLD_NurbsCurveDesc c;
    c.mshPoints.Append({0, 0, 0, 0.001});
    c.mshPoints.Append({1, 2, 0, 25});
    c.nOrder = 4;
    c.Normalize();
    ASSERT_EQ(c.mshPoints.GetCount(), 4u);
    EXPECT_EQ(c.mshPoints[3].y, 2.0);
    // The knot vector is rebuilt clamped: four zeros and four ones, giving 8 knots, which equals 4
    // points plus order 4.
    EXPECT_EQ(std::vector<double>(c.mshKnots.begin(), c.mshKnots.end()),
              (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(c.mshPointFlags.GetCount(), 4u);
    // Weights are clamped to the range 0.01 to 10: 0.001 rises to 0.01 and 25 drops to 10.
    EXPECT_EQ(c.mshPoints[0].w, 0.01);
    EXPECT_EQ(c.mshPoints[3].w, 10.0);

    kglLKLD_NurbsCurveDesc polyline;
    // Four points with order 2 already need no padding, so only the knots are rebuilt.
    for (int i = 0; i < 4; i++) polyline.mshPoints.Append({double(i), 0, 0, 1});
    polyline.nOrder = 2;
    polyline.Normalize();
    // The interior knots are uniform at 1 and 2, and each end knot repeats order times. That gives
    // 6 knots, which is 4 points plus order 2.
    EXPECT_EQ(std::vector<double>(polyline.mshKnots.begin(), polyline.mshKnots.end()),
              (std::vector<double>{0, 0, 1, 2, 3, 3}));

    // An order no numerics curve can have, as a bad file may give, pads nothing.
    kglLKLD_NurbsCurveDesc huge;
    huge.nOrder = 0x7FFFFFFF;
    // The order falls back to 2. With no points, the empty net stays empty.
    huge.Normalize();
    EXPECT_EQ(huge.mshPoints.GetCount(), 0u);
    EXPECT_EQ(huge.nOrder, 2);
}

// Copy assignment adds each offset to its point's x, y and z. Point 0 becomes (0, 0.5, 0) and
// keeps weight 1, so the offset's fourth value, 99, does not reach the weight.
TEST(kglLKLD_NurbsCurve, CopyBakesOffsetsAndKeepsJoinsInsideTheList) {
    kglLKLD_NurbsCurve src;
    src.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    src.Append(kglTestLine({1, 0, 0}, {2, 0, 0}));
    src.FindJoinsDefault(0.001);
    kglLKLD_NurbsCurveDesc outside;
    src.GetDesc(1)->rgJoin[1].Set(&outside, 0, 1);
    src.smshOffsets.SetCount(1, 1);
    src.smshOffsets[0].Append({0, 0.5, 0, 99});
    src.GetDesc(0)->bSelected = 1;

    kglLKLD_NurbsCurve copy;
    // The copy leaves smshOffsets empty, clears the selection flag and keeps the name "Curve
    // entity".
    copy = src;
    ASSERT_EQ(copy.mshpCurves.GetCount(), 2u);
    EXPECT_EQ(copy.GetDesc(0)->mshPoints[0], kglVector4(0, 0.5, 0, 1));
    EXPECT_EQ(copy.GetDesc(0)->mshPoints[1], kglVector4(1, 0, 0, 1));
    EXPECT_EQ(copy.smshOffsets.GetCount(), 0u);
    EXPECT_EQ(copy.GetDesc(0)->bSelected, 0);
    // Joins between curves of the list are remapped to the copy's own descriptors, not to the
    // source's.
    EXPECT_EQ(copy.GetDesc(0)->rgJoin[1].pCurve, copy.GetDesc(1));
    EXPECT_EQ(copy.GetDesc(1)->rgJoin[0].pCurve, copy.GetDesc(0));
    // The join to a descriptor outside the list is cleared in the copy.
    EXPECT_EQ(copy.GetDesc(1)->rgJoin[1].pCurve, nullptr);
    EXPECT_EQ(copy.GetDesc(0)->strName, kglString(u"Curve entity"));
    // Copying a list onto itself returns 1 and neither doubles nor drops its curves.
    EXPECT_EQ(copy.Copy(&copy), 1);
    EXPECT_EQ(copy.mshpCurves.GetCount(), 2u);
}

// IsValid reports both faults, the null entry and the join to a descriptor that is not in the
// list. Repair removes the null entry and returns the dangling end to the free state.
TEST(kglLKLD_NurbsCurve, RepairDropsNullsAndFreesDanglingJoins) {
    DebugLogCapture log;
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    list.Append(nullptr);
    kglLKLD_NurbsCurveDesc gone;
    // The stack descriptor "gone" is never added to the list, so the join points outside it.
    list.GetDesc(0)->rgJoin[0].Set(&gone, 1, 1);
    EXPECT_EQ(list.IsValid(0), 0);
    std::string text = log.Read();
    EXPECT_NE(text.find("ERROR: NULL pointer in mshpCurves[1]"), std::string::npos);
    EXPECT_NE(text.find("mshpCurves[0]->pcd->rgJoin[0].pCurve is not a valid pointer"), std::string::npos);
    list.Repair();
    ASSERT_EQ(list.mshpCurves.GetCount(), 1u);
    EXPECT_EQ(list.GetDesc(0)->rgJoin[0].pCurve, nullptr);
    // A free end reads as a null curve, end -1 and master 1, which is the state Repair gives to
    // the freed join.
    EXPECT_EQ(list.GetDesc(0)->rgJoin[0].nEnd, -1);
    EXPECT_EQ(list.GetDesc(0)->rgJoin[0].bMaster, 1);
    EXPECT_EQ(list.IsValid(0), 1);
}

// The stored x, y and z are moved directly. The point at x 1 with weight 2 lands at x 6, so the
// translation of 5 is not scaled by the weight, and w stays 2.
TEST(kglLKLD_NurbsCurve, TransformMovesPointsAndKeepsWeights) {
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({1, 0, 0, 2}, {0, 1, 0, 1}));
    kglMatrix44 m;
    m.m[12] = 5;  // translation in x
    list.Transform(&m);
    EXPECT_EQ(list.GetDesc(0)->mshPoints[0], kglVector4(6, 0, 0, 2));
}

// Dump prints a header with the curve count, then each curve's name and order, its joins, and its
// points.
TEST(kglLKLD_NurbsCurve, DumpNamesCurvesAndJoins) {
    DebugLogCapture log;
    kglLKLD_NurbsCurve list;
    list.Append(kglTestLine({0, 0, 0}, {1, 0, 0}));
    list.Append(kglTestLine({1, 0, 0}, {2, 0, 0}));
    list.FindJoinsDefault(0.001);
    list.Dump();
    std::string text = log.Read();
    EXPECT_NE(text.find("Dumping kglLKLD_NurbsCurve: 2 curves."), std::string::npos);
    EXPECT_NE(text.find("'Curve entity', Order=2."), std::string::npos);
    EXPECT_NE(text.find("Endpoint 1 (Master) joined to endpoint 0 of curve"), std::string::npos);
    // Each point prints with its index in brackets and sixteen decimal places per coordinate.
    EXPECT_NE(text.find("  [1] = (1.0000000000000000, 0.0000000000000000, 0.0000000000000000, 1.0000000000000000)"),
              std::string::npos);
}

// Plug-ins call these operations by position.
TEST(kglLKLD_NurbsCurve, OperationsKeepTheirPlaces) {
    using D = kglLKLD_NurbsCurveDesc;
    using L = kglLKLD_NurbsCurve;
    using P = kglLKLD_NurbsCurveLoops;
    // The entity's deleting destructor takes the first two places, its procedure the third.
    EXPECT_EQ(kglVtableSlot(&D::Proc), 2u);
    // Adding, removing or reordering a virtual before any of these shifts every later slot and
    // fails these checks.
    EXPECT_EQ(kglVtableSlot(&D::Clear), 3u);
    EXPECT_EQ(kglVtableSlot(&D::GetType), 6u);
    EXPECT_EQ(kglVtableSlot(&D::GetJoin), 13u);
    EXPECT_EQ(kglVtableSlot(&D::IsDegenerate), 17u);
    EXPECT_EQ(kglVtableSlot(&D::ForwardCurve), 19u);
    EXPECT_EQ(kglVtableSlot(&L::Clear), 0u);
    EXPECT_EQ(kglVtableSlot(&L::BuildLoops), 4u);
    EXPECT_EQ(kglVtableSlot(&L::GetType), 9u);
    EXPECT_EQ(kglVtableSlot(&L::Reserved), 16u);
    EXPECT_EQ(kglVtableSlot(&L::CloseInRectangle), 17u);
    EXPECT_EQ(kglVtableSlot(&L::Transform), 22u);
    EXPECT_EQ(kglVtableSlot(&P::Init), 0u);
    EXPECT_EQ(kglVtableSlot(&P::GetLoopReversed), 5u);
    EXPECT_EQ(kglVtableSlot(&kglLKLD_NurbsCurveJoin::GetMaster), 3u);
}

// Copy takes the geometry and name from the source but keeps bSelected, nTag and mshPKTags. It
// resets nDrawState and nTessState to -1 even though they were 0 before.
TEST(kglLKLD_NurbsCurve, ClearAndCopyDropCachesButKeepIdentity) {
    kglLKLD_NurbsCurveDesc c;
    c.strName = u"Kept";
    c.bSelected = 1;
    c.nTag = 7;
    c.mshPKTags.Append(42);
    c.nDrawState = c.nTessState = 0;
    kglLKLD_NurbsCurveDesc* src = kglTestLine({0, 0, 0}, {1, 0, 0});
    // The source is a line from kglTestLine, so the name becomes "Curve entity" and not "Kept".
    ASSERT_EQ(c.Copy(src), 1);
    delete src;
    EXPECT_EQ(c.strName, kglString(u"Curve entity"));
    EXPECT_EQ(c.bSelected, 1);
    EXPECT_EQ(c.nTag, 7);
    EXPECT_EQ(c.mshPKTags.GetCount(), 1u);
    EXPECT_EQ(c.nDrawState, -1);
    EXPECT_EQ(c.nTessState, -1);
    // Clear empties the points and sets nOrder to 0, but keeps mshPKTags.
    c.Clear();
    EXPECT_EQ(c.mshPoints.GetCount(), 0u);
    EXPECT_EQ(c.nOrder, 0);
    EXPECT_EQ(c.mshPKTags.GetCount(), 1u);
}

// ForwardCurve hands the receiver the address of the descriptor's own ncCurve member and returns
// whatever Receive returns, 5 here.
TEST(kglLKLD_NurbsCurve, ForwardCurveHandsOverTheCachedForm) {
    struct Receiver : kglNCurveReceiver {
        kglNCurve* got = nullptr;
        int Receive(kglNCurve* curve) override {
            got = curve;
            return 5;
        }
    } receiver;
    kglLKLD_NurbsCurveDesc c;
    // This works on a default-constructed descriptor, with no geometry set.
    EXPECT_EQ(c.ForwardCurve(&receiver), 5);
    EXPECT_EQ(receiver.got, &c.ncCurve);
}

}  // namespace
