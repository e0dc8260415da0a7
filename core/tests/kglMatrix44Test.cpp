// Vectors and 4x4 matrices: the row-vector convention, composition order, rotations and
// frames with their handedness, inverses, and the array transforms.
#include "core/kglMatrix44.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/tests/DebugLogCapture.h"
#include "core/tests/kglTestCompare.h"

namespace {

// Applies the matrix to one point through the in-place array transform. The point is taken by
// value, so the caller's vector is not changed.
kglVector4 Map(const kglMatrix44& m, kglVector4 p) {
    m.TransformPointsInPlace(&p, 1);
    return p;
}

// The binary + and - set w to 1, while negation, scaling and the compound operators keep the w of
// their left operand. The dot product, length and distance use only x, y and z: 1*4+2*5+3*6 = 32,
// 1+4+9 = 14, and 9+9+9 = 27 for the distance.
TEST(Vector, ArithmeticAndWeights) {
    kglVector4 a(1, 2, 3, 5), b(4, 5, 6, 7);
    ExpectNear(a + b, {5, 7, 9, 1}, "sum gives w 1");
    ExpectNear(a - b, {-3, -3, -3, 1}, "difference gives w 1");
    ExpectNear(-a, {-1, -2, -3, 5}, "negation keeps w");
    ExpectNear(a * 2, {2, 4, 6, 5}, "scale keeps w");
    ExpectNear(2 * a, {2, 4, 6, 5}, "scale keeps w");
    ExpectNear(a / 2, {0.5, 1, 1.5, 5}, "division keeps w");
    kglVector4 c = a;
    c += b;
    ExpectNear(c, {5, 7, 9, 5}, "+= leaves w");
    c /= 5;
    ExpectNear(c, {1, 1.4, 1.8, 5}, "/= leaves w");
    EXPECT_EQ(a.GetAt(3), 5);
    kglVector4 d(9, 9, 9, 3);
    ExpectNear(d.Set(1, 2, 3), {1, 2, 3, 1}, "Set gives w 1");

    EXPECT_EQ(kglVec3Dot(a, b), 32);
    EXPECT_EQ(kglVec3LengthSq(a), 14);
    EXPECT_EQ(a.DistanceSquared(b), 27);
    EXPECT_EQ(kglVectorAllLess(a, b), 1);
    EXPECT_EQ(kglVectorAllLess(a, kglVector4(4, 2, 6)), 0);
    EXPECT_EQ(kglVectorAllGreater(b, a), 1);
    // Each axis takes the smaller value: x gives 0, y gives 2 and z gives 3. The result has w 1
    // although a has w 5.
    ExpectNear(kglVector4Min(a, kglVector4(0, 9, 3)), {0, 2, 3, 1}, "min per axis");
    ExpectNear(kglVector4Max(a, kglVector4(0, 9, 3)), {1, 9, 3, 1}, "max per axis");
}

// The system's cross product is the second argument crossed with the first.
TEST(Vector, CrossIsSecondCrossedWithFirst) {
    // Because the arguments are swapped, passing x then y computes y cross x, which is -z.
    ExpectNear(kglVector4Cross({1, 0, 0}, {0, 1, 0}), {0, 0, -1, 1}, "x, y");
    ExpectNear(kglVector4Cross({0, 1, 0}, {1, 0, 0}), {0, 0, 1, 1}, "y, x");
}

// Normalize returns the length it had before the call. Below a small length it leaves the vector
// as it is, so 1e-8 comes back unchanged. The 3-4-5 vector becomes (0.6, 0, 0.8) and keeps its w
// of 7.
TEST(Vector, NormalizeLeavesShortVectorsAndReturnsTheOldLength) {
    kglVector4 tiny(0, 0, 1e-8, 3);
    EXPECT_EQ(tiny.Normalize(), 1e-8);
    // A tolerance of 0 makes this an exact comparison.
    ExpectNear(tiny, {0, 0, 1e-8, 3}, "unchanged", 0);
    kglVector4 v(3, 0, 4, 7);
    EXPECT_EQ(v.Normalize(), 5);
    ExpectNear(v, {0.6, 0, 0.8, 7}, "unit, w untouched");

    // The 2-component and 3-component vectors follow the same rules: a too-short vector stays
    // unchanged, and the call returns the old length.
    kglVector2 v2(0, 1e-8);
    EXPECT_EQ(v2.Normalize(), 1e-8);
    EXPECT_EQ(v2, kglVector2(0, 1e-8));
    kglVector2 w2(3, 4);
    EXPECT_EQ(w2.Normalize(), 5);
    EXPECT_EQ(kglVector2Max(kglVector2(1, 5), kglVector2(2, 3)), kglVector2(2, 5));
    kglVector3 v3(0, 3, 4);
    EXPECT_EQ(v3.Normalize(), 5);
    EXPECT_NEAR(v3.Distance(kglVector3(0, 0.6, 0.8)), 0, 1e-15);
}

// In a 16-element row-major array the diagonal sits at indices 0, 5, 10 and 15, which are exactly
// the i with i % 5 == 0.
TEST(Matrix, NewMatrixIsIdentityAndTheLastTransformActsFirst) {
    kglMatrix44 m;
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0 : 0.0);
    m.Translate({1, 2, 3});
    m.Scale({2, 2, 2});
    // The last call acts first, so Scale runs before Translate: (1,1,1) * 2 = (2,2,2), and adding
    // (1,2,3) gives (3,4,5).
    ExpectNear(Map(m, {1, 1, 1, 1}), {3, 4, 5, 1}, "scale then translate");
    // Translation sits in m[12..14], as it must when row vectors multiply the matrix from the
    // left.
    EXPECT_EQ(m.m[12], 1);  // translation lies in the last row
    EXPECT_EQ(m.m[14], 3);
}

