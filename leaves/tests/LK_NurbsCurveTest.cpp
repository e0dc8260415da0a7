// The NURBS curve kind: its place in the table, its record in a model file, its entities,
// points, marks, offsets, box, snaps and tangent pick.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "leaves/tests/kglBridgeKernelSession.h"
#include "leaves/LK_NurbsCurve.h"
#include "leaves/kglLeafSegment.h"
#include "scene/testing/kglTestWorldLog.h"
#include "scene/tests/StreamFile.h"
#include "kglLeafKindFixture.h"

namespace {


// Two points with knots {0, 0, 1, 1} and order 2 make a straight segment from a to b.
kglLKLD_NurbsCurveDesc* NewLine(kglVector4 a, kglVector4 b) { return kglNewTestCurve({a, b}, {0, 0, 1, 1}, 2); }

// A cubic through four points, open or marked periodic.
kglLKLD_NurbsCurveDesc* NewCubic(bool periodic)
{
    // Four control points with clamped knots and order 4 make one cubic span. The periodic flag
    // only marks it; the points stay the same.
    auto* c = kglNewTestCurve({{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}}, {0, 0, 0, 0, 1, 1, 1, 1}, 4);
    c->nFlags = periodic ? NURBS_DESC_PERIODIC : 0;
    return c;
}

class NurbsCurveKindTest : public kglLeafKindTest {
protected:
    kglLeaf* CurveLeaf() { return AddLeaf(kCurveKind); }
    static kglLKLD_NurbsCurve& Data(kglLeaf* leaf) { return DataOf<kglLKLD_NurbsCurve>(leaf); }
    // Curves are numbered in the order they were appended.
    static kglLKLD_NurbsCurveDesc* Desc(kglLeaf* leaf, int i) { return Data(leaf).mshpCurves[uint32_t(i)]; }
    // A leaf of n lines, line i from (i, 0, 0) to (i, 1, 0).
    kglLeaf* LeafOfLines(int n)
    {
        kglLeaf* leaf = CurveLeaf();
        for (int i = 0; i < n; i++)
            Data(leaf).Append(NewLine({double(i), 0, 0, 1}, {double(i), 1, 0, 1}));
        return leaf;
    }
};

// No fixture: the library names its kind when the program starts.
TEST(NurbsCurveBuiltIn, APlainProcessMakesCurveLeavesOfKindZeroAtPlaceTwo)
{
    kglInitBuiltInLeafKernels();
    // The kernel at place 2 of the table is a curve kernel that reports kCurveKind, which need not
    // equal 2.
    kglLeafKernel* kernel = kglCreateKernelByIndex(2);
    ASSERT_NE(kernel, nullptr);
    EXPECT_NE(dynamic_cast<LK_NurbsCurve*>(kernel), nullptr);
    EXPECT_EQ(kernel->Send(LK_MSG_GET_KIND), kCurveKind);
    EXPECT_EQ(kernel->Send(LK_MSG_GET_CLASS), LEAF_CLASS_GEOMETRY);
    kernel->Send(LK_MSG_RELEASE);
    kglLeaf* leaf = kglNewLeafByKind(kCurveKind);
    ASSERT_NE(leaf, nullptr);
    EXPECT_NE(dynamic_cast<LK_NurbsCurve*>(leaf->kernel), nullptr);
    EXPECT_EQ(leaf->kindId, kCurveKind);
    // A leaf made by kind outside any world is removed with Delete.
    leaf->Delete();
}

TEST_F(NurbsCurveKindTest, ASavedCurveLeafReloadsWithItsKernelAndCurves)
{
    kglLeaf* leaf = CurveLeaf();
    Data(leaf).Append(NewLine({0, 0, 0, 1}, {1, 0, 0, 1}));
    Data(leaf).Append(NewCubic(false));
    StreamFile file;
    // The whole world is written. Reading it back first takes the chunk header, whose size bounds
    // kglWorld::Read.
    ASSERT_EQ(world.Write(file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    kglWorld back;
    kglStream* in = file.OpenRead(bytes);
    kglChunk chunk;
    ASSERT_EQ(chunk.BeginRead(in), 1);
    ASSERT_EQ(back.Read(in, chunk.size), 1);
    kglLeaf* read = back.FindFirstLeaf(back.GetRootGroup());
    ASSERT_NE(read, nullptr);
    auto* kernel = dynamic_cast<LK_NurbsCurve*>(read->kernel);
    ASSERT_NE(kernel, nullptr);
    // The loaded kernel points back at the leaf that was read, not at the original one.
    EXPECT_EQ(kernel->pLeaf, read);
    ASSERT_EQ(kernel->lkldData.mshpCurves.GetCount(), 2u);
    // The second curve is the cubic, and its third control point keeps x 2.
    EXPECT_EQ(kernel->lkldData.mshpCurves[1]->nOrder, 4);
    EXPECT_EQ(kernel->lkldData.mshpCurves[1]->mshPoints[2].x, 2);
}

TEST_F(NurbsCurveKindTest, DefaultNamesCountFromOneAfterADocumentReset)
{
    kglLeaf* leaf = CurveLeaf();
    // Reset restarts the name counters, so the leaf added afterwards is named from 1.
    world.Reset();
    world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf = kglNewLeafByKind(kCurveKind));
    const char16_t* first = reinterpret_cast<const char16_t*>(leaf->SendKernel(LK_MSG_DEFAULT_NAME));
    EXPECT_EQ(std::u16string(first), u"Curve #1");
    const char16_t* second = reinterpret_cast<const char16_t*>(leaf->SendKernel(LK_MSG_DEFAULT_NAME));
    EXPECT_EQ(std::u16string(second), u"Curve #2");
    // Both names share one buffer, so a caller must copy a name before asking again.
    EXPECT_EQ(first, second);  // one buffer, overwritten by the next name
}

TEST_F(NurbsCurveKindTest, NewCurveCopiesInPlaceOfTheGivenOneAndIsAnnounced)
{
    kglLeaf* leaf = LeafOfLines(5);
    kglTestWorldLog log(&world);
    kglLKLD_NurbsCurveDesc* third = Desc(leaf, 2);
    // Given curve 2, the new copy is inserted at index 2 and the old curve moves to 3. Its first
    // point shows it copies the given curve.
    auto* made = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, third));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Desc(leaf, 2), made);
    EXPECT_EQ(Desc(leaf, 3), third);
    EXPECT_EQ(made->mshPoints[0].x, 2);
    // The insertion is announced once, as an added entity at index 2.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].code, WORLD_EVENT_ENTITY_ADDED);
    EXPECT_EQ(log.events[0].index, 2);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT), 6);
    // With 6 curves, index 6 is out of range and gives 0.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_DESC, 6), 0);
}

