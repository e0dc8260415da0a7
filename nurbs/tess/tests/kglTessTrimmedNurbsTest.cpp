// Display tessellation of NURBS surface descriptions into wireframe and shaded primitive lists:
// the tolerance tessellation, the record's passes, periodic span counts and trim curve steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/tess/kglTessTrimmedNurbs.h"
#include "render/kglTexInverseMap.h"
#include "scene/kglWorld.h"

namespace {

// A bicubic patch of one span each way over [0, 1]^2, curved in z.
void SetBicubic(kglLKLD_NurbsSurfDesc& d) {
    d.nOrderU = d.nOrderV = 4;
    d.nPointsU = d.nPointsV = 4;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) d.mshPoints.Append({i / 3.0, j / 3.0, 0.2 * ((i + j) % 2), 1});
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) {
        d.mshKnotsU.Append(k);
        d.mshKnotsV.Append(k);
    }
}

size_t Kinds(const kglLX_PrimList& list, kglLX_Primitives kind) {
    size_t n = 0;
    for (const kglLX_PrimList::Entry& e : list.Entries()) n += e.kind == kind;
    return n;
}

TEST(TessTrimmedNurbs, NoListsGiveNothing) {
    kglWorld world;
    kglLKLD_NurbsSurfDesc desc;
    SetBicubic(desc);
    kglTessTrimmedNurbs(&desc, &world, nullptr, nullptr);
    EXPECT_EQ(desc.mshPoints.GetCount(), 16u);
}

TEST(TessTrimmedNurbs, ToleranceShadingIsOneTrianglePrimitiveBesideTheWirePass) {
    kglWorld world;
    world.GetShadedTessInfo()->mode = TESS_MODE_TOLERANCE;
    kglLKLD_NurbsSurfDesc desc;
    SetBicubic(desc);
    kglLX_PrimList wire, shaded;
    kglTessTrimmedNurbs(&desc, &world, &wire, &shaded);
    ASSERT_EQ(shaded.Entries().GetCount(), 1u);
    EXPECT_EQ(shaded.Entries()[0].kind, kglLX_Triangles);
    EXPECT_GT(shaded.Entries()[0].count, 0u);
    EXPECT_GT(Kinds(wire, kglLX_LineStrip), 0u);
}

// In the tolerance method a surface the numerics library cannot take (order 1 across u) is shaded
// by the record's grid instead of the one triangle primitive; the wire pass runs either way.
TEST(TessTrimmedNurbs, ToleranceShadingFallsBackToTheRecordWhenTheSurfaceCannotBeConverted) {
    struct Case {
        const char* name;
        int orderU;
        size_t triangles;
        bool strips;
    } cases[] = {{"bicubic", 4, 1, false}, {"order 1 across u", 1, 0, true}};
    for (const Case& c : cases) {
        kglWorld world;
        world.GetShadedTessInfo()->mode = TESS_MODE_TOLERANCE;
        kglLKLD_NurbsSurfDesc desc;
        SetBicubic(desc);
        if (c.orderU == 1) {
            desc.nOrderU = 1;
            desc.mshKnotsU.Clear();
            for (double k : {0.0, 0.25, 0.5, 0.75, 1.0}) desc.mshKnotsU.Append(k);
        }
        ASSERT_TRUE(desc.IsValid(0)) << c.name;
        kglLX_PrimList wire, shaded;
        kglTessTrimmedNurbs(&desc, &world, &wire, &shaded);
        EXPECT_EQ(Kinds(shaded, kglLX_Triangles), c.triangles) << c.name;
        EXPECT_EQ(Kinds(shaded, kglLX_TriangleStrip) > 0, c.strips) << c.name;
        EXPECT_GT(Kinds(wire, kglLX_LineStrip), 0u) << c.name;
    }
}

TEST(TessTrimmedNurbs, GridShadingGoesThroughTheRecord) {
    kglWorld world;
    world.GetShadedTessInfo()->Set(TESS_MODE_FIXED, 4, 1, 50, 0.01);
    kglLKLD_NurbsSurfDesc desc;
    SetBicubic(desc);
    kglLX_PrimList shaded;
    kglTessTrimmedNurbs(&desc, &world, nullptr, &shaded);
    EXPECT_EQ(Kinds(shaded, kglLX_TriangleStrip), 4u);
}

