// Kit faces from NURBS surface descriptions: smooth patches, normalised knots and coincident
// control points pushed apart.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "nurbs/kglNCurve.h"
#include "nurbs/tess/kglBuildFacesFromSurfaces.h"
#include "nurbs/tests/kglIwBrepTestData.h"

namespace {

// A cubic-by-linear description over [0, 1]² with the given u knots; z bends along u so that a
// triple knot is a real crease.
std::unique_ptr<kglLKLD_NurbsSurfDesc> CubicDesc(const std::vector<double>& knotsU) {
    // The returned description owns its arrays; callers release it into a list, which then holds
    // it.
    auto d = std::make_unique<kglLKLD_NurbsSurfDesc>();
    // A clamped cubic has four more knots than points: 9 knots give 5 points, 11 give 7.
    uint32_t nU = uint32_t(knotsU.size()) - 4;
    for (uint32_t j = 0; j < 2; j++)
        for (uint32_t i = 0; i < nU; i++) {
            // Points are spaced evenly from x = 0 to x = 1, so at least two u points are needed.
            double x = double(i) / (nU - 1);
            d->mshPoints.Append(kglVector4(x, j, (x - 0.5) * (x - 0.5) + (x > 0.5 ? x : 0), 1));
        }
    for (double k : knotsU) d->mshKnotsU.Append(k);
    // Order 2 in v with knots 0, 0, 1, 1 gives the two straight rows j = 0 and j = 1.
    for (double k : {0.0, 0.0, 1.0, 1.0}) d->mshKnotsV.Append(k);
    d->nOrderU = 4;
    d->nOrderV = 2;
    d->nPointsU = nU;
    d->nPointsV = 2;
    return d;
}

ULONG FaceCount(const IwBrep& body) {
    IwTA<IwFace*> faces;
    body.GetAll(faces);
    return faces.GetSize();
}

// A working surface of a 4 x 4 grid net; its rows and columns are then edited in place.
struct GridSurface {
    std::unique_ptr<kglLKLD_NurbsSurfDesc> desc = std::make_unique<kglLKLD_NurbsSurfDesc>();
    kglNSurface surface;
    GridSurface() {
        for (int j = 0; j < 4; j++)
            for (int i = 0; i < 4; i++) desc->mshPoints.Append(kglVector4(i, j, 0, 1));
        // Eight clamped knots match four points of order 4 in each direction.
        for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
            desc->mshKnotsU.Append(k);
            desc->mshKnotsV.Append(k);
        }
        desc->nOrderU = desc->nOrderV = 4;
        desc->nPointsU = desc->nPointsV = 4;
        // The check runs in the constructor, so a failing setup is reported by every test that
        // builds one.
        EXPECT_EQ(surface.SetFromSurfDesc(desc.get()), 1);
    }
    gwNLib::hpoint& At(int i, int j) { return surface.net->Pw[i][j]; }
    void SetRow(int i, const gwNLib::hpoint& p) {
        // Writing one point into all four entries of row i collapses that row of the net.
        for (int j = 0; j < 4; j++) At(i, j) = p;
    }
};

}  // namespace

TEST(kglBuildFacesFromSurfaces, OneFacePerSmoothPatch) {
    const struct {
        std::vector<double> knots;
        ULONG faces;
    } rows[] = {
        {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 1},
        {{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}, 2},
    };
    for (const auto& row : rows) {
        kglPtrMesh<kglLKLD_NurbsSurfDesc*> list;
        list.Append(CubicDesc(row.knots).release());
        IwBrep body(iwContext(), 1e-6);
        EXPECT_EQ(kglBuildFacesFromSurfaces(&list, 1e-5, &body), 1);
        EXPECT_EQ(FaceCount(body), row.faces) << row.knots.size();
    }
}

TEST(kglBuildFacesFromSurfaces, KnotsAreNormalisedAndSnapped) {
    auto desc = UnitPlaneDesc();
    desc->mshKnotsU.Clear();
    // With order 2, five knots need three points in u; 0.2004 is expected to come back as 0.2.
    for (double k : {0.0, 0.0, 0.2004, 1.0, 1.0}) desc->mshKnotsU.Append(k);
    // One point is inserted into each row so that each row holds three.
    desc->mshPoints.Insert(1, kglVector4(0.2, 0, 0, 1));
    desc->mshPoints.Insert(4, kglVector4(0.2, 1, 0, 1));
    desc->nPointsU = 3;
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> list;
    list.Append(desc.release());
    IwBrep body(iwContext(), 1e-6);
    EXPECT_EQ(kglBuildFacesFromSurfaces(&list, 1e-5, &body), 1);
    EXPECT_DOUBLE_EQ(list[0]->mshKnotsU[2], 0.2);
}