TEST_F(NurbsCurveKindTest, RemovingACurveFreesOnlyTheJoinsThatPointedAtIt)
{
    kglLeaf* leaf = LeafOfLines(3);
    kglLKLD_NurbsCurveDesc *a = Desc(leaf, 0), *b = Desc(leaf, 1), *c = Desc(leaf, 2);
    // a's end is joined to b, and c's start is joined to a. Removing b must clear only a's join
    // and keep c's join to a.
    a->rgJoin[1].Set(b, 0, 1);
    c->rgJoin[0].Set(a, 1, 0);
    leaf->SendKernel(LK_MSG_REMOVE_DESC, b);
    ASSERT_EQ(Data(leaf).mshpCurves.GetCount(), 2u);
    EXPECT_EQ(a->rgJoin[1].pCurve, nullptr);
    EXPECT_EQ(c->rgJoin[0].pCurve, a);
}

TEST_F(NurbsCurveKindTest, OwnershipIsAskedOfTheCurveList)
{
    kglLeaf* leaf = LeafOfLines(1);
    kglLeaf* other = LeafOfLines(1);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_OWNS_DESC, Desc(leaf, 0)), 1);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_OWNS_DESC, Desc(other, 0)), 0);
    // A null curve is not owned.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_OWNS_DESC, nullptr), 0);
}

