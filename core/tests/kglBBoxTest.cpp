// Bounding boxes: the inverted empty box and its -1 threshold, growing, combining, corners
// and the range along a line.
#include "core/kglBBox.h"

#include <gtest/gtest.h>

#include <bit>

#include "core/kglFastMesh.h"

namespace {

// Set stores min and max as given, even when they are inverted, which the emptiness and Normalize
// cases depend on.
kglBBox Box(kglVector4 min, kglVector4 max) {
    kglBBox b;
    b.Set(min, max);
    return b;
}

TEST(BBox, EmptyIsInvertedWithThresholdMinusOne) {
    kglBBox b;
    EXPECT_EQ(b.vMin, kglVector4(3.4e38, 3.4e38, 3.4e38, 1));
    EXPECT_EQ(b.vMax, kglVector4(-3.4e38, -3.4e38, -3.4e38, 1));
    // This checks the stored double's exact bit pattern, which is stricter than the equality
    // above.
    EXPECT_EQ(std::bit_cast<uint64_t>(b.vMin.x), 0x47EFF933C78CDFADull);
    EXPECT_EQ(b.IsEmpty(), 1);
    EXPECT_EQ(b.GetDiagonal(), 0);

    // IsEmpty is 1 only when some max lies more than one unit below its min: z = -0.5 and -1 stay
    // non-empty, and -1.5 is empty.
    struct Case {
        kglVector4 min, max;
        int empty;
    } cases[] = {
        {{0, 0, 0}, {-0.5, -0.5, -0.5}, 0},  // inverted by less than one unit: not empty
        {{0, 0, 0}, {1, 1, -1}, 0},
        {{0, 0, 0}, {1, 1, -1.5}, 1},
        {{0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Box(c.min, c.max).IsEmpty(), c.empty) << c.max.z;

    // On the empty box, the first point becomes both corners, because the inverted extremes lose
    // every min and max comparison.
    b.AddPoint({1, 2, 3});
    EXPECT_EQ(b.vMin, kglVector4(1, 2, 3));
    EXPECT_EQ(b.vMax, kglVector4(1, 2, 3));
    EXPECT_EQ(b.IsEmpty(), 0);
    EXPECT_EQ(b.Reset().IsEmpty(), 1);
}

TEST(BBox, GrowAndMeasure) {
    kglFastMesh<kglVector4> points;
    kglBBox b = Box({5, 5, 5}, {6, 6, 6});
    b.SetFromPoints(points, nullptr);
    EXPECT_EQ(b.vMin, kglVector4(5, 5, 5)) << "an empty array leaves the box";
    points.Append({0, 0, 0});
    points.Append({2, 4, -4});
    kglMatrix44 shift;
    shift.Translate({1, 0, 0});
    // Shifting x by 1 turns (0,0,0) and (2,4,-4) into (1,0,0) and (3,4,-4), giving min (1,0,-4)
    // and max (3,4,0). The size is (2,4,4), and the diagonal is sqrt(4+16+16) = 6.
    b.SetFromPoints(points, &shift);
    EXPECT_EQ(b.vMin, kglVector4(1, 0, -4));
    EXPECT_EQ(b.vMax, kglVector4(3, 4, 0));
    EXPECT_EQ(points[1], kglVector4(2, 4, -4)) << "points are not changed";
    EXPECT_EQ(b.GetSize(), kglVector4(2, 4, 4));
    EXPECT_EQ(b.GetCenter(), kglVector4(2, 2, -2));
    EXPECT_EQ(b.GetDiagonal(), 6);

    // Without a matrix the raw point (0,0,0) is added, which pulls min x from 1 down to 0.
    b.AddPointArray(points.GetItems(), 2, nullptr);
    EXPECT_EQ(b.vMin, kglVector4(0, 0, -4));
    b.Inflate({1, 1, 1});
    EXPECT_EQ(b.vMin, kglVector4(-1, -1, -5));
    // Inflate moved both corners outward by one, making max (4,5,1); Offset then shifts it to
    // (5,6,2).
    b.Offset({1, 1, 1});
    EXPECT_EQ(b.vMax, kglVector4(5, 6, 2));
}

TEST(BBox, UnionIntersectContainsNormalize) {
    kglBBox a = Box({0, 0, 0}, {1, 1, 1});
    kglBBox u = a;
    u.Union(kglBBox());
    EXPECT_EQ(u.vMin, a.vMin);
    EXPECT_EQ(u.vMax, a.vMax);

    kglBBox touching = a;
    // Boxes that only touch at x = 1 count as disjoint. The box is then collapsed to the origin
    // with w = 1.
    EXPECT_EQ(touching.Intersect(Box({1, 0, 0}, {2, 1, 1})), 0);
    EXPECT_EQ(touching.vMin, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(touching.vMax, kglVector4(0, 0, 0, 1));
    kglBBox overlap = a;
    // The overlap is the per-axis larger min and smaller max.
    EXPECT_EQ(overlap.Intersect(Box({0.5, -1, 0.5}, {2, 0.5, 2})), 1);
    EXPECT_EQ(overlap.vMin, kglVector4(0.5, 0, 0.5));
    EXPECT_EQ(overlap.vMax, kglVector4(1, 0.5, 1));

    EXPECT_EQ(a.Contains({0.5, 0.5, 0.5}), 1);
    EXPECT_EQ(a.Contains({1, 0.5, 0.5}), 0) << "a point on a face is outside";

    kglBBox flipped = Box({1, 0, 5}, {0, 2, 3});
    flipped.Normalize();
    EXPECT_EQ(flipped.vMin, kglVector4(0, 0, 3));
    EXPECT_EQ(flipped.vMax, kglVector4(1, 2, 5));
}

TEST(BBox, CornersAndRangeAlongLine) {
    kglBBox b = Box({0, 0, 0}, {1, 2, 3});
    kglBBoxCorners corners;
    // Corner index bits 0, 1 and 2 pick max over min in x, y and z, so p[3] is (1,2,0) and p[7] is
    // (1,2,3).
    b.GetCorners(corners);
    EXPECT_EQ(corners.p[0], kglVector4(0, 0, 0));
    EXPECT_EQ(corners.p[1], kglVector4(1, 0, 0));
    EXPECT_EQ(corners.p[2], kglVector4(0, 2, 0));
    EXPECT_EQ(corners.p[3], kglVector4(1, 2, 0));
    EXPECT_EQ(corners.p[7], kglVector4(1, 2, 3));
    // A null output is accepted without writing anything.
    b.GetCorners(nullptr);

    kglBBox fromCorners;
    fromCorners.SetFromCorners(corners);
    EXPECT_EQ(fromCorners.vMax, b.vMax);

    kglVector4 line[2] = {{0, 0, 0}, {1, 0, 0}};
    double tMin, tMax;
    // t is measured in lengths of the segment from line[0] to line[1]. In the slanted case below
    // the direction is (0,0,2) and the box reaches z = 3, so tMax = 3/2 = 1.5.
    Box({0, 0, 0}, {1, 1, 1}).GetRangeAlongLine(line, &tMin, &tMax);
    EXPECT_EQ(tMin, 0);
    EXPECT_EQ(tMax, 1);
    kglVector4 slanted[2] = {{0, 0, 0}, {0, 0, 2}};
    b.GetRangeAlongLine(slanted, &tMin, &tMax);
    EXPECT_EQ(tMax, 1.5);
}

}  // namespace
