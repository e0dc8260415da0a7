// Placements and what B-reps do with them and with each other: the frame from two axes, moving
// the faces into a placement, and merging the faces of one B-rep into another.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kits/gs/IwBrep.h"

namespace {

// A B-rep of one face: the bilinear patch over [0, 1]^2 with x = u, y = v, z = 0.
std::unique_ptr<IwBrep> UnitSquare() {
    // Poles go with v varying fastest, so (0, 1, 0) is the corner u = 0, v = 1; degree 1 both
    // ways, with multiplicities 2 over knots 0 and 1, makes the bilinear patch.
    IwTA<IwPoint3d> poles;
    for (const IwPoint3d& p : {IwPoint3d{0, 0, 0}, IwPoint3d{0, 1, 0}, IwPoint3d{1, 0, 0}, IwPoint3d{1, 1, 0}})
        poles.Add(p);
    IwTA<ULONG> mults;
    mults.Add(2);
    mults.Add(2);
    IwTA<double> knots;
    knots.Add(0);
    knots.Add(1);
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), 1, 1, poles, 0, mults, mults, knots, knots, 0,
                                                nullptr, IwExtent2d(), s),
              IW_SUCCESS);
    // The surface is freed on return while the face stays in the B-rep; the face pointer filled in
    // is not used.
    std::unique_ptr<IwBSplineSurface> surface(s);
    auto brep = std::make_unique<IwBrep>();
    IwFace* face = nullptr;
    EXPECT_EQ(brep->CreateFaceFromSurface(surface.get(), IwExtent2d(0, 0, 1, 1), face), IW_SUCCESS);
    return brep;
}

IwExtent3d Box(const IwBrep& brep) {
    IwExtent3d box;
    EXPECT_EQ(brep.CalculateBoundingBox(box), IW_SUCCESS);
    return box;
}

ULONG FaceCount(const IwBrep& brep) {
    IwTA<IwFace*> faces;
    brep.GetAll(faces);
    return faces.GetSize();
}