TEST_F(NurbsCurveKindTest, OnlyTheMasterSideOfAJoinDragsTheOtherEnd)
{
    kglLeaf* leaf = LeafOfLines(2);
    kglLKLD_NurbsCurveDesc *a = Desc(leaf, 0), *b = Desc(leaf, 1);
    // Set takes the other curve, its end (0 first, 1 last) and the master flag, and each join is
    // set up from both sides.
    a->rgJoin[0].Set(b, 1, 1);  // a's first point masters b's last
    b->rgJoin[1].Set(a, 0, 0);
    for (int point : {0, 3})    // a's first, b's last
        leaf->SendKernel(LK_MSG_SET_POINT_FLAG, point, 1);
    kglFastMesh<kglVector4*> points;
    ASSERT_EQ(leaf->SendKernel(LK_MSG_GET_SELECTED, &points), 1);
    ASSERT_EQ(points.GetCount(), 2u);
    *points[0] = kglVector4(5, 5, 5, 1);
    *points[1] = kglVector4(9, 9, 9, 1);
    leaf->SendKernel(LK_MSG_POINTS_MOVED);
    EXPECT_EQ(b->mshPoints[1].x, 5);  // dragged by the master
    EXPECT_EQ(a->mshPoints[0].x, 5);  // the slave's move is not copied back
    // Releasing empties the list of handed-out point addresses.
    leaf->SendKernel(LK_MSG_RELEASE_SELECTED);
    EXPECT_EQ(static_cast<LK_NurbsCurve*>(leaf->kernel)->mshSelPoints.GetCount(), 0u);
}

// The world's point box reads the addresses the kind hands out, under the leaf's matrix.
TEST_F(NurbsCurveKindTest, PointBoxOfTheWorldSpansTheSelectedPointsOnly)
{
    kglLeaf* leaf = LeafOfLines(3);
    // With the leaf shifted 10 in x, the selected points (0, 1, 0) and (2, 0, 0) span x 10 to 12
    // and y 0 to 1.
    leaf->matrix.Translate(kglVector4(10, 0, 0, 1));
    for (int point : {1, 4})  // line 0's end (0, 1, 0) and line 2's start (2, 0, 0)
        leaf->SendKernel(LK_MSG_SET_POINT_FLAG, point, 1);
    kglBBox box;
    world.GetNodeBoundingBox(leaf, NODE_BOX_POINTS, &box);
    EXPECT_EQ(box.vMin.x, 10);
    EXPECT_EQ(box.vMax.x, 12);
    EXPECT_EQ(box.vMin.y, 0);
    EXPECT_EQ(box.vMax.y, 1);
    // Building the point box releases the handed-out addresses again.
    EXPECT_EQ(static_cast<LK_NurbsCurve*>(leaf->kernel)->mshSelPoints.GetCount(), 0u);  // released
}

// Tools and pages that follow a leaf register with its world; both NURBS kinds tell them.
TEST_F(NurbsCurveKindTest, InvalidatingALeafTellsTheWorldsHandlers)
{
    for (int kind : {kCurveKind, 1}) {
        kglLeaf* leaf = AddLeaf(kind);
        // The changed flag is cleared first, so the flag seen afterwards must have been set by the
        // invalidate.
        leaf->leafFlags &= ~uint32_t(LEAF_FLAG_CHANGED);
        kglTestWorldLog log(&world);
        // Exactly one LEAF_CHANGED broadcast, naming this leaf, is expected per kind.
        leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
        EXPECT_TRUE(leaf->leafFlags & LEAF_FLAG_CHANGED) << kind;
        const kglTestWorldLog::Broadcast changed{WORLD_BROADCAST_LEAF_CHANGED, leaf};
        EXPECT_EQ(log.broadcasts, std::vector<kglTestWorldLog::Broadcast>{changed}) << kind;
    }
}

