// The snapping engine's operations and the screen positions of its candidates.
#include "scene/draw/kglSnap.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

#include <gtest/gtest.h>

namespace {

TEST(kglSnapTest, GridSnapsToNearestLineOfTheCurrentLevel)
{
    kglSnap snap;
    snap.flags = SNAP_GRID;
    snap.currentLevel = 1;  // spacing 1
    // Halves round away from zero: 2.5 goes to 3 and -2.5 to -3.
    const struct { double in, out; } cases[] = {{2.4, 2}, {2.6, 3}, {2.5, 3}, {-2.5, -3}, {-2.4, -2}};
    for (const auto& c : cases) {
        double x = c.in, y = c.in, z = c.in;
        snap.SnapToGrid(&x, &y, &z);
        EXPECT_EQ(x, c.out) << c.in;
        EXPECT_EQ(y, c.out) << c.in;
        EXPECT_EQ(z, c.out) << c.in;
    }
    // Moving the level's origin by 0.5 shifts its lines, so 2.4 now goes to 2.5.
    snap.levels[1].origin = {0.5, 0.5, 0.5, 1};
    double x = 2.4, y = 2.4, z = 2.4;
    snap.SnapToGrid(&x, &y, &z);
    EXPECT_EQ(x, 2.5);
}

TEST(kglSnapTest, GridLeavesPointAloneWhenItCannotSnap)
{
    kglSnap snap;
    snap.flags = SNAP_GRID;
    snap.currentLevel = 1;
    // A spacing of 0.0005 is too fine to snap to, so the point stays.
    snap.levels[1].spacing = {0.0005, 0.0005, 0.0005, 1};
    double x = 2.4, y = 2.4, z = 2.4;
    snap.SnapToGrid(&x, &y, &z);
    EXPECT_EQ(x, 2.4);

    snap.levels[1].spacing = {1, 1, 1, 1};
    // Level 4 also leaves the point alone.
    snap.currentLevel = 4;
    snap.SnapToGrid(&x, &y, &z);
    EXPECT_EQ(x, 2.4);

    snap.currentLevel = 1;
    // Without SNAP_GRID in the flags the grid is not used.
    snap.flags = SNAP_STEP_A;
    snap.SnapToGrid(&x, &y, &z);
    EXPECT_EQ(x, 2.4);
}

TEST(kglSnapTest, StepsSnapOnlyUnderTheirFlags)
{
    kglSnap snap;  // step A 5, only step A on
    double v = 7.4, w = 7.6;
    // With the default step of 5, 7.4 goes down to 5 and 7.6 up to 10.
    snap.SnapStepA(&v);
    snap.SnapStepA(&w);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(w, 10);

    double b = 0.26, c = 0.26;
    snap.SnapStepB(&b);
    snap.SnapStepC(&c);
    // Steps B and C are off by default, so both values stay.
    EXPECT_EQ(b, 0.26);
    EXPECT_EQ(c, 0.26);
    snap.flags = SNAP_STEP_B | SNAP_STEP_C;
    // Step C of 0.0005 is too fine, so only B moves its value, to 0.3.
    snap.stepC = 0.0005;
    snap.SnapStepB(&b);
    snap.SnapStepC(&c);
    EXPECT_NEAR(b, 0.3, 1e-12);
    EXPECT_EQ(c, 0.26);
}

TEST(kglSnapTest, NegativeStepSnapsLikeItsMagnitude)
{
    // A step of -1 rounds as a step of 1 would.
    EXPECT_EQ(kglSnapToStep(2.4, -1, 0), 2);
    EXPECT_EQ(kglSnapToStep(2.6, -1, 0), 3);
}

TEST(kglSnapTest, PointAtPixelNeedsLessThanSixteenPixelsOnBothAxes)
{
    kglSnap snap;
    snap.points.Append({1, 2, 3, 1});
    snap.screenPoints.Append({100, 100});
    kglVector4 found{0, 0, 0, 1};
    // 115 and 85 are each 15 pixels from 100, still inside; 16 on either axis is out.
    EXPECT_EQ(snap.FindPointAtPixel(115, 85, &found), 1);
    EXPECT_EQ(found.y, 2);
    EXPECT_EQ(snap.FindPointAtPixel(116, 100, &found), 0);
    EXPECT_EQ(snap.FindPointAtPixel(100, 84, &found), 0);
    // A screen list longer than the candidates is not read past them.
    snap.screenPoints.Append({300, 300});
    EXPECT_EQ(snap.FindPointAtPixel(300, 300, &found), 0);
}

TEST(kglSnapTest, SegmentNearestOnScreenGivesThePointNearestThePickLine)
{
    kglSnap snap;
    snap.flags = SNAP_SEGMENTS;
    // Two world segments along x at y = 0 and y = 5, seen at screen rows 10 and 50.
    const kglVector4 world[] = {{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 5, 0, 1}, {10, 5, 0, 1}};
    const kglVector2 screen[] = {{0, 10}, {100, 10}, {0, 50}, {100, 50}};
    // Segments are stored as consecutive start and end points, in a world list and a screen list
    // that must be the same length.
    for (const auto& p : world) snap.segments.Append(p);
    snap.screenSegments.Append(screen[0]);

    const kglVector4 pick[2] = {{3, 4, 10, 1}, {0, 0, -1, 1}};
    kglVector4 point, start;
    // With fewer screen points than world points nothing is matched.
    EXPECT_EQ(snap.SnapToSegment({30, 45}, pick, &point, &start), 0);  // one screen point only

    for (int i = 1; i < 4; i++) snap.screenSegments.Append(screen[i]);
    // The pick point (30, 45) is nearest screen row 50, the segment at y 5; the pick line runs
    // down z through x 3, so the point is (3, 5, 0) and start is that segment's first end.
    ASSERT_EQ(snap.SnapToSegment({30, 45}, pick, &point, &start), 1);
    EXPECT_NEAR(point.x, 3, 1e-9);
    EXPECT_NEAR(point.y, 5, 1e-9);
    EXPECT_NEAR(point.z, 0, 1e-9);
    EXPECT_EQ(start.y, 5);

    const kglVector4 parallel[2] = {{3, 4, 10, 1}, {1, 0, 0, 1}};
    // A pick line running along the segments meets none; a pick point far from every line, or no
    // segment flag, also yields 0.
    EXPECT_EQ(snap.SnapToSegment({30, 45}, parallel, &point, nullptr), 0);
    EXPECT_EQ(snap.SnapToSegment({30, 2000}, pick, &point, nullptr), 0);  // every line too far
    snap.flags = 0;
    EXPECT_EQ(snap.SnapToSegment({30, 45}, pick, &point, nullptr), 0);
}

TEST(kglSnapTest, WorldProjectsCandidatesThroughTheView)
{
    kglWorld world;
    kglSnap* snap = world.GetSnap();
    snap->points.Append({0.52, -0.51, 0, 1});
    snap->points.Append({-1.05, 0, 0, 1});
    snap->points.Append({1e300, 0, 0, 1});
    snap->segments.Append({0.52, -0.51, 0, 1});
    snap->segments.Append({-1.05, 0, 0, 1});
    kglLX_ViewXform xform;  // identity
    xform.halfWidth = 32;
    xform.halfHeight = 24;
    // With an identity view a point maps to half size plus coordinate times half size: 32 + 0.52 *
    // 32 = 48.64 and 24 - 0.51 * 24 = 11.76. Points are cut toward zero, so 48, 11, and -1.6
    // becomes -1; a coordinate too large for an int gives INT32_MAX. Segment ends keep the
    // fraction.
    EXPECT_EQ(world.ProjectSnapCandidates(xform), 1);
    ASSERT_EQ(snap->screenPoints.GetCount(), 3u);
    EXPECT_EQ(snap->screenPoints[0].x, 48);
    EXPECT_EQ(snap->screenPoints[0].y, 11);
    EXPECT_EQ(snap->screenPoints[1].x, -1);
    EXPECT_EQ(snap->screenPoints[1].y, 24);
    EXPECT_EQ(snap->screenPoints[2].x, INT32_MAX);
    ASSERT_EQ(snap->screenSegments.GetCount(), 2u);
    EXPECT_NEAR(snap->screenSegments[0].x, 48.64, 1e-9);
    EXPECT_NEAR(snap->screenSegments[1].x, -1.6, 1e-9);
}

}  // namespace