// A 90° turn through RotateXYZDeg about x sends y to -z. RotateAxisDeg about the same axis sends y
// to +z. The two turn in opposite senses, and the per-axis loop below checks this for every axis.
TEST(Matrix, Rotations) {
    struct Case {
        const char* name;
        std::function<void(kglMatrix44&)> build;
        kglVector4 from, to;
    };
    const Case cases[] = {
        {"RotateXYZDeg x 90",
         [](kglMatrix44& m) {
             m.RotateXYZDeg({90, 0, 0});
         },
         {0, 1, 0},
         {0, 0, -1}},
        {"RotateXYZDeg y 90",
         [](kglMatrix44& m) {
             m.RotateXYZDeg({0, 90, 0});
         },
         {0, 0, 1},
         {-1, 0, 0}},
        {"RotateXYZDeg z 90",
         [](kglMatrix44& m) {
             m.RotateXYZDeg({0, 0, 90});
         },
         {1, 0, 0},
         {0, -1, 0}},
        {"RotateAxisDeg x 90",
         [](kglMatrix44& m) {
             m.RotateAxisDeg({1, 0, 0}, 90);
         },
         {0, 1, 0},
         {0, 0, 1}},
        {"RotateAxisDeg z 90",
         [](kglMatrix44& m) {
             m.RotateAxisDeg({0, 0, 1}, 90);
         },
         {1, 0, 0},
         {0, 1, 0}},
        {"RotateAxis scaled axis",
         [](kglMatrix44& m) {
             // The axis is normalized first, so a length of 7 still gives a quarter turn.
             m.RotateAxis({0, 0, 7}, kglPi / 2);
         },
         {1, 0, 0},
         {0, 1, 0}},
        {"RotateAxis null axis",
         [](kglMatrix44& m) {
             // An axis too short to normalize produces no rotation, so the point comes out
             // unchanged.
             m.RotateAxis({0, 0, 1e-8}, 1);
         },
         {1, 2, 3},
         {1, 2, 3}},
        // z turns first, then x.
        {"RotateXYZDeg x and z",
         [](kglMatrix44& m) {
             // The z turn sends (1,0,0) to (0,-1,0). The x turn then sends -y to +z, which gives
             // (0,0,1).
             m.RotateXYZDeg({90, 0, 90});
         },
         {1, 0, 0},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        kglMatrix44 m;
        c.build(m);
        ExpectNear(Map(m, c.from), c.to, c.name);
    }
    // For each axis, a single-axis RotateXYZ by 0.7 must equal RotateAxis by -0.7, element by
    // element, to within 1e-15.
    for (int axis = 0; axis < 3; axis++) {
        kglVector4 angles(0, 0, 0), unit(0, 0, 0);
        (&angles.x)[axis] = 0.7;
        (&unit.x)[axis] = 1;
        kglMatrix44 a, b;
        a.RotateXYZ(angles);
        b.RotateAxis(unit, -0.7);
        for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], 1e-15) << "axis " << axis;
    }
}