// Many kernels marked in one call end up as the message marks each one; the run stops at the
// first kernel of another kind, whose own batch form takes none.
TEST_F(NurbsCurveKindTest, MarkingManyCurvesAtOnceMarksEachAsTheMessageDoes)
{
    // Each cache the message touches is reset, so both groups of leaves start from the same state.
    auto stale = [](kglLeaf* leaf) {
        leaf->leafFlags &= ~uint32_t(LEAF_FLAG_CHANGED);
        Data(leaf).nCacheFlags = 0;
        for (kglLKLD_NurbsCurveDesc* c : Data(leaf).mshpCurves)
            c->nDrawState = c->nTessState = 0;
    };
    std::vector<kglLeaf*> told, batched;
    for (int i = 0; i < 3; i++) {
        told.push_back(LeafOfLines(2));
        batched.push_back(LeafOfLines(2));
    }
    // The surface leaf is of another kind and is placed last to end the run.
    kglLeaf* surface = AddLeaf(kSurfKind);
    for (kglLeaf* leaf : told)
        stale(leaf);
    for (kglLeaf* leaf : batched)
        stale(leaf);

    std::vector<kglTestWorldLog::Broadcast> toldBroadcasts;
    {
        kglTestWorldLog toldLog(&world);
        for (kglLeaf* leaf : told)
            leaf->SendKernel(LK_MSG_ALL_POINTS_MOVED);
        toldBroadcasts = toldLog.broadcasts;
    }
    kglTestWorldLog batchLog(&world);
    kglLeafKernel* kernels[] = {batched[0]->kernel, batched[1]->kernel, batched[2]->kernel, surface->kernel};
    // The three curve kernels are marked and counted, and the run stops at the surface. The
    // surface's own batch form marks none and returns 0.
    EXPECT_EQ(kernels[0]->MarkAllPointsMoved(kernels, 4), 3u);
    EXPECT_EQ(kernels[3]->MarkAllPointsMoved(kernels + 3, 1), 0u);

    // Each batched leaf must end with the same flags, cache flags, draw and tessellation states,
    // and broadcast codes as the leaf marked by message.
    for (size_t i = 0; i < told.size(); i++) {
        EXPECT_EQ(batched[i]->leafFlags, told[i]->leafFlags) << i;
        EXPECT_EQ(Data(batched[i]).nCacheFlags, Data(told[i]).nCacheFlags) << i;
        // Marking drops any held bodies.
        EXPECT_EQ(Data(batched[i]).pPKBodies, nullptr) << i;
        for (int c = 0; c < 2; c++) {
            EXPECT_EQ(Desc(batched[i], c)->nDrawState, Desc(told[i], c)->nDrawState) << i;
            EXPECT_EQ(Desc(batched[i], c)->nTessState, Desc(told[i], c)->nTessState) << i;
        }
        EXPECT_EQ(batchLog.broadcasts[i].node, batched[i]) << i;
        EXPECT_EQ(batchLog.broadcasts[i].code, toldBroadcasts[i].code) << i;
    }
    EXPECT_EQ(batchLog.broadcasts.size(), toldBroadcasts.size());
    EXPECT_TRUE(told[0]->leafFlags & LEAF_FLAG_CHANGED);
    // Marking leaves each curve's tessellation state at -1 and the leaf flagged as changed.
    EXPECT_EQ(Desc(told[0], 0)->nTessState, -1);
}

TEST_F(NurbsCurveKindTest, HandedOutPointsOfARemovedCurveDragNothing)
{
    kglLeaf* leaf = LeafOfLines(2);
    kglLKLD_NurbsCurveDesc *a = Desc(leaf, 0), *b = Desc(leaf, 1);
    // b's last point is joined to a's first as master. Point 3, b's last, is handed out and then
    // cut from b's point list.
    b->rgJoin[1].Set(a, 0, 1);
    leaf->SendKernel(LK_MSG_SET_POINT_FLAG, 3, 1);
    kglFastMesh<kglVector4*> points;
    ASSERT_EQ(leaf->SendKernel(LK_MSG_GET_SELECTED, &points), 1);
    b->mshPoints.SetCount(1, 0);  // the handed-out point is gone
    // Moving after the point is gone, and again after b is removed, must not drag a's first point,
    // so its y stays 0.
    leaf->SendKernel(LK_MSG_POINTS_MOVED);
    leaf->SendKernel(LK_MSG_REMOVE_DESC, b);
    leaf->SendKernel(LK_MSG_POINTS_MOVED);
    EXPECT_EQ(a->mshPoints[0].y, 0);
}

TEST_F(NurbsCurveKindTest, MarksBeyondTheLastPointAreRefused)
{
    kglLeaf* leaf = LeafOfLines(2);
    // Two lines hold points 0 to 3, so index 4 is refused.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_SET_POINT_FLAG, 4, 1), 0);
    // The flag value is stored as given, not just 0 or 1, and it counts as one selected point.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_SET_POINT_FLAG, 3, 7), 1);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_POINT_FLAG, 3), 7);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_POINT_FLAG, 4), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_COUNT_SELECTED), 1);
    kglFastMesh<unsigned char> marks;
    ASSERT_EQ(leaf->SendKernel(LK_MSG_GET_POINT_FLAGS, &marks), 1);
    // The marks list holds one entry for each of the leaf's points.
    ASSERT_EQ(marks.GetCount(), 4u);
    EXPECT_EQ(marks[3], 7);
}