namespace {

// A message number only this test kernel answers.
constexpr uint32_t kSnapAlongLine = 42;

// A kind that answers each snapping list with one point whose x tells the message apart, and
// snaps along any line.
class SnapKernel final : public kglLeafKernel
{
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        // The first argument is read as a point list for the list messages; the line message reads
        // it as two points instead.
        auto* list = reinterpret_cast<kglFastMesh<kglVector4>*>(a);
        switch (message) {
        case LK_MSG_RELEASE:
            delete this;
            return 1;
        case LK_MSG_ENUM_POINTS:
        case LK_MSG_SNAP_POINTS_2:
        case LK_MSG_SNAP_SPECIAL:
            // x carries the message number, so the order of the kinds of point can be read back.
            list->Append({double(message), 0, 0, 1});
            return 1;
        case LK_MSG_SNAP_SEGMENTS:
            list->Append({0, 0, 0, 1});
            list->Append({1, 0, 0, 1});
            return 2;
        case kSnapAlongLine: {
            // Snaps one unit along the line, answering a weight the caller must not keep.
            const auto* line = reinterpret_cast<const kglVector4*>(a);
            kglVector4 on = line[0] + line[1];
            on.w = 0;
            *reinterpret_cast<kglVector4*>(b) = on;
            return 1;
        }
        }
        return DefaultProc(message, a, b);
    }
};

