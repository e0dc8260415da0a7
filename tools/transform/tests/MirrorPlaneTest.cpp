// The mirror-plane arithmetic: reflections, turning a handle with another, presets and axes.
#include <gtest/gtest.h>

#include "tools/transform/kglMirrorPlane.h"

namespace {

// Only x, y and z are compared, each to within 1e-12; the homogeneous w of either point is never
// checked.
void ExpectPoint(const kglVector4& a, const kglVector4& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST(MirrorPlane, TheMatrixReflectsAcrossThePlaneWhateverTheNormalsSign)
{
    // Each case is a plane origin, its normal, a point and the point's expected image. The first
    // two cases differ only in the normal's sign and expect the same image. Example: origin x = 1
    // and point x = 3 are 2 apart, so the image lands at x = -1.
    const struct {
        kglVector4 origin, normal, point, image;
    } cases[] = {
        {{1, 2, 3, 1}, {1, 0, 0, 0}, {3, 5, 7, 1}, {-1, 5, 7, 1}},
        {{1, 2, 3, 1}, {-1, 0, 0, 0}, {3, 5, 7, 1}, {-1, 5, 7, 1}},
        {{0, 0, 0, 1}, {0, 0, 1, 0}, {1, 2, 3, 1}, {1, 2, -3, 1}},
        {{0, 0, 0, 1}, kglUnitVector({1, 1, 0, 0}), {1, 0, 0, 1}, {0, -1, 0, 1}},
    };
    for (const auto& c : cases) {
        kglVector4 p = c.point;
        // The point is overwritten by its image, since the transform is applied in place to a
        // count of one.
        kglMirrorMatrix(c.origin, c.normal).TransformPointsInPlace(&p, 1);
        ExpectPoint(p, c.image);
    }
}

TEST(MirrorPlane, TurningTakesTheFirstDirectionOntoTheSecondAndLeavesParallelOnesAlone)
{
    const kglVector4 centre{1, 1, 0, 1};
    // The offset from the centre, (1,0,0), turns from x onto y and becomes (0,1,0), so the point
    // ends at (1,2,0).
    ExpectPoint(kglTurnLike({2, 1, 0, 1}, centre, {1, 0, 0, 0}, {0, 1, 0, 0}), {1, 2, 0, 1});
    // The offset (0,0,5) lies along the turning axis and stays put. The second direction has
    // length 3, so only its direction counts.
    ExpectPoint(kglTurnLike({1, 1, 5, 1}, centre, {1, 0, 0, 0}, {0, 3, 0, 0}), {1, 1, 5, 1});
    // A same-sense parallel direction and an opposite one both leave the point unmoved.
    ExpectPoint(kglTurnLike({2, 1, 0, 1}, centre, {1, 0, 0, 0}, {2, 0, 0, 0}), {2, 1, 0, 1});
    ExpectPoint(kglTurnLike({2, 1, 0, 1}, centre, {1, 0, 0, 0}, {-1, 0, 0, 0}), {2, 1, 0, 1});
}

TEST(MirrorPlane, PresetsPlaceTheHandlesAlongWorldAxes)
{
    const struct {
        int option;
        kglVector4 normalPoint, planePoint;
    } cases[] = {{1, {1, 2, 4, 1}, {2, 2, 3, 1}}, {2, {2, 2, 3, 1}, {1, 3, 3, 1}}, {3, {1, 3, 3, 1}, {1, 2, 4, 1}}};
    for (const auto& c : cases) {
        kglMirrorPlanePoints plane;
        plane.origin = {1, 2, 3, 1};
        ASSERT_TRUE(kglApplyMirrorPreset(c.option, plane));
        ExpectPoint(plane.normalPoint, c.normalPoint);
        ExpectPoint(plane.planePoint, c.planePoint);
    }
    kglMirrorPlanePoints free;
    free.normalPoint = {5, 5, 5, 1};
    // An option outside 1 to 3 returns false and leaves the handles as they were.
    EXPECT_FALSE(kglApplyMirrorPreset(4, free));
    ExpectPoint(free.normalPoint, {5, 5, 5, 1});
}

TEST(MirrorPlane, TheAxesLieInThePlaneAtTheGivenLength)
{
    for (const kglVector4& n : {kglVector4{0, 0, 1, 0}, kglVector4{1, 0, 0, 0}, kglUnitVector({1, 2, 3, 0})}) {
        kglVector4 u, v;
        kglMirrorPlaneAxes(n, 2.5, u, v);
        EXPECT_NEAR(kglLength3(u), 2.5, 1e-12);
        EXPECT_NEAR(kglLength3(v), 2.5, 1e-12);
        EXPECT_NEAR(kglVec3Dot(u, n), 0, 1e-12);
        EXPECT_NEAR(kglVec3Dot(v, n), 0, 1e-12);
        EXPECT_NEAR(kglVec3Dot(u, v), 0, 1e-12);
    }
    // (3,4,5) dropped along z onto the plane z = 1 gives (3,4,1).
    ExpectPoint(kglProjectOntoMirrorPlane({3, 4, 5, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}), {3, 4, 1, 1});
}

}  // namespace