void ExpectNear(const IwVector3d& a, const IwVector3d& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(IwAxis2Placement, TheFrameIsTheXAxisAndTheRestOfYAcrossIt) {
    IwAxis2Placement p;
    // The x axis (2, 0, 0) is normalised, of (1, 1, 0) only the part across x, (0, 1, 0), is kept
    // as y, and z is their cross product (0, 0, 1).
    ASSERT_EQ(p.SetCanonical({1, 2, 3}, {2, 0, 0}, {1, 1, 0}), IW_SUCCESS);
    ExpectNear(p.GetOrigin(), {1, 2, 3}, 0);
    ExpectNear(p.GetXAxis(), {1, 0, 0}, 1e-15);
    ExpectNear(p.GetYAxis(), {0, 1, 0}, 1e-15);
    ExpectNear(p.GetZAxis(), {0, 0, 1}, 1e-15);

    const double nan = std::nan("");
    const struct {
        const char* what;
        IwVector3d origin, x, y;
    } refused[] = {
        {"parallel", {0, 0, 0}, {1, 0, 0}, {-2, 0, 0}},
        {"no x axis", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"no y axis", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"NaN origin", {nan, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"infinite axis", {0, 0, 0}, {INFINITY, 0, 0}, {0, 1, 0}},
    };
    // Each refused input must leave the placement from the first call unchanged, which the two
    // checks after it confirm.
    for (const auto& c : refused) {
        EXPECT_EQ(p.SetCanonical(c.origin, c.x, c.y), IW_ERR_BAD_DATA) << c.what;
        ExpectNear(p.GetOrigin(), {1, 2, 3}, 0);
        ExpectNear(p.GetXAxis(), {1, 0, 0}, 1e-15);
    }
}

TEST(IwBrep, TransformScalesThenMovesFacesSurfacesAndEdgesIntoThePlacement) {
    auto brep = UnitSquare();
    IwTA<IwEdge*> edges;
    brep->GetAll(edges);
    IwAxis2Placement p;
    // A quarter turn about z, then to (10, 0, 5): x goes to y and y to -x.
    ASSERT_EQ(p.SetCanonical({10, 0, 5}, {0, 1, 0}, {-1, 0, 0}), IW_SUCCESS);
    const IwVector3d twice{2, 2, 2};
    // Scale 2, then the frame: a surface point (u, v) goes to (10 - 2v, 2u, 5), so corner (1, 1)
    // lands at (8, 2, 5), the box spans (8, 0, 5) to (10, 2, 5) and the area grows from 1 to 4.
    ASSERT_EQ(brep->Transform(p, &twice), IW_SUCCESS);

    const IwExtent3d box = Box(*brep);
    ExpectNear(box.min, {8, 0, 5}, 1e-6);
    ExpectNear(box.max, {10, 2, 5}, 1e-6);
    IwTA<IwFace*> faces;
    brep->GetAll(faces);
    IwPoint3d corner;
    ASSERT_EQ(faces[0]->GetSurface()->EvaluatePoint({1, 1}, corner), IW_SUCCESS);
    ExpectNear(corner, {8, 2, 5}, 1e-12);
    double area = 0;
    ASSERT_EQ(faces[0]->ComputeArea(area), IW_SUCCESS);
    EXPECT_NEAR(area, 4, 1e-9);
    IwTA<IwEdge*> after;
    brep->GetAll(after);
    ASSERT_EQ(after.GetSize(), edges.GetSize());
    // The edges are transformed in place: the same objects come back in the same order.
    for (ULONG i = 0; i < edges.GetSize(); i++) EXPECT_EQ(after[i], edges[i]);

    const IwVector3d uneven{1, 2, 1}, none{0, 0, 0};
    // A scale that differs per axis is not supported and a zero scale is bad data; the box
    // afterwards shows neither refused call moved anything.
    EXPECT_EQ(brep->Transform(p, &uneven), IW_ERR_NOT_SUPPORTED);
    EXPECT_EQ(brep->Transform(p, &none), IW_ERR_BAD_DATA);
    ExpectNear(Box(*brep).min, {8, 0, 5}, 1e-6);
}

TEST(IwBrep, MergingAddsCopiesOfTheOthersFacesAndLeavesItAsItWas) {
    auto target = UnitSquare();
    auto source = UnitSquare();
    IwAxis2Placement up;
    ASSERT_EQ(up.SetCanonical({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), IW_SUCCESS);
    // A null scale leaves size as it is; the standard axes at (0, 0, 1) just lift the source by 1.
    ASSERT_EQ(source->Transform(up, nullptr), IW_SUCCESS);

    // Merging copies: the target gains a face, the source keeps its own, and every face in the
    // target reports the target as its B-rep.
    ASSERT_EQ(target->MergeBrep(source.get(), 0), IW_SUCCESS);
    EXPECT_EQ(FaceCount(*target), 2u);
    EXPECT_EQ(FaceCount(*source), 1u);
    ExpectNear(Box(*target).max, {1, 1, 1}, 1e-6);
    IwTA<IwFace*> faces;
    target->GetAll(faces);
    for (ULONG i = 0; i < faces.GetSize(); i++) EXPECT_EQ(faces[i]->GetBrep(), target.get());

    // Merging a B-rep into itself doubles its faces from 2 to 4.
    ASSERT_EQ(target->MergeBrep(target.get(), 0), IW_SUCCESS);
    EXPECT_EQ(FaceCount(*target), 4u);
    // A nonzero second argument is not supported and a null source is bad data; neither changes
    // the face count.
    EXPECT_EQ(target->MergeBrep(source.get(), 1), IW_ERR_NOT_SUPPORTED);
    EXPECT_EQ(target->MergeBrep(nullptr, 0), IW_ERR_BAD_DATA);
    EXPECT_EQ(FaceCount(*target), 4u);
}

}  // namespace
