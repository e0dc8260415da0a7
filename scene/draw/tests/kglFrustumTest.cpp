// View volumes of orthographic and perspective projections, and the window projection of
// single-precision points.
#include "scene/draw/kglFrustum.h"
#include "scene/draw/kglPlaneFrame.h"

#include <gtest/gtest.h>

namespace {

// The row-vector forms of the orthographic and perspective projections.
kglMatrix44 Ortho(double l, double r, double b, double t, double n, double f)
{
    // This matrix has row-vector layout, so the translation sits in m[12..14]. For (-1, 1, -1, 1,
    // -1, 1) it reduces to diag(1, 1, -1) with no translation.
    kglMatrix44 m;
    m.m[0] = 2 / (r - l);
    m.m[5] = 2 / (t - b);
    m.m[10] = -2 / (f - n);
    m.m[12] = -(r + l) / (r - l);
    m.m[13] = -(t + b) / (t - b);
    m.m[14] = -(f + n) / (f - n);
    return m;
}

kglMatrix44 Perspective(double l, double r, double b, double t, double n, double f)
{
    // For (-1, 1, -1, 1, 1, 10) the entries are m[0] = m[5] = 1, m[8] = m[9] = 0, m[10] = -11/9,
    // m[11] = -1, m[14] = -20/9 and m[15] = 0.
    kglMatrix44 m;
    m.m[0] = 2 * n / (r - l);
    m.m[5] = 2 * n / (t - b);
    m.m[8] = (r + l) / (r - l);
    m.m[9] = (t + b) / (t - b);
    m.m[10] = -(f + n) / (f - n);
    m.m[11] = -1;
    m.m[14] = -2 * f * n / (f - n);
    m.m[15] = 0;
    return m;
}

TEST(kglFrustumTest, OrthographicVolumeClassifiesPointsAndSpheres)
{
    kglFrustum frustum;
    frustum.SetFromMatrix(Ortho(-1, 1, -1, 1, -1, 1));
    // The outcodes are one bit per plane crossed: 1 for x ≤ -1, 2 for x > 1, 8 for y > 1, 16 for z
    // > 1 and 32 for z < -1. A point exactly on x = -1 still gets 1.
    const struct { double x, y, z; int32_t code; } points[] = {
        {-1, 0, 0, 1}, {2, 0, 0, 2}, {0, 0, 2, 16}, {0, 0, -2, 32}, {0, 0, 0, 0}, {0, 2, 0, 8}};
    for (const auto& p : points) EXPECT_EQ(frustum.ClassifyPoint(p.x, p.y, p.z), p.code) << p.x << p.y << p.z;

    const struct { kglVector4 centre; int32_t result; } spheres[] = {
        {{-2, 0, 0, 1}, 1}, {{-2.5, 0, 0, 1}, -1}, {{-1.5, 0, 0, 1}, 0}, {{0, 0, 50, 1}, 1}};
    // The unit spheres step across the left plane x = -1, with centres at -2.5, -2 and -1.5 giving
    // three different answers.
    for (const auto& s : spheres) EXPECT_EQ(frustum.ClassifySphere(s.centre, 1), s.result) << s.centre.x;
}

TEST(kglFrustumTest, PerspectiveVolumeHasNormalizedFarPlane)
{
    kglFrustum frustum;
    kglMatrix44 m = Perspective(-1, 1, -1, 1, 1, 10);
    frustum.SetFromMatrix(m);
    // The far plane is the fourth column minus the third: (0, 0, -1 + 11/9, 20/9) = (0, 0, 2/9,
    // 20/9). Dividing by the normal's length 2/9 gives (0, 0, 1, 10), which is z ≥ -10.
    const double far[4] = {0, 0, 1, 10};
    for (int i = 0; i < 4; i++) EXPECT_NEAR(frustum.planes[FRUSTUM_FAR][i], far[i], 1e-9);
    // At depth 2 the left side lies at x = -2, so this point is on the plane and gets 1, like the
    // orthographic boundary.
    EXPECT_EQ(frustum.ClassifyPoint(-2, 0, -2), 1);

    float fm[16];
    for (int i = 0; i < 16; i++) fm[i] = float(m.m[i]);
    // Five points so the tail after the blocks of four is taken too.
    float points[5][4];
    // The input w of 7 does not enter the result. With w = 1, clip z = -2 · (-11/9) - 20/9 = 2/9
    // and clip w = 2, so z becomes 1/9 and the fourth slot is overwritten with 2.
    for (auto& p : points) p[0] = 0, p[1] = 0, p[2] = -2, p[3] = 7;
    // The last two arguments are where the view centre lands: x = 0 and y = 0 come out at 32 and
    // 24.
    kglProjectFloatPoints(&points[0][0], 5, fm, 32, 24);
    for (const auto& p : points) {
        EXPECT_NEAR(p[0], 32, 1e-6);
        EXPECT_NEAR(p[1], 24, 1e-6);
        EXPECT_NEAR(p[2], 1.0 / 9, 1e-6);
        EXPECT_NEAR(p[3], 2, 1e-6);
    }
}

TEST(kglFrustumTest, PlaneWithoutNormalIsLeftAlone)
{
    // With a zero-length normal there is nothing to divide by, so d keeps its 3.
    double plane[4] = {0, 0, 0, 3};
    kglNormalizePlane(plane);
    EXPECT_EQ(plane[3], 3);
}

TEST(kglPlaneFrameTest, EmptySceneHoldsOnlyTheOrigin)
{
    kglPlaneFrame frame;
    // Before Set, the frame has size 50 and an empty box.
    EXPECT_EQ(frame.size, 50.0);
    EXPECT_TRUE(frame.box.IsEmpty());
    // With no matrix and an empty box, the size drops to 0 and the box shrinks to the origin.
    frame.Set(nullptr, kglBBox(), false);
    EXPECT_EQ(frame.size, 0);
    EXPECT_EQ(frame.box.vMin.x, 0);
    EXPECT_EQ(frame.box.vMax.x, 0);
    EXPECT_EQ(frame.box.vMax.z, 0);
}

TEST(kglPlaneFrameTest, UnitCubeSpreadsThePlaneByItsDiagonal)
{
    kglBBox cube;
    cube.Set({-1, -1, -1, 1}, {1, 1, 1, 1});
    kglPlaneFrame frame;
    frame.Set(nullptr, cube, false);
    // d is the cube's diagonal, 2√3 ≈ 3.4641016. The plane box spans ±d in x and y, while z keeps
    // the cube's own -1 to 1.
    const double d = 3.4641016;
    EXPECT_NEAR(frame.size, d, 1e-7);
    EXPECT_NEAR(frame.box.vMin.x, -d, 1e-7);
    EXPECT_NEAR(frame.box.vMax.x, d, 1e-7);
    EXPECT_NEAR(frame.box.vMin.y, -d, 1e-7);
    EXPECT_NEAR(frame.box.vMax.y, d, 1e-7);
    EXPECT_EQ(frame.box.vMin.z, -1);
    EXPECT_EQ(frame.box.vMax.z, 1);
}

TEST(kglPlaneFrameTest, MatrixMovesTheFrame)
{
    kglMatrix44 m;
    // Only the origin moves, to z = 5, and the axes stay x and y. The empty box then holds that
    // origin, so its maximum z becomes 5.
    m.Translate({0, 0, 5, 1});
    kglPlaneFrame frame;
    frame.Set(&m, kglBBox(), true);
    EXPECT_EQ(frame.origin.z, 5);
    EXPECT_EQ(frame.xAxis.x, 1);
    EXPECT_EQ(frame.xAxis.z, 0);
    EXPECT_EQ(frame.yAxis.y, 1);
    EXPECT_EQ(frame.box.vMax.z, 5);
}

}  // namespace