class kglSnapCandidatesTest : public ::testing::Test
{
protected:
    // Every leaf sits 10 up in y, so points moved by its matrix can be told from those that were
    // not.
    kglLeaf* AddLeaf(uint32_t flags)
    {
        auto* leaf = new kglLeaf;
        leaf->kernel = new SnapKernel;
        leaf->leafFlags = flags;
        leaf->matrix.Translate({0, 10, 0, 1});
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }
    std::vector<double> PointXs() const
    {
        std::vector<double> xs;
        for (const auto& p : snap->points) xs.push_back(p.x);
        return xs;
    }

    kglWorld world;
    kglSnap* snap = world.GetSnap();
};

TEST_F(kglSnapCandidatesTest, ObjectPointsAndSegmentsComeFromShownLeaves)
{
    AddLeaf(0);
    // Hidden, ghosted and consumed leaves are added to show they give no points of their own.
    for (uint32_t skipped : {LEAF_FLAG_HIDDEN, LEAF_FLAG_GHOSTED, LEAF_FLAG_CONSUMED}) AddLeaf(skipped);
    snap->flags = SNAP_OBJECT_POINTS | SNAP_SEGMENTS;
    EXPECT_EQ(world.UpdateSnapCandidates(), 1);
    // Every node's origin (root and four leaves), then the shown leaf's own point, moved by
    // its matrix; no further points while object points are on.
    EXPECT_EQ(PointXs(), (std::vector<double>{0, 0, LK_MSG_ENUM_POINTS, 0, 0, 0}));
    // The shown leaf's own point carries its matrix's 10 in y.
    EXPECT_EQ(snap->points[2].y, 10);
    ASSERT_EQ(snap->segments.GetCount(), 2u);
    EXPECT_EQ(snap->segments[1].y, 0);  // segments stay as the kind gave them

    snap->flags = SNAP_SEGMENTS | SNAP_SPECIAL_POINTS;
    // The lists are rebuilt, not added to: only three points remain, the kind's two answers and
    // one at x 0.
    world.UpdateSnapCandidates();
    EXPECT_EQ(PointXs(), (std::vector<double>{LK_MSG_SNAP_POINTS_2, LK_MSG_SNAP_SPECIAL, 0}));
}

TEST_F(kglSnapCandidatesTest, LeavesOnHiddenLayersOfferNothing)
{
    kglLayer layer;
    layer.hidden = 1;
    kglLeaf* leaf = AddLeaf(0);
    leaf->layer = &layer;
    snap->flags = SNAP_SEGMENTS;
    world.UpdateSnapCandidates();
    EXPECT_EQ(snap->segments.GetCount(), 0u);
    EXPECT_EQ(snap->points.GetCount(), 0u);
    // The layer is local to this test while the world keeps the leaf, so the leaf is detached
    // before the layer goes out of scope.
    leaf->layer = nullptr;
}

}  // namespace

// The object snap is the kernel's answer with weight 1; no leaf, or a leaf that does not snap,
// leaves the point alone.
TEST_F(kglSnapCandidatesTest, ObjectSnapTakesTheKernelsPointAlongTheLine)
{
    const kglVector4 line[2] = {{1, 2, 3, 1}, {0, 0, -1, 0}};
    kglVector4 point{9, 9, 9, 1};
    // The kernel gives (1,2,3) plus (0,0,-1) with weight 0; the point comes back as (1,2,2) with
    // weight 1.
    ASSERT_TRUE(kglSnapOntoObject(AddLeaf(0), line, point));
    EXPECT_EQ(point, (kglVector4{1, 2, 2, 1}));
    kglVector4 kept{9, 9, 9, 1};
    EXPECT_FALSE(kglSnapOntoObject(nullptr, line, kept));
    auto* plain = new kglLeaf;
    world.GetRootGroup()->AddChild(plain);
    // A leaf with the default kernel does not snap, and the point is left as it was.
    EXPECT_FALSE(kglSnapOntoObject(plain, line, kept));
    EXPECT_EQ(kept, (kglVector4{9, 9, 9, 1}));
}