TEST_F(NurbsCurveKindTest, AnOffsetForPointFiveOfCurveThreeMakesFourEntries)
{
    kglLeaf* leaf = LeafOfLines(4);
    // The offset names curve 3 and point 5. The offset list grows to 4 entries, with entries 0 to
    // 2 left empty.
    kglPointOffset offset{3, 5, {0.5, 0, 0, 1}};
    leaf->SendKernel(LK_MSG_SET_OFFSET, &offset);
    const auto& entries = Data(leaf).smshOffsets;
    ASSERT_EQ(entries.GetCount(), 4u);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(entries[i].GetCount(), 0u);
    // Entry 3 is padded with zero offsets up to index 5, even though each line has only 2 points.
    ASSERT_EQ(entries[3].GetCount(), 6u);
    for (uint32_t j = 0; j < 5; j++)
        EXPECT_EQ(entries[3][j].x, 0);
    EXPECT_EQ(entries[3][5].x, 0.5);
}

// Tools reading straight inputs see the span as drawn: offsets applied, in their own frame.
TEST_F(NurbsCurveKindTest, TheLeafSegmentIsTheFirstSpanWithItsOffsetsInTheTargetsFrame)
{
    kglLeaf* leaf = LeafOfLines(2);
    // A z offset of 2 is placed on curve 1's end, point 1 of that curve.
    kglPointOffset offset{1, 1, {0, 0, 2, 1}};
    leaf->SendKernel(LK_MSG_SET_OFFSET, &offset);
    kglVector4 a, b;
    // a gets curve 1's end with its offset, (1, 1, 2). b gets its start, (1, 0, 0).
    ASSERT_EQ(kglGetLeafSegment(&a, leaf, 1, nullptr, &b), 1);
    EXPECT_EQ(b, (kglVector4{1, 0, 0, 1}));
    EXPECT_EQ(a, (kglVector4{1, 1, 2, 1}));
    kglLeaf* target = CurveLeaf();
    target->matrix.Translate({0, 0, 5, 1});
    ASSERT_EQ(kglGetLeafSegment(&a, leaf, 1, target, &b), 1);
    // In the frame of a target shifted 5 in z, the end's z becomes 2 - 5 = -3.
    EXPECT_EQ(a, (kglVector4{1, 1, -3, 1}));
    const struct {
        kglLeaf* leaf;
        int curve;
    } refused[] = {{leaf, 2}, {AddLeaf(kSurfKind), 0}, {nullptr, 0}};
    for (const auto& r : refused) {
        EXPECT_EQ(kglGetLeafSegment(&a, r.leaf, r.curve, nullptr, &b), 0);
        EXPECT_EQ(a, (kglVector4{0, 0, 0, 1}));
        EXPECT_EQ(b, (kglVector4{0, 0, 0, 1}));
    }
}

TEST_F(NurbsCurveKindTest, EffectivePointsAreTheCurvesOwnWithoutOffsets)
{
    kglLeaf* leaf = LeafOfLines(2);
    kglOffsetPoints points{1};
    // With no offsets the answer is the address of the curve's own point list.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_OFFSET_POINTS, &points), kglMsgArg(&Desc(leaf, 1)->mshPoints));
    kglPointOffset offset{1, 0, {0, 0, 2, 1}};
    leaf->SendKernel(LK_MSG_SET_OFFSET, &offset);
    auto* moved = reinterpret_cast<kglFastMesh<kglVector4>*>(leaf->SendKernel(LK_MSG_GET_OFFSET_POINTS, &points));
    // With an offset, the moved points are written into the caller's points.points and the curve
    // itself is untouched.
    ASSERT_EQ(moved, &points.points);
    EXPECT_EQ((*moved)[0].z, 2);
    EXPECT_EQ((*moved)[1].z, 0);
    EXPECT_EQ(Desc(leaf, 1)->mshPoints[0].z, 0);
    // Applying writes the offsets into the curve's points and clears the offset list.
    leaf->SendKernel(LK_MSG_APPLY_OFFSETS);
    EXPECT_EQ(Desc(leaf, 1)->mshPoints[0].z, 2);
    EXPECT_EQ(Data(leaf).smshOffsets.GetCount(), 0u);
}

TEST_F(NurbsCurveKindTest, ApplyingNoOffsetsInvalidatesNothing)
{
    kglLeaf* leaf = LeafOfLines(1);
    // Flags are cleared so that any change flag seen afterwards would come from the apply, which
    // has nothing to do here.
    leaf->leafFlags = 0;
    leaf->SendKernel(LK_MSG_APPLY_OFFSETS);
    EXPECT_EQ(leaf->leafFlags & LEAF_FLAG_CHANGED, 0u);
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    EXPECT_NE(leaf->leafFlags & LEAF_FLAG_CHANGED, 0u);
}