TEST(Matrix, FramesAndTheirHandedness) {
    kglMatrix44 look;
    // The frame's origin is (1,1,1) and the target lies straight along +z from it. So local
    // (0,0,2) lands at (1,1,3).
    look.LookAt({1, 1, 1}, {1, 1, 5}, {0, 1, 0});
    ExpectNear(Map(look, {0, 0, 2}), {1, 1, 3, 1}, "local +z runs towards the target");
    // Rows 0, 1 and 2 of the upper 3x3 block hold the frame's x, y and z axes.
    kglVector4 x(look.m[0], look.m[1], look.m[2]), y(look.m[4], look.m[5], look.m[6]),
        z(look.m[8], look.m[9], look.m[10]);
    // x cross y, written in the system's argument order, is -z: a left-handed frame.
    ExpectNear(kglVector4Cross(y, x), -z, "left-handed");

    // Two inputs count as degenerate: a target equal to the origin, and an up vector parallel to
    // the view direction. In both cases LookAt leaves the identity matrix untouched.
    for (auto [origin, target, up] :
         {std::tuple<kglVector4, kglVector4, kglVector4>{{1, 2, 3}, {1, 2, 3}, {0, 0, 1}},
          {{0, 0, 0}, {0, 0, 5}, {0, 0, 2}}}) {
        kglMatrix44 same;
        same.LookAt(origin, target, up);
        EXPECT_EQ(same, kglMatrix44()) << "degenerate LookAt changes nothing";
    }

    // The up vector LookAlong picks shows in the frame's x axis (z x up).
    kglMatrix44 along1, along2;
    // LookAlong builds the same frame as LookAt from the origin with the up vector given here. For
    // (1,0,5) the up is x, and for (5,0,1) it is z.
    along1.LookAlong({1, 0, 5});
    kglMatrix44 ref1;
    ref1.LookAt({0, 0, 0}, {1, 0, 5}, {1, 0, 0});
    EXPECT_EQ(along1, ref1);
    along2.LookAlong({5, 0, 1});
    kglMatrix44 ref2;
    ref2.LookAt({0, 0, 0}, {5, 0, 1}, {0, 0, 1});
    EXPECT_EQ(along2, ref2);

    // The direction is turned onto +z and keeps its length. For example, (1,2,3) must come out as
    // (0,0,√14).
    for (kglVector4 d : {kglVector4(1, 2, 3), kglVector4(0, 0, -4), kglVector4(5, 0, 0)}) {
        kglMatrix44 align;
        align.AlignToDirection(d);
        kglVector4 dir = d;
        align.TransformVectorsInPlace(&dir, 1);
        ExpectNear(dir, {0, 0, kglLength3(d), 1}, "AlignToDirection carries d onto +z", 1e-12);
    }

    kglMatrix44 place;
    // xDir (0,2,0) is normalized to y. The in-plane vector (-1,1,0), with its part along x
    // removed, gives -x as the local y axis. Their cross product gives +z.
    place.PlaceFrame({10, 0, 0}, {0, 2, 0}, {-1, 1, 0});
    ExpectNear(Map(place, {1, 0, 0}), {10, 1, 0, 1}, "x along xDir");
    ExpectNear(Map(place, {0, 1, 0}), {9, 0, 0, 1}, "y towards inPlane");
    ExpectNear(Map(place, {0, 0, 1}), {10, 0, 1, 1}, "right-handed z");
    kglMatrix44 parallel;
    // When the in-plane vector is parallel to xDir, no frame can be built, and the matrix stays
    // identity.
    parallel.PlaceFrame({1, 1, 1}, {1, 0, 0}, {3, 0, 0});
    EXPECT_EQ(parallel, kglMatrix44());
}

// Copies b so that neither operand is changed, then premultiplies the copy by a.
kglMatrix44 Product(const kglMatrix44& a, const kglMatrix44& b) {
    kglMatrix44 p = b;
    p.PreMultiply(a);
    return p;
}

// Checks each element against the identity within tol, and names the failing index.
void ExpectIdentity(const kglMatrix44& m, const char* what, double tol) {
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(m.m[i], i % 5 == 0 ? 1.0 : 0.0, tol) << what << " element " << i;
}