// The largest distance between a vertex's texture coordinates and its (x, y); false when some
// primitive has no texture coordinates.
bool TexCoordsOffXY(const kglLX_PrimList& list, double& off) {
    off = 0;
    const float* v = list.Data().GetItems();
    for (const kglLX_PrimList::Entry& e : list.Entries()) {
        if (!(e.layout & kglLX_PrimTexCoords)) return false;
        const unsigned n = kglLX_PrimList::FloatsPerVertex(e.layout);
        for (uint32_t k = 0; k < e.count; k++, v += n)
            off = std::max(off, double(std::hypot(v[n - 2] - v[0], v[n - 1] - v[1])));
    }
    return list.Entries().GetCount() > 0;
}

// Given a map of surface kind, as the curvature maps hand over, the shaded primitives carry the
// surface parameters as texture coordinates (on this patch x = u and y = v), in the tolerance
// method as well, where the record's pass then shades; without one they carry none.
TEST(TessTrimmedNurbs, AMapOfSurfaceKindGivesTheShadedPassTextureCoordinates) {
    kglTexInverseMap surfaceKind;
    surfaceKind.kind = TEXMAP_SURFACE;
    for (int mode : {TESS_MODE_FIXED, TESS_MODE_TOLERANCE}) {
        kglWorld world;
        world.GetShadedTessInfo()->Set(mode, 4, 1, 50, 0.01);
        kglLKLD_NurbsSurfDesc desc;
        SetBicubic(desc);
        kglLX_PrimList plain, mapped;
        kglTessTrimmedNurbs(&desc, &world, nullptr, &plain);
        kglTessTrimmedNurbs(&desc, &world, nullptr, &mapped, &surfaceKind);
        double off = 0;
        EXPECT_FALSE(TexCoordsOffXY(plain, off)) << mode;
        ASSERT_TRUE(TexCoordsOffXY(mapped, off)) << mode;
        EXPECT_LT(off, 1e-5) << mode;
        EXPECT_GT(Kinds(mapped, kglLX_TriangleStrip), 0u) << mode;
        EXPECT_EQ(Kinds(mapped, kglLX_Triangles), 0u) << mode;
    }
}

// Wire line strips of the description: u and v iso-lines, one more than the segments each way.
size_t WireLines(bool periodicU) {
    kglWorld world;
    world.GetWireframeTessInfo()->Set(TESS_MODE_LINEAR, 1, 1, 100, 0.01);
    kglLKLD_NurbsSurfDesc desc;
    SetBicubic(desc);
    if (periodicU) desc.nFlags |= 1;
    kglLX_PrimList wire;
    kglTessTrimmedNurbs(&desc, &world, &wire, nullptr);
    return Kinds(wire, kglLX_LineStrip);
}

TEST(TessTrimmedNurbs, PeriodicUCountsOneMoreSpanAcross) {
    // Four points: three segments each way, plus the boundary; periodic in u: four across.
    EXPECT_EQ(WireLines(true), WireLines(false) + 1);
}

TEST(TessTrimmedNurbs, TrimCurveStepsFollowTheirDirection) {
    kglNURBS surface;
    surface.SetUSegments(12);
    kglTessInfo lines(TESS_MODE_LINEAR, 3, 1, 1000, 0.01);
    struct Case {
        const char* name;
        int order;
        std::vector<kglVector4> points;
        uint32_t steps;
    } cases[] = {
        {"polyline of 5 along v", 2, {{0.5, 0, 0, 1}, {0.5, 0.2, 0, 1}, {0.5, 0.4, 0, 1}, {0.5, 0.6, 0, 1}, {0.5, 0.8, 0, 1}}, 80},
        {"polyline of 3 along u", 2, {{0, 0.5, 0, 1}, {0.3, 0.5, 0, 1}, {0.6, 0.5, 0, 1}}, 24},
        {"slanted polyline of 3", 2, {{0, 0, 0, 1}, {0.3, 0.2, 0, 1}, {0.6, 0.5, 0, 1}}, 6 * 7},
        {"cubic of 4", 4, {{0, 0, 0, 1}, {0.3, 0.2, 0, 1}, {0.6, 0.5, 0, 1}, {0.9, 0.5, 0, 1}}, 9},
    };
    for (const Case& c : cases) {
        kglLKLD_NurbsCurveDesc curve;
        curve.nOrder = c.order;
        for (const kglVector4& p : c.points) curve.mshPoints.Append(p);
        EXPECT_EQ(kglTrimCurveSteps(curve, surface, 7, lines), c.steps) << c.name;
    }
}

}  // namespace