TEST_F(NurbsCurveKindTest, TheBoxIsKeptForTheSameMatrixUntilInvalidated)
{
    kglLeaf* leaf = LeafOfLines(2);
    kglBBox box;
    // The first box is cached for the null matrix.
    leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, nullptr);
    EXPECT_EQ(box.vMax.x, 1);
    Desc(leaf, 1)->mshPoints[0].x = 7;  // not announced: the cached box stays
    kglBBox again;
    leaf->SendKernel(LK_MSG_BOUNDING_BOX, &again, nullptr);
    EXPECT_EQ(again.vMax.x, 1);
    kglMatrix44 shifted;
    shifted.m[12] = 10;
    kglBBox moved;
    // A different matrix makes the box be computed again, which now sees the changed x 7: 7 + 10
    // gives 17.
    leaf->SendKernel(LK_MSG_BOUNDING_BOX, &moved, &shifted);
    EXPECT_EQ(moved.vMax.x, 17);
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    kglBBox fresh;
    // After the invalidate, the box for the null matrix is computed again and reaches x 7.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_BOUNDING_BOX, &fresh, nullptr), 1);
    EXPECT_EQ(fresh.vMax.x, 7);
}

TEST_F(NurbsCurveKindTest, DeleteUnselectedNeedsSomeOfEach)
{
    kglLeaf* leaf = LeafOfLines(3);
    // Deleting needs both selected and unselected curves. With none selected or all selected it
    // answers 0 and removes nothing.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DELETE_UNSELECTED), 0);
    leaf->SendKernel(LK_MSG_SELECT_ALL_DESCS, 1, 1);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DELETE_UNSELECTED), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT), 3);
    leaf->SendKernel(LK_MSG_TOGGLE_DESC, Desc(leaf, 1));
    EXPECT_EQ(leaf->SendKernel(LK_MSG_COUNT_SELECTED_DESCS), 2);
    // Only curve 1 was unselected, so the lines at x 0 and x 2 remain.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DELETE_UNSELECTED), 1);
    ASSERT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT), 2);
    EXPECT_EQ(Desc(leaf, 1)->mshPoints[0].x, 2);
}

TEST_F(NurbsCurveKindTest, ALeafIsDegenerateWhenNoCurveHasLength)
{
    kglLeaf* leaf = CurveLeaf();
    // An empty leaf counts as degenerate.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_IS_DEGENERATE), 1);
    Data(leaf).Append(NewLine({0, 0, 0, 1}, {0.0005, 0.0005, 0, 1}));
    // A line about 0.0007 long still counts as having no length. Adding a unit line makes the leaf
    // non-degenerate.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_IS_DEGENERATE), 1);
    Data(leaf).Append(NewLine({0, 0, 0, 1}, {1, 0, 0, 1}));
    EXPECT_EQ(leaf->SendKernel(LK_MSG_IS_DEGENERATE), 0);
}

// Tangent snaps give (end, neighbour) pairs of open curves only.
TEST_F(NurbsCurveKindTest, TangentSnapsSkipPeriodicCurvesAndGiveALineOnePair)
{
    struct Case {
        kglLKLD_NurbsCurveDesc* curve;
        intptr_t appended;
    } cases[] = {{NewCubic(true), 0}, {NewLine({0, 0, 0, 1}, {1, 0, 0, 1}), 2}, {NewCubic(false), 4}};
    for (const Case& c : cases) {
        kglLeaf* leaf = CurveLeaf();
        Data(leaf).Append(c.curve);
        kglFastMesh<kglVector4> snaps;
        EXPECT_EQ(leaf->SendKernel(LK_MSG_SNAP_TANGENTS, &snaps), c.appended);
        EXPECT_EQ(snaps.GetCount(), uint32_t(c.appended));
    }
}