TEST(kglBuildFacesFromSurfaces, CoincidentRowPointsMoveBackAlongTheRow) {
    GridSurface g;
    const gwNLib::hpoint a{1, 0, 0, 1}, b{1, 3, 0, 1};
    // Three equal points lead row 1, and b lies 3 further along y.
    g.At(1, 0) = g.At(1, 1) = g.At(1, 2) = a;
    g.At(1, 3) = b;
    ASSERT_EQ(kglSeparateCoincidentNetPoints(&g.surface), 1);
    // The first point moves back by 0.01 × 3 = 0.03 and the second by 0.008 × 3 = 0.024; the last
    // duplicate stays at a.
    EXPECT_DOUBLE_EQ(g.At(1, 0).y, a.y - 0.01 * (b.y - a.y));
    EXPECT_DOUBLE_EQ(g.At(1, 1).y, a.y - 0.008 * (b.y - a.y));
    EXPECT_DOUBLE_EQ(g.At(1, 2).y, a.y);
    EXPECT_DOUBLE_EQ(g.At(1, 0).x, a.x);
}

TEST(kglBuildFacesFromSurfaces, PoleRowIsKeptCollapsedInnerRowIsNot) {
    GridSurface pole;
    // A collapsed edge row is a pole, so it is accepted and left in place.
    pole.SetRow(0, {0, 0, 0, 1});
    EXPECT_EQ(kglSeparateCoincidentNetPoints(&pole.surface), 1);
    EXPECT_EQ(pole.At(0, 2).y, 0.0);

    GridSurface collapsed;
    collapsed.SetRow(1, {1, 1, 0, 1});
    // A collapsed row inside the net is refused.
    EXPECT_EQ(kglSeparateCoincidentNetPoints(&collapsed.surface), 0);
}

TEST(kglBuildFacesFromSurfaces, DescriptionWithACollapsedInnerRowIsPassedOver) {
    GridSurface g;
    // Entries 4 to 7 are the second row, j = 1, of the row-major net.
    for (uint32_t i = 4; i < 8; i++) g.desc->mshPoints[i] = kglVector4(1, 1, 0, 1);
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> list;
    list.Append(g.desc.release());
    list.Append(UnitPlaneDesc().release());
    IwBrep body(iwContext(), 1e-6);
    // The bad description is skipped without failing the call, and only the plane gives a face.
    EXPECT_EQ(kglBuildFacesFromSurfaces(&list, 1e-5, &body), 1);
    EXPECT_EQ(FaceCount(body), 1u);
}

TEST(kglBuildFacesFromSurfaces, CurveThatCollapsesIsRefused) {
    kglNCurve curve;
    kglLKLD_NurbsCurveDesc d;
    // With all three points equal, the whole curve collapses to one point.
    for (int k = 0; k < 3; k++) d.mshPoints.Append(kglVector4(1, 1, 0, 1));
    for (double t : {0.0, 0.0, 0.5, 1.0, 1.0}) d.mshKnots.Append(t);
    d.nOrder = 2;
    ASSERT_EQ(curve.SetFromCurveDesc(&d), 1);
    EXPECT_EQ(kglSeparateCoincidentCurvePoints(&curve), 0);
}

TEST(kglBuildFacesFromSurfaces, TrimmedSurfaceGivesAFaceInsideItsLoop) {
    auto desc = UnitPlaneDesc();
    // The loop is a square of side 0.5, so the face area is 0.25.
    AddTrimLoop(*desc, {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}});
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> list;
    list.Append(desc.release());
    IwBrep body(iwContext(), 1e-6);
    ASSERT_EQ(kglBuildFacesFromSurfaces(&list, 1e-5, &body), 1);
    IwTA<IwFace*> faces;
    body.GetAll(faces);
    ASSERT_EQ(faces.GetSize(), 1u);
    double area = 0;
    faces[0]->ComputeArea(area);
    EXPECT_NEAR(area, 0.25, 1e-6);
}

TEST(kglBuildFacesFromSurfaces, EmptyListLeavesTheBodyEmpty) {
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> list;
    IwBrep body(iwContext(), 1e-6);
    // An empty list still succeeds and adds nothing.
    EXPECT_EQ(kglBuildFacesFromSurfaces(&list, 1e-5, &body), 1);
    EXPECT_EQ(FaceCount(body), 0u);
}