TEST(Matrix, Inverses) {
    kglMatrix44 affine;
    affine.RotateAxisDeg({1, 2, 3}, 33);
    affine.Scale({2, 3, 4});
    affine.Translate({5, 0, 0});
    kglMatrix44 inv;
    ASSERT_EQ(affine.Invert(inv), 1);
    ExpectIdentity(Product(affine, inv), "affine", 1e-12);

    kglMatrix44 shift;
    shift.Translate({5, 0, 0});
    ASSERT_EQ(shift.InvertInPlace(), 1);
    // Inverting a pure translation negates it, so 5 becomes -5.
    EXPECT_EQ(shift.m[12], -5);

    // The fixed seed makes the 20 random matrices repeat from run to run. Each entry is drawn from
    // [-3, 3). These matrices are expected to be invertible, and the looser 1e-9 tolerance allows
    // for round-off on them.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-3, 3);
    for (int round = 0; round < 20; round++) {
        kglMatrix44 general;
        for (double& e : general.m) e = value(random);
        kglMatrix44 ginv = general;
        ASSERT_EQ(ginv.InvertInPlace(), 1);
        ExpectIdentity(Product(general, ginv), "general", 1e-9);
    }

    // m15 = 2 with an otherwise affine layout takes the general method.
    kglMatrix44 projective;
    // Inverting this matrix yields 1/2 in the corner.
    projective.m[15] = 2;
    ASSERT_EQ(projective.Invert(inv), 1);
    EXPECT_EQ(inv.m[15], 0.5);

    kglMatrix44 singular;
    for (int c = 0; c < 3; c++)
        singular.m[c] = singular.m[4 + c] = c + 1.0;  // two equal rows in the 3x3 block
    singular.m[12] = 4;
    // out starts as another matrix, so the check shows that a failed inversion writes the identity
    // into it. InvertInPlace also returns 0 and leaves the identity.
    kglMatrix44 out = affine;
    EXPECT_EQ(singular.Invert(out), 0);
    EXPECT_EQ(out, kglMatrix44());
    EXPECT_EQ(singular.InvertInPlace(), 0);
    EXPECT_EQ(singular, kglMatrix44());
    kglMatrix44 singularGeneral;
    // Rows 0 and 3 both become (0,0,0,1), so the general method finds the matrix singular.
    singularGeneral.m[0] = 0;
    singularGeneral.m[3] = 1;
    EXPECT_EQ(singularGeneral.InvertGeneral(out), 0);
    EXPECT_EQ(out, kglMatrix44());

    kglMatrix44 t;
    // Transpose swaps m[i*4+j] with m[j*4+i]; here, for example, m[4] moves to m[1] and m[3] moves
    // to m[12].
    affine.Transpose(t);
    EXPECT_EQ(t.m[1], affine.m[4]);
    EXPECT_EQ(t.m[12], affine.m[3]);
}

TEST(Matrix, ArrayTransforms) {
    kglMatrix44 m;
    m.Translate({1, 2, 3});
    // The rotation acts before the translation. (1,0,0) turns to (0,-1,0) and moves to (1,1,3).
    // (0,1,0) turns to (1,0,0) and moves to (2,2,3).
    m.RotateXYZDeg({0, 0, 90});
    kglVector4 src[2] = {{1, 0, 0, 4}, {0, 1, 0, 5}};
    kglVector4 dst[2];
    m.TransformPoints(src, dst, 2);
    ExpectNear(dst[0], {1, 1, 3, 4}, "point keeps its w");
    m.TransformVectors(src, dst, 2);
    ExpectNear(dst[1], {1, 0, 0, 5}, "direction without translation");
    kglVector4 inPlace[2] = {src[0], src[1]};
    m.TransformPointsInPlace(inPlace, 2);
    ExpectNear(inPlace[1], {2, 2, 3, 5}, "in place, w untouched");
    // A count of 0 or a null array must return without touching anything.
    m.TransformVectorsInPlace(inPlace, 0);
    m.TransformPointsInPlace(nullptr, 5);
    m.TransformPoints(nullptr, dst, 5);

    kglMatrix44 identity;
    kglVector4 h(1, 2, 3, 7);
    identity.TransformHomogeneousInPlace(&h, 1);
    ExpectNear(h, {1, 2, 3, 1}, "source weight taken as 1");
    kglMatrix44 projective;
    projective.m[11] = 1;  // w' = z + 1
    // The source has z 0, so w' = 0 * 1 + m[15] = 1.
    projective.TransformHomogeneous(src, dst, 1);
    EXPECT_EQ(dst[0].w, 1);

    // The float array holds two packed x,y,z triples with no w. They map to (1,1,3) and (2,2,3).
    float pts[6] = {1, 0, 0, 0, 1, 0};
    m.TransformPoints3InPlace(pts, 2);
    EXPECT_FLOAT_EQ(pts[0], 1);
    EXPECT_FLOAT_EQ(pts[1], 1);
    EXPECT_FLOAT_EQ(pts[5], 3);
}

// Each row is written with two leading spaces and three decimals, and ends with CR LF.
TEST(Matrix, DumpWritesOneRowPerLine) {
    DebugLogCapture log;
    kglMatrix44().Dump();
    EXPECT_EQ(log.Read(),
              "  1.000 0.000 0.000 0.000\r\n  0.000 1.000 0.000 0.000\r\n"
              "  0.000 0.000 1.000 0.000\r\n  0.000 0.000 0.000 1.000\r\n");
}

}  // namespace