TEST_F(NurbsCurveKindTest, EndSnapsTakeEveryPointOfAPolylineAndTheEndsOfOthers)
{
    kglLeaf* leaf = CurveLeaf();
    // The order 2 curve through three points gives all three. The cubic gives only its two ends,
    // the last at x 3: 5 in all.
    Data(leaf).Append(kglNewTestCurve({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, {0, 0, 1, 2, 2}, 2));
    Data(leaf).Append(NewCubic(false));
    kglFastMesh<kglVector4> snaps;
    EXPECT_EQ(leaf->SendKernel(LK_MSG_SNAP_END_POINTS, &snaps), 5);
    EXPECT_EQ(snaps[4].x, 3);
}

TEST_F(NurbsCurveKindTest, TangentPickReachesFourHundredUnits)
{
    kglLeaf* leaf = CurveLeaf();
    Data(leaf).Append(NewLine({0, 0, 0, 1}, {1, 0, 0, 1}));
    kglVector4 hit;
    // The first vector lies 399 units from the line and is still in reach. The hit is reported at
    // (5, 0), past the segment's end.
    const kglVector4 near[2] = {{5, 0, 399, 1}, {0, 1, 0, 0}};
    EXPECT_EQ(leaf->SendKernel(LK_MSG_PICK_TANGENT, near, &hit), 1);
    EXPECT_NEAR(hit.x, 5, 1e-12);
    EXPECT_NEAR(hit.y, 0, 1e-12);
    const kglVector4 far[2] = {{5, 0, 400, 1}, {0, 3, 0, 0}};
    // At 400 units the pick is refused.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_PICK_TANGENT, far, &hit), 0);
}

// Two curves cross the ray: the one met first along it is picked, in world coordinates.
TEST_F(NurbsCurveKindTest, TheRayPicksTheCrossingNearestAlongIt)
{
    kglLeaf* leaf = CurveLeaf();
    // m[14] shifts the leaf by 1 in z, so both curves lie in the plane z = 1 in world coordinates.
    leaf->matrix.m[14] = 1;
    Data(leaf).Append(NewLine({0, 3, 0, 1}, {2, 3, 0, 1}));
    Data(leaf).Append(NewCubic(false));  // crosses x = 1.5 at y = 0.75
    kglVector4 hit;
    // Going up from y -5, the ray meets the cubic at y 0.75 before the line at y 3.
    const kglVector4 ray[2] = {{1.5, -5, 1, 1}, {0, 4, 0, 0}};
    ASSERT_EQ(leaf->SendKernel(LK_MSG_PICK_RAY, ray, &hit), 1);
    EXPECT_NEAR(hit.x, 1.5, 1e-6);
    EXPECT_NEAR(hit.y, 0.75, 1e-6);
    EXPECT_NEAR(hit.z, 1, 1e-12);
    // Coming down from y 9, the line at y 3 is met first.
    const kglVector4 back[2] = {{1.5, 9, 1, 1}, {0, -1, 0, 0}};
    ASSERT_EQ(leaf->SendKernel(LK_MSG_PICK_RAY, back, &hit), 1);
    EXPECT_NEAR(hit.y, 3, 1e-6);
    // A ray 0.01 off the curves' plane meets neither curve.
    const kglVector4 miss[2] = {{1.5, -5, 1.01, 1}, {0, 1, 0, 0}};
    EXPECT_EQ(leaf->SendKernel(LK_MSG_PICK_RAY, miss, &hit), 0);
}

TEST_F(NurbsCurveKindTest, MergingCarriesSelectedCurvesAndTheirJoinsAcrossFrames)
{
    kglLeaf* target = LeafOfLines(1);
    kglLeaf* source = LeafOfLines(3);
    // Target shifted 1 in x and source shifted 2 in y. The copies are moved into the target's
    // frame so they stay at the same world place.
    target->matrix.m[12] = 1;
    source->matrix.m[13] = 2;
    kglLKLD_NurbsCurveDesc *a = Desc(source, 0), *b = Desc(source, 1), *c = Desc(source, 2);
    a->rgJoin[1].Set(b, 0, 1);
    a->rgJoin[0].Set(c, 1, 1);
    a->bSelected = b->bSelected = 1;
    // The merge answers 0, and the two selected curves are appended after the target's own line.
    EXPECT_EQ(target->SendKernel(LK_MSG_MERGE_SELECTED, source), 0);
    ASSERT_EQ(Data(target).mshpCurves.GetCount(), 3u);
    kglLKLD_NurbsCurveDesc *a2 = Desc(target, 1), *b2 = Desc(target, 2);
    EXPECT_EQ(a2->mshPoints[0].x, -1);  // same place in space
    EXPECT_EQ(a2->mshPoints[0].y, 2);
    // The join between a and b is remapped onto the copies and keeps its master flag. a's join to
    // the unselected c is dropped.
    EXPECT_EQ(a2->rgJoin[1].pCurve, b2);
    EXPECT_EQ(a2->rgJoin[1].bMaster, 1);
    EXPECT_EQ(a2->rgJoin[0].pCurve, nullptr);  // c was not copied
}

TEST_F(NurbsCurveKindTest, CopiesAndClonesCarryTheCurves)
{
    kglLeaf* leaf = LeafOfLines(2);
    auto* clone = reinterpret_cast<LK_NurbsCurve*>(leaf->SendKernel(LK_MSG_CLONE));
    ASSERT_NE(clone, nullptr);
    // A clone belongs to no leaf and must be released by message.
    EXPECT_EQ(clone->pLeaf, nullptr);
    EXPECT_EQ(clone->lkldData.mshpCurves.GetCount(), 2u);
    kglLeaf* other = CurveLeaf();
    kglTestWorldLog log(&world);
    EXPECT_EQ(other->SendKernel(LK_MSG_COPY_FROM, clone), 1);
    EXPECT_EQ(Data(other).mshpCurves.GetCount(), 2u);
    // Copying into a leaf announces each curve as an added entity.
    EXPECT_EQ(log.events.size(), 2u);  // both announced
    clone->Send(LK_MSG_RELEASE);
}

class NurbsCurveBodiesTest : public NurbsCurveKindTest {
protected:
    // A leaf of one line holding a copy of a 1 x 2 x 3 block as its bodies.
    kglLeaf* LeafWithBlock()
    {
        kglLeaf* leaf = LeafOfLines(1);
        int block = 0;
        // The block is created in the session, handed to the leaf, and the caller's own block
        // deleted, so the leaf must keep bodies of its own.
        EXPECT_EQ(PK_BODY_create_solid_block(1, 2, 3, nullptr, &block), 0);
        leaf->SendKernel(LK_MSG_SET_PK_BODIES, &block, 1);
        PK_ENTITY_delete(1, &block);
        return leaf;
    }

    // The session keeps the modelling kernel available for the life of each test.
    kglBridgeKernelSession session;
};

TEST_F(NurbsCurveBodiesTest, InvalidatingWithBitThreeKeepsTheBodiesUnlessOffsetsArePending)
{
    kglLeaf* leaf = LeafWithBlock();
    ASSERT_NE(Data(leaf).pPKBodies, nullptr);
    // Invalidating with value 8 keeps the bodies while no offsets are pending.
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 8);
    ASSERT_NE(Data(leaf).pPKBodies, nullptr);
    kglPointOffset offset{0, 1, {0, 0, 1, 1}};
    leaf->SendKernel(LK_MSG_SET_OFFSET, &offset);  // invalidates without bit 3
    EXPECT_EQ(Data(leaf).pPKBodies, nullptr);
    leaf = LeafWithBlock();
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    // A plain invalidate drops them.
    EXPECT_EQ(Data(leaf).pPKBodies, nullptr);
}

