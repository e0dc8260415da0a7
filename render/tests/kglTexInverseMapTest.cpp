// The texture inverse map: each kind's coordinates, the scales, the frame and its degenerate
// directions, box faces, reflections through a view, the seam repair of faces and copies.
#include "render/kglTexInverseMap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/kglRend_TexMapInfo.h"

namespace {

// Prefilled into every output so a test can tell a coordinate that was written from one left
// untouched; no expected value in these tests is -99.
constexpr double kUnset = -99;

// A record whose frame is the world's for every kind: the round kinds turn about z with u = 0
// along x, the others project along x with v along y.
kglRend_TexMapInfo Record(int kind, double scale = 1)
{
    kglRend_TexMapInfo info;
    info.mappingKind = kind;
    info.axis = {1, 0, 0, 1};
    // The round kinds turn about up, so up is z and axis x puts u = 0 on +x; planar and box keep
    // up along y, which with axis x leaves the frame the identity.
    info.up = kind == TEXMAP_CYLINDRICAL || kind == TEXMAP_SPHERICAL ? kglVector4(0, 0, 1, 1) : kglVector4(0, 1, 0, 1);
    info.scale = scale;
    return info;
}

// Returned by value, so every test here also goes through the defaulted copy constructor.
kglTexInverseMap MapOf(const kglRend_TexMapInfo& info)
{
    kglTexInverseMap map;
    map.Setup(info);
    return map;
}

// The point at a fraction of a turn about z.
kglVector4 AtTurn(double t, double z = 0)
{
    // For example, t = 0.25 gives (0, 1, z) and t = 0.95 lies just below +x, near the seam.
    return {std::cos(2 * kglPi * t), std::sin(2 * kglPi * t), z, 1};
}

// Worked values: planar with the default axis (0, 0, -1) gives u = x and v = y, and scale 2 halves
// both; cylindrical takes u as the turn from +x, so -y is 0.75, and v as the height above the
// origin, so z = 3 about an origin at z = 10 is -7; a point within 1e-8 of the axis or a spherical
// pole falls back to u = 0.5, which scale 2 leaves unchanged while v = 4 still halves to 2.
TEST(kglTexInverseMap, EachKindMapsAPointByItsFormula)
{
    kglRend_TexMapInfo defaults;
    kglRend_TexMapInfo moved = Record(TEXMAP_CYLINDRICAL);
    moved.origin = {0, 0, 10, 1};
    const struct {
        const char* name;
        kglRend_TexMapInfo info;
        kglVector4 p;
        double u, v;
    } cases[] = {
        {"planar, default record", defaults, {1, 2, 5, 1}, 1, 2},
        {"planar, scale 2", [] { kglRend_TexMapInfo i; i.scale = 2; return i; }(), {1, 2, 5, 1}, 0.5, 1},
        {"cylindrical along +x", Record(TEXMAP_CYLINDRICAL), {1, 0, 3, 1}, 0, 3},
        {"cylindrical at -y", Record(TEXMAP_CYLINDRICAL), {0, -1, 0, 1}, 0.75, 0},
        {"cylindrical at -x", Record(TEXMAP_CYLINDRICAL), {-2, 0, 0, 1}, 0.5, 0},
        {"cylindrical on the axis", Record(TEXMAP_CYLINDRICAL), {1e-8, 0, 5, 1}, 0.5, 5},
        {"cylindrical on the axis, scale 2", Record(TEXMAP_CYLINDRICAL, 2), {0, 0, 4, 1}, 0.5, 2},
        {"cylindrical about a moved origin", moved, {1, 0, 3, 1}, 0, -7},
        {"spherical at the equator", Record(TEXMAP_SPHERICAL), {1, 0, 0, 1}, 0, 0.5},
        {"spherical at +y", Record(TEXMAP_SPHERICAL), {0, 3, 0, 1}, 0.25, 0.5},
        {"spherical at 45 degrees up", Record(TEXMAP_SPHERICAL), {1, 0, 1, 1}, 0, 0.75},
        {"spherical upper pole", Record(TEXMAP_SPHERICAL), {0, 0, 2, 1}, 0.5, 1},
        {"spherical lower pole", Record(TEXMAP_SPHERICAL), {0, 0, -2, 1}, 0.5, 0},
        {"spherical centre", Record(TEXMAP_SPHERICAL), {0, 0, 0, 1}, 0.5, 0.5},
        {"spherical, scale 2", Record(TEXMAP_SPHERICAL, 2), {0, 3, 0, 1}, 0.125, 0.25},
        {"box point", Record(TEXMAP_BOX), {1, 2, 3, 1}, 3, 2},
    };
    for (const auto& c : cases) {
        kglTexInverseMap map = MapOf(c.info);
        double u = kUnset, v = kUnset;
        // Only the reflection kinds read this normal; the others ignore it.
        map.MapPoint(c.p, {0, 0, 1, 1}, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-12) << c.name;
        EXPECT_NEAR(v, c.v, 1e-12) << c.name;
    }
}

TEST(kglTexInverseMap, KindsWithoutFormulaWriteNothing)
{
    // Kind 3 has no formula, 5 and 6 have no view here, and 7 and -1 are outside the enum.
    for (int kind : {int(TEXMAP_SURFACE), int(TEXMAP_SPHERICAL_REFLECTION), int(TEXMAP_CYLINDRICAL_REFLECTION), 7, -1}) {
        kglTexInverseMap map = MapOf(Record(kind));
        double u = kUnset, v = kUnset;
        map.MapPoint({1, 2, 3, 1}, {0, 0, 1, 1}, &u, &v);
        EXPECT_EQ(u, kUnset) << kind;
        EXPECT_EQ(v, kUnset) << kind;
        const kglVector4 points[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        double uv[6] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
        // The points double as normals so that the reflection kinds have something to reflect
        // about and still write nothing, because no view is set.
        map.MapPoints(points, points, 3, uv);
        for (double x : uv)
            EXPECT_EQ(x, kUnset) << kind;
    }
}

// Plug-ins may hand over reflection faces without normals; nothing is reflected then.
TEST(kglTexInverseMap, ReflectionFacesWithoutNormalsWriteNothing)
{
    // A view with no eye, looking along +x; it is attached, so the missing normals are the only
    // reason nothing is written.
    kglTexMapView view{0, 0, {0, 0, 0, 1}, {1, 0, 0, 1}};
    kglTexInverseMap map = MapOf(Record(TEXMAP_SPHERICAL_REFLECTION));
    map.view = &view;
    const kglVector4 points[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    double uv[4] = {kUnset, kUnset, kUnset, kUnset};
    map.MapPoints(points, nullptr, 2, uv);
    for (double x : uv)
        EXPECT_EQ(x, kUnset);
}

// A map not yet set up projects on the world's frame rather than reading unset fields.
TEST(kglTexInverseMap, MapBeforeSetupIsPlanarOnTheWorldFrame)
{
    // The default kind is planar with an identity frame, which projects along x with u = z and v =
    // y: (1, 2, 5) gives (5, 2).
    kglTexInverseMap map;
    double u = kUnset, v = kUnset;
    map.MapPoint({1, 2, 5, 1}, {0, 0, 1, 1}, &u, &v);
    EXPECT_EQ(u, 5);
    EXPECT_EQ(v, 2);
}

// The rules the cases trace: a finite uniform scale that is not near zero sets both directions,
// even a negative one such as -3; otherwise each direction takes its own scale, and a direction
// scale near zero, NaN or infinite becomes 1, so 1e-9 and NaN both give 1.
TEST(kglTexInverseMap, ScalesComeFromTheUniformScaleOrEachDirection)
{
    const struct {
        double scale, uScale, vScale;
        double su, sv;
    } cases[] = {
        {2, 5, 7, 2, 2},
        {-3, 5, 7, -3, -3},
        {0, 0, 3, 1, 3},
        {1e-8, 4, 1e-9, 4, 1},
        {0, -4, 0.5, -4, 0.5},
        {std::nan(""), std::nan(""), INFINITY, 1, 1},
        {INFINITY, 2, -std::nan(""), 2, 1},
    };
    for (const auto& c : cases) {
        kglRend_TexMapInfo info;
        info.scale = c.scale;
        info.uScale = c.uScale;
        info.vScale = c.vScale;
        kglTexInverseMap map = MapOf(info);
        EXPECT_EQ(map.su, c.su) << c.scale;
        EXPECT_EQ(map.sv, c.sv) << c.scale;
        // The inverses are compared within a few ulps because the test recomputes 1 / su on its
        // own.
        EXPECT_DOUBLE_EQ(map.invSu, 1 / c.su) << c.scale;
        EXPECT_DOUBLE_EQ(map.invSv, 1 / c.sv) << c.scale;
    }
}

// Up (0, 3, 0) and axis (2, 0, 0) come back with unit length, and offsets[0], offsets[1] and extra
// land in copied[0..2] in that order.
TEST(kglTexInverseMap, SetupKeepsTheRecordsFurtherValuesAndNormalisesItsDirections)
{
    kglRend_TexMapInfo info;
    info.mappingKind = TEXMAP_CYLINDRICAL;
    info.up = {0, 3, 0, 1};
    info.axis = {2, 0, 0, 1};
    info.offsets[0] = 0.25;
    info.offsets[1] = 0.5;
    info.extra = 0.75;
    kglTexInverseMap map = MapOf(info);
    EXPECT_EQ(map.kind, TEXMAP_CYLINDRICAL);
    EXPECT_EQ(map.up, kglVector4(0, 1, 0, 1));
    EXPECT_EQ(map.axis, kglVector4(1, 0, 0, 1));
    EXPECT_EQ(map.copied[0], 0.25);
    EXPECT_EQ(map.copied[1], 0.5);
    EXPECT_EQ(map.copied[2], 0.75);
}

// Each case drops the frame: a zero axis or up, an up parallel to the axis whatever its sign or
// length, an axis of length 1e-9, and box or surface kinds whatever the directions are.
TEST(kglTexInverseMap, FrameStaysIdentityWhenItsDirectionsDegenerate)
{
    const struct {
        const char* name;
        int kind;
        kglVector4 axis, up;
    } cases[] = {
        {"planar, no axis", TEXMAP_PLANAR, {0, 0, 0, 1}, {0, 1, 0, 1}},
        {"planar, no up", TEXMAP_PLANAR, {0, 0, -1, 1}, {0, 0, 0, 1}},
        {"planar, up along the axis", TEXMAP_PLANAR, {0, 0, 1, 1}, {0, 0, -2, 1}},
        {"cylindrical, up along the axis", TEXMAP_CYLINDRICAL, {1, 0, 0, 1}, {3, 0, 0, 1}},
        {"spherical, tiny axis", TEXMAP_SPHERICAL, {1e-9, 0, 0, 1}, {0, 0, 1, 1}},
        {"reflection, up along the axis", TEXMAP_SPHERICAL_REFLECTION, {0, 1, 0, 1}, {0, 1, 0, 1}},
        {"box, any frame", TEXMAP_BOX, {0, 1, 1, 1}, {1, 0, 0, 1}},
        {"surface, any frame", TEXMAP_SURFACE, {0, 1, 1, 1}, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        kglRend_TexMapInfo info;
        info.mappingKind = c.kind;
        info.axis = c.axis;
        info.up = c.up;
        // The origin is set to show that a dropped frame leaves out its translation as well.
        info.origin = {5, 6, 7, 1};
        EXPECT_EQ(MapOf(info).frame, kglMatrix44()) << c.name;
    }
}

// With the default record the axis is (0, 0, -1), so (0, 3, -1) lies on it at u = 0 with v = 3
// along up, and (-1, 0, 0) is a quarter turn on at u = 0.25.
TEST(kglTexInverseMap, CylinderTurnsAboutTheUpDirectionFromTheAxis)
{
    kglRend_TexMapInfo info;  // axis (0, 0, -1), up (0, 1, 0)
    info.mappingKind = TEXMAP_CYLINDRICAL;
    kglTexInverseMap map = MapOf(info);
    double u = kUnset, v = kUnset;
    map.MapPoint({0, 3, -1, 1}, {}, &u, &v);
    EXPECT_NEAR(u, 0, 1e-12);
    EXPECT_NEAR(v, 3, 1e-12);
    map.MapPoint({-1, 0, 0, 1}, {}, &u, &v);
    EXPECT_NEAR(u, 0.25, 1e-12);
}

// The face's plane is chosen once from its normal, and every point takes that plane: the fourth
// point (3, 2, 5) maps to (2, 5) in the x plane even though it is off the face.
TEST(kglTexInverseMap, BoxFacesTakeTheWorldPlaneOfTheirDominantNormal)
{
    const struct {
        const char* name;
        kglVector4 p[4];
        int count;
        double uv[8];
    } cases[] = {
        // Normal (1, 1, 0): equal x and y give y.
        {"y-dominant", {{1, -1, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}}, 3, {-1, 0, 0, 0, 0, 1}},
        // Normal (-1, 0, -1): equal x and z give z.
        {"z-dominant", {{1, 0, -1, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}}, 3, {1, 0, 0, 0, 0, 1}},
        {"x-dominant, four points", {{0, 0, 1, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}, {3, 2, 5, 1}}, 4, {0, 1, 0, 0, 1, 0, 2, 5}},
    };
    for (const auto& c : cases) {
        kglTexInverseMap map = MapOf(Record(TEXMAP_BOX));
        double uv[8];
        // No normals are passed; the box kind takes its plane from the points themselves.
        map.MapPoints(c.p, nullptr, c.count, uv);
        for (int i = 0; i < 2 * c.count; i++)
            EXPECT_EQ(uv[i], c.uv[i]) << c.name << " " << i;
    }
}

// A face of one or two points has no plane to choose by: each point is mapped as MapPoint
// maps it, and nothing past the given points is read.
TEST(kglTexInverseMap, BoxWithFewerThanThreePointsMapsThemOneByOne)
{
    // Scale 2 divides both coordinates: (1, 2, 3) gives (z / 2, y / 2) = (1.5, 1), the same as
    // MapPoint on a single point.
    kglTexInverseMap map = MapOf(Record(TEXMAP_BOX, 2));
    const kglVector4 points[2] = {{1, 2, 3, 1}, {4, 6, 8, 1}};
    double uv[4];
    map.MapPoints(points, nullptr, 2, uv);
    EXPECT_EQ(uv[0], 1.5);
    EXPECT_EQ(uv[1], 1);
    EXPECT_EQ(uv[2], 4);
    EXPECT_EQ(uv[3], 3);
}

TEST(kglTexInverseMap, ReflectionsMirrorTheViewAboutTheNormal)
{
    // The direction (1, -1, 0) / sqrt 2 mirrored about the normal +y becomes (1, 1, 0) / sqrt 2,
    // an eighth of a turn from +x, hence u = 0.125; it lies on the equator, so the spherical v is
    // 0.5 and the cylindrical height is 0.
    kglTexMapView parallel{0, 0, {0, 0, 0, 1}, {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0, 1}};
    // A perspective view looks from its eye; its direction plays no part.
    kglTexMapView perspective{3, 1, {-1, 1, 0, 1}, {0, 0, 1, 1}};
    const struct {
        const char* name;
        int kind;
        const kglTexMapView* view;
        double u, v;
    } cases[] = {
        {"spherical, parallel", TEXMAP_SPHERICAL_REFLECTION, &parallel, 0.125, 0.5},
        {"cylindrical, parallel", TEXMAP_CYLINDRICAL_REFLECTION, &parallel, 0.125, 0},
        {"spherical, perspective", TEXMAP_SPHERICAL_REFLECTION, &perspective, 0.125, 0.5},
        {"cylindrical, perspective", TEXMAP_CYLINDRICAL_REFLECTION, &perspective, 0.125, 0},
    };
    for (const auto& c : cases) {
        kglTexInverseMap map = MapOf(Record(c.kind));
        map.view = c.view;
        double u = kUnset, v = kUnset;
        map.MapPoint({0, 0, 0, 1}, {0, 1, 0, 1}, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-12) << c.name;
        EXPECT_NEAR(v, c.v, 1e-12) << c.name;
    }
}

TEST(kglTexInverseMap, SeamRepairKeepsAFaceOnOneSideOfTheSeam)
{
    const struct {
        const char* name;
        int kind;
        double scale;
        kglVector4 p[4];
        int count;
        double u[4];
    } cases[] = {
        {"straddling the seam", TEXMAP_CYLINDRICAL, 1, {AtTurn(0.95), AtTurn(0.02), AtTurn(0.97)}, 3, {0.95, 1.02, 0.97}},
        {"first point across", TEXMAP_CYLINDRICAL, 1, {AtTurn(0.02), AtTurn(0.95), AtTurn(0.97)}, 3, {1.02, 0.95, 0.97}},
        {"going down across", TEXMAP_SPHERICAL, 1, {AtTurn(0.03), AtTurn(0.98), AtTurn(0.05), AtTurn(0.01)}, 4, {0.03, -0.02, 0.05, 0.01}},
        // The first point is measured against the last one.
        {"scaled by 2", TEXMAP_CYLINDRICAL, 2, {AtTurn(0.95), AtTurn(0.02)}, 2, {-0.025, 0.01}},
        {"a point on the axis takes the first regular u", TEXMAP_CYLINDRICAL, 1,
         {{0, 0, 1, 1}, AtTurn(0.3), AtTurn(0.35)}, 3, {0.3, 0.3, 0.35}},
        {"a pole beside the seam", TEXMAP_SPHERICAL, 1, {AtTurn(0.98), {0, 0, 1, 1}, AtTurn(0.01)}, 3, {-0.02, -0.02, 0.01}},
        {"all on the axis", TEXMAP_CYLINDRICAL, 1, {{0, 0, 1, 1}, {0, 0, 2, 1}, {0, 0, 3, 1}}, 3, {0.5, 0.5, 0.5}},
        {"one point is never repaired", TEXMAP_CYLINDRICAL, 1, {AtTurn(0.95)}, 1, {0.95}},
    };
    for (const auto& c : cases) {
        kglTexInverseMap map = MapOf(Record(c.kind, c.scale));
        double uv[8];
        map.MapPoints(c.p, nullptr, c.count, uv);
        for (int i = 0; i < c.count; i++)
            EXPECT_NEAR(uv[2 * i], c.u[i], 1e-12) << c.name << " " << i;
    }
}

// Only u is shifted; v keeps each point's height of 1, 2 and 3.
TEST(kglTexInverseMap, SeamRepairLeavesVAlone)
{
    kglTexInverseMap map = MapOf(Record(TEXMAP_CYLINDRICAL));
    const kglVector4 points[3] = {AtTurn(0.95, 1), AtTurn(0.02, 2), AtTurn(0.97, 3)};
    double uv[6];
    map.MapPoints(points, nullptr, 3, uv);
    EXPECT_NEAR(uv[1], 1, 1e-12);
    EXPECT_NEAR(uv[3], 2, 1e-12);
    EXPECT_NEAR(uv[5], 3, 1e-12);
}

// With the default record u = x and v = y, so point i maps to (i, 2i); points beyond the fourth
// and counts of 0 or -2 leave their slots at kUnset.
TEST(kglTexInverseMap, MapPointsMapsAtMostFourPoints)
{
    kglTexInverseMap map;
    map.Setup(kglRend_TexMapInfo{});
    kglVector4 points[7];
    for (int i = 0; i < 7; i++)
        points[i] = {double(i), 2.0 * i, 0, 1};
    double uv[14];
    for (double& x : uv)
        x = kUnset;
    map.MapPoints(points, nullptr, 7, uv);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(uv[2 * i], i, 1e-12) << i;
        EXPECT_NEAR(uv[2 * i + 1], 2 * i, 1e-12) << i;
    }
    for (int i = 8; i < 14; i++)
        EXPECT_EQ(uv[i], kUnset) << i;
    map.MapPoints(points, nullptr, 0, uv);
    map.MapPoints(points, nullptr, -2, uv);
    EXPECT_EQ(uv[8], kUnset);
}

// The view is copied as a pointer, so both copies still point at the same view object rather than
// a duplicate.
TEST(kglTexInverseMap, CopiesKeepEveryFieldAndTheViewPointer)
{
    kglTexMapView view{0, 0, {0, 0, 0, 1}, {1, 0, 0, 1}};
    kglRend_TexMapInfo info = Record(TEXMAP_SPHERICAL_REFLECTION, 3);
    info.origin = {1, 2, 3, 1};
    info.extra = 4;
    kglTexInverseMap map = MapOf(info);
    map.view = &view;
    kglTexInverseMap copy(map);
    kglTexInverseMap assigned;
    assigned = map;
    for (const kglTexInverseMap* m : {&copy, &assigned}) {
        EXPECT_EQ(m->kind, map.kind);
        EXPECT_EQ(m->origin, map.origin);
        EXPECT_EQ(m->su, 3);
        EXPECT_EQ(m->invSv, map.invSv);
        EXPECT_EQ(m->copied[2], 4);
        EXPECT_EQ(m->frame, map.frame);
        EXPECT_EQ(m->view, &view);
    }
}

}  // namespace