TEST_F(NurbsCurveBodiesTest, HandedOutBodiesAreMovedCopies)
{
    kglLeaf* leaf = LeafWithBlock();
    kglMatrix44 turn;  // a quarter turn about z, doubled, and shifted
    // Scaling by 2 in every axis multiplies the volume by 8: the 1 x 2 x 3 block of 6 becomes 48.
    turn.m[0] = 0, turn.m[1] = 2, turn.m[4] = -2, turn.m[5] = 0, turn.m[10] = 2, turn.m[12] = 5;
    auto* copies = reinterpret_cast<int32_t*>(leaf->SendKernel(LK_MSG_GET_PK_BODIES, &turn));
    ASSERT_NE(copies, nullptr);
    // The array starts with the body count, followed by the ids of the copied bodies.
    ASSERT_EQ(copies[0], 1);
    EXPECT_NE(copies[1], Data(leaf).pPKBodies[1]);
    EXPECT_NEAR(kglTestKernelSession::Volume(copies[1]), 48, 1e-9);
    EXPECT_NEAR(kglTestKernelSession::Volume(Data(leaf).pPKBodies[1]), 6, 1e-9);
    // The copies belong to the caller and are freed with kglFreePKEntities, while the leaf's own
    // body keeps volume 6.
    kglFreePKEntities(copies);
}

TEST_F(NurbsCurveBodiesTest, WithoutBodiesOrAnExportNothingIsHandedOut)
{
    kglLeaf* leaf = LeafOfLines(1);
    // A leaf that never had bodies hands out 0 and does not gain any.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_PK_BODIES, nullptr), 0);
    EXPECT_EQ(Data(leaf).pPKBodies, nullptr);
}

}  // namespace
